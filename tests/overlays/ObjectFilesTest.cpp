// The user's object files on pictures: where they are looked for, track files
// drawn as lines and filled areas (areas against GDAL's rasteriser of the same
// polygons), labels and cities, text object files, and the readers' messages
// for bad files.
#include "core/LineNotes.h"
#include "overlays/CityList.h"
#include "overlays/ObjectEditorRows.h"
#include "overlays/ObjectFileDrawing.h"
#include "overlays/ObjectFileReader.h"
#include "overlays/ObjectFiles.h"
#include "overlays/TextObjectImport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

using namespace overlays;

namespace {

// Each line, the last one included, ends in CR LF, and an empty list gives no bytes. Latin-1 maps
// characters up to 0xFF one to one, so a test can put a byte such as 0xA0 into a file through an
// ordinary string.
QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toLatin1() + "\r\n";
    return bytes;
}

// A 100 x 100 north-up picture whose pixel (x, y) lies at longitude x and
// latitude 99 - y: positions in the files below read as pixels.
PictureGeoRef pixelGrid(int w = 100, int h = 100) {
    // The corners run clockwise from the top left: 1 top left, 2 top right, 3 bottom right, 4
    // bottom left. They lie on the centres of the corner pixels, hence w - 1 and h - 1: 99 degrees
    // over 99 pixel steps makes one degree exactly one pixel.
    PictureGeoRef g;
    g.Pictype = 1;
    g.lon1 = 0, g.lat1 = float(h - 1);
    g.lon2 = float(w - 1), g.lat2 = float(h - 1);
    g.lon3 = float(w - 1), g.lat3 = 0;
    g.lon4 = 0, g.lat4 = 0;
    g.ScaleWidth = float(w);
    g.ScaleHeight = float(h);
    return g;
}

QStringList trackHeader(const QString& style, const QString& count) {
    return {QStringLiteral("OziExplorer Track Point File Version 2.1"), QStringLiteral("WGS 84"),
            QStringLiteral("Altitude is in metre"), QStringLiteral("Reserved 3"), style, count};
}

// "lat,lon,code,0" for the pixel (x, y) of pixelGrid.
QString pointAt(int x, int y, int code = 0, int h = 100) {
    // Latitude grows upwards while y grows downwards, so y is turned over: pixel (10, 20) of a
    // picture 100 high becomes "79,10,0,0". A caller with another picture height must pass it as
    // h, or the points land on the wrong rows.
    return QStringLiteral("%1,%2,%3,0").arg(h - 1 - y).arg(x).arg(code);
}

// A white picture together with a target set up to draw into it. The target holds the address of
// this object's own image, so a Canvas must not be copied: the copy's target would still point at
// the first one's picture.
struct Canvas {
    QImage image{100, 100, QImage::Format_RGB32};
    ObjectDrawTarget target;
    Canvas(int w = 100, int h = 100) : image(w, h, QImage::Format_RGB32) {
        image.fill(Qt::white);
        target.image = &image;
        target.geo = pixelGrid(w, h);
        // The font is fixed so that tests can measure a text with the same font and work out where
        // its box must end.
        target.labelFont = LabelFont(QStringLiteral("DejaVu Sans"), 8, false, false);
    }
    // Counts the pixels of one colour. Setting the alpha bits on both sides makes the comparison
    // look at red, green and blue alone.
    int countColour(QRgb c) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000u) == (c | 0xFF000000u);
        return n;
    }
};

// GoogleTest builds a new fixture for each test, so each one gets its own temporary folder, which
// is removed with the fixture.
class ObjectFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Returns the full path, ready for the readers. Some tests write the same name again and count
    // on the new bytes taking the place of the old ones.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        // A name may carry folders, as in "mine/OBJECT/w074/n45/l1Road.PLT"; they have to exist
        // before the file can be written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        testsupport::WriteFile(path, bytes);
        return path;
    }
};

// --- Where object files are looked for -------------------------------------

TEST_F(ObjectFileTest, FoldersAreSearchedInStageOrderWithOneFolderPerCell) {
    // The picture spans 73.6 W to 72.2 W and 45.1 N to 46.3 N. Rounded down to whole degrees this
    // touches longitudes -74 and -73 and latitudes 45 and 46, so four cells are due.
    PictureGeoRef g;
    g.Pictype = 1;
    g.lon1 = -73.6f, g.lat1 = 46.3f, g.lon2 = -72.2f, g.lat2 = 46.3f;
    g.lon3 = -72.2f, g.lat3 = 45.1f, g.lon4 = -73.6f, g.lat4 = 45.1f;
    // Neither folder is created on disk: the list is expected from the names alone, whether or not
    // the folders exist.
    const QString program = dir.filePath(QStringLiteral("prog"));
    const QString base = dir.filePath(QStringLiteral("mine"));
    const QStringList folders = ObjectSearchFolders(g, program, base);
    // The order is part of the check: the program's folder, the user's folder, then the cells from
    // west to east and, within each longitude, from south to north.
    EXPECT_EQ(folders, (QStringList{program + "/object/", base + "/", base + "/object/W074/N45/",
                                    base + "/object/W074/N46/", base + "/object/W073/N45/",
                                    base + "/object/W073/N46/"}));
    // A setting that already ends in the object folder keeps its cells there.
    const QStringList inside = ObjectSearchFolders(g, program, base + "/object/");
    // Entries 0 and 1 come before the cells, so entry 2 is the first cell. A second "object/" in
    // it would mean that the folder name had been added to a setting that already had it.
    EXPECT_EQ(inside.at(2), base + "/object/W074/N45/");
}

// With the default setting (nothing, or a lone drive letter) the setting
// names no folder; the cells are searched in the program's object folder.
TEST_F(ObjectFileTest, ALoneDriveLetterOrNothingNamesNoFolder) {
    // The whole picture lies inside the cell 74 W, 45 N, so exactly one cell folder is expected
    // after the program's own.
    PictureGeoRef g;
    g.Pictype = 1;
    g.lon1 = -73.6f, g.lat1 = 45.9f, g.lon2 = -73.2f, g.lat2 = 45.9f;
    g.lon3 = -73.2f, g.lat3 = 45.1f, g.lon4 = -73.6f, g.lat4 = 45.1f;
    // The four forms are a bare letter, a small letter with a colon, a null string and blanks;
    // each must give the same list.
    for (const QString& setting : {QStringLiteral("C"), QStringLiteral("c:"), QString(), QStringLiteral("  ")}) {
        SCOPED_TRACE(setting.toStdString());
        EXPECT_EQ(ObjectSearchFolders(g, QStringLiteral("/p"), setting),
                  (QStringList{QStringLiteral("/p/object/"), QStringLiteral("/p/object/W074/N45/")}));
    }
}

// A cell is named by its south-west corner, with three digits for longitude and two for latitude.
// Longitudes are brought into -180 to 179 first: 180 becomes -180 and reads W180, and -181 becomes
// 179 and reads E179.
TEST_F(ObjectFileTest, CellsAcrossTheDateLineWrap) {
    struct Case {
        int lon, lat;
        const char* folder;
    } cases[] = {{179, 0, "object/E179/N00/"}, {180, 0, "object/W180/N00/"}, {-181, -1, "object/E179/S01/"},
                 {-1, -12, "object/W001/S12/"}, {6, 9, "object/E006/N09/"}};
    for (const Case& c : cases) EXPECT_EQ(CellFolderName(c.lon, c.lat), QString::fromLatin1(c.folder));
}

