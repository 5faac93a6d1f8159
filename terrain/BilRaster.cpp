#include "terrain/BilRaster.h"

#include "core/ArgText.h"
#include "core/Settings.h"
#include "platform/OpenForReading.h"
#include "terrain/TileFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cmath>
#include <cstring>

namespace terrain {

namespace {

// Sides beyond this are no raster anyone keeps elevations in; the limit
// keeps the sample count far inside 64-bit arithmetic.
constexpr double kMaxSide = 10'000'000;

// The file's lines, each ended by a line feed; a last line without one
// counts too (hand-written files often lack it).
QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A header line as it is looked at: tabs count as blanks, other control
// characters (carriage returns) are dropped.
QString cleanHeaderLine(const QByteArray& raw) {
    QString line;
    for (const char ch : raw) {
        if (ch == '\t') line += QLatin1Char(' ');
        else if (static_cast<unsigned char>(ch) >= 32) line += QLatin1Char(ch);
    }
    return line;
}

bool fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

bool sideFrom(const QString& value, const char* keyword, int& side, QString* why) {
    const double v = std::nearbyint(LeadingNumber(value));
    if (!(v >= 2 && v <= kMaxSide))
        return fail(why, QStringLiteral("%1 is %2; it must be at least 2").arg(QLatin1String(keyword), value));
    side = int(v);
    return true;
}

BilSampleType sampleType(int bits, const QString& pixelType) {
    const bool isSigned = pixelType == QLatin1String("SIGNEDINT");
    const bool isUnsigned = pixelType == QLatin1String("UNSIGNEDINT");
    switch (bits) {
    case 8: return BilSampleType::U8;
    case 16: return isUnsigned ? BilSampleType::U16 : BilSampleType::I16;
    default: return isSigned ? BilSampleType::I32 : isUnsigned ? BilSampleType::U32 : BilSampleType::F32;
    }
}

QString withoutExtension(const QString& path) {
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? path : path.left(dot);
}

QByteArray readAll(const QString& path, QString* why) {
    QFile f;
    if (const QString refused = platform::OpenForReading(path, f); !refused.isEmpty()) {
        fail(why, refused);
        return {};
    }
    return f.readAll();
}

} // namespace

std::optional<BilHeader> ParseBilHeader(const QByteArray& text, QString* why) {
    const auto reject = [why](const QString& reason) -> std::optional<BilHeader> {
        fail(why, reason);
        return std::nullopt;
    };
    BilHeader h;
    QString pixelType;
    for (const QByteArray& raw : linesOf(text)) {
        const QString line = cleanHeaderLine(raw);
        const int space = int(line.indexOf(QLatin1Char(' '), 1));
        if (space < 0) continue;
        const QString keyword = line.left(space).trimmed().toUpper();
        const QString value = line.mid(space + 1).trimmed().toUpper();
        if (keyword == QLatin1String("NROWS")) {
            if (!sideFrom(value, "NROWS", h.rows, why)) return std::nullopt;
        } else if (keyword == QLatin1String("NCOLS")) {
            if (!sideFrom(value, "NCOLS", h.columns, why)) return std::nullopt;
        } else if (keyword == QLatin1String("NBITS")) {
            // Limited before it becomes an int: "NBITS 1e30" fits none.
            const double bits = LeadingNumber(value);
            if (!(bits >= 0 && bits <= 64))
                return reject(QStringLiteral("NBITS is %1; only 8, 16 and 32 are read").arg(value));
            h.bits = int(bits);
        } else if (keyword == QLatin1String("BYTEORDER") && value != QLatin1String("I")) {
            return reject(QStringLiteral("byte order %1 is not read (only I, least significant byte first)").arg(value));
        } else if (keyword == QLatin1String("LAYOUT") && value != QLatin1String("BIL")) {
            return reject(QStringLiteral("layout %1 is not read (only BIL)").arg(value));
        } else if (keyword == QLatin1String("NBANDS") && value != QLatin1String("1")) {
            return reject(QStringLiteral("%1 bands; only single-band rasters are read").arg(value));
        } else if (keyword == QLatin1String("PIXELTYPE")) {
            pixelType = value;
        }
    }
    if (h.rows == 0) return reject(QStringLiteral("the header has no NROWS line"));
    if (h.columns == 0) return reject(QStringLiteral("the header has no NCOLS line"));
    if (h.bits != 8 && h.bits != 16 && h.bits != 32)
        return reject(QStringLiteral("NBITS is %1; only 8, 16 and 32 are read").arg(h.bits));
    h.type = sampleType(h.bits, pixelType);
    return h;
}

std::optional<BilWorld> ParseBilWorld(const QByteArray& text, QString* why) {
    double v[6] = {};
    int count = 0;
    for (const QByteArray& raw : linesOf(text)) {
        if (count == 6) break;
        QByteArray compact;
        for (const char ch : raw)
            if (static_cast<unsigned char>(ch) > 32) compact += ch;
        v[count++] = LeadingNumber(QString::fromLatin1(compact));
    }
    if (count < 6) {
        fail(why, QStringLiteral("the world file has %1 lines; it needs 6").arg(count));
        return std::nullopt;
    }
    const BilWorld w{v[0], v[3], v[4], v[5]};
    if (w.xSize == 0 || w.ySize == 0) {
        fail(why, QStringLiteral("the world file gives a sample size of 0"));
        return std::nullopt;
    }
    return w;
}

QString BilCompanionPath(const QString& rasterPath, const char* extension) {
    const QFileInfo info(withoutExtension(rasterPath) + QLatin1Char('.') + QLatin1String(extension));
    return FindTileFile(info.path(), info.fileName());
}

std::optional<BilRaster> OpenBilRaster(const QString& path, QString* error) {
    const auto failed = [error](const QString& file, const QString& why) -> std::optional<BilRaster> {
        if (error) *error = file + QLatin1String(": ") + why;
        return std::nullopt;
    };
    QString why;
    const QString hdr = BilCompanionPath(path, "hdr");
    if (hdr.isEmpty()) return failed(path, QStringLiteral("no header file (.hdr) beside it"));
    const QByteArray hdrText = readAll(hdr, &why);
    if (!why.isEmpty()) return failed(hdr, why);
    const std::optional<BilHeader> header = ParseBilHeader(hdrText, &why);
    if (!header) return failed(hdr, why);

    const QString blw = BilCompanionPath(path, "blw");
    if (blw.isEmpty()) return failed(path, QStringLiteral("no world file (.blw) beside it"));
    const QByteArray blwText = readAll(blw, &why);
    if (!why.isEmpty()) return failed(blw, why);
    const std::optional<BilWorld> world = ParseBilWorld(blwText, &why);
    if (!world) return failed(blw, why);

    // The header decides how much is read: it must not claim more than the
    // file holds.
    const qint64 fileBytes = QFileInfo(path).size();
    if (fileBytes < header->dataBytes())
        return failed(path, QStringLiteral("the header gives %1 rows of %2 %3-bit samples (%4 bytes) but the file "
                                           "has %5 bytes")
                                .arg(ArgText(header->rows), ArgText(header->columns), ArgText(header->bits),
                                     ArgText(header->dataBytes()), ArgText(fileBytes)));
    return BilRaster{path, *header, *world};
}

double BilSample(const BilHeader& header, const unsigned char* bytes, qint64 index) {
    const unsigned char* p = bytes + index * header.bytesPerSample();
    switch (header.type) {
    case BilSampleType::U8: return p[0];
    case BilSampleType::I16: return std::int16_t(p[0] | (p[1] << 8));
    case BilSampleType::U16: return std::uint16_t(p[0] | (p[1] << 8));
    default: break;
    }
    const std::uint32_t u = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                            (std::uint32_t(p[3]) << 24);
    if (header.type == BilSampleType::I32) return std::int32_t(u);
    if (header.type == BilSampleType::U32) return u;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

} // namespace terrain
