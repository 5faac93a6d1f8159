// A wrapping label of free text: a word longer than the label is shortened
// with an ellipsis to the label's width, the rest wraps as it is, the whole
// text stays in the tool-tip, and a change of width shortens again.
#include "core/ElidedWords.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

constexpr QChar kEllipsis(0x2026);

int widestWord_px(const QLabel& label) {
    int widest = 0;
    for (const QString& word : label.text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(word));
    return widest;
}

TEST(ElidedWords, AWordLongerThanTheLabelIsShortenedAndTheWholeTextIsInTheToolTip) {
    QLabel label;
    label.resize(200, 100);
    label.show();
    const QString whole = QStringLiteral("N0CALL-9>APRS: ") + QString(300, u'x') + QStringLiteral(" end");
    SetElidedWords(&label, whole);
    EXPECT_EQ(label.toolTip(), whole);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_TRUE(label.text().startsWith(QStringLiteral("N0CALL-9>APRS: x")));
    EXPECT_TRUE(label.text().endsWith(QString(kEllipsis) + QStringLiteral(" end")));
    EXPECT_LE(widestWord_px(label), label.contentsRect().width());

    // Wider: more of the word is shown, still within the label.
    const qsizetype shownBefore = label.text().size();
    label.resize(400, 100);
    QApplication::processEvents();
    EXPECT_GT(label.text().size(), shownBefore);
    EXPECT_LE(widestWord_px(label), label.contentsRect().width());
    EXPECT_EQ(label.toolTip(), whole);
}

TEST(ElidedWords, TextThatWrapsIsShownAsItIs) {
    QLabel label;
    label.resize(120, 100);
    const QString whole = QStringLiteral("a station <text> with short words only, & more");
    SetElidedWords(&label, whole);
    EXPECT_EQ(label.text(), whole);
    EXPECT_EQ(label.toolTip(), whole);
    // A second text replaces the first, also after a resize.
    SetElidedWords(&label, QStringLiteral(" 3 entries"));
    label.resize(150, 100);
    QApplication::processEvents();
    EXPECT_EQ(label.text(), QStringLiteral(" 3 entries"));
}

} // namespace
