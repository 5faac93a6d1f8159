// Colour scales: defaults, relative thresholds, colour files read, rejected
// and written, and the colour scale dialog.
#include "pictures/ColorScales.h"
#include "pictures/frmColors.h"
#include "pictures/PictureState.h"
#include "terrain/MapState.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/pictures/RenderFixtures.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictures;

namespace {

using Thresholds = std::array<std::int16_t, kScaleThresholdCount>;

// Entries 1 to 10 must equal the ramp colours, while 0 and 11 are the end colours outside it.
// Eleven thresholds split the heights into twelve bands, which is why the table holds one colour
// more than there are thresholds.
TEST(ColorScales, TheDefaultElevationScaleFollowsTheRamp) {
    const ColorTable elevation = DefaultElevationColors();
    const std::array<std::int32_t, 12> expected{
        ScaleRgb(90, 150, 205),  ScaleRgb(100, 100, 255), ScaleRgb(100, 220, 255), ScaleRgb(100, 255, 255),
        ScaleRgb(100, 255, 192), ScaleRgb(100, 255, 100), ScaleRgb(100, 255, 100), ScaleRgb(192, 255, 100),
        ScaleRgb(255, 255, 100), ScaleRgb(255, 220, 100), ScaleRgb(255, 100, 100), ScaleRgb(255, 255, 255)};
    EXPECT_EQ(elevation, expected);
    // The bounds leave out the two end entries on purpose. Widening the loop would compare them
    // with ramp steps they are not tied to here.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(elevation[std::size_t(i)], RampColor(i));
}

// One range of map elevations and the eleven thresholds that must come out of it.
struct SpreadCase {
    float minx, maxx;
    Thresholds expected;
};

class RelativeThresholds : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(RelativeThresholds, SpreadOverTheRangeWithHalvesToEven) {
    // The sevens mark untouched entries, so the case without a range can show that nothing was
    // written.
    Thresholds t{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    SpreadRelativeThresholds(t, GetParam().minx, GetParam().maxx);
    EXPECT_EQ(t, GetParam().expected);
}

// Each threshold is minx plus i tenths of the range, rounded with halves to even. For 0 to 15 the
// step is 1.5, so 1.5 becomes 2, 4.5 becomes 4, 7.5 becomes 8 and 10.5 becomes 10; rounding halves
// upwards would give 5 and 11 instead.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RelativeThresholds,
    ::testing::Values(SpreadCase{0, 1000, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
                      SpreadCase{0, 15, {0, 2, 3, 4, 6, 8, 9, 10, 12, 14, 15}},
                      SpreadCase{-50, 50, {-50, -40, -30, -20, -10, 0, 10, 20, 30, 40, 50}},
                      // No range: the thresholds stay.
                      SpreadCase{300, 300, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}}));

class ColorFiles : public ::testing::Test {
protected:
    // Returns the full path, so a test can write a file and pass it to the loader in one
    // expression.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = dir.filePath(name);
        testsupport::WriteFile(p, bytes);
        return p;
    }
    // A fresh directory for each test, deleted with the fixture, so files of the same name in two
    // tests never meet.
    QTemporaryDir dir;
};

TEST_F(ColorFiles, AFileReadsIntoTheElevationScaleAndRemembersItsPath) {
    ColorScales s;
    // The arguments are the two switches and the legend corner; the checks below find all three
    // again in the scale.
    const QString p = file("hills.dat", rendertest::TestColourFile(1, 1, 3));
    ASSERT_TRUE(LoadColorFile(s, p, ColorFileMode::Elevation));
    EXPECT_EQ(s.AbsoluteScale, 1);
    EXPECT_EQ(s.StratifiedColors, 1);
    EXPECT_EQ(s.ElevationThresholds[4], 400);
    EXPECT_EQ(s.ElevationColorTable[7], rendertest::TestColour(7));
    EXPECT_EQ(s.LegendPlace, 3);
    EXPECT_EQ(s.ElevationColorFile, p);
    // Each mode remembers its own path, so loading for elevation must not name a signal file as
    // well.
    EXPECT_TRUE(s.SignalColorFile.isEmpty());
}

