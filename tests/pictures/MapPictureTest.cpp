// The 2D map picture: a small map of known elevations drawn with a known
// colour file, the window's stamp, window choice, overlays, and what a stop
// or a failure of the library leaves.
#include "pictures/MapPicture.h"

#include "core/ComputationLibrary.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"

#include "pictures/Legend.h"
#include "pictures/MapOverlays.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureConnections.h"
#include "terrain/MapExtraction.h"
#include "terrain/MapNeighbours.h"
#include "tests/pictures/RenderFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pictures;
using rendertest::TestRgb;

namespace {

class MapPicture : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        programSettings().overlays.DrawObject = false;
        // Absolute thresholds 0, 100, ..., 1000 and the test colours, flat bands.
        const QString colours = path("test.dat");
        testsupport::WriteFile(colours, rendertest::TestColourFile(1, 1, 0));
        colorScales().ElevationColorFile = colours;
        BuildColorTables();
        ASSERT_EQ(colorScales().ElevationThresholds[1], 100);
    }
    // A 12 x 8 map: column c holds elevation 100 c - 50 in every row, with a
    // void in the north-west cell.
    void elevationBands(float con = 0, float bri = 100) {
        rendertest::SetMap(12, 8, [](int c, int r) { return (c == 0 && r == 7) ? -32768 : 100 * c - 50; }, 5, con, bri);
    }
};

TEST_F(MapPicture, CellsShowTheColourOfTheirElevationBand) {
    elevationBands();
    const MapDrawResult r = DrawMapPictureWithResult(nullptr);
    ASSERT_EQ(r.outcome, MapDrawOutcome::Drawn) << r.error.toStdString();
    frmPic* w = r.window;
    ASSERT_NE(w, nullptr);
    const QImage& image = w->Picture1->Picture();
    ASSERT_EQ(image.size(), QSize(12, 8));
    // Picture row 7 is grid row 0 (south). Column c: 100 c - 50 m lies in
    // band c (colour c), column 0 (-50 m) below threshold 0 (colour 0).
    EXPECT_EQ(image.pixel(0, 7), TestRgb(0));
    for (int c = 1; c <= 11; ++c) EXPECT_EQ(image.pixel(c, 7), TestRgb(c)) << "column " << c;
    EXPECT_EQ(image.pixel(6, 3), TestRgb(6));
    // The void shows the no-data colour.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(temporaryFiles(), 0);   // the rendered BMP is gone
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
}

TEST_F(MapPicture, TheWindowIsStampedWithTheMapAndMarkedUnsaved) {
    elevationBands();
    terrain::state().mapHeader.c1 = 2;
    terrain::state().mapCorners.city = 1;
    ASSERT_TRUE(DrawMapPicture(nullptr));
    frmPic* w = state().CurrentPicture.data();
    ASSERT_NE(w, nullptr);
    const terrain::MapCorners& c = terrain::state().mapCorners;
    EXPECT_EQ(w->Pictype, PicType::NorthUpMap);
    EXPECT_EQ(w->Source, "/maps/alps.map");
    EXPECT_EQ(w->lon1, c.lon1);
    EXPECT_EQ(w->lat1, c.lat1);
    EXPECT_EQ(w->lon3, c.lon3);
    EXPECT_EQ(w->lat4, c.lat4);
    EXPECT_EQ(w->Mapmode, 5);
    EXPECT_EQ(w->maxx, 1000.0f);
    EXPECT_EQ(w->c1, 2);
    EXPECT_EQ(w->city, 1);
    EXPECT_EQ(w->hmoy, 400.0f);
    EXPECT_TRUE(w->PicIsNew);
    EXPECT_EQ(w->Picture1->ScaleWidth(), 12);
    EXPECT_EQ(w->Picture1->ScaleHeight(), 8);
}

TEST_F(MapPicture, APictureWindowIsReusedUnlessANewPictureIsAsked) {
    elevationBands();
    frmPic* first = LoadPictureFile(QString(), 2);
    first->DimSig(2, 2, 4);
    ASSERT_TRUE(DrawMapPicture(first));
    EXPECT_EQ(state().CurrentPicture.data(), first);
    EXPECT_FALSE(first->signalLayer().present());   // the layer belonged to the old picture
    EXPECT_EQ(PictureWindows().size(), 1u);

    state().DrawInNewPicture = true;
    ASSERT_TRUE(DrawMapPicture(first));
    EXPECT_EQ(PictureWindows().size(), 2u);
    EXPECT_NE(state().CurrentPicture.data(), first);
    state().DrawInNewPicture = false;
    // Another kind of window (the main window itself) asks for a new one.
    ASSERT_TRUE(DrawMapPicture(main));
    EXPECT_EQ(PictureWindows().size(), 3u);
}

