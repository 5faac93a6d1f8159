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
        {
            // The windows of the program's start (the splash) are walked as it starts.
            programwalk::StartWatcher start([this](QWidget* w, const QString& how) { visitAtStart(w, how); });
            startWorld();
            reachedAtStart = start.reached();
        }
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

    // Every window of both programs handed to `visit` as it opens, to
    // `after_click` after each click of the walk on it and to `before_close`
    // once clicked through; the print window prints into the work folder.
    // Returns the form classes reached.
    QSet<QString> walkBothPrograms(const programwalk::Visitor& visit,
                                   const programwalk::ClickVisitor& after_click = {},
                                   const programwalk::Visitor& before_close = {}) {
        programwalk::Walker walk(main, visit);
        walk.setClickVisitor(after_click);
        walk.setClosingVisitor(before_close);
        programwalk::WalkBothPrograms(walk, main, picture, work.filePath(QStringLiteral("page.pdf")));
        return walk.reached() + reachedAtStart;
    }

    // A window of the program's start, as it stands (the walk's visitor is
    // given later): nothing unless the test looks at it.
    virtual void visitAtStart(QWidget*, const QString&) {}

    QPointer<frmPic> picture;   // a command may close it
    QSet<QString> reachedAtStart;
    pictures::PrinterService savedPrinters = pictures::printerService();
};
