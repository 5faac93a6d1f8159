// The units window, the import window, the description editor and the icon
// picker, driven as a user would, offscreen.
#include "tests/network/NetworkTestSupport.h"

#include "core/ReadableText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/UserMessages.h"
#include "mainwindow/UnitIcons.h"
#include "network/BinaryNetworkFile.h"
#include "network/IconGridLayout.h"
#include "network/UnitExportFiles.h"
#include "network/UnitOrdering.h"
#include "network/UnitQueries.h"
#include "network/UnitWindowHooks.h"
#include "network/frmIcon.h"
#include "network/frmUnit.h"
#include "network/frmUnitEx.h"
#include "network/frmUnitTag.h"
#include "tests/network/GroundMapFixture.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iterator>

using namespace network;

namespace {

// One recorded call of the drawUnits hook. Tests read the last entry to see which redraw a window
// asked for: unit 1 with mode 1 after an edit of unit 1, unit 0 with mode 1 after the window
// closes.
struct DrawCall {
    int unit;
    int mode;
};

// Fixture for the window tests: ten placed units in a fresh network, a temporary folder for unit
// files, and hooks that stand in for the map. The windows read and write the global state(), so a
// test prepares state() first, then builds the window, then acts on its widgets and checks both
// sides.
class UnitWindows : public networktest::FreshNetwork {
protected:
    // The base set-up comes first because the lines after it size and fill the tables. A failed
    // ASSERT here ends SetUp, and GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override {
        FreshNetwork::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Points the remembered unit file at a name in the temporary folder that nobody creates.
        // The import window therefore opens with 0 entries unless a test writes a file and changes
        // this setting.
        WriteSetting(QLatin1String(kUnitFileSetting), dir.filePath(QStringLiteral("Units")));
        ReDimNetwork(4, 10, 3);
        // Gives each unit its own place, unit 4 for example at latitude 45.04. None lies at 0, 0,
        // which an export counts as not placed, and none lies above latitude 46, where the hill of
        // the hook below begins.
        for (int i = 1; i <= 10; ++i) {
            state().units[i].latitude_deg = 45 + i * 0.01f;
            state().units[i].longitude_deg = -73;
        }
        draws.clear();
        UnitWindowHooks& h = unitWindowHooks();
        // The hooks are global, so they are emptied before the ones needed here are set. A hook
        // left over from another test would otherwise still be called.
        h = UnitWindowHooks{};
        h.drawUnits = [this](int unit, int mode) { draws.push_back({unit, mode}); };
        // Places the current unit; the elevation data knows one hill.
        h.setUnitPosition = [](float lon, float lat) {
            // The hook gets longitude before latitude and no unit number: it works on CurrentUnit,
            // which must already be the unit to place. Latitude 46.5 gives elevation 321, latitude
            // 45.83 gives 0. Tests use the 321 to tell a looked-up elevation from a pasted one.
            UnitRecord& u = state().units[state().CurrentUnit];
            u.longitude_deg = lon;
            u.latitude_deg = lat;
            u.elevation_m = lat > 46 ? 321 : 0;
        };
        // The return type is spelled out so that the lambda hands on the reference; a deduced type
        // would copy the whole vector of images.
        h.unitIcons = []() -> const std::vector<QImage>& { return mainwindow::UnitIcons(); };
        programSettings() = ProgramSettings{};
    }
    void TearDown() override {
        // drawUnits holds a pointer to this fixture, and a test may add a hook that refers to its
        // own local variables. Both are gone soon after the test, so the hooks must go too.
        unitWindowHooks() = UnitWindowHooks{};
        FreshNetwork::TearDown();
    }
    // For tests that send Ctrl keys: a window shortcut in Qt fires in the active window, and
    // activation arrives asynchronously, hence the wait. The ASSERT leaves this helper but not the
    // calling test.
    static void showActive(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Compares with the colour the program itself picks for this box, not with a fixed red, so the
    // check holds under whatever palette the tests run with.
    static bool isRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }
    // Selects units by their 1-based numbers; units 1, 3, 5 are rows 0, 2, 4. The first one
    // becomes the current row and the others are added without moving it, so the order of the list
    // decides which unit is current. The window passes through "none selected" and "first one
    // alone" on the way.
    static void select(frmUnit& w, std::initializer_list<int> units) {
        // Clearing first makes sure the selection really changes, even when the wanted unit is
        // already the current row. Without a change the list would send no signal and the window
        // would not react.
        w.List1->clearSelection();
        bool first = true;
        for (const int u : units) {
            if (first) w.List1->setCurrentRow(u - 1, QItemSelectionModel::ClearAndSelect);
            else w.List1->item(u - 1)->setSelected(true);
            first = false;
        }
    }
    // Saves a picture when VLT_SCREENSHOT_DIR is set and does nothing otherwise, so in a plain run
    // the picture adds no check.
    void saveShot(QWidget& w, const char* name) {
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        EXPECT_TRUE(w.grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png"))));
    }
    // Created anew for each test and removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    std::vector<DrawCall> draws;
};

// ---------------------------------------------------------------- units window

TEST_F(UnitWindows, OpensOnTheCurrentUnit) {
    // Has to be set before the window is built, since the constructor takes the unit to show from
    // here. Unit 4 is row 3 of the list.
    state().CurrentUnit = 4;
    state().units[4].name.set(QStringLiteral("Tower"));
    frmUnit w;
    EXPECT_EQ(w.windowTitle(), "Units properties");
    EXPECT_EQ(w.List1->count(), 10);
    EXPECT_EQ(w.List1->currentRow(), 3);
    EXPECT_EQ(w.Text1->text(), "Tower");
    EXPECT_TRUE(w.Frame2->title().endsWith(" - Tower")) << qPrintable(w.Frame2->title());
    EXPECT_EQ(w.Command4->text(), "Enter LAT LON or QRA");
    // Icon numbers run from 0, which means no icon, to 89.
    EXPECT_EQ(w.HScroll1->maximum(), 89);
    EXPECT_FALSE(w.Command7->isEnabled());
    // The undo copy is already taken at opening, although the undo button stays disabled until
    // something is edited.
    EXPECT_EQ(w.undoSnapshot().unit, 4);
}

TEST_F(UnitWindows, EditTable) {
    frmUnit w;
    // 25 letters go in and the first 20 are kept, in the unit as well as in the list.
    w.Text1->setText(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    EXPECT_EQ(state().units[1].name.text(), "abcdefghijklmnopqrst");
    EXPECT_EQ(w.List1->item(0)->text(), "abcdefghijklmnopqrst");
    EXPECT_TRUE(w.Command7->isEnabled());
    EXPECT_TRUE(state().NetworkModified);

    // An elevation no place has is red and not stored: the unit keeps the
    // one it had (not a clamped value the user did not type).
    w.Text2->setText(QStringLiteral("8000"));
    // 8000 lies inside the accepted -500 to 9000 m. It also serves as the marker for the refused
    // entries below: each of them must leave exactly this value behind.
    EXPECT_EQ(state().units[1].elevation_m, 8000);
    w.Text2->setText(QStringLiteral("10000"));
    EXPECT_EQ(state().units[1].elevation_m, 8000);
    EXPECT_TRUE(isRed(w.Text2));
    // An emptied box is no number: red, and the unit is not put at sea level.
    w.Text2->setText(QString());
    EXPECT_EQ(state().units[1].elevation_m, 8000);
    EXPECT_TRUE(isRed(w.Text2));
    w.Text2->setText(QStringLiteral("-1500"));
    EXPECT_EQ(state().units[1].elevation_m, 8000);
    EXPECT_TRUE(isRed(w.Text2));
    w.Text2->setText(QStringLiteral("1e11"));
    EXPECT_EQ(state().units[1].elevation_m, 8000);
    EXPECT_TRUE(isRed(w.Text2));
    w.Text2->setText(QStringLiteral("-430,5"));   // the other decimal point
    // A comma is read as the decimal point. -430.5 has an exact float value, so a plain comparison
    // is enough.
    EXPECT_EQ(state().units[1].elevation_m, -430.5f);
    EXPECT_FALSE(isRed(w.Text2));

    // 5 is bit 0 for enabled plus 4 for the icon bank. The state is changed behind the window's
    // back, so updatefields must run before the boxes show it.
    state().units[1].flags = 5;   // enabled, icon bank 2
    w.updatefields();
    ASSERT_TRUE(w.Check1->isChecked());
    w.Check1->setChecked(false);
    // Unticking clears bit 0 alone: 5 becomes 4. Storing 0 here would lose the icon bank.
    EXPECT_EQ(state().units[1].flags, 4);

    // The option index sits in the bits 0x06 of labelStyle, one place up from the lowest bit:
    // option 2 is stored as 4.
    w.Option1[2]->setChecked(true);
    EXPECT_EQ(state().units[1].labelStyle & 0x06, 4);
    w.Check5->setChecked(true);
    w.Check2->setChecked(true);
    // Check5 owns 0x80 and Check2 owns 0x01, and the option keeps its 0x04 between them. The parts
    // must combine to 0x85; a box that wrote the whole byte would wipe out the others.
    EXPECT_EQ(state().units[1].labelStyle, 0x80 | 0x04 | 0x01);
    EXPECT_TRUE(w.Label4->isHidden());

    w.HScroll1->setValue(12);
    EXPECT_EQ(GetUnitIcon(1), 12);
    EXPECT_EQ(w.Label6->text(), "Icon 16x16 pixels");
    w.HScroll1->setValue(0);
    EXPECT_EQ(w.Label6->text(), "No icon");
    ASSERT_FALSE(draws.empty());
    // An edit asks for a redraw of the edited unit, not of all units.
    EXPECT_EQ(draws.back().unit, 1);
    EXPECT_EQ(draws.back().mode, 1);
}

TEST_F(UnitWindows, NoLabelWithCentreShowsBoth) {
    // 0x80 with the option bits at 0 stands for both settings at once. Check5 must not keep the
    // window from showing option 0, or the next store could lose the placement.
    state().units[2].labelStyle = 0x80;
    state().CurrentUnit = 2;
    frmUnit w;
    EXPECT_TRUE(w.Check5->isChecked());
    EXPECT_TRUE(w.Option1[0]->isChecked());
    EXPECT_TRUE(w.Label4->isHidden());
}

// Selecting a unit alone takes a new undo copy. On the return to unit 1 the copy already holds
// "First edit" and elevation 0, so undo goes back to that state and not to the default name.
TEST_F(UnitWindows, UndoRestoresTheUnitAsWhenLastSelectedAlone) {
    frmUnit w;
    w.Text1->setText(QStringLiteral("First edit"));
    select(w, {2});
    EXPECT_EQ(state().CurrentUnit, 2);
    // Nothing has been edited since unit 2 was selected, so there is nothing to undo yet.
    EXPECT_FALSE(w.Command7->isEnabled());
    select(w, {1});
    w.Text1->setText(QStringLiteral("Second edit"));
    w.Text2->setText(QStringLiteral("55"));
    // One click takes back both edits, the name and the elevation, because the whole unit is
    // restored and not the last field typed.
    w.Command7->click();
    EXPECT_EQ(state().units[1].name.trimmed(), "First edit");
    EXPECT_EQ(state().units[1].elevation_m, 0);
    EXPECT_EQ(w.List1->item(0)->text(), "First edit");
    EXPECT_EQ(w.Text1->text(), "First edit");
    EXPECT_FALSE(w.Command7->isEnabled());
}

TEST_F(UnitWindows, SeveralSelectedHideTheSingleUnitGroupsAndStyleOnlyThem) {
    frmUnit w;
    // A child widget counts as visible when its window is shown as well, so the visibility checks
    // below need this.
    w.show();
    state().units[1].foreColor = 0x0000FF;
    state().units[1].labelStyle = 0x02;
    SetUnitIcon(1, 20);
    // Unit 1 comes first and is therefore the current unit, whose style is copied to units 3 and
    // 5.
    select(w, {1, 3, 5});
    EXPECT_FALSE(w.Frame1->isVisible());
    EXPECT_FALSE(w.Frame3->isVisible());
    EXPECT_FALSE(w.Frame4->isVisible());
    EXPECT_TRUE(w.Frame2->isVisible());
    // Stays in force to the end of the test, so it also answers the question of the second click.
    const testsupport::MessageCapture yes(MsgResult::Yes);
    w.Command16->click();
    ASSERT_EQ(yes.messages().size(), 1u);
    EXPECT_EQ(yes.messages()[0].text, QStringLiteral("Apply Unit    1 style to all units?"));
    EXPECT_EQ(state().units[3].foreColor, 0x0000FF);
    EXPECT_EQ(GetUnitIcon(5), 20);
    // Unit 2 lies between selected units but is not selected itself, so it keeps its white.
    EXPECT_EQ(state().units[2].foreColor, kWhite);
    EXPECT_EQ(state().units[5].labelStyle, 0x02);

    // With one unit selected the style goes to every other unit.
    select(w, {1});
    EXPECT_TRUE(w.Frame1->isVisible());
    w.Command16->click();
    EXPECT_EQ(state().units[10].foreColor, 0x0000FF);
}

// Clearing resets the unit record, its description and its memberships. The system number and the
// antenna azimuth of each net stay, so a unit that joins the net again finds them as they were.
TEST_F(UnitWindows, ClearEmptiesTheSelectedUnitsButKeepsTheirSystems) {
    state().membership(2, 3) = kMemberBit | 1;
    state().systemNumber(2, 3) = 3;
    state().antennaAzimuth(2, 3) = 900;
    state().units[3].name.set(QStringLiteral("Gone"));
    state().units[3].locked = kUnitLocked;
    state().unitExtras[3].description = QStringLiteral("text");
    frmUnit w;
    select(w, {3, 4});
    const testsupport::MessageCapture yes(MsgResult::Yes);
    w.Command12->click();
    ASSERT_EQ(yes.messages().size(), 1u);
    EXPECT_EQ(yes.messages()[0].text, "Clear");
    // A cleared unit stays in the table: flags 1 leaves it enabled, the icon goes back to 1, and
    // position 0, 0 marks it as not placed.
    for (const int u : {3, 4}) {
        EXPECT_TRUE(state().units[u].name.trimmed().isEmpty());
        EXPECT_EQ(state().units[u].latitude_deg, 0);
        EXPECT_EQ(state().units[u].flags, 1);
        EXPECT_EQ(GetUnitIcon(u), 1);
    }
    // Unit 3 was locked before the click. The lock does not hold off Clear, and it is removed
    // along with the rest.
    EXPECT_EQ(state().units[3].locked, 0);
    EXPECT_EQ(state().unitExtras[3].description, "");
    EXPECT_EQ(state().membership(2, 3), 0);
    EXPECT_EQ(state().systemNumber(2, 3), 3);
    EXPECT_EQ(state().antennaAzimuth(2, 3), 900);
    EXPECT_EQ(w.List1->item(2)->text(), "");

    // With no unit selected the button is off, so Clear cannot run on an empty selection.
    w.List1->clearSelection();
    EXPECT_FALSE(w.Command12->isEnabled());
}

TEST_F(UnitWindows, LockDisablesTheMovesAndCtrlPHonoursIt) {
    frmUnit w;
    showActive(w);
    w.Check4->setChecked(true);
    EXPECT_EQ(state().units[1].locked, kUnitLocked);
    // These controls would change where the unit stands. The two buttons checked after the loop
    // leave a locked unit's place alone and stay usable.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Command4, w.Command5, w.Command11, w.Text2})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.Command10->isEnabled());
    EXPECT_TRUE(w.Command6->isEnabled());

    const UnitRecord before = state().units[1];
    QApplication::clipboard()->setText(QStringLiteral("10\t20\t30"));
    // The key does not go through the disabled paste button, so the lock has to be tested on this
    // path as well.
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(state().units[1], before);

    w.Check4->setChecked(false);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    // Unlocked, the same clipboard is taken in the order latitude, longitude, elevation. The 30
    // replaces the 0 that the position hook finds at latitude 10.
    EXPECT_FLOAT_EQ(state().units[1].latitude_deg, 10);
    EXPECT_FLOAT_EQ(state().units[1].longitude_deg, 20);
    EXPECT_EQ(state().units[1].elevation_m, 30);
}

// What a network file keeps of the current tables reads back whole, with
// no unit left unplaced.
void expectNetworkOpensAgain() {
    // The round trip runs in memory: state() is encoded and decoded into a separate object, so the
    // tables stay as they are and a test can call this halfway through. A failed ASSERT leaves
    // this helper but not the test.
    NetworkFileSettings settings;
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(EncodeNetworkFile(state(), settings, bytes, error)) << error.toStdString();
    NetworkFileContent read;
    ASSERT_TRUE(DecodeNetworkFile(bytes, QStringLiteral("again.net"), read, error)) << error.toStdString();
    EXPECT_TRUE(read.unplacedUnits.isEmpty()) << read.unplacedUnits.join(QLatin1Char('|')).toStdString();
}

// A GIS tool copies longitude first: "-122.4 TAB 37.7 TAB 10" pasted as
// latitude, longitude, elevation holds a latitude no place has. The paste is
// refused whole, naming the field; typed positions and elevations likewise.
TEST_F(UnitWindows, PasteOfAnImpossiblePositionIsRefusedNamingTheField) {
    frmUnit w;
    showActive(w);
    // Taken once for all cases, as each refused paste must leave the unit exactly like this.
    const UnitRecord before = state().units[1];
    // The text put on the clipboard, and the part of the message that must name the field at
    // fault.
    struct Case {
        const char* clipboard;
        const char* named;
    };
    // Each entry has a single bad field. 1e39 is too big for a float but fits a double, and the
    // message still prints it as a number, so it is judged before it is narrowed. The placemark
    // gives longitude first, so its 200 must be reported as a longitude, unlike the first field of
    // a tabbed line.
    const Case cases[] = {
        {"-122.4\t37.7\t10", "latitude -122.4 lies outside -90..90 degrees"},
        {"37.7\t-222.4\t10", "longitude -222.4 lies outside -180..180 degrees"},
        {"37.7\t-122.4\t1e11", "elevation 1e+11 lies outside -500..9000 m"},
        {"1e39\t8\t10", "latitude 1e+39 lies outside"},
        {"north\t8\t10", "latitude \"north\" is not a number"},
        {"<Placemark><name>Far</name><coordinates>200,45,0</coordinates></Placemark>", "longitude 200 lies outside"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of one message belongs to this paste
        // alone.
        testsupport::MessageCapture messages;
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        w.Command11->click();
        ASSERT_EQ(messages.messages().size(), 1u) << c.clipboard;
        EXPECT_TRUE(messages.messages()[0].text.contains(QLatin1String(c.named)))
            << messages.messages()[0].text.toStdString();
        EXPECT_EQ(state().units[1], before) << c.clipboard;
    }
    expectNetworkOpensAgain();

    // The same position the right way round, with a decimal comma, is taken.
    testsupport::MessageCapture messages;
    QApplication::clipboard()->setText(QStringLiteral("37,7\t-122,4\t10"));
    w.Command11->click();
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FLOAT_EQ(state().units[1].latitude_deg, 37.7f);
    EXPECT_FLOAT_EQ(state().units[1].longitude_deg, -122.4f);
    EXPECT_EQ(state().units[1].elevation_m, 10);
    expectNetworkOpensAgain();
}

TEST_F(UnitWindows, CopyThenPasteOnAnotherUnit) {
    // 47.25 and 8.5 have exact float values, so the text copied from them can be compared letter
    // by letter.
    state().units[1].latitude_deg = 47.25f;
    state().units[1].longitude_deg = 8.5f;
    state().units[1].elevation_m = 1234;
    frmUnit w;
    showActive(w);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    // The copy has the same layout that a paste reads: latitude, longitude and elevation with TABs
    // between, then a line end.
    EXPECT_EQ(QApplication::clipboard()->text(), "47.25\t8.5\t1234\r\n");
    select(w, {2});
    // Placing unit 2 at latitude 47.25 makes the hook write 321. The 1234 from the clipboard has
    // to be stored after that, or it would be lost.
    w.Command11->click();
    EXPECT_FLOAT_EQ(state().units[2].latitude_deg, 47.25f);
    // The pasted elevation wins over the one found at the place.
    EXPECT_EQ(state().units[2].elevation_m, 1234);
    EXPECT_TRUE(w.Command7->isEnabled());

    // A placemark names the unit; the elevation found there is kept.
    QApplication::clipboard()->setText(QStringLiteral(
        "<Placemark><name>Hill</name><Point><coordinates>-73.5,46.5,0</coordinates></Point></Placemark>"));
    // Placemark coordinates come longitude first, so the latitude is 46.5 and the hook finds 321.
    // The altitude 0 in the text is not used.
    w.Command11->click();
    EXPECT_EQ(state().units[2].name.trimmed(), "Hill");
    EXPECT_EQ(state().units[2].elevation_m, 321);
    EXPECT_EQ(w.List1->item(1)->text(), "Hill");
    // A broken fragment changes nothing.
    const UnitRecord before = state().units[2];
    QApplication::clipboard()->setText(QStringLiteral("<Placemark><name>X</name><coordinates>1,2,3"));
    w.Command11->click();
    EXPECT_EQ(state().units[2], before);
}

TEST_F(UnitWindows, MoveDownThreeTimesKeepsShowingTheUnit) {
    state().units[2].name.set(QStringLiteral("Mover"));
    state().CurrentUnit = 2;
    int cleared = 0;
    // Replaces one hook and leaves the others of SetUp in place. It refers to a local variable,
    // which is declared before the window and so outlives it.
    unitWindowHooks().clearMapOverlays = [&cleared] { ++cleared; };
    frmUnit w;
    // The unit goes from 2 over 3 and 4 to 5. CurrentUnit must follow it at each click, or the
    // second click would move whichever unit had taken its place.
    for (int i = 0; i < 3; ++i) w.Command17->click();
    EXPECT_EQ(state().CurrentUnit, 5);
    EXPECT_EQ(w.List1->currentRow(), 4);
    EXPECT_EQ(w.Text1->text(), "Mover");
    EXPECT_EQ(cleared, 3);
    state().CurrentUnit = 10;
    w.ArrangeUnits(kMoveUnitDown);
    EXPECT_EQ(state().CurrentUnit, 10);
    // Unit 10 is the last and cannot move down, yet the map overlays are cleared for this request
    // too.
    EXPECT_EQ(cleared, 4);
}

TEST_F(UnitWindows, SortAsksFirst) {
    state().units[1].name.set(QStringLiteral("zulu"));
    frmUnit w;
    testsupport::MessageCapture answer(MsgResult::No);
    w.Command15->click();
    EXPECT_EQ(state().units[1].name.trimmed(), "zulu");
    answer.setAnswer(MsgResult::Yes);
    w.Command15->click();
    // The default names all start with "Unit", so "zulu" sorts behind them and goes from the first
    // place to the tenth.
    EXPECT_EQ(state().units[10].name.trimmed(), "zulu");
    EXPECT_EQ(w.List1->item(9)->text(), "zulu");
    EXPECT_EQ(answer.messages().back().text, "Sort units in alphabetical order?");
}

TEST_F(UnitWindows, ExportThatCannotBeWrittenSaysSoAndKeepsTheFile) {
    frmUnit w;
    // An export adds to an existing text file but replaces a KML file. Both ways of writing must
    // leave the old content whole when they fail.
    for (const char* name : {"kept.kml", "kept.txt"}) {
        const QString path = dir.filePath(QLatin1String(name));
        select(w, {1});
        {
            // Takes the note of the first, successful export. It ends with its block, so that note
            // does not count among the messages checked later.
            const testsupport::MessageCapture written;
            w.ExportUnitsTo(path);
        }
        const QByteArray before = testsupport::ReadFile(path);
        ASSERT_FALSE(before.isEmpty());
        select(w, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        const testsupport::MessageCapture capture(MsgResult::Yes);
        // Ten units need far more room than the one already in the file, and the limit allows 4
        // bytes beyond the old size. The write therefore fails part of the way.
        testsupport::WithFileSizeLimit(before.size() + 4, [&] { w.ExportUnitsTo(path); });
        // The question, then the failure.
        ASSERT_EQ(capture.messages().size(), 2u) << name;
        EXPECT_TRUE(capture.messages()[1].text.contains(path)) << qPrintable(capture.messages()[1].text);
        EXPECT_EQ(testsupport::ReadFile(path), before) << name;
        // The failed export leaves the setting naming this file.
        EXPECT_EQ(ReadSetting(QLatin1String(kUnitFileSetting), QString()), path);
    }
    const QString wrong = dir.filePath(QStringLiteral("labels.txt"));
    // The first line is that of a labels file, which the name does not reveal. The export has to
    // look into the file before it may add rows to it.
    testsupport::WriteFile(wrong, "Velatra Labels\r\n");
    const testsupport::MessageCapture capture(MsgResult::Yes);
    w.ExportUnitsTo(wrong);
    ASSERT_EQ(capture.messages().size(), 1u);   // refused before any question
    EXPECT_TRUE(capture.messages()[0].text.startsWith("Invalid unit file"));
    EXPECT_EQ(testsupport::ReadFile(wrong), "Velatra Labels\r\n");
}

// The question before an export into an existing file says what will happen
// to it, and No leaves it; the note after says how many units were written
// and that they are the ones selected in the list.
TEST_F(UnitWindows, ExportSaysWhatItWillDoAndWhatItWrote) {
    state().units[3].latitude_deg = state().units[3].longitude_deg = 0;   // not placed
    frmUnit w;
    // The rows build on each other: each one finds the file that the rows before it left behind,
    // so their order matters.
    const struct {
        const char* name;
        const char* question;   // "" for a new file: nothing to ask
        int answer;
        bool written;
    } cases[] = {
        {"club_units.txt", "", MsgResult::Yes, true},
        {"club_units.txt", "Add 1 unit to the end of club_units.txt?", MsgResult::No, false},
        {"club_units.txt", "Add 1 unit to the end of club_units.txt?", MsgResult::Yes, true},
        {"club_units.dat", "", MsgResult::Yes, true},
        {"club_units.dat", "Add 1 unit to the end of club_units.dat?", MsgResult::Yes, true},
        {"club_units.kml", "", MsgResult::Yes, true},
        {"club_units.kml", "Replace club_units.kml?", MsgResult::No, false},
        {"club_units.kml", "Replace club_units.kml?", MsgResult::Yes, true},
    };
    // Another placed unit each time, so that a replaced file differs.
    const int placed[] = {1, 2, 4, 5, 6, 7, 8, 9};
    // The list of units has one entry for each of the eight cases and leaves out unit 3, which has
    // no position.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + " " + c.question);
        const QString path = dir.filePath(QLatin1String(c.name));
        const QByteArray before = testsupport::ReadFile(path);
        select(w, {placed[i]});
        const testsupport::MessageCapture capture(c.answer);
        w.ExportUnitsTo(path);
        // A copy, so that the expected question can be taken off the front. What remains must be
        // the single note; for a new file this also shows that no question was asked.
        std::vector<testsupport::MessageCapture::Message> messages = capture.messages();
        if (*c.question) {
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.front().text, QLatin1String(c.question));
            // Adding and replacing both write to the file: No is the default.
            EXPECT_EQ(messages.front().style & MsgStyle::DefaultButton2, MsgStyle::DefaultButton2);
            messages.erase(messages.begin());
        }
        // After No there is neither a note nor any change to the file.
        if (!c.written) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(testsupport::ReadFile(path), before);
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "1 unit written to " + QString::fromLatin1(c.name) +
                                        ": the units selected in the list (1 of 10).");
        EXPECT_NE(testsupport::ReadFile(path), before);
    }
    // The text file holds its header and the two rows that were added.
    EXPECT_EQ(testsupport::ReadFile(dir.filePath("club_units.txt")).count("\r\n"), 3);
    // Units selected without a position are said to be left out.
    select(w, {1, 2, 3});
    const testsupport::MessageCapture capture(MsgResult::Yes);
    w.ExportUnitsTo(dir.filePath("club_units.kml"));
    ASSERT_EQ(capture.messages().size(), 2u);
    // Of the three selected units, unit 3 lies at 0, 0 and is left out, so 2 are written. The
    // count in brackets is that of the selected units, not of the written ones.
    EXPECT_EQ(capture.messages()[1].text, "2 units written to club_units.kml: the units selected in the list (3 of 10)."
                                          "\r\n1 unit selected without a position (at 0, 0) was not written.");
}

TEST_F(UnitWindows, OkStoresShowOnlyMembersAndEveryCloseRedrawsAllUnits) {
    // Opens the window, lets the given action close it, and checks the final redraw. An action
    // that leaves the window open would keep ShowUnitsWindow from returning and the test would
    // hang.
    const auto closeWith = [this](const std::function<void(frmUnit&)>& how) {
        // Drops the earlier redraws, so that the last entry can come from this window alone.
        draws.clear();
        // Queued before the window opens, because ShowUnitsWindow returns once the window is
        // closed. The timer fires in the window's event loop and finds the window among the
        // visible top-level widgets.
        QTimer::singleShot(0, [how] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<frmUnit*>(top); w && w->isVisible()) how(*w);
        });
        ShowUnitsWindow(nullptr, 3);
        ASSERT_FALSE(draws.empty());
        // Unit 0 asks for all units, whichever way the window was closed.
        EXPECT_EQ(draws.back().unit, 0);
        EXPECT_EQ(draws.back().mode, 1);
    };
    closeWith([](frmUnit& w) {
        w.Check3->setChecked(true);
        w.Command2->click();
    });
    EXPECT_EQ(programSettings().editors.UnitShowIfMember, 1);
    EXPECT_EQ(state().CurrentUnit, 3);
    // Esc throws the changed tick away: asked first. No keeps the window
    // open with the tick; Yes closes it without storing the tick.
    closeWith([](frmUnit& w) {
        w.Check3->setChecked(false);
        {
            // Lives in its own block, so that the No is out of force before the second capture
            // answers Yes.
            testsupport::MessageCapture answers(MsgResult::No);
            QTest::keyClick(&w, Qt::Key_Escape);
            EXPECT_EQ(answers.messages().size(), 1u) << "Esc threw the tick away without asking";
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(w.Check3->isChecked());
        }
        testsupport::MessageCapture answers(MsgResult::Yes);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(answers.messages().size(), 1u);
    });
    // Still the 1 stored by OK: Yes discarded the removed tick.
    EXPECT_EQ(programSettings().editors.UnitShowIfMember, 1);
    // Nothing to throw away: closed without a question.
    closeWith([](frmUnit& w) {
        // The answer is No on purpose. An unexpected question would be recorded here, and the
        // refusal would keep the window open.
        testsupport::MessageCapture answers(MsgResult::No);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_TRUE(answers.messages().empty());
    });
    closeWith([](frmUnit& w) { w.close(); });
}

