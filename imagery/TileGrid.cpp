/*
 * Works out which Web-Mercator tiles a picture needs and how each is named, requested and cached,
 * without drawing or downloading. An extent in degrees becomes a range of rows and columns, a row
 * and column become a cell with its edges in degrees, and the cell yields the file name, the
 * request and the cache paths. Columns stay unwrapped where they place a tile and are wrapped
 * where they name one. No state is kept between calls, and the disk is consulted only for a local
 * folder of tiles.
 */
#include "imagery/TileGrid.h"

#include "core/ArgText.h"
#include "core/ProgramSettings.h"
#include "core/ValueHelpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace imagery {
namespace {

// The constants of the Web-Mercator tile formulas as the program has always
// written them, so that its rows match its caches' tile names digit for digit.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
constexpr double kRadPerDeg = 0.017453292519943278;
// Divided by n x 256 this leaves 4 pi / n, the step from one row to the next in TileRowBottom_deg.
constexpr double kFourTileSizesPi = 3216.990877275945;   // 1024 pi

constexpr qint64 kPngCacheMin_bytes = 51;     // a 50-byte PNG is an empty or error tile
constexpr qint64 kOtherCacheMin_bytes = 1100; // smaller JPEG or GIF tiles are "no imagery" images

constexpr char kWmsRequestHead[] =
    "/wms-bin/wms.cgi?VERSION=1.1.2&REQUEST=GetMap&SRS=EPSG:4326&WIDTH=256&HEIGHT=256";
// LAYERS has to stay the last parameter of this text, because TileRequestFor may append another
// layer after a comma.
constexpr char kWmsTopoLayers[] =
    "&FORMAT=image/gif&LAYERS=VEGETATION_2:BNDT_50K/NTDB_50K,ETENDUE_D_EAU_2:BNDT_50K/NTDB_50K,"
    "TERRE_HUMIDE_2:BNDT_50K/NTDB_50K,AGGLOMERATION_2:BNDT_50K/NTDB_50K,COURBE_DE_NIVEAU_1:BNDT_50K/NTDB_50K,"
    "COURS_D_EAU_1:BNDT_50K/NTDB_50K,ROUTE_ACCES_LIMIT_1:BNDT_50K/NTDB_50K,ROUTE_1:BNDT_50K/NTDB_50K,"
    "TRAVERSE_1:BNDT_50K/NTDB_50K,CHEMIN_DE_FER_1:BNDT_50K/NTDB_50K,LIGN_TRANSMISSION_1:BNDT_50K/NTDB_50K";
constexpr char kWmsOrthoLayers[] = "&FORMAT=image/jpeg&LAYERS=CANIMAGE:CANIMAGE/CANIMAGE";
constexpr char kWmsTail[] = "&BGCOLOR=0xFFFFFF&TRANSPARENT=FALSE&QUALITY=HIGH";

// The road-tile host of Yahoo is the aerial host patched in place: its 15th
// character (counting "http://") and up to six characters from its 26th.
constexpr int kYahooPatchDigit = 15;
constexpr int kYahooPatchTail = 26;
const QString kYahooTailText = QStringLiteral("us.png");

QString whole(std::int64_t v) { return QString::number(v); }

// A negative k also gives 1; the Yahoo row relies on it at zoom 0, where k is -1.
std::int64_t powerOfTwo(int k) { return k <= 0 ? 1 : std::int64_t(1) << k; }

} // namespace