TEST_F(ObjectFileTest, FoldersAndFileNamesMatchInAnyCase) {
    // The folders and names are written in a mixture of cases that differs from what
    // CellFolderName and the patterns ask for, and notes.txt is there to be left out by "*.plt".
    write(QStringLiteral("mine/OBJECT/w074/n45/l1Road.PLT"), crlf(trackHeader("0,1,0,x", "0")));
    write(QStringLiteral("mine/OBJECT/w074/n45/F1lake.plt"), crlf(trackHeader("0,1,0,x", "0")));
    write(QStringLiteral("mine/OBJECT/w074/n45/notes.txt"), "x");
    const QString base = dir.filePath(QStringLiteral("mine"));
    // The cell is asked for as "object/W074/N45/" and comes back spelt as on disk. The base is
    // expected back unchanged, with a closing slash that lets a file name be added directly.
    const QString resolved = ResolveFolderAnyCase(base, CellFolderName(-74, 45));
    EXPECT_EQ(resolved, base + "/OBJECT/w074/n45/");
    // The pattern matches "l1Road.PLT" although both the letter and the suffix differ in case, and
    // the result keeps the file's own spelling.
    EXPECT_EQ(MatchingObjectFiles(resolved, QStringLiteral("L1*.plt")), QStringList{resolved + "l1Road.PLT"});
    EXPECT_EQ(MatchingObjectFiles(resolved, QStringLiteral("*.plt")).size(), 2);
    // A folder that does not exist gives an empty list and no failure, so a caller can walk
    // through the search folders without testing each one.
    EXPECT_TRUE(MatchingObjectFiles(dir.filePath("absent"), QStringLiteral("*.plt")).isEmpty());
}

TEST_F(ObjectFileTest, FileNameCodes) {
    // The letter M, small or capital, counts when it is the third character of the name.
    // "L1X-line00.plt" has another letter there, and in "Lm" it is only the second.
    EXPECT_TRUE(IsMaskPenFileName(QStringLiteral("F3m-forest.plt")));
    EXPECT_TRUE(IsMaskPenFileName(QStringLiteral("L0M.plt")));
    EXPECT_FALSE(IsMaskPenFileName(QStringLiteral("L1X-line00.plt")));
    EXPECT_FALSE(IsMaskPenFileName(QStringLiteral("Lm")));
    // The beginning of the line is enough here, in capitals too. The full rule for a header line
    // is IsLabelsHeaderLine, tested further down.
    EXPECT_TRUE(StartsLikeLabelsHeader(QStringLiteral("VELAT whatever")));
    EXPECT_FALSE(StartsLikeLabelsHeader(QStringLiteral("FF,45")));
}

// --- Track files as lines ------------------------------------------------------

struct SegmentCase {
    // One small track file and the pixels to look at after drawing it. An empty list of drawn
    // pixels asks for more: no black pixel anywhere in the picture.
    const char* name;
    QStringList points;
    std::vector<QPoint> drawn;     // pixels that must be black
    std::vector<QPoint> untouched; // pixels that must stay white
};

