#include "live/LiveSources.h"

#include "core/ArgText.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "live/AprsText.h"
#include "live/ChannelLog.h"
#include "live/LivePositions.h"
#include "live/NmeaSentence.h"
#include "live/PositionDatagram.h"
#include "live/SocketBacklog.h"
#include "network/NetworkModel.h"
#include "network/UnitPositionCheck.h"
#include "platform/OpenForReading.h"
#include "platform/FileKind.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapGridLookup.h"
#include "platform/SafeFileWrite.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

namespace live {

namespace {

constexpr double kActivity_s = 1.0;      // a light stays bright this long on activity
constexpr double kNoFixActivity_s = 0.2; // ... and this long for a sentence without a position
constexpr int kMinSerialSpeed = 4800;
constexpr int kMaxSerialSpeed = 921600;
constexpr int kDrawMove = 1;             // DrawUnits: clear and paint
constexpr int kDrawTrace = 2;            // DrawUnits: leave a trace

void light(Light l, LightColour c) {
    if (liveHooks().fillLight) liveHooks().fillLight(l, c);
}
void showLight(Light l, bool visible) {
    if (liveHooks().showLight) liveHooks().showLight(l, visible);
}
void bright(Light l, double seconds, bool onlyWhenLater = false) {
    light(l, LightColour::Bright);
    if (liveHooks().dimAfter) liveHooks().dimAfter(l, seconds, onlyWhenLater);
}

std::int32_t status() { return settings().GPSstatus; }

// Moves a unit of the table to a received or measured position; false when
// the position is the one stored. A locked unit stays where it is.
bool moveUnit(int unit, float lon_deg, float lat_deg) {
    network::UnitRecord& u = network::state().units[unit];
    if (u.locked == network::kUnitLocked) return false;
    // A garbled fix or datagram that still parsed must not place a unit
    // where no network file could keep it.
    if (!network::IsValidUnitPosition(lat_deg, lon_deg)) return false;
    if (u.longitude_deg == lon_deg && u.latitude_deg == lat_deg) return false;
    u.longitude_deg = lon_deg;
    u.latitude_deg = lat_deg;
    // The map's ground where it holds some: a void or the map's fill is no
    // ground to stand a unit on, so the unit keeps the elevation it had.
    if (const std::optional<float> ground_m = MapGroundWithReason(lon_deg, lat_deg).elevation_m;
        ground_m && network::IsValidUnitElevation(*ground_m))
        u.elevation_m = *ground_m;
    PositionsChanged() = true;
    return true;
}

QString localClock() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

void closeGpsFile() {
    if (runtime().gpsFile) runtime().gpsFile->close();
    runtime().gpsFile.reset();
    runtime().gpsRecordPath.clear();
}

void appendGpsLog(const QByteArray& line) {
    if (!runtime().gpsRecordPath.isEmpty()) platform::AppendToFile(runtime().gpsRecordPath, line + "\r\n");
}

void nmeaConnectionFailed(const QString& text) {
    LiveRuntime& rt = runtime();
    rt.nmeaConnected = false;
    if (rt.connectTimer) rt.connectTimer->stop();
    if (rt.nmeaSocket) rt.nmeaSocket->abort();
    SetStatusText(text);
    light(Light::Gps, LightColour::DarkRed);
}

} // namespace

LiveHooks& liveHooks() {
    static LiveHooks hooks;
    return hooks;
}

LiveRuntime& runtime() {
    static LiveRuntime rt;
    return rt;
}

QString GpsLogPath(const QString& gpsLog, const QString& programFolder) {
    if (!DirectoryOf(gpsLog).isEmpty()) return gpsLog;
    return programFolder + u'/' + gpsLog;
}

QString SerialDeviceName(const QString& device, int port) {
    if (!device.trimmed().isEmpty()) return device.trimmed();
    return QStringLiteral("/dev/ttyUSB%1").arg(port - 1);
}

bool IsSerialSpeed(int speed_bps) { return speed_bps >= kMinSerialSpeed && speed_bps <= kMaxSerialSpeed; }

namespace {

// The device opened for reading at the receiver's line settings; on
// failure the reason in `error` and nothing.
std::unique_ptr<QSerialPort> openSerialDevice(const QString& name, int speed_bps, QString& error) {
    auto serial = std::make_unique<QSerialPort>(name);
    if (!serial->open(QIODevice::ReadOnly)) {
        // A terminal call refused by the device ("Inappropriate ioctl for
        // device") means it is no serial port at all.
        error = serial->error() == QSerialPort::UnsupportedOperationError
                    ? QStringLiteral("The GPS receiver device %1 is a character device but not a serial port").arg(name)
                    : QStringLiteral("GPS serial port %1: %2").arg(name, serial->errorString());
        return nullptr;
    }
    // A receiver unplugged or a line that fails while open: the port is
    // closed, its light stays dark red and the poll waits for the device.
    QSerialPort* opened = serial.get();
    QObject::connect(opened, &QSerialPort::errorOccurred, opened, [opened, name](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !opened->isOpen()) return;
        // What the system says then ("Inappropriate ioctl for device") tells
        // the user nothing about a receiver that was pulled out.
        const QString text = QStringLiteral("The GPS receiver on %1 went away; waiting for it to come back").arg(name);
        SetStatusText(text);
        opened->close();
        light(Light::Gps, LightColour::DarkRed);
        LiveRuntime& rt = runtime();
        if (rt.serialPort.get() != opened) return;
        rt.serialGone = true;
        rt.serialSaid = text;
        rt.serialRetry.start();
    });
    const bool lineSet = serial->setBaudRate(speed_bps) && serial->setDataBits(QSerialPort::Data8) &&
                         serial->setParity(QSerialPort::NoParity) && serial->setStopBits(QSerialPort::OneStop) &&
                         serial->setFlowControl(QSerialPort::NoFlowControl);
    if (lineSet && liveHooks().dimAfter) liveHooks().dimAfter(Light::Gps, kActivity_s, false);
    return serial;
}

// The status line of the receiver waited for, said once for each change
// of what its device is, so that a poll every second stays quiet.
void sayAboutReceiver(const QString& text) {
    LiveRuntime& rt = runtime();
    if (text == rt.serialSaid) return;
    rt.serialSaid = text;
    SetStatusText(text);
}

// Opens the receiver waited for when its device is a serial port now; else
// says what the device is, when that changed. Nothing is opened that is
// not a character device: a pipe would be read as if it were the receiver.
void lookForReceiver() {
    LiveRuntime& rt = runtime();
    const QString& device = rt.serialDevice;
    // The device as the settings name it: a by-id or other symbolic link
    // is followed afresh to wherever the receiver shows up now.
    if (const QString notSerial = GpsDeviceKindText(device); !notSerial.isEmpty()) {
        sayAboutReceiver(notSerial);
        return;
    }
    QString reason;
    const platform::PathKind kind = platform::KindOfPath(device, &reason);
    if (kind == platform::PathKind::Missing) {
        sayAboutReceiver(rt.serialWasOpen
                             ? QStringLiteral("The GPS receiver on %1 went away; waiting for it to come back").arg(device)
                             : QStringLiteral("The GPS receiver on %1 is not there; waiting for it to be plugged in")
                                   .arg(device));
        return;
    }
    if (kind == platform::PathKind::Unreadable) {
        sayAboutReceiver(QStringLiteral("GPS serial port %1: %2").arg(device, reason));
        return;
    }
    QString error;
    std::unique_ptr<QSerialPort> serial = openSerialDevice(device, rt.serialSpeed_bps, error);
    if (!serial) {
        // There, but not ready yet (its permissions are set a moment after
        // it shows): said once, tried again at the next look.
        sayAboutReceiver(error);
        return;
    }
    rt.serialGone = false;
    rt.serialPort = std::move(serial);
    rt.nmea = NmeaAssembly{};
    sayAboutReceiver(rt.serialWasOpen ? QStringLiteral("The GPS receiver on %1 is back").arg(device)
                                      : QStringLiteral("The GPS receiver on %1 is connected").arg(device));
    rt.serialWasOpen = true;
}

// The poll's look for the receiver waited for, at most once every
// kSerialRetry_ms.
void lookForReceiverNow() {
    LiveRuntime& rt = runtime();
    if (!rt.serialGone) return;
    if (rt.serialRetry.isValid() && !rt.serialRetry.hasExpired(kSerialRetry_ms)) return;
    rt.serialRetry.start();
    lookForReceiver();
}

} // namespace

