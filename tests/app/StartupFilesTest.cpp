// The optional files of the program folder, the choice of the file to open
// at start-up, and the colour file that replaces the start-up signal colours.
#include "app/Startup.h"
#include "app/StartupFiles.h"
#include "pictures/ColorScales.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

using testsupport::WriteFile;

namespace {

struct ThresholdCase {
    const char* name;
    const char* contents;   // nullptr: no file
    float expected_m;
};

class FixElevThresholdFile : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(FixElevThresholdFile, FirstLeadingNumberOrOff) {
    const ThresholdCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kFixElevThresholdFileName));
    if (c.contents) WriteFile(path, QByteArray(c.contents));
    EXPECT_FLOAT_EQ(ReadFixElevThreshold(path), c.expected_m);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixElevThresholdFile,
    ::testing::Values(ThresholdCase{"Absent", nullptr, 0}, ThresholdCase{"Empty", "", 0},
                      ThresholdCase{"Zero", "0\r\n", 0}, ThresholdCase{"NotANumber", "metres\r\n2500\r\n", 0},
                      ThresholdCase{"BlanksAndUnit", "  2500 m\r\n", 2500},
                      ThresholdCase{"OnlyTheFirstLine", "1800.5\n3000\n", 1800.5f}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

TEST(MapLinkFile, LinesFillTheEntriesInOrderCommentsAndMissingLinesStayEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kMapLinkFileName));
    WriteFile(path, "'no MapPoint here\r\n  tiles.example.org  \r\n");
    const auto hosts = ReadMapLinkHosts(path);
    EXPECT_EQ(hosts[1], "");
    EXPECT_EQ(hosts[2], "tiles.example.org");
    for (int i = 3; i <= kMapLinkHostCount; ++i) EXPECT_EQ(hosts[std::size_t(i)], "") << i;

    WriteFile(path, "a\nb\nc\nd\ne\nf\n");
    const auto five = ReadMapLinkHosts(path);
    EXPECT_EQ(five[1], "a");
    EXPECT_EQ(five[5], "e");

    for (const QString& host : ReadMapLinkHosts(dir.filePath("absent.txt"))) EXPECT_TRUE(host.isEmpty());
}

TEST(AntennaFolder, UsedOnlyWhenItHoldsAFile) {
    QTemporaryDir dir;
    EXPECT_EQ(ChooseAntennaFolder(dir.path()), dir.path() + "/");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("antenna")));
    EXPECT_EQ(ChooseAntennaFolder(dir.path()), dir.path() + "/");   // empty folder
    WriteFile(dir.filePath("antenna/yagi.ant"), "0 0\n");
    EXPECT_EQ(ChooseAntennaFolder(dir.path()), dir.filePath("antenna") + "/");
}

TEST(CoverageLog, EachStartBeginsItAfresh) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QString::fromLatin1(kCoverageLogFileName));
    WriteFile(log, "old run\n");
    DeleteCoverageLog(dir.path());
    EXPECT_FALSE(QFileInfo::exists(log));
    DeleteCoverageLog(dir.path());   // nothing there: no error
}

// ------------------------------------------------------------ command line

struct CommandLineCase {
    const char* name;
    const char* commandLine;
    const char* lastProject;
    StartupFile::Kind kind;
    const char* path;
    const char* projectFileAfter;
};

class StartupCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(StartupCommandLine, OpensExactlyOneFile) {
    const CommandLineCase& c = GetParam();
    QString projectFile = QString::fromLatin1(c.lastProject);
    const StartupFile file = ChooseStartupFile(QString::fromLatin1(c.commandLine), projectFile);
    EXPECT_EQ(file.kind, c.kind);
    EXPECT_EQ(file.path, QString::fromLatin1(c.path));
    EXPECT_EQ(projectFile, QString::fromLatin1(c.projectFileAfter));
}

