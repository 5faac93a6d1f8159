#include "pictures/MapAreaCommands.h"

#include "core/ShownNumber.h"
#include "core/UserMessages.h"
#include "pictures/CursorReadout.h"
#include "pictures/MapAreaFromPicture.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "terrain/frmMapPro.h"
#include "terrain/RawCellReaders.h"

#include <QLineEdit>
#include <QLocale>

namespace pictures {

namespace {

std::optional<PixelRect> selectionOf(const frmPic& w) {
    if (!w.Shape2.Visible()) return std::nullopt;
    return PixelRect{w.Shape2.Left(), w.Shape2.Top(), w.Shape2.Width(), w.Shape2.Height()};
}

// The text a single-precision number shows in the user's locale.
QString numberText(float v) { return ShownNumber(double(v), 'g', 7); }

} // namespace

void FixMapFromSelection(QWidget* window, QWidget* owner) {
    const frmPic* w = AsPictureWindow(window);
    if (!w) return;
    const std::optional<MapAreaRequest> area = MapAreaFromPicture(GeoRefOf(*w), selectionOf(*w));
    if (!area) return;
    terrain::frmMapPro* dialog = terrain::frmMapPro::instance(owner);
    // Each box passes its text through the dialog's own checks into the
    // pending map.
    dialog->Text1->setText(numberText(area->centreLon_deg));
    dialog->Text2->setText(numberText(area->centreLat_deg));
    dialog->Text3->setText(QString::number(area->width_px));
    dialog->Text4->setText(QString::number(area->height_px));
    dialog->Text6->setText(ShownNumber(area->northSouth_km, 'f', 2));
    terrain::ShowMapProperties(owner);
}

bool FindPeakElevation(QWidget* window, bool lowest) {
    const frmPic* w = AsPictureWindow(window);
    if (!w || (w->Pictype != PicType::NorthUpMap && w->Pictype != PicType::Calibrated)) return false;
    const std::optional<MapGridGeometry> map = CurrentMapGridGeometry();
    const std::optional<GridBox> box = map ? MapCellsUnder(GeoRefOf(*w), selectionOf(*w), *map) : std::nullopt;
    if (!box) {
        ShowMessage(QStringLiteral("The current map does not lie under this picture or selection."),
                    MsgStyle::Exclamation);
        return false;
    }
    const GridCell cell = FindExtremeCell(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()), *box, lowest);
    float lon = 0, lat = 0;
    GridCellPosition(*map, cell.column, cell.row, lon, lat);
    ShowCursorPosition(lon, lat);
    return true;
}

double GetPictureArea(const frmPic& window) { return PictureArea_km2(GeoRefOf(window)); }

} // namespace pictures
