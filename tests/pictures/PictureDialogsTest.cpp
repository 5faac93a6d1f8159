// The calibration and picture properties dialogs, and the clipboard text,
// with their engines.
#include "pictures/frmCustom.h"
#include "core/ReadableText.h"
#include "pictures/frmPicPro.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/frmMain.h"
#include "pictures/CalibrationFile.h"
#include "pictures/ColorScales.h"
#include "pictures/frmPic.h"
#include "pictures/PictureCalibration.h"
#include "pictures/PictureClipboardText.h"
#include "pictures/PictureProperties.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "coordinates/CoordinateState.h"
#include "core/NumberText.h"
#include "pictures/PictureMouse.h"
#include "terrain/frmMapPro.h"
#include "terrain/MapState.h"
#include "tests/core/ConversionShortcutDriver.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <cmath>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>

using namespace pictures;

namespace {

// --- Calibration engine ----------------------------------------------------

TEST(Calibration, ANorthUpPictureOpensByCentreAndSize) {
    // Corners run clockwise from the north-west: index 0 is north-west, 1 north-east, 2 south-east
    // and 3 south-west. The size is the north to south extent: one degree on a sphere of radius
    // 6367 km is 6367 * pi / 180 = 111.125 km.
    PictureCorners c;
    c.lon = {10, 11, 11, 10};
    c.lat = {46, 46, 45, 45};
    const CalibrationOpening open = OpenCalibration(c);
    EXPECT_TRUE(open.rectangle);
    EXPECT_DOUBLE_EQ(open.centreLon, 10.5);
    EXPECT_DOUBLE_EQ(open.centreLat, 45.5);
    EXPECT_NEAR(open.size_km, 111.125, 0.0005);
    // Upper latitudes 0.00001 apart on a picture 0.001 high: still a rectangle.
    c.lat = {45.001f, 45.00101f, 45.0f, 45.0f};
    c.lon = {10, 10.001f, 10.001f, 10};
    EXPECT_TRUE(OpenCalibration(c).rectangle);
    // The south-east corner now lies half a degree or so east of the north-east one, which is far
    // beyond the rounding that the nearly equal latitudes above were allowed.
    c.lon = {10, 11, 11.5f, 10};
    EXPECT_FALSE(OpenCalibration(c).rectangle);
    // No corners yet: a rectangle of size 0.
    EXPECT_TRUE(OpenCalibration(PictureCorners{}).rectangle);
    EXPECT_EQ(OpenCalibration(PictureCorners{}).size_km, 0);
}

TEST(Calibration, CentreAndSizeKeepsPixelsSquareOnTheGround) {
    // The arguments are centre longitude, centre latitude, size in km, width and height in pixels.
    // 111.125 km is one degree of latitude, so the top is 60.5. At latitude 60 a degree of
    // longitude is half as long (cos 60 = 0.5), so the same ground width takes two degrees and the
    // west edge is 9.
    const CentreSizeResult r = CentreSizeCorners(10, 60, 111.125, 101, 101);
    ASSERT_EQ(r.refusal, CentreSizeRefusal::None);
    const double dLat = r.corners.lat[0] - r.corners.lat[3];
    const double dLon = r.corners.lon[1] - r.corners.lon[0];
    EXPECT_NEAR(dLon, 2 * dLat, 1e-4);
    EXPECT_NEAR(r.corners.lat[0], 60.5, 1e-4);
    EXPECT_NEAR(r.corners.lon[0], 9.0, 1e-3);
}

TEST(Calibration, SizesAreCappedOrRefused) {
    // 50000 km is cut to 19900 km. Centred on the equator, the top latitude is half the height, so
    // doubling it gives the whole span: 19900 / 6367 radians, about 179.08 degrees, which keeps
    // the edges just short of the poles.
    EXPECT_NEAR(CentreSizeCorners(0, 0, 50000, 11, 11).corners.lat[0] * 2,
                19900 / 6367.0 / (3.14159265358979 / 180), 1e-3);
    EXPECT_EQ(CentreSizeCorners(0, 0, 0.005, 11, 11).refusal, CentreSizeRefusal::TooSmall);
    // A single pixel in either direction is refused, even though the size of 10 km is acceptable
    // by itself.
    EXPECT_EQ(CentreSizeCorners(0, 0, 10, 100, 1).refusal, CentreSizeRefusal::OnePixel);
    EXPECT_EQ(CentreSizeCorners(0, 0, 10, 1, 100).refusal, CentreSizeRefusal::OnePixel);
    // NaN compares false with every number, so a plain "less than the minimum" check would let it
    // through. It has to end in the same refusal as a size that is too small.
    EXPECT_EQ(CentreSizeCorners(0, 0, std::nan(""), 10, 10).refusal, CentreSizeRefusal::TooSmall);
}

TEST(Calibration, FileNameTable) {
    // The extension is replaced whatever its length or letter case, while the folder and the case
    // of the base name stay as they are.
    EXPECT_EQ(CalibrationFileNameFor("/d/pic.bmp"), "/d/pic.dat");
    EXPECT_EQ(CalibrationFileNameFor("/d/photo.jpeg"), "/d/photo.dat");
    EXPECT_EQ(CalibrationFileNameFor("/d/Scan.TIF"), "/d/Scan.dat");
}

TEST(NumberText, AcceptsEitherSeparatorAndRefusesNonNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // A comma is a decimal mark, not a thousands separator, so "10,500" is 10.5. A space after the
    // sign is accepted. 1e39 is finite as a double but beyond the range of a float, and it is
    // refused along with nan and inf.
    for (const Case& c : {Case{"12.5", true, 12.5}, Case{"12,5", true, 12.5}, Case{"- 45.00000", true, -45},
                          Case{"nan", false, 0}, Case{"inf", false, 0}, Case{"1e39", false, 0},
                          Case{"hello", false, 0}, Case{"", false, 0}, Case{"10,500", true, 10.5}}) {
        double v = 0;
        EXPECT_EQ(ReadNumberText(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // The value is compared only after a successful read; what a refused text leaves in v is
        // not part of this test.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // Under Arabic and Persian, what the boxes show: the language's mark and
    // sign, which the locale's own reading refuses.
    const QLocale saved;
    for (const QLocale& language : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Persian, QLocale::Iran)}) {
        // The default locale is shared by the whole process, so it has to be put back after the
        // loop or later tests would format and read numbers in Persian.
        QLocale::setDefault(language);
        // U+066B is the Arabic decimal separator, U+061C and U+200E are invisible direction marks,
        // and U+2212 is the true minus sign. The last text checks that plain ASCII is still read
        // under these languages.
        for (const QString& text : {QStringLiteral("-73\u066B5"), QStringLiteral("\u061C-73\u066B5"),
                                    QStringLiteral("\u200E\u221273\u066B5"), QStringLiteral("-73.5")}) {
            double v = 0;
            EXPECT_TRUE(ReadNumberText(text, v)) << language.name().toStdString() << " " << text.toStdString();
            EXPECT_DOUBLE_EQ(v, -73.5) << language.name().toStdString() << " " << text.toStdString();
        }
    }
    QLocale::setDefault(saved);
}

// --- Clipboard text --------------------------------------------------------

TEST(ClipboardText, IsWrittenWithPointsAndReadBack) {
    // Whole degrees survive the five decimals of the text unchanged, which is why the corners can
    // be compared exactly after the round trip.
    ClipboardPicture p;
    p.corners.lon = {-74, -73, -73, -74};
    p.corners.lat = {46, 46, 45, 45};
    p.pictype = 1;
    p.source = QStringLiteral("map1");
    const QString text = FormatClipboardText(p);
    // Four longitude and latitude pairs in corner order, then the picture type and the source.
    // Every field ends with a tab, the last one too; the parser relies on that closing tab.
    EXPECT_EQ(text, "-74.00000\t46.00000\t-73.00000\t46.00000\t-73.00000\t45.00000\t-74.00000\t45.00000\t1\tmap1\t");
    const ClipboardPicture back = ParseClipboardText(text);
    EXPECT_EQ(back.corners.lon, p.corners.lon);
    EXPECT_EQ(back.corners.lat, p.corners.lat);
    EXPECT_EQ(back.pictype, 1);
    EXPECT_EQ(back.source, "map1");
}

TEST(ClipboardText, ForeignTextGivesDefaults) {
    // The expected values cover the first corner, the type and the source. The other corners are
    // only checked for being finite.
    struct Case {
        const char* text;
        float lon1, lat1;
        int pictype;
        const char* source;
    };
    // Missing fields keep their defaults, and a last field without its closing tab is dropped: "x"
    // gives an empty source. Numbers that are not finite as a float become 0, and a decimal comma
    // is read. The type is held to 0..20, so -3 gives 0 and 25 gives 20. It is rounded with halves
    // to even and text after the number is ignored: 2.5 gives 2, and " 3.5xyz" gives 4. The source
    // ends at its first tab, so "a\tb\t" gives "a".
    for (const Case& c : {
             Case{"1\t2\t", 1, 2, 0, ""},
             Case{"hello world", 0, 0, 0, ""},
             Case{"nan\t1e39\t0\t0\t0\t0\t0\t0\t7\tsrc\t", 0, 0, 7, "src"},
             Case{"1,5\t-2,25\t0\t0\t0\t0\t0\t0\t2\tcomma\t", 1.5f, -2.25f, 2, "comma"},
             Case{"0\t0\t0\t0\t0\t0\t0\t0\t-3\tx", 0, 0, 0, ""},
             Case{"0\t0\t0\t0\t0\t0\t0\t0\t25\ta\tb\t", 0, 0, 20, "a"},
             Case{"0\t0\t0\t0\t0\t0\t0\t0\t2.5\t\t", 0, 0, 2, ""},
             Case{"0\t0\t0\t0\t0\t0\t0\t0\t 3.5xyz\t\t", 0, 0, 4, ""},
         }) {
        const ClipboardPicture p = ParseClipboardText(QString::fromLatin1(c.text));
        EXPECT_EQ(p.corners.lon[0], c.lon1) << c.text;
        EXPECT_EQ(p.corners.lat[0], c.lat1) << c.text;
        EXPECT_EQ(p.pictype, c.pictype) << c.text;
        EXPECT_EQ(p.source, QString::fromLatin1(c.source)) << c.text;
        // Clipboard text can come from any program, so no corner may carry nan or infinity on into
        // the map calculations.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(p.corners.lon[i]) && std::isfinite(p.corners.lat[i]));
    }
}

// --- Picture properties engine ---------------------------------------------

TEST(PictureProperties, RainbowThresholdsRoundHalvesToEven) {
    // Eleven thresholds divide the range into ten equal steps. Here the step is 100, so no
    // rounding takes part.
    const auto a = RainbowThresholds(0, 1000);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(a[std::size_t(i)], 100 * i);
    const auto b = RainbowThresholds(0, 25);
    // The step is 2.5, so every second value is a half: 2.5 gives 2, 7.5 gives 8, 12.5 gives 12,
    // 17.5 gives 18 and 22.5 gives 22. Rounding halves upwards would give 3, 13 and 23 instead.
    const std::array<std::int16_t, 11> expected{0, 2, 5, 8, 10, 12, 15, 18, 20, 22, 25};
    EXPECT_EQ(b, expected);
}

TEST(PictureProperties, BoxValuesAreClampedAndNonNumbersCountZero) {
    struct Case {
        const char* text;
        double low, high, value;
        bool outside;
    };
    // Text that is no number counts as 0 first and is then clamped like any other value. "abc" in
    // 10..100 therefore becomes 10 and is flagged as outside, while "nan" in -999..9999 stays 0
    // without a flag. 1e39 also counts as 0 instead of being cut to the upper limit.
    for (const Case& c : {Case{"20000", -999, 9999, 9999, true}, Case{"-12.35", -999, 9999, -12.35, false},
                          Case{"abc", 10, 100, 10, true}, Case{"nan", -999, 9999, 0, false},
                          Case{"1e39", -999, 99999, 0, false}, Case{"150000", -999, 99999, 99999, true}}) {
        bool outside = false;
        EXPECT_DOUBLE_EQ(BoxValue(QString::fromLatin1(c.text), c.low, c.high, &outside), c.value) << c.text;
        EXPECT_EQ(outside, c.outside) << c.text;
    }
}

// --- The dialogs on real windows -------------------------------------------

class PictureDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        main = new frmMain();
        main->show();
        // The task code and the hooks are shared by the process, so they are reset before each
        // test to keep one test from influencing the next.
        SetTaskCodeForTests(0);
        picProHooks() = {};
    }
    void TearDown() override {
        SetTaskCodeForTests(0);
        delete main;
        // Events still queued when the main window goes are handled here and not in the middle of
        // the next test.
        QApplication::processEvents();
    }
    frmPic* picture(int w, int h) {
        frmPic* p = CreatePictureWindow();
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Auto size is on only while the image is set, so that the control takes the image's size;
        // after that it is off and the size stays fixed.
        p->Picture1->setAutoSize(true);
        p->Picture1->setPicture(image);
        p->Picture1->setAutoSize(false);
        p->show();
        return p;
    }
    // Owned by the fixture: created in SetUp and deleted in TearDown, so the dialogs, which are
    // locals of the tests, are gone before it.
    frmMain* main = nullptr;
};