TEST_F(ObjectFileTest, LineSegmentsFollowTheirRules) {
    // The first case runs along row 49 from x = -10 to x = 120, right across the picture, and
    // still leaves no trace because neither end is inside. The others also show that a segment
    // leaves out its last pixel: from 10 to 30 the line ends at 29, so joined segments do not
    // paint their common point twice.
    const SegmentCase cases[] = {
        {"both_ends_outside_is_not_drawn", {"50,-10,0,0", "50,120,0,0"}, {}, {{50, 49}, {0, 49}, {99, 49}}},
        {"one_end_inside_is_drawn", {pointAt(10, 20), pointAt(30, 20)}, {{10, 20}, {29, 20}}, {{30, 20}}},
        {"code_1_lifts_the_pen",
         {pointAt(10, 30), pointAt(20, 30), pointAt(40, 30, 1), pointAt(50, 30)},
         {{10, 30}, {19, 30}, {40, 30}, {49, 30}},
         {{30, 30}, {35, 30}}},
        // A point a world away is pulled to 100 pixels beyond the edge.
        {"far_point_is_clamped", {pointAt(5, 60), "39,100000,0,0"}, {{5, 60}, {99, 60}}, {{4, 60}}},
        {"repeated_pixel_continues", {pointAt(10, 70), pointAt(10, 70), pointAt(20, 70)}, {{10, 70}, {19, 70}}, {}},
    };
    // Each case needs a fresh canvas, since they share one colour and a line left from an earlier
    // case could satisfy or spoil a later one.
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        // The count line states the true number of points, so the count plays no part in these
        // cases.
        const QString path = write(QStringLiteral("L1seg.plt"),
                                   crlf(trackHeader("0,1,0,test", QString::number(c.points.size())) + c.points));
        // The second argument chooses between lines (false) and filled areas (true).
        const ObjectDrawOutcome out = DrawTrackFile(path, false, canvas.target);
        // The outcome counts as drawn even in the case that paints no pixel: it says that the file
        // was accepted, not that something became visible.
        EXPECT_TRUE(out.drawn);
        EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
        for (const QPoint& p : c.drawn) EXPECT_EQ(canvas.image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
        for (const QPoint& p : c.untouched) EXPECT_EQ(canvas.image.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
        if (c.drawn.empty()) { EXPECT_EQ(canvas.countColour(qRgb(0, 0, 0)), 0); }
    }
}

TEST_F(ObjectFileTest, CountLimitsThePointsAndZeroStandsFor9999) {
    // Five points at x = 10, 20, 30, 40 and 50 on row 40; which gaps between them are painted
    // shows how many points were read.
    QStringList points;
    for (int x = 10; x <= 50; x += 10) points << pointAt(x, 40);
    {
        Canvas canvas;
        // A count of 3 stops at x = 30, so pixel 25 is painted and pixel 35 is not, although the
        // file goes on.
        DrawTrackFile(write("L1a.plt", crlf(trackHeader("0,1,255,x", "3") + points)), false, canvas.target);
        EXPECT_EQ(canvas.image.pixel(25, 40), qRgb(255, 0, 0));   // 255 is red
        EXPECT_EQ(canvas.image.pixel(35, 40), qRgb(255, 255, 255));
    }
    {
        Canvas canvas;
        // With a count of 0 the last segment, from 40 to 50, must be there: zero does not mean
        // that there are no points.
        DrawTrackFile(write("L1b.plt", crlf(trackHeader("0,1,255,x", "0") + points)), false, canvas.target);
        EXPECT_EQ(canvas.image.pixel(45, 40), qRgb(255, 0, 0));
    }
}

TEST_F(ObjectFileTest, WidthAndMaskPen) {
    Canvas canvas;
    // The background must not be white: white ANDed with the pen gives the pen's own colour, which
    // could not be told from plain painting.
    canvas.image.fill(qRgb(200, 100, 50));
    // Mask pen: the colour is ANDed into the picture. 0x0F00FF: blue 15, red 255.
    const QString path = write("L0m.plt", crlf(trackHeader("0,3,983295,x", "2") << pointAt(10, 50) << pointAt(60, 50)));
    DrawTrackFile(path, false, canvas.target);
    // Worked through for one pixel: red 200 & 255 stays 200, green 100 & 0 is 0, blue 50 & 15 is
    // 2. The pen of width 3 centred on row 50 covers rows 49 to 51, and row 52 keeps the
    // background.
    EXPECT_EQ(canvas.image.pixel(30, 49), qRgb(200 & 255, 100 & 0, 50 & 15));
    EXPECT_EQ(canvas.image.pixel(30, 51), qRgb(200, 0, 50 & 15));
    EXPECT_EQ(canvas.image.pixel(30, 52), qRgb(200, 100, 50));
}

// --- Bad track files ----------------------------------------------------------

TEST_F(ObjectFileTest, BadTrackFilesAreNamedWithLineAndReason) {
    // The step 151 is odd, so 256 steps in a row pass through every byte value, zero bytes and
    // line breaks included. The 600 bytes hold that cycle twice and are the same on each run.
    QByteArray garbage;
    for (int i = 0; i < 600; ++i) garbage += char((i * 151 + 7) % 256);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expect;
    } cases[] = {
        {"comma.plt", crlf(trackHeader("0,1,0,x", "1") << pointAt(1, 1)).replace("Version 2.1", "Version,2.1"),
         "line 1"},
        {"short.plt", crlf(trackHeader("0,1", "1") << pointAt(1, 1)), "line 5"},
        {"count.plt", crlf(trackHeader("0,1,0,x", "many") << pointAt(1, 1)), "line 6"},
        {"absurd.plt", crlf(trackHeader("0,1,0,x", "1e15") << pointAt(1, 1)), "line 6"},
        {"negative.plt", crlf(trackHeader("0,1,0,x", "-4") << pointAt(1, 1)), "line 6"},
        {"width.plt", crlf(trackHeader("0,0,0,x", "1") << pointAt(1, 1)), "width"},
        {"colour.plt", crlf(trackHeader("0,1,red,x", "1") << pointAt(1, 1)), "colour"},
        {"garbage.plt", garbage, "line"},
        // A file that ends inside its header is named by where it ends,
        // never by a line it does not have.
        {"empty.plt", QByteArray(), ": the file is empty; a track file begins with five header lines and the point count"},
        {"mark.plt", QByteArray("\xEF\xBB\xBF"), ": the file is empty; a track file begins"},
        {"mark16.plt", QByteArray("\xFF\xFE"), ": the file is empty; a track file begins"},
        {"two.plt", "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n",
         ": the file ends after line 2, inside its header; a track file begins with five header lines and the point "
         "count"},
        {"no_count.plt", crlf(trackHeader("0,1,0,x", "1")).left(crlf(trackHeader("0,1,0,x", "1")).size() - 3),
         ": the file ends after line 5, inside its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        const ObjectDrawOutcome out = DrawTrackFile(write(QString::fromLatin1(c.name), c.bytes), false, canvas.target);
        // A fault in the header refuses the whole file, unlike a bad point line, which is noted
        // and passed over in the next test.
        EXPECT_FALSE(out.drawn);
        EXPECT_TRUE(out.problem.startsWith(QString::fromLatin1(c.name) + ": ")) << out.problem.toStdString();
        EXPECT_TRUE(out.problem.contains(QString::fromLatin1(c.expect))) << out.problem.toStdString();
        // A refused file must leave the picture as it was.
        EXPECT_EQ(canvas.countColour(qRgb(0, 0, 0)), 0);
    }
    Canvas canvas;
    // A file that cannot be opened is reported in the same form, with the bare file name and not
    // the whole path.
    const ObjectDrawOutcome missing = DrawTrackFile(dir.filePath("none.plt"), false, canvas.target);
    EXPECT_TRUE(missing.problem.startsWith(QStringLiteral("none.plt: ")));
}

// A line that is no point is named and passed over; a blank line carries
// nothing; the points after either are drawn. Messages name the file the
// caller shows (the user's, for a temporary copy).
TEST_F(ObjectFileTest, LinesThatAreNoPointAreNamedAndPassedOver) {
    Canvas canvas;
    const QString path = write("L1bad.plt", crlf(trackHeader("0,1,0,x", "3") << pointAt(10, 20, 1) << "hello there"
                                                                            << "" << pointAt(30, 20)
                                                                            << "45,5 E,0,0" << pointAt(50, 20)));
    ObjectDrawOutcome out = DrawTrackFile(path, false, canvas.target);
    EXPECT_TRUE(out.drawn);
    // The problem is kept for what stops the whole file; remarks on single lines go to skipped.
    EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
    // Two notes for three lines without a point: the blank line gets none. The test stops here on
    // another size, because the next lines index into the list.
    ASSERT_EQ(out.skipped.size(), 2) << out.skipped.join("\n").toStdString();
    EXPECT_TRUE(out.skipped[0].startsWith("L1bad.plt: line 8: expected a point")) << out.skipped[0].toStdString();
    EXPECT_TRUE(out.skipped[1].startsWith("L1bad.plt: line 11: longitude \"5 E\" is not a number")) << out.skipped[1].toStdString();
    // The segment from 10 to 30 runs across the bad line between its points: passing over a line
    // does not lift the pen.
    EXPECT_EQ(canvas.image.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.image.pixel(40, 20), qRgb(0, 0, 0));   // the third point counts, after two bad lines

    // Once a shown name is set, it takes the place of the real file name in messages. The file
    // still bears the name L1bad.plt.
    canvas.target.shownName = QStringLiteral("L1roads.plt");
    out = DrawTrackFile(path, false, canvas.target);
    // With value(0) an empty list gives an empty string, so the expectation fails in the ordinary
    // way instead of reading past the end.
    EXPECT_TRUE(out.skipped.value(0).startsWith("L1roads.plt: line 8: ")) << out.skipped.value(0).toStdString();
    // The shown name has to appear in a refusal of the whole file as well as in the notes on
    // single lines.
    const QString broken = write("vltmp123.plt", crlf(trackHeader("0,1,0,x", "many")));
    out = DrawTrackFile(broken, false, canvas.target);
    EXPECT_TRUE(out.problem.startsWith("L1roads.plt: line 6: ")) << out.problem.toStdString();
    const QString labels = write("vltmp456.dat", crlf({"Velatra Labels", "zz,49,50,Bad,0,-1"}));
    canvas.target.shownName = QStringLiteral("places.dat");
    out = DrawLabelsFile(labels, false, canvas.target);
    EXPECT_TRUE(out.skipped.value(0).startsWith("places.dat: line 2: ")) << out.skipped.value(0).toStdString();
}

// --- Filled areas against GDAL ------------------------------------------------

// The picture of a map: 160 x 120 pixels over 74 W .. 73 W, 45 N .. 46 N;
// the corners lie on the centres of the corner pixels.
struct MapFrame {
    static constexpr int W = 160, H = 120;
    static constexpr double west = -74, east = -73, south = 45, north = 46;
    // The corners are pixel centres, so 160 pixels span 159 steps: one step is 1/159 degree across
    // and, with 120 rows, 1/119 degree down.
    static double dx() { return (east - west) / (W - 1); }
    static double dy() { return (north - south) / (H - 1); }
    static double lon(int x) { return west + x * dx(); }
    static double lat(int y) { return north - y * dy(); }
    // The corners are whole degrees, which a float holds exactly, so narrowing them does not shift
    // the picture.
    static PictureGeoRef geo() {
        PictureGeoRef g;
        g.Pictype = 1;
        g.lon1 = float(west), g.lat1 = float(north), g.lon2 = float(east), g.lat2 = float(north);
        g.lon3 = float(east), g.lat3 = float(south), g.lon4 = float(west), g.lat4 = float(south);
        g.ScaleWidth = W, g.ScaleHeight = H;
        return g;
    }
};

// The same polygons are filled twice, by DrawTrackFile and by gdal_rasterize, and the results
// compared pixel by pixel away from the borders. This needs both GDAL programs and a grid that is
// identical on both sides.
TEST_F(ObjectFileTest, FilledAreasMatchGdalRasterize) {
    REQUIRE_TOOL(QStringLiteral("gdal_rasterize"));
    REQUIRE_TOOL(QStringLiteral("gdal_translate"));
    // Vertices on pixel centres: a concave hook, a triangle and a pentagram
    // whose middle stays empty under the odd-even rule.
    const std::vector<std::vector<QPoint>> polygons = {
        {{10, 10}, {70, 12}, {72, 50}, {40, 30}, {12, 60}},
        {{90, 90}, {150, 100}, {100, 115}},
        {{120, 10}, {138, 70}, {90, 32}, {150, 32}, {102, 70}},
    };
    // A count of 0 lets the reader take the points without their number being worked out first.
    // The colour 16711680 is 0xFF0000, which is blue because red is the lowest byte.
    QStringList lines = trackHeader("0,1,16711680,areas", "0");
    QString features;
    for (const auto& poly : polygons) {
        QStringList ring;
        for (size_t i = 0; i < poly.size(); ++i) {
            // The track file has latitude first, and code 1 on the first vertex starts a new area.
            // A pixel is about 0.006 degrees wide, so ten decimals keep the vertices on the pixel
            // centres.
            lines << QStringLiteral("%1,%2,%3,0")
                         .arg(MapFrame::lat(poly[i].y()), 0, 'f', 10)
                         .arg(MapFrame::lon(poly[i].x()), 0, 'f', 10)
                         .arg(i == 0 ? 1 : 0);
            // GeoJSON puts longitude first, the other way round from the track file.
            ring << QStringLiteral("[%1,%2]").arg(MapFrame::lon(poly[i].x()), 0, 'f', 12).arg(MapFrame::lat(poly[i].y()), 0, 'f', 12);
        }
        // A GeoJSON ring must end on its first point. The track file gets no such closing point,
        // so DrawTrackFile has to close the area itself.
        ring << ring.first();
        if (!features.isEmpty()) features += ",";
        features += QStringLiteral("{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Polygon\","
                                   "\"coordinates\":[[%1]]}}")
                        .arg(ring.join(","));
    }
    const QString track = write("F2areas.plt", crlf(lines));
    const QString json = write("areas.geojson", QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[%1]}")
                                                    .arg(features)
                                                    .toLatin1());
    const QString tif = dir.filePath("areas.tif"), asc = dir.filePath("areas.asc");
    QByteArray output;
    // GDAL takes the outer edges of the picture, while MapFrame's corners are pixel centres, so
    // half a pixel is added on each side. The width becomes 159 + 1 = 160 steps for 160 pixels,
    // and GDAL's pixel centres fall on those of MapFrame.
    const double xmin = MapFrame::west - MapFrame::dx() / 2, xmax = MapFrame::east + MapFrame::dx() / 2;
    const double ymin = MapFrame::south - MapFrame::dy() / 2, ymax = MapFrame::north + MapFrame::dy() / 2;
    // Pixels start at 0 and become 1 inside a polygon. By default gdal_rasterize burns the pixels
    // whose centre is inside.
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("gdal_rasterize"),
                                      {"-q", "-burn", "1", "-init", "0", "-ot", "Byte", "-ts", QString::number(MapFrame::W),
                                       QString::number(MapFrame::H), "-te", QString::number(xmin, 'f', 12),
                                       QString::number(ymin, 'f', 12), QString::number(xmax, 'f', 12),
                                       QString::number(ymax, 'f', 12), json, tif},
                                      &output),
              0)
        << output.toStdString();
    // AAIGrid is plain text with the top row first, the same order as the rows of a QImage, so no
    // image library is needed to read it back.
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("gdal_translate"), {"-q", "-of", "AAIGrid", tif, asc}, &output), 0)
        << output.toStdString();
    QFile ascFile(asc);
    ASSERT_TRUE(ascFile.open(QIODevice::ReadOnly));
    QTextStream in(&ascFile);
    std::vector<int> gdal;
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(' ', Qt::SkipEmptyParts);
        // The grid opens with lines such as "ncols 160"; those begin with a letter, the rows of
        // values do not.
        if (parts.isEmpty() || parts[0].at(0).isLetter()) continue;
        for (const QString& p : parts) gdal.push_back(p.toInt());
    }
    // One value for each pixel is required before going on: gdalAt below indexes the list without
    // a further check of its size.
    ASSERT_EQ(int(gdal.size()), MapFrame::W * MapFrame::H);

    QImage image(MapFrame::W, MapFrame::H, QImage::Format_RGB32);
    image.fill(Qt::white);
    ObjectDrawTarget t;
    t.image = &image;
    t.geo = MapFrame::geo();
    const ObjectDrawOutcome out = DrawTrackFile(track, true, t);
    ASSERT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
    // Coordinates outside the picture take the value of the nearest border pixel, so the search
    // around a pixel can step over the edge, and the edge itself does not count as a border of an
    // area.
    const auto gdalAt = [&](int x, int y) {
        x = std::clamp(x, 0, MapFrame::W - 1);
        y = std::clamp(y, 0, MapFrame::H - 1);
        return gdal[size_t(y * MapFrame::W + x)];
    };
    // Both counts guard against a comparison that passes because there was next to nothing to
    // compare.
    int inside = 0, compared = 0;
    for (int y = 0; y < MapFrame::H; ++y)
        for (int x = 0; x < MapFrame::W; ++x) {
            // A pixel is left out when one of its eight neighbours has another value in GDAL's
            // grid: on a border the two rasterisers may decide differently without either being
            // wrong.
            bool edge = false;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) edge = edge || gdalAt(x + ox, y + oy) != gdalAt(x, y);
            if (edge) continue;
            ++compared;
            const bool filled = image.pixel(x, y) == qRgb(0, 0, 255);   // 16711680 is blue
            inside += filled;
            // Stops at the first difference; a shifted picture would otherwise print thousands of
            // lines.
            ASSERT_EQ(filled, gdalAt(x, y) == 1) << x << "," << y;
        }
    // The hook alone covers about 1888 pixels and the triangle 700, so 1500 is still reached once
    // their borders are left out.
    EXPECT_GT(inside, 1500);
    // At least 15360 of the 19200 pixels must have been compared.
    EXPECT_GT(compared, MapFrame::W * MapFrame::H * 8 / 10);
    // The pentagram's middle is a hole.
    EXPECT_EQ(image.pixel(120, 40), qRgb(255, 255, 255));
}

