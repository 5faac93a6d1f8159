// Entry of the main program vlteng.
#include "app/Startup.h"
#include "core/Language.h"
#include "platform/NativeNames.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The file names of the command line as bytes: Qt's text loses those
    // that are not UTF-8.
    platform::KeepNativeArguments(argc, argv);
    SetIsMainProgram(true);
    QApplication::setApplicationName(ProductTitle());
    if (!Main(ProcessCommandLine())) return 1;
    return QApplication::exec();
}
