#pragma once
// Number texts of the unit exchange formats, and a unit's position on the
// clipboard: copied as "latitude TAB longitude TAB elevation CR LF" in the
// user's number format, pasted back from that form or from a KML placemark
// fragment copied out of a globe viewer.
#include "network/NetworkModel.h"

#include <QString>

namespace network {

// At most 7 significant digits of a single-precision value, shortest form,
// with the user's decimal separator (a comma in some locales).
QString UnitNumberText(float value);
// The same digits with "." whatever the locale.
QString PointNumberText(float value);
// A colour value in upper-case hexadecimal without leading zeros
// (white FFFFFF, black 0).
QString ColourText(std::int32_t colour);

// The clipboard line of a unit's position.
QString UnitPositionText(const UnitRecord& unit);

// What a pasted text gives. Numbers are texts in the user's number format,
// as the units window's boxes take them.
struct PastedPosition {
    bool usable = false;        // false: the paste changes nothing
    bool fromPlacemark = false;
    QString latitude;
    QString longitude;
    QString elevation;          // the third field as pasted, or the altitude
    QString name;               // the placemark's name; "" when it has none
};

// Reads the clipboard text. A text holding "<placemark" (any letter case) is
// read as a placemark fragment: its name and its coordinates "lon,lat[,alt]".
// A fragment whose placemark, name or coordinates element is not closed, or
// that has no coordinates, is not usable. Any other text is read as the TAB
// form: fields separated by TAB (CR and LF skipped), latitude, longitude and
// elevation; a text without a TAB is not usable.
PastedPosition ParsePastedPosition(const QString& clipboard);

} // namespace network