TEST_F(ObjectFileTest, AreasNeedThreeVerticesAndOneInside) {
    Canvas canvas;
    // The count of 7 covers the points exactly. The last area, again with two vertices, is closed
    // by the end of the file and not by a new code 1, so the rule is tested on both ways out.
    const QString path = write("F0.plt", crlf(trackHeader("0,1,0,x", "7")
                                              << pointAt(10, 10, 1) << pointAt(40, 10)               // two vertices
                                              << "150,150,1,0" << "150,190,0,0" << "190,170,0,0"     // all outside
                                              << pointAt(10, 80, 1) << pointAt(30, 80)));
    DrawTrackFile(path, true, canvas.target);
    EXPECT_EQ(canvas.countColour(qRgb(0, 0, 0)), 0);
}

// --- Labels and cities --------------------------------------------------------

TEST_F(ObjectFileTest, LabelMarkersAreSmallCrossesExceptForCentredLabels) {
    // Style 4 is the centred one. Style 7 lies outside 0 to 4 and must still get its marker, like
    // style 0.
    for (int style : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(style);
        Canvas canvas;
        // With an empty text and -1 for no box, the marker is all that can be painted. Latitude 49
        // and longitude 50 are pixel (50, 50), and the colour FF is red.
        const QString path = write("marker.dat", crlf({QStringLiteral("Velatra Labels"),
                                                       QStringLiteral("FF,49,50,,%1,-1").arg(style)}));
        ASSERT_TRUE(DrawLabelsFile(path, false, canvas.target).problem.isEmpty());
        if (style == 4) {
            EXPECT_EQ(canvas.countColour(qRgb(255, 0, 0)), 0);
            continue;
        }
        // From two pixels before the point to the pixel before x + 3 (y + 3).
        EXPECT_EQ(canvas.countColour(qRgb(255, 0, 0)), 9);
        for (const QPoint p : {QPoint(48, 50), QPoint(52, 50), QPoint(50, 48), QPoint(50, 52)})
            EXPECT_EQ(canvas.image.pixel(p), qRgb(255, 0, 0));
    }
}