TEST_F(UnitWindows, SmallFontSetsTheLabelSize) {
    // Works the other way round from the box: 1 means unticked, and ticking it stores 0 and draws
    // the label at 7 points. It must be set before the window is built.
    programSettings().overlays.UnitFontSize = 1;
    frmUnit w;
    EXPECT_FALSE(w.Check6->isChecked());
    w.Check6->setChecked(true);
    EXPECT_EQ(programSettings().overlays.UnitFontSize, 0);
    EXPECT_EQ(w.Label4->font().pointSize(), 7);
}

TEST_F(UnitWindows, Screenshot) {
    state().units[1].name.set(QStringLiteral("Base Nord"));
    state().units[1].foreColor = 0x00FFFF;
    state().units[1].backColor = 0x800000;
    SetUnitIcon(1, 8);
    frmUnit w;
    w.resize(900, 560);
    w.show();
    // Lets the layout and the first paint happen before the picture is taken.
    QApplication::processEvents();
    saveShot(w, "units_window");
}

// ---------------------------------------------------------------- description

TEST_F(UnitWindows, DescriptionOkStoresCancelKeeps) {
    state().units[1].name.set(QStringLiteral("  Hill  "));
    // Descriptions are stored with CR LF line ends while the text box uses a single line feed, so
    // both directions convert.
    state().unitExtras[1].description = QStringLiteral("old\r\ntext");
    {
        frmUnitTag t;
        EXPECT_EQ(t.windowTitle(), "Detailed description of Hill");
        EXPECT_EQ(t.Text1->toPlainText(), "old\ntext");
        // Position 8 is the end of the text: 3 letters, one line end, 4 letters. Typing therefore
        // adds to the description and does not go in front of it.
        EXPECT_EQ(t.Text1->textCursor().position(), 8);
        t.Text1->setPlainText(QStringLiteral("typed"));
        t.Command2->click();
    }
    EXPECT_EQ(state().unitExtras[1].description, "old\r\ntext");
    {
        frmUnitTag t;
        t.show();
        // Typed without setting the cursor, so the letters land right behind "text", which gives
        // "textnew" below.
        QTest::keyClicks(t.Text1, QStringLiteral("new"));
        QTest::keyClick(t.Text1, Qt::Key_Return);
        QTest::keyClicks(t.Text1, QStringLiteral("line"));
        EXPECT_TRUE(t.isVisible());   // Enter made a line, not a close
        t.Command1->click();
    }
    EXPECT_EQ(state().unitExtras[1].description, "old\r\ntextnew\r\nline");
}

