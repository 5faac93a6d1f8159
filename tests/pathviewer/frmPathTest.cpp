// The viewer's window, offscreen: start-up state, loading (good and bad
// files), the menus, keys and mouse, the clipboard copy, Swap and closing.
#include "pathviewer/ViewerDialogs.h"
#include "pathviewer/ViewerStartup.h"
#include "pathviewer/frmPath.h"
#include "platform/RegistryStore.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using testsupport::MessageCapture;

namespace {

// Left site on a hill, a valley of land cover in the middle, 20 km.
QByteArray pathFile(bool landCover = true) {
    // Eight header lines come first, with the site names on the third and fifth, then one record
    // per point. The 41 records run from 0 to 20 km in steps of 0.5 km, and the reader numbers
    // their points from 1, so record i becomes point i + 1.
    QByteArray out = "Velatra for Linux\r\nStart\r\nHill\r\n10.000\r\nValley\r\n20.000\r\n0.300000\r\n1.333\r\n";
    for (int i = 0; i <= 40; ++i) {
        const double d = i * 0.5;
        // Half a sine wave: 300 m at both ends, and 300 - 250 = 50 m at i = 20, which is 10 km.
        // The tests rely on the 300 m at the left site's label.
        const double ground = 300 - 250 * std::sin(3.14159 * i / 40.0);
        // Five tab-separated fields per record. With land cover the third cycles through 2, 3 and
        // 4 and the fourth is 15; without it both are 0 at every point, which is what turns
        // menu3_8 off after a load.
        out += QByteArray::number(d, 'f', 3) + "\t" + QByteArray::number(ground, 'f', 1) + "\t " +
               QByteArray::number(landCover ? 2 + i % 3 : 0) + " \t " + QByteArray::number(landCover ? 15 : 0) +
               " \t080.0\r\n";
    }
    return out;
}

// Gives each test a fresh directory holding one valid path file, and finds the window's widgets
// and actions by object name, so a renamed object breaks these tests. Each test builds its own
// frmPath, because some need it hidden or need two of them.
class PathWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The default locale is process-wide and the read-out is formatted with it, so it is fixed
        // before a window exists and put back to C in TearDown for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        good = dir.filePath(QStringLiteral("good path.txt"));
        testsupport::WriteFile(good, pathFile());
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Gives null when no child has both this type and this name. Callers use the result directly,
    // so the name has to match the window's exactly.
    template <class T>
    T* child(frmPath& w, const char* name) {
        return w.findChild<T*>(QLatin1String(name));
    }
    QAction* action(frmPath& w, const QString& name) { return w.findChild<QAction*>(name); }

    QTemporaryDir dir;
    QString good;
};

} // namespace

TEST_F(PathWindow, StartsWithItsMenusAndDefaults) {
    frmPath w;
    // isVisible() is false for any child of a hidden window, so the Label3 check at the end means
    // something only once the window is shown.
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VLpath"));
    EXPECT_EQ(w.size(), QSize(600, 400));
    for (const char* name : {"menu31_1", "menu31_4", "menu32_1", "menu33_1", "mnuhorz_1", "menu35_1", "menu35_2", "menu35_3"})
        EXPECT_TRUE(action(w, QLatin1String(name))->isChecked()) << name;
    for (const char* name : {"menu31_2", "menu31_3", "menu32_2", "menu33_2", "mnuhorz_2", "menu3_8"})
        EXPECT_FALSE(action(w, QLatin1String(name))->isChecked()) << name;
    EXPECT_TRUE(action(w, QStringLiteral("menu3_8"))->isEnabled());
    EXPECT_EQ(action(w, QStringLiteral("menu34_4"))->text(), QStringLiteral("&Vertical scale"));
    EXPECT_EQ(action(w, QStringLiteral("menu35_3"))->text(), QStringLiteral("&Vertical scale"));
    EXPECT_EQ(action(w, QStringLiteral("menu33_2"))->text(), QStringLiteral("&1     1:1"));
    EXPECT_EQ(action(w, QStringLiteral("mnuhorz_4"))->text(), QStringLiteral("&10km"));
    // No file: a grey picture filling the client area.
    const QImage& picture = w.picture();
    EXPECT_EQ(picture.size(), child<QWidget>(w, "ClientArea")->size());
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(128, 128, 128));
    EXPECT_FALSE(child<QLabel>(w, "Label3")->isVisible());
}

