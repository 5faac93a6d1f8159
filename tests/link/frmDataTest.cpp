// The data options dialog offscreen: what it shows, what OK and Cancel
// leave, the clutter rows with Default, Load and Save, and the Performance
// test's report on the computation library of the build.
#include "link/frmData.h"

#include "core/ReadableText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "link/LinkState.h"
#include "terrain/LandCover.h"
#include "terrain/LandHeightFile.h"
#include "terrain/MapState.h"
#include "tests/core/ConversionShortcutDriver.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace radiolink;

namespace {

// Each test sets up shared state (the settings file, map state, link state, land cover choice and
// clutter table), opens a frmData on it, drives its widgets directly and then reads that state
// back. The dialog copies state into its boxes when constructed, so anything a test wants shown
// has to be set beforehand. OK (Command1) moves the boxes into state and settings, Cancel
// (Command2) drops them, while loading and saving heights act without waiting for either. As the
// state is global, the fixture resets it before every test.
class frmDataTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        SetSettingsFilePath(dir.filePath("vlt.ini"));
        terrain::state() = terrain::MapState{};
        radiolink::state() = radiolink::LinkState{};
        programSettings().landCover = LandCoverFiles{};
        // Has to follow the reset above, which would wipe the path. The fixture creates no file
        // there, so the tests start from the built-in heights and densities.
        programSettings().landCover.LandHeightFile = dir.filePath("landheight.dat");
        terrain::clutterTable() = terrain::ClutterTable{};
        terrain::GetLandHeight(-1);
        SetTaskCodeForTests(0);
    }
    // Runs before the member dir is destroyed, so the settings path is withdrawn while its folder
    // still exists.
    void TearDown() override { SetSettingsFilePath(QString()); }
};

TEST_F(frmDataTest, OpensWithTheStartUpValues) {
    frmData d;
    EXPECT_EQ(d.Combo1[0]->currentIndex(), 1);   // no stored DATASOURCE0: SRTM as at start-up
    EXPECT_EQ(d.Combo1[1]->currentIndex(), 0);
    // The box shows one more than the stored MaxPflPts: 157 is displayed as 158.
    EXPECT_EQ(d.Text3->text(), "158");
    EXPECT_TRUE(d.Option1[0]->isChecked());
    EXPECT_TRUE(d.Frame2->isHidden());
    EXPECT_TRUE(d.Check2->isChecked());
    EXPECT_TRUE(d.Option2[0]->isChecked());
    EXPECT_EQ(d.Frame4[1]->title(), "landheight.dat");
}

TEST_F(frmDataTest, CancelLeavesEverythingAlone) {
    WriteSetting("DATASOURCE0", "2");
    WriteSetting("DRV0", "/data/dted");
    {
        frmData d;
        EXPECT_EQ(d.Combo1[0]->currentIndex(), 2);
        d.Text3->setText("500");
        d.Command6->click();   // Default
        d.Command2->click();   // Cancel
    }
    // The stored 2 reached only the combo box. Opening the dialog reads the settings for display,
    // and the map state keeps its start-up source 1 and empty folder until OK.
    EXPECT_EQ(terrain::state().elevationSources.DATASOURCE[0], 1);
    EXPECT_EQ(terrain::state().elevationSources.DRV[0], "");
    EXPECT_EQ(radiolink::state().MaxPflPts, 157);
}

// One typed limit, the MaxPflPts expected after OK, and whether the box should turn red while the
// text stands. The accepted range is 50 to 1000 and the stored value is one less: "20" is raised
// to 50 and stored as 49, "5000" is lowered to 1000 and stored as 999.
struct LimitCase {
    const char* typed;
    int stored;
    bool red;
};

TEST_F(frmDataTest, ProfileLimitIsClamped) {
    for (const LimitCase c : {LimitCase{"1000", 999, false}, {"20", 49, true}, {"5000", 999, true}, {"158", 157, false}}) {
        frmData d;
        d.Text3->setText(QString::fromLatin1(c.typed));
        // Checked before OK, since the colour responds to typing. Either a style sheet or the
        // palette may carry it. Red is only a warning: OK still accepts the text and clamps it.
        EXPECT_EQ(d.Text3->styleSheet().contains("red") || d.Text3->palette().color(QPalette::Text) == RefusedTextColour(d.Text3), c.red)
            << c.typed;
        d.Command1->click();
        EXPECT_EQ(radiolink::state().MaxPflPts, c.stored) << c.typed;
        EXPECT_EQ(ReadSetting("MaxPflPts", ""), QString::number(c.stored));
    }
}