// ---------------------------------------------------------------- icon picker

TEST(IconGridLayout, WindowSizeAndCells) {
    IconWindowSize s = ChooseIconWindowSize(89, 1920 * 15, 1080 * 15, 15, 15);
    EXPECT_TRUE(s.fits);
    EXPECT_EQ(s.columns, 15);
    EXPECT_EQ(s.rows, 7);
    s = ChooseIconWindowSize(89, 100 * 15, 1080 * 15, 15, 15);
    EXPECT_FALSE(s.fits);
    EXPECT_EQ(IconColumnsFor(10), 1);
    EXPECT_EQ(IconColumnsFor(0), 1);
    // A cell takes 33 pixels. 15 columns need 495, and the 32 left over are one short of a
    // sixteenth. The two lines above show the lower limit of 1, without which a narrow or empty
    // grid would have no column to count with.
    EXPECT_EQ(IconColumnsFor(33 * 15 + 32), 15);
    EXPECT_EQ(IconCellCorner(0, 15), QPoint(1, 1));
    // Cell 16 in 15 columns is row 1, column 1, so its corner is 1 + 33 in both directions.
    EXPECT_EQ(IconCellCorner(16, 15), QPoint(34, 34));
    EXPECT_EQ(IconCellAt(5, 5, 15), 0);
    // y 40 is row 1, and the x far to the right is held at column 14: 1 * 15 + 14 = 29.
    EXPECT_EQ(IconCellAt(2000, 40, 15), 29);   // right of the last column: the last column
    EXPECT_EQ(IconCellAt(-40, -40, 15), 0);
    // y 236 is row 7 and x 40 is column 1: 7 * 15 + 1 = 106. The row is not held at the last one,
    // so the caller has to compare the result with the number of icons.
    EXPECT_EQ(IconCellAt(40, 7 * 33 + 5, 15), 106);   // beyond the cells: the picker ignores it
}

