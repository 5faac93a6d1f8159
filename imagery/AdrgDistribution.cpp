/*
 * Finds the image of an ADRG distribution by following a chain of files, each naming the next.
 * DetectAdrg takes the data set name from the transmittal header, uses it to find the sub-folder
 * and general information file, and reads from that file the scale, origin, tile grid and image
 * name. Both headers are read whole into memory and picked apart at fixed offsets from a record
 * name, so each length check has to come before the fields it covers. Names taken from the files
 * pass safeName before they become part of a path.
 */
#include "imagery/AdrgDistribution.h"

#include "platform/OpenForReading.h"
#include "terrain/TileFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace imagery {

namespace {

constexpr char kFieldTerminator = 0x1E;
// Header files are a few kilobytes; the largest tile map (999 x 999 numbers
// of five characters) stays well below this.
constexpr qint64 kMaxHeaderBytes = 16 * 1024 * 1024;

// Offsets from the record name of the records read.
constexpr int kDataSetNameAt = 245, kDataSetNameWidth = 8;             // VTH01
constexpr int kArvAt = 136, kBrvAt = 144, kNumberWidth = 8;            // GIN01
constexpr int kLsoAt = 152, kLsoWidth = 11, kPsoAt = 163, kPsoWidth = 10;
constexpr int kRowsAt = 262, kColumnsAt = 265, kCountWidth = 3;
constexpr int kImageNameAt = 285, kImageNameWidth = 12, kTileMapFlagAt = 297;
constexpr int kTileNumberWidth = 5;

// Returns the empty path that means failure, so a caller can report and leave in one statement. A
// null problem is allowed.
QString fail(QString* problem, const QString& file, const QString& why) {
    if (problem) *problem = file + QLatin1String(": ") + why;
    return {};
}

// The file's bytes, or nothing when it cannot be read.
bool readWhole(const QString& path, QByteArray& bytes) {
    // An empty answer from ReadWholeFile counts as success here.
    return platform::ReadWholeFile(path, kMaxHeaderBytes, bytes).isEmpty();
}

// Where `name` follows a field terminator, scanning from the start and
// stopping at a zero byte; -1 when it is not there.
qsizetype findRecord(const QByteArray& bytes, const char* name) {
    const qsizetype nameLength = qsizetype(std::strlen(name));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0) return -1;
        // Near the end of the bytes mid gives a shorter piece, which compares unequal instead of
        // reading past the end.
        if (bytes[i] == kFieldTerminator && bytes.mid(i + 1, nameLength) == name) return i + 1;
    }
    return -1;
}

// A name read from a header that is to become part of a path: it must stay
// inside its folder.
bool safeName(const QString& name) {
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c == QLatin1Char(':'))
            return false;
    return true;
}

// The leading whole number of a fixed-width field (leading blanks allowed);
// -1 when it holds none.
long fieldNumber(const QByteArray& field) {
    // At most nine digits are taken, which fits a 32-bit long. "  12A" gives 12, while "-5" gives
    // -1 because a sign is not a digit.
    const QByteArray t = field.trimmed();
    qsizetype n = 0;
    while (n < t.size() && n < 9 && t[n] >= '0' && t[n] <= '9') ++n;
    return n == 0 ? -1 : t.left(n).toLong();
}

} // namespace

// The sign is taken off first and applied last, so it survives zero degrees: "-0003000.00" with
// three degree digits splits into 000, 30 and 00.00 and gives -0.5. A part that is not a number
// counts as 0.
double AdrgAngle_deg(const QByteArray& text, int degreeDigits) {
    if (text.isEmpty()) return 0;
    const bool negative = text[0] == '-';
    const QByteArray body = (text[0] == '-' || text[0] == '+') ? text.mid(1) : text;
    const double deg = body.left(degreeDigits).toDouble();
    const double min = body.mid(degreeDigits, 2).toDouble();
    const double sec = body.mid(degreeDigits + 2).trimmed().toDouble();
    const double value = deg + (sec / 60.0 + min) / 60.0;
    return negative ? -value : value;
}

