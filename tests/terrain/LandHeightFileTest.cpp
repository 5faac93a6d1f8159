// landheight.dat: reading its lines into the clutter table, writing it, and
// the clutter heights and class names the rest of the program reads.
#include "TerrainFixture.h"

#include "core/ProgramSettings.h"
#include "terrain/LandCover.h"
#include "terrain/LandCoverMessages.h"
#include "terrain/LandHeightFile.h"
#include "tests/support/TestSupport.h"

#include <QLocale>

using namespace terrain;

namespace {

// Loads the built-in values through the shared table and hands back a copy, so a case can change
// its own table without touching the shared one.
ClutterTable builtIn() {
    ClutterTable t;
    GetLandHeight(-1);
    t = clutterTable();
    return t;
}

// `cls` is the class whose row is checked after the text is applied. The file gives density in
// percent, the table holds a fraction: 100 becomes 1.0.
struct ReadCase {
    const char* text;
    int cls;
    double height, density;
};

TEST(LandHeightFile, ReadingCases) {
    const ClutterTable base = builtIn();
    // Line n, counted from 0, sets class n, so "5,6" on the third line reaches class 2 as 5 and
    // 0.06. Empty lines count too, which is how "7,80" gets to class 15.
    for (const ReadCase c : {ReadCase{" 15, 100\r\n", 0, 15, 1.0},
                             {"12\r\n", 0, 12, 0},                         // only the height: density kept
                             {"1,2\r\n3,4\r\n5,6\r\n", 2, 5, 0.06},
                             {"1,2\r\n3,4\r\n5,6\r\n", 3, 15, 1.0},        // beyond the file: kept
                             {", 50\r\n", 0, 0, 0.5},                     // empty height kept
                             {"abc, 7x\r\n", 0, 0, 0.07},                 // numbers stop where they cannot go on
                             {"2.5 m , 12.5 %\n", 0, 2.5, 0.125},
                             {"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n7,80\n", 15, 7, 0.8},
                             {"1e1, -5\r\n", 0, 10, -0.05},
                             {"\xEF\xBB\xBF" "15, 100\r\n", 0, 15, 1.0}}) {   // an editor's UTF-8 mark

        // A fresh copy for each case, because kept values are expected to be the built-in ones,
        // such as 15 and 1.0 for class 3.
        ClutterTable t = base;
        ApplyLandHeightText(QByteArray(c.text), t);
        EXPECT_DOUBLE_EQ(t.height_m[std::size_t(c.cls)], c.height) << c.text;
        EXPECT_DOUBLE_EQ(t.density[std::size_t(c.cls)], c.density) << c.text;
    }
}

TEST(LandHeightFile, WrittenAsLaidOut) {
    // Heights are held to 0..100 and densities to 0..500 percent: {150, 600} comes out as 100,
    // 500. Heights keep a fraction; densities become whole numbers, halves going to the even one,
    // so 12.5 gives 12 and 13.5 gives 14.
    std::vector<LandHeightRow> rows{{15, 100}, {0, 0}, {150, 600}, {-3, -1}, {2.5, 12.5}, {1, 13.5}};
    EXPECT_EQ(FormatLandHeightText(rows),
              QByteArray(" 15, 100\r\n 0, 0\r\n 100, 500\r\n 0, 0\r\n 2.5, 12\r\n 1, 14\r\n"));
}

class LandHeightFileTest : public terraintest::TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        // A problem is reported once, so one already told in an earlier test would stay silent
        // here.
        ForgetReportedLandCoverProblems();
        clutterTable() = ClutterTable{};
    }
    // The file name and the table outlive a test, so the name is cleared before the built-in
    // values are loaded again.
    void TearDown() override {
        programSettings().landCover.LandHeightFile.clear();
        clutterTable() = ClutterTable{};
        GetLandHeight(-1);
        TerrainTest::TearDown();
    }
};

TEST_F(LandHeightFileTest, SaveThenLoadIsByteExact) {
    const QString file = path("landheight.dat");
    std::vector<LandHeightRow> rows;
    GetLandHeight(-1);
    // The added 0.5 and 3 make the rows differ from the built-in ones, so a load that changed
    // nothing could not pass.
    for (int c = 0; c < kNamedLandCoverClasses; ++c)
        rows.push_back({clutterTable().height_m[std::size_t(c)] + 0.5, clutterTable().density[std::size_t(c)] * 100 + 3});
    ASSERT_TRUE(WriteLandHeightFile(file, rows));
    const QByteArray first = testsupport::ReadFile(file);
    programSettings().landCover.LandHeightFile = file;
    // -2 loads the built-in values and then the file named in the settings.
    GetLandHeight(-2);
    std::vector<LandHeightRow> again;
    for (int c = 0; c < kNamedLandCoverClasses; ++c)
        again.push_back({clutterTable().height_m[std::size_t(c)], clutterTable().density[std::size_t(c)] * 100});
    const QString second = path("again.dat");
    ASSERT_TRUE(WriteLandHeightFile(second, again));
    EXPECT_EQ(testsupport::ReadFile(second), first);
    EXPECT_TRUE(first.startsWith(" 0.5, 3\r\n 15.5, 103\r\n"));
}