TEST_F(UnitWindows, IconPickerKeysAndClicks) {
    state().units[1].name.set(QStringLiteral("Peak"));
    SetUnitIcon(1, 0);
    frmIcon p;
    // Room for 15 columns and 7 rows next to the scroll bar. Icons 0 to 89 fill six rows, so the
    // seventh stays empty for the click below the cells.
    p.resize(15 * 33 + 4 + p.VScroll1->sizeHint().width(), 7 * 33 + 4);
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(p.windowTitle(), "Icon of Peak");   // the name without its padding
    EXPECT_EQ(p.IconColumns, 15);
    EXPECT_EQ(p.SelectedIcon, 0);
    QWidget* grid = p.findChild<QWidget*>(QStringLiteral("Picture1"));
    ASSERT_NE(grid, nullptr);

    // One action and the icon that must be selected after it; the text names the step when a check
    // fails.
    struct Step {
        const char* what;
        std::function<void()> act;
        int expected;
    };
    // Each step starts from the icon the step before it left. Down adds 15 and Up takes 15 away: 1
    // to 16 and back to 1, where a second Up would give -14 and is ignored. The last cell is row
    // 5, column 14, icon 89. From there Down would give 104, Right 90, and the click below the
    // cells 91, so all three leave 89.
    const Step steps[] = {
        {"Left on cell 0", [&] { QTest::keyClick(&p, Qt::Key_Left); }, 0},
        {"Right", [&] { QTest::keyClick(&p, Qt::Key_Right); }, 1},
        {"Down", [&] { QTest::keyClick(&p, Qt::Key_Down); }, 16},
        {"Up past the top", [&] { QTest::keyClick(&p, Qt::Key_Up); QTest::keyClick(&p, Qt::Key_Up); }, 1},
        {"click right of the last column", [&] { QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(p.width() - 20, 40)); }, 29},
        {"click on the last cell", [&] { QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(1 + 33 * 14 + 5, 1 + 33 * 5 + 5)); }, 89},
        {"Down on the last row", [&] { QTest::keyClick(&p, Qt::Key_Down); }, 89},
        {"Right on the last cell", [&] { QTest::keyClick(&p, Qt::Key_Right); }, 89},
        {"click below the cells", [&] { QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(40, 6 * 33 + 10)); }, 89},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(p.SelectedIcon, s.expected) << s.what;
        // The unit gets the icon at each step; there is no OK to wait for.
        EXPECT_EQ(GetUnitIcon(1), s.expected) << s.what;
    }
    saveShot(p, "icon_picker");

    // Narrowed below one cell, the grid keeps one column and the selection.
    p.resize(20, 200);
    QApplication::processEvents();
    EXPECT_EQ(p.IconColumns, 1);
    EXPECT_EQ(p.SelectedIcon, 89);
    // With a single column, Up goes back by one icon and not by 15.
    QTest::keyClick(&p, Qt::Key_Up);
    EXPECT_EQ(p.SelectedIcon, 88);
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
}