QString DetectAdrg(const QString& folderSetting, AdrgDistribution& out, QString* problem) {
    if (problem) problem->clear();
    const QString folder = terrain::LayerFolderPath(folderSetting);
    if (folder.isEmpty()) return {};
    const QString thf = terrain::FindTileFile(folder, QStringLiteral("transh01.thf"));
    if (thf.isEmpty() || !QFileInfo(thf).isFile()) return {};
    QByteArray bytes;
    if (!readWhole(thf, bytes)) return fail(problem, thf, QStringLiteral("cannot be read"));
    qsizetype vth = findRecord(bytes, "VTH01");
    if (vth < 0) return fail(problem, thf, QStringLiteral("no VTH01 record"));
    // Without this check mid would quietly return a shortened name.
    if (vth + kDataSetNameAt + kDataSetNameWidth > bytes.size())
        return fail(problem, thf, QStringLiteral("the VTH01 record is cut short"));
    const QString name = QString::fromLatin1(bytes.mid(vth + kDataSetNameAt, kDataSetNameWidth)).trimmed();
    if (!safeName(name))
        return fail(problem, thf, QStringLiteral("the data set name \"%1\" is not a folder name").arg(name));

    AdrgDistribution d;
    d.folder = folder;
    d.dataSetName = name;
    const QString setFolder = terrain::FindTileFolder(folder, name);
    const QString gen = setFolder.isEmpty() ? QString() : terrain::FindTileFile(setFolder, name + QLatin1String(".gen"));
    if (gen.isEmpty()) return fail(problem, folder + name + QLatin1Char('/') + name + QLatin1String(".gen"),
                                   QStringLiteral("not found"));
    // This reuses the buffer, so vth no longer points at anything meaningful.
    if (!readWhole(gen, bytes)) return fail(problem, gen, QStringLiteral("cannot be read"));
    const qsizetype g = findRecord(bytes, "GIN01");
    if (g < 0) return fail(problem, gen, QStringLiteral("no GIN01 record"));
    // The tile map flag is the furthest GIN01 field read at a fixed offset, so this one check
    // covers them all.
    if (g + kTileMapFlagAt + 1 > bytes.size()) return fail(problem, gen, QStringLiteral("the GIN01 record is cut short"));

    const long arv = fieldNumber(bytes.mid(g + kArvAt, kNumberWidth));
    const long brv = fieldNumber(bytes.mid(g + kBrvAt, kNumberWidth));
    // A blank or unreadable field arrives as -1 and is refused here too.
    if (arv <= 0 || brv <= 0)
        return fail(problem, gen, QStringLiteral("pixel counts per 360 degrees (ARV, BRV) are not positive"));
    d.pixelsPerDegreeLon = double(arv) / 360.0;
    d.pixelsPerDegreeLat = double(brv) / 360.0;
    d.originLon_deg = float(AdrgAngle_deg(bytes.mid(g + kLsoAt, kLsoWidth), 3));
    d.originLat_deg = float(AdrgAngle_deg(bytes.mid(g + kPsoAt, kPsoWidth), 2));
    // An unreadable count (-1) or zero becomes 1, so the grid always has at least one tile.
    const auto clampCount = [](long v) { return std::int16_t(std::clamp<long>(v, 1, kAdrgMaxTileCount)); };
    d.tileRows = clampCount(fieldNumber(bytes.mid(g + kRowsAt, kCountWidth)));
    d.tileColumns = clampCount(fieldNumber(bytes.mid(g + kColumnsAt, kCountWidth)));
    const QString imageName = QString::fromLatin1(bytes.mid(g + kImageNameAt, kImageNameWidth)).trimmed();
    if (!safeName(imageName))
        return fail(problem, gen, QStringLiteral("the image file name \"%1\" is not a file name").arg(imageName));

    const std::size_t tiles = std::size_t(d.tileRows) * std::size_t(d.tileColumns);
    d.tileMap.resize(tiles);
    // Without a map, tiles are numbered row by row: with 10 columns, column 2 of row 1 is index 12
    // and gets number 13.
    if (bytes[g + kTileMapFlagAt] == 'N') {
        for (std::size_t i = 0; i < tiles; ++i) d.tileMap[i] = std::int32_t(i + 1);
    } else {
        // The map follows the second field terminator after the image name.
        qsizetype at = g + kImageNameAt;
        // The step also runs after the second terminator is counted, which leaves the position on
        // the first digit of the map.
        for (int seen = 0; seen < 2; ++at) {
            if (at >= bytes.size()) return fail(problem, gen, QStringLiteral("the tile map is missing"));
            if (bytes[at] == kFieldTerminator) ++seen;
        }
        if (at + qsizetype(tiles) * kTileNumberWidth > bytes.size())
            return fail(problem, gen, QStringLiteral("the tile map is cut short"));
        // A field without a number gives -1, which is raised to 0, meaning no tile.
        for (std::size_t i = 0; i < tiles; ++i, at += kTileNumberWidth)
            d.tileMap[i] = std::int32_t(std::max(0L, fieldNumber(bytes.mid(at, kTileNumberWidth))));
    }
    const QString found = terrain::FindTileFile(setFolder, imageName);
    // An image that is not found still yields a path, so a non-empty answer does not prove that
    // the file exists.
    d.imagePath = found.isEmpty() ? setFolder + imageName : found;
    // The caller's distribution is assigned only here, so every earlier return leaves it as it
    // was.
    out = d;
    return d.imagePath;
}

// One object made on the first call and shared by reference. DetectAdrg fills it only if a caller
// passes it as the output.
AdrgDistribution& LastAdrgDistribution() {
    static AdrgDistribution last;
    return last;
}

} // namespace imagery