TEST_F(frmDataTest, ExtractionMethodAndLayers) {
    {
        frmData d;
        d.Option1[1]->setChecked(true);
        EXPECT_FALSE(d.Frame2->isHidden());
        d.Check1->setChecked(true);
        d.Combo1[2]->setCurrentIndex(5);
        // The blanks around the folder are there to be trimmed; 114 expects the bare path.
        d.Text7[2]->setText("  /Data/BIL  ");
        d.Text8->setText("-20");
        d.Command1->click();
    }
    const terrain::MapState& map = terrain::state();
    EXPECT_EQ(map.SRTMuse, 2);
    EXPECT_EQ(map.elevationSources.DATASOURCE[2], 5);
    EXPECT_EQ(map.elevationSources.DRV[2], "/Data/BIL");   // letter case kept
    EXPECT_EQ(map.elevationSources.mapNoData, -20);
    EXPECT_EQ(ReadSetting("DATASOURCE2", ""), "5");
    {
        frmData d;
        d.Option1[0]->setChecked(true);
        // This change must be lost: with Option1[0] chosen, OK stores SRTMuse 0 and leaves the
        // layer keys as they were, so DATASOURCE2 stays "5" rather than becoming "1".
        d.Combo1[2]->setCurrentIndex(1);
        d.Command1->click();
    }
    EXPECT_EQ(terrain::state().SRTMuse, 0);
    EXPECT_EQ(ReadSetting("DATASOURCE2", ""), "5");   // layer keys untouched
    EXPECT_EQ(ReadSetting("SRTMuse", ""), "0");
}

