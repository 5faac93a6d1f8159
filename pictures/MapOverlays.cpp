#include "pictures/MapOverlays.h"

#include "pictures/frmPic.h"
#include "pictures/PictureWindows.h"

#include <QLabel>

namespace pictures {

MapOverlayServices& mapOverlayServices() {
    static MapOverlayServices services;
    return services;
}

void DrawObjectFiles(frmPic* window, const QString& pattern, bool filled) {
    if (const auto& f = mapOverlayServices().drawObjectFiles) f(window, pattern, filled);
}

void DrawLabelFile(frmPic* window, bool persist, const QString& file) {
    if (const auto& f = mapOverlayServices().drawLabelFile) f(window, persist, file);
}

void ReportObjectProblems() {
    if (const auto& f = mapOverlayServices().reportProblems) f();
}

void RedrawUnitMarkers(int unit) {
    if (const auto& f = mapOverlayServices().redrawUnit) f(unit);
}

void MoveCurrentUnitTo(float lon_deg, float lat_deg) {
    if (const auto& f = mapOverlayServices().moveCurrentUnit) f(lon_deg, lat_deg);
}

void HideCursorAndSelection(frmPic* w) {
    for (OverlayItem* item : {static_cast<OverlayItem*>(&w->Line1), static_cast<OverlayItem*>(&w->Line2),
                              static_cast<OverlayItem*>(&w->Line3), static_cast<OverlayItem*>(&w->Line5),
                              static_cast<OverlayItem*>(&w->Shape2)})
        item->setVisible(false);
}

void ClearMapOverlays() {
    for (frmPic* w : PictureWindows()) {
        HideCursorAndSelection(w);
        for (OverlayShape& s : w->Shape1) s.setVisible(false);
        for (OverlayLine& l : w->Line4) l.setVisible(false);
        for (QLabel* label : w->Label4)
            if (label) label->hide();
        for (QLabel* icon : w->Image1)
            if (icon) icon->hide();
        w->Picture1->Cls();
    }
}

} // namespace pictures