TEST_F(ObjectFileTest, LabelStylesPlaceTheText) {
    // Measured with the font that each Canvas hands to the drawing, so the expected boxes hold
    // whatever size the font really has on this machine.
    const QFontMetrics metrics(Canvas().target.labelFont);
    const int w = metrics.horizontalAdvance(QStringLiteral("Hill")), h = metrics.height();
    // Style 0 puts the box right of and below the point, 1 right and above, 2 left and above, 3
    // left and below, 4 around it; 7 falls back to 0. For style 4, std::nearbyint rounds halves to
    // the even number: a width of 23 gives 50 - 11.5 = 38.5, then 38, so the box begins at -12.
    const struct {
        int style;
        QPoint boxCorner;   // top-left of the box relative to the point
    } cases[] = {{0, {0, 0}},
                 {1, {0, -h}},
                 {2, {-w, -h}},
                 {3, {-w, 0}},
                 {4, {int(std::nearbyint(50 - w / 2.0)) - 50, int(std::nearbyint(50 - h / 2.0)) - 50}},
                 {7, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Canvas canvas;
        const QString path = write("labels.dat", crlf({QStringLiteral("Velatra Labels"),
                                                       QStringLiteral("FF,49,50,Hill,%1,FF00").arg(c.style)}));
        ASSERT_TRUE(DrawLabelsFile(path, false, canvas.target).problem.isEmpty());
        // The green (FF00) box is one pixel wider and higher than the text.
        const QPoint corner = QPoint(50, 50) + c.boxCorner;
        // The box reaches from its corner to corner + (w, h) inclusive, and the pixels diagonally
        // outside both ends must be white. For style 2 this last pixel is the labelled point
        // itself, so the box has to lie over the centre of the red marker.
        EXPECT_EQ(canvas.image.pixel(corner + QPoint(w, h)), qRgb(0, 255, 0));
        EXPECT_EQ(canvas.image.pixel(corner + QPoint(w + 1, h + 1)), qRgb(255, 255, 255));
        EXPECT_EQ(canvas.image.pixel(corner + QPoint(-1, -1)), qRgb(255, 255, 255));
    }
}

TEST_F(ObjectFileTest, LabelBoxesFollowTheBackFieldAndCitiesRule) {
    // A hexadecimal back colour is painted even when the target asks for transparent labels, and
    // -1 means no box. An empty back field gives the complement of the text colour, cyan for red,
    // unless transparent is set. With cities the back field is ignored and only the transparent
    // setting decides.
    const struct {
        const char* name;
        const char* row;
        bool cities, transparent;
        QRgb box;
    } cases[] = {
        {"hex_back", "FF,49,50,Hill,0,ff0000", false, true, qRgb(0, 0, 255)},
        {"no_back", "FF,49,50,Hill,0,-1", false, false, qRgb(255, 255, 255)},
        {"empty_back_complement", "FF,49,50,Hill", false, false, qRgb(0, 255, 255)},
        {"empty_back_transparent", "FF,49,50,Hill", false, true, qRgb(255, 255, 255)},
        {"cities_ignore_back", "FF,49,50,Hill,0,-1", true, false, qRgb(0, 255, 255)},
        {"cities_transparent", "FF,49,50,Hill,0,FF0000", true, true, qRgb(255, 255, 255)},
    };
    const QFontMetrics metrics(Canvas().target.labelFont);
    const int w = metrics.horizontalAdvance(QStringLiteral("Hill")), h = metrics.height();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.target.drawTransparent = c.transparent;
        const QString path = write("l.dat", crlf({QStringLiteral("Velatra Labels"), QString::fromLatin1(c.row)}));
        ASSERT_TRUE(DrawLabelsFile(path, c.cities, canvas.target).problem.isEmpty());
        // This is the last pixel of the box, one beyond the measured text, so no letter can cover
        // it.
        EXPECT_EQ(canvas.image.pixel(50 + w, 50 + h), c.box);
    }
}

TEST_F(ObjectFileTest, LabelsWithoutHeaderHoldWestPositiveLongitudes) {
    Canvas canvas;
    // The picture is moved to run from 99 W to 0, so a longitude lon lies at x = lon + 99.
    canvas.target.geo.lon1 = canvas.target.geo.lon4 = -99;
    canvas.target.geo.lon2 = canvas.target.geo.lon3 = 0;
    // With no header on the first line, 30 is read as 30 W, which is -30. The second row is too
    // short for a label, but it must not turn into a problem of the whole file.
    const QString path = write("cities.dat", crlf({QStringLiteral("FF,49,30,West,4"), QStringLiteral("short,row")}));
    EXPECT_TRUE(DrawLabelsFile(path, true, canvas.target).problem.isEmpty());
    // 30 W is x = 69; a centred label has no marker but covers its point.
    EXPECT_NE(canvas.countColour(qRgb(255, 255, 255)), 100 * 100);
    Canvas east;
    east.target.geo = canvas.target.geo;
    // The same longitude under a header is 30 E and falls outside the picture, so the header alone
    // changes the side.
    const QString withHeader = write("east.dat", crlf({QStringLiteral("Velatra Labels"), QStringLiteral("FF,49,30,East,0")}));
    DrawLabelsFile(withHeader, false, east.target);
    EXPECT_EQ(east.countColour(qRgb(255, 0, 0)) > 0, false);   // 30 E lies off this picture
}

