// GPS receiver input on any bytes: the assembly keeps at most one sentence of
// 80 characters, hands over only sentences that begin with "$", and every
// sentence it hands over either gives a fix within the earth's range or
// none. The same bytes as play-back lines go through the line reader and
// the parser too.
#include "fuzz/FuzzSupport.h"
#include "live/ChannelLog.h"
#include "live/NmeaAssembly.h"
#include "live/NmeaSentence.h"

#include <QBuffer>

#include <cmath>

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("rmc.nmea"),
                    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("gga.nmea"),
                    "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*5B\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("log.txt"),
                    "Start log 10:00:00 24/12/2009\r\n$GPRMC,123519,A,4807.038,S,01131.000,W,0,0,230394,,6A\r\n");
}

void checkFix(const QString& sentence) {
    for (bool gga : {false, true}) {
        const auto fix = live::ParseNmeaFix(sentence, gga);
        if (!fix) continue;
        // A fix is a place on the earth, whatever the fields held.
        fuzz::Check(std::isfinite(fix->latitude_deg) && std::fabs(fix->latitude_deg) <= 90, "latitude off the earth", sentence);
        fuzz::Check(std::isfinite(fix->longitude_deg) && std::fabs(fix->longitude_deg) <= 180, "longitude off the earth", sentence);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"nmea_input", writeSeeds, false});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool verify : {false, true}) {
        live::NmeaAssembly state;
        live::FeedNmeaBytes(state, bytes, verify, [](const QByteArray& sentence) {
            fuzz::Check(sentence.startsWith('$') && sentence.size() <= live::kNmeaMaxSentence,
                        "sentence handed over out of shape", QString::fromLatin1(sentence));
            checkFix(QString::fromLatin1(sentence));
        });
        fuzz::Check(state.text.size() <= live::kNmeaMaxSentence, "assembly grew beyond a sentence");
    }
    QByteArray copy = bytes;
    QBuffer file(&copy);
    file.open(QIODevice::ReadOnly);
    QString line;
    while (live::ReadBoundedLine(file, line)) {
        fuzz::Check(line.size() <= live::kMaxLogLine, "play-back line beyond its bound");
        checkFix(live::PlaybackSentence(line));
    }
    return 0;
}
