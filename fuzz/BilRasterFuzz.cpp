// BIL rasters on any bytes: the header (.hdr), the world file (.blw) and the
// samples (.bil) come from the input. A raster that cannot be used is named
// in the reason; the point reader answers only values between the raster's
// lowest and highest valid samples.
#include "fuzz/FuzzSupport.h"
#include "terrain/BilRaster.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/PointElevation.h"
#include "terrain/TileFiles.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace terrain;

namespace {

QByteArray seed(const QByteArray& header, const QByteArray& world, const QByteArray& samples) {
    return QByteArray(1, char(header.size())) + QByteArray(1, char(world.size())) + header + world + samples;
}

QByteArray samples16(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes += char((100 + 7 * i) & 0xFF), bytes += char((100 + 7 * i) >> 8);
    return bytes;
}

void writeSeeds(const QString& folder) {
    const QByteArray world = "0.25\n0\n0\n-0.25\n-73.875\n45.875\n";
    fuzz::WriteSeed(folder, QStringLiteral("i16.bin"),
                    seed("BYTEORDER      I\nLAYOUT         BIL\nNROWS          4\nNCOLS          5\nNBANDS         1\nNBITS          16\n",
                         world, samples16(20)));
    fuzz::WriteSeed(folder, QStringLiteral("f32.bin"),
                    seed("NROWS 2\r\nNCOLS 2\r\nNBITS 32\r\nPIXELTYPE FLOAT\r\n", world,
                         QByteArray::fromHex("0000c842000048430000964300004844")));
    fuzz::WriteSeed(folder, QStringLiteral("u8.bin"), seed("NROWS 3\nNCOLS 3\nNBITS 8\n", world, "\x01\x02\x03\x04\x05\x06\x07\x08\x09"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"bil_raster", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray header = all.mid(2, data[0]);
    const QByteArray world = all.mid(2 + header.size(), data[1]);
    const QByteArray samples = all.mid(2 + header.size() + world.size());

    CloseElevationReaderFile(ReaderSlot::Bil);
    elevationReaderCache().bil = BilReaderKey{};
    const QString layer = fuzz::EmptyScratchFolder(QStringLiteral("bil"));
    const QString path = fuzz::WriteScratchFile(QStringLiteral("bil/sheet.bil"), samples);
    fuzz::WriteScratchFile(QStringLiteral("bil/sheet.hdr"), header);
    fuzz::WriteScratchFile(QStringLiteral("bil/sheet.blw"), world);
    ForgetTileFolderListings();

    QString why;
    const std::optional<BilHeader> parsedHeader = ParseBilHeader(header, &why);
    const std::optional<BilWorld> parsedWorld = ParseBilWorld(world, &why);
    QString error;
    const std::optional<BilRaster> raster = OpenBilRaster(path, &error);
    if (!raster) {
        // The reason names the file at fault: the samples, the header or the world file.
        fuzz::CheckNamesFile(error, path.chopped(3), "a refused BIL raster is not named");
    } else {
        fuzz::Check(parsedHeader && parsedWorld, "a raster opens whose header or world file is refused");
        fuzz::Check(raster->header.dataBytes() <= samples.size(), "a raster opens whose samples are short");
    }

    // The range of the valid samples the file holds.
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    if (raster) {
        const BilHeader& h = raster->header;
        const auto* bytes = reinterpret_cast<const unsigned char*>(samples.constData());
        for (qint64 i = 0; i < h.dataBytes() / h.bytesPerSample(); ++i) {
            const double v = BilSample(h, bytes, i);
            if (!BilValid(h, v)) continue;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    std::vector<std::pair<double, double>> points = {{45.5, -73.5}, {45.875, -73.875}, {45.1, -72.9}};
    if (raster) {
        // The middle of the raster, where it lies on the earth.
        const double lon = raster->world.x0 + raster->world.xSize * (raster->header.columns - 1) / 2.0;
        const double lat = raster->world.y0 + raster->world.ySize * (raster->header.rows - 1) / 2.0;
        if (std::fabs(lat) <= 90 && std::fabs(lon) <= 360) points.emplace_back(lat, lon);
    }
    for (const auto& [lat, lon] : points) {
        float elevation = 0;
        if (!GetBilElevation(lat, lon, elevation, layer)) {
            fuzz::Check(elevation == kNoPointElevation_m, "a point without elevation answers a value");
            continue;
        }
        fuzz::Check(raster.has_value(), "a refused raster answered an elevation");
        fuzz::Check(elevation >= float(lowest) - 0.01f && elevation <= float(highest) + 0.01f,
                    "an elevation outside the raster's samples",
                    QStringLiteral("%1 not in %2..%3").arg(elevation).arg(lowest).arg(highest));
    }
    return 0;
}