// A row the editor's Load would leave out is passed over and named; the
// rows after it are drawn all the same.
TEST_F(ObjectFileTest, ALabelColourThatIsNotHexIsNamedAndPassedOver) {
    Canvas canvas;
    // The bad row would lie at latitude 40 and the last one at latitude 30, which is y = 99 - 30 =
    // 69.
    const QString path = write("bad.dat", crlf({QStringLiteral("Velatra Labels"), QStringLiteral("FF,49,50,Good,0,-1"),
                                                QStringLiteral("zz,40,50,Bad,0,-1"), QStringLiteral("FF,30,50,Late,0,-1")}));
    const ObjectDrawOutcome out = DrawLabelsFile(path, false, canvas.target);
    EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
    // The whole list is compared, so a further note on one of the two good rows would fail here
    // too.
    EXPECT_EQ(out.skipped, QStringList{QStringLiteral("bad.dat: line 3: colour \"zz\" is not hexadecimal; the line "
                                                      "is passed over")});
    // Pixel (52, 50) is the end of the marker's right arm, a spot that is red whenever the label
    // was placed.
    EXPECT_EQ(canvas.image.pixel(52, 50), qRgb(255, 0, 0));      // drawn before the bad row
    EXPECT_EQ(canvas.image.pixel(52, 69), qRgb(255, 0, 0));      // and after it
}

// A file of many bad lines (a spreadsheet's save with ";") keeps the first
// notes word for word and counts the others, in the drawing and in the
// editor's Load alike: the notes held stay as few whatever the file's size.
TEST_F(ObjectFileTest, ManyBadLinesKeepABoundedNumberOfNotesAndCountTheRest) {
    // Builds one line and repeats it. The room is reserved first, at the row's length plus two
    // bytes for CR LF each, to avoid moving the large array again and again.
    const auto badLines = [](int count, const QString& row) {
        QByteArray bytes;
        bytes.reserve(qsizetype(count) * (row.size() + 2));
        const QByteArray line = row.toLatin1() + "\r\n";
        for (int i = 0; i < count; ++i) bytes += line;
        return bytes;
    };
    const int drawn = 200000;
    // A good row stands behind the 200000 bad ones, to show that the reader still goes to the end
    // after it has stopped keeping notes.
    const QString labels =
        write("semicolons.dat", crlf({QStringLiteral("Velatra Labels")}) + badLines(drawn, QStringLiteral("FF;45.5;7.5;Town;0;-1")) +
                                    crlf({QStringLiteral("FF,49,50,Last,0,-1")}));
    // The count 0 stands for 9999 points, far fewer than the bad lines here, so the last point is
    // reached only because bad lines do not use up the count.
    const QString track = write("L1semi.plt", crlf(trackHeader("0,1,255,x", "0") + QStringList{pointAt(10, 10, 1)}) +
                                                  badLines(drawn, QStringLiteral("45.5;7.5;0;0")) +
                                                  crlf({pointAt(20, 10)}));
    for (const auto& [path, isTrack] : {std::pair{labels, false}, std::pair{track, true}}) {
        SCOPED_TRACE(path.toStdString());
        Canvas canvas;
        const ObjectDrawOutcome out = isTrack ? DrawTrackFile(path, false, canvas.target)
                                              : DrawLabelsFile(path, false, canvas.target);
        EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
        ASSERT_EQ(out.skipped.size(), kLineNotesKept);
        // Kept and counted notes together must make up the number of bad lines, so none is lost or
        // counted twice.
        EXPECT_EQ(out.skippedMore, drawn - kLineNotesKept);
        EXPECT_TRUE(out.skipped.front().contains(QStringLiteral(": line ")));
        // What follows the bad lines is drawn all the same.
        EXPECT_EQ(canvas.image.pixel(isTrack ? 15 : 52, isTrack ? 10 : 50), qRgb(255, 0, 0));
    }

    // The editor's Load reads at most its line limit.
    const int loaded = kMaxObjectFileLines - 2;
    const QString editorLabels = write("editor.dat", crlf({QStringLiteral("Velatra Labels")}) +
                                                         badLines(loaded, QStringLiteral("FF;45.5;7.5;Town;0;-1")));
    const ObjectLoadResult r = LoadObjectRows(editorLabels);
    ASSERT_TRUE(r.loaded) << r.problem.toStdString();
    EXPECT_EQ(r.notes.size(), kLineNotesKept);
    EXPECT_EQ(r.notesMore, loaded - kLineNotesKept);
    // Of the notes kept, 15 are shown. The rest of them and the ones merely counted are added up:
    // kept - 15 + (loaded - kept) = loaded - 15.
    EXPECT_EQ(MoreNotesText(15, r.notes.size(), r.notesMore),
              QStringLiteral("... and %1 more.").arg(loaded - 15));
}

// A file name holding "%" and a digit is named as it is by the drawing, the
// editor's Load and the city picker.
TEST_F(ObjectFileTest, NamesWithPercentAndDigitAreShownAsTheyAre) {
    // QString::arg replaces "%" followed by digits, so a message put together in steps could take
    // "%2" from the file name or "%10" from a field for a place to fill in. The name and two of
    // the fields carry such marks.
    const QString path = write("Club%2C2024.dat", crlf({QStringLiteral("FF,49,50,Good,0,-1"),
                                                        QStringLiteral("zz,4%10,50,Bad,0,-1"),
                                                        QStringLiteral("FF,x%1,50,Bad,0,-1")}));
    Canvas canvas;
    const ObjectDrawOutcome out = DrawLabelsFile(path, false, canvas.target);
    EXPECT_EQ(out.note, QStringLiteral("Club%2C2024.dat: no header on line 1: longitudes read as west-positive"));
    EXPECT_EQ(out.skipped, (QStringList{QStringLiteral("Club%2C2024.dat: line 2: colour \"zz\" is not hexadecimal; "
                                                       "the line is passed over"),
                                        QStringLiteral("Club%2C2024.dat: line 3: latitude \"x%1\" is not a number "
                                                       "(decimal degrees, north positive); the line is passed over")}));
    // The picker reads no colours: its first refusal is the latitude of line 2.
    EXPECT_EQ(ReadCityList(path).problem.toStdString(), "Club%2C2024.dat: line 2: the latitude \"4%10\" is not a number; "
                                                        "the row is left out (and 1 more rows)");
    const ObjectLoadResult loaded = LoadObjectRows(path);
    // The editor does not accept a file without a header, although the drawing and the city picker
    // read it with a note.
    EXPECT_FALSE(loaded.loaded);
    EXPECT_TRUE(loaded.problem.startsWith(QStringLiteral("Club%2C2024.dat: line 1: "))) << loaded.problem.toStdString();
}