TEST_F(UnitWindows, IconPickerLeavesAnUnknownIconUntilAPick) {
    // 500 lies beyond the last icon, 89. Opening the picker must not replace it: no cell is
    // selected, shown by -1, and the unit keeps its number until a key or click picks one. Right
    // then goes from -1 to 0.
    SetUnitIcon(1, 500);
    frmIcon p;
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(GetUnitIcon(1), 500);
    EXPECT_EQ(p.SelectedIcon, -1);
    QTest::keyClick(&p, Qt::Key_Right);
    EXPECT_EQ(GetUnitIcon(1), 0);
}

// ---------------------------------------------------------------- import window

QByteArray unitsText(int count, const char* prefix) {
    // Builds a unit file with a heading and numbered rows. Row 2 has latitude 46,2 with a decimal
    // comma. Icon 300 is past the last picture, and the description holds a backslash and an n,
    // which the import turns into a line break. From row 10 on the latitudes would repeat: 46,10
    // equals 46,1.
    QByteArray text = "Unit name\tEnabled\tLatitude\tLongitude\tElevation(m)\tIcon\tForecolor\tStyle\tBackcolor\tText\r\n";
    for (int i = 1; i <= count; ++i)
        text += QByteArray(prefix) + QByteArray::number(i) + "\t1\t46," + QByteArray::number(i) + "\t7\t500\t300\tFF\t0\t0\tnote\\nmore\r\n";
    return text;
}

