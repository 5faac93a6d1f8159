#pragma once
// The started program over the small world of two hills, with its map
// picture, ready to be walked: the walk answers every modal window itself,
// after it has looked at it, which takes longer than the world's patience.
#include "tests/app/PdfPrinter.h"
#include "tests/app/ProgramWalk.h"
#include "tests/app/SyntheticWorld.h"

#include <QPointer>

class WalkedWorld : public syntheticworld::SyntheticWorld {
protected:
    void SetUp() override {
        SyntheticWorld::SetUp();
        startWorld();
        if (HasFatalFailure()) return;
        main->move(0, 0);   // whole on the screen, as the dialogs centred over it are to be
        picture = newMapPicture();
        ASSERT_NE(picture, nullptr);
        pictures::state().CurrentPicture = picture;
        keeper.stop();
    }
    void TearDown() override {
        pictures::printerService() = savedPrinters;
        programrun::flushDeletes();
        SyntheticWorld::TearDown();
    }

    // Every window of both programs handed to `visit`; the print window
    // prints into the work folder. Returns the form classes reached.
    QSet<QString> walkBothPrograms(const programwalk::Visitor& visit) {
        programwalk::Walker walk(main, visit);
        programwalk::WalkBothPrograms(walk, main, picture, work.filePath(QStringLiteral("page.pdf")));
        return walk.reached();
    }

    QPointer<frmPic> picture;   // a command may close it
    pictures::PrinterService savedPrinters = pictures::printerService();
};
