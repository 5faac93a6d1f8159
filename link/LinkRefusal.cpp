#include "link/LinkRefusal.h"

#include "link/ProfileVoids.h"
#include "core/ArgText.h"
#include "network/NetworkModel.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

#include <cmath>

namespace radiolink {

namespace {

QString subject(LinkAsker asker) {
    switch (asker) {
    case LinkAsker::View: return QStringLiteral("No view along this link");
    case LinkAsker::Flight: return QStringLiteral("No flight along this link");
    case LinkAsker::Profile: break;
    }
    return QStringLiteral("No profile of this link");
}

} // namespace

QString LinkRefusalText(const LinkRefusal& refusal, LinkAsker asker) {
    switch (refusal.kind) {
    case LinkRefusal::Kind::None: return QString();
    case LinkRefusal::Kind::NoUnit: return subject(asker) + QStringLiteral(": it has no unit at an end.");
    case LinkRefusal::Kind::SamePlace:
        return subject(asker) + QStringLiteral(": its two units stand at the same place.");
    case LinkRefusal::Kind::EndWithoutGround:
        return subject(asker) + QStringLiteral(", for want of ground at an end:\n") + refusal.endLines;
    case LinkRefusal::Kind::NoGroundBetween:
        return subject(asker) + QStringLiteral(": the elevation data give no ground between its units.");
    case LinkRefusal::Kind::TooShortForMap:
        // A view or a flight looks from one unit toward the other: the
        // direction is there, however short the link.
        if (asker != LinkAsker::Profile) return QString();
        return subject(asker) +
               QStringLiteral(": its units are less than 1.5 map cells apart (a cell is %1 m on this map); "
                              "a map of a smaller area draws it.")
                   .arg(ArgText(int(std::lround(refusal.cell_m))));
    }
    return QString();
}

LinkRefusal RefuseLinkBeforeProfile(std::int16_t unitA, std::int16_t unitB) {
    const network::NetworkState& network = network::state();
    LinkRefusal refusal;
    if (!network.units.contains(unitA) || !network.units.contains(unitB)) {
        refusal.kind = LinkRefusal::Kind::NoUnit;
        return refusal;
    }
    // An end off the map or on a void first: that end has to change
    // whatever the other does.
    const QString noGround = LinkEndsWithoutGround(unitA, unitB, QString());
    if (!noGround.isEmpty()) {
        refusal.kind = LinkRefusal::Kind::EndWithoutGround;
        // The lines under the (empty) first line.
        refusal.endLines = noGround.mid(noGround.indexOf(QLatin1Char('\n')) + 1);
        return refusal;
    }
    const network::UnitRecord& a = network.units[unitA];
    const network::UnitRecord& b = network.units[unitB];
    if (unitA == unitB || (a.latitude_deg == b.latitude_deg && a.longitude_deg == b.longitude_deg))
        refusal.kind = LinkRefusal::Kind::SamePlace;
    return refusal;
}

LinkRefusal RefuseLinkWithoutProfile(std::int16_t unitA, std::int16_t unitB) {
    LinkRefusal refusal;
    refusal.kind = LinkRefusal::Kind::NoGroundBetween;
    const network::NetworkState& network = network::state();
    const terrain::MapState& map = terrain::state();
    if (map.SRTMuse != 0 || !network.units.contains(unitA) || !network.units.contains(unitB)) return refusal;
    const int lastRow = map.elevationGrid.lastRow();
    if (!(map.mapHeader.size > 0) || lastRow < 1) return refusal;
    const network::UnitRecord& a = network.units[unitA];
    const network::UnitRecord& b = network.units[unitB];
    const auto pa = MapGridSpotOf(a.longitude_deg, a.latitude_deg);
    const auto pb = MapGridSpotOf(b.longitude_deg, b.latitude_deg);
    if (!pa || !pb) return refusal;
    // The grid builder's own count: one interval per cell, halves to even.
    const double cells = std::hypot(pb->column - pa->column, pb->row - pa->row);
    if (std::nearbyint(cells) > 1) return refusal;
    refusal.kind = LinkRefusal::Kind::TooShortForMap;
    refusal.cell_m = double(map.mapHeader.size) * 1000.0 / lastRow;
    return refusal;
}

} // namespace radiolink