std::optional<TileTypeInfo> TileTypeInfoOf(std::int16_t type) {
    using namespace TileType;
    switch (type) {
    case VirtualEarthRoads: return TileTypeInfo{"r", ".png", ImagerySource::VirtualEarth, true, "VirtualEarth"};
    case VirtualEarthHybrid: return TileTypeInfo{"h", ".jpeg", ImagerySource::VirtualEarth, false, "VirtualEarth"};
    case VirtualEarthAerial: return TileTypeInfo{"a", ".jpeg", ImagerySource::VirtualEarth, false, "VirtualEarth"};
    case CanadaWmsTopo: return TileTypeInfo{"", ".gif", ImagerySource::Toporama, false, "Toporama"};
    case GoogleAerial: return TileTypeInfo{"", ".jpeg", ImagerySource::GoogleMap, false, "GoogleMap"};
    case OpenStreetMap: return TileTypeInfo{"", ".png", ImagerySource::OpenStreetMap, true, "OpenStreetMap"};
    case YahooAerial: return TileTypeInfo{"", ".jpeg", ImagerySource::YahooMap, false, "YahooMap"};
    case YahooRoads: return TileTypeInfo{"", ".png", ImagerySource::YahooMap, true, "YahooMap"};
    case CanadaWmsOrtho: return TileTypeInfo{"", ".jpeg", ImagerySource::Toporama, false, "Toporama"};
    case GoogleRoads: return TileTypeInfo{"", ".png", ImagerySource::GoogleMap, true, "GoogleMap"};
    default: return std::nullopt;
    }
}

std::int64_t TileRowOf(double lat_deg, std::int64_t n) {
    const double s = std::sin(lat_deg * kRadPerDeg);
    // With 256 / 1024 reduced this is n x (2 pi - L) / (4 pi), L being the logarithm. At the
    // equator L is 0 and the result n / 2. At a pole L is infinite and no row exists, so
    // TileRangeFor clamps the latitude first.
    return std::int64_t(std::floor(double(n) * kTileSize_px * (kTwoPi - std::log((1 + s) / (1 - s))) / 1024 / kPi));
}

std::int64_t TileColumnOf(double lon_deg, std::int64_t n) {
    // Longitude 190 at n = 4 gives column 4, one past the last; WrapTileColumn turns it into 0.
    return std::int64_t(std::floor(double(n) * (lon_deg + 180) / 360));
}

double TileRowBottom_deg(std::int64_t row, std::int64_t n) {
    // The row formula solved for its logarithm at the row's lower edge; e is (1 + s) / (1 - s),
    // from which the next line recovers the sine s. For n = 2 and row 0 the exponent is 2 pi - 2
    // pi = 0, so e is 1 and the edge is the equator.
    const double e = std::exp(kTwoPi - kFourTileSizesPi / (double(n) * kTileSize_px) * double(row + 1));
    return std::asin((e - 1) / (e + 1)) / kRadPerDeg;
}

double TileColumnWest_deg(std::int64_t column, std::int64_t n) { return double(column) / double(n) * 360 - 180; }

std::int64_t WrapTileColumn(std::int64_t column, std::int64_t n) {
    // The remainder keeps the column's sign: -1 % 8 is -1, which then becomes 7.
    const std::int64_t c = column % n;
    return c < 0 ? c + n : c;
}

TileRange TileRangeFor(double south_deg, double north_deg, double west_deg, double east_deg, int z) {
    TileRange r;
    r.z = z;
    r.n = powerOfTwo(z);
    const double south = MaxVar(-kMaxMercatorLat_deg, south_deg);
    const double north = MinVar(kMaxMercatorLat_deg, north_deg);
    // Rows count southwards, so the north edge gives the smaller number. The clamp lies beyond the
    // grid's own limit near 85.05 degrees, so the range may start below 0 or end at n or more.
    r.topRow = TileRowOf(north, r.n);
    r.bottomRow = TileRowOf(south, r.n);
    r.westColumn = TileColumnOf(west_deg, r.n);
    r.eastColumn = TileColumnOf(east_deg, r.n);
    return r;
}

