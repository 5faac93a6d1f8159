#include "coverage/AskGrayMode.h"

#include "core/Settings.h"
#include "core/UserMessages.h"
#include "pictures/frmPic.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureState.h"
#include "terrain/MapState.h"

namespace coverage {

namespace {

constexpr std::int16_t kGrayMapmode = 0;

// The map's renderer draws from MapHeader and MapCorners: the picture's own
// render values go there for the redraw, in gray, and the map's come back
// after it from the pending header (whose earlier content is given up).
void redrawInGray(frmPic* window) {
    terrain::MapState& map = terrain::state();
    terrain::PendingMapHeader& pending = map.pendingMapHeader;
    static_cast<terrain::MapHeader&>(pending) = map.mapHeader;
    pending.corners = map.mapCorners;

    terrain::MapHeader& h = map.mapHeader;
    h.minx = window->minx;
    h.maxx = window->maxx;
    h.light = window->light;
    h.con = window->con;
    h.bri = window->bri;
    h.c1 = window->c1;
    h.adjust = window->adjust;
    map.mapCorners.city = window->city != 0 ? 1 : 0;
    h.Mapmode = kGrayMapmode;

    const bool drawn = pictures::DrawMapPicture(window);
    // The drawing may have gone to a new window (DrawInNewPicture): that one
    // is CurrentPicture now.
    if (drawn)
        if (frmPic* current = pictures::state().CurrentPicture.data()) current->Mapmode = kGrayMapmode;

    map.mapHeader = static_cast<const terrain::MapHeader&>(pending);
    map.mapCorners = pending.corners;
}

} // namespace

QString GrayModeQuestion() { return QStringLiteral("Redraw picture in gray mode"); }

QString NeverAskGrayAgainQuestion() {
    return GrayModeQuestion() + QStringLiteral("...\r\nNever ask again ?");
}

void AskGrayMode() {
    if (ReadSettingInt(QString::fromLatin1(kNotAskGrayKey), 0) != 0) return;
    frmPic* window = pictures::state().CurrentPicture.data();
    if (!window || window->Mapmode == kGrayMapmode) return;
    constexpr int kYesNoQuestion = MsgStyle::YesNo + MsgStyle::Question;
    if (ShowMessage(GrayModeQuestion(), kYesNoQuestion) == MsgResult::Yes) {
        redrawInGray(window);
        return;
    }
    if (ShowMessage(NeverAskGrayAgainQuestion(), kYesNoQuestion) == MsgResult::Yes)
        WriteSetting(QString::fromLatin1(kNotAskGrayKey), QStringLiteral("1"));
}

} // namespace coverage