TEST_F(MapPicture, TheLegendOfARainbowMapBecomesPartOfThePicture) {
    rendertest::SetMap(500, 200, [](int c, int) { return 2 * c; });
    colorScales().LegendPlace = LegendCorner::TopRight;
    ASSERT_TRUE(DrawMapPicture(nullptr));
    frmPic* w = state().CurrentPicture.data();
    LegendInput in;
    in.scales = colorScales();
    const LegendLayout l = ComputeLegendLayout(in, QFontMetricsF(LegendFont()), 500, 200);
    EXPECT_EQ(w->Picture1->Picture().pixel(l.x0 + 1, l.y0 + 1), qRgb(200, 200, 200));
    EXPECT_EQ(state().LastLegendKind, 1);

    // Not in another mode, and not without a corner.
    terrain::state().mapHeader.Mapmode = 4;
    ASSERT_TRUE(DrawMapPicture(w));
    EXPECT_NE(w->Picture1->Picture().pixel(l.x0 + 1, l.y0 + 1), qRgb(200, 200, 200));
}

TEST_F(MapPicture, ObjectFilesAndCityNamesAreAskedForInTheirOrder) {
    elevationBands();
    programSettings().overlays.DrawObject = true;
    terrain::state().mapCorners.city = 1;
    QStringList asked;
    mapOverlayServices().drawObjectFiles = [&](frmPic*, const QString& pattern, bool filled) {
        asked << pattern + (filled ? "+" : "");
    };
    mapOverlayServices().drawLabelFile = [&](frmPic*, bool persist, const QString& file) {
        asked << file + (persist ? "!" : "");
    };
    ASSERT_TRUE(DrawMapPicture(nullptr));
    mapOverlayServices() = MapOverlayServices();
    ASSERT_EQ(asked.size(), 22);
    EXPECT_EQ(asked.mid(0, 4), (QStringList{"F0*.plt+", "L0*.plt", "F1*.plt+", "L1*.plt"}));
    EXPECT_EQ(asked[19], "L9*.plt");
    EXPECT_EQ(asked[20], "*.dat");
    EXPECT_EQ(asked[21], "cities.dat");
}

TEST_F(MapPicture, AStopEndsAsStoppedAndLeavesNoUnsavedPicture) {
    elevationBands();
    // The user stops while the library renders.
    QObject stopper;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, &stopper, [](int) { StopTask(); });
    const MapDrawResult r = DrawMapPictureWithResult(nullptr);
    EXPECT_EQ(r.outcome, MapDrawOutcome::Stopped);
    ASSERT_NE(r.window, nullptr);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    EXPECT_FALSE(r.window->PicIsNew);
    EXPECT_EQ(r.window->Pictype, PicType::NorthUpMap);   // a new window keeps the map's stamp
    EXPECT_EQ(r.window->lon1, terrain::state().mapCorners.lon1);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(temporaryFiles(), 0);
}

// A library that cannot draw is a failure, not a stop: it is reported with
// its reason, and a window that showed a picture keeps it.
TEST_F(MapPicture, ALibraryFailureIsReportedAndTheWindowKeepsItsPicture) {
    elevationBands();
    ASSERT_TRUE(DrawMapPicture(nullptr));
    frmPic* w = state().CurrentPicture.data();
    w->PicIsNew = false;
    w->DimSig(1, 1, 6);
    const QImage before = w->Picture1->Picture().copy();
    rendertest::SetMap(30, 20, [](int, int) { return 5; }, 5, 0, 100, QStringLiteral("/maps/other.map"));

    complib::SetLibraryPath(path("libmissing.so"));
    const MapDrawResult r = DrawMapPictureWithResult(w);
    EXPECT_EQ(r.outcome, MapDrawOutcome::Failed);
    EXPECT_EQ(taskState().StatusText, MapPictureFailedText());
    EXPECT_NE(taskState().StatusText, TaskStoppedText());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains("libmissing.so")) << messages.messages()[0].text.toStdString();
    EXPECT_EQ(messages.messages()[0].style & 0xF0, MsgStyle::Critical);
    EXPECT_EQ(w->Picture1->Picture(), before);
    EXPECT_EQ(w->Source, "/maps/alps.map");
    EXPECT_FALSE(w->PicIsNew);
    EXPECT_TRUE(w->signalLayer().present());
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(temporaryFiles(), 0);

    // A new window for a failed drawing is not offered for saving either.
    const MapDrawResult fresh = DrawMapPictureWithResult(nullptr);
    EXPECT_EQ(fresh.outcome, MapDrawOutcome::Failed);
    ASSERT_NE(fresh.window, nullptr);
    EXPECT_FALSE(fresh.window->PicIsNew);
}

TEST_F(MapPicture, AnExtractionEndsWithItsPictureInTheWindowOfThatName) {
    elevationBands();
    ConnectPicturesToProgram();
    // The first time a new window of that name, the next time the same one.
    terrain::neighbours().showMapPicture(QStringLiteral("/maps/Alps.BMP"));
    ASSERT_EQ(PictureWindows().size(), 1u);
    frmPic* w = PictureWindows().front();
    EXPECT_EQ(w->filename, "Alps.BMP");
    EXPECT_EQ(w->Picture1->Picture().size(), QSize(12, 8));
    ShowMapPicture(QStringLiteral("alps.bmp"));
    EXPECT_EQ(PictureWindows().size(), 1u);
    ShowMapPicture(QStringLiteral("other.bmp"));
    EXPECT_EQ(PictureWindows().size(), 2u);
}

} // namespace