// The language index is read from the main program's store and never written.
TEST_F(PathWindow, ReadsTheLanguageIndexOnly) {
    // Stored text and the index expected from it: nothing stored gives 1, text that is no number
    // gives 0, a fraction gives a whole number, and 70000 is held to 32767, the largest signed
    // 16-bit value.
    const struct {
        const char* stored;
        int index;
    } cases[] = {{nullptr, 1}, {"3", 3}, {"2.5", 2}, {"abc", 0}, {"70000", 32767}};
    for (const auto& c : cases) {
        const QString file = platform::RegistryFilePath(QLatin1String(pathviewer::kMainProgramApplication));
        // The store outlives a case, so it is removed first; otherwise the value of an earlier
        // case would still be there. The nullptr case depends on this.
        QFile::remove(file);
        if (c.stored) {
            ASSERT_TRUE(platform::RegistryWrite(QStringLiteral("Velatra"), QStringLiteral("Settings"),
                                                QStringLiteral("LangueIndex"), QLatin1String(c.stored)));
        }
        // Taken after the test's own write, so that a difference at the end can come only from
        // reading the index or from the window.
        const QByteArray before = testsupport::ReadFile(file);
        EXPECT_EQ(pathviewer::StoredLanguageIndex(), c.index) << (c.stored ? c.stored : "none");
        {
            // The inner block destroys the window before the file is compared, so a write made on
            // destruction would be noticed too.
            frmPath w;
            w.LoadRadioPathFile(good);
        }
        EXPECT_EQ(testsupport::ReadFile(file), before);
    }
}