// The decimal separator of the file is "." whatever the user's locale.
TEST_F(LandHeightFileTest, ReadAndWrittenWithADotUnderAnyLocale) {
    const QLocale old;
    // French writes a decimal comma, which would clash with the comma between the two fields.
    QLocale::setDefault(QLocale(QLocale::French));
    const QString file = path("landheight.dat");
    testsupport::WriteFile(file, " 2.5, 12\r\n");
    programSettings().landCover.LandHeightFile = file;
    EXPECT_FLOAT_EQ(GetLandHeight(-2), 2.5f);
    EXPECT_EQ(FormatLandHeightText({{2.5, 12}}), QByteArray(" 2.5, 12\r\n"));
    // The default locale belongs to the whole process. The checks above are EXPECTs, which do not
    // return early, so a failed one still gets here.
    QLocale::setDefault(old);
}

TEST_F(LandHeightFileTest, HeightsDefaultsAndFile) {
    // The ending is matched without regard to case, so DAT counts as dat.
    const QString file = path("clutter.DAT");
    testsupport::WriteFile(file, "3,10\r\n4\r\n5,20\r\n");
    programSettings().landCover.LandHeightFile = file;
    // A first call loads the defaults and the file.
    EXPECT_FLOAT_EQ(GetLandHeight(1), 4.0f);
    EXPECT_DOUBLE_EQ(clutterTable().density[1], 1.0);
    EXPECT_FLOAT_EQ(GetLandHeight(3), 15.0f);
    clutterTable().height_m[15] = 9;
    EXPECT_FLOAT_EQ(GetLandHeight(40), 9.0f);    // classes above 15 read class 15
    EXPECT_FLOAT_EQ(GetLandHeight(-1), 0.0f);    // defaults only
    EXPECT_FLOAT_EQ(GetLandHeight(1), 15.0f);
    EXPECT_FLOAT_EQ(GetLandHeight(15), 9.0f);    // 14 and 15 keep theirs
    EXPECT_FLOAT_EQ(GetLandHeight(-2), 3.0f);
    // A name not ending in "dat" is not read.
    programSettings().landCover.LandHeightFile = path("clutter.txt");
    testsupport::WriteFile(path("clutter.txt"), "50\r\n");
    EXPECT_FLOAT_EQ(GetLandHeight(-2), 0.0f);
}

TEST_F(LandHeightFileTest, FileThatIsNoTextIsToldOnceAndLeavesTheDefaults) {
    testsupport::MessageCapture messages;
    const QString file = path("landheight.dat");
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end: 3 control bytes and 7 characters.
    testsupport::WriteFile(file, QByteArray("\x00\x01\x02 15,100", 10));
    programSettings().landCover.LandHeightFile = file;
    EXPECT_FLOAT_EQ(GetLandHeight(-2), 0.0f);
    EXPECT_FLOAT_EQ(GetLandHeight(-2), 0.0f);
    EXPECT_FLOAT_EQ(GetLandHeight(1), 15.0f);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(file)) << messages.messages()[0].text.toStdString();
}

TEST(LandCoverClassName, NamesOfClasses) {
    EXPECT_EQ(LandCoverClassName(0), "Water");
    EXPECT_EQ(LandCoverClassName(9), "Open Shrubland");
    EXPECT_EQ(LandCoverClassName(13), "Urban and Built-up");
    EXPECT_EQ(LandCoverClassName(14), "");
    EXPECT_EQ(LandCoverClassName(-1), "");
}

// The first colour asked is the class colour, not black.
TEST(LandCoverColor, FirstCallAnswersTheColour) {
    // With the palette zeroed, a lookup that only read it would answer 0 instead of 25601.
    landCoverPalette().fill(0);
    EXPECT_EQ(GetLandCoverColor(1), 1 + 256 * 100);
    EXPECT_TRUE(LandCoverLabelIsWhite(GetLandCoverColor(0)));
    EXPECT_FALSE(LandCoverLabelIsWhite(GetLandCoverColor(9)));
    EXPECT_FALSE(LandCoverLabelIsWhite(GetLandCoverColor(12)));
}

} // namespace