// The file carries a whole scale, but signal mode takes just its colours and legend corner. The
// elevation side is filled with defaults first so that an overwrite would show.
TEST_F(ColorFiles, ASignalFileSetsOnlyTheSignalColoursAndTheLegendCorner) {
    ColorScales s;
    SetDefaultElevationScale(s);
    const ColorTable elevation = s.ElevationColorTable;
    const QString p = file("signal.dat", rendertest::TestColourFile(1, 1, 4));
    ASSERT_TRUE(LoadColorFile(s, p, ColorFileMode::Signal));
    EXPECT_EQ(s.SignalColorTable[2], rendertest::TestColour(2));
    EXPECT_EQ(s.ElevationColorTable, elevation);
    // The file has 1 in this switch, so a 0 here proves that the value was skipped and not merely
    // equal.
    EXPECT_EQ(s.AbsoluteScale, 0);
    EXPECT_EQ(s.LegendPlace, 4);
    EXPECT_EQ(s.SignalColorFile, p);
}

TEST_F(ColorFiles, TheHeaderIsComparedWithoutLetterCaseAndBlanks) {
    QByteArray bytes = rendertest::TestColourFile(0, 0, 1);
    // Blanks are added at both ends and the case of every letter is swapped; the single blank
    // between the words stays.
    bytes.replace("Color File", "  cOLOR fILE ");
    ColorScales s;
    EXPECT_TRUE(LoadColorFile(s, file("spaced.dat", bytes), ColorFileMode::Elevation));
}