TEST_F(PathWindow, LoadsDrawsAndMarksTheWorstPoint) {
    frmPath w;
    w.show();
    w.LoadRadioPathFile(good);
    EXPECT_EQ(w.profile().SiteName[0], QStringLiteral("Hill"));
    EXPECT_TRUE(action(w, QStringLiteral("menu3_8"))->isEnabled());
    const QImage& picture = w.picture();
    // A point near the top edge, in the sky of a drawn path, must have lost the grey of the empty
    // picture.
    EXPECT_NE(picture.pixel(picture.width() / 2, 5), qRgb(128, 128, 128));
    EXPECT_TRUE(child<QLabel>(w, "Label1_1")->isVisible());
    EXPECT_TRUE(child<QLabel>(w, "Label1_1")->text().startsWith(QStringLiteral("Hill\nAlt 0300.0 m")));
    EXPECT_TRUE(child<QLabel>(w, "Label2")->text().contains(QStringLiteral("20.000 km")));
    // The right site label ends 4 pixels from the picture's right edge.
    const QLabel* right = child<QLabel>(w, "Label1_2");
    // QRect::right() is the last column inside the rectangle, left + width - 1, so 1 is added to
    // get the edge itself.
    EXPECT_EQ(right->geometry().right() + 1, picture.width() - 4);
    // The cursor sits on the point of smallest clearance.
    ASSERT_TRUE(child<QLabel>(w, "Label3")->isVisible());
    // The expected point is found independently of the window. Points 1 and 41 are the sites
    // themselves and are left out, and the strict comparison keeps the first of several equal
    // minima.
    float worst = 1e30f;
    int worstPoint = 0;
    for (int i = 2; i <= 40; ++i)
        if (w.plot().ClearanceRatio[std::size_t(i)] < worst) {
            worst = w.plot().ClearanceRatio[std::size_t(i)];
            worstPoint = i;
        }
    EXPECT_EQ(w.cursorPoint(), worstPoint);

    // Arrows move it, whatever the shift state; other keys do nothing.
    QTest::keyClick(&w, Qt::Key_Right);
    // The worst point lies between 2 and 40, so one step to either side still lands on a point:
    // one step right, then two left, ends at worstPoint - 1.
    EXPECT_EQ(w.cursorPoint(), worstPoint + 1);
    QTest::keyClick(&w, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(w.cursorPoint(), worstPoint - 1);
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(w.cursorPoint(), worstPoint - 1);
    const QString readout = child<QLabel>(w, "Label3")->text();
    // The read-out opens with the distance to one decimal. Point n lies at (n - 1) * 0.5 km, so
    // point 11 would read 5.0.
    EXPECT_TRUE(readout.startsWith(QLocale().toString(w.profile().PointDistance[std::size_t(worstPoint - 1)], 'f', 1)))
        << readout.toStdString();
    // A press at the far left picks point 1.
    QTest::mouseClick(child<QWidget>(w, "Picture1"), Qt::RightButton, {}, QPoint(0, 50));
    EXPECT_EQ(w.cursorPoint(), 1);
    EXPECT_EQ(child<QWidget>(w, "Line1")->x(), 2);
}

// A bad file says which file and what is wrong, and changes nothing.
TEST_F(PathWindow, AFailedLoadChangesNothing) {
    frmPath w;
    w.show();
    // Loaded first to switch menu3_8 off. The good file must then switch it on again, so the
    // enabled state checked after the failures is known to come from that load.
    testsupport::WriteFile(dir.filePath(QStringLiteral("plain.txt")), pathFile(false));
    w.LoadRadioPathFile(dir.filePath(QStringLiteral("plain.txt")));
    EXPECT_FALSE(action(w, QStringLiteral("menu3_8"))->isEnabled());
    w.LoadRadioPathFile(good);
    ASSERT_TRUE(action(w, QStringLiteral("menu3_8"))->isEnabled());
    // copy() takes pixels of its own, so a later redraw of the window's image cannot change what
    // the picture is compared with.
    const QImage picture = w.picture().copy();
    const auto profile = w.profile();

    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    // Falls short of pathFile() in several ways: no program line, and a single record with four
    // fields instead of five.
    testsupport::WriteFile(bad, "start\r\nA\r\n1\r\nB\r\n2\r\n1\r\n1\r\n0\t1\t0\t0\r\n");
    // Capturing starts after the loads that succeed, so the two messages belong to the bad file
    // and the missing file, in that order.
    MessageCapture messages;
    w.LoadRadioPathFile(bad);
    w.LoadRadioPathFile(dir.filePath(QStringLiteral("missing.txt")));
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Error in file!\n") + bad))
        << messages.messages()[0].text.toStdString();
    EXPECT_EQ(messages.messages()[0].style, 48);
    EXPECT_TRUE(messages.messages()[1].text.contains(QStringLiteral("missing.txt")));
    EXPECT_EQ(w.picture(), picture);
    EXPECT_EQ(w.profile().PointDistance, profile.PointDistance);
    EXPECT_EQ(w.profile().SiteName, profile.SiteName);
    // The last file also stays the good one, so a failed load does not move the place where the
    // next File > Load starts.
    EXPECT_EQ(w.profile().LastPathFile, good);
    EXPECT_TRUE(action(w, QStringLiteral("menu3_8"))->isEnabled());
}

// File > Load starts from the last file; a cancelled dialog does nothing.
TEST_F(PathWindow, FileLoadThroughTheDialog) {
    frmPath w;
    QStringList initial;
    QString answer = good;
    // Stands in for the file dialog. It records the path it is told to start from and returns
    // answer, which is captured by reference so the test can change the reply between calls; an
    // empty string means cancelled.
    w.openDialog = [&](QWidget*, const QString& start) {
        initial << start;
        return answer;
    };
    w.menu1_Click(1);
    answer.clear();
    w.menu1_Click(1);
    // The first call starts from nothing, as no file has been loaded, and the second from the file
    // the first one loaded.
    EXPECT_EQ(initial, (QStringList{QString(), good}));
    EXPECT_EQ(w.profile().LastPathFile, good);
}

// Edit > Copy: the whole picture, also when scrolled, pixel for pixel.
TEST_F(PathWindow, CopyPutsTheWholePictureOnTheClipboard) {
    frmPath w;
    w.show();
    w.LoadRadioPathFile(good);
    // Narrower than the picture, which stays 400 pixels wide, so the horizontal bar appears. Its
    // far end is the position where copying only the visible part would lose the left of the
    // picture.
    w.resize(300, 200);
    QApplication::processEvents();
    auto* h = child<QScrollBar>(w, "HScroll1");
    ASSERT_TRUE(h->isVisible());
    h->setValue(h->maximum());
    EXPECT_EQ(child<QWidget>(w, "Picture1")->x(), -h->maximum());
    EXPECT_EQ(w.picture().size(), QSize(400, 200));
    MessageCapture messages;
    w.menu2_Click(1);
    EXPECT_TRUE(messages.messages().empty());
    // QImage comparison also compares formats, and the clipboard may hand back another one, so
    // both sides are brought to RGB32.
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, w.picture().convertToFormat(QImage::Format_RGB32));
}