// One rule for the header line, through the map's drawing, the editor's
// Load and its Save: blanks, TABs and quotes around it, any letter case and
// the empty fields a spreadsheet adds make a header; anything else on the
// line does not. The label at 50 E lands on this picture only when the
// longitudes are east-positive (with a header).
TEST_F(ObjectFileTest, DrawAndLoadTakeTheSameFirstLinesAsTheHeader) {
    // The third last group of forms shows the limit of the rule: empty fields after the words are
    // allowed, a filled one such as "x" is not. The byte 0xA0 is a no-break space, which counts as
    // a blank.
    const struct {
        const char* first;
        bool header;
    } cases[] = {{"Velatra Labels", true},          {" Velatra Labels", true},
                 {"\tVelatra Labels\t", true},       {"\"Velatra Labels\"", true},
                 {" \"VELATRA LABELS\" ", true},     {"Velatra Labels,,,,,", true},
                 {"\"Velatra Labels\",\"\",,, ,", true}, {"velatra labels", true},
                 {"\xA0Velatra Labels", true},      {"  velatra labels  ,  ,  ", true},
                 {"Velatra Labels,x", false},       {"Labels", false},
                 {"", false},                       {"FF,40,50,First,0,-1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(IsLabelsHeaderLine(QString::fromLatin1(c.first)), c.header);
        const QString path = write("forms.dat", crlf({QString::fromLatin1(c.first), QStringLiteral("FF,49,50,East,0,-1")}));
        Canvas drawn;
        const ObjectDrawOutcome out = DrawLabelsFile(path, false, drawn.target);
        EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
        // Without a header the row is read as 50 W, far to the left of this picture, and its
        // marker's pixel stays white.
        const bool east = drawn.image.pixel(52, 50) == qRgb(255, 0, 0);
        EXPECT_EQ(east, c.header);
        const QString headerless = QStringLiteral("forms.dat: no header on line 1: longitudes read as west-positive");
        EXPECT_EQ(out.note, c.header ? QString() : headerless);
        // Without a header the first line is read as a row, and some of these forms are no valid
        // row, so notes are to be expected and are not checked.
        if (c.header) {
            EXPECT_TRUE(out.skipped.isEmpty()) << out.skipped.join("\n").toStdString();
        }

        // The city picker takes the same lines as the header, and places
        // the city where the map draws it.
        const CityList cities = ReadCityList(path);
        EXPECT_EQ(cities.note, c.header ? QString() : headerless);
        // The test must stop here when the list is empty, since back() below needs an entry.
        ASSERT_FALSE(cities.entries.empty()) << cities.problem.toStdString();
        // The last entry is looked at, because the form "FF,40,50,First,0,-1" is a city itself and
        // comes before this one.
        EXPECT_DOUBLE_EQ(cities.entries.back().lon_deg, c.header ? 50.0 : -50.0);
        EXPECT_DOUBLE_EQ(cities.entries.back().lat_deg, 49.0);
        EXPECT_EQ(cities.entries.back().name, QStringLiteral("East"));

        const ObjectLoadResult loaded = LoadObjectRows(path);
        EXPECT_EQ(loaded.loaded, c.header) << loaded.problem.toStdString();
        // The editor refuses the forms without a header, so there is nothing to save and load
        // again for them.
        if (!loaded.loaded) continue;
        EXPECT_EQ(loaded.kind, ObjectKind::Labels);
        EXPECT_TRUE(loaded.notes.isEmpty()) << loaded.notes.join("\n").toStdString();
        // Saved and drawn again: the same picture.
        const QString saved = write("saved.dat", ObjectFileBytes(loaded.rows, loaded.kind, loaded.text));
        Canvas again;
        const ObjectDrawOutcome redrawn = DrawLabelsFile(saved, false, again.target);
        EXPECT_TRUE(redrawn.skipped.isEmpty()) << redrawn.skipped.join("\n").toStdString();
        // Saving may write the header in another form, so the pictures and the loaded rows are
        // compared and not the bytes of the two files.
        EXPECT_EQ(again.image, drawn.image);
        EXPECT_EQ(LoadObjectRows(saved).rows, loaded.rows);
    }
}

// Every line the drawing passes over is named with its file, line and why,
// as Load names it; the header and blank lines are not; the rest is drawn.
TEST_F(ObjectFileTest, TheLabelLinesTheDrawingPassesOverAreNamedAsLoadNamesThem) {
    Canvas canvas;
    const QString path = write("hills.dat", crlf({QStringLiteral("Velatra Labels"), QStringLiteral("FF,49,50,Good,0,-1"),
                                                  QStringLiteral("FF,45.9 N,-73.1,BadLat,0,-1"), QString(),
                                                  QStringLiteral("FF,30,50,Styled,x,-1"), QStringLiteral("only,three,fields"),
                                                  QStringLiteral("FF,20,50,Last,0,-1")}));
    const ObjectDrawOutcome out = DrawLabelsFile(path, false, canvas.target);
    EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
    EXPECT_EQ(out.skipped,
              (QStringList{QStringLiteral("hills.dat: line 3: latitude \"45.9 N\" is not a number (decimal degrees, "
                                          "north positive); the line is passed over"),
                           QStringLiteral("hills.dat: line 5: style \"x\" is not a placement from 0 to 4; the label is "
                                          "placed as style 0 (an edit of the row writes 0)"),
                           QStringLiteral("hills.dat: line 6: expected a label \"colour,latitude,longitude,text,style,"
                                          "back\", found 3 field(s); the line is passed over")}));
    EXPECT_EQ(canvas.image.pixel(52, 50), qRgb(255, 0, 0));   // before the bad lines
    EXPECT_EQ(canvas.image.pixel(52, 69), qRgb(255, 0, 0));   // style x, placed as 0
    EXPECT_EQ(canvas.image.pixel(52, 79), qRgb(255, 0, 0));   // after them

    const ObjectLoadResult loaded = LoadObjectRows(path);
    ASSERT_TRUE(loaded.loaded);
    QStringList lines;
    // Keeps the first two parts between ": ", that is the file name and the line number. The
    // wording may differ between editor and drawing; the lines named may not.
    for (const QString& note : loaded.notes) lines << note.section(QStringLiteral(": "), 0, 1);
    EXPECT_EQ(lines, (QStringList{"hills.dat: line 3", "hills.dat: line 5", "hills.dat: line 6"}));
}

// A file that holds nothing but the mark of a UTF-8 or UTF-16 editor is an
// empty file: the drawing, the city picker and the editor say of it what
// they say of an empty one, and none of them reads a first line without a
// header in it.
TEST_F(ObjectFileTest, AFileOfNothingButItsMarkIsReadAsAnEmptyFile) {
    // The outcomes for a file of no bytes serve as the pattern for the files below. They use the
    // same name, empty.dat, so that messages holding the name can be compared directly.
    const QString emptyPath = write("empty.dat", QByteArray());
    Canvas emptyCanvas;
    const ObjectDrawOutcome emptyDrawn = DrawLabelsFile(emptyPath, false, emptyCanvas.target);
    const CityList emptyCities = ReadCityList(emptyPath);
    // The marks of UTF-8 and of UTF-16 in both byte orders.
    for (const QByteArray& mark : {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        SCOPED_TRACE(mark.toHex().toStdString());
        const QString path = write("empty.dat", mark);
        Canvas canvas;
        const ObjectDrawOutcome drawn = DrawLabelsFile(path, false, canvas.target);
        EXPECT_EQ(drawn.note, emptyDrawn.note);
        EXPECT_EQ(drawn.problem, emptyDrawn.problem);
        EXPECT_EQ(drawn.skipped, emptyDrawn.skipped);
        EXPECT_EQ(canvas.image, emptyCanvas.image);
        const CityList cities = ReadCityList(path);
        EXPECT_EQ(cities.note, drawn.note);
        EXPECT_EQ(cities.note, emptyCities.note);
        EXPECT_TRUE(cities.entries.empty());
        const QString track = write("empty.plt", mark);
        // The two track files have different names, so the name is taken out of each message
        // before they are compared.
        EXPECT_EQ(DrawTrackFile(track, false, canvas.target).problem.replace(QStringLiteral("empty.plt"), QString()),
                  DrawTrackFile(write("none.plt", QByteArray()), false, canvas.target)
                      .problem.replace(QStringLiteral("none.plt"), QString()));
    }
}

// The mark of a file joined on after another opens no row: a line that
// begins with it reads without it, so a row that would begin with it once
// its blanks are trimmed begins after it, and the editor's save of it loads
// back row for row.
TEST_F(ObjectFileTest, AMarkInsideTheFileIsABlankOfTheRowsItStandsIn) {
    // The first case holds zero bytes, so its length of 9 is given; taken as a C string it would
    // end after the first byte. Where a mark is followed by "FF", the literal is split in two,
    // because a hexadecimal escape would otherwise take the letters F as further digits.
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"header row of control bytes and a mark", "joined.plt", QByteArray("\r\0\x04\0\0\0\xEF\xBB\xBF", 9)},
        {"labels joined on", "joined.dat",
         "Velatra Labels\r\nFF,49,50,First,0,-1\r\n\xEF\xBB\xBF" "FF,30,50,Second,0,-1\r\n"},
        {"a name ending in a mark", "joined.dat", "Velatra Labels\r\nFF,49,50,Name\xEF\xBB\xBF\r\n"},
        {"a row of a tab and a mark", "joined.dat", "Velatra Labels\r\n\t\xEF\xBB\xBF" "FF,49,50,Tabbed\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.file), c.bytes);
        const ObjectLoadResult loaded = LoadObjectRows(path);
        ASSERT_TRUE(loaded.loaded) << loaded.problem.toStdString();
        // The decoded mark is U+FEFF. No row may begin or end with it, or the row would change
        // when it is saved and loaded again.
        for (const QString& row : loaded.rows) {
            EXPECT_FALSE(row.startsWith(QChar(0xFEFF))) << row.toStdString();
            EXPECT_FALSE(row.endsWith(QChar(0xFEFF))) << row.toStdString();
        }
        QStringList expected = loaded.rows;
        // For a track file, saving writes the point count anew from the number of rows. Row 5, the
        // sixth line, is therefore expected to hold that count and not what was loaded.
        if (loaded.kind == ObjectKind::Track) expected[5] = QString::number(loaded.rows.size() - kTrackHeaderRows);
        // Saving is tried in both ways: with the origins of the rows, which keeps their bytes, and
        // without them, which writes the rows anew. Both must load back to the same rows.
        for (const bool kept : {false, true}) {
            const QByteArray saved = kept ? ObjectFileBytes(loaded.rows, loaded.kind, loaded.text, loaded.origins())
                                          : ObjectFileBytes(loaded.rows, loaded.kind, loaded.text);
            // The suffix of the first file is kept, so the saved file is loaded under the same
            // kind of name.
            const ObjectLoadResult again = LoadObjectRows(write(QStringLiteral("saved.") + QFileInfo(path).suffix(), saved));
            EXPECT_EQ(again.rows, expected) << (kept ? "bytes kept" : "written anew");
        }
    }
}

// --- Text object files --------------------------------------------------------

TEST_F(ObjectFileTest, TextObjectSectionsDrawLinesAndTexts) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = write("objects.txt", crlf({
        "10,10",                       // outside any section
        "  begin Style ", "255,1,1,65280",
        "Begin Line", pointAt(10, 10).section(',', 0, 1), pointAt(30, 10).section(',', 0, 1),
        "END", "99,99",                // between sections: nothing
        "BEGIN LINE", pointAt(10, 20).section(',', 0, 1), pointAt(30, 20).section(',', 0, 1),
        "BEGIN LINE", "50,-50", "50,150",   // both ends outside: still drawn
        "END",
        "BEGIN SYMBOL", QStringLiteral("%1,\"A, B\"").arg(pointAt(70, 70).section(',', 0, 1)),
        "\"-5\",\"300\",far",          // outside: nothing
        "END",
    }));
    // The function passed in is asked while the file is being read; true means go on.
    const TextImportOutcome out = DrawTextObjectFile(path, image, pixelGrid(), [] { return true; });
    EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
    EXPECT_EQ(image.pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));
    // A line joining the end of the first polyline, (30, 10), to the start of the second, (10,
    // 20), would pass through exactly this pixel.
    EXPECT_EQ(image.pixel(20, 15), qRgb(255, 255, 255));   // two polylines, not one
    // Here the rule differs from the track files: a line with both ends outside the picture is
    // drawn where it crosses it.
    EXPECT_EQ(image.pixel(50, 49), qRgb(255, 0, 0));       // the line through the picture
    // The pair "99,99" between the sections would be this corner pixel.
    EXPECT_EQ(image.pixel(99, 0), qRgb(255, 255, 255));
    // The symbol's green box around (70, 70).
    int green = 0;
    for (int y = 60; y < 80; ++y)
        for (int x = 55; x < 85; ++x) green += image.pixel(x, y) == qRgb(0, 255, 0);
    // The letters cover part of the box, so only a minimum of green pixels is asked for.
    EXPECT_GT(green, 20);
}