TEST_F(frmDataTest, ClassRows) {
    frmData d;
    // Row 0, water, is the one class whose height cannot be edited.
    for (int c = 0; c < kClutterRows; ++c) EXPECT_EQ(d.Text1[std::size_t(c)]->isEnabled(), c > 0) << c;
    EXPECT_EQ(d.Label1[0]->text(), " 00   Water");
    EXPECT_EQ(d.Label1[0]->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(d.Label1[9]->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(d.Label1[0]->palette().color(QPalette::Window), QColor(0, 30, 70));
    EXPECT_EQ(d.Text1[2]->text(), "25.0");
    EXPECT_EQ(d.Text2[10]->text(), "5");
}

// Shift + release on the fill elevation or on a class's height opens the
// conversion tool for heights over that box; the other boxes have none.
TEST_F(frmDataTest, HeightBoxesOpenTheHeightConversion) {
    frmData d;
    d.show();
    d.showPanel(1);
    // Row 0 is left out because its box is disabled; it appears among the boxes without a
    // conversion below.
    std::vector<std::pair<std::string, QLineEdit*>> heights{{"Text8", d.Text8}};
    for (int c = 1; c < kClutterRows; ++c) heights.emplace_back("Text1(" + std::to_string(c) + ")", d.Text1[std::size_t(c)]);
    for (const auto& [name, box] : heights) {
        SCOPED_TRACE(name);
        testsupport::ExpectConversionShortcut(box, 1);
        testsupport::ExpectNoConversionTool(box);
    }
    const std::pair<const char*, QLineEdit*> others[] = {
        {"Text1(0), greyed", d.Text1[0]}, {"Text2(1)", d.Text2[1]}, {"Text3", d.Text3},
        {"Text7(0)", d.Text7[0]},         {"Text24", d.Text24}};
    for (const auto& [name, box] : others) {
        const QString before = box->text();
        EXPECT_FALSE(testsupport::ReleaseMouseOnBox(box).opened) << name;
        EXPECT_EQ(box->text(), before) << name;
    }
    // The converted height is the class's height on OK: 10 ft.
    d.Command1->click();
    // The loop above left the converted value in row 1: 10 × 0.3048 = 3.048. The box keeps all
    // three decimals, although heights are first shown with one.
    EXPECT_DOUBLE_EQ(terrain::clutterTable().height_m[1], 3.048);
}

// OK keeps edited clutter values for the run.
TEST_F(frmDataTest, OkKeepsEditedClutter) {
    frmData d;
    d.Text1[1]->setText("22.5");
    d.Text2[1]->setText("700");
    d.Text1[3]->setText("x");
    d.Command1->click();
    EXPECT_DOUBLE_EQ(terrain::clutterTable().height_m[1], 22.5);
    // A density of 700 is limited on its way into the table: as a plain percentage it would give
    // 7.0, but 5.0 is stored.
    EXPECT_DOUBLE_EQ(terrain::clutterTable().density[1], 5.0);
    // One unreadable row does not hold back the others: row 1 is stored while row 3 keeps its 15.
    // Saving to a file is stricter and refuses the whole table.
    EXPECT_DOUBLE_EQ(terrain::clutterTable().height_m[3], 15);   // unreadable: unchanged
}

TEST_F(frmDataTest, DefaultShowsBuiltInValuesWithoutChangingTheTable) {
    terrain::clutterTable().height_m[1] = 3;
    frmData d;
    EXPECT_EQ(d.Text1[1]->text(), "3.0");
    d.Command6->click();
    EXPECT_EQ(d.Text1[1]->text(), "15.0");
    // Default fills the boxes only, so the table still holds 3 until OK is pressed.
    EXPECT_DOUBLE_EQ(terrain::clutterTable().height_m[1], 3);
}

TEST_F(frmDataTest, LoadTakesEffectAtOnce) {
    const QString file = dir.filePath("mine.dat");
    testsupport::WriteFile(file, " 0, 0\r\n 7, 40\r\n");
    {
        frmData d;
        EXPECT_FALSE(d.loadHeights(dir.filePath("none.dat")));
        ASSERT_TRUE(d.loadHeights(file));
        EXPECT_EQ(d.Text1[1]->text(), "7.0");
        EXPECT_EQ(d.Frame4[1]->title(), "mine.dat");
        // Cancel comes after the load on purpose: the table and the file name must both survive
        // it.
        d.Command2->click();
    }
    EXPECT_DOUBLE_EQ(terrain::clutterTable().height_m[1], 7);
    EXPECT_EQ(programSettings().landCover.LandHeightFile, file);
}

// Save checks every row before writing anything.
TEST_F(frmDataTest, SaveNamesABadBoxAndWritesNothing) {
    const QString file = dir.filePath("saved.dat");
    testsupport::WriteFile(file, "old\r\n");
    frmData d;
    d.Text2[12]->setText("lots");
    QString why;
    EXPECT_FALSE(d.saveHeights(file, &why));
    EXPECT_TRUE(why.contains("Bare Ground")) << why.toStdString();
    EXPECT_TRUE(why.contains("lots"));
    // The old content proves that the file was not even truncated by the refused save.
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("old\r\n"));
    EXPECT_EQ(programSettings().landCover.LandHeightFile, dir.filePath("landheight.dat"));
    d.Text2[12]->setText("0");
    ASSERT_TRUE(d.saveHeights(file, &why)) << why.toStdString();
    const QByteArray saved = testsupport::ReadFile(file);
    // Heights are written without needless decimals, so the "15.0" shown in row 1 becomes 15,
    // followed by its density 100.
    EXPECT_TRUE(saved.startsWith(" 0, 0\r\n 15, 100\r\n 25, 60\r\n")) << saved.constData();
    // One CR LF per class, the last row included.
    EXPECT_EQ(saved.count("\r\n"), kClutterRows);
    EXPECT_EQ(programSettings().landCover.LandHeightFile, file);
}

TEST_F(frmDataTest, LandCoverFileChoices) {
    programSettings().landCover.LandCoverFile = "/maps/land/UMD1km_L.IMG";
    frmData d;
    EXPECT_TRUE(d.Option2[1]->isChecked());
    EXPECT_EQ(d.Text24->text(), "/maps/land/UMD1km_L.IMG");
    d.Option2[0]->click();
    // Switching the type keeps the folder and replaces the file name with a pattern.
    EXPECT_EQ(d.Text24->text(), "/maps/land/*.lcv");
    d.Check2->setChecked(false);
    d.Command1->click();
    EXPECT_EQ(programSettings().landCover.LandCoverFile, "/maps/land/*.lcv");
    EXPECT_FALSE(terrain::state().UseLandCover);
    // The IMG path is remembered under its own key even though the .lcv pattern is now the current
    // choice.
    EXPECT_EQ(ReadSetting("LandcoverIMG", ""), "/maps/land/UMD1km_L.IMG");
}

TEST_F(frmDataTest, PerformanceReportFormat) {
    const QString text = frmData::PerformanceReport(0.0);   // one size only
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text, "Computer performance\r\nNbr of points\tRelative computing time\r\n50\t\t1.000\r\n");
    // The report must leave no task running behind it.
    EXPECT_FALSE(TaskGoesOn());
    const QString full = frmData::PerformanceReport(1e9);
    const QStringList lines = full.split("\r\n", Qt::SkipEmptyParts);
    // A title, a heading and 20 sizes from 50 to 1000 points. The split drops the empty piece
    // after the final CR LF.
    ASSERT_EQ(lines.size(), 22);
    // Times are relative to the largest size measured, so the last line reads 1.000. In the short
    // report above, 50 was the only size and therefore got 1.000 itself.
    EXPECT_EQ(lines.last(), "1000\t\t1.000");
    SetTaskCodeForTests(5);
    // While another task holds the task code, the report declines to run and returns empty text.
    EXPECT_TRUE(frmData::PerformanceReport().isEmpty());
    SetTaskCodeForTests(0);
}

} // namespace
