#pragma once
// One frame of the APRS link read as a station report: an AGWPE monitor
// frame (36-byte header, then the monitor text) or a TNC2 line as APRS-IS
// servers send them ("CALL>DEST,PATH:info"). Pure: nothing is moved,
// recorded or drawn here (see AprsStations.h).
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace live {

// Icon numbers a report may give.
inline constexpr std::int16_t kIconUnchanged = -1;   // leave the stored icon
inline constexpr std::int16_t kIconDigipeater = 22;   // "-S" calls, "#" symbols

struct AprsReport {
    bool dropped = true;        // no valid source call: nothing to show or record
    bool agwpe = false;         // read as an AGWPE monitor frame
    QString call;               // source call (after the "-S" rule)
    QByteArray destination;
    QString headerText;         // "VL:CALL to DEST Via PATH" or the AGWPE header line
    QByteArray info;            // information field, its final CR included
    bool hasPosition = false;   // a position was found (plain, Mic-E, compressed)
    bool positionMissing = false;   // no position form at all: shown, not recorded
    float latitude_deg = 0;
    float longitude_deg = 0;
    std::int16_t icon = 0;
    QString status;             // the status line text
};

// A call sign as stations send them: letters, digits and "-" (the SSID).
// Anything else is line noise or a flood, never a station to list.
bool IsAprsCallSign(const QByteArray& call);

// The frame as it stands in the link's assembly buffer, from its first byte
// (the one after the previous frame's end) to the CR that ended it.
AprsReport ParseAprsFrame(const QByteArray& frame);

// The unit icon of an APRS symbol (table character, code character); an
// empty code gives 0.
std::int16_t AprsSymbolIcon(char table, char code);
// The unit icon of a raw NMEA report by its SSID (the text after the call's
// first "-"); a call without "-" gives 0.
std::int16_t AprsSsidIcon(const QString& call);

// Whether a frame is an AGWPE monitor frame: "U" or "T" data kind, reserved
// header bytes zero and the header's data length matching the bytes that
// follow (give or take the frame end).
bool IsAgwpeMonitorFrame(const QByteArray& frame);

} // namespace live
