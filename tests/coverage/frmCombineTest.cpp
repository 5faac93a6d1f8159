// The combined cartesian coverage dialog offscreen, driven as a user would:
// when "Draw" is enabled, the unit panel and its antenna, the network's
// antenna settings, the rainbow thresholds, the clamped boxes, Ctrl+A,
// "Cancel", the settings files with their dialogs, and a plot drawn from the
// dialog that a saved and reloaded set-up draws again pixel for pixel.
#include "coverage/frmCombine.h"

#include "antenna/AntennaAiming.h"
#include "core/ReadableText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/UserMessages.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/Legend.h"
#include "pictures/MapPicture.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureGeoRef.h"
#include "platform/ProgramFolder.h"
#include "tests/antenna/AntennaFixture.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/RenderFixtures.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace coverage;

namespace {

// Map size in picture pixels. The unit positions in SetUp are given in these pixels and lie inside
// this area, where PictureToGeo is expected to convert them.
constexpr int kWidth = 200;
constexpr int kHeight = 150;
// Units 1..4 repeaters, 5 the car (the mobile), 6 a unit of the second net only.
constexpr int kCar = 5;
// Belongs to net 2 alone, so with net 1 chosen it stands for a unit that is in the list but not in
// the net, whether picked as the mobile or ticked.
constexpr int kOutsider = 6;

// Fixture that draws a flat map, lays out a network of two nets on it and opens the dialog over
// both. Coverage state, options, block size, settings path and program folder are process-wide, so
// SetUp keeps or replaces them and TearDown puts them back. A test writes the state it needs first
// and calls open() afterwards, because the dialog fills its controls from that state.
class CombineDialog : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        settingsPath = path(QStringLiteral("vlt.ini"));
        // An empty settings file in the test's own folder: whatever ReadSetting finds later was
        // written by the dialog under test.
        testsupport::WriteFile(settingsPath, QByteArray());
        SetSettingsFilePath(settingsPath);
        // Read before the folder is replaced two lines below, since both the library path and
        // TearDown need the former one.
        savedProgramFolder = platform::ProgramFolder();
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        platform::SetProgramFolder(dir.filePath(QStringLiteral("program")));
        // The new program folder has just been made and holds no library, so the path is built
        // from the saved folder.
        complib::SetLibraryPath(QDir(savedProgramFolder).filePath(QStringLiteral("libvltdlx32.so")));
        programSettings().overlays.DrawObject = false;
        antennas.write(QStringLiteral("cardioid.ant"), antennatest::CardioidFile());

        // Flat ground at 300, the same figure as the units' elevation_m below, so differences in
        // antenna height alone tilt the path between two units.
        rendertest::SetMap(kWidth, kHeight, [](int, int) { return 300; });
        const pictures::MapDrawResult drawn = pictures::DrawMapPictureWithResult(nullptr);
        // An ASSERT rather than an EXPECT: the window is dereferenced straight afterwards and by
        // placeUnit.
        ASSERT_EQ(drawn.outcome, pictures::MapDrawOutcome::Drawn) << drawn.error.toStdString();
        window = drawn.window;
        // A copy of the plain map, detached from the window's picture, so plotting on the window
        // leaves it as it is. The end-to-end test starts both of its plots from it.
        map = window->Picture1->Picture().copy();

        network::state() = network::NetworkState{};
        // Two nets, six units and two systems. The arrays are used from index 1, hence the u - 1
        // wherever the C++ tables below are read.
        network::ReDimNetwork(2, 6, 2);
        network::NetworkState& s = network::state();
        s.nets[1].name.set(QStringLiteral("Valley"));
        s.nets[2].name.set(QStringLiteral("Ridge"));
        const char* names[] = {"Tower N", "Tower E", "Tower S", "Tower W", "Car", "Hut"};
        // The towers form a cross around the car at (100, 75): 45 pixels above and below it, 70 to
        // the left and right. The hut stands apart at (150, 130).
        const QPoint places[] = {{100, 30}, {170, 75}, {100, 120}, {30, 75}, {100, 75}, {150, 130}};
        for (int u = 1; u <= 6; ++u) {
            s.units[u].name.set(QString::fromLatin1(names[u - 1]));
            placeUnit(u, float(places[u - 1].x()), float(places[u - 1].y()));
            s.units[u].elevation_m = 300;
            // Gives the units distinct colours with components inside 0..255: unit 1 gets (40,
            // 215, 100) and unit 6 gets (240, 15, 100).
            s.units[u].backColor = pictures::ScaleRgb(40 * u, 255 - 40 * u, 100);
        }
        for (int u = 1; u <= 5; ++u) {
            s.membership(1, u) = network::kMemberBit;
            s.systemNumber(1, u) = 1;
        }
        // The car belongs to both nets, so it stays a valid mobile whichever net is chosen; the
        // hut joins it in net 2.
        s.membership(2, kCar) = network::kMemberBit;
        s.membership(2, kOutsider) = network::kMemberBit;
        s.systemNumber(2, kOutsider) = 2;
        // Names a file that does not exist yet, which lets a test tell whether saving wrote to it.
        s.CovFile = path(QStringLiteral("net.cov"));
        s.coverage = network::CoverageSettings{};

