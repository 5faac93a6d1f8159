#pragma once
// Drives the merge dialog as a user does: F7 on the active picture, then the
// test's clicks on the dialog, and the keep question answered with "Keep in
// actual picture".
#include "mainwindow/frmMain.h"
#include "pictures/KeepPicture.h"
#include "pictures/PictureState.h"
#include "pictures/frmKeep.h"
#include "imagery/frmMerge.h"
#include "pictures/frmPic.h"
#include "tests/core/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

namespace mergetest {

// F7 (the menu item it triggers) on `w`; `act` runs on the merge dialog.
inline void mergeWithDialog(frmMain* main, frmPic* w, const std::function<void(imagery::frmMerge*)>& act) {
    main->mdiArea()->setActiveSubWindow(w);
    QApplication::processEvents();
    QAction* f7 = main->menuItem(QStringLiteral("mnuEditMerge"));
    ASSERT_NE(f7, nullptr);
    EXPECT_EQ(f7->shortcut(), QKeySequence(Qt::Key_F7));
    testsupport::WhenModal<imagery::frmMerge>([act](imagery::frmMerge* d) { act(d); }, 30000);
    f7->trigger();
    QApplication::processEvents();
}

// The keep question, when it comes, answered "Keep in actual picture"; its
// caption goes into the answer (shared, as a question that never comes
// leaves the watch running past the test).
inline std::shared_ptr<QString> keepAndNote() {
    auto caption = std::make_shared<QString>();
    pictures::state().SilentKeep = false;
    testsupport::WhenModal<frmKeep>(
        [caption](frmKeep* d) {
            *caption = d->windowTitle();
            d->Option1[pictures::Keep::InPicture]->click();
            d->Command1->click();
        },
        120000);
    return caption;
}

inline void clickDraw(imagery::frmMerge* d) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Draw")) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no Draw button";
}

} // namespace mergetest