// A file that is rejected leaves every value of the scale as it was (the
// absolute-scale switch included), and says why.
TEST_F(ColorFiles, ARejectedFileChangesNothing) {
    // The wrong header differs by a single added letter, with the rest of the file valid, so the
    // header alone must cause the rejection.
    QByteArray wrongHeader = rendertest::TestColourFile(1, 1, 2);
    wrongHeader.replace("Color File", "Colour file");
    QByteArray cutShort = rendertest::TestColourFile(1, 1, 2);
    // The first line end is at byte 10, after "Color File", so the search resumes at byte 50 and
    // the text stops at the next line end. That is well short of the 26 lines a scale needs.
    cutShort.truncate(cutShort.indexOf("\r\n", cutShort.indexOf("\r\n") + 40));   // a few lines only
    const QList<QPair<QString, QByteArray>> cases{
        {"header.dat", wrongHeader}, {"short.dat", cutShort}, {"empty.dat", QByteArray()}};
    for (const auto& [name, bytes] : cases) {
        // Every case starts from a new scale, so a change made by one bad file cannot hide in the
        // next comparison.
        ColorScales s;
        SetDefaultElevationScale(s);
        // Thresholds unlike those in the files. A loader that stored values while still parsing
        // would be caught here, so it has to finish checking before it writes to the scale.
        s.ElevationThresholds = Thresholds{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        s.ElevationColorFile = QStringLiteral("/old/colors.dat");
        const ColorScales before = s;
        QString error;
        EXPECT_FALSE(LoadColorFile(s, file(name, bytes), ColorFileMode::Elevation, &error)) << name.toStdString();
        EXPECT_EQ(s.AbsoluteScale, before.AbsoluteScale) << name.toStdString();
        EXPECT_EQ(s.ElevationThresholds, before.ElevationThresholds) << name.toStdString();
        EXPECT_EQ(s.ElevationColorTable, before.ElevationColorTable) << name.toStdString();
        EXPECT_EQ(s.LegendPlace, before.LegendPlace) << name.toStdString();
        EXPECT_EQ(s.ElevationColorFile, before.ElevationColorFile) << name.toStdString();
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
    }
    // The error argument is optional; a missing file returns false without it.
    ColorScales s;
    EXPECT_FALSE(LoadColorFile(s, dir.filePath("missing.dat"), ColorFileMode::Elevation));
}

TEST_F(ColorFiles, AFileEndingAfterItsColoursOrWithAnUnreadableLegendLineKeepsTheCorner) {
    // The 26 lines are the header, two switches, eleven thresholds and twelve colours. A corner of
    // -1 leaves the legend line out.
    QByteArray noLegend = rendertest::TestColourFile(0, 0, -1);   // 26 lines
    QByteArray textLegend = rendertest::TestColourFile(0, 0, -1) + "top\r\n";
    for (const QByteArray& bytes : {noLegend, textLegend}) {
        ColorScales s;
        // A corner set beforehand shows that a missing or unreadable legend line keeps the old
        // value instead of resetting it. The load still succeeds, because that line is optional.
        s.LegendPlace = 2;
        EXPECT_TRUE(LoadColorFile(s, file("end.dat", bytes), ColorFileMode::Elevation));
        EXPECT_EQ(s.LegendPlace, 2);
        EXPECT_EQ(s.ElevationColorTable[11], rendertest::TestColour(11));
    }
}

TEST_F(ColorFiles, NumbersAndColoursReadAsTheFileWasWrittenByHand) {
    // Leading numbers with text after them, halves to even, short hex colours.
    QStringList lines{"Color File", "1 (absolute)", "0.5", "2.5", "-3.5", "100m"};
    // Adds thresholds 3 to 10, completing the eleven after the three odd ones above. One line too
    // few would shift every colour after it.
    for (int i = 3; i < 11; ++i) lines << QString::number(100 * i);
    lines << "ff";
    for (int i = 1; i < 12; ++i) lines << "00ff00";
    lines << "4";
    ColorScales s;
    ASSERT_TRUE(LoadColorFile(s, file("hand.dat", (lines.join("\r\n") + "\r\n").toLatin1()), ColorFileMode::Elevation));
    EXPECT_EQ(s.AbsoluteScale, 1);
    EXPECT_EQ(s.StratifiedColors, 0);
    // 2.5 goes to 2 and -3.5 to -4, both to the even neighbour. The 0.5 in the second switch
    // likewise became 0.
    EXPECT_EQ(s.ElevationThresholds[0], 2);
    EXPECT_EQ(s.ElevationThresholds[1], -4);
    EXPECT_EQ(s.ElevationThresholds[2], 100);
    // The lowest byte is red: "ff" reads as 0000FF, which is pure red and not blue.
    EXPECT_EQ(s.ElevationColorTable[0], ScaleRgb(255, 0, 0));
    EXPECT_EQ(s.ElevationColorTable[1], ScaleRgb(0, 255, 0));
    EXPECT_EQ(s.LegendPlace, 4);
}

TEST_F(ColorFiles, WrittenFilesReadBackAndHoldSixUpperCaseDigits) {
    std::array<double, kScaleThresholdCount> thresholds{};
    // The writer takes doubles, whereas the scale holds 16-bit integers; steps of 50 survive the
    // trip without rounding.
    for (int i = 0; i < kScaleThresholdCount; ++i) thresholds[std::size_t(i)] = 50.0 * i;
    const ColorTable colours = DefaultElevationColors();
    const QString p = dir.filePath("saved.dat");
    ASSERT_TRUE(WriteColorFile(p, ColorFileLines(1, 1, thresholds, colours, 2)));
    const QByteArray bytes = testsupport::ReadFile(p);
    EXPECT_TRUE(bytes.startsWith("Color File\r\n1\r\n1\r\n0\r\n50\r\n"));
    // Digits run blue, green, red: the first colour (90, 150, 205) is written as CD 96 5A, and
    // (100, 100, 255) as FF 64 64.
    EXPECT_TRUE(bytes.contains("\r\nCD965A\r\nFF6464\r\n"));
    EXPECT_TRUE(bytes.endsWith("FFFFFF\r\n2\r\n"));
    ColorScales s;
    ASSERT_TRUE(LoadColorFile(s, p, ColorFileMode::Elevation));
    EXPECT_EQ(s.ElevationColorTable, colours);
    EXPECT_EQ(s.ElevationThresholds[10], 500);
    // A legend wanted without a corner leaves the last line out.
    ASSERT_TRUE(WriteColorFile(p, ColorFileLines(0, 0, thresholds, colours, -1)));
    // One line end for each of the 26 lines, so the last colour line is ended too.
    EXPECT_EQ(testsupport::ReadFile(p).count("\r\n"), 26);
}

// The shipped file and the built-in defaults must be changed together; this test fails if either
// colour table moves alone.
TEST_F(ColorFiles, TheShippedColourFileIsTheDefaultScale) {
    ColorScales s;
    ASSERT_TRUE(LoadColorFile(s, DefaultColorFilePath(), ColorFileMode::Elevation));
    EXPECT_EQ(s.ElevationColorTable, DefaultElevationColors());
    EXPECT_EQ(s.AbsoluteScale, 0);
    EXPECT_EQ(s.LegendPlace, 1);
}

// Three calls on one scale: the first loads and spreads, the second only spreads, and the third
// does neither.
TEST_F(ColorFiles, BuildColorTablesReadsTheFileOnceThenOnlySpreadsRelativeThresholds) {
    ColorScales s;
    s.ElevationColorFile = file("first.dat", rendertest::TestColourFile(0, 0, 1));
    vlt_map_header map{};
    map.minx = 0;
    map.maxx = 2000;
    BuildColorTables(s, map);
    EXPECT_EQ(s.ElevationColorTable[3], rendertest::TestColour(3));
    EXPECT_EQ(s.ElevationThresholds[1], 200);
    // A second map: the file is not read again (colour 10 is no longer black).
    testsupport::WriteFile(s.ElevationColorFile, QByteArray("not a colour file"));
    // The file on disk is now invalid, so reading it again could not give the test colours. The
    // thresholds still follow the new map: a tenth of 500 is 50.
    map.maxx = 500;
    BuildColorTables(s, map);
    EXPECT_EQ(s.ElevationColorTable[3], rendertest::TestColour(3));
    EXPECT_EQ(s.ElevationThresholds[1], 50);
    // Absolute thresholds stay as entered.
    s.AbsoluteScale = 1;
    // With the absolute switch on, a range of 5000 would have given 500 if the thresholds were
    // spread; they must stay at 50.
    map.maxx = 5000;
    BuildColorTables(s, map);
    EXPECT_EQ(s.ElevationThresholds[1], 50);
}

TEST_F(ColorFiles, WithoutAReadableFileTheDefaultScaleIsUsed) {
    ColorScales s;
    s.ElevationColorFile = dir.filePath("none.dat");
    // The corner and the switch start at values other than the defaults, so the checks see the
    // fallback set both.
    s.LegendPlace = 0;
    s.AbsoluteScale = 1;
    vlt_map_header map{};
    map.minx = 100;
    map.maxx = 1100;
    BuildColorTables(s, map);
    EXPECT_EQ(s.ElevationColorTable, DefaultElevationColors());
    EXPECT_EQ(s.LegendPlace, 1);
    EXPECT_EQ(s.AbsoluteScale, 0);
    // The fallback turns the scale relative before the spread, otherwise the map's maximum of 1100
    // would not reach the last threshold.
    EXPECT_EQ(s.ElevationThresholds[10], 1100);
}

// ---- the dialog ----

class ColourDialog : public rendertest::PictureWindowTest {};

TEST_F(ColourDialog, ElevationModeShowsTheTablesAndOkStoresTheDialog) {
    PictureState& st = state();
    SetDefaultElevationScale(colorScales());
    // Each threshold equals its index, so a text box filled from the wrong entry shows the wrong
    // number.
    colorScales().ElevationThresholds = Thresholds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    st.ColorScaleKind = 0;
    frmColors dialog(main);
    EXPECT_EQ(dialog.Label4->text(), "Elevation (m)");
    EXPECT_EQ(dialog.Text1[3]->text(), "3");
    EXPECT_EQ(dialog.Label2->text(), "< 0");
    EXPECT_TRUE(dialog.Option1[0]->isChecked());
    EXPECT_TRUE(dialog.Check2->isChecked());
    EXPECT_TRUE(dialog.Option2[0]->isChecked());

    // Calling the handler directly fills the boxes with round values, starting at 1 and not 0. It
    // is not a click on the radio button, which is why that is checked separately below.
    dialog.absoluteClicked();
    EXPECT_EQ(dialog.Text1[0]->text(), "1");
    EXPECT_EQ(dialog.Text1[10]->text(), "1000");
    EXPECT_EQ(dialog.Label2->text(), "< 1");
    dialog.Option1[1]->setChecked(true);
    dialog.Text1[5]->setText("not a number");
    dialog.setSwatchColour(2, ScaleRgb(1, 2, 3));
    // The corner buttons count from 0 and the stored corners from 1, so button 3 stores corner 4.
    // Corner 0 is kept for no legend.
    dialog.Option2[3]->setChecked(true);
    dialog.okClicked();
    EXPECT_EQ(colorScales().AbsoluteScale, 1);
    EXPECT_EQ(colorScales().ElevationThresholds[4], 400);
    EXPECT_EQ(colorScales().ElevationThresholds[5], 500);   // unreadable box: its last good value
    EXPECT_EQ(colorScales().ElevationColorTable[2], ScaleRgb(1, 2, 3));
    EXPECT_EQ(colorScales().LegendPlace, 4);
}

// The range comes from the pending map header. From 0 to 15 the step is 1.5, so the boxes get 2, 3
// and 4 from 1.5, 3 and 4.5.
TEST_F(ColourDialog, RelativeSpreadsThePendingMapRange) {
    state().ColorScaleKind = 0;
    terrain::state().pendingMapHeader.minx = 0;
    terrain::state().pendingMapHeader.maxx = 15;
    frmColors dialog(main);
    dialog.relativeClicked();
    EXPECT_EQ(dialog.Text1[1]->text(), "2");
    EXPECT_EQ(dialog.Text1[2]->text(), "3");
    EXPECT_EQ(dialog.Text1[3]->text(), "4");
}

TEST_F(ColourDialog, SignalModeLeavesTheElevationScaleAndNetworkModeOnlyTheLegend) {
    PictureState& st = state();
    SetDefaultElevationScale(colorScales());
    colorScales().SignalColorTable = DefaultElevationColors();
    const ColorScales before = colorScales();
    // Kind 2 also opens the dialog for signals, and the constructor sets the shared state to 1.
    st.ColorScaleKind = 2;
    {
        frmColors dialog(main);
        EXPECT_EQ(dialog.Label4->text(), "%");
        EXPECT_EQ(st.ColorScaleKind, 1);
        EXPECT_FALSE(dialog.Text1[0]->isEnabled());
        dialog.setSwatchColour(0, ScaleRgb(9, 9, 9));
        // Absolute is chosen although signal mode has no use for it; OK must not carry it into the
        // elevation scale.
        dialog.Option1[1]->setChecked(true);
        dialog.okClicked();
    }
    EXPECT_EQ(colorScales().SignalColorTable[0], ScaleRgb(9, 9, 9));
    EXPECT_EQ(colorScales().AbsoluteScale, before.AbsoluteScale);
    EXPECT_EQ(colorScales().ElevationColorTable, before.ElevationColorTable);

    st.ColorScaleKind = 3;
    const ColorScales beforeStyle = colorScales();
    // In kind 3 a swatch is changed as well, to show that OK drops the colour and stores the
    // legend choice alone. An unchecked legend box is stored as corner 0.
    frmColors style(main);
    style.setSwatchColour(1, ScaleRgb(7, 7, 7));
    style.Check2->setChecked(false);
    style.okClicked();
    EXPECT_EQ(colorScales().LegendPlace, 0);
    EXPECT_EQ(colorScales().SignalColorTable, beforeStyle.SignalColorTable);
    EXPECT_EQ(colorScales().ElevationColorTable, beforeStyle.ElevationColorTable);
}

// Saving and loading both act on the file name of the current mode. The label shows the bare name,
// while the scale keeps the full path.
TEST_F(ColourDialog, SaveInSignalModeNamesOnlyTheSignalFileAndLoadRejectsBadFiles) {
    PictureState& st = state();
    colorScales().ElevationColorFile = QStringLiteral("/keep/colors.dat");
    colorScales().SignalColorTable = DefaultElevationColors();
    st.ColorScaleKind = 1;
    frmColors dialog(main);
    const QString saved = path("signal.dat");
    ASSERT_TRUE(dialog.saveTo(saved));
    EXPECT_EQ(colorScales().SignalColorFile, saved);
    EXPECT_EQ(colorScales().ElevationColorFile, "/keep/colors.dat");
    EXPECT_EQ(dialog.Label1->text(), "signal.dat");

    testsupport::WriteFile(path("bad.dat"), "hello\r\n");
    const ColorScales before = colorScales();
    EXPECT_FALSE(dialog.loadFrom(path("bad.dat")));
    EXPECT_EQ(colorScales().SignalColorTable, before.SignalColorTable);
    EXPECT_EQ(colorScales().SignalColorFile, saved);
    // Exactly one message, so the successful save above raised none. The check must stop the test
    // on failure because the next line reads the first entry.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains("bad.dat"));
}

} // namespace
