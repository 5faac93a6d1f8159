#pragma once
// The name boxes of the units and networks windows (unit, net and system
// names): what is typed or pasted is kept as one line, and a character the
// ".net" file cannot hold is shown, not silently lost.
#include <QString>

class QLineEdit;

namespace network {

// Settles the box's text as a name and returns it: line breaks and TABs
// become spaces (the box is rewritten, and a tool-tip says so at once);
// characters that code page 1252 lacks turn the text red, with a tool-tip
// naming them (the name keeps them: a ".csv" set saves them, and saving a
// ".net" names them first). A name without either is black, no tool-tip.
QString SettleNameBox(QLineEdit* box);

// The tool-tip for characters a ".net" file cannot hold ("" when none).
QString NameCharactersTip(const QString& missing);

} // namespace network
