// The end sound: complete.wav of the program folder through the first sound
// player on PATH, here stand-in scripts that write down what they were given.
#include "coverage/CompleteSound.h"

#include "core/ProgramSettings.h"
#include "coverage/CoverageOptions.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Runs the end sound against a private program folder and a PATH that holds only scripts written
// by the test. A test installs players by name, calls PlayCompleteSound and, where one should
// start, waits in played() for the script's record of its arguments. Program folder, PATH and
// coverage options belong to the whole process, so SetUp saves them before changing them and
// TearDown puts them back.
class CompleteSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedProgramFolder = platform::ProgramFolder();
        savedPath = qgetenv("PATH");
        savedOptions = programSettings().coverage.CombSav;
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        platform::SetProgramFolder(dir.filePath(QStringLiteral("program")));
        // Only the stand-ins are on PATH: the machine's own players play no part.
        qputenv("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit());
        wav = dir.filePath(QStringLiteral("program/complete.wav"));
        testsupport::WriteFile(wav, QByteArray("RIFF"));
        SetCoverageOption(CoverageOption::CompleteSound, true);
    }
    void TearDown() override {
        platform::SetProgramFolder(savedProgramFolder);
        qputenv("PATH", savedPath);
        programSettings().coverage.CombSav = savedOptions;
    }
    // A player that writes its arguments to <name>.played beside itself.
    void installPlayer(const QString& name) {
        const QString script = dir.filePath(QStringLiteral("bin/") + name);
        const QString record = dir.filePath(name + QStringLiteral(".played"));
        // The script works with the reduced PATH, as /bin/sh is named in full and printf is built
        // into the usual shells. The line end it writes last tells played() that the record is
        // complete.
        testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + record.toLocal8Bit() + "'\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // What the player was given, once it has run (it runs detached).
    QByteArray played(const QString& name) const {
        const QString record = dir.filePath(name + QStringLiteral(".played"));
        const QDeadlineTimer deadline(10000);
        // The record may not exist yet or be half written, so it is read every 10 ms until it ends
        // in a newline. After 10 seconds an empty result makes the caller's comparison fail.
        while (!deadline.hasExpired()) {
            const QByteArray bytes = QFileInfo::exists(record) ? testsupport::ReadFile(record) : QByteArray();
            if (bytes.endsWith('\n')) return bytes;
            QThread::msleep(10);
        }
        return QByteArray();
    }

    QTemporaryDir dir;
    QString savedProgramFolder;
    QByteArray savedPath;
    std::int16_t savedOptions = 0;
    QString wav;
};

TEST_F(CompleteSound, TheFirstPlayerOnThePathPlaysTheFile) {
    installPlayer(QStringLiteral("paplay"));
    installPlayer(QStringLiteral("aplay"));
    EXPECT_TRUE(PlayCompleteSound());
    // Both players sit in the same folder and paplay was installed first, so the choice of aplay
    // comes from the program's own order of preference.
    EXPECT_EQ(played(QStringLiteral("aplay")), wav.toLocal8Bit() + "\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("paplay.played"))));
}

TEST_F(CompleteSound, AnotherPlayerServesWhenAplayIsMissing) {
    installPlayer(QStringLiteral("pw-play"));
    EXPECT_TRUE(PlayCompleteSound());
    EXPECT_EQ(played(QStringLiteral("pw-play")), wav.toLocal8Bit() + "\n");
}

TEST_F(CompleteSound, NothingWithoutAPlayer) { EXPECT_FALSE(PlayCompleteSound()); }

TEST_F(CompleteSound, NothingWhenTheOptionIsOff) {
    installPlayer(QStringLiteral("aplay"));
    SetCoverageOption(CoverageOption::CompleteSound, false);
    EXPECT_FALSE(PlayCompleteSound());
}

TEST_F(CompleteSound, NothingWithoutTheFile) {
    installPlayer(QStringLiteral("aplay"));
    // The player stays installed, so the missing sound file alone must account for the false
    // result.
    ASSERT_TRUE(QFile::remove(wav));
    EXPECT_FALSE(PlayCompleteSound());
}

} // namespace
