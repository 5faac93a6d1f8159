// ADRG distributions and CADRG frames on any bytes. The first byte picks the
// reader: 0 an ADRG distribution (transmittal header, general information
// file and image file cut from the rest by two length bytes each), 1 a
// CADRG frame, 2 an image file alone for getadrg. Readers must refuse what
// they cannot use with a reason naming the file, and never read or write
// past a file or a buffer.
#include "fuzz/FuzzSupport.h"
#include "imagery/AdrgDistribution.h"
#include "imagery/CadrgFrame.h"
#include "vltdlx32/vltdlx32.h"

#include <QFile>

#include <vector>

using namespace imagery;

namespace {

QByteArray lengthPrefixed(const QByteArray& a) {
    return QByteArray(1, char(a.size() >> 8)) + QByteArray(1, char(a.size() & 0xFF)) + a;
}

void writeSeeds(const QString& folder) {
    QByteArray gin(400, ' ');
    gin.replace(0, 6, "\x1eGIN01");
    gin.replace(137, 16, "0036000000360000");
    gin.replace(153, 21, "+0070000.00+460000.00");
    gin.replace(263, 6, "001001");
    gin.replace(286, 13, "ABCDEF01.IMGN");
    QByteArray vth(300, ' ');
    vth.replace(0, 6, "\x1eVTH01");
    vth.replace(246, 8, "ABCDEF01");
    QByteArray img = "00100 L   0002400000000";
    img += QByteArray(2, ' ');
    fuzz::WriteSeed(folder, QStringLiteral("adrg.bin"), QByteArray(1, '\0') + lengthPrefixed(vth) + lengthPrefixed(gin) + img);
    QByteArray nitf(900, ' ');
    nitf.replace(0, 9, "NITF02.10");
    nitf.replace(354, 25, "000404001000458000000100");
    fuzz::WriteSeed(folder, QStringLiteral("cadrg.bin"), QByteArray(1, '\1') + nitf);
    fuzz::WriteSeed(folder, QStringLiteral("img.bin"), QByteArray(1, '\2') + img + QByteArray(49152, 'x'));
}

void drawTiles(const QString& image) {
    const QByteArray path = QFile::encodeName(image);
    std::vector<std::uint32_t> buffer(37 * 23, 0x00FFFFFF);
    for (const int tile : {0, 1, 5})
        for (const float scale : {0.3f, 1.0f, 2.5f})
            getadrg(path.constData(), buffer.data(), 37, 23, tile, -5 * tile, 3, scale, scale);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"raster_maps", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray all(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] == 0) {
        auto take = [&all](qsizetype& at) {
            if (at + 2 > all.size()) return QByteArray();
            const int n = (std::uint8_t(all[at]) << 8) | std::uint8_t(all[at + 1]);
            const QByteArray part = all.mid(at + 2, n);
            at += 2 + part.size();
            return part;
        };
        qsizetype at = 0;
        const QByteArray thf = take(at), gen = take(at), img = all.mid(at);
        const QString folder = fuzz::EmptyScratchFolder(QStringLiteral("adrg"));
        fuzz::EmptyScratchFolder(QStringLiteral("adrg/ABCDEF01"));
        fuzz::WriteScratchFile(QStringLiteral("adrg/TRANSH01.THF"), thf);
        fuzz::WriteScratchFile(QStringLiteral("adrg/ABCDEF01/ABCDEF01.GEN"), gen);
        fuzz::WriteScratchFile(QStringLiteral("adrg/ABCDEF01/ABCDEF01.IMG"), img);
        AdrgDistribution d;
        QString problem;
        const QString image = DetectAdrg(folder, d, &problem);
        if (image.isEmpty()) {
            fuzz::Check(problem.isEmpty() || problem.contains(QLatin1String("adrg/")), "a refusal names no file", problem);
        } else {
            fuzz::Check(image.startsWith(folder), "the image path leaves the distribution", image);
            fuzz::Check(d.tileMap.size() == std::size_t(d.tileRows) * std::size_t(d.tileColumns),
                        "the tile map does not hold every tile");
            fuzz::Check(d.pixelsPerDegreeLon > 0 && d.pixelsPerDegreeLat > 0, "a resolution that is not positive");
            drawTiles(image);
        }
    } else if (data[0] == 1) {
        const QString path = fuzz::WriteScratchFile(QStringLiteral("frame.ntf"), all);
        PixelArray frame;
        QString problem;
        const bool read = ReadCadrgFrame(path, GeoBox{-90, -180, 90, 180}, frame, nullptr, &problem);
        if (read) fuzz::Check(frame.width() == kCadrgFrameSide_px && frame.height() == kCadrgFrameSide_px, "a frame of another size");
        else fuzz::Check(problem.isEmpty() || problem.startsWith(path), "a refusal names no file", problem);
    } else {
        drawTiles(fuzz::WriteScratchFile(QStringLiteral("tiles.img"), all));
    }
    return 0;
}
