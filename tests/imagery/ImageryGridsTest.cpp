// The arithmetic of the TerraServer tiles, the satellite-mosaic cells and the
// Canadian topographic sheets: codes, requests, cell and sheet names, cache
// names; numbers are sent with "." whatever the user's locale.
#include "imagery/LandsatCells.h"
#include "imagery/NtsSheets.h"
#include "imagery/TerraServerGrid.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace imagery;

// Every case runs in the C locale and again where "," is the decimal point.
class ImageryGrids : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The default locale belongs to the whole process, so it is remembered before being
        // replaced, and TearDown puts it back for the tests that run afterwards.
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

// The tens digit of a code selects T (0 gives 4, 1 gives 1, 2 gives 2) and the units digit is
// added to 10 to give S. A pixel covers 2^(S-10) metres, so code 21 has S=11 and 2 m. Code 99 lies
// beyond both ranges and ends at T=2, S=15.
TEST_P(ImageryGrids, TerraServerCodesGiveThemeScaleAndTileSize) {
    struct Case {
        int code, T, S, m;
    };
    for (const Case c : {Case{21, 2, 11, 2}, Case{5, 4, 15, 32}, Case{0, 4, 10, 1}, Case{10, 1, 10, 1},
                         Case{99, 2, 15, 32}}) {
        const TerraServerTheme t = TerraServerThemeOf(c.code);
        EXPECT_EQ(t.T, c.T) << c.code;
        EXPECT_EQ(t.S, c.S) << c.code;
        EXPECT_EQ(t.metresPerPixel, c.m) << c.code;
        EXPECT_EQ(t.tileSide_m(), 200 * c.m) << c.code;
    }
}

TEST_P(ImageryGrids, TerraServerRequestsAndCacheNames) {
    const TerraServerTheme topo2m = TerraServerThemeOf(21);
    // A tile of this theme is 400 m wide: 617190 / 400 = 1542.98, rounded down to 1542.
    EXPECT_EQ(TerraServerTileIndex(617190, topo2m), 1542);
    EXPECT_EQ(TerraServerTileIndex(5039591, topo2m), 12598);
    EXPECT_EQ(TerraServerTileIndex(-1, topo2m), -1);   // south of the equator: whole tiles below
    EXPECT_EQ(TerraServerTileRequest("ts.example", topo2m, 1542, 12598, 18),
              "http://ts.example/tile.ashx?T=2&S=11&X=1542&Y=12598&Z=18");
    // The zone is part of every request: the same tile numbers in zone 17.
    EXPECT_EQ(TerraServerTileRequest("ts.example", TerraServerThemeOf(5), 96, 787, 17),
              "http://ts.example/tile.ashx?T=4&S=15&X=96&Y=787&Z=17");
    EXPECT_EQ(TerraServerCacheFile("/cache/terra", TerraServerThemeOf(1), 1250, 11250, 18),
              "/cache/terra/T4S11X1250Y11250Z18.jpg");
}

// A level is kept while its cell still covers at least 128 picture pixels. At 32 pixels per
// sixteenth of a degree a B cell, four sixteenths wide, covers exactly 128, and at 8 a C cell of
// sixteen sixteenths does too. Below that D is used.
TEST_P(ImageryGrids, LandsatLevelFromPictureScale) {
    struct Case {
        double pixelsPerSixteenth;
        char letter;
        double size;
    };
    for (const Case c : {Case{512, 'A', 0.0625}, Case{128, 'A', 0.0625}, Case{100, 'B', 0.25}, Case{32, 'B', 0.25},
                         Case{10, 'C', 1.0}, Case{8, 'C', 1.0}, Case{5, 'D', 4.0}}) {
        const LandsatLevel level = LandsatLevelFor(c.pixelsPerSixteenth / 512);
        EXPECT_EQ(level.letter, QLatin1Char(c.letter)) << c.pixelsPerSixteenth;
        EXPECT_EQ(level.size_deg, c.size) << c.pixelsPerSixteenth;
    }
}

TEST_P(ImageryGrids, LandsatCellNamesAndWidths) {
    const LandsatLevel a{QLatin1Char('A'), 0.0625}, b{QLatin1Char('B'), 0.25}, d{QLatin1Char('D'), 4.0};
    // The folders come from the degree rounded down, so -74.25 belongs to W075. After the level
    // letter come the column and row inside that degree as hexadecimal digits: 0.75 / 0.0625 = 12
    // gives C, and 0.5 / 0.0625 gives 8.
    EXPECT_EQ(LandsatCellFile("/c", 45.5, -74.25, a), "/c/N45/W075/N45W075AC8.jpg");
    EXPECT_EQ(LandsatCellFile("/c", -33.75, 151.0, b), "/c/S34/E151/S34E151B01.jpg");
    EXPECT_EQ(LandsatCellFile("/c", 44.0, -76.0, d), "/c/N44/W076/N44W076D00.jpg");
    // West of -180 the cell is named in -180..180.
    EXPECT_EQ(LandsatCellFile("/c", 10.0, -180.25, b), "/c/N10/E179/N10E179B30.jpg");
    // The width shrinks with the cosine of the latitude, as a degree of longitude does: 512 *
    // cos(88) is 17.9, giving 18. Near the pole it stops at 8 pixels rather than falling to one or
    // none.
    EXPECT_EQ(LandsatCellWidth(0), 512);
    EXPECT_EQ(LandsatCellWidth(60), 256);
    EXPECT_EQ(LandsatCellWidth(88), 18);
    EXPECT_EQ(LandsatCellWidth(89.9), 8);
}

