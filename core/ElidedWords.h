#pragma once
// A wrapping label of free text (a station's raw packet, a file path) may
// hold a word longer than any line: it cannot wrap, so it would be cut at
// the label's edge or widen its window past the screen. SetElidedWords
// shows the text with every such word shortened to the label's width
// ("…" at its end), puts the whole text in the tool-tip, and shortens again
// whenever the label changes width.
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QObject>
#include <QString>

class ElidedWords : public QObject {
public:
    // Found again by its name: without a meta-object of its own, a search by
    // type alone would take any helper object the label holds.
    static constexpr const char* kName = "ElidedWords";
    explicit ElidedWords(QLabel* label) : QObject(label), m_label(label) {
        setObjectName(QLatin1String(kName));
        label->installEventFilter(this);
    }

    void setWholeText(const QString& whole) {
        m_whole = whole;
        m_label->setToolTip(whole);
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Resize) show();
        return false;
    }

private:
    void show() {
        const int width_px = m_label->contentsRect().width() - 2 * m_label->margin();
        const QFontMetrics fm = m_label->fontMetrics();
        QString shown;
        QString word;
        const auto endWord = [&] {
            shown += width_px > 0 && fm.horizontalAdvance(word) > width_px ? fm.elidedText(word, Qt::ElideRight, width_px)
                                                                           : word;
            word.clear();
        };
        for (const QChar c : m_whole) {
            if (c.isSpace()) {
                endWord();
                shown += c;
            } else {
                word += c;
            }
        }
        endWord();
        if (shown != m_label->text()) m_label->setText(shown);
    }

    QLabel* m_label;
    QString m_whole;
};

// Shows `whole` in the wrapping label `label` as described above.
inline void SetElidedWords(QLabel* label, const QString& whole) {
    auto* eliding = label->findChild<ElidedWords*>(QLatin1String(ElidedWords::kName), Qt::FindDirectChildrenOnly);
    if (!eliding) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        eliding = new ElidedWords(label);
    }
    eliding->setWholeText(whole);
}
