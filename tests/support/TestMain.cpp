// Entry of every test program: an offscreen application with its own settings
// folder, bound to the build's program folder.
#include "core/MessageBox.h"
#ifndef VLT_TEST_WITHOUT_PICTURES
#include "vltdecode/PictureDecoder.h"
#endif
#include "platform/ProgramFolder.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The build's program folder and the source tree, as the build knows them:
// a test program started by hand, outside ctest, finds them itself. A folder
// that is not there ends the run naming the variable, rather than failing
// later on a path such as "/tests/...".
bool settleFolder(const char* variable, const char* builtIn) {
    if (qEnvironmentVariableIsEmpty(variable)) qputenv(variable, builtIn);
    const QString folder = qEnvironmentVariable(variable);
    if (QFileInfo(folder).isDir()) return true;
    std::fprintf(stderr, "%s: the folder \"%s\" is missing; set %s to it\n", variable, qPrintable(folder), variable);
    return false;
}

// A run split across several processes (GTEST_TOTAL_SHARDS and
// GTEST_SHARD_INDEX, as ctest sets them for the long test programs) has chosen
// its tests before the first one starts; from then on the variables are
// dropped, so that a test which runs this program again (under a virtual X
// server, in a private network) runs the tests it names, not a shard of them.
class ForgetShardAfterChoosing : public ::testing::Environment {
public:
    void SetUp() override {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

// The program changes the working folder (to a network's folder when it is
// opened), and a test's network usually lies in a temporary folder that is
// gone when the test ends. Every test starts where the run started, so no
// test, nor a program it starts, finds itself in a folder that no longer
// exists.
class KeepWorkingFolder : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { QDir::setCurrent(m_folder); }
    void OnTestEnd(const ::testing::TestInfo&) override { QDir::setCurrent(m_folder); }

private:
    const QString m_folder = QDir::currentPath();
};

} // namespace

int main(int argc, char** argv) {
    if (!settleFolder("VLT_PROGRAM_DIR", VLT_TEST_PROGRAM_DIR) || !settleFolder("VLT_SOURCE_DIR", VLT_TEST_SOURCE_DIR))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The per-user settings of a test run never touch the user's own.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());

    QApplication app(argc, argv);
    platform::SetProgramFolder(testsupport::ProgramDir());
#ifndef VLT_TEST_WITHOUT_PICTURES
    // Tests point the program folder elsewhere now and then; the picture
    // decoder stays the build's.
    pictures::SetPictureDecoderProgram(testsupport::ProgramDir() + QStringLiteral("/vltdecode"));
#endif
    // Messages are shown by the real box, as in the program.
    InstallMessageBox();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ForgetShardAfterChoosing);
    ::testing::UnitTest::GetInstance()->listeners().Append(new KeepWorkingFolder);
    return RUN_ALL_TESTS();
}