QString GpsDeviceKindText(const QString& device) {
    const platform::PathKind kind = platform::KindOfPath(device);
    switch (kind) {
    case platform::PathKind::Missing:
    case platform::PathKind::Unreadable:
    case platform::PathKind::CharacterDevice: return {};
    default: break;
    }
    return QStringLiteral("The GPS receiver device %1 is not a serial port but %2")
        .arg(device, platform::PathKindWords(kind));
}

void OpenGpsSerialPort(int port, int speed_bps) {
    LiveRuntime& rt = runtime();
    if (rt.serialPort) CloseGpsSerialPort();
    showLight(Light::Gps, true);
    light(Light::Gps, LightColour::DarkRed);
    const QString& device = settings().GPSdevice;
    if ((device.trimmed().isEmpty() && (port < 1 || port > 256)) || !IsSerialSpeed(speed_bps)) return;
    rt.serialDevice = SerialDeviceName(device, port);
    rt.serialSpeed_bps = speed_bps;
    rt.serialWasOpen = false;
    rt.serialSaid.clear();
    // Whatever the device is now, the look says it and opens what it can;
    // what it cannot open yet, the poll keeps looking for.
    rt.serialGone = true;
    rt.serialRetry.start();
    lookForReceiver();
}

void CloseGpsSerialPort() {
    light(Light::Gps, LightColour::DarkRed);
    if (runtime().serialPort) runtime().serialPort->close();
    runtime().serialPort.reset();
    runtime().serialGone = false;
    runtime().serialSaid.clear();
    showLight(Light::Gps, false);
}

