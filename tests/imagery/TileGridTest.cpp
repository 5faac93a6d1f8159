// The tile grid of the mosaics: rows and columns over a picture, keys, file
// names, requests, cache names and the size rule of the cache.
#include "imagery/TileGrid.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace imagery;

// The arguments are south, north, west, east and zoom. West: (-74 + 180) / 360 * 1024 = 301.5, so
// column 301; east: 304.4, so 304. Rows count from the north, so latitude 46 gives the smaller
// row. Four columns by five rows make 20 tiles.
TEST(TileGrid, RangeOverAOneDegreePictureAtZoom10) {
    const TileRange r = TileRangeFor(45.0, 46.0, -74.0, -73.0, 10);
    EXPECT_EQ(r.n, 1024);
    EXPECT_EQ(r.topRow, 364);
    EXPECT_EQ(r.bottomRow, 368);
    EXPECT_EQ(r.westColumn, 301);
    EXPECT_EQ(r.eastColumn, 304);
    EXPECT_EQ(r.tileCount(), 20);
}

TEST(TileGrid, PolesAreClampedToRowsOffTheGrid) {
    // 89.99999 degrees lies far beyond the square Mercator world: the rows
    // are finite but outside 0..n-1, and the mosaic skips them.
    const TileRange r = TileRangeFor(-90.0, 90.0, -180.0, 179.9, 3);
    // Rows are rounded down, not towards zero: at zoom 3 the clamped north pole falls at about
    // -16.7 and becomes -17, the south pole at 24.7 becomes 24.
    EXPECT_EQ(r.topRow, -17);
    EXPECT_EQ(r.bottomRow, 24);
    EXPECT_EQ(r.westColumn, 0);
    // 179.9 degrees gives 7.998, still the last of the eight columns; 180 itself would be column
    // 8, which is column 0 again.
    EXPECT_EQ(r.eastColumn, 7);
}

// TileCellAt and TileRowOf must undo each other, or tiles would be placed a row off. The latitude
// halfway up the cell is used because a point on an edge could round into the neighbouring row.
TEST(TileGrid, RowEdgesEncloseTheirRow) {
    for (int z : {2, 10, 18}) {
        const std::int64_t n = std::int64_t(1) << z;
        for (std::int64_t row : {std::int64_t(0), n / 3, n / 2, n - 1}) {
            const TileCell cell = TileCellAt(z, row, 0);
            EXPECT_GT(cell.height_deg, 0);
            EXPECT_EQ(TileRowOf(cell.bottom_deg + cell.height_deg * 0.5, n), row) << z << " " << row;
        }
    }
}

TEST(TileGrid, ColumnsPastTheAntimeridianWrapForKeysOnly) {
    // Zoom 10: column 1024 is column 0 again, placed east of 180.
    const TileCell cell = TileCellAt(10, 300, 1025);
    // The cell keeps two columns: the wrapped one goes into keys, folders and requests, while
    // west_deg still comes from 1025, so that the tile is placed to the right of the 180 degree
    // line and not at the far left.
    EXPECT_EQ(cell.wrappedColumn, 1);
    EXPECT_NEAR(cell.west_deg, 180.0 + 360.0 / 1024, 1e-9);
    EXPECT_NEAR(cell.width_deg, 360.0 / 1024, 1e-9);
    // The wrap must also work for negative columns, where the plain C++ remainder of -1 by 1024
    // would stay -1.
    EXPECT_EQ(WrapTileColumn(-1, 1024), 1023);
    // The OpenStreetMap name holds the row only; zoom and column are in the folders, so the name
    // by itself does not tell tiles of one row apart.
    EXPECT_EQ(TileFileName(TileType::OpenStreetMap, cell), "300.png");
    TileHosts hosts;
    hosts.openStreetMap = "https://osm.example";
    EXPECT_EQ(TileRequestFor(TileType::OpenStreetMap, cell, hosts).url, "https://osm.example/10/1/300.png");
}