// Swap mirrors the path and redraws; twice gives the first picture back.
TEST_F(PathWindow, SwapAndOptionsRedraw) {
    frmPath w;
    w.show();
    w.LoadRadioPathFile(good);
    const QImage first = w.picture().copy();
    w.menu2_Click(3);
    EXPECT_EQ(w.profile().SiteName[0], QStringLiteral("Valley"));
    EXPECT_NE(w.picture(), first);
    w.menu2_Click(3);
    EXPECT_EQ(w.profile().SiteName[0], QStringLiteral("Hill"));

    // Choosing the checked scale keeps it checked; another item moves the mark.
    action(w, QStringLiteral("menu33_1"))->trigger();
    EXPECT_TRUE(action(w, QStringLiteral("menu33_1"))->isChecked());
    action(w, QStringLiteral("menu33_3"))->trigger();
    EXPECT_FALSE(action(w, QStringLiteral("menu33_1"))->isChecked());
    // The vertical scale is kept as the number of the chosen item, here 3, whereas
    // horizontalScale() below gives 2 for item 3, a value and not the item's number.
    EXPECT_EQ(w.options().verticalScale, 3);
    action(w, QStringLiteral("mnuhorz_3"))->trigger();
    EXPECT_FLOAT_EQ(w.horizontalScale(), 2);
    // This item starts checked, so triggering it once switches Label2 off.
    action(w, QStringLiteral("menu35_2"))->trigger();
    EXPECT_FALSE(child<QLabel>(w, "Label2")->isVisible());

    // Colours: the dialog's choice, or the old colour when cancelled.
    QColor answer(255, 0, 0);
    // The replacement dialog returns the colour to use. A cancelled one returns the old colour it
    // was given, so the second trigger must leave the sky red.
    w.colorDialog = [&](QWidget*, const QColor&) { return answer; };
    action(w, QStringLiteral("menu34_3"))->trigger();
    EXPECT_EQ(w.picture().pixel(w.picture().width() / 2, 3), qRgb(255, 0, 0));
    w.colorDialog = [&](QWidget*, const QColor& old) { return old; };
    action(w, QStringLiteral("menu34_3"))->trigger();
    EXPECT_EQ(w.options().colors[pathviewer::kSkyColor], qRgb(255, 0, 0));
}

// Every colour dialog offers the 16 greys, whatever was defined before.
TEST_F(PathWindow, ColourDialogGreys) {
    // Custom colours are shared by every QColorDialog in the process, so one slot is spoilt first
    // to show that the reset overwrites it. Slot i gets 16 * i + 15: 15 in slot 0, 63 in slot 3
    // and 255 in slot 15.
    QColorDialog::setCustomColor(3, QColor(1, 2, 3));
    pathviewer::ResetCustomColorsToGreys();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(QColorDialog::customColor(i), QColor(16 * i + 15, 16 * i + 15, 16 * i + 15));
}

// Closing asks; No keeps the window; the end of the session does not ask.
TEST_F(PathWindow, ClosingAsksUnlessTheSessionEnds) {
    frmPath w;
    w.show();
    // Captured questions are answered with 7, which keeps the window open; 6, set further down,
    // lets it close.
    MessageCapture messages(7);
    w.menu1_Click(4);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Exit program...\nAre you sure ?"));
    EXPECT_EQ(messages.messages()[0].style, 36);
    EXPECT_TRUE(w.isVisible());
    messages.setAnswer(6);
    w.close();
    EXPECT_FALSE(w.isVisible());

    frmPath ending;
    ending.show();
    ending.setSessionEnding(true);
    ending.close();
    EXPECT_FALSE(ending.isVisible());
    // One question came from the menu and one from w.close(); the window closed at the end of the
    // session added none.
    EXPECT_EQ(messages.messages().size(), 2u);
}

TEST_F(PathWindow, About) {
    frmPath w;
    MessageCapture messages;
    w.menu4_Click(1);
    ASSERT_EQ(messages.messages().size(), 1u);
    // Only the start of the version line is matched, so the test holds whatever number follows.
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("\nVersion ")));
    EXPECT_EQ(messages.messages()[0].style, 0);
}