        savedState = coverageState();
        coverageState() = CoverageState{};
        savedOptions = CoverageOptions();
        // The first argument is a mask of option bits. Clearing all sixteen first leaves
        // SolidBlocks as the single option set, whatever an earlier test left behind.
        SetCoverageOption(0xFFFF, false);
        SetCoverageOption(CoverageOption::SolidBlocks, true);
        savedBlock = programSettings().coverage.CombSize_px;
        programSettings().coverage.CombSize_px = 10;
        pictures::state().CurrentPicture = window;
        pictures::state().SilentKeep = true;
    }
    // The dialog goes first, while the state it works on and the main window handed to its
    // constructor still exist. The base fixture is taken down last, in the reverse order of SetUp.
    void TearDown() override {
        dialog.reset();
        coverageState() = savedState;
        // Setting the saved bits would not clear those a test had switched on, so the whole mask
        // is cleared before they are set again.
        SetCoverageOption(0xFFFF, false);
        SetCoverageOption(savedOptions, true);
        programSettings().coverage.CombSize_px = savedBlock;
        network::state() = network::NetworkState{};
        platform::SetProgramFolder(savedProgramFolder);
        SetSettingsFilePath(QString());
        PictureWindowTest::TearDown();
    }
    // Puts a unit at a picture position by converting it to longitude and latitude through the
    // window. It needs the drawn window and an already dimensioned network. A failed ASSERT here
    // leaves this helper alone, not SetUp, and the unit then keeps its former coordinates.
    void placeUnit(int u, float x, float y) {
        float lon = 0, lat = 0;
        ASSERT_TRUE(PictureToGeo(*window, x, y, lon, lat));
        network::state().units[u].longitude_deg = lon;
        network::state().units[u].latitude_deg = lat;
    }
    frmCombine& open() {
        // The new dialog is built before the assignment destroys the old one. References returned
        // by an earlier open() dangle from here on, which is why tests that reopen keep the first
        // one in its own block.
        dialog = std::make_unique<frmCombine>(main);
        dialog->show();
        return *dialog;
    }
    static void check(frmCombine& d, int unit, bool on) {
        // List rows follow the unit numbers from 0, so unit 5 is row 4. Changing the item's check
        // state raises the same change signal as a user's tick.
        d.List1->item(unit - 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static void type(QLineEdit* box, const QString& text) {
        // Goes through key events instead of setText, so the dialog sees each intermediate text.
        // Typing "400" passes through the empty box, "4" and "40" before the final value.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Compares with the colour the program itself uses for a refused text in this box, so the
    // check does not depend on one fixed shade of red.
    static bool isRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }
    // Chooses `file` in the next file dialog ("" cancels it).
    static void chooseFile(const QString& file) {
        // Only registers what to do with the next file dialog, so it has to be called before the
        // action that opens one: that action blocks until the dialog closes. The name is captured
        // by value because the handler runs after this function has returned.
        testsupport::WhenModal<QFileDialog>([file](QFileDialog* d) {
            if (file.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(file);
            // QFileDialog declares accept() protected while QDialog has it public. The call
            // through the base is virtual, so QFileDialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
    }

    antennatest::AntennaFolder antennas;
    QString settingsPath;
    QString savedProgramFolder;
    // Taken from the map drawing's result; the fixture does not delete it.
    frmPic* window = nullptr;
    QImage map;
    CoverageState savedState;
    std::uint16_t savedOptions = 0;
    std::int16_t savedBlock = 5;
    std::unique_ptr<frmCombine> dialog;
};

// ------------------------------------------------------------ Draw enabled

struct EnableCase {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores
    // alone.
    const char* name;
    int mobile;
    // Unit numbers from 1, ticked in this order after the net and the mobile have been chosen.
    std::vector<int> checked;
    bool enabled;
};

class DrawEnabled : public CombineDialog, public ::testing::WithParamInterface<EnableCase> {};

// "Draw" needs a mobile that is in the net and a ticked member other than the mobile. In the third
// row the car and the hut are ticked, but the car is the mobile and the hut is not in Valley, so
// the button stays disabled.
TEST_P(DrawEnabled, FollowsTheMobileAndTheCheckedMembers) {
    frmCombine& d = open();
    d.Combo2->setCurrentIndex(0);   // Valley
    d.Combo1->setCurrentIndex(GetParam().mobile - 1);
    for (int u : GetParam().checked) check(d, u, true);
    EXPECT_EQ(d.Command2->isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawEnabled,
    ::testing::Values(EnableCase{"mobile_not_a_member", kOutsider, {1, 2}, false},
                      EnableCase{"only_the_mobile_checked", kCar, {kCar}, false},
                      EnableCase{"the_mobile_and_a_non_member", kCar, {kCar, kOutsider}, false},
                      EnableCase{"one_other_member", kCar, {2}, true},
                      EnableCase{"nothing_checked", kCar, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ unit panel

TEST_F(CombineDialog, TheUnitPanelFollowsTheCheckedMemberAndItsPattern) {
    // With this option on, the network's settings would replace the unit's own antenna and the
    // pattern list would be disabled.
    SetCoverageOption(CoverageOption::NetworkAntennas, false);
    // Upper case on purpose: the list is expected to show "cardioid.ant", so the stored name has
    // to be matched without regard to case.
    network::state().unitExtras[1].coverageAntennaFile = QStringLiteral("CARDIOID.ANT");
    network::state().unitExtras[1].coverageAntennaAzimuth_deg = 45;
    // Two flags in one value: 1 ticks the unit and 2 draws its pattern, so 3 is both.
    network::state().unitExtras[1].coverageBits = 3;
    coverageState().CombinedNet = 1;
    coverageState().CombinedMobile = kCar;
    frmCombine& d = open();
    // Unit 1 is current, checked and a member: its panel shows, with the
    // pattern frame because its pattern is drawn.
    EXPECT_TRUE(d.Frame4->isVisibleTo(&d));
    // isVisibleTo asks whether the frame would show if the dialog did, so the answer reflects the
    // frame's own hiding and not the state of the dialog window.
    EXPECT_TRUE(d.Frame5->isVisibleTo(&d));
    EXPECT_EQ(d.Frame4->title(), "Tower N");
    EXPECT_EQ(d.Combo3->currentText(), "cardioid.ant");
    EXPECT_EQ(d.Text3->text(), "45");
    EXPECT_TRUE(d.Text3->isVisibleTo(&d));
    EXPECT_TRUE(d.Command5->isEnabled());
    EXPECT_TRUE(d.Command6->isEnabled());

    // The isotropic pattern hides the angle boxes; another shows them.
    d.Combo3->setCurrentIndex(d.Combo3->findText(QStringLiteral("omni.ant")));
    // Picking a pattern stores it in the unit at once, without waiting for "Draw".
    EXPECT_EQ(network::state().unitExtras[1].coverageAntennaFile, "omni.ant");
    // The list type is spelled out because line edits and labels have different pointer types,
    // from which no common element type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{d.Text3, d.Text6, d.Label1, d.Label4}) EXPECT_FALSE(w->isVisibleTo(&d));
    d.Combo3->setCurrentIndex(d.Combo3->findText(QStringLiteral("cardioid.ant")));
    for (QWidget* w : std::initializer_list<QWidget*>{d.Text3, d.Text6, d.Label1, d.Label4}) EXPECT_TRUE(w->isVisibleTo(&d));

    // Typed angles are stored clamped at once.
    type(d.Text3, QStringLiteral("400"));
    // Angles are clamped just below a full turn and not wrapped: 400 becomes 359.999, not 40.
    EXPECT_FLOAT_EQ(network::state().unitExtras[1].coverageAntennaAzimuth_deg, 359.999f);
    EXPECT_TRUE(isRed(d.Text3));

    // Filling the panel showed the system's height without making it an
    // override; typing one makes it.
    EXPECT_EQ(d.Text4->text(), "2");
    EXPECT_EQ(network::state().antennaHeight_m(1, 1), 0);
    type(d.Text4, QStringLiteral("25"));
    EXPECT_EQ(network::state().antennaHeight_m(1, 1), 25);

    // An unchecked unit hides the panel.
    d.List1->setCurrentRow(2);
    EXPECT_FALSE(d.Frame4->isVisibleTo(&d));
}

TEST_F(CombineDialog, NetworkAntennaSettingsLoadEveryUnit) {
    network::NetworkState& s = network::state();
    s.systemExtras[1].antennaType = QStringLiteral("cardioid.ant");
    // The azimuth field has two readings. From kAimedAtUnit upwards it names a unit to aim at;
    // below that it holds tenths of a degree, so 1234 on the next line is 123.4 and the elevation
    // of -25 is -2.5.
    s.antennaAzimuth(1, 1) = std::int16_t(network::kAimedAtUnit + 2);   // Tower N aimed at Tower E
    s.antennaAzimuth(1, 2) = 1234;
    s.antennaElevation(1, 2) = -25;
    // Raises Tower E's antenna above Tower N's on equal ground, which makes the tilt expected from
    // N towards E positive.
    s.antennaHeight_m(1, 2) = 40;
    SetCoverageOption(CoverageOption::NetworkAntennas, true);
    frmCombine& d = open();
    // Choosing the net loads the antenna settings of its units; the values checked below are in
    // place after this line.
    d.Combo2->setCurrentIndex(0);
    EXPECT_FALSE(d.Combo3->isEnabled());
    double ab = 0, ba = 0;
    // Gives the bearings in both directions. The test uses ab, from unit 1 to unit 2; ba is needed
    // just to make the call.
    GetUnitBearings(1, 2, ab, ba);
    // Tower E lies east-south-east of Tower N on the picture.
    EXPECT_GT(ab, 95);
    // On the picture E is 70 pixels right of N and 45 below it, a bearing of about 90 + 33 = 123
    // degrees. The limits leave room for a map whose pixels are not square on the ground.
    EXPECT_LT(ab, 160);
    EXPECT_FLOAT_EQ(s.unitExtras[1].coverageAntennaAzimuth_deg, float(ab));
    EXPECT_FLOAT_EQ(s.unitExtras[1].coverageAntennaTilt_deg, float(GetUnitElevationAngle(1, 1, 2)));
    EXPECT_GT(s.unitExtras[1].coverageAntennaTilt_deg, 0);   // the mast of Tower E stands higher
    EXPECT_FLOAT_EQ(s.unitExtras[2].coverageAntennaAzimuth_deg, 123.4f);
    EXPECT_FLOAT_EQ(s.unitExtras[2].coverageAntennaTilt_deg, -2.5f);
    for (int u = 1; u <= 5; ++u) EXPECT_EQ(s.unitExtras[u].coverageAntennaFile, "cardioid.ant") << u;
}

// ------------------------------------------------------------ signal range

TEST_F(CombineDialog, RainbowThresholdsAtDraw) {
    struct Case {
        int unit;
        const char *from, *to;
        // Eleven thresholds bound ten bands. In dBm they are evenly spaced, here 5 apart. In
        // microvolts they grow by a constant factor: from 1 to 100 it is 100^(1/10) = 1.585, which
        // puts 10 in the middle at index 5.
        std::array<float, 11> expected;
    };
    const Case cases[] = {
        {kDbm, "-100", "-50", {-100, -95, -90, -85, -80, -75, -70, -65, -60, -55, -50}},
        {kMicrovolt, "1", "100", {1, 1.58f, 2.51f, 3.98f, 6.31f, 10, 15.85f, 25.12f, 39.81f, 63.1f, 100}},
    };
    for (const Case& c : cases) {
        coverageState().CombinedNet = 1;
        coverageState().CombinedMobile = kCar;
        // Ticks Tower N, a member other than the mobile, so that "Draw" is enabled when the test
        // reaches it.
        network::state().unitExtras[1].coverageBits = 1;
        frmCombine& d = open();
        d.Option1[std::size_t(c.unit)]->setChecked(true);
        // The rainbow needs both ends of the range: "To" becomes usable and Shape1 disappears.
        d.Check1->setChecked(true);
        EXPECT_TRUE(d.Text1To->isEnabled());
        EXPECT_FALSE(d.Shape1->isVisibleTo(&d));
        type(d.Text1From, QString::fromLatin1(c.from));
        type(d.Text1To, QString::fromLatin1(c.to));
        ASSERT_TRUE(d.Command2->isEnabled());
        QTest::mouseClick(d.Command2, Qt::LeftButton);
        EXPECT_EQ(d.outcome(), frmCombine::Outcome::Draw);
        EXPECT_EQ(pictures::state().ColorScaleKind, pictures::ScaleKind::Signal);
        EXPECT_TRUE(coverageState().CombinedRainbow);
        for (int i = 0; i <= 10; ++i)
            EXPECT_FLOAT_EQ(pictures::colorScales().SignalThresholds[std::size_t(i)], c.expected[std::size_t(i)])
                << c.unit << " " << i;
        // The range is kept separately per signal unit, with index 0 holding "From".
        EXPECT_FLOAT_EQ(coverageState().CombinedSignalRange[std::size_t(c.unit)][0], QString::fromLatin1(c.from).toFloat());
    }
}

TEST_F(CombineDialog, OutOfRangeBoxesTurnRedAndStoreTheClampedValue) {
    struct Case {
        // A pointer to member lets the table name a box before a dialog exists; d.*c.box picks it
        // out of the open one.
        QLineEdit* frmCombine::*box;
        const char* typed;
        // Reads the stored value after the typing. Converting to double lets one table cover
        // integer and float settings.
        std::function<double()> stored;
        double expected;
        bool red;
    };
    // The limits shown are 1 to 50 for the block size, -200 as the least dBm "From" and 500 as the
    // largest S/I. The "7" follows a refused "51" in the same box, so it also shows that the red
    // goes away again.
    const Case cases[] = {
        {&frmCombine::Text2, "0", [] { return programSettings().coverage.CombSize_px; }, 1, true},
        {&frmCombine::Text2, "51", [] { return programSettings().coverage.CombSize_px; }, 50, true},
        {&frmCombine::Text2, "7", [] { return programSettings().coverage.CombSize_px; }, 7, false},
        {&frmCombine::Text1From, "-300", [] { return coverageState().CombinedSignalRange[kDbm][0]; }, -200, true},
        {&frmCombine::Text7, "600", [] { return coverageState().MinimumSI; }, 500, true},
    };
    frmCombine& d = open();
    // The -200 limit and the slot read by the "From" row belong to dBm, so that unit is selected
    // first.
    d.Option1[kDbm]->setChecked(true);
    for (const Case& c : cases) {
        type(d.*c.box, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(c.stored(), c.expected) << c.typed;
        EXPECT_EQ(isRed(d.*c.box), c.red) << c.typed;
    }
}

TEST_F(CombineDialog, MaximumRangeIsTakenAtDrawWithinItsLimits) {
    coverageState().CombinedNet = 1;
    coverageState().CombinedMobile = kCar;
    network::state().unitExtras[2].coverageBits = 1;
    frmCombine& d = open();
    EXPECT_FALSE(d.Text5->isEnabled());
    d.Check9->setChecked(true);
    EXPECT_TRUE(d.Text5->isEnabled());
    EXPECT_TRUE(HasCoverageOption(CoverageOption::MaximumRange));
    // Below the least range of 0.01, yet not marked red: this box is clamped when "Draw" takes it,
    // so 0.005 becomes 0.01 there.
    type(d.Text5, QStringLiteral("0.005"));
    EXPECT_FALSE(isRed(d.Text5));
    EXPECT_FLOAT_EQ(network::state().coverage.DMax, 50);   // not before Draw
    type(d.Text7, QStringLiteral("7.5"));
    d.drawClicked();
    EXPECT_FLOAT_EQ(network::state().coverage.DMax, 0.01f);
    EXPECT_EQ(ReadSetting(QStringLiteral("IntfSI"), QString()), "7.5");
    EXPECT_EQ(network::state().unitExtras[2].coverageBits, 1);
}

// Under German the range and S/I typed with a comma come back as typed when
// the window opens again, and Draw again keeps them; a text refused after
// them leaves the range the box held.
TEST_F(CombineDialog, RangeAndSiReopenAsTypedUnderGerman) {
    // A default-constructed QLocale copies the current default, so it has to be made before the
    // next line changes that default.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    coverageState().CombinedNet = 1;
    coverageState().CombinedMobile = kCar;
    network::state().unitExtras[2].coverageBits = 1;
    {
        frmCombine& d = open();
        d.Check9->setChecked(true);
        // The comma is the German decimal mark, so this is 49.999 and not a number in the
        // thousands.
        type(d.Text5, QStringLiteral("49,999"));
        d.Check12->setChecked(true);
        type(d.Text7, QStringLiteral("12,125"));
        d.drawClicked();
    }
    EXPECT_FLOAT_EQ(network::state().coverage.DMax, 49.999f);
    // The settings file holds the number with a point whatever the locale, so it can be read back
    // under another one.
    EXPECT_EQ(ReadSetting(QStringLiteral("IntfSI"), QString()), "12.125");
    {
        frmCombine& d = open();
        EXPECT_EQ(d.Text5->text(), QStringLiteral("49,999"));
        EXPECT_EQ(d.Text7->text(), QStringLiteral("12,125"));
        EXPECT_FALSE(isRed(d.Text5));
        EXPECT_FALSE(isRed(d.Text7));
        d.Check9->setChecked(false);   // unticked: the box still holds the range it shows
        d.drawClicked();
    }
    EXPECT_FLOAT_EQ(network::state().coverage.DMax, 49.999f);
    {
        frmCombine& d = open();
        d.Check9->setChecked(true);
        // On the way the box holds "1" and "12", both valid numbers. The stored range must still
        // be 49.999 afterwards, so neither of them may slip in.
        type(d.Text5, QStringLiteral("12x"));
        EXPECT_TRUE(isRed(d.Text5));
        d.drawClicked();
    }
    EXPECT_FLOAT_EQ(network::state().coverage.DMax, 49.999f);
    QLocale::setDefault(saved);
}

TEST_F(CombineDialog, CtrlATicksAllThenNoneButSelectsTextInATextBox) {
    frmCombine& d = open();
    d.List1->setCurrentRow(3);
    // One tick among unticked rows: Ctrl+A has to tick the rest, not reverse each row.
    check(d, 2, true);
    d.List1->setCurrentRow(3);
    QTest::keyClick(d.List1, Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < d.List1->count(); ++i) EXPECT_EQ(d.List1->item(i)->checkState(), Qt::Checked) << i;
    // In a text box it selects the text and leaves the ticks be.
    d.Text2->setText(QStringLiteral("12"));
    // Clears any selection, so the text found selected below comes from the shortcut.
    d.Text2->deselect();
    QTest::keyClick(d.Text2, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d.Text2->selectedText(), "12");
    for (int i = 0; i < d.List1->count(); ++i) EXPECT_EQ(d.List1->item(i)->checkState(), Qt::Checked) << i;
    // Pressed again on the list, it unticks them all.
    QTest::keyClick(d.List1, Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < d.List1->count(); ++i) EXPECT_EQ(d.List1->item(i)->checkState(), Qt::Unchecked) << i;
    EXPECT_EQ(d.List1->currentRow(), 3);
}

TEST_F(CombineDialog, CancelKeepsTheCoverageEditsButPutsBackTheNetworkData) {
    coverageState().CombinedNet = 1;
    coverageState().CombinedMobile = kCar;
    network::state().unitExtras[1].coverageBits = 1;
    // Read before the dialog opens, to compare with the value after "Cancel".
    const std::int32_t backColour = network::state().units[1].backColor;
    {
        frmCombine& d = open();
        d.Check12->setChecked(true);
        EXPECT_TRUE(d.Text7->isVisibleTo(&d));
        // Hides the signal range and disables the rainbow. It is unticked again before "From" is
        // typed, since the box has to be back for that.
        d.Check16->setChecked(true);
        EXPECT_FALSE(d.Text1From->isVisibleTo(&d));
        EXPECT_FALSE(d.Check1->isEnabled());
        d.Check16->setChecked(false);
        type(d.Text1From, QStringLiteral("-120"));
        d.Option2[1]->setChecked(true);
        // The height goes straight into the network while the dialog is open, so "Cancel" has to
        // restore the old value and cannot simply skip storing it.
        type(d.Text4, QStringLiteral("33"));
        EXPECT_EQ(network::state().antennaHeight_m(1, 1), 33);
        // Registered before the click on Command9, which does not return until the colour dialog
        // has closed.
        testsupport::WhenModal<QColorDialog>([](QColorDialog* c) {
            c->setCurrentColor(QColor(1, 2, 3));
            c->accept();
        });
        QTest::mouseClick(d.Command9, Qt::LeftButton);
        // Colours keep red in the lowest byte, then green, then blue: 1 + 2 * 256 + 3 * 65536 =
        // 197121.
        EXPECT_EQ(network::state().units[1].backColor, 1 | 2 << 8 | 3 << 16);
        // The height and the colour are thrown away: asked first; No keeps them.
        {
            // Lives in its own block so that its "No" is gone before the capture that answers
            // "Yes" is made. Its message count runs on, hence 1 after the button and 2 after Esc.
            testsupport::MessageCapture answers(MsgResult::No);
            QTest::mouseClick(d.Command3, Qt::LeftButton);
            EXPECT_EQ(answers.messages().size(), 1u) << "Cancel threw the changes away without asking";
            EXPECT_TRUE(d.isVisible());
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_EQ(answers.messages().size(), 2u) << "Esc threw the changes away without asking";
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(network::state().antennaHeight_m(1, 1), 33);
        }
        testsupport::MessageCapture answers(MsgResult::Yes);
        QTest::mouseClick(d.Command3, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    // Back to 0, the unit's value before the dialog, which stands for no override.
    EXPECT_EQ(network::state().antennaHeight_m(1, 1), 0);
    EXPECT_EQ(network::state().units[1].backColor, backColour);
    EXPECT_TRUE(HasCoverageOption(CoverageOption::BestUnit));
    EXPECT_FLOAT_EQ(coverageState().CombinedSignalRange[kDbm][0], -120);
    EXPECT_EQ(coverageState().CombinedLinkDirection, 1);

    frmCombine& again = open();
    EXPECT_TRUE(again.Check12->isChecked());
    EXPECT_EQ(again.Text1From->text(), "-120");
    EXPECT_TRUE(again.Option2[1]->isChecked());
}

// Opened and cancelled, by Cancel or Esc, with nothing changed (or only the
// coverage settings, which Cancel keeps): no question.
TEST_F(CombineDialog, CancelWithNothingToThrowAwayAsksNothing) {
    coverageState().CombinedNet = 1;
    coverageState().CombinedMobile = kCar;
    for (const bool byEsc : {false, true}) {
        frmCombine& d = open();
        type(d.Text1From, QStringLiteral("-110"));   // a coverage setting, kept by Cancel
        // Were a question asked, this "No" would keep the dialog open, and the recorded message
        // would fail the test.
        testsupport::MessageCapture answers(MsgResult::No);
        if (byEsc) QTest::keyClick(&d, Qt::Key_Escape);
        else QTest::mouseClick(d.Command3, Qt::LeftButton);
        EXPECT_TRUE(answers.messages().empty()) << (byEsc ? "Esc" : "Cancel");
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST_F(CombineDialog, SelectionModeWhenThePictureHasASelection) {
    // The selection is the window's Shape2 rectangle. It is shown before the dialog opens, because
    // opening is what picks the selection mode.
    window->Shape2.setGeometry(10, 10, 50, 40);
    window->Shape2.setVisible(true);
    frmCombine& d = open();
    EXPECT_TRUE(d.Option3[1]->isEnabled());
    EXPECT_TRUE(d.Option3[1]->isChecked());
    EXPECT_TRUE(coverageState().PlotInSelection);
    d.Option3[0]->setChecked(true);
    EXPECT_FALSE(coverageState().PlotInSelection);
}

// ------------------------------------------------------------ settings files

TEST_F(CombineDialog, AForeignSettingsFileIsReportedNamingIt) {
    const QString bad = path(QStringLiteral("other.cov"));
    // The first line is longer than the "1223.122" that saving writes, and begins with it.
    // Accepting a file by its opening characters would therefore let this one through.
    testsupport::WriteFile(bad, "1223.1223\r\nValley\r\n");
    // Net 2, so that a load which took the "Valley" of the refused file would show as a change.
    coverageState().CombinedNet = 2;
    frmCombine& d = open();
    chooseFile(bad);
    d.loadSettingsClicked();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("other.cov")));
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("not a combined-coverage settings file")));
    EXPECT_EQ(coverageState().CombinedNet, 2);
    EXPECT_EQ(d.Combo2->currentIndex(), 1);
    // The chosen path is remembered even though the contents were refused.
    EXPECT_EQ(network::state().CovFile, bad);
}

TEST_F(CombineDialog, SaveSettingsWaitsForANetAndACheckedUnit) {
    frmCombine& d = open();
    EXPECT_FALSE(d.Command5->isEnabled());
    d.Combo2->setCurrentIndex(0);
    EXPECT_TRUE(d.Command5->isEnabled());
    d.Combo1->setCurrentIndex(kCar - 1);
    d.saveSettingsClicked();   // nothing checked: no dialog, no file
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("net.cov"))));
    check(d, 1, true);
    chooseFile(QString());   // cancelled
    d.saveSettingsClicked();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("net.cov"))));
    const QString target = path(QStringLiteral("saved.cov"));
    chooseFile(target);
    d.saveSettingsClicked();
    // Seventeen characters: ten for "1223.122" with its line end, then "Valley" and the space that
    // follows it.
    EXPECT_EQ(testsupport::ReadFile(target).left(17), "1223.122\r\nValley ");
    EXPECT_EQ(network::state().CovFile, target);
    EXPECT_EQ(coverageState().CombinedMobile, kCar);
}

// ------------------------------------------------------------ end to end

// Four repeaters with their own aimed antennas draw a best-unit plot; the
// set-up saved, everything changed, the set-up loaded: the same picture.
TEST_F(CombineDialog, ASavedSetUpDrawsTheSamePictureAgain) {
    // The menu command works on the active picture window, so the comparison means nothing unless
    // that is the window whose picture is read.
    ASSERT_EQ(pictures::AsPictureWindow(pictures::MainActiveChild()), window);
    const QString setup = path(QStringLiteral("four.cov"));
    // Runs one round of the menu command: arrange for `act` to work the dialog, put the plain map
    // back, open the dialog and return a copy of the resulting picture. Without the reset the
    // second plot would lie on top of the first. `act` has to close the dialog, or the call does
    // not return.
    const auto drawFromMenu = [this](const std::function<void(frmCombine*)>& act) {
        testsupport::WhenModal<frmCombine>([act](frmCombine* d) { act(d); });
        window->Picture1->setPicture(map);
        pictures::state().SilentKeep = true;
        OpenCombinedCoverage(main);
        return window->Picture1->Picture().copy();
    };

    const QImage first = drawFromMenu([&](frmCombine* d) {
        d->Combo2->setCurrentIndex(0);
        d->Combo1->setCurrentIndex(kCar - 1);
        d->Check12->setChecked(true);   // best unit
        const float aims[] = {180, 270, 0, 90};   // each tower toward the middle
        for (int u = 1; u <= 4; ++u) {
            check(*d, u, true);
            // The pattern and angle boxes edit the current row's unit, so the row is selected
            // before they are filled.
            d->List1->setCurrentRow(u - 1);
            d->Combo3->setCurrentIndex(d->Combo3->findText(QStringLiteral("cardioid.ant")));
            type(d->Text3, QString::number(aims[u - 1]));
            type(d->Text6, QStringLiteral("-1"));
        }
        d->Option1[kDbm]->setChecked(true);
        type(d->Text1From, QStringLiteral("-130"));
        type(d->Text2, QStringLiteral("10"));
        chooseFile(setup);
        // Saved while the dialog is still open: the click that follows closes it and starts the
        // plot.
        d->saveSettingsClicked();
        QTest::mouseClick(d->Command2, Qt::LeftButton);
    });
    // Proves that something was plotted. Two untouched maps would also compare equal at the end.
    ASSERT_NE(first, map);
    ASSERT_TRUE(QFileInfo::exists(setup));

    const QImage second = drawFromMenu([&](frmCombine* d) {
        // Everything the file keeps, changed.
        d->Combo1->setCurrentIndex(0);
        d->Combo2->setCurrentIndex(1);
        QTest::keyClick(d->List1, Qt::Key_A, Qt::ControlModifier);   // all ticked
        // "From" shows the range of the selected unit, so the unit is switched to spoil the stored
        // ranges of both microvolt and dBm.
        d->Option1[kMicrovolt]->setChecked(true);
        type(d->Text1From, QStringLiteral("3"));
        d->Option1[kDbm]->setChecked(true);
        type(d->Text1From, QStringLiteral("-90"));
        type(d->Text2, QStringLiteral("25"));
        d->Option2[1]->setChecked(true);
        // Written past the dialog, directly into the network, so the loaded file has to bring the
        // aims back.
        for (int u = 1; u <= 4; ++u) network::state().unitExtras[u].coverageAntennaAzimuth_deg = 11;
        chooseFile(setup);
        d->loadSettingsClicked();
        EXPECT_EQ(d->Combo2->currentText(), "Valley");
        EXPECT_EQ(d->Combo1->currentText(), "Car");
        EXPECT_EQ(d->Text2->text(), "10");
        EXPECT_EQ(d->Text1From->text(), "-130");
        EXPECT_TRUE(d->Option2[0]->isChecked());
        // The list shows the committed checks again: the four towers only.
        for (int u = 1; u <= 6; ++u) EXPECT_EQ(d->List1->item(u - 1)->checkState() == Qt::Checked, u <= 4) << u;
        QTest::mouseClick(d->Command2, Qt::LeftButton);
    });
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(second, first);
    // An extra check that runs where the tool is installed. The AE metric counts differing pixels
    // and "null:" discards the difference image, so "0" means identical files.
    if (testsupport::ToolAvailable(QStringLiteral("compare"))) {
        ASSERT_TRUE(first.save(path(QStringLiteral("first.png"))));
        ASSERT_TRUE(second.save(path(QStringLiteral("second.png"))));
        QByteArray out;
        testsupport::RunProgram(QStringLiteral("compare"),
                                {QStringLiteral("-metric"), QStringLiteral("AE"), path(QStringLiteral("first.png")),
                                 path(QStringLiteral("second.png")), QStringLiteral("null:")},
                                &out);
        EXPECT_EQ(out.trimmed(), "0");
    }
    const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR");
    // Written only when the variable names a folder; qgetenv gives an empty array when it is
    // unset.
    if (!folder.isEmpty()) first.save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmCombine-plot.png"));
}

TEST_F(CombineDialog, Screenshot) {
    coverageState().CombinedNet = 1;
    coverageState().CombinedMobile = kCar;
    for (int u = 1; u <= 4; ++u) network::state().unitExtras[u].coverageBits = 3;
    SetCoverageOption(CoverageOption::BestUnit | CoverageOption::SaveFrames | CoverageOption::NetworkAntennas, true);
    frmCombine& d = open();
    // Lets pending layout and paint events run, so the grab shows the finished dialog.
    QApplication::processEvents();
    const QImage shot = d.grab().toImage();
    EXPECT_GT(shot.width(), 500);
    const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR");
    if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmCombine.png"));
}

} // namespace
