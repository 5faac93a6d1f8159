#pragma once
// Temporary files of the program's own, created privately.
#include <QString>

// A new, empty file in the temporary folder named "vltmp" + random
// characters + "." + extension, created exclusively (no other process can
// have made or guessed it). The caller owns and removes it. "" on failure.
QString TempFileName(const QString& extension);

// The system's temporary folder, ending with "/".
QString TempPath();
