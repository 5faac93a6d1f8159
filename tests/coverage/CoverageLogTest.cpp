// covlog.txt: entries appended in the program folder with the product title,
// the date and the time.
#include "coverage/CoverageLog.h"

#include "platform/ProgramFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Points the process-wide program folder at a fresh temporary directory for each test, so every
// log starts out absent and a real covlog.txt is never touched. The old folder is put back
// afterwards for the tests that follow.
class CoverageLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedProgramFolder = platform::ProgramFolder();
        platform::SetProgramFolder(dir.path());
    }
    void TearDown() override { platform::SetProgramFolder(savedProgramFolder); }
    QString logPath() const { return dir.filePath(QStringLiteral("covlog.txt")); }

    QTemporaryDir dir;
    QString savedProgramFolder;
};

TEST_F(CoverageLog, EntriesAreAppendedWithTitleDateAndTime) {
    // The line break inside the text passes through, so this entry takes three lines. March 7
    // comes out as 03-07: month first, padded with zeros.
    WriteCoverageLog(QStringLiteral("Combined cartesian coverage\r\nArea covered is 12 square km on map.bmp"),
                     QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)));
    WriteCoverageLog(QStringLiteral("Polar coverage centered at Hill"),
                     QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(testsupport::ReadFile(logPath()),
              QByteArray("Velatra 03-07-2024 09:05:02\r\n"
                         "Combined cartesian coverage\r\n"
                         "Area covered is 12 square km on map.bmp\r\n"
                         "Velatra 12-31-2024 23:59:59\r\n"
                         "Polar coverage centered at Hill\r\n"));
}

TEST_F(CoverageLog, TextIsWrittenInTheProgramsCodePage) {
    WriteCoverageLog(QStringLiteral("Polar coverage centered at Bärenfels"),
                     QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    // The umlaut must be the single byte E4, where UTF-8 would give C3 A4. The escape ends at the
    // r only because r is no hex digit; a letter from a to f there would be read into it.
    EXPECT_EQ(testsupport::ReadFile(logPath()),
              QByteArray("Velatra 01-02-2024 03:04:05\r\nPolar coverage centered at B\xE4renfels\r\n"));
}

TEST_F(CoverageLog, ALogThatCannotBeWrittenIsLeftAlone) {
    // A folder in the log's place: nothing can be read or written there, and
    // the plot goes on.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("covlog.txt")));
    WriteCoverageLog(QStringLiteral("Combined cartesian coverage"));
    EXPECT_TRUE(QFileInfo(logPath()).isDir());
    // The filter lists files only, so the folder covlog.txt does not count and zero means no
    // substitute file was created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

} // namespace