void ConnectLocalGpsTcp() {
    LiveRuntime& rt = runtime();
    if (rt.nmeaSocket) rt.nmeaSocket->abort();
    rt.nmeaSocket.reset();
    rt.nmeaConnected = false;
    showLight(Light::Gps, true);
    light(Light::Gps, LightColour::DarkRed);
    const QString address = ResolveHostName(settings().LocalGPSHost);
    // A port outside the ports' range is never one it would wrap to.
    if (address.isEmpty() || settings().LocalGPSport < 1 || settings().LocalGPSport > 65535) {
        SetStatusText(QStringLiteral("GPS connexion error"));
        return;
    }
    rt.nmeaSocket = std::make_unique<QTcpSocket>();
    rt.connectTimer = std::make_unique<QTimer>();
    rt.connectTimer->setSingleShot(true);
    rt.nmea = NmeaAssembly{};
    rt.nmeaDropped_bytes = 0;
    QTcpSocket* socket = rt.nmeaSocket.get();
    socket->setReadBufferSize(kNmeaReadBuffer_bytes);
    // The connect runs in the background: a silent or far host must not
    // hold the window, so it gets a time limit instead.
    QObject::connect(rt.connectTimer.get(), &QTimer::timeout, socket,
                     [] { nmeaConnectionFailed(QStringLiteral("GPS connexion error")); });
    QObject::connect(socket, &QTcpSocket::connected, socket, [] {
        runtime().connectTimer->stop();
        runtime().nmeaConnected = true;
        if (liveHooks().dimAfter) liveHooks().dimAfter(Light::Gps, kActivity_s, false);
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError || runtime().nmeaConnected) {
            // Sentences the server sent before it closed are still taken by
            // the poll, which then reports the close.
            if (socket->bytesAvailable() > 0) return;
            nmeaConnectionFailed(QStringLiteral("GPS connexion closed"));
        } else {
            nmeaConnectionFailed(QStringLiteral("GPS connexion error"));
        }
    });
    socket->connectToHost(QHostAddress(address), quint16(settings().LocalGPSport), QIODevice::ReadOnly);
    rt.connectTimer->start(kGpsConnectTimeout_ms);
}

void OpenMulticastChannel() {
    CloseGpsSockets();
    const LiveSettings& s = settings();
    const ChannelOpenResult r = runtime().channel.open({s.GPSudp, s.GPSport, s.GPSTTL}, [](const QString& text) {
        SetStatusText(text);
        if (liveHooks().letWindowsRun) liveHooks().letWindowsRun();
    });
    SetStatusText(r.status);
    if (!r.open) return;
    if (s.GPSstatus & (GpsBit::SendMine | GpsBit::Channel)) {
        showLight(Light::Tx, true);
        bright(Light::Tx, kActivity_s);
    }
    if (runtime().aprsSocketOpen || (s.GPSstatus & GpsBit::Channel)) {
        showLight(Light::Rx, true);
        bright(Light::Rx, kActivity_s);
    }
}

void CloseGpsSockets() {
    LiveRuntime& rt = runtime();
    light(Light::Tx, LightColour::DarkRed);
    light(Light::Rx, LightColour::DarkRed);
    rt.channel.close();
    showLight(Light::Tx, false);
    if (!rt.aprsSocketOpen) showLight(Light::Rx, false);
    if (rt.connectTimer) rt.connectTimer->stop();
    if (rt.nmeaSocket) rt.nmeaSocket->abort();
    rt.nmeaSocket.reset();
    rt.nmeaConnected = false;
}