TEST_F(UnitWindows, ImportOverwritesFromTheChosenUnitAndOkWritesBack) {
    const QString file = dir.filePath(QStringLiteral("more.units.txt"));
    testsupport::WriteFile(file, unitsText(5, "File "));
    // Unit 9 will be overwritten, and its membership must outlast that.
    state().membership(1, 9) = kMemberBit;
    {
        frmUnitEx x;
        EXPECT_EQ(x.Label2->text(), "Units ( 0 entries)");
        EXPECT_EQ(x.List2->count(), 0);
        x.LoadChosenFile(file);
        EXPECT_EQ(x.Label2->text(), "more.units.txt ( 5 entries)");
        ASSERT_EQ(x.List2->count(), 5);
        x.List1->setCurrentRow(7);   // unit 8
        EXPECT_EQ(x.Label3->text(), "Start overwrite at\r\nUnit    8           ");
        // From unit 8 there are three places left in a table of ten, so four entries are one too
        // many. The import adds no units to make room.
        for (int i = 0; i < 4; ++i) x.List2->item(i)->setSelected(true);
        EXPECT_FALSE(x.Command2->isEnabled());
        EXPECT_TRUE(x.Label4->text().endsWith("** Too many units selected ! **"));
        // Leaves entries 2, 3 and 4 for units 8, 9 and 10.
        x.List2->item(0)->setSelected(false);
        EXPECT_TRUE(x.Command2->isEnabled());
        EXPECT_EQ(x.Label4->text(), "3 units selected for import");
        // Fills the window's own list. The network still has the old name of unit 8 until mnuApply
        // is triggered.
        x.Command2->click();
        EXPECT_EQ(x.List1->item(7)->text(), "File 2");
        EXPECT_EQ(x.List1->item(9)->text(), "File 4");
        EXPECT_EQ(state().units[8].name.trimmed(), "Unit    8");   // not before OK
        x.mnuApply->trigger();
    }
    EXPECT_EQ(state().units.count(), 10);
    EXPECT_EQ(state().units[8].name.trimmed(), "File 2");
    EXPECT_FLOAT_EQ(state().units[8].latitude_deg, 46.2f);
    EXPECT_EQ(state().units[8].elevation_m, 500);
    EXPECT_EQ(GetUnitIcon(8), 300);
    EXPECT_EQ(state().unitExtras[10].description, "note\r\nmore");
    EXPECT_EQ(state().units[7].name.trimmed(), "Unit    7");
    EXPECT_EQ(state().membership(1, 9), kMemberBit);
    EXPECT_EQ(ReadSetting(QLatin1String(kUnitFileSetting), QString()), file);
}

