#pragma once
// Names (of units, nets and systems) are one line of text: every file the
// program writes keeps a name in one cell, one field or one XML element,
// and a line break or a TAB inside would split it.
#include <QString>

namespace network {

// The text with each line break (CR LF, CR or LF), TAB and other control
// character made one space. `changed` (when given) tells whether any was.
QString OneLineName(const QString& text, bool* changed = nullptr);

// The distinct characters of the text that code page 1252 (the ".net"
// file's) lacks, in the order they first appear; "" when it has them all.
QString CharactersOutsideCodePage(const QString& text);

// "Ł", "ź" as a message names them: each in quotes, joined by ", ".
QString QuotedCharacters(const QString& characters);

} // namespace network