void StartGps() {
    closeGpsFile();
    CloseGpsSerialPort();
    CloseGpsSockets();
    const LiveSettings& s = settings();
    const QString path = GpsLogPath(s.GPSlog, platform::ProgramFolder());
    if (s.GPSstatus & GpsBit::Playback) {
        auto file = std::make_unique<QFile>();
        if (platform::OpenForReading(path, *file).isEmpty()) runtime().gpsFile = std::move(file);
    } else {
        if (s.GPSstatus & (GpsBit::SendMine | GpsBit::Channel)) OpenMulticastChannel();
        if (s.GPSstatus & GpsBit::LocalGps) {
            if (s.GPSstatus & GpsBit::TcpServer)
                ConnectLocalGpsTcp();
            else
                OpenGpsSerialPort(s.GPSserial, s.GPSspeed);
        }
        if (s.GPSstatus & GpsBit::Record) {
            const QDateTime now = QDateTime::currentDateTime();
            const QLocale locale;
            const QByteArray start = (QStringLiteral("Start log ") + locale.toString(now.time(), QLocale::ShortFormat) +
                                      u' ' + locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("\r\n"))
                                         .toLatin1();
            QString why;
            if (platform::AppendToFile(path, start, &why))
                runtime().gpsRecordPath = path;
            else
                SetStatusText(QStringLiteral("Cannot write the GPS log %1").arg(why));
        }
    }
    if (liveHooks().resetSchedule) liveHooks().resetSchedule();
}

bool PollGpsInput() {
    const std::int32_t st = status();
    if (!(st & GpsBit::LocalGps)) return false;
    LiveRuntime& rt = runtime();
    QByteArray bytes;
    bool shareTaken = false;
    if (st & GpsBit::TcpServer) {
        if (rt.nmeaSocket && rt.nmeaSocket->bytesAvailable() > 0) {
            bytes = rt.nmeaSocket->read(kNmeaBytesPerPoll);
            shareTaken = bytes.size() >= kNmeaBytesPerPoll;
        } else if (rt.nmeaSocket && rt.nmeaConnected && rt.nmeaSocket->state() != QAbstractSocket::ConnectedState) {
            nmeaConnectionFailed(QStringLiteral("GPS connexion closed"));   // everything it sent is taken
        }
    } else if (rt.serialPort || rt.serialGone) {
        lookForReceiverNow();
        if (rt.serialPort && rt.serialPort->isOpen() && rt.serialPort->bytesAvailable() > 0)
            bytes = rt.serialPort->readAll();
    }
    if (bytes.isEmpty()) return false;
    const bool verify = (st & GpsBit::VerifyChecksum) != 0;
    const auto take = [st](const QByteArray& sentence) {
        QString text = QString::fromLatin1(sentence);
        if (ParseNmeaSentence(text)) {
            bright(Light::Gps, kActivity_s);
            if (st & GpsBit::Record) appendGpsLog(sentence);
        } else {
            bright(Light::Gps, kNoFixActivity_s, true);
        }
    };
    bool taken = FeedNmeaBytes(rt.nmea, bytes, verify, take);
    if (shareTaken && rt.nmeaSocket) {
        // The server sends faster than a receiver can: what waits beyond
        // this tick's share goes, with the sentence it cut, all but its
        // newest bytes.
        QByteArray newest;
        const qint64 dropped =
            DropSocketBacklog(*rt.nmeaSocket, kNmeaDroppedPerPoll_bytes, &newest, kNmeaKeptAfterDrop_bytes);
        if (dropped > 0) {
            rt.nmea = NmeaAssembly{};
            rt.nmeaDropped_bytes += dropped;
            SetStatusText(QStringLiteral("GPS connexion: %1 bytes dropped since it opened, more than the link "
                                         "takes in a poll (%2 bytes)")
                              .arg(ArgText(rt.nmeaDropped_bytes), ArgText(kNmeaBytesPerPoll)));
        }
        // A fresh assembly starts at the first "$" among them.
        if (FeedNmeaBytes(rt.nmea, newest, verify, take)) taken = true;
    }
    return taken;
}

bool ParseNmeaSentence(QString& sentence) {
    const auto fix = ParseNmeaFix(sentence, (status() & GpsBit::FromGga) != 0);
    if (!fix) return false;
    if (!fix->utcTime.isEmpty()) runtime().LastGpsTime = fix->utcTime;
    const int unit = settings().GPSunit;
    if (unit > 0 && network::state().units.contains(unit)) {
        moveUnit(unit, fix->longitude_deg, fix->latitude_deg);
        network::state().units[unit].flags |= network::kUnitEnabled;
    }
    SetStatusText(fix->statusText);
    return true;
}

