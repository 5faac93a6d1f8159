/*
 * Settles what the unit markers look like from plain values alone, without touching a window or
 * keeping state between calls. A drawing call first fixes its unit range and painting flags, then
 * filters units by enabled bit and net membership and pictures by type and source. For each
 * remaining unit, the style byte, name, coverage value and icon number give the label's place and
 * text, its boldness and the icon.
 */
#include "overlays/UnitMarkerRules.h"

#include "pictures/PictureVariables.h"

#include <algorithm>
#include <cmath>

namespace overlays {

namespace {

constexpr std::uint8_t kTransparentBit = 0x01;
constexpr std::uint8_t kNoLabelBit = 0x80;
// Style 0x05 has bit 0 set, so it is transparent, and (5 >> 1) & 7 is 2, so the label ends at the
// unit.
constexpr int kPlacementShift = 1;
constexpr int kPlacementMask = 7;
constexpr int kPlacementCentred = 0;
constexpr int kPlacementEndsAtUnit = 2;

} // namespace

MarkerPainting MarkerPaintingFor(int mode, bool aprsDisplay) {
    MarkerPainting p;
    const bool painting = mode == UnitDrawMode::Paint || mode == UnitDrawMode::Repaint;
    p.clearLayers = mode == UnitDrawMode::Repaint;
    p.paintIcon = painting;
    p.paintCrossBoxText = painting && !aprsDisplay;
    p.paintTraceDot = mode == UnitDrawMode::Trace;
    return p;
}

bool IsStereoSource(const QString& source) {
    return source.startsWith(QLatin1String("stereo"), Qt::CaseInsensitive);
}

bool CarriesUnitMarkers(std::int16_t pictype, const QString& source) {
    return (pictype == PicType::NorthUpMap || pictype == PicType::Calibrated) && !IsStereoSource(source);
}

UnitRange UnitRangeFor(int unit, int unitCount) {
    if (unit >= 1 && unit <= unitCount) return {unit, unit};
    // An empty table gives {1, 0}, so a loop from first to last runs no turn.
    return {1, unitCount};
}

bool UnitEnabled(const network::UnitRecord& unit) { return (unit.flags & network::kUnitEnabled) != 0; }

bool UnitHasPosition(const network::UnitRecord& unit) {
    // One non-zero coordinate is enough, so a unit on the equator or the Greenwich meridian still
    // has a position.
    return unit.longitude_deg != 0 || unit.latitude_deg != 0;
}

bool MemberOfVisibleNet(const network::NetworkTables& tables, int unit) {
    // Nets count from 1, and the first visible net that has the unit ends the search.
    for (int net = 1; net <= tables.nets.count(); ++net) {
        if (tables.nets[net].topology <= 255) continue;
        const std::uint8_t* membership = tables.membership.at(net, unit);
        if (membership && (*membership & network::kMemberBit)) return true;
    }
    return false;
}

bool UnitShown(const network::NetworkTables& tables, int unit, bool singleUnitCall, bool showIfMember) {
    const network::UnitRecord* record = tables.units.at(unit);
    // The record is tested before its flags are read, so a unit outside the table is simply not
    // shown.
    if (!record || unit < 1 || !UnitEnabled(*record)) return false;
    if (!showIfMember || singleUnitCall) return true;
    return MemberOfVisibleNet(tables, unit);
}

LabelPlacement LabelPlacementOf(std::uint8_t style) {
    switch ((style >> kPlacementShift) & kPlacementMask) {
    case kPlacementCentred: return LabelPlacement::Centred;
    case kPlacementEndsAtUnit: return LabelPlacement::EndsAtUnit;
    default: return LabelPlacement::StartsAtUnit;
    }
}

bool LabelTransparent(std::uint8_t style) { return (style & kTransparentBit) != 0; }

bool LabelSuppressed(std::uint8_t style) { return (style & kNoLabelBit) != 0; }

int LabelLeft(LabelPlacement placement, int x_px, int width_px) {
    // For x 100 and width 15, centred gives 93, ending at the unit 85, starting there 100.
    switch (placement) {
    // Integer halving rounds toward zero; the label and its painted copy
    // share this one value, so they still match.
    case LabelPlacement::Centred: return x_px - width_px / 2;
    case LabelPlacement::EndsAtUnit: return x_px - width_px;
    case LabelPlacement::StartsAtUnit: break;
    }
    return x_px;
}

QString UnitCaption(const network::UnitRecord& unit) {
    if (LabelSuppressed(unit.labelStyle)) return QString();
    return unit.name.trimmed() + QLatin1Char(' ');
}

bool UnitTicked(const network::UnitExtra& extra) {
    // Under the default rounding mode halves go to the even neighbour: 2.6 becomes 3 and is
    // ticked, 2.5 becomes 2 and is not.
    const double whole = std::nearbyint(double(extra.coverageBits));
    // Odd whole numbers have bit 0 set (two's complement for negative ones
    // too); fmod keeps values beyond any integer type defined.
    return std::isfinite(whole) && std::fmod(whole, 2.0) != 0;
}

int UnitIconIndex(int iconNumber, int iconCount) {
    if (iconNumber <= 0 || iconCount <= 0) return -1;
    // With 5 icons, number 1 gives index 0 and number 9 gives 4.
    return std::min(iconCount - 1, iconNumber - 1);
}

} // namespace overlays
