/*
 * Checks the answers, icons and buttons of message boxes, list items and the KML header at their
 * edges, and how a long text is split between a box's face and its details. The box tests queue a
 * button press before the blocking call. The press runs inside the box's own event loop, records
 * what the box looks like and ends it, so the recorded fields are ready to compare once the call
 * returns. The cut-list tests press nothing: they build a text, lay it out and check that the
 * counts on the face and in the details add up.
 */
#include "core/LineNotes.h"
#include "core/ListItems.h"
#include "core/MessageBox.h"
#include "core/UserMessages.h"
#include "core/XmlText.h"

#include "core/Language.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Presses a button of the next message box once it is up, and remembers it.
struct BoxPresser {
    explicit BoxPresser(QMessageBox::StandardButton p) : press(p) {}
    QMessageBox::StandardButton press;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    // Call this just before the call that opens the box. The zero timer fires at the first turn of
    // an event loop, which is then the box's own. The lambda holds this object's address, so the
    // presser must outlive that turn.
    void arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Also stops when the active modal widget is of another type, since the cast then
            // gives null; the return leaves only the lambda.
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) buttons << box->standardButton(b);
            if (box->defaultButton()) defaultButton = box->standardButton(box->defaultButton());
            // Comes last because the click ends the box, after which it may no longer be there to
            // read. The button pressed must be one the box has, as button() gives null for others.
            box->button(press)->click();
        });
    }
};

// One style number, the button pressed on its box, and what must come of it: the code returned,
// the icon and how many buttons there are.
struct StyleCase {
    int style;
    QMessageBox::StandardButton press;
    int expectedCode;
    QMessageBox::Icon icon;
    int buttonCount;
};

class MessageStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MessageStyles, StyleWordGivesButtonsIconAndAnswer) {
    const StyleCase& c = GetParam();
    BoxPresser presser(c.press);
    presser.arm();
    EXPECT_EQ(ShowMessage(QStringLiteral("text"), c.style), c.expectedCode);
    EXPECT_EQ(presser.title, ProductTitle());
    EXPECT_EQ(presser.icon, c.icon);
    EXPECT_EQ(presser.buttons.size(), c.buttonCount);
}

using MB = QMessageBox;
// The rows vary icon and buttons separately: 16 and 18 share the critical icon but have one and
// three buttons, while 18 = 16 + 2 and 50 = 48 + 2 both have three buttons under different icons.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageStyles,
    ::testing::Values(StyleCase{36, MB::Yes, 6, MB::Question, 2}, StyleCase{36, MB::No, 7, MB::Question, 2},
                      StyleCase{48, MB::Ok, 1, MB::Warning, 1}, StyleCase{16, MB::Ok, 1, MB::Critical, 1},
                      StyleCase{18, MB::Retry, 4, MB::Critical, 3}, StyleCase{50, MB::Ignore, 5, MB::Warning, 3},
                      StyleCase{49, MB::Cancel, 2, MB::Warning, 2}, StyleCase{67, MB::Cancel, 2, MB::Information, 3}));

// The default is read before the press, so pressing No does not itself make No the default.
TEST(MessageBox, DefaultButtonFollowsTheStyle) {
    BoxPresser presser(QMessageBox::No);
    presser.arm();
    ShowMessage(QStringLiteral("Save?"), MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
    EXPECT_EQ(presser.defaultButton, QMessageBox::No);
}

// Yes throws the window's changes away: Enter must not.
TEST(MessageBox, TheDiscardQuestionDefaultsToNo) {
    BoxPresser presser(QMessageBox::No);
    presser.arm();
    EXPECT_FALSE(AgreesToDiscardChanges());
    EXPECT_EQ(presser.defaultButton, QMessageBox::No);
}

TEST(MessageBox, ClosesTheSplashWindowFirst) {
    // The pointer turns null if the widget is deleted, so the check below accepts a splash that is
    // either hidden or gone.
    QPointer<QWidget> splash = new QWidget;
    splash->setObjectName(QStringLiteral("frmSplash"));
    splash->show();
    testsupport::MessageCapture capture(MsgResult::Ok);
    EXPECT_EQ(ShowMessage(QStringLiteral("hello"), MsgStyle::Information), MsgResult::Ok);
    EXPECT_FALSE(splash && splash->isVisible());
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, QStringLiteral("hello"));
    QApplication::processEvents();
}

// With one item, index 1 is just past the end: reading it gives an empty string, and writing to it
// neither adds an item nor changes the count.
TEST(MessageBox, ListItemsOutOfRangeAreNoError) {
    QListWidget list;
    EXPECT_EQ(ListGetItem(&list, 0), QString());
    ListAddItem(&list, QStringLiteral("a"));
    EXPECT_EQ(ListGetItem(&list, 0), QStringLiteral("a"));
    EXPECT_EQ(ListGetItem(&list, 1), QString());
    ListSetItem(&list, 1, QStringLiteral("x"));
    EXPECT_EQ(list.count(), 1);
    ListSetItem(&list, 0, QStringLiteral("b"));
    EXPECT_EQ(ListGetItem(&list, 0), QStringLiteral("b"));
}

