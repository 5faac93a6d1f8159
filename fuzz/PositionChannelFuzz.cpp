// Position datagrams and channel log lines on any bytes: a datagram taken as
// a position has a unit of four digits, a latitude within 90 degrees, a
// longitude within 180 and a printable name; the received line never holds
// a control character other than TAB; a replayed line never crashes.
#include "fuzz/FuzzSupport.h"
#include "live/ChannelLog.h"
#include "live/PositionDatagram.h"

#include <QBuffer>
#include <QTime>

#include <cmath>

namespace {

void writeSeeds(const QString& folder) {
    const QByteArray golden = live::BuildPositionDatagram(7, -73.5042f, 45.5f, QStringLiteral("Base"), {});
    fuzz::WriteSeed(folder, QStringLiteral("golden.bin"), golden);
    fuzz::WriteSeed(folder, QStringLiteral("log.txt"),
                    (live::ReceivedLine(golden, {}, 0x7F000001u, QTime(1, 2, 3)) + QStringLiteral(" \r\n")).toLatin1());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"position_channel", writeSeeds, false});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto p = live::ParsePositionDatagram(bytes)) {
        fuzz::Check(p->unit >= 0 && p->unit <= 9999, "unit out of four digits");
        fuzz::Check(std::fabs(p->latitude_deg) <= 90 && std::fabs(p->longitude_deg) <= 180, "position out of range");
        for (const QChar c : p->name) fuzz::Check(c.unicode() >= 32, "control character in a name");
    }
    const QString line = live::ReceivedLine(bytes, {}, 0, QTime(0, 0));
    for (const QChar c : line) fuzz::Check(c == u'\t' || c.unicode() >= 32, "control character in a received line");

    QByteArray copy = bytes;
    QBuffer file(&copy);
    file.open(QIODevice::ReadOnly);
    QString logLine;
    while (live::ReadBoundedLine(file, logLine)) {
        if (!live::ReadChannelLogLine(logLine)) break;
    }
    return 0;
}