TEST_P(ImageryGrids, LandsatRequestSendsDotsEncoded) {
    EXPECT_EQ(LandsatBoxText(-74.75, 45.5, -74.5, 45.75),
              "-74%2E75000%2C45%2E50000%2C-74%2E50000%2C45%2E75000");
    // The box crosses both 180 degrees and the equator. Its east edge stays 180.5, so west remains
    // the smaller number.
    EXPECT_EQ(LandsatRequest("wms.example", 400, 300, 179.5, -0.5, 180.5, 0.5),
              "http://wms.example/wms.cgi?request=GetMap&width=400&height=300&layers=modis%2Cglobal_mosaic"
              "&styles=&srs=EPSG%3A4326&format=image/jpeg&bbox=179%2E50000%2C-0%2E50000%2C180%2E50000%2C0%2E50000");
}

// The first two digits of a sheet name are also its column folder. Kind 0 names the lettered sheet
// alone, while kinds 1 and 2 add a two-digit number and differ in their folders.
TEST_P(ImageryGrids, NtsSheetNames) {
    struct Case {
        double lat, lon;
        int kind;
        const char* name;
        const char* kindFolder;
        const char* scaleFolder;
        const char* columnFolder;
    };
    const Case cases[] = {
        {49.1, -123.9, 0, "092g.gif", "images", "b250k", "09"},
        {49.1, -123.9, 1, "092g04.gif", "images", "b50k", "09"},
        {49.1, -123.9, 2, "092g04.gif", "orthoimages", "o50k", "09"},
        {45.4, -75.7, 1, "031g05.gif", "images", "b50k", "03"},
        {45.5, -75.75, 1, "031g12.gif", "images", "b50k", "03"},   // on a corner: the sheet north-east of it
        {81.0, -62.0, 1, "120d03.gif", "images", "b50k", "12"},
        {70.0, -100.0, 1, "067e04.gif", "images", "b50k", "06"},
        {40.0, -53.0, 0, "000c.gif", "images", "b250k", "00"},
    };
    for (const Case& c : cases) {
        NtsFolders folders;
        EXPECT_EQ(NtsSheetName(c.lat, c.lon, c.kind, &folders), c.name) << c.lat << " " << c.lon;
        EXPECT_EQ(folders.kind, c.kindFolder);
        EXPECT_EQ(folders.scale, c.scaleFolder);
        EXPECT_EQ(folders.column, c.columnFolder);
    }
}

TEST_P(ImageryGrids, NoSheetOutsideTheGrid) {
    struct Case {
        double lat, lon;
    };
    // Outside the grid's bounds; north of 84 N; 80-84 N outside the three series.
    for (const Case c : {Case{39.99, -75}, Case{89.01, -75}, Case{60, -142.01}, Case{60, -52.99}, Case{85, -75},
                         Case{89, -100}, Case{82, -55}, Case{82, -141}}) {
        // The folders are filled beforehand to show that a refused position leaves the caller's
        // values as they were.
        NtsFolders folders{"k", "s", "c"};
        EXPECT_EQ(NtsSheetName(c.lat, c.lon, NtsKind::Topo50k, &folders), "") << c.lat << " " << c.lon;
        EXPECT_EQ(folders.kind, "k");
        EXPECT_EQ(folders.column, "c");
    }
    // The bounds themselves belong to the grid: 40 N and 142 W still have a sheet.
    EXPECT_NE(NtsSheetName(40, -142, NtsKind::Topo50k), "");
    EXPECT_NE(NtsSheetName(83.9, -75, NtsKind::Topo50k), "");
}

TEST_P(ImageryGrids, NtsArchivesAndCachePaths) {
    EXPECT_EQ(NtsArchiveUrl("archive.example", "092g04.gif", NtsKind::Topo50k),
              "http://archive.example/pub/toporama/50k_geo_tif/092/g/toporama_092g04_geo.zip");
    EXPECT_EQ(NtsArchiveUrl("archive.example", "031g05.gif", NtsKind::Ortho50k),
              "http://archive.example/pub/canimage/50k/031/g/canimage_031g05_tif.zip");
    // An empty address means that this kind has no archive to download.
    EXPECT_EQ(NtsArchiveUrl("archive.example", "092g.gif", NtsKind::Topo250k), "");
    EXPECT_EQ(NtsCachePath("/home/u/topo", {"images", "b50k", "09"}, "092g04.jpg"),
              "/home/u/topo/images/b50k/09/092g04.jpg");
    // A trailing slash on the root folder must not be doubled in the path.
    EXPECT_EQ(NtsCachePath("/home/u/topo/", {"orthoimages", "o50k", "03"}, "031g05.jpg"),
              "/home/u/topo/orthoimages/o50k/03/031g05.jpg");
}

// Egyptian Arabic and Persian are included because Qt formats their numbers with other digits than
// 0 to 9, which must not reach requests or file names either.
INSTANTIATE_TEST_SUITE_P(Locales, ImageryGrids, ::testing::Values("C", "fr_FR", "ar_EG", "fa_IR"),
                         [](const auto& info) {
                             // The parameter is a plain character pointer; copying it to a string
                             // makes the comparisons below compare text, not addresses.
                             const std::string name = info.param;
                             if (name == "C") return std::string("C");
                             return name == "fr_FR" ? std::string("CommaDecimal") : name;
                         });

} // namespace
