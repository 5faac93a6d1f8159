// Entry of the main program vlteng.
#include "app/Startup.h"
#include "core/Language.h"
#include "mainwindow/Shutdown.h"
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
    // The session's end and SIGTERM or SIGHUP, from the first moment on,
    // end the program as its exit does.
    mainwindow::EndSessionsAsExits();
    if (!Main(ProcessCommandLine())) return 1;
    return RunMainLoop();
}
