/*
 * Prepares a picture window for an imagery run and afterwards turns the counts and last refusal
 * reason gathered in ImageryOutcome into a status line.
 */
#include "imagery/ImageryRun.h"

#include "core/ArgText.h"
#include "core/TaskControl.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "pictures/PictureVariables.h"
#include "pictures/frmPic.h"

namespace imagery {


// The range test relies on the order of the PicType values, so a type inserted between these two
// would be accepted as well.
bool TakesImagery(const frmPic* window) {
    return window && window->Picture1 && window->Pictype >= PicType::NorthUpMap &&
           window->Pictype <= PicType::Calibrated;
}

void ReadyPictureForImagery(frmPic* window) {
    pictures::state().CurrentPicture = window;
    window->setFocus();
    window->Picture1->setEnabled(false);
    // The items differ in type, so each is cast to the shared base to fit one list.
    for (OverlayItem* item : {static_cast<OverlayItem*>(&window->Line1), static_cast<OverlayItem*>(&window->Line2),
                              static_cast<OverlayItem*>(&window->Line3), static_cast<OverlayItem*>(&window->Line5),
                              static_cast<OverlayItem*>(&window->Shape2)})
        item->setVisible(false);
}

void ImageryOutcome::report(const QString& label) const {
    if (!drewNothingAfterRefusal()) return;
    // A refusal may come without a reason, so a general wording stands in.
    SetStatusText(label + QLatin1String(": nothing drawn - ") +
                  (m_reason.isEmpty() ? QStringLiteral("the service refused every request") : m_reason));
}

// With nothing drawn, report decides, and it stays silent unless something was refused.
void ImageryOutcome::reportCutShort(const QString& label, std::int64_t reached, std::int64_t total) const {
    if (m_drawn == 0) {
        report(label);
        return;
    }
    SetStatusText(QStringLiteral("%1: cut short at tile %2 of %3 (%4 drawn) - %5")
                      .arg(ArgText(label), ArgText(reached), ArgText(total), ArgText(m_drawn),
                           ArgText(m_reason.isEmpty() ? QStringLiteral("a download failed") : m_reason)));
}

} // namespace imagery