// Entries of the three import files whose position no place has are left
// out and named in one message; the units they would have overwritten stay,
// and the network saved afterwards opens again.
TEST_F(UnitWindows, ImportLeavesOutImpossiblePositionsAndNamesThem) {
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* named;
    };
    const Case cases[] = {
        {"units.txt",
         "Unit name\tEnabled\tLatitude\tLongitude\tElevation(m)\tIcon\tForecolor\tStyle\tBackcolor\tText\r\n"
         "Good\t1\t46.5\t7\t500\t1\tFF\t0\t0\t\r\n"
         "Far\t1\t1e39\t7\t500\t1\tFF\t0\t0\t\r\n"
         "High\t1\t46.5\t7\t1e11\t1\tFF\t0\t0\t\r\n",
         "units.txt: line 3: Far: latitude is infinite"},
        {"labels.dat", "Velatra Labels\r\nFF,46.5,7,Good,0,\r\nFF,46.5,-190,Far,0,\r\n",
         "labels.dat: line 3: Far: longitude -190 lies outside -180..180 degrees"},
        {"places.kml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml><Document>\n"
         "<Placemark><name>Good</name><Point><coordinates>7,46.5,0</coordinates></Point></Placemark>\n"
         "<Placemark><name>Far</name><Point><coordinates>200,46.5,0</coordinates></Point></Placemark>\n"
         "</Document></kml>\n",
         "places.kml: line 4: Far: longitude 200 lies outside -180..180 degrees"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        testsupport::WriteFile(path, c.bytes);
        // Unit 2 is where a second entry would land if it were let through.
        const UnitRecord before = state().units[2];
        testsupport::MessageCapture messages;
        frmUnitEx x;
        x.LoadChosenFile(path);
        ASSERT_EQ(x.List2->count(), 1) << c.file;
        EXPECT_EQ(x.List2->item(0)->text(), "Good");
        ASSERT_EQ(messages.messages().size(), 1u) << c.file;
        EXPECT_TRUE(messages.messages()[0].text.contains(QLatin1String(c.named)))
            << messages.messages()[0].text.toStdString();
        x.List1->setCurrentRow(0);
        x.List2->item(0)->setSelected(true);
        x.Command2->click();
        x.mnuApply->trigger();
        EXPECT_EQ(state().units[1].name.trimmed(), "Good");
        EXPECT_EQ(state().units[2], before);
        expectNetworkOpensAgain();
    }
}

TEST_F(UnitWindows, ImportCancelLeavesTheNetwork) {
    const QString file = dir.filePath(QStringLiteral("u.txt"));
    testsupport::WriteFile(file, unitsText(2, "X"));
    // Names a file that exists, so the window reads it on opening without LoadChosenFile.
    WriteSetting(QLatin1String(kUnitFileSetting), file);
    // Copies the tables alone out of the larger state. The cast at the end compares the same part,
    // so other fields of the state do not matter.
    const NetworkTables before = state();
    {
        frmUnitEx x;
        ASSERT_EQ(x.List2->count(), 2);   // read at opening
        x.List2->item(0)->setSelected(true);
        // Changes the window's list first, so that Cancel has something to throw away.
        x.Command2->click();
        x.mnuCancel->trigger();
    }
    EXPECT_TRUE(static_cast<const NetworkTables&>(state()) == before);
}

