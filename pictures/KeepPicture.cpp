#include "pictures/KeepPicture.h"

#include "core/FormTranslation.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TempFiles.h"
#include "pictures/frmKeep.h"
#include "pictures/frmPic.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureState.h"
#include "pictures/RasterHelpers.h"

#include <QFile>

namespace pictures {

namespace {

// The drawing and the signal layer go to a new window; the box drawn on
// keeps its picture without the drawing.
void keepInNewPicture(PictureBox* box, frmPic* window) {
    const QImage drawn = box->image().copy();
    frmPic* copy = NewNorthUpPicture(window);
    box->Cls();
    if (!copy) return;
    CopyRenderValues(*window, *copy);
    Copy3DViewValues(*window, *copy);
    copy->Picture1->setPicture(drawn);
    const QString sig = TempFileName(QStringLiteral("sig"));
    if (window->SigSavePic(sig)) copy->SigLoadPic(sig);
    QFile::remove(sig);
}

} // namespace

QString KeepQuestionCaption(const QString& what) {
    return QStringLiteral("Keep ") + what + QStringLiteral(" in picture ?");
}

frmPic* WindowOfPictureBox(const PictureBox* box) {
    for (QObject* o = box ? box->parent() : nullptr; o; o = o->parent())
        if (auto* w = qobject_cast<frmPic*>(o)) return w->Picture1 == box ? w : nullptr;
    return nullptr;
}

bool KeepPictureChange(PictureBox* box, const QString& what) {
    PictureState& st = state();
    bool kept = false;
    // Asked after a task's (or a stoppable loop's) drawing; a flight playing
    // asks nothing.
    if (CommandsWait() && TaskGoesOn() && box) {
        int choice = Keep::InPicture;
        if (!st.SilentKeep) {
            frmKeep question(MainWindowWidget());
            SetControlCaption(&question, KeepQuestionCaption(what));
            question.exec();
            choice = st.KeepChoice;
        }
        frmPic* window = WindowOfPictureBox(box);
        switch (choice) {
        case Keep::InPicture:
            MakePicturePersistent(box);
            if (window) window->PicIsNew = true;
            kept = true;
            break;
        case Keep::InNewPicture:
            if (window) keepInNewPicture(box, window);
            else box->Cls();
            break;
        case Keep::Volatile: break;
        default: box->Cls(); break;
        }
    }
    st.SilentKeep = false;
    return kept;
}

} // namespace pictures