// Each key digit joins one bit of the column with twice the same bit of the row, highest bit
// first. Row 1 (01) and column 2 (10) at zoom 2 give 1 and then 2, "12". The letters q, r, t, s
// stand for 0, 1, 2, 3.
struct KeyCase {
    std::int64_t row, column;
    int z;
    const char* digits;
    const char* letters;
};
class TileQuadkeys : public ::testing::TestWithParam<KeyCase> {};
TEST_P(TileQuadkeys, DigitsAndLetters) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(TileQuadkey(c.row, c.column, c.z, false), c.digits);
    EXPECT_EQ(TileQuadkey(c.row, c.column, c.z, true), c.letters);
}
INSTANTIATE_TEST_SUITE_P(Keys, TileQuadkeys,
                         ::testing::Values(KeyCase{1, 2, 2, "12", "rt"}, KeyCase{3, 5, 4, "0123", "qrts"},
                                           KeyCase{0, 0, 1, "0", "q"}, KeyCase{1, 1, 1, "3", "s"}));

// One tile with the name it is cached under and the whole request it leads to, so a change in
// either form shows up here.
struct NameCase {
    std::int16_t type;
    int z;
    std::int64_t row, column;
    const char* name;
    const char* url;   // with the hosts of requestHosts()
};
TileHosts requestHosts() {
    TileHosts h;
    h.virtualEarth = "virtualearth.example";
    h.google = "google.example";
    h.yahoo = "maps.yahoo-aerial.example";   // 25 characters: the road host can be patched
    h.openStreetMap = "https://osm.example";
    h.canadaWms = "https://wms.example";
    return h;
}
class TileRequests : public ::testing::TestWithParam<NameCase> {};
TEST_P(TileRequests, NameAndRequest) {
    const NameCase& c = GetParam();
    const TileCell cell = TileCellAt(c.z, c.row, c.column);
    EXPECT_EQ(TileFileName(c.type, cell), c.name);
    const TileRequest req = TileRequestFor(c.type, cell, requestHosts());
    EXPECT_TRUE(req.error.isEmpty()) << req.error.toStdString();
    EXPECT_EQ(req.url, c.url);
}
// The Yahoo cases count rows from the equator northwards and zoom downwards: at zoom 5 row 3
// becomes 32 / 2 - 1 - 3 = 12, and the zoom becomes 18 - 5 = 13. In the VirtualEarth cases the
// host name starts with the type's letter and the key's first digit. Google's aerial key gets a
// "t" in front.
INSTANTIATE_TEST_SUITE_P(
    Services, TileRequests,
    ::testing::Values(
        NameCase{TileType::VirtualEarthRoads, 4, 3, 5, "r0123.png",
                 "http://r0.tiles.virtualearth.example/tiles/r0123.png?g=1"},
        NameCase{TileType::VirtualEarthHybrid, 2, 1, 2, "h12.jpeg",
                 "http://h1.tiles.virtualearth.example/tiles/h12.jpeg?g=1"},
        NameCase{TileType::VirtualEarthAerial, 2, 1, 2, "a12.jpeg",
                 "http://a1.tiles.virtualearth.example/tiles/a12.jpeg?g=1"},
        NameCase{TileType::GoogleAerial, 2, 1, 2, "rt.jpeg", "http://khm0.google.example/kh?v=46&t=trt"},
        NameCase{TileType::GoogleRoads, 2, 1, 2, "rt.png", "http://mt0.google.example/vt/v=w2.106&x=2&y=1&z=2"},
        NameCase{TileType::OpenStreetMap, 12, 1540, 1205, "1540.png", "https://osm.example/12/1205/1540.png"},
        NameCase{TileType::YahooAerial, 5, 3, 7, "00133.jpeg",
                 "http://maps.yahoo-aerial.example/img?x=7&y=12&z=13&v=1.5&t=a"},
        // "http://maps.yahoo-aerial.example": the 15th character ("h") becomes
        // "2", the six from the 26th (".examp") become "us.png".
        NameCase{TileType::YahooRoads, 5, 3, 7, "00133.png",
                 "http://maps.ya2oo-aerial.us.pnge/png?v=3.1.0&t=m&x=7&y=12&z=13"}));

