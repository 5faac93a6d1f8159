// Message boxes that list many notes, shown for real on a 1024 x 768 screen:
// the box stays on the screen with every button visible, shows the first
// notes and how many more there are, keeps the closing question, and its
// details part holds the whole text, still on the screen when opened.
#include "tests/app/SmallestScreen.h"
#include "tests/app/TextFit.h"
#include "core/MessageBox.h"
#include "core/UserMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using smallestscreen::kScreenHeight_px;
using smallestscreen::kScreenWidth_px;

struct BoxSeen {
    QStringList failures;          // how the box or a button missed the screen
    QString shown;                 // the box's main text
    QString details;               // its details part
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Where a button fails to show: hidden, or not whole on the screen.
void checkButtons(QMessageBox* box, const QString& when, QStringList& failures) {
    const QRect screen(0, 0, kScreenWidth_px, kScreenHeight_px);
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b)) continue;
        const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!b->isVisible()) failures << when + QStringLiteral(": button \"%1\" is hidden").arg(b->text());
        else if (!screen.contains(onScreen))
            failures << when + QStringLiteral(": button \"%1\" lies off the screen").arg(b->text());
    }
}

// Shows the message in the real box, measures it closed and with its
// details open, then presses the button `press`.
BoxSeen showAndMeasure(const QString& text, int style, QMessageBox::StandardButton press, const QString& name) {
    BoxSeen seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QApplication::processEvents();
        const QSize screen(kScreenWidth_px, kScreenHeight_px);
        for (const QString& f : textfit::ScreenFitFailures(box, screen)) seen.failures << QStringLiteral("box ") + f;
        checkButtons(box, QStringLiteral("closed"), seen.failures);
        textfit::SaveScreenshot(box, name);
        seen.shown = box->text();
        if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
        for (QPushButton* b : box->findChildren<QPushButton*>()) {
            if (!b->text().contains(QStringLiteral("Details"))) continue;
            b->click();   // "Show Details..."
            QApplication::processEvents();
            for (const QString& f : textfit::ScreenFitFailures(box, screen))
                seen.failures << QStringLiteral("box with details ") + f;
            checkButtons(box, QStringLiteral("with details"), seen.failures);
            textfit::SaveScreenshot(box, name + QStringLiteral("-details"));
        }
        if (auto* details = box->findChild<QTextEdit*>()) seen.details = details->toPlainText();
        box->button(press)->click();
    });
    ShowMessage(text, style);
    return seen;
}

QString notes(int count, const QString& shape) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << shape.arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

