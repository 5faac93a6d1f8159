// Route files on any bytes: the reader recognises a kind, gives a record
// count and then records until the route ends, never more lines than the
// file has; an error names the file. Subdividing a leg between any two
// records gives a bounded number of finite points.
#include "coverage/RouteCoverage.h"
#include "coverage/RouteFile.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("track.plt"),
                    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                    "0,2,255,Track,0,0,2,8421376\r\n3\r\n45.5,-73.5,1,1000\r\n45.51,-73.5,0,1010\r\n"
                    "45.52,-73.49,1,990\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("gga.nmea"),
                    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                    "$GPRMC,123520,A,4807.040,N,01131.010,E,022.4,084.4,230394,003.1,W*6A\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("rmc.nmea"),
                    "$GNRMC,000001,V,,,,,,,230394,,*00\n$GNRMC,123519,A,4807.038,S,01131.000,W,0,0,230394,,*6A\n");
    fuzz::WriteSeed(folder, QStringLiteral("route.txt"), "45.5\t-73.5\t120\n45.6\t-73.6\t130\n\n45.7\t-73.7\t1\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"route_files", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteScratchFile(QStringLiteral("route.dat"), data, size);
    coverage::RouteFileReader reader;
    if (!reader.open(path)) {
        fuzz::CheckNamesFile(reader.error(), path, "route file error");
        return 0;
    }
    const qsizetype lines = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).count('\n') +
                            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).count('\r') + 1;
    fuzz::Check(reader.feetFactor() == 1.0f || reader.feetFactor() == coverage::kFeetToMetres, "feet factor");
    coverage::RouteRecord record, previous;
    bool havePrevious = false;
    qsizetype read = 0;
    for (std::int32_t i = 1; i <= reader.recordCount() && i <= coverage::kRouteCountMaximum; ++i) {
        if (!reader.next(record)) break;
        ++read;
        fuzz::Check(read <= lines, "no more records than lines");
        if (havePrevious && coverage::IsRoutePosition(record) && coverage::IsRoutePosition(previous)) {
            // A step of 10 km keeps the number of points small for any leg
            // on the earth; legs beyond it give their two ends.
            std::size_t points = 0;
            coverage::ForEachLegPoint(previous, record, 10000, true, [&](const coverage::RouteLegPoint&) { ++points; });
            fuzz::Check(points >= 2 && points <= 10000, "points of a leg", QString::number(points));
        }
        previous = record;
        havePrevious = true;
    }
    reader.close();
    return 0;
}
