/*
 * Checks the small text files that stand beside a picture: calibration, corner, corner info, tie
 * point and ground overlay. The calibration tests mostly take a filled PictureVariables, write it
 * into a temporary folder, compare the bytes or line count, and read the file into a fresh record
 * that must match the first. Refusal tests work the other way round: they write a faulty file by
 * hand, give the record marker values beforehand, and expect an error text plus an untouched
 * record. The overlay is compared as bytes, parsed again with Qt's XML reader, and passed to
 * outside programs where they are available.
 */
#include "pictures/CalibrationFile.h"
#include "pictures/ExportSideFiles.h"
#include "pictures/SideFileText.h"

#include "core/Language.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace pictures;
using picturetest::crlfLines;

namespace {

// The corners run clockwise from the upper left, and no two share a longitude or latitude, so a
// swapped pair or a mixed-up corner shows in any comparison. Only the type, the corners and the
// source are set; the other fields keep their defaults.
PictureVariables calibrated() {
    PictureVariables v;
    v.Pictype = PicType::Calibrated;
    v.lon1 = 7.25f;
    v.lat1 = 45.5f;
    v.lon2 = 7.75f;
    v.lat2 = 45.52f;
    v.lon3 = 7.8f;
    v.lat3 = 45.1f;
    v.lon4 = 7.2f;
    v.lat4 = 45.0001f;
    v.Source = QStringLiteral("Zoom of alps.png");
    return v;
}

// Corners 1 and 4 share the west edge, 2 and 3 the east edge, 1 and 2 the north edge, 3 and 4 the
// south edge. They are equal to the last bit, so tests of the rectangle check can shift one corner
// and know exactly how far it is off.
PictureVariables northUpMap() {
    PictureVariables v;
    v.Pictype = PicType::NorthUpMap;
    v.lon1 = v.lon4 = -73.25f;
    v.lon2 = v.lon3 = -72.5f;
    v.lat1 = v.lat2 = 45.51f;
    v.lat3 = v.lat4 = 45.01f;
    v.Source = QStringLiteral("/home/u/maps/Montreal.map");
    v.Mapmode = 5;
    v.maxx = 1200.5f;
    v.minx = -12;
    v.light = 335;
    v.con = 30;
    v.bri = 70;
    v.c1 = 6;
    v.adjust = 5;
    v.city = 1;
    v.hmin = -3;
    v.hmax = 1188;
    v.hmoy = 251.25f;
    v.ObjDrive = QStringLiteral("/home/u/objects/");
    // The calibration file does not hold this path. The corner info, tie point and overlay tests
    // need it, since they put the picture's name into their output.
    v.filename = QStringLiteral("/home/u/maps/Montreal.bmp");
    return v;
}

// Floats are compared exactly, without a tolerance: the text form must carry enough digits to give
// back the same single-precision value. EXPECT rather than ASSERT lets one run report every field
// that differs.
void expectSameGeoReference(const PictureVariables& a, const PictureVariables& b) {
    EXPECT_EQ(a.Pictype, b.Pictype);
    EXPECT_EQ(a.lon1, b.lon1);
    EXPECT_EQ(a.lat1, b.lat1);
    EXPECT_EQ(a.lon2, b.lon2);
    EXPECT_EQ(a.lat2, b.lat2);
    EXPECT_EQ(a.lon3, b.lon3);
    EXPECT_EQ(a.lat3, b.lat3);
    EXPECT_EQ(a.lon4, b.lon4);
    EXPECT_EQ(a.lat4, b.lat4);
    EXPECT_EQ(a.Source, b.Source);
}

} // namespace