TEST_F(ObjectFileTest, TextObjectFailuresAreNamed) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = write("w.txt", crlf({"BEGIN LINE", "1,1", "2,50", "BEGIN STYLE", "0,0,0,0", "BEGIN LINE", "3,3", "3,40"}));
    const TextImportOutcome out = DrawTextObjectFile(path, image, pixelGrid(), [] { return true; });
    // A fault ends the reading of a text object file, unlike the track and label files, where a
    // bad row is noted and the next one is read.
    EXPECT_EQ(out.problem, QStringLiteral("w.txt: line 5: pen width 0 is not from 1 to 255"));
    // The first line falls from (1, 98) to (50, 97), so at x = 20 it is still on row 98. The
    // second would have run along row 96.
    EXPECT_EQ(image.pixel(20, 98), qRgb(0, 0, 0));          // drawn before stays
    EXPECT_EQ(image.pixel(20, 96), qRgb(255, 255, 255));    // nothing after
    // An empty function is passed; the missing file has to be reported all the same.
    const TextImportOutcome missing = DrawTextObjectFile(dir.filePath("gone.txt"), image, pixelGrid(), {});
    EXPECT_TRUE(missing.problem.startsWith(QStringLiteral("gone.txt: ")));
    int lines = 0;
    const TextImportOutcome stopped =
        DrawTextObjectFile(path, image, pixelGrid(), [&lines] { return ++lines < 2; });
    EXPECT_TRUE(stopped.stopped);
}

} // namespace
