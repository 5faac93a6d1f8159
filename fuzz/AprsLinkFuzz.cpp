// The APRS link's input on any bytes: frames are cut at 511 bytes, every
// frame reads as a report or is dropped without a crash, compressed
// positions stay on the globe; record file lines give icons from -1 to 255
// and positions within range, or a stated error.
#include "fuzz/FuzzSupport.h"
#include "live/AprsFrame.h"
#include "live/AprsLink.h"
#include "live/AprsLogReplay.h"
#include "live/AprsPosition.h"
#include "live/AprsStations.h"
#include "live/AprsText.h"

#include <QList>

#include <cmath>

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("tnc2.txt"),
                    "N0CALL-9>APRS,WIDE1-1*,WIDE2-1:!4903.50N/07201.75W-Test\r\n"
                    "N0CALL>APRS,TCPIP*:}N1ABC>APRS,TCPIP:=/5L!!<*e7>7P[\r\n"
                    "N0CALL>S32U6T,TCPIP*:`d!gl\x1c\x1c>/\r\n");
    QByteArray agwpe(live::kAgwpeHeaderSize, '\0');
    agwpe[4] = 'U';
    agwpe.replace(8, 6, "N0CALL");
    agwpe.replace(18, 4, "APRS");
    const QByteArray data = " 1:Fm N0CALL To APRS Via WIDE1-1* <UI>\r!4903.50N/07201.75W-\r" + QByteArray(1, '\0');
    agwpe[28] = char(data.size());
    fuzz::WriteSeed(folder, QStringLiteral("agwpe.bin"), agwpe + data);
    fuzz::WriteSeed(folder, QStringLiteral("log.txt"),
                    live::AprsLogLine("N0CALL-0", "12:00:00", 49.5f, -72.75f, -1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"aprs_link", writeSeeds, false});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    live::AprsFrameAssembly assembly;
    assembly.feed(bytes, [](const QByteArray& frame) {
        fuzz::Check(frame.size() < live::kAprsFrameSlots, "frame past 511 bytes");
        const live::AprsReport r = live::ParseAprsFrame(frame);
        fuzz::Check(r.info.size() <= frame.size(), "information longer than the frame");
        if (!r.dropped) fuzz::Check(r.call.size() >= 1 && r.call.size() <= 9, "call of a wrong length");
        // Nothing from the air acts on the text around it (the frame's own
        // end, a CR, apart).
        QString status = r.status;
        if (status.endsWith(u'\r')) status.chop(1);
        fuzz::Check(live::InertAirText(status) == status, "a character that acts on its neighbours in the status");
        fuzz::Check(live::InertAirText(r.headerText) == r.headerText, "a character that acts on its neighbours in the path");
        float lat = 0, lon = 0;
        if (!live::DecodeAprsCompressed(r.info, lat, lon).isEmpty())
            fuzz::Check(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180, "compressed position off the globe");
    });
    for (const QByteArray& line : bytes.split('\n')) {
        live::AprsLogEntry entry;
        QString error;
        if (live::ParseAprsLogLine(line, entry, error) == live::AprsLogLineKind::Entry) {
            fuzz::Check(entry.icon >= -1 && entry.icon <= 255, "icon out of range");
            fuzz::Check(std::fabs(entry.latitude_deg) <= 90, "latitude out of range");
        }
    }
    return 0;
}