bool SenderAccepted(const QString& acceptList, quint32 senderIPv4) {
    const QStringList entries = acceptList.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    if (entries.isEmpty()) return true;
    for (const QString& e : entries) {
        bool ok = false;
        if (QHostAddress(e).toIPv4Address(&ok) == senderIPv4 && ok) return true;
    }
    return false;
}

bool PollMulticast() {
    auto datagram = runtime().channel.receive();
    if (!datagram || datagram->bytes.isEmpty() || !(status() & GpsBit::Channel)) return false;
    const LiveSettings& s = settings();
    QString line = ReceivedLine(datagram->bytes, runtime().LastGpsTime, datagram->senderIPv4, QTime::currentTime());
    if (!datagram->bytes.startsWith('$')) {
        const auto position = datagram->cut ? std::nullopt : ParsePositionDatagram(datagram->bytes);
        const auto& units = network::state().units;
        const bool apply = position && position->unit != s.GPSunit && units.contains(position->unit) &&
                           SenderAccepted(s.GPSaccept, datagram->senderIPv4) &&
                           units[position->unit].locked != network::kUnitLocked;
        if (!apply) {
            line += u'*';
        } else {
            const int unit = position->unit;
            network::state().units[unit].name.set(position->name);
            if (moveUnit(unit, position->longitude_deg, position->latitude_deg) && StopAsked() &&
                !(s.GPSstatus & GpsBit::RedrawPeriodically))
                if (liveHooks().drawUnits) liveHooks().drawUnits(unit, kDrawMove);
            network::state().units[unit].flags |= network::kUnitEnabled;
            const qsizetype bracket = line.indexOf(u'[', 52);
            if (!runtime().MulticastMonitorOpen && bracket >= 0)
                SetStatusText(QStringLiteral("UDP Rx ") + line.mid(bracket, 17) + localClock());
            line += u' ';
        }
    }
    bright(Light::Rx, kActivity_s);
    LogMulticastLine(line);
    return true;
}

void SendUnitPosition(int unit) {
    if (!runtime().channel.isOpen() || !network::state().units.contains(unit)) return;
    const network::UnitRecord& u = network::state().units[unit];
    runtime().channel.send(BuildPositionDatagram(unit, u.longitude_deg, u.latitude_deg, u.name.text(),
                                                 runtime().LastGpsTime));
    bright(Light::Tx, kActivity_s);
}

void LogMulticastLine(const QString& line) {
    if (runtime().MulticastMonitorOpen && liveHooks().monitorChange) {
        QString shown = line;
        shown.replace(u'\t', u' ');
        // The line came from another machine: nothing in it may act on the
        // monitor's text.
        liveHooks().monitorChange(int(std::lround(LeadingNumber(line.left(4)))), InertAirText(shown) + u' ');
    }
    if (status() & GpsBit::RecordChannel) {
        const LiveSettings& s = settings();
        const auto& units = network::state().units;
        const QString myName = s.GPSunit > 0 && units.contains(s.GPSunit) ? units[s.GPSunit].name.trimmed() : QString();
        AppendChannelLogLine(ChannelLogPath(platform::ProgramFolder(), myName, QDate::currentDate()), line);
    }
}

void ReadMulticastLog(const QString& path) {
    BeginTask(1);
    taskState().ProgressTotal = 100;
    double lastReport_s = -1;
    QElapsedTimer clock;
    clock.start();
    ReplayHooks hooks;
    hooks.move = [](const ReplayedPosition& p) {
        if (!network::state().units.contains(p.unit)) return;
        moveUnit(p.unit, p.longitude_deg, p.latitude_deg);
        if (liveHooks().drawUnits) liveHooks().drawUnits(p.unit, kDrawTrace);
    };
    hooks.progress = [&](double fraction) {
        LetWindowsCatchUp();
        if (StopAsked()) return false;
        const double now_s = double(clock.elapsed()) / 1000;
        if (lastReport_s < 0 || now_s - lastReport_s > 1) {
            SetProgress(fraction * 100);
            lastReport_s = now_s;
        }
        return true;
    };
    ReplayChannelLog(path, hooks);
    EndTask();
}

QIODevice* PlaybackFile() {
    QFile* f = runtime().gpsFile.get();
    return f && f->isOpen() && f->isReadable() && (status() & GpsBit::Playback) ? f : nullptr;
}

void EndPlayback() {
    settings().GPSstatus &= ~GpsBit::Playback;
    closeGpsFile();
}

} // namespace live
