#pragma once
// The rules of the unit markers on map pictures, apart from any window:
// which units show, what a drawing mode paints, where a label goes and how
// it looks, and which icon a unit carries. DrawUnits (UnitMarkers.h) applies
// them to the picture windows.
#include "network/NetworkModel.h"

#include <QString>

#include <cstdint>

namespace overlays {

// Drawing modes of DrawUnits.
namespace UnitDrawMode {
inline constexpr int Paint = 0;       // markers painted on the drawing layer too
inline constexpr int Repaint = 1;     // drawing layers cleared first, then as Paint
inline constexpr int Trace = 2;       // nothing painted but a trace dot
inline constexpr int Move = 3;        // the markers move, nothing is painted
} // namespace UnitDrawMode

// What one drawing mode does besides placing the live markers.
struct MarkerPainting {
    bool clearLayers = false;       // every map picture's drawing layer cleared first
    bool paintCrossBoxText = false; // the cross (no icon), the label box and text
    bool paintIcon = false;         // the icon image
    bool paintTraceDot = false;     // a dot of radius 2 at the position
};
// APRS display mode (APRS link on and "Record all"): cross, box and text are
// never painted, the icon still is.
MarkerPainting MarkerPaintingFor(int mode, bool aprsDisplay);

// A stereo picture: its Source begins with "stereo" in any letter case.
bool IsStereoSource(const QString& source);
// The pictures that carry unit markers (map pictures): north-up or
// calibrated (Pictype 1 or 2), not stereo.
bool CarriesUnitMarkers(std::int16_t pictype, const QString& source);

// The units one call covers: the given unit alone when it lies within the
// table (1..unitCount), else every unit.
struct UnitRange {
    int first = 1;
    int last = 0;
    bool single() const { return first == last; }
};
UnitRange UnitRangeFor(int unit, int unitCount);

bool UnitEnabled(const network::UnitRecord& unit);
// Longitude 0 and latitude 0 together mean the unit has no position yet.
bool UnitHasPosition(const network::UnitRecord& unit);
// Member of at least one net shown on the maps (topology word above 255).
bool MemberOfVisibleNet(const network::NetworkTables& tables, int unit);
// The show filter: enabled, and with showIfMember a member of a visible net
// unless the call covers this unit alone.
bool UnitShown(const network::NetworkTables& tables, int unit, bool singleUnitCall, bool showIfMember);

// The label style byte: bit 0 transparent, bits 1-3 placement, bit 7 none.
enum class LabelPlacement {
    Centred,        // placement 0
    EndsAtUnit,     // placement 2: the label lies left of the unit
    StartsAtUnit,   // any other placement: the label lies right of the unit
};
LabelPlacement LabelPlacementOf(std::uint8_t style);
bool LabelTransparent(std::uint8_t style);
bool LabelSuppressed(std::uint8_t style);
// Left edge of a label `width_px` wide for a unit at pixel x.
int LabelLeft(LabelPlacement placement, int x_px, int width_px);

// The label caption: empty with style bit 7, else the trimmed name and one
// blank. A caption that is blank once trimmed shows no label at all.
QString UnitCaption(const network::UnitRecord& unit);

// Ticked units (bit 0 of the coverage option value, taken as a whole
// number) have bold labels.
bool UnitTicked(const network::UnitExtra& extra);

// Index in the icon table of icon number n (0 = no icon: -1). A number past
// the table takes its last icon; an empty table gives -1.
int UnitIconIndex(int iconNumber, int iconCount);

// Pixel sizes of the unit label fonts (7 and 10 points at 96 pixels per
// inch): fixed in pixels so that a label and its painted copy match on any
// screen.
inline constexpr int kSmallUnitFont_px = 9;
inline constexpr int kNormalUnitFont_px = 13;

} // namespace overlays