TileCell TileCellAt(int z, std::int64_t row, std::int64_t column) {
    TileCell t;
    const std::int64_t n = powerOfTwo(z);
    t.z = z;
    t.row = row;
    t.column = column;
    t.wrappedColumn = WrapTileColumn(column, n);
    t.bottom_deg = TileRowBottom_deg(row, n);
    // Rows differ in height, so the top is computed as the bottom of the row above. This holds for
    // row 0 too, where row -1 ends at about 85.05 degrees.
    t.height_deg = TileRowBottom_deg(row - 1, n) - t.bottom_deg;
    // The unwrapped column keeps a tile beside its neighbours across the 180th meridian: at n = 8
    // column 8 starts at 180 degrees, while its key uses column 0.
    t.west_deg = TileColumnWest_deg(column, n);
    t.width_deg = double(column + 1) / double(n) * 360 - 180 - t.west_deg;
    return t;
}

QString TileQuadkey(std::int64_t row, std::int64_t column, int z, bool letters) {
    static const char kLetters[] = {'q', 'r', 't', 's'};
    QString key;
    key.reserve(z);
    for (int k = z - 1; k >= 0; --k) {
        // At zoom 2, row 1 (bits 01) and column 2 (bits 10) give the digits 1 and 2, so the key is
        // "12", or "rt" in letters. Bits above z are dropped.
        const int digit = (((row >> k) & 1) ? 2 : 0) + (((column >> k) & 1) ? 1 : 0);
        key += letters ? QChar(kLetters[digit]) : QChar('0' + digit);
    }
    return key;
}

QString TileFileName(std::int16_t type, const TileCell& cell) {
    const auto info = TileTypeInfoOf(type);
    if (!info) return {};
    // Only the row is in this name; zoom and column are told apart by the folders of the nested
    // cache path.
    if (type == TileType::OpenStreetMap) return whole(cell.row) + info->extension;
    const bool letters = type == TileType::GoogleAerial || type == TileType::GoogleRoads;
    return info->letter + TileQuadkey(cell.row, cell.wrappedColumn, cell.z, letters) + info->extension;
}

QString TileWmsBox(const TileCell& cell) {
    const auto number = [](double v) { return QString::number(float(v), 'g', 7); };
    return QLatin1String("&BBOX=") + number(cell.west_deg) + QLatin1Char(',') + number(cell.bottom_deg) +
           QLatin1Char(',') + number(float(cell.west_deg) + float(cell.width_deg)) + QLatin1Char(',') +
           number(float(cell.bottom_deg) + float(cell.height_deg));
}