TEST(MessageBoxFit, ManyNotesShowTheFirstAndHowManyMore) {
    const QString text = QStringLiteral("/home/u/club.csv: these cells could not be read:\r\n") +
                         notes(150, QStringLiteral("row %1, column Elevation: \"#VALUE!\" is not a number"));
    const BoxSeen seen = showAndMeasure(text, MsgStyle::Exclamation, QMessageBox::Ok, QStringLiteral("notes-150"));
    EXPECT_TRUE(seen.failures.isEmpty()) << qPrintable(seen.failures.join('\n'));
    const QStringList shown = seen.shown.split('\n');
    EXPECT_LE(shown.size(), kMessageRows);
    EXPECT_EQ(shown.front(), QStringLiteral("/home/u/club.csv: these cells could not be read:"));
    EXPECT_EQ(shown.back(), QString::fromUtf8("\xe2\x80\xa6 and %1 more (Show Details... lists them all)")
                                .arg(150 - (shown.size() - 2)));
    EXPECT_EQ(seen.details, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The question a .net save asks about names its code page cannot hold: the
// question itself stays in view after the cut list, and Enter means Cancel,
// the answer that loses nothing (the names stay in the network, unsaved).
TEST(MessageBoxFit, AQuestionAfterALongListKeepsTheQuestionAndItsButtons) {
    const QString question = QStringLiteral("Save anyway? (Cancel keeps them; a .csv set saves every character.)");
    const QString text =
        QStringLiteral("/home/u/q.net: a .net file holds only the characters of code page 1252. These texts would be "
                       "saved with \"?\" in place of the characters named:\r\n") +
        notes(150, QString::fromUtf8("unit %1 name \"\xce\xa9mega\": \xce\xa9")) + QStringLiteral("\r\n\r\n") + question;
    const BoxSeen seen = showAndMeasure(text, MsgStyle::OkCancel | MsgStyle::Exclamation | MsgStyle::DefaultButton2,
                                        QMessageBox::Cancel, QStringLiteral("question-150"));
    EXPECT_TRUE(seen.failures.isEmpty()) << qPrintable(seen.failures.join('\n'));
    EXPECT_TRUE(seen.shown.endsWith(QStringLiteral("\n\n") + question)) << qPrintable(seen.shown);
    EXPECT_TRUE(seen.shown.contains(QStringLiteral(" more (Show Details... lists them all)")));
    EXPECT_EQ(seen.defaultButton, QMessageBox::Cancel);
}

// Lines too long to wrap (paths without a blank) are cut; the box keeps to
// the screen's width.
TEST(MessageBoxFit, LongPathsAreCutToTheScreen) {
    const QString path = QStringLiteral("/home/u/") + QString(400, QLatin1Char('x')) + QStringLiteral(".net");
    const QString text = notes(20, path + QStringLiteral(": note %1"));
    const BoxSeen seen = showAndMeasure(text, MsgStyle::Critical, QMessageBox::Ok, QStringLiteral("long-paths"));
    EXPECT_TRUE(seen.failures.isEmpty()) << qPrintable(seen.failures.join('\n'));
    EXPECT_FALSE(seen.details.isEmpty());
}

TEST(MessageBoxFit, AShortMessageIsShownAsItStands) {
    const QString text = QStringLiteral("Unable to save /home/u/q.net\r\n/home/u/q.net: No space left on device");
    const MessageLayout layout = LayOutMessage(text);
    EXPECT_EQ(layout.shown, text);
    EXPECT_TRUE(layout.details.isEmpty());
    const BoxSeen seen = showAndMeasure(text, MsgStyle::Critical, QMessageBox::Ok, QStringLiteral("short"));
    EXPECT_TRUE(seen.failures.isEmpty()) << qPrintable(seen.failures.join('\n'));
    EXPECT_TRUE(seen.details.isEmpty());
}

// A one-sentence note longer than a row wraps and is shown whole; cut only
// where the box must, and then after a whole word.
TEST(MessageBoxFit, AOneSentenceNoteIsShownWhole) {
    const QString note = QStringLiteral(
        "/home/u/Nets/club.csv: 12 units were placed on the ground of the current map (the file holds no "
        "elevation); the others lie where there is no elevation data and stand at 0 m until a map that covers "
        "them is opened or their elevation is typed in the unit editor.");
    ASSERT_GT(note.size(), kMessageLineChars);
    const MessageLayout layout = LayOutMessage(note);
    EXPECT_EQ(layout.shown, note);
    EXPECT_TRUE(layout.details.isEmpty());
    const BoxSeen seen = showAndMeasure(note, MsgStyle::Exclamation, QMessageBox::Ok, QStringLiteral("one-sentence"));
    EXPECT_TRUE(seen.failures.isEmpty()) << qPrintable(seen.failures.join('\n'));
    EXPECT_EQ(seen.shown, note);

    // Twenty such notes cannot all be shown: each line shown that is cut ends
    // with a whole word of the note before the "…".
    const QString many = notes(20, QStringLiteral("%1: ") + note);
    const MessageLayout cut = LayOutMessage(many);
    EXPECT_FALSE(cut.details.isEmpty());
    const QStringList shown = cut.shown.split('\n');
    ASSERT_GE(shown.size(), 2);
    const QString first = shown.front();
    ASSERT_TRUE(first.endsWith(QChar(0x2026))) << qPrintable(first);
    const QString kept = first.chopped(1);
    EXPECT_TRUE(many.startsWith(kept + QLatin1Char(' '))) << qPrintable(first);
}

} // namespace