TEST(MessageBox, KmlHeaderIsTheBomAndTheXmlDeclaration) {
    const QByteArray header = KmlHeader();
    EXPECT_EQ(header.left(3), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(header.mid(3), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // In bytes: 3 for the mark and 38 for the declaration, with no line break after it.
    EXPECT_EQ(header.size() - 3, 38);
}

} // namespace

namespace {

// A reader's list of bad lines: the first notes kept word for word, the rest
// counted and summed up in the list's last line. However much of it the box
// shows, its face and that last line count the same lines.
struct CutListCase {
    // The text holds `kept` note lines and stands for kept + counted bad lines; `question` adds a
    // closing question after the list.
    const char* name;
    int kept;
    qint64 counted;
    bool question;
};

class CutLists : public ::testing::TestWithParam<CutListCase> {};

// Take 15 notes kept and 999985 counted. If the face showed 10 notes, its last line would have to
// say 999990 more, of which the details list 15 - 10 = 5.
TEST_P(CutLists, TheFaceCountsEveryLineLeftOut) {
    const CutListCase& c = GetParam();
    // As AddLineNote leaves them: the first notes kept, the rest counted.
    QStringList notes;
    for (int i = 0; i < c.kept; ++i) notes << QStringLiteral("/home/u/bad.dat: line %1: found 1 field(s)").arg(i + 2);
    const qint64 more = c.counted;
    const qint64 total = c.kept + c.counted;
    QString text = QStringLiteral("Some lines of /home/u/bad.dat were passed over:\n") + notes.join(QLatin1Char('\n'));
    const QString summary = MoreNotesText(notes.size(), notes.size(), more);
    if (!summary.isEmpty()) text += QLatin1Char('\n') + summary;
    if (c.question) text += QStringLiteral("\n\nDraw the rest anyway?");

    const MessageLayout layout = LayOutMessage(text);
    ASSERT_FALSE(layout.details.isEmpty());
    // The details repeat the whole text, not just the part cut off, which is why the notes on the
    // face are subtracted further down.
    EXPECT_EQ(layout.details, text);
    const QStringList face = layout.shown.split(QLatin1Char('\n'));
    const qsizetype notesOnFace = std::count_if(face.begin(), face.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("/home/u/bad.dat: line "));
    });
    // "lists them all", "lists K of them" or "counted, not listed": what
    // the details (the text itself) really list of the lines left out.
    const QRegularExpression moreLine(QStringLiteral(
        "^\u2026 and (\\d+) more \\((?:Show Details\\.\\.\\. lists (?:(them all)|(\\d+) of them)|(counted, not listed))\\)$"));
    // Stays -1 when no face line matches, which tells a missing count from a count of zero.
    qint64 leftOut = -1;
    qint64 listedInDetails = -1;
    for (const QString& line : face)
        if (const QRegularExpressionMatch m = moreLine.match(line); m.hasMatch()) {
            leftOut = m.captured(1).toLongLong();
            // "Them all" stands for the full count left out, a number for itself, and "counted,
            // not listed" for 0.
            listedInDetails = !m.captured(2).isEmpty() ? leftOut : !m.captured(3).isEmpty() ? m.captured(3).toLongLong() : 0;
        }
    ASSERT_GE(leftOut, 0) << layout.shown.toStdString();
    EXPECT_EQ(notesOnFace + leftOut, total) << layout.shown.toStdString();
    const QStringList details = layout.details.split(QLatin1Char('\n'));
    const qsizetype notesInDetails = std::count_if(details.begin(), details.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("/home/u/bad.dat: line "));
    });
    EXPECT_EQ(listedInDetails, notesInDetails - notesOnFace) << layout.shown.toStdString();
    // The question must stay on the face even when the list above it is cut, as the user answers
    // it there.
    if (c.question) EXPECT_TRUE(layout.shown.endsWith(QStringLiteral("\n\nDraw the rest anyway?")));
}

// Subtracting the kept notes from 1000000 keeps the total at a million whatever the constant is.
// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Lists, CutLists,
                         ::testing::Values(CutListCase{"million", int(kLineNotesKept), 1000000 - kLineNotesKept, false},
                                           CutListCase{"million_and_question", int(kLineNotesKept), 1000000 - kLineNotesKept, true},
                                           CutListCase{"kept_only", 40, 0, false},
                                           CutListCase{"few_counted", int(kLineNotesKept), 3, false},
                                           // As Draw objects reports them: 15 notes kept in its message.
                                           CutListCase{"fifteen_of_a_million", 15, 1000000 - 15, false},
                                           CutListCase{"fifteen_and_question", 15, 1000000 - 15, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
