#pragma once
// Parts of path texts and sorted folder listings. Both "/" and "\" separate
// folders in the paths the program's files store; a colon is an ordinary
// file-name character here.
#include <QString>
#include <QStringList>

// The trimmed path up to and including its last "/" or "\"; "" when it has
// neither. (A colon is an ordinary file-name character here.)
QString DirectoryOf(const QString& path);

// The part of the trimmed path after its last "/" or "\"; the whole trimmed
// path when it has neither; "" when it ends with one of them.
QString FileNameOf(const QString& path);

// A path as a message shows it: each line break and other control
// character, which would break the message's own lines or show as nothing,
// named in angle brackets ("/srv/a<LF>b.csv", "<CR>", "<U+0009>").
QString ShownPath(const QString& path);

// Names of the folder's files matching the pattern (e.g. "*.ico", letter case
// ignored), sorted ignoring letter case, with the folder in front when
// withFolder. Returns the count; `names` is left untouched when it is 0.
int ListFilesSorted(const QString& folder, const QString& pattern, QStringList& names,
                    bool withFolder);