// The road request rewrites characters at fixed places of the address, so a host that does not
// reach the 26th character gives an error naming the host and an empty URL, not a half-patched
// address.
TEST(TileGrid, YahooRoadHostTooShortIsRefused) {
    TileHosts hosts;
    const TileCell cell = TileCellAt(5, 3, 7);
    hosts.yahoo = QString(18, 'y');   // "http://" + 18 = 25 characters: no 26th
    const TileRequest shortHost = TileRequestFor(TileType::YahooRoads, cell, hosts);
    EXPECT_TRUE(shortHost.url.isEmpty());
    EXPECT_TRUE(shortHost.error.contains(hosts.yahoo));
    hosts.yahoo = QString(19, 'y');   // the 26th character is the last: one replaced
    EXPECT_EQ(TileRequestFor(TileType::YahooRoads, cell, hosts).url,
              "http://yyyyyyy2yyyyyyyyyyu/png?v=3.1.0&t=m&x=7&y=12&z=13");
}

TEST(TileGrid, WmsRequestsCarryTheTileBoxWithPoints) {
    const TileHosts hosts = requestHosts();
    const TileCell cell = TileCellAt(10, 364, 301);
    const QString ortho = TileRequestFor(TileType::CanadaWmsOrtho, cell, hosts).url;
    EXPECT_TRUE(ortho.startsWith("https://wms.example/wms-bin/wms.cgi?VERSION=1.1.2&REQUEST=GetMap&SRS=EPSG:4326"
                                 "&WIDTH=256&HEIGHT=256&FORMAT=image/jpeg&LAYERS=CANIMAGE:CANIMAGE/CANIMAGE&BBOX="));
    EXPECT_TRUE(ortho.endsWith("&BGCOLOR=0xFFFFFF&TRANSPARENT=FALSE&QUALITY=HIGH"));
    // The numbers in the box must be written plainly, without padding blanks and with the decimal
    // point not percent-encoded.
    EXPECT_FALSE(ortho.contains(' '));
    EXPECT_FALSE(ortho.contains("%2E"));
    // mid(6) drops the leading "&BBOX=", leaving west, south, east and north in that order.
    const QStringList box = TileWmsBox(cell).mid(6).split(',');
    ASSERT_EQ(box.size(), 4);
    // Column 301 of 1024 starts at 301 * 360 / 1024 - 180 = -74.1796875, and column 302 starts at
    // -73.828125.
    EXPECT_NEAR(box[0].toDouble(), -74.1796875, 1e-5);
    EXPECT_NEAR(box[2].toDouble(), -73.828125, 1e-5);
    EXPECT_NEAR(box[1].toDouble(), cell.bottom_deg, 1e-4);
    EXPECT_NEAR(box[3].toDouble(), cell.bottom_deg + cell.height_deg, 1e-4);
    // Each number carries at most seven digits, which is why the comparisons above allow a small
    // difference.
    for (const QString& v : box) EXPECT_LE(v.count(QRegularExpression("[0-9]")), 7) << v.toStdString();

    struct Names {
        int z;
        const char* toponyms;
    };
    // Place names are a layer that depends on the zoom: none at 10, the 250K names at 11 and 13,
    // the 50K names at 14. When present it is the last layer, directly before the box.
    for (const Names& c : {Names{10, nullptr}, Names{11, ",TOPONYME_0:BNDT_250K/NTDB_250K"},
                           Names{13, ",TOPONYME_0:BNDT_250K/NTDB_250K"}, Names{14, ",TOPONYME_0:BNDT_50K/NTDB_50K"}}) {
        const QString topo = TileRequestFor(TileType::CanadaWmsTopo, TileCellAt(c.z, 10, 10), hosts).url;
        EXPECT_TRUE(topo.contains("FORMAT=image/gif&LAYERS=VEGETATION_2:BNDT_50K/NTDB_50K,"));
        if (c.toponyms) EXPECT_TRUE(topo.contains(QString(c.toponyms) + "&BBOX=")) << c.z;
        else EXPECT_FALSE(topo.contains("TOPONYME")) << c.z;
    }
}

