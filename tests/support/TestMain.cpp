// Entry of every test program: an offscreen application with its own settings
// folder, bound to the build's program folder.
#include "core/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The per-user settings of a test run never touch the user's own.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());

    QApplication app(argc, argv);
    if (!testsupport::ProgramDir().isEmpty()) platform::SetProgramFolder(testsupport::ProgramDir());
    // Messages are shown by the real box, as in the program.
    InstallMessageBox();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