using K = StartupFile::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupCommandLine,
    ::testing::Values(
        CommandLineCase{"QuotedUpperCaseNetwork", "\"/home/op/My Nets/DEMO.NET\"", "Default.net", K::Network,
                        "/home/op/My Nets/DEMO.NET", ""},
        CommandLineCase{"TextSetAnyCase", "/nets/club.Csv", "Default.net", K::Network, "/nets/club.Csv", ""},
        CommandLineCase{"Picture", "/pics/valley.jpg", "Default.net", K::Picture, "/pics/valley.jpg", ""},
        CommandLineCase{"MapFileGoesToThePictures", "area.map", "Default.net", K::Picture, "area.map", ""},
        CommandLineCase{"NoCommandLineReopensTheLastNetwork", "", "Default.net", K::Network, "Default.net",
                        "Default.net"},
        CommandLineCase{"NoCommandLineNoLastNetwork", "", "", K::Nothing, "", ""},
        CommandLineCase{"OnlyQuotes", "\"\"", "Default.net", K::Nothing, "", ""}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// ----------------------------------------------------------- colour files

class ColorFileTest : public ::testing::Test {
protected:
    void SetUp() override { pictures::colorScales() = pictures::ColorScales{}; }
    QString write(const QByteArray& contents) {
        const QString path = dir.filePath(QStringLiteral("colors.dat"));
        WriteFile(path, contents);
        return path;
    }
    static QByteArray file(const QByteArray& header, int colourLines, const QByteArray& legend) {
        QByteArray bytes = header + "\r\n1\r\n0\r\n";
        for (int i = 0; i < 11; ++i) bytes += QByteArray::number(i * 100) + "\r\n";
        for (int i = 0; i < colourLines; ++i) bytes += (i == 0 ? QByteArray("FF") : QByteArray("cd965a")) + "\r\n";
        return bytes + legend;
    }
    QTemporaryDir dir;
};

TEST_F(ColorFileTest, SignalModeReplacesTheTwelveColoursAndTheLegendPlace) {
    pictures::colorScales().SignalColorTable.fill(pictures::ScaleRgb(1, 2, 3));
    const QString path = write(file("  COLOR file ", 12, "3\r\n"));
    ASSERT_TRUE(pictures::LoadColorFile(path, pictures::ColorFileMode::Signal));
    const pictures::ColorScales& s = pictures::colorScales();
    EXPECT_EQ(s.SignalColorTable[0], pictures::ScaleRgb(255, 0, 0));     // "FF" reads as red
    EXPECT_EQ(s.SignalColorTable[11], pictures::ScaleRgb(90, 150, 205)); // digits run blue, green, red
    EXPECT_EQ(s.LegendPlace, 3);
    EXPECT_EQ(s.SignalColorFile, path);
    EXPECT_EQ(s.AbsoluteScale, 0);   // the scale lines are read past in signal mode
}

TEST_F(ColorFileTest, ElevationModeTakesScaleAndThresholds) {
    ASSERT_TRUE(pictures::LoadColorFile(write(file("Color File", 12, "")), pictures::ColorFileMode::Elevation));
    const pictures::ColorScales& s = pictures::colorScales();
    EXPECT_EQ(s.AbsoluteScale, 1);
    EXPECT_EQ(s.ElevationThresholds[10], 1000);
    EXPECT_EQ(s.LegendPlace, 0);   // no line 27: unchanged
}

// A colour file that is rejected (foreign, cut short, missing) changes
// nothing of the scales.
TEST_F(ColorFileTest, AForeignShortOrMissingFileChangesNothing) {
    pictures::ColorScales& s = pictures::colorScales();
    s.SignalColorTable.fill(pictures::ScaleRgb(1, 2, 3));
    EXPECT_FALSE(pictures::LoadColorFile(write(file("Palette", 12, "")), pictures::ColorFileMode::Signal));
    EXPECT_EQ(s.SignalColorTable[0], pictures::ScaleRgb(1, 2, 3));

    EXPECT_FALSE(pictures::LoadColorFile(write(file("Color File", 5, "")), pictures::ColorFileMode::Signal));
    EXPECT_EQ(s.SignalColorTable[4], pictures::ScaleRgb(1, 2, 3));
    EXPECT_EQ(s.SignalColorTable[5], pictures::ScaleRgb(1, 2, 3));
    EXPECT_TRUE(s.SignalColorFile.isEmpty());

    EXPECT_FALSE(pictures::LoadColorFile(dir.filePath("absent.dat"), pictures::ColorFileMode::Elevation));
    EXPECT_EQ(s.AbsoluteScale, 0);
}

} // namespace

// WaitSeconds looks at its clock after each slice of event processing and
// ends at the first look that shows the time has passed; the events meanwhile
// are processed. The clock here moves a quarter second per look, from just
// before midnight as a time of day would read.
TEST(WaitSeconds, EndsWhenItsClockHasMovedOnTheTime) {
    int looks = 0;
    const auto clock_s = [&looks] { return 86399.9 + 0.25 * looks++; };
    bool eventProcessed = false;
    QTimer::singleShot(0, [&] { eventProcessed = true; });
    WaitSeconds(1.0, clock_s);
    EXPECT_EQ(looks, 5);   // the start, then +0.25, +0.5, +0.75, +1.0
    EXPECT_TRUE(eventProcessed);
}

// On the program's own clock the wait lasts at least its time: a lower bound
// that holds however slow the machine is. (The clock it used before, the
// time of day, ended a wait across midnight at once.)
TEST(WaitSeconds, WaitsAtLeastItsTimeOnTheProgramClock) {
    const auto start = std::chrono::steady_clock::now();
    WaitSeconds(0.15);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.15);
}
