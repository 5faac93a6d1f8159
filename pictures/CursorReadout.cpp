#include "pictures/CursorReadout.h"
#include "core/ShownNumber.h"
#include "core/CommandsWait.h"
#include "pictures/PictureGeoRef.h"
#include "terrain/MapGridLookup.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "coordinates/DataFileReaders.h"
#include "core/NumberText.h"
#include "core/TaskControl.h"
#include "pictures/frmPic.h"
#include "pictures/PictureWindows.h"
#include "platform/MachineInfo.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"
#include "terrain/RawCellReaders.h"

#include <QLocale>
#include <QMdiArea>

#include <cmath>
#include <limits>

namespace {

constexpr double kZoomRefresh_s = 0.25;
constexpr int kViewerRadius = 2;   // the viewer shows 2 posts on each side of the cursor

std::function<double()>& cursorClock() {
    static std::function<double()> clock = [] { return platform::MonotonicSeconds(); };
    return clock;
}

double& lastZoomRefresh_s() {
    static double t = -1;
    return t;
}

// A number as the user's locale writes it plainly: no group separators,
// no trailing zeros ("123.4", "123").
QString plainNumber(double value) {
    return ShownNumber(value, 'g', 7);
}

// "." decimals with a leading blank where a minus sign would stand.
QString decimalLabel(float value) {
    if (value == 0) return QStringLiteral(" 0");
    const QString digits = QString::number(double(value), 'g', 7);
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

// Brought into -180..180 by whole turns: above 180 loses them, below -180
// gains them.
float cursorLongitude(float lon) {
    if (!std::isfinite(lon)) return lon;
    if (lon > 180) return float(lon - 360.0 * std::ceil((double(lon) - 180.0) / 360.0));
    if (lon < -180) return float(lon + 360.0 * std::ceil((-180.0 - double(lon)) / 360.0));
    return lon;
}

QString sourceName(std::int16_t layerType) {
    switch (layerType) {
    case 1: return QStringLiteral("SRTM");
    case 2: return QStringLiteral("DTED");
    case 3: return QStringLiteral("GTOPO30");
    default: return QString();
    }
}

bool fitsInt16(double v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// The elevation of one post of the current map, nothing off the grid.
std::optional<std::int16_t> elevationPost(double column, double row) {
    const terrain::ElevationGrid& grid = terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key());
    if (!fitsInt16(column) || !fitsInt16(row) || !grid.contains(int(column), int(row))) return std::nullopt;
    return grid(int(column), int(row));
}

// The land-cover class the map keeps for a post, nothing without a
// land-cover grid of the map's shape.
std::optional<std::int16_t> landCoverPost(float column, float row) {
    const terrain::MapState& map = terrain::state();
    const terrain::LandCoverGrid& grid = map.landCoverGrid;
    if (grid.rows() != map.elevationGrid.rows() || grid.columns() != map.elevationGrid.columns())
        return std::nullopt;
    if (!grid.contains(int(column), int(row))) return std::nullopt;
    return grid(int(column), int(row));
}

// The viewer's text for one post: "-" off the grid; "no data", as the
// read-out words it, for a cell without ground (a void its sources carried,
// a cell extraction filled with the fill elevation, or any cell of a map
// that holds no ground), whose stored number (often 0) would read as sea
// level; else its whole metres.
QString gridPostText(double column, double row) {
    const auto e = elevationPost(column, row);
    if (!e) return QStringLiteral("-");
    if (!terrain::state().holdsGround || IsNoDataCell(int(column), int(row))) return GridViewerNoDataText();
    return QString::number(*e);
}

GridViewerContents gridViewerContents(float lon, float lat, float column, float row) {
    GridViewerContents v;
    for (int i = -kViewerRadius; i <= kViewerRadius; ++i) {
        for (int j = -kViewerRadius; j <= kViewerRadius; ++j)
            v.cells[std::size_t(5 * j + i + 12)] =
                gridPostText(std::nearbyint(double(column) + i), std::nearbyint(double(row) - j));
    }
    v.position = FormatLatDms(lat) + QStringLiteral("  ") + FormatLonDms(lon);
    v.gridReference = FormatGridRef(lon, lat);
    v.cursor = GeoPoint{lon, lat};

    const bool zoomOn = cursorReadoutHooks().gridZoomOn && cursorReadoutHooks().gridZoomOn();
    if (zoomOn) {
        const double now = cursorClock()();
        double& last = lastZoomRefresh_s();
        // A time before the last refresh: a replaced clock went back.
        if (now - last > kZoomRefresh_s || now < last) {
            last = now;
            v.refreshZoom = true;
        }
    }
    return v;
}

} // namespace

QString GridViewerNoDataText() { return QStringLiteral("no data"); }

CursorReadoutHooks& cursorReadoutHooks() {
    static CursorReadoutHooks hooks;
    return hooks;
}

void SetCursorClock(std::function<double()> clock) {
    cursorClock() = clock ? std::move(clock) : [] { return platform::MonotonicSeconds(); };
    lastZoomRefresh_s() = -1;
}

void ShowCursorPosition(float lon, float lat, std::int16_t centre) {
    // Frozen while a task runs; a flight playing in its own window leaves
    // the map's readout to follow the pointer.
    if (CommandsWait()) return;

    CoordinateState& st = coordinateState();
    const terrain::MapState& map = terrain::state();
    const DataFileReaders& files = dataFileReaders();
    const CursorReadoutHooks& hooks = cursorReadoutHooks();
    const std::int16_t fields = st.CursLabel;
    auto wants = [&](std::int16_t bit) { return (fields & bit) != 0; };
    const bool direct = map.SRTMuse > 0;

    // The map under the cursor.
    float column = 0, row = 0, elevation = 0;
    const bool onMap = GeoToGrid(lon, lat, column, row, elevation, 1);
    QString text;
    if (!onMap) {
        text = QStringLiteral("<Out of map bounds>");
    } else {
        st.CursorGridX = std::int32_t(column);
        st.CursorGridY = std::int32_t(row);
        st.CursorElevation = elevation;
        if (wants(CursorField::GridXY))
            text += QStringLiteral(" x=") + QString::number(std::int32_t(column)) + QStringLiteral(" y=") +
                    QString::number(std::int32_t(row));
        // A map that holds no ground (none loaded, a new network) or a void
        // cell has no elevation to show, never 0 m.
        const std::optional<float> ground = MapGroundAtGrid(column, row);
        if (wants(CursorField::Elevation))
            text += ground ? QStringLiteral(" Map= ") + plainNumber(*ground) + QLatin1Char('m')
                           : QStringLiteral(" Map= no data");
    }

    // The elevation straight from the data files, on or off the map.
    if (wants(CursorField::Elevation) && direct) {
        float sourceElevation = 0;
        const std::int16_t layer = terrain::GetSourceElevation(lat, lon, sourceElevation);
        if (layer >= 0 && layer < terrain::kLayerCount) {
            const std::int16_t type = map.elevationSources.DATASOURCE[std::size_t(layer)];
            text += QStringLiteral(" Direct=") + FormatNumber(sourceElevation, QStringLiteral("0.00m ")) +
                    sourceName(type);
        }
    }

    if (wants(CursorField::LandCover) && map.UseLandCover) {
        text += QLatin1Char(' ');
        std::optional<std::int16_t> landCoverClass;
        if (direct) {
            if (files.GetLandCover) landCoverClass = files.GetLandCover(lat, lon);
        } else if (onMap) {
            landCoverClass = landCoverPost(column, row);
        }
        if (landCoverClass && files.LandCoverClassName) text += files.LandCoverClassName(*landCoverClass);
    }

    if (wants(CursorField::GridReference)) text = FormatGridRef(lon, lat) + QStringLiteral("  ") + text;
    if (wants(CursorField::LatLon))
        text = FormatLatDms(lat) + QStringLiteral("  ") + FormatLonDms(lon) + QStringLiteral("  ") + text;

    st.CursorLon = cursorLongitude(lon);
    st.CursorLat = lat;

    if (hooks.gridViewerWanted && hooks.gridViewerWanted() && hooks.showGridViewer)
        hooks.showGridViewer(gridViewerContents(lon, lat, column, row));

    const QString signal = PlaceCursorCrosses(lon, lat, st.CursorElevation);
    if (!signal.isEmpty()) text += QStringLiteral(" S=") + signal;

    emit CursorNotifier::instance().readoutChanged(text, decimalLabel(lat), decimalLabel(lon));

    if (centre != 0 && hooks.centreAllPictures) hooks.centreAllPictures();
}

CursorCross PlaceCursorCross(const PictureGeoRef& picture, const QString& source, bool isActivePicture,
                             float lon, float lat, const std::function<bool(float& x, float& y)>& projectTo3D) {
    CursorCross cross;
    if (picture.Pictype == PicType::View3D) {
        if (projectTo3D && projectTo3D(cross.x, cross.y)) cross.shape = CrossShape::VerticalOnly;
        return cross;
    }
    if (!GeoToPicture(picture, lon, lat, cross.x, cross.y)) return cross;
    if (source.startsWith(QLatin1String("stereo"), Qt::CaseInsensitive)) {
        cross.shape = CrossShape::LinesHidden;
    } else {
        cross.shape = CrossShape::Full;
        cross.wantsSignal = isActivePicture;
    }
    return cross;
}

QString PlaceCursorCrosses(float lon, float lat, float elevation_m) {
    const QMdiArea* area = pictures::PictureHostArea();
    const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    const Project3DFunction& project = cursorReadoutHooks().projectTo3D;
    QString signal;
    for (frmPic* window : pictures::PictureWindows()) {
        const auto projectThis = [&](float& x, float& y) {
            return project && project(*window, lon, lat, elevation_m, x, y);
        };
        const CursorCross cross =
            PlaceCursorCross(GeoRefOf(*window), window->Source, window == active, lon, lat, projectThis);
        // The picture box's scale starts at 0 (ScaleLeft, ScaleTop).
        const double width = window->Picture1->ScaleWidth();
        const double height = window->Picture1->ScaleHeight();
        switch (cross.shape) {
        case CrossShape::Full:
            window->Line1.setEnds(cross.x, 0, cross.x, height);
            window->Line2.setEnds(0, cross.y, width, cross.y);
            window->Line1.setVisible(true);
            window->Line2.setVisible(true);
            break;
        case CrossShape::VerticalOnly:
            window->Line1.setEnds(cross.x, 0, cross.x, cross.y);
            window->Line1.setVisible(true);
            window->Line2.setVisible(false);
            break;
        case CrossShape::LinesHidden:
            window->Line1.setVisible(false);
            window->Line2.setVisible(false);
            break;
        case CrossShape::AllHidden:
            window->Line1.setVisible(false);
            window->Line2.setVisible(false);
            window->Line3.setVisible(false);
            window->Line5.setVisible(false);
            window->Shape2.setVisible(false);
            break;
        }
        if (cross.wantsSignal) {
            const QString reading = window->CurSig(std::int16_t(cross.x), std::int16_t(cross.y));
            if (!reading.isEmpty()) signal = reading;
        }
    }
    return signal;
}