TileRequest TileRequestFor(std::int16_t type, const TileCell& cell, const TileHosts& hosts) {
    using namespace TileType;
    const QString name = TileFileName(type, cell);
    const QString x = whole(cell.wrappedColumn);
    const QString y = whole(cell.row);
    const QString z = whole(cell.z);
    // Yahoo counts rows from the equator northwards and zoom levels downwards.
    const QString yahooY = whole(powerOfTwo(cell.z - 1) - 1 - cell.row);
    // At zoom 3 the row just north of the equator, row 3, gets yahooY 4 - 1 - 3 = 0 and yahooZ 15;
    // row 4 gets -1.
    const QString yahooZ = whole(18 - cell.z);
    switch (type) {
    case VirtualEarthRoads:
    case VirtualEarthHybrid:
    case VirtualEarthAerial: {
        const QString& entry = hosts.virtualEarth;
        // An entry beginning with v or V is taken for a domain, and the tile's letter and first
        // key digit lead the host name, as in "a0".
        if (entry.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
            return {QLatin1String("http://") + name.left(2) + hosts.virtualEarthInfix + entry + QLatin1String("/tiles/") +
                        name + QLatin1String("?g=1"),
                    {}};
        // A local folder of tiles, flat or nested by zoom and column.
        QString folder = entry;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        const QString flat = folder + name;
        // The flat file wins when both exist. The nested path is returned unchecked, so a missing
        // tile shows only when it is fetched.
        if (QFileInfo::exists(flat)) return {flat, {}};
        return {folder + z + QLatin1Char('/') + x + QLatin1Char('/') + name, {}};
    }
    case GoogleAerial:
        return {QLatin1String("http://") + hosts.googleAerialLabel + QLatin1Char('.') + hosts.google +
                    QLatin1String("/kh?v=46&t=t") + TileQuadkey(cell.row, cell.wrappedColumn, cell.z, true),
                {}};
    case GoogleRoads:
        return {QLatin1String("http://") + hosts.googleRoadsLabel + hosts.google + QLatin1String("/vt/v=w2.106&x=") + x +
                    QLatin1String("&y=") + y + QLatin1String("&z=") + z,
                {}};
    case OpenStreetMap:
        return {hosts.openStreetMap + QLatin1Char('/') + z + QLatin1Char('/') + x + QLatin1Char('/') + y +
                    QLatin1String(".png"),
                {}};
    case YahooAerial:
        return {QLatin1String("http://") + hosts.yahoo + QLatin1String("/img?x=") + x + QLatin1String("&y=") + yahooY +
                    QLatin1String("&z=") + yahooZ + QLatin1String("&v=1.5&t=a"),
                {}};
    case YahooRoads: {
        QString host = QLatin1String("http://") + hosts.yahoo;
        // A shorter host has no 26th character to patch.
        if (host.size() < kYahooPatchTail)
            return {{},
                    QStringLiteral("The Yahoo host \"%1\" is too short to give its road-tile host (at least %2 "
                                   "characters are needed)")
                        .arg(ArgText(hosts.yahoo), ArgText(kYahooPatchTail - 7))};
        host[kYahooPatchDigit - 1] = QLatin1Char('2');
        // The host keeps its length: 22 characters make 29 with the prefix, so only 29 - 25 = 4
        // are replaced at the end.
        const qsizetype count = std::min<qsizetype>(kYahooTailText.size(), host.size() - (kYahooPatchTail - 1));
        host.replace(kYahooPatchTail - 1, count, kYahooTailText.left(count));
        return {host + QLatin1String("/png?v=3.1.0&t=m&x=") + x + QLatin1String("&y=") + yahooY + QLatin1String("&z=") +
                    yahooZ,
                {}};
    }
    case CanadaWmsTopo: {
        QString url = hosts.canadaWms + QLatin1String(kWmsRequestHead) + QLatin1String(kWmsTopoLayers);
        // The added layer is the 50K one above zoom 13 and the 250K one from 11 to 13; below 11
        // there is none.
        if (cell.z > 13) url += QLatin1String(",TOPONYME_0:BNDT_50K/NTDB_50K");
        else if (cell.z >= 11) url += QLatin1String(",TOPONYME_0:BNDT_250K/NTDB_250K");
        return {url + TileWmsBox(cell) + QLatin1String(kWmsTail), {}};
    }
    case CanadaWmsOrtho:
        return {hosts.canadaWms + QLatin1String(kWmsRequestHead) + QLatin1String(kWmsOrthoLayers) + TileWmsBox(cell) +
                    QLatin1String(kWmsTail),
                {}};
    default:
        return {{}, QStringLiteral("Tile type %1 is not known").arg(type)};
    }
}

std::optional<TileCacheNames> TileCacheNamesFor(const QString& folder, const TileCell& cell, const QString& fileName) {
    // An empty folder setting means no cache: never a lookup in the root folder.
    if (folder.trimmed().isEmpty()) return std::nullopt;
    QString p = folder;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With this slash in place, "C:\tiles" at zoom 5 and column 9 gives "C:/tiles/5/9/" before the
    // file name.
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return TileCacheNames{p + fileName,
                          p + whole(cell.z) + QLatin1Char('/') + whole(cell.wrappedColumn) + QLatin1Char('/') + fileName};
}

bool TileSizeRuleMet(std::int16_t type, qint64 bytes, bool pngHeaderSeen) {
    const auto info = TileTypeInfoOf(type);
    if (!info) return false;
    // The size alone does not admit a PNG: 5000 bytes without the signature are refused, as is a
    // JPEG of 1099 bytes.
    if (info->pngRule) return bytes >= kPngCacheMin_bytes && pngHeaderSeen;
    return bytes >= kOtherCacheMin_bytes;
}

} // namespace imagery
