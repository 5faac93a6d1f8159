#pragma once
// The live sources themselves: the GPS receiver (serial device or NMEA TCP
// server), the GPS log and its play-back, and the UDP position channel. The
// poll timer calls PollGpsInput, ParseNmeaSentence (play-back),
// PollMulticast and SendUnitPosition; StartGps opens what GPSstatus selects.
// Nothing here waits: sockets and the serial port are read only as far as
// bytes are waiting, and the TCP connect finishes (or fails) in the
// background.
#include "live/NmeaAssembly.h"
#include "live/PositionChannel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

class QSerialPort;
class QTcpSocket;
class QTimer;

namespace live {

// GPSstatus bits.
namespace GpsBit {
inline constexpr std::int32_t Record = 0x1;
inline constexpr std::int32_t Playback = 0x2;
inline constexpr std::int32_t LocalGps = 0x4;
inline constexpr std::int32_t SendMine = 0x8;
inline constexpr std::int32_t Channel = 0x10;
inline constexpr std::int32_t RedrawPeriodically = 0x20;
inline constexpr std::int32_t VerifyChecksum = 0x80;
inline constexpr std::int32_t Trace = 0x100;
inline constexpr std::int32_t RecordChannel = 0x200;
inline constexpr std::int32_t FromGga = 0x400;
inline constexpr std::int32_t TcpServer = 0x800;
} // namespace GpsBit

enum class Light : int { Gps = 0, Tx = 1, Rx = 2 };
enum class LightColour { DarkRed, Bright, Dim };

// What the live sources need from the main window (lights and their
// timers, the channel monitor). Unset entries do nothing.
struct LiveHooks {
    std::function<void(Light, bool visible)> showLight;       // light and its caption
    std::function<void(Light, LightColour)> fillLight;
    // The light goes back to dim after this many seconds (LedOffTime);
    // onlyWhenLater: keep a later time already pending.
    std::function<void(Light, double seconds, bool onlyWhenLater)> dimAfter;
    std::function<void(int row, const QString& text)> monitorChange;   // frmDebug.change
    std::function<void()> letWindowsRun;   // the task control's yield (LetWindowsCatchUp)
    std::function<void()> resetSchedule;   // the three LiveSchedule times to 0
    std::function<void(int unit, int mode)> drawUnits;   // the unit markers on the maps
    std::function<void()> clearMapOverlays;              // a new trace starts on clean maps
};
LiveHooks& liveHooks();

// How long a connect to the NMEA server may take before it counts as failed.
inline constexpr int kGpsConnectTimeout_ms = 5000;
// What the NMEA server link takes in. A receiver sends a few hundred bytes a
// second; a server that floods (one sent 257 MB/s) must not make the link
// hold what it sends: the socket keeps a bounded buffer, a poll tick takes a
// bounded share, and what waits beyond it is dropped, counted on the status
// line (sentences are cut at kNmeaMaxSentence as they are assembled).
inline constexpr qint64 kNmeaReadBuffer_bytes = 64 * 1024;   // held by the socket
inline constexpr qint64 kNmeaBytesPerPoll = 64 * 1024;       // read and assembled per poll tick
inline constexpr qint64 kNmeaDroppedPerPoll_bytes = 64 * 1024 * 1024;
// The newest bytes of a dropped backlog are still assembled: a receiver's
// sentence sent right after a burst is the position that counts.
inline constexpr qint64 kNmeaKeptAfterDrop_bytes = 1024;

struct LiveRuntime {
    PositionChannel channel;
    NmeaAssembly nmea;
    std::unique_ptr<QTcpSocket> nmeaSocket;
    std::unique_ptr<QTimer> connectTimer;
    bool nmeaConnected = false;         // the NMEA server answered; a close from now on is the peer's
    qint64 nmeaDropped_bytes = 0;       // dropped from the NMEA server since the link opened
    std::unique_ptr<QSerialPort> serialPort;
    // A receiver waited for: named in the settings but not there when the
    // input started (a USB receiver plugged in later), or gone while open
    // (unplugged), or whose name stands for something that is no serial
    // port. The poll looks at its device again, at most once every
    // kSerialRetry_ms, and opens it with the same speed once it is a
    // serial port; the status line says what it finds when that changes.
    bool serialGone = false;
    bool serialWasOpen = false;   // it was open once since the input started
    QString serialDevice;   // as the settings name it ("/dev/ttyUSB0", a link)
    int serialSpeed_bps = 0;
    QElapsedTimer serialRetry;
    QString serialSaid;     // what the look last put on the status line
    std::unique_ptr<QFile> gpsFile;     // GPS log being played back
    QString gpsRecordPath;              // GPS log being written (a line added at a time), or ""
    QString LastGpsTime;                // hh:mm:ss of the last fix, "" before the first
    bool MulticastMonitorOpen = false;
    bool aprsSocketOpen = false;        // the APRS link shares the Rx light
};
LiveRuntime& runtime();

// The GPS log path: a name with a folder part as it is, a bare name in the
// program folder.
QString GpsLogPath(const QString& gpsLog, const QString& programFolder);

// The serial device of the receiver. A device named in the settings
// ("/dev/ttyACM0", "/dev/serial/by-id/...") is that device; port number n
// is the n-th USB serial adapter, /dev/ttyUSB<n-1>, where most USB
// receivers show.
// GPSdevice, when set, wins over the port number.
QString SerialDeviceName(const QString& device, int port);
// Speeds the receiver input opens.
bool IsSerialSpeed(int speed_bps);

// How often the poll looks for a receiver that went away.
inline constexpr int kSerialRetry_ms = 1000;

// Opens the receiver's serial device. A receiver that is not there yet
// ("The GPS receiver on /dev/ttyUSB0 is not there; waiting for it to be
// plugged in") or goes away while open (unplugged, its line failing: "The
// GPS receiver on /dev/ttyUSB0 went away; waiting for it to come back") is
// said in plain words on the status line; PollGpsInput then opens the
// device when it is there. A name that stands for no serial port is said
// for what it is (GpsDeviceKindText), at the start and whenever it changes.
void OpenGpsSerialPort(int port, int speed_bps);

// Why the receiver's device `device` cannot be a serial port, in plain
// words, or "" when it may be one (a character device) or is not there:
// "The GPS receiver device /tmp/gps is not a serial port but a pipe (FIFO)".
QString GpsDeviceKindText(const QString& device);
void ConnectLocalGpsTcp();
void OpenMulticastChannel();

bool PollGpsInput();
bool ParseNmeaSentence(QString& sentence);
bool PollMulticast();
// Whether a datagram from this sender is taken: GPSaccept lists the
// accepted IPv4 addresses (blank, "," or ";" between them); empty takes all.
bool SenderAccepted(const QString& acceptList, quint32 senderIPv4);
void SendUnitPosition(int unit);
void LogMulticastLine(const QString& line);
// Replays a channel log as long task 1: moves the units it names, leaving a
// trace, with progress and Stop.
void ReadMulticastLog(const QString& path);

// The play-back file while one is open for reading, else null.
QIODevice* PlaybackFile();
void EndPlayback();

} // namespace live
