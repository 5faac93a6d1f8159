// Entry of the main program vlteng.
#include "app/Startup.h"
#include "core/Language.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetIsMainProgram(true);
    QApplication::setApplicationName(ProductTitle());
    if (!Main(ProcessCommandLine())) return 1;
    return QApplication::exec();
}
