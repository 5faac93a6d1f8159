#pragma once
// Readers name the lines they pass over or take otherwise. A file of a
// million bad lines must not hold a million messages: the first
// kLineNotesKept are kept word for word, the others only counted, and a
// message ends its list with "... and N more." (MoreNotesText).
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// More than any message shows; enough to see what kind of fault a file has.
inline constexpr qsizetype kLineNotesKept = 100;

// Appends `text` while `notes` holds fewer than kLineNotesKept, else counts
// it in `more`.
inline void AddLineNote(QStringList& notes, qint64& more, const QString& text) {
    if (notes.size() < kLineNotesKept) notes << text;
    else ++more;
}

// The last line of a message that shows `shown` of the notes of a list
// holding `held` of them with `more` counted: "... and N more.", or "" when
// every note is shown.
inline QString MoreNotesText(qsizetype shown, qsizetype held, qint64 more) {
    const qint64 left = qint64(held) - qint64(shown) + more;
    return left > 0 ? QStringLiteral("... and %1 more.").arg(left) : QString();
}

// The N of a line MoreNotesText wrote ("... and N more."), or nothing for any
// other line. A message box that cuts a list short counts what it leaves out
// through this, so that its face and the list's own last line give one
// number.
inline std::optional<qint64> MoreNotesCount(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral("^\\.\\.\\. and (\\d+) more\\.$"));
    const QRegularExpressionMatch m = pattern.match(line.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
