// Entry of the main program vlteng.
#include "app/Startup.h"
#include "core/Language.h"
#include "core/LoopGate.h"
#include "platform/NativeNames.h"
#include "platform/UrlLogins.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Logins in download addresses are never written to the log either.
    platform::HideLoginsInTheLog();
    // The file names of the command line as bytes: Qt's text loses those
    // that are not UTF-8.
    platform::KeepNativeArguments(argc, argv);
    SetIsMainProgram(true);
    QApplication::setApplicationName(ProductTitle());
    if (!Main(ProcessCommandLine())) return 1;
    // From here on the program's main loop is the first event loop: a close
    // asked in a loop deeper than that waits until it is back there.
    SetMainLoopLevel(1);
    return QApplication::exec();
}
