#pragma once
// What the viewer takes from outside when it starts: the language the main
// program keeps (read, never written) and the file named on its command line.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pathviewer {

// The main program's application name in the per-user store.
inline constexpr char kMainProgramApplication[] = "Velatra";

// "LangueIndex" of the main program's per-user store (section "Settings"),
// default 1, by its leading number, held to a 16-bit integer.
std::int16_t StoredLanguageIndex();

// The path the command line names: the arguments after the program's name
// joined by blanks, with one pair of double quotes around them removed; ""
// when there are none.
QString CommandLinePath(const QStringList& arguments);

} // namespace pathviewer