// A placemark from a globe viewer (altitude 0, clampToGround) imported over
// a map reaches the network standing on the map's ground, not at sea level;
// an absolute altitude stays. The notes say how many took the ground.
TEST_F(UnitWindows, ImportedPlacemarksOnTheGroundStandOnTheMap) {
    const networktest::GroundMap map;
    const QString kml = dir.filePath(QStringLiteral("globe.kml"));
    testsupport::WriteFile(kml, "<kml><Placemark><name>Hill</name><Point><altitudeMode>clampToGround</altitudeMode>"
                                "<coordinates>7.5,46.5,0</coordinates></Point></Placemark>\n"
                                "<Placemark><name>Mast</name><Point><altitudeMode>absolute</altitudeMode>"
                                "<coordinates>7.5,46.5,1250</coordinates></Point></Placemark></kml>\n");
    frmUnitEx x;
    const testsupport::MessageCapture capture;
    x.LoadChosenFile(kml);
    ASSERT_EQ(x.List2->count(), 2);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(capture.messages()[0].text.contains("1 of the 2 placemarks took the ground elevation"))
        << qPrintable(capture.messages()[0].text);
    // The two placemarks then go to units 1 and 2 in file order.
    x.List1->setCurrentRow(0);
    x.List2->selectAll();
    x.Command2->click();
    x.mnuApply->trigger();
    EXPECT_EQ(state().units[1].name.trimmed(), "Hill");
    EXPECT_FLOAT_EQ(state().units[1].elevation_m, networktest::GroundMap::kGround_m);
    EXPECT_EQ(state().units[2].name.trimmed(), "Mast");
    // The altitude written in the file is kept, although the map has ground at the same spot.
    EXPECT_FLOAT_EQ(state().units[2].elevation_m, 1250);
}

TEST_F(UnitWindows, ImportReadsKmlInAnyCaseAndSaysWhatItCannotRead) {
    // The dot in the folder name and the capital letters of the file name test how the kind of
    // file is found: from the ending of the file name alone, and in any case.
    QDir(dir.path()).mkdir(QStringLiteral("v1.2"));
    const QString kml = dir.filePath(QStringLiteral("v1.2/PEAKS.KML"));
    testsupport::WriteFile(kml, "<kml><Placemark><name>Top</name><Point><coordinates>7,46,3000</coordinates>"
                                "</Point></Placemark></kml>");
    frmUnitEx x;
    const testsupport::MessageCapture capture;
    x.LoadChosenFile(kml);
    ASSERT_EQ(x.List2->count(), 1);
    EXPECT_EQ(x.List2->item(0)->text(), "Top");
    // No map holds ground here: the placemark keeps its altitude, and says so.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(capture.messages()[0].text.contains(
        "0 of the 1 placemarks took the ground elevation"))
        << qPrintable(capture.messages()[0].text);
    EXPECT_TRUE(capture.messages()[0].text.contains("keep the altitude written: \"Top\" (3000.0 m)"))
        << qPrintable(capture.messages()[0].text);

    const QString wrong = dir.filePath(QStringLiteral("v1.2/wrong.txt"));
    testsupport::WriteFile(wrong, "Name\tWhatever\r\n");
    // Loaded into the same window: the failure must empty the list, or "Top" would still be on
    // offer under the name of the wrong file.
    x.LoadChosenFile(wrong);
    ASSERT_EQ(capture.messages().size(), 2u);
    EXPECT_TRUE(capture.messages()[1].text.startsWith(wrong)) << qPrintable(capture.messages()[1].text);
    EXPECT_EQ(x.List2->count(), 0);
    EXPECT_EQ(x.Label2->text(), "wrong.txt ( 0 entries)");
}

} // namespace

namespace {

// A name is one line however it comes in, and a character a .net file
// cannot hold turns the box red, named in its tool-tip, while the name
// keeps it.
TEST_F(UnitWindows, NameBoxKeepsOneLineAndNamesCharactersANetFileLacks) {
    frmUnit w;
    // A CR LF pair becomes one space, not two.
    w.Text1->setText(QStringLiteral("Top\r\nHill\tNorth"));
    EXPECT_EQ(w.Text1->text(), "Top Hill North");
    EXPECT_EQ(state().units[1].name.trimmed(), "Top Hill North");
    EXPECT_TRUE(w.Text1->toolTip().contains(QStringLiteral("line breaks and TABs became spaces")));
    EXPECT_FALSE(isRed(w.Text1));

    // The literal is split in front of the "d" because that letter is also a hex digit and would
    // be read as part of the escape before it.
    w.Text1->setText(QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    EXPECT_EQ(state().units[1].name.trimmed(), QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    EXPECT_TRUE(isRed(w.Text1));
    // Two of the three characters outside ASCII are named. The middle one can be held by a .net
    // file and must not be listed.
    EXPECT_TRUE(w.Text1->toolTip().startsWith(QString::fromUtf8("\"\xC5\x81\", \"\xC5\xBA\": a .net file cannot hold")))
        << qPrintable(w.Text1->toolTip());

    w.Text1->setText(QStringLiteral("Plain"));
    EXPECT_FALSE(isRed(w.Text1));
    EXPECT_TRUE(w.Text1->toolTip().isEmpty());

    // A pasted placemark whose name spans two lines.
    state().units[1].latitude_deg = 46;
    state().units[1].longitude_deg = 7;
    QApplication::clipboard()->setText(QStringLiteral(
        "<Placemark><name>Mont\nBlanc</name><Point><coordinates>6.86,45.83,4800</coordinates></Point></Placemark>"));
    w.Command11->click();
    EXPECT_EQ(state().units[1].name.trimmed(), "Mont Blanc");
    // A coordinate that is no number is named, the unit stays where it was.
    testsupport::MessageCapture messages;
    QApplication::clipboard()->setText(QStringLiteral(
        "<Placemark><name>X</name><Point><coordinates>7,nan,0</coordinates></Point></Placemark>"));
    // Many number parsers accept "nan", so it has to be refused by name. The longitude 7 in front
    // of it is valid and must not be stored alone.
    w.Command11->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("\"nan\" is not a number")));
    // Still the latitude of the placemark pasted before this one.
    EXPECT_FLOAT_EQ(state().units[1].latitude_deg, 45.83f);
}

} // namespace