// Only what follows the last dot is replaced, so a.b.gif becomes a.b.inf, and a name without a dot
// gets the extension appended. Extensions are passed and returned without their dot.
TEST(SideFileNames, ReplaceTheExtensionAndKeepTheLetterCase) {
    struct Case {
        QString picture, extension, side;
    };
    const Case cases[] = {
        {"/m/map.bmp", "dat", "/m/map.dat"},
        {"/m/map.jpeg", "dat", "/m/map.dat"},
        {"/m/x.tiff", "sig", "/m/x.sig"},
        {"/m/x.jpeg", "kml", "/m/x.kml"},
        {"/M/Alps.PNG", "geo", "/M/Alps.geo"},
        {"/m/a.b.gif", "inf", "/m/a.b.inf"},
        {"Picture3", "dat", "Picture3.dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(SideFilePath(c.picture, c.extension), c.side) << c.picture.toStdString();
    EXPECT_EQ(PictureExtension("map.jpeg"), "jpeg");
    EXPECT_EQ(PictureExtension("map.BMP"), "BMP");
}

// The two forms differ only in front: the print form puts a blank where a minus sign would stand,
// so 12.5 becomes " 12.5" while -73.25 is the same in both. At most seven significant digits are
// kept: 1234567 is still written out, but 12345678 needs eight and turns into 1.234568E+07. Small
// values change over as well: 0.0001 stays plain and 0.00001 becomes 1E-05.
TEST(SideFileNumbers, WriteAndPrintForms) {
    struct Case {
        float value;
        const char* write;
        const char* print;
    };
    const Case cases[] = {
        {0, "0", " 0"},
        {12.5f, "12.5", " 12.5"},
        {-73.25f, "-73.25", "-73.25"},
        {45.51f, "45.51", " 45.51"},
        {0.1f, "0.1", " 0.1"},
        {1e-05f, "1E-05", " 1E-05"},
        {1234567.0f, "1234567", " 1234567"},
        {12345678.0f, "1.234568E+07", " 1.234568E+07"},
        {151.25f, "151.25", " 151.25"},
        {-0.0001f, "-0.0001", "-0.0001"},
        {30.0f, "30", " 30"},
        {1200.5f, "1200.5", " 1200.5"},
        {100000.0f, "100000", " 100000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteFormNumber(c.value), QLatin1String(c.write));
        EXPECT_EQ(PrintFormNumber(c.value), QLatin1String(c.print));
    }
}

// One text is read front to back, so each expectation depends on the ones before it having
// consumed exactly one item. Blanks around an item are dropped, and a comma inside quotes belongs
// to the item.
TEST(SideFileReaderItems, ReadsItemsSeparatedByCommasOrLineEnds) {
    SideFileReader in(QStringLiteral(" 12.5 , -3\r\n4E-2\n\"a, b\" ,x\r\n\r\nlast"));
    EXPECT_EQ(in.readNumber(), 12.5);
    EXPECT_EQ(in.readNumber(), -3.0);
    // The comparison with the double 0.04 holds only if the reader returns double precision; a
    // value narrowed to float would differ.
    EXPECT_EQ(in.readNumber(), 0.04);
    EXPECT_EQ(in.readItem(), QStringLiteral("a, b"));
    EXPECT_EQ(in.readItem(), QStringLiteral("x"));
    EXPECT_EQ(in.readNumber(), 0.0);   // an empty line is an empty item
    EXPECT_FALSE(in.readNumber().has_value());   // "last" is no number
    // The failed number read above has used up "last", so nothing is left and the reader reports a
    // missing item rather than an empty one.
    EXPECT_FALSE(in.readItem().has_value());
}

// Four quotes in a row are an opening quote, a doubled pair standing for one character, and a
// closing quote, so the item is a single quote. Two quotes alone are an empty item. If the closing
// quote is missing, the item runs to the end of the text.
TEST(SideFileReaderItems, ADoubledQuoteInsideAQuotedItemIsOneQuote) {
    const struct {
        const char* text;
        const char* item;
    } cases[] = {
        {"\"/data/my\"\"maps\"\r\n", "/data/my\"maps"},
        {"\"end\"\"\"", "end\""},
        {"\"\"\"\"", "\""},
        {"\"\"", ""},
        {"\"cut\" rest", "cut"},   // a single quote still ends the item
        {"\"open to the end", "open to the end"},
    };
    for (const auto& c : cases) {
        SideFileReader in(QString::fromLatin1(c.text));
        // The reader's optional is compared with a plain string, so the case with an empty item
        // also proves that an item was found; a missing one would not be equal.
        EXPECT_EQ(in.readItem(), QString::fromLatin1(c.item)) << c.text;
    }
}

// GoogleTest builds a new fixture for each test, so every test gets its own empty folder, which
// QTemporaryDir removes afterwards. File names can therefore repeat between tests.
class SideFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(SideFiles, CalibratedPictureWritesSixLinesAndReadsBack) {
    const PictureVariables saved = calibrated();
    ASSERT_TRUE(WriteCalibrationFile(path("c.dat"), saved));
    EXPECT_EQ(testsupport::ReadFile(path("c.dat")),
              crlfLines({"2", "7.25,45.5", "7.75,45.52", "7.8,45.1", "7.2,45.0001", "Zoom of alps.png"}));
    PictureVariables read;
    ASSERT_TRUE(ReadCalibrationFile(path("c.dat"), read));
    expectSameGeoReference(read, saved);
}

// The same file after an editor saved it as UTF-8 with a byte-order mark,
// its source name holding a character of the code page.
TEST_F(SideFiles, AByteOrderMarkIsPassedOverAndTheTextReadAsUtf8) {
    PictureVariables saved = calibrated();
    saved.Source = QStringLiteral("Zoom of Z\u00FCrich.png");
    // A hex escape in a C++ literal takes in every hex digit that follows. Here \xBC ends because
    // r is not one; a name going on with a digit or a letter from a to f would need the literal
    // split at that point.
    testsupport::WriteFile(path("u.dat"), "\xEF\xBB\xBF" + crlfLines({"2", "7.25,45.5", "7.75,45.52", "7.8,45.1",
                                                                     "7.2,45.0001", "Zoom of Z\xC3\xBCrich.png"}));
    PictureVariables read;
    ASSERT_TRUE(ReadCalibrationFile(path("u.dat"), read));
    expectSameGeoReference(read, saved);
}

TEST_F(SideFiles, NorthUpMapWritesNineteenLinesWithRenderValues) {
    const PictureVariables saved = northUpMap();
    ASSERT_TRUE(WriteCalibrationFile(path("m.dat"), saved));
    EXPECT_EQ(testsupport::ReadFile(path("m.dat")),
              crlfLines({"1", "-73.25,45.51", "-72.5,45.51", "-72.5,45.01", "-73.25,45.01",
                         "/home/u/maps/Montreal.map", "5", "1200.5", "-12", "335", "30", "70", "6",
                         "5", "1", "-3", "1188", "251.25", "\"/home/u/objects/\""}));
    PictureVariables read;
    ASSERT_TRUE(ReadCalibrationFile(path("m.dat"), read));
    expectSameGeoReference(read, saved);
    EXPECT_EQ(read.Mapmode, 5);
    EXPECT_EQ(read.maxx, 1200.5f);
    EXPECT_EQ(read.minx, -12.0f);
    EXPECT_EQ(read.light, 335.0f);
    EXPECT_EQ(read.con, 30.0f);
    EXPECT_EQ(read.bri, 70.0f);
    EXPECT_EQ(read.c1, 6);
    EXPECT_EQ(read.adjust, 5);
    EXPECT_EQ(read.city, 1);
    EXPECT_EQ(read.hmin, -3.0f);
    EXPECT_EQ(read.hmax, 1188.0f);
    EXPECT_EQ(read.hmoy, 251.25f);
    EXPECT_EQ(read.ObjDrive, "/home/u/objects/");
}

TEST_F(SideFiles, View3DWritesEighteenLinesWithViewValues) {
    PictureVariables saved = calibrated();
    saved.Pictype = PicType::View3D;
    saved.amplx = 2;
    saved.phi = 30;
    saved.theta = 215.5f;
    saved.disto = 12;
    saved.aper = 45;
    saved.size = 800;
    saved.ofx = -3;
    saved.ofy = 4;
    saved.w3 = 640;
    saved.h3 = 480;
    saved.q3 = 0.5f;
    saved.hmoy = 300;
    ASSERT_TRUE(WriteCalibrationFile(path("v.dat"), saved));
    EXPECT_EQ(CalibrationFileLines(saved).size(), 18);
    PictureVariables read;
    ASSERT_TRUE(ReadCalibrationFile(path("v.dat"), read));
    expectSameGeoReference(read, saved);
    EXPECT_EQ(read.amplx, 2.0f);
    EXPECT_EQ(read.theta, 215.5f);
    EXPECT_EQ(read.size, 800.0f);
    EXPECT_EQ(read.ofx, -3.0f);
    EXPECT_EQ(read.q3, 0.5f);
    EXPECT_EQ(read.hmoy, 300.0f);
}

TEST_F(SideFiles, ShortNorthUpFileReadsWithoutObjectFolder) {
    testsupport::WriteFile(path("s.dat"), crlfLines({"1", "1,2", "3,4", "5,6", "7,8", "src", "2", "100",
                                                     "0", "90", "50", "60", "1", "0", "0", "5", "95", "40"}));
    PictureVariables read;
    read.ObjDrive = QString();
    ASSERT_TRUE(ReadCalibrationFile(path("s.dat"), read));
    EXPECT_EQ(read.Pictype, 1);
    EXPECT_EQ(read.hmoy, 40.0f);
    EXPECT_EQ(read.Mapmode, 2);
    EXPECT_EQ(read.ObjDrive, "");
}

// Items are taken one after another whatever the line breaks: "2 calibrated" counts as 2, then 10
// and 20 fill corner 1, 11 and 21 corner 2, and 12 becomes lon3. The word "north" ends the
// reading, yet the call returns true and keeps what it has read so far, unlike a value out of
// range, which discards everything.
TEST_F(SideFiles, ReadingStopsQuietlyAtTheFirstItemThatIsNoNumber) {
    // Pairs may also stand on two lines; a word in place of lat3 ends the reading.
    testsupport::WriteFile(path("b.dat"), crlfLines({"2 calibrated", "10", "20", "11,21", "12,north", "13,23", "never"}));
    PictureVariables read;
    read.Source = QStringLiteral("before");
    ASSERT_TRUE(ReadCalibrationFile(path("b.dat"), read));
    EXPECT_EQ(read.Pictype, 2);
    EXPECT_EQ(read.lon1, 10.0f);
    EXPECT_EQ(read.lat1, 20.0f);
    EXPECT_EQ(read.lat2, 21.0f);
    EXPECT_EQ(read.lon3, 12.0f);
    EXPECT_EQ(read.lat3, 0.0f);
    EXPECT_EQ(read.lon4, 0.0f);
    EXPECT_EQ(read.Source, "before");   // line 6 was never reached
}

// An empty file is a success too, so the type the caller set beforehand serves as the default.
TEST_F(SideFiles, EmptyFileKeepsTheTypeAskedFor) {
    testsupport::WriteFile(path("e.dat"), "");
    PictureVariables read;
    read.Pictype = 2;
    ASSERT_TRUE(ReadCalibrationFile(path("e.dat"), read));
    EXPECT_EQ(read.Pictype, 2);
}

TEST_F(SideFiles, AValueThatDoesNotFitIsRefusedNamingFileAndLine) {
    testsupport::WriteFile(path("o.dat"), crlfLines({"1", "1,2", "3,4", "5,6", "7,8", "src", "2", "100", "0",
                                                     "90", "50", "60", "300", "0", "0", "5", "95", "40", "\"\""}));
    PictureVariables read;
    read.Pictype = 7;
    QString error;
    EXPECT_FALSE(ReadCalibrationFile(path("o.dat"), read, &error));
    EXPECT_TRUE(error.contains(path("o.dat")));
    EXPECT_TRUE(error.contains("line 13")) << error.toStdString();
    EXPECT_TRUE(error.contains("c1")) << error.toStdString();
    EXPECT_EQ(read.Pictype, 7);   // nothing taken over
}

// A folder may hold a double quote on this system; it comes back whole
// instead of being cut at the quote.
TEST_F(SideFiles, ObjectFolderWithAQuoteComesBackWhole) {
    // The quote stands in the middle, at the start, at the end and alone. The last is the tightest
    // case: the line then consists of four quotes and must come back as one.
    for (const char* folder : {"/data/my\"maps", "/data/\"quoted\"/", "/data/x\"", "\""}) {
        PictureVariables saved = northUpMap();
        saved.ObjDrive = QString::fromLatin1(folder);
        ASSERT_TRUE(WriteCalibrationFile(path("q.dat"), saved));
        PictureVariables read;
        ASSERT_TRUE(ReadCalibrationFile(path("q.dat"), read));
        EXPECT_EQ(read.ObjDrive, saved.ObjDrive) << folder;
        expectSameGeoReference(read, saved);
    }
    // The doubled quote of the written line, as the text network files write theirs.
    PictureVariables v = northUpMap();
    v.ObjDrive = QStringLiteral("/data/my\"maps");
    EXPECT_EQ(CalibrationFileLines(v).last(), QStringLiteral("\"/data/my\"\"maps\""));
}

// Corner coordinates no map can have are refused where they are read, with
// the file, the line and the value; nothing is taken over.
struct BadCorner {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    const char* line2;   // "lon1,lat1"
    int line;
    const char* inMessage;
};
// GoogleTest finds this through the type's own namespace, so it has to stay beside BadCorner.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const BadCorner& c, std::ostream* os) { *os << c.name; }

// SideFiles is a plain fixture, so the parameter comes in through the second base; this keeps the
// temporary folder and path() for the parameterised tests.
class DatCorners : public SideFiles, public ::testing::WithParamInterface<BadCorner> {};

TEST_P(DatCorners, AreRefusedNamingFileLineAndValue) {
    const BadCorner& c = GetParam();
    testsupport::WriteFile(path("c.dat"), crlfLines({"1", c.line2, "3,4", "5,6", "7,8", "src", "2"}));
    PictureVariables read;
    read.Pictype = 7;
    read.Source = QStringLiteral("kept");
    read.lon1 = 12.5f;
    QString error;
    EXPECT_FALSE(ReadCalibrationFile(path("c.dat"), read, &error));
    // arg() binds to the literal before the path is joined on, so a percent sign in the folder
    // name cannot be mistaken for a place marker.
    EXPECT_TRUE(error.startsWith(path("c.dat") + QStringLiteral(": line %1: ").arg(c.line))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.inMessage))) << error.toStdString();
    EXPECT_EQ(read.Pictype, 7);
    EXPECT_EQ(read.Source, "kept");
    EXPECT_EQ(read.lon1, 12.5f);
}

// "nan" and "inf" do count as numbers for the reader; it is the range check that refuses them, not
// the quiet stop at a word. The message shows 1e+40 rather than inf, so the check must see the
// value before it is narrowed to float.
INSTANTIATE_TEST_SUITE_P(
    Values, DatCorners,
    ::testing::Values(
        BadCorner{"longitude_nan", "nan,45", 2, "expected lon1 within -1e+08..1e+08 degrees, found nan"},
        BadCorner{"longitude_infinite", "inf,45", 2, "found inf"},
        BadCorner{"latitude_minus_infinite", "7,-inf", 2, "expected lat1 within -180..180 degrees, found -inf"},
        BadCorner{"latitude_1e30", "7,1e30", 2, "expected lat1 within -180..180 degrees, found 1e+30"},
        BadCorner{"latitude_181", "7,181", 2, "found 181"},
        BadCorner{"longitude_1e40", "1e40,45", 2, "found 1e+40"},   // beyond single precision as well
        BadCorner{"longitude_minus_1e9", "-1e9,45", 2, "expected lon1 within -1e+08..1e+08 degrees, found -1e+09"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SideFiles, CornerFileWithACoordinateNoMapCanHaveIsRefused) {
    const struct {
        const char* lines[4];
        const char* inMessage;
    } cases[] = {
        {{"sheet", "1e30,45.2", "12.3", "45.0"},
         "line 2: expected the longitude of the upper-left corner within -1e+08..1e+08 degrees, found 1e+30"},
        {{"sheet", "12.5,nan", "12.3", "45.0"},
         "line 2: expected the latitude of the upper-left corner within -180..180 degrees, found nan"},
        {{"sheet", "12.5,45.2", "12.3", "-200"},
         "line 4: expected the latitude of the lower-right corner within -180..180 degrees, found -200"},
    };
    for (const auto& c : cases) {
        testsupport::WriteFile(path("bad.adr"), crlfLines({c.lines[0], c.lines[1], c.lines[2], c.lines[3]}));
        PictureVariables read;
        read.Source = QStringLiteral("kept");
        read.lat1 = 3.5f;
        QString error;
        EXPECT_FALSE(ReadCornerFile(path("bad.adr"), read, &error));
        EXPECT_TRUE(error.startsWith(path("bad.adr") + QStringLiteral(": "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.inMessage))) << error.toStdString();
        EXPECT_EQ(read.Source, "kept");
        EXPECT_EQ(read.lat1, 3.5f);
        EXPECT_EQ(read.Pictype, PicType::Uncalibrated);
    }
}

// 0.5 goes down to 0 and 1.5 up to 2, the nearest even number in both cases. Rounding halves
// upwards would give 1 for the first file.
TEST_F(SideFiles, WholeNumbersAreRoundedHalvesToEven) {
    testsupport::WriteFile(path("r.dat"), crlfLines({"0.5", "0,0", "0,0", "0,0", "0,0", "s"}));
    PictureVariables read;
    ASSERT_TRUE(ReadCalibrationFile(path("r.dat"), read));
    EXPECT_EQ(read.Pictype, 0);
    testsupport::WriteFile(path("r.dat"), crlfLines({"1.5", "0,0", "0,0", "0,0", "0,0", "s", "2.5", "0", "0",
                                                     "0", "0", "0", "3.5"}));
    // The record is used again on purpose: its type is 0 from the first file and has to be
    // replaced by 2.
    ASSERT_TRUE(ReadCalibrationFile(path("r.dat"), read));
    EXPECT_EQ(read.Pictype, 2);
}

// The file counts longitudes positive to the west, so the sign is turned: 12.5 becomes -12.5 and
// 12.3 becomes -12.3, which keeps corner 1 west of corner 2. The two given corners are spread to
// four: corner 2 takes the latitude of 1 and the longitude of 3, corner 4 the reverse.
TEST_F(SideFiles, CornerFileGivesANorthUpRectangleWithEastPositiveLongitudes) {
    testsupport::WriteFile(path("a.adr"), crlfLines({"Survey sheet 12", "12.5,45.2", "12.3", "45.0"}));
    PictureVariables read;
    ASSERT_TRUE(ReadCornerFile(path("a.adr"), read));
    EXPECT_EQ(read.Pictype, PicType::Calibrated);
    EXPECT_EQ(read.Source, "Survey sheet 12");
    EXPECT_EQ(read.lon1, -12.5f);
    EXPECT_EQ(read.lat1, 45.2f);
    EXPECT_EQ(read.lon2, -12.3f);
    EXPECT_EQ(read.lat2, 45.2f);
    EXPECT_EQ(read.lon3, -12.3f);
    EXPECT_EQ(read.lat3, 45.0f);
    EXPECT_EQ(read.lon4, -12.5f);
    EXPECT_EQ(read.lat4, 45.0f);
}

TEST_F(SideFiles, BrokenCornerFileIsRefusedNamingFileAndLine) {
    testsupport::WriteFile(path("bad.adr"), crlfLines({"sheet", "12.5,45.2", "twelve,45"}));
    PictureVariables read;
    read.Source = QStringLiteral("kept");
    QString error;
    EXPECT_FALSE(ReadCornerFile(path("bad.adr"), read, &error));
    EXPECT_TRUE(error.contains(path("bad.adr")));
    EXPECT_TRUE(error.contains("line 3")) << error.toStdString();
    EXPECT_EQ(read.Source, "kept");
}

TEST(CornerInfoText, DegreesMinutesAndHundredthsOfAMinute) {
    struct Case {
        float value;
        // Selects the function: latitudes have two digits of degrees and end in N or S, longitudes
        // have three and end in E or W.
        bool latitude;
        const char* text;
    };
    // The last figure is hundredths of a minute, not seconds: 0.51 degrees are 30.6 minutes, hence
    // 30.60. In single precision 45.51 lies slightly below that value, so plainly cutting off the
    // digits would yield 30.59. On the other hand 59 minutes 59.9 seconds, or 59.998 minutes, must
    // stay 59.99 and not carry into the next degree. Zero counts as north.
    const Case cases[] = {
        {45.51f, true, "45.30.60N"},           // 45 30' 36.0"
        {-33.5f, true, "33.30.00S"},
        {151.25f, false, "151.15.00E"},
        {-73.25f, false, "073.15.00W"},
        {5.0f + 59.0f / 60 + 59.9f / 3600, true, "05.59.99N"},
        {0, true, "00.00.00N"},
        {-0.5f, false, "000.30.00W"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.latitude ? InfLatitudeText(c.value) : InfLongitudeText(c.value), QLatin1String(c.text));
}

// The file names corners 1 and 3. Moving corner 1 to the south and east while corner 3 stays north
// and west brings all four letters into one file.
TEST_F(SideFiles, CornerInfoFileOfANorthUpMap) {
    PictureVariables v = northUpMap();
    v.lat1 = -33.5f;
    v.lon1 = 151.25f;
    v.filename = QStringLiteral("/maps/Sydney harbour north.bmp");
    ASSERT_TRUE(WriteCornerInfoFile(path("s.inf"), v));
    const QString title = ProductTitle() + QStringLiteral(" - Sydney harbour north.bmp");
    // Taking off four characters removes ".bmp", and whatever remains is cut to 30. The explicit
    // type is needed because std::min wants both arguments alike, and 30 is an int while size() is
    // a qsizetype.
    const QString expectedTitle = title.left(std::min<qsizetype>(30, title.size() - 4));
    EXPECT_EQ(testsupport::ReadFile(path("s.inf")),
              QByteArray("33.30.00S, 151.15.00E\r\n45.00.60N, 072.30.00W\r\n") + expectedTitle.toLatin1() + "\r\n");
    EXPECT_LE(expectedTitle.size(), 30);

    v.filename = QStringLiteral("/m/a.bmp");
    const QStringList lines = CornerInfoFileLines(v);
    EXPECT_EQ(lines[2], ProductTitle() + QStringLiteral(" - a"));   // extension dropped
}

// Pixels count from 0, so corner 3 of a 640 by 480 picture lies at 639,479. The coordinates use
// the print form, hence the blank before 45.51, and the picture is named without its folder.
TEST_F(SideFiles, TiePointFileOfANorthUpMap) {
    const PictureVariables v = northUpMap();
    ASSERT_TRUE(WriteTiePointFile(path("m.geo"), v, 640, 480));
    EXPECT_EQ(testsupport::ReadFile(path("m.geo")),
              crlfLines({"#FILENAME\tMontreal.bmp", "URL\tMontreal.bmp", "TIEPOINT\t0\t0\t-73.25\t 45.51",
                         "TIEPOINT\t639\t479\t-72.5\t 45.01"}));
}

TEST(GroundOverlay, NorthUpTest) {
    PictureVariables v = northUpMap();
    EXPECT_TRUE(CornersAreNorthUp(v));
    EXPECT_TRUE(WantsGroundOverlay(v));
    v.lat2 = v.lat1 + 0.001f;   // corners 1 and 2 a thousandth of a degree apart
    EXPECT_FALSE(CornersAreNorthUp(v));
    EXPECT_FALSE(WantsGroundOverlay(v));
    v = northUpMap();
    // Floats near 73 are about 0.0000076 apart, so this shift survives being stored and really
    // exercises the tolerance.
    v.lon4 = v.lon1 + 0.00005f;   // within the tolerance
    EXPECT_TRUE(CornersAreNorthUp(v));
    v = northUpMap();
    v.Pictype = PicType::View3D;   // a 3D view on map corners gets an overlay too
    EXPECT_TRUE(WantsGroundOverlay(v));
}

TEST(GroundOverlay, UncalibratedPictureGetsNone) {
    // All corners at 0: the rectangle test passes, but a box of no size at
    // 0,0 would place the picture in the Gulf of Guinea.
    PictureVariables v;
    EXPECT_TRUE(CornersAreNorthUp(v));
    EXPECT_FALSE(WantsGroundOverlay(v));
    // A calibrated type alone is not enough: the box still has no size.
    v.Pictype = PicType::Calibrated;
    EXPECT_FALSE(WantsGroundOverlay(v));
    // Uncalibrated with corners read from an old file: still not placed.
    v = northUpMap();
    v.Pictype = PicType::Uncalibrated;
    EXPECT_FALSE(WantsGroundOverlay(v));
}

// North and west come from corner 1, south and east from corner 3. The numbers are in print form,
// so positive ones carry a leading blank inside their element.
TEST_F(SideFiles, GroundOverlayLinesAndEscapedName) {
    PictureVariables v = northUpMap();
    v.filename = QStringLiteral("/maps/Hills & Vales.png");
    ASSERT_TRUE(WriteGroundOverlay(path("h.kml"), v));
    const QByteArray kml = testsupport::ReadFile(path("h.kml"));
    EXPECT_TRUE(kml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(kml.contains("<kml><GroundOverlay><name>Hills &amp; Vales.png</name><color>88ffffff</color><Icon>\r\n"
                             "<href>Hills &amp; Vales.png</href>\r\n"
                             "<viewBoundScale>0.75</viewBoundScale></Icon><LatLonBox>\r\n"
                             "<north> 45.51</north>\r\n<south> 45.01</south>\r\n"
                             "<east>-72.5</east>\r\n<west>-73.25</west>\r\n"
                             "</LatLonBox></GroundOverlay></kml>\r\n"));
}

// Every element of the overlay, as an XML reader sees it: its path from the
// root ("kml/GroundOverlay/name") and its text, in document order.
struct XmlElement {
    QString path;
    QString text;
    // Lets whole vectors of elements be compared in a single expectation.
    bool operator==(const XmlElement&) const = default;
};
void PrintTo(const XmlElement& e, std::ostream* os) { *os << e.path.toStdString() << "=\"" << e.text.toStdString() << '"'; }
// Keeps the names of the open elements as a stack and joins them into a path at each start tag.
// Text goes to the element started last, which suits the overlay because its elements hold either
// text or children. The error string is written only on failure, so the caller must pass a valid
// pointer to an empty string.
std::vector<XmlElement> xmlElements(const QByteArray& document, QString* error) {
    std::vector<XmlElement> elements;
    QStringList open;
    QXmlStreamReader xml(document);
    // atEnd() also turns true after a parse error, so broken input ends the loop and hasError()
    // below tells the two apart.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            open << xml.name().toString();
            elements.push_back({open.join('/'), QString()});
            break;
        case QXmlStreamReader::Characters:
            // The line breaks between tags arrive as characters too; without this test they would
            // be added to elements such as Icon. Appending covers text that the reader delivers in
            // several pieces.
            if (!xml.isWhitespace()) elements.back().text += xml.text();
            break;
        case QXmlStreamReader::EndElement: open.removeLast(); break;
        default: break;
        }
    }
    if (xml.hasError()) *error = xml.errorString() + QStringLiteral(" at line %1").arg(xml.lineNumber());
    return elements;
}

// A file name with every character XML gives a meaning to: the overlay is
// well-formed and the reader gets the name back as it was, in the name and
// the picture reference, with the box of corners 1 and 3.
TEST_F(SideFiles, GroundOverlayParsesWithAnyNameAndHoldsItsBox) {
    PictureVariables v = northUpMap();
    const QString name = QStringLiteral("A&B <1> \"x\" 'y'.png");
    v.filename = QStringLiteral("/maps/") + name;
    const QString kml = path("odd.kml");
    ASSERT_TRUE(WriteGroundOverlay(kml, v));
    const QByteArray bytes = testsupport::ReadFile(kml);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));

    QString error;
    // The three bytes of the byte-order mark, checked just above, are cut off before parsing.
    const std::vector<XmlElement> elements = xmlElements(bytes.mid(3), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const std::vector<XmlElement> expected{
        {"kml", ""},
        {"kml/GroundOverlay", ""},
        {"kml/GroundOverlay/name", name},
        {"kml/GroundOverlay/color", "88ffffff"},
        {"kml/GroundOverlay/Icon", ""},
        {"kml/GroundOverlay/Icon/href", name},
        {"kml/GroundOverlay/Icon/viewBoundScale", "0.75"},
        {"kml/GroundOverlay/LatLonBox", ""},
        {"kml/GroundOverlay/LatLonBox/north", " 45.51"},
        {"kml/GroundOverlay/LatLonBox/south", " 45.01"},
        {"kml/GroundOverlay/LatLonBox/east", "-72.5"},
        {"kml/GroundOverlay/LatLonBox/west", "-73.25"},
    };
    EXPECT_EQ(elements, expected);
    // An additional check where the program is installed: with --noout it only parses, and exit
    // code 0 means the file is well-formed.
    if (testsupport::HaveProgram("xmllint")) {
        QByteArray out;
        EXPECT_EQ(testsupport::RunProgram("xmllint", {"--noout", kml}, &out), 0) << out.constData();
    }
}

// The unprefixed names in the XPath expressions match because the overlay's root element declares
// no namespace; adding one would make them find nothing.
TEST_F(SideFiles, GroundOverlayIsReadByXmlAndGisTools) {
    PictureVariables v = northUpMap();
    v.filename = QStringLiteral("/maps/Été & co.png");
    const QString kml = path("overlay.kml");
    ASSERT_TRUE(WriteGroundOverlay(kml, v));
    if (testsupport::ToolAvailable("xmllint")) {
        QByteArray out;
        ASSERT_EQ(testsupport::RunProgram("xmllint", {"--xpath", "string(//LatLonBox/north)", kml}, &out), 0) << out.constData();
        EXPECT_EQ(out.trimmed().toDouble(), 45.51);
        ASSERT_EQ(testsupport::RunProgram("xmllint", {"--xpath", "concat(//west,' ',//south,' ',//east)", kml}, &out), 0);
        // The two blanks before 45.01 are intended: one comes from concat(), the other is the
        // leading blank of the print form.
        EXPECT_EQ(out.trimmed(), "-73.25  45.01 -72.5");
        ASSERT_EQ(testsupport::RunProgram("xmllint", {"--xpath", "string(//GroundOverlay/name)", kml}, &out), 0);
        EXPECT_EQ(QString::fromUtf8(out).trimmed(), QString::fromUtf8("Été & co.png"));
    }
    if (testsupport::ToolAvailable("ogrinfo")) {
        QByteArray out;
        ASSERT_EQ(testsupport::RunProgram("ogrinfo", {"-ro", "-al", kml}, &out), 0) << out.constData();
        // GDAL's libkml reader turns the overlay into a feature on its box.
        if (out.contains("LIBKML")) {
            EXPECT_TRUE(out.contains("Extent: (-73.250000, 45.010000) - (-72.500000, 45.510000)")) << out.constData();
            EXPECT_TRUE(QString::fromUtf8(out).contains(QString::fromUtf8("Name (String) = Été & co.png"))) << out.constData();
        }
    }
}