TEST_F(PictureDialogs, CalibrationOpensByCentreAndSizeAndWritesTheSideFile) {
    QTemporaryDir dir;
    frmPic* p = picture(101, 101);
    // The window numbers its corners from 1 in the same clockwise order: 1 north-west, 2
    // north-east, 3 south-east, 4 south-west.
    p->lon1 = p->lon4 = 10;
    p->lon2 = p->lon3 = 11;
    p->lat1 = p->lat2 = 46;
    p->lat3 = p->lat4 = 45;
    p->Source = QStringLiteral("Scan");
    p->filename = dir.filePath(QStringLiteral("scan.bmp"));
    testsupport::WriteFile(p->filename, "BM");   // exists on disk
    frmCustom dialog(p, main);
    // Method 1 is centre and size, chosen because these corners form a rectangle; method 0 is the
    // four separate corners.
    EXPECT_EQ(dialog.method(), 1);
    EXPECT_EQ(dialog.SizeKm->text(), QLocale().toString(111.125, 'f', 3));
    EXPECT_EQ(dialog.Label5->text(), "Rectangular - Width=101 Pixels  Height=101 Pixels");
    EXPECT_EQ(dialog.Text1->text(), "Scan");
    // Pictures of the dialog are written only when the environment variable names a folder; an
    // ordinary run leaves no files behind.
    if (const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        dialog.grab().save(QDir(folder).filePath(QStringLiteral("calibration.png")));
    }
    // Centre at latitude 60.
    dialog.lat[4]->setText(QStringLiteral("60"));
    dialog.lon[4]->setText(QStringLiteral("10"));
    const QString datPath = dir.filePath(QStringLiteral("scan.dat"));
    // The save dialog proposes scan.dat; the user takes it.
    QString proposed;
    // The file dialog runs modally inside accept_(), which does not return until it is closed, so
    // the handler has to be in place before that call.
    testsupport::WhenModal<QFileDialog>([&proposed](QFileDialog* d) {
        proposed = d->windowTitle();
        // QFileDialog declares accept() protected, while in QDialog it is public. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    ASSERT_TRUE(dialog.accept_());
    EXPECT_EQ(proposed, "Save calibration file");
    EXPECT_EQ(p->Pictype, 2);
    // Moving the centre to latitude 60 with the size unchanged makes the square picture twice as
    // wide in degrees as it is high.
    EXPECT_NEAR(p->lon2 - p->lon1, 2 * (p->lat1 - p->lat4), 1e-3);
    // The existence of scan.dat is what proves the proposed file name, since the handler accepted
    // the dialog without typing one.
    ASSERT_TRUE(QFileInfo::exists(datPath));
    PictureVariables back;
    ASSERT_TRUE(ReadCalibrationFile(datPath, back));
    // The corners are compared exactly: the side file has to hold enough digits to give back the
    // same single-precision values.
    EXPECT_EQ(back.lon1, p->lon1);
    EXPECT_EQ(back.lat3, p->lat3);
    EXPECT_EQ(back.Pictype, 2);
}

TEST_F(PictureDialogs, ARefusedSizeChangesNothingAndSaysWhy) {
    // The picture is one pixel high, so centre and size must be refused although 10 km is a valid
    // size.
    frmPic* p = picture(50, 1);
    p->Pictype = 0;
    frmCustom dialog(p, main);
    dialog.chooseMethod(1);
    dialog.SizeKm->setText(QStringLiteral("10"));
    testsupport::MessageCapture answers(1);
    EXPECT_FALSE(dialog.accept_());
    EXPECT_EQ(p->Pictype, 0);
    ASSERT_EQ(answers.messages().size(), 1u);
    // Now the size is below the minimum as well. Neither attempt may leave a partial result in the
    // picture's type or corners.
    dialog.SizeKm->setText(QStringLiteral("0.005"));
    EXPECT_FALSE(dialog.accept_());
    EXPECT_EQ(p->Pictype, 0);
    EXPECT_EQ(p->lat1, 0);
}

TEST_F(PictureDialogs, FourCornersOnANewPictureSetTheCornersWithoutAsking) {
    frmPic* p = picture(40, 30);
    // No two corners share a latitude or a longitude, so the dialog cannot treat the picture as a
    // rectangle and opens with method 0.
    p->lon1 = 10;
    p->lon2 = 11.5f;
    p->lon3 = 11;
    p->lon4 = 10.2f;
    p->lat1 = 46;
    p->lat2 = 46.3f;
    p->lat3 = 45;
    p->lat4 = 45.1f;
    frmCustom dialog(p, main);
    EXPECT_EQ(dialog.method(), 0);
    EXPECT_TRUE(dialog.Label5->text().startsWith("Non rectangular"));
    dialog.lat[0]->setText(QStringLiteral("89.5"));
    testsupport::MessageCapture answers(1);
    ASSERT_TRUE(dialog.accept_());
    EXPECT_TRUE(answers.messages().empty());
    // 89.5 and 11.5 are exact in binary, so they pass through the box text without change and can
    // be compared with ==. The second one was not edited and must come back as it was.
    EXPECT_EQ(p->lat1, 89.5f);
    EXPECT_EQ(p->lon2, 11.5f);
    EXPECT_EQ(p->Pictype, 2);
}

// The cursor position reaches the calibration boxes and the map properties'
// centre as single-precision values with the decimals those boxes show
// everywhere else, not the digits a widening to double invents.
TEST_F(PictureDialogs, CursorPositionsFillBoxesWithTheirOwnDecimals) {
    const float lat = 45.461845f, lon = -7.1234567f;   // 45.46184539794922 as a double
    // The cursor position is shared state that takeCursor and the double click read, so it is set
    // before either of them runs.
    coordinateState().CursorLat = lat;
    coordinateState().CursorLon = lon;
    frmPic* p = picture(40, 30);
    frmCustom dialog(p, main);
    // Fills the boxes of corner index 2, the south-east one.
    dialog.takeCursor(2);
    EXPECT_EQ(dialog.lat[2]->text(), FormatSigned(lat, QStringLiteral(" 00.00000")));
    EXPECT_EQ(dialog.lon[2]->text(), FormatSigned(lon, QStringLiteral("000.00000")));
    // Two digits, the decimal mark and five decimals make 8 characters.
    EXPECT_EQ(dialog.lat[2]->text().trimmed().size(), 8) << dialog.lat[2]->text().toStdString();

    p->lastClick = 10;   // a plain left press before the double click
    PictureDblClick(*p);
    terrain::frmMapPro* properties = terrain::frmMapPro::current();
    ASSERT_NE(properties, nullptr);
    // Text1 holds the longitude and Text2 the latitude. The short text must still narrow to the
    // very same float, so nothing is lost by leaving out the extra digits.
    for (const auto& [box, value] : {std::pair{properties->Text1, lon}, std::pair{properties->Text2, lat}}) {
        const QString text = box->text();
        EXPECT_LE(text.size(), 10) << text.toStdString();   // "45.461845", not "45.46184539794922"
        double back = 0;
        ASSERT_TRUE(ReadNumberText(text, back)) << text.toStdString();
        EXPECT_EQ(float(back), value) << text.toStdString();
    }
    EXPECT_EQ(terrain::state().pendingMapHeader.lat, lat);
    EXPECT_EQ(terrain::state().pendingMapHeader.lon, lon);
    properties->close();
}

// Shift + release on the size opens the conversion tool for distances.
TEST_F(PictureDialogs, CalibrationSizeConvertsFromMiles) {
    frmPic* p = picture(101, 101);
    p->lon1 = p->lon4 = 10;
    p->lon2 = p->lon3 = 11;
    p->lat1 = p->lat2 = 46;
    p->lat3 = p->lat4 = 45;
    frmCustom dialog(p, main);
    dialog.show();
    {
        SCOPED_TRACE("SizeKm");
        // The second argument is the kind of quantity: 0 for distances, 1 for heights.
        testsupport::ExpectConversionShortcut(dialog.SizeKm, 0);
        testsupport::ExpectNoConversionTool(dialog.SizeKm);
    }
    // Names and coordinates are not distances, so the same gesture must neither open the tool nor
    // alter their text.
    const std::pair<const char*, QLineEdit*> others[] = {
        {"Text1", dialog.Text1}, {"lat(4)", dialog.lat[4]}, {"lon(4)", dialog.lon[4]}, {"lat(0)", dialog.lat[0]}};
    for (const auto& [name, box] : others) {
        const QString before = box->text();
        EXPECT_FALSE(testsupport::ReleaseMouseOnBox(box).opened) << name;
        EXPECT_EQ(box->text(), before) << name;
    }
    // OK builds the picture from the converted size: 10 miles from north to south.
    ASSERT_TRUE(dialog.accept_());
    // 10 miles are 16.093 km to the three decimals the box shows. The latitude span is turned into
    // radians and multiplied by the same radius of 6367 km to get back to kilometres.
    EXPECT_NEAR((p->lat1 - p->lat4) * 3.14159265358979 / 180 * 6367, 16.093, 1e-3);
}

// Shift + release on the elevations or the contour interval opens the
// conversion tool for heights; the percentages and the azimuth have none.
TEST_F(PictureDialogs, PicProHeightBoxesConvertFromFeet) {
    frmPic* p = picture(100, 50);
    frmPicPro dialog(p, main);
    dialog.show();
    const std::pair<const char*, QLineEdit*> heights[] = {
        {"Text1", dialog.Text1}, {"Text2", dialog.Text2}, {"Text8", dialog.Text8}};
    for (const auto& [name, box] : heights) {
        SCOPED_TRACE(name);
        testsupport::ExpectConversionShortcut(box, 1);
        testsupport::ExpectNoConversionTool(box);
    }
    // 10 feet are 3.048 m.
    EXPECT_FLOAT_EQ(dialog.pending.minx, 3.048f);   // the change handler took the converted value
    EXPECT_FLOAT_EQ(dialog.pending.maxx, 3.048f);
    const std::pair<const char*, QLineEdit*> others[] = {
        {"Text3", dialog.Text3}, {"Text4", dialog.Text4}, {"Text5", dialog.Text5}, {"Text7", dialog.Text7}};
    for (const auto& [name, box] : others) {
        const QString before = box->text();
        EXPECT_FALSE(testsupport::ReleaseMouseOnBox(box).opened) << name;
        EXPECT_EQ(box->text(), before) << name;
    }
    dialog.reject();
}

TEST_F(PictureDialogs, PicProFitsOnlyTheCurrentMapsPicture) {
    terrain::MapState& map = terrain::state();
    // A grid of 101 by 51 points matches a picture of 100 by 50 pixels, one less each way.
    ASSERT_TRUE(terrain::ReallocateMapGrids(101, 51));
    map.mapCorners.lon1 = map.mapCorners.lon4 = 10;
    map.mapCorners.lon2 = map.mapCorners.lon3 = 11;
    map.mapCorners.lat1 = map.mapCorners.lat2 = 46;
    map.mapCorners.lat3 = map.mapCorners.lat4 = 45;
    struct Case {
        int width, height;
        std::int16_t pictype;
        const char* source;
        float lon1;
        bool fits;
    };
    // A width of 99 is within one pixel and still fits; 98 is not. The other rows each change one
    // thing that must prevent the fit: a stereo or world map as source, a west edge at 10.5
    // instead of 10, or a picture type other than 1.
    for (const Case& c : {Case{100, 50, 1, "map", 10, true}, Case{99, 50, 1, "map", 10, true},
                          Case{98, 50, 1, "map", 10, false}, Case{100, 50, 1, "Stereo map", 10, false},
                          Case{100, 50, 1, "World Map", 10, false}, Case{100, 50, 1, "map", 10.5f, false},
                          Case{100, 50, 2, "map", 10, false}}) {
        frmPic* p = picture(c.width, c.height);
        p->Pictype = c.pictype;
        p->Source = QString::fromLatin1(c.source);
        p->lon1 = p->lon4 = c.lon1;
        p->lon2 = p->lon3 = 11;
        p->lat1 = p->lat2 = 46;
        p->lat3 = p->lat4 = 45;
        frmPicPro dialog(p, main);
        EXPECT_EQ(dialog.Label1->text().contains("\nFits elevation data in memory"), c.fits)
            << c.width << " " << c.source;
        // The window is deleted in each round so that the pictures of earlier rows do not pile up.
        delete p;
    }
}

TEST_F(PictureDialogs, PicProClampsAndDrawsRainbowThresholds) {
    frmPic* p = picture(100, 50);
    p->Pictype = 1;
    p->hmin = 0;
    p->hmax = 100;
    p->minx = -12.345f;
    p->maxx = 25;
    p->Mapmode = 5;
    frmPicPro dialog(p, main);
    // The box shows two decimals, so -12.345 appears as -12.35, and the pending value follows the
    // box, not the picture's original number.
    EXPECT_EQ(dialog.Text1->text(), QLocale().toString(-12.35, 'f', 2));
    EXPECT_FLOAT_EQ(dialog.pending.minx, -12.35f);
    EXPECT_TRUE(dialog.Command7->isEnabled());
    EXPECT_FALSE(dialog.Command6->isEnabled());   // no terrain views yet
    EXPECT_FALSE(dialog.Command3->isEnabled());
    if (const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        dialog.grab().save(QDir(folder).filePath(QStringLiteral("picture-properties.png")));
    }
    // The value is cut to the limit of 9999 for use, and the text colour tells the user that the
    // typed number was not taken. The upper elevation has a wider limit, 99999.
    dialog.Text1->setText(QStringLiteral("20000"));
    EXPECT_EQ(dialog.pending.minx, 9999);
    EXPECT_EQ(dialog.Text1->palette().color(QPalette::Text), RefusedTextColour(dialog.Text1));
    dialog.Text2->setText(QStringLiteral("250000"));
    EXPECT_EQ(dialog.pending.maxx, 99999);
    dialog.Option1[3]->setChecked(true);
    EXPECT_FALSE(dialog.Text3->isEnabled());
    // Mode 5 is selected again because the thresholds and the map header checked below depend on
    // the mode in force when draw() runs.
    dialog.Option1[5]->setChecked(true);
    dialog.Text1->setText(QStringLiteral("0"));
    dialog.Text2->setText(QStringLiteral("25"));
    // The scale settings are shared, so the absolute scale is set to 0 here to have the thresholds
    // follow the range 0 to 25 typed into the boxes.
    colorScales().AbsoluteScale = 0;
    dialog.draw();
    EXPECT_TRUE(dialog.drawAsked());
    const std::array<std::int16_t, 11> expected{0, 2, 5, 8, 10, 12, 15, 18, 20, 22, 25};
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(colorScales().ElevationThresholds[std::size_t(i)], expected[std::size_t(i)]);
    EXPECT_EQ(terrain::state().mapHeader.Mapmode, 5);
}

// The object folder is a path: shown and kept in its own letter case, as
// "netDE" and "netde" are two folders here.
TEST_F(PictureDialogs, PicProKeepsTheObjectFolderLetterCase) {
    const QString saved = programSettings().overlays.ObjectDrive;
    frmPic* p = picture(100, 50);
    p->Pictype = 1;
    p->hmin = 0;
    p->hmax = 100;
    // Set before the dialog is built, because the box is filled from the setting when the dialog
    // opens.
    programSettings().overlays.ObjectDrive = QStringLiteral("/home/user/netDE/");
    frmPicPro dialog(p, main);
    EXPECT_EQ(dialog.Text7->text(), QStringLiteral("/home/user/netDE/"));
    // Spaces at the ends are trimmed, but the one inside "Club Sites" belongs to the path and
    // stays.
    dialog.Text7->setText(QStringLiteral("  /srv/Club Sites/NetDE  "));
    dialog.draw();
    SetTaskCodeForTests(0);
    EXPECT_EQ(programSettings().overlays.ObjectDrive, QStringLiteral("/srv/Club Sites/NetDE"));
    EXPECT_EQ(p->ObjDrive, QStringLiteral("/srv/Club Sites/NetDE"));
    // The setting outlives the test, so its former value is put back.
    programSettings().overlays.ObjectDrive = saved;
}

TEST_F(PictureDialogs, TransparentChangesAtOnceEvenOnCancel) {
    frmPic* p = picture(100, 50);
    programSettings().overlays.DrawTransparent = true;
    frmPicPro dialog(p, main);
    dialog.Check3->setChecked(true);
    dialog.Check5->setChecked(false);
    dialog.reject();
    // The check boxes write to the shared setting as they change, and reject() does not roll it
    // back.
    EXPECT_FALSE(programSettings().overlays.DrawTransparent);
    programSettings().overlays.DrawTransparent = true;
}

} // namespace
