#pragma once
// Temporary files of the program's own, created privately.
#include <QString>

// A new, empty file in the temporary folder named "vltmp" + random
// characters + "." + extension, created exclusively (no other process can
// have made or guessed it). The caller owns and removes it. "" on failure.
QString TempFileName(const QString& extension);

// The system's temporary folder, ending with "/".
QString TempPath();

// A message about a temporary file told of what the file stands for (the
// tile, the source, the user's file): every mention of `tempPath`, whole or
// as its bare file name, becomes `shownName`. The user never saw the
// temporary file and cannot find it afterwards.
QString NameTempFileAs(const QString& message, const QString& tempPath, const QString& shownName);
