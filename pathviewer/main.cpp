// Entry of the radio path viewer vlpatheng: one window showing the radio
// path file named on the command line.
#include "core/DialogOwnerKeys.h"
#include "core/LoopGate.h"
#include "core/TaskBarHint.h"
#include "core/WindowCloseGate.h"
#include "core/WindowsKeptOnScreen.h"
#include "core/Language.h"
#include "core/MessageBox.h"
#include "core/SessionEnd.h"
#include "pathviewer/ViewerStartup.h"
#include "pathviewer/frmPath.h"
#include "platform/NativeNames.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Kept as bytes: Qt's text loses file names that are not UTF-8.
    platform::KeepNativeArguments(argc, argv);
    SetIsMainProgram(false);
    QApplication::setApplicationName(ProductTitle());
    InstallMessageBox();
    // The windows open and grow whole on the screen, whatever frame the manager adds.
    KeepWindowsOnScreen();
    // Only the viewer's window has a button in the task bar.
    KeepTaskBarToTheRule();
    // No window is freed under a loop that may still run its code.
    KeepWindowsWhileLoopsRun();
    // A dialog's window has the keyboard again once the dialog closes.
    GiveKeysBackToDialogOwners();
    frmPath window;
    // The end of the desktop session closes the viewer without the exit
    // question: it holds nothing to save.
    AnswerSessionSaveRequests([&window](bool) {
        window.setSessionEnding(true);
        return false;
    });
    const QString path = pathviewer::CommandLinePath(QStringList{QApplication::applicationFilePath()} +
                                                     platform::SpellableArguments());
    if (!path.isEmpty()) window.LoadRadioPathFile(path);
    window.show();
    // From here on the viewer's main loop is the first event loop: a close
    // asked in a loop deeper than that waits until it is back there.
    SetMainLoopLevel(1);
    return QApplication::exec();
}
