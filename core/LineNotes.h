#pragma once
// Readers name the lines they pass over or take otherwise. A file of a
// million bad lines must not hold a million messages: the first
// kLineNotesKept are kept word for word, the others only counted, and a
// message ends its list with "... and N more." (MoreNotesText).
#include <QString>
#include <QStringList>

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
