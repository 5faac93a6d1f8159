#pragma once
// Live positions: units moved by a GPS receiver, by other stations over the
// UDP position channel and by APRS stations. This is the part the start-up,
// the poll timer and the exit reach: the settings of the live sources and
// the calls that open and close them.
//
// The GPS receiver, the GPS log and the UDP position channel live in
// LiveSources.h, the APRS link in AprsLink.h. EnablePollTimer and StopPollTimerAndWinsock start and stop the
// main window's 200 ms tick.
#include <QString>

#include <cstdint>
#include <functional>

namespace live {

// GPSstatus bit: play a recorded GPS log back. Never resumed at start-up.
inline constexpr std::int32_t kGpsPlaybackBit = 0x2;

struct LiveSettings {
    std::int32_t GPSstatus = 0;                          // flag word of the live sources
    std::int16_t GPSserial = 1;                          // serial port number
    QString GPSdevice;                                   // serial device by name; wins over GPSserial
    QString GPSaccept;                                   // accepted channel senders, empty = any
    std::int32_t GPSspeed = 4800;                        // baud (38400 and up too)
    std::int16_t GPSunit = 0;                            // my unit, 0 none
    QString GPSlog = QStringLiteral("GPS.TXT");          // GPS log file
    QString GPSudp = QStringLiteral("231.31.31.31");     // group address of the position channel
    std::int32_t GPSport = 3500;                         // its UDP port
    std::int16_t GPSTTL = 1;                             // multicast time-to-live
    float GPStx_s = 60;                                  // between two sends of my position
    float GPSdraw_s = 10;                                // between two redraws of moved units
    float GPSplay_s = 2;                                 // between two play-back reads
    QString LocalGPSHost = QStringLiteral("127.0.0.1");  // NMEA server of a GPS over TCP
    std::int32_t LocalGPSport = 2222;
    QString AprsHost = QStringLiteral("127.0.0.1");      // packet node or APRS-IS server
    std::int32_t AprsPort = 8000;
    std::int16_t AprsMode = 2;                           // 1 link enabled, 2 path drawing
    std::int16_t AprsMinUnit = 10;                       // first unit APRS stations may take
    std::int16_t AprsFilter = 1;                         // drop stations off the map, send the range filter
    QString APRSserverFilter;                            // server filter text
    std::int16_t AprsLog = 0;                            // record every station heard
};

LiveSettings& settings();

// PositionsChanged: set when a unit moved (placed on a picture, received);
// the poll timer redraws the networks when it is set and clears it.
bool& PositionsChanged();

// Starts the main window's poll timer (200 ms).
// The main window's poll timer, switched on (true) and off; the main window
// sets it when it is created.
struct PollTimerSwitch {
    std::function<void(bool on)> run;
};
PollTimerSwitch& pollTimerSwitch();

void EnablePollTimer();
// Closes the live sources, then opens those GPSstatus enables.
void StartGps();
// Connects the APRS link when AprsMode enables it (AprsLink.h).
void ConnectPacketNode();
// Exit: closes the GPS serial port, the sockets, and stops the poll timer.
void CloseGpsSerialPort();
void CloseGpsSockets();
void StopPollTimerAndWinsock();

} // namespace live
