#pragma once
// Numbers as a box or a note shows them to the user (core/NumberText.cpp).
#include <QString>

// A number as a box shows it, to be read back by ParseUserNumber as the
// same number: ASCII digits and sign in every language, the user's decimal
// mark ("12,345" under German, where "12.345" would read as a grouped twelve
// thousand; "37\u066B5" under Arabic) and no grouping. With 'g' and up to 15
// significant digits every double of up to 15 significant digits reads back
// as itself.
QString ShownNumber(double x, char format = 'g', int precision = 15);

// A text that is wholly one plain number ("37.5", "-1e3") with its decimal
// mark made the user's; any other text as it is.
QString ShownNumberText(const QString& text);

// The user's decimal mark as the program writes it: the language's own,
// without the direction marks some languages set around their marks.
QString UserDecimalMark();