// When the VirtualEarth host is a folder on disk, the request is a file path. The zoom/column form
// is the default, even if no such file exists; a file lying directly in the folder takes
// precedence as soon as it is there, and an empty one is enough to show it.
TEST(TileGrid, VirtualEarthFromALocalFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TileHosts hosts;
    hosts.virtualEarth = dir.path();
    const TileCell cell = TileCellAt(4, 3, 5);
    EXPECT_EQ(TileRequestFor(TileType::VirtualEarthRoads, cell, hosts).url, dir.path() + "/4/5/r0123.png");
    QFile flat(dir.filePath("r0123.png"));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.close();
    EXPECT_EQ(TileRequestFor(TileType::VirtualEarthRoads, cell, hosts).url, dir.path() + "/r0123.png");
}

// A tile has two possible places, directly in the cache folder or under zoom/column/. A closing
// slash on the folder must not be doubled.
TEST(TileGrid, CacheNames) {
    const TileCell cell = TileCellAt(12, 1540, 1205);
    const auto names = TileCacheNamesFor("/cache/osm", cell, "1540.png");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->flat, "/cache/osm/1540.png");
    EXPECT_EQ(names->nested, "/cache/osm/12/1205/1540.png");
    EXPECT_EQ(TileCacheNamesFor("/cache/osm/", cell, "1540.png")->nested, "/cache/osm/12/1205/1540.png");
    // An empty folder setting is no cache, not the root folder.
    EXPECT_FALSE(TileCacheNamesFor("", cell, "1540.png"));
    EXPECT_FALSE(TileCacheNamesFor("  ", cell, "1540.png"));
}

// VirtualEarth and WMS tiles are kept from 1100 bytes on, whatever their format. OpenStreetMap
// tiles must be PNG and larger than 50 bytes, so 5000 bytes of something else are refused. The
// unknown type 42 is not kept at any size.
struct SizeCase {
    std::int16_t type;
    qint64 bytes;
    bool png;
    bool kept;
};
class TileSizeRule : public ::testing::TestWithParam<SizeCase> {};
TEST_P(TileSizeRule, KeptInTheCache) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(TileSizeRuleMet(c.type, c.bytes, c.png), c.kept);
}
INSTANTIATE_TEST_SUITE_P(Sizes, TileSizeRule,
                         ::testing::Values(SizeCase{TileType::VirtualEarthAerial, 1099, false, false},
                                           SizeCase{TileType::VirtualEarthAerial, 1100, false, true},
                                           SizeCase{TileType::CanadaWmsTopo, 1100, false, true},
                                           SizeCase{TileType::OpenStreetMap, 50, true, false},
                                           SizeCase{TileType::OpenStreetMap, 51, true, true},
                                           SizeCase{TileType::OpenStreetMap, 5000, false, false},
                                           SizeCase{TileType::GoogleRoads, 51, true, true},
                                           SizeCase{42, 5000, true, false}));

// The types of one service share a name, as hybrid does under "VirtualEarth". Type numbers have
// gaps: 0 and 10 have no entry, so the result must be tested before it is used.
TEST(TileGrid, KeepNamesAndCaches) {
    EXPECT_EQ(TileTypeInfoOf(TileType::VirtualEarthHybrid)->keepName, "VirtualEarth");
    EXPECT_EQ(TileTypeInfoOf(TileType::CanadaWmsOrtho)->keepName, "Toporama");
    EXPECT_EQ(TileTypeInfoOf(TileType::GoogleRoads)->keepName, "GoogleMap");
    EXPECT_EQ(TileTypeInfoOf(TileType::YahooRoads)->keepName, "YahooMap");
    EXPECT_EQ(TileTypeInfoOf(TileType::OpenStreetMap)->keepName, "OpenStreetMap");
    EXPECT_FALSE(TileTypeInfoOf(0));
    EXPECT_FALSE(TileTypeInfoOf(10));
}

} // namespace
