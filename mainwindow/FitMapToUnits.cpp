/*
 * Proposes a map centre and height that cover the placed units and offers them in the map
 * properties dialog. ProposeMapForUnits() does the calculation from the network and the elevation
 * grid's shape; FitMapToUnits() puts its result in the dialog's boxes and runs it.
 */
#include "mainwindow/FitMapToUnits.h"

#include "core/NumberText.h"
#include "core/ShownNumber.h"
#include "network/NetworkModel.h"
#include "terrain/frmMapPro.h"
#include "terrain/MapState.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mainwindow {
namespace {

constexpr float kSmallestSize_deg = 0.01f;
constexpr double kMargin = 1.1;
constexpr double kEarthRadius_km = 6367.0;
constexpr double kPi = 3.14159265358979323846;

// Starts inside out, so the first unit sets all four sides: longitude 10 makes both east and west
// 10.
struct Box {
    float east = -180, west = 180, north = -90, south = 90;
    bool found = false;
    void widen(float lon, float lat) {
        found = true;
        east = std::max(lon, east);
        west = std::min(lon, west);
        north = std::max(lat, north);
        south = std::min(lat, south);
    }
};

// A unit at exactly 0, 0 was never placed.
bool placedAndEnabled(const network::UnitRecord& u) {
    // One zero coordinate is fine, so units on the equator or the zero meridian count.
    return (u.longitude_deg != 0 || u.latitude_deg != 0) && (u.flags & network::kUnitEnabled);
}

// True once one visible net has the unit with bit 0x80 set in its membership byte.
bool inShownNet(const network::NetworkState& n, int unit) {
    for (int net = 1; net <= n.nets.count(); ++net) {
        const network::NetRecord* record = n.nets.at(net);
        const std::uint8_t* member = n.membership.at(net, unit);
        if (record && member && (record->topology & network::kTopologyVisible) && (*member & 0x80)) return true;
    }
    return false;
}

// Shortest text that reads back as the same float, with the user's decimal mark.
QString floatText(float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    return text.replace(QLatin1Char('.'), UserDecimalMark());
}

} // namespace

std::optional<ProposedMap> ProposeMapForUnits() {
    const terrain::MapElevationGrid& grid = terrain::state().elevationGrid;
    const int lastColumn = grid.columns() - 1, lastRow = grid.rows() - 1;
    // The width is divided by lastColumn below, so a grid needs two columns and two rows.
    if (lastColumn < 1 || lastRow < 1) return std::nullopt;
    const network::NetworkState& n = network::state();
    Box box;
    for (int u = 1; u <= n.units.count(); ++u) {
        const network::UnitRecord* unit = n.units.at(u);
        if (unit && placedAndEnabled(*unit) && inShownNet(n, u)) box.widen(unit->longitude_deg, unit->latitude_deg);
    }
    // With no unit in a visible net, all placed and enabled units count. If there are none either,
    // the centre is 0, 0 and the size the smallest.
    if (!box.found) {
        for (int u = 1; u <= n.units.count(); ++u) {
            const network::UnitRecord* unit = n.units.at(u);
            if (unit && placedAndEnabled(*unit)) box.widen(unit->longitude_deg, unit->latitude_deg);
        }
    }
    ProposedMap p;
    p.centreLon_deg = (box.east + box.west) / 2;
    p.centreLat_deg = (box.north + box.south) / 2;
    const double c = std::cos(double(p.centreLat_deg) * kPi / 180.0);
    // Width as the height needed at the grid's shape. At latitude 60, 2 degrees of longitude count
    // as 1; with 201 columns and 101 rows that needs 0.5 degrees of height.
    const double eastWest = double(box.east - box.west) * c / lastColumn * lastRow;
    p.size_deg = std::max(kSmallestSize_deg, float(std::max(double(box.north - box.south), eastWest)));
    // The margin goes into the text only, not size_deg: 0.5 degrees gives 61.12 km.
    p.heightText = FormatNumber(double(p.size_deg) * kMargin * kPi / 180.0 * kEarthRadius_km, QStringLiteral("0.00"));
    return p;
}

void FitMapToUnits(QWidget* owner) {
    const std::optional<ProposedMap> p = ProposeMapForUnits();
    if (!p) return;
    terrain::frmMapPro* dialog = terrain::frmMapPro::instance(owner);
    dialog->Text1->setText(floatText(p->centreLon_deg));
    dialog->Text2->setText(floatText(p->centreLat_deg));
    dialog->Text6->setText(p->heightText);
    dialog->setModal(true);
    dialog->exec();
}

} // namespace mainwindow
