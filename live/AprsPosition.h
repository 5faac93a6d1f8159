#pragma once
// The two APRS position forms that do not spell latitude and longitude out:
// the base-91 compressed group and Mic-E (latitude in the destination call,
// longitude in the first information bytes). Characters are counted from 1
// and read as bytes.
#include <QByteArray>

namespace live {

// The 12-character compressed group (symbol table, 4 latitude and 4
// longitude characters, symbol code, course/speed) when the information
// text holds a compressed position, else empty. A group with a position
// character outside the printable base-91 range "!".."|" gives none.
QByteArray DecodeAprsCompressed(const QByteArray& info, float& lat_deg, float& lon_deg);

// True when the report is Mic-E and its position was computed; lat_deg and
// lon_deg are left as they were otherwise. Longitude bytes below 28 are
// outside the format and give no position.
bool DecodeMicE(const QByteArray& destination, const QByteArray& info, float& lat_deg, float& lon_deg);

} // namespace live
