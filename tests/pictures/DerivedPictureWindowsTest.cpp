// Pictures made from pictures as a user makes them: Edit > Rotate/Stretch,
// Fit to a window, Projection and Orthorectify each open one new picture,
// kept without a question and marked modified; the warp as the merge dialog
// calls it; F9 and the peak finder of the View menu.
#include "coordinates/CoordinateState.h"
#include "core/ProgramSettings.h"
#include "pictures/DerivedPictureCommands.h"
#include "pictures/DerivedPictures.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWarp.h"
#include "pictures/PictureWindows.h"
#include "pictures/WarpPicture.h"
#include "pictures/frmKeep.h"
#include "pictures/frmRotate.h"
#include "terrain/frmMapPro.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/RenderFixtures.h"
#include "tests/pictures/WarpFixtures.h"
#include "terrain/RawCellReaders.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pictures;
using namespace warptest;

namespace {

// Runs the picture-making commands on real picture windows and checks the pixels, corners and type
// of the window they open. Tests open a source window, trigger a menu item through run() or call
// the command directly, then fetch the result with newest(), which counts on PictureWindows()
// listing the latest window last. Meanwhile a timer answers and counts keep dialogs, so an
// unexpected one shows up as a number and not as a hanging modal loop. MapFromPicture adds a small
// terrain map lying exactly under a picture, for the peak and lowest-point searches.
class DerivedPictures : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        // A keep question would be a fault here: it is answered and counted.
        keepGuard.setInterval(5);
        // A modal dialog runs its own event loop in which timers still fire, so the tick can reach
        // a dialog that blocks the test. The connection ends with keepGuard, a member of this
        // fixture, so the captured this stays valid.
        QObject::connect(&keepGuard, &QTimer::timeout, [this] {
            // With no modal widget, or with another dialog such as frmRotate open, the cast gives
            // null and the tick does nothing.
            if (auto* d = qobject_cast<frmKeep*>(QApplication::activeModalWidget())) {
                ++keepQuestions;
                d->Command1->click();
            }
        });
        keepGuard.start();
    }
    void TearDown() override {
        // Stopped before the base class tears down, so that no tick runs while the windows are
        // going away.
        keepGuard.stop();
        PictureWindowTest::TearDown();
    }
    // Triggers a menu item by its object name. A failed assertion leaves just this helper and the
    // calling test goes on, so tests compare the window count or the new window afterwards.
    void run(const char* item) {
        QAction* action = main->menuItem(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        // QAction ignores trigger() while disabled; without this check that would look like a
        // command that opened nothing.
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
        QApplication::processEvents();
    }
    // Gives null when no picture window is open. When a command opened nothing it returns the
    // source window itself, which is why tests compare the result with from or count the windows.
    frmPic* newest() const {
        const std::vector<frmPic*> all = PictureWindows();
        return all.empty() ? nullptr : all.back();
    }
    // The source picture, active, with a red bar drawn over it but not kept.
    frmPic* sourceWithDrawing(std::int16_t pictype) {
        frmPic* w = pictureWindow(source(), kIdentity, pictype);
        // Takes the corners of a default PictureVariables, which the uncalibrated test expects to
        // read as 0.
        if (pictype == PicType::Uncalibrated) CopyCorners(PictureVariables{}, *w);
        // The bar goes into image() but not into Picture(), so a result made from the wrong one of
        // the two would show red.
        w->Picture1->draw([](QPainter& p) { p.fillRect(5, 10, 30, 4, Qt::red); });
        // copy() detaches the pixels, so later drawing in the window cannot change this reference.
        drawn = w->Picture1->image().copy();
        return w;
    }

    QTimer keepGuard;
    // Keep dialogs closed by keepGuard; tests of commands that must not ask expect 0.
    int keepQuestions = 0;
    QImage drawn;
};

// The source turned clockwise by a quarter: pixel (i, j) shows source (j, 47 - i).
QImage quarterTurn(const QImage& s) {
    // Width and height change places. QImage comparison also looks at the format, so it must be
    // the one the pictures have. Pixel (0, 0) of the result is the source's lower-left pixel.
    QImage r(s.height(), s.width(), QImage::Format_RGB32);
    for (int j = 0; j < r.height(); ++j)
        for (int i = 0; i < r.width(); ++i) r.setPixel(i, j, s.pixel(j, s.height() - 1 - i));
    return r;
}

// mnuOrtho must be enabled here too, although it passes over a north-up picture: being enabled
// does not mean that the command will make a new window.
TEST_F(DerivedPictures, TheCommandsAreEnabledOverAPicture) {
    ASSERT_NE(pictureWindow(source(), kIdentity, PicType::NorthUpMap), nullptr);
    for (const char* item : {"mnuRot", "mnuFitpic", "mnuProject", "mnuOrtho", "mnuFixmap", "mnuPeak", "mnuLow",
                             "mnuViewWorld"})
        EXPECT_TRUE(main->menuItem(QLatin1String(item))->isEnabled()) << item;
}

TEST_F(DerivedPictures, RotateThroughTheDialogKeepsTheSourceAndItsDrawings) {
    frmPic* from = sourceWithDrawing(PicType::NorthUpMap);
    // Copies the PictureVariables part of the window by value, so the corners can be compared
    // after the command has run.
    const PictureVariables corners = *from;
    const std::size_t before = PictureWindows().size();
    QString caption;
    // Has to be set up before run(), which does not return until the dialog has closed.
    testsupport::WhenModal<frmRotate>([&caption](frmRotate* d) {
        caption = d->windowTitle() + QLatin1Char('|') + d->Label1->text();
        // A quarter turn at factor 1 maps pixels onto whole pixels, so the result can be compared
        // exactly with quarterTurn().
        d->Text1->setText(QStringLiteral("90"));
        d->Text2->setText(QStringLiteral("1"));
        d->Command1->click();
    });
    run("mnuRot");
    EXPECT_EQ(caption, QStringLiteral("Rotate/Stretch (into a new picture)|Rotation (clockwise)(\u00B0)"));
    ASSERT_EQ(PictureWindows().size(), before + 1);
    frmPic* turned = newest();
    EXPECT_EQ(keepQuestions, 0);
    EXPECT_TRUE(turned->PicIsNew);
    EXPECT_EQ(turned->Pictype, PicType::Calibrated);
    EXPECT_EQ(turned->Source, QStringLiteral("Custom picture"));
    EXPECT_EQ(turned->Picture1->Picture(), quarterTurn(source()));   // from the kept image only
    // Upper left of the turned picture: the source's lower-left pixel centre.
    EXPECT_NEAR(turned->lon1, from->lon4, 1e-5);
    EXPECT_NEAR(turned->lat1, from->lat4, 1e-5);
    // The source is as it was, its unkept drawing included.
    EXPECT_EQ(from->Pictype, PicType::NorthUpMap);
    // Compared exactly, without tolerance, because the command must not write to the source's
    // corners at all.
    EXPECT_EQ(from->lon1, corners.lon1);
    EXPECT_EQ(from->lat3, corners.lat3);
    EXPECT_EQ(from->Picture1->Picture(), source());
    EXPECT_EQ(from->Picture1->image(), drawn);
    EXPECT_FALSE(from->PicIsNew);
}

TEST_F(DerivedPictures, AnUncalibratedPictureStaysUncalibratedAndSoDoesTheResult) {
    frmPic* from = sourceWithDrawing(PicType::Uncalibrated);
    // Called directly, without the dialog, and works on the active picture.
    RotateStretchPicture(90, 1);
    frmPic* turned = newest();
    ASSERT_NE(turned, from);
    EXPECT_EQ(from->Pictype, PicType::Uncalibrated);
    EXPECT_EQ(turned->Pictype, PicType::Uncalibrated);
    // Corners 1 and 3 are opposite ones; zeros in both show that no position was invented for
    // either window.
    for (const frmPic* w : {from, turned}) {
        EXPECT_EQ(w->lon1, 0);
        EXPECT_EQ(w->lat1, 0);
        EXPECT_EQ(w->lon3, 0);
        EXPECT_EQ(w->lat3, 0);
    }
    EXPECT_EQ(turned->Picture1->Picture(), quarterTurn(source()));
    EXPECT_TRUE(turned->PicIsNew);
}

// Turned by 30 degrees, the corners the source does not reach stay white.
TEST_F(DerivedPictures, TurnedCornersShowWhite) {
    sourceWithDrawing(PicType::NorthUpMap);
    // The new picture is the bounding box of the turned source, so its own corners lie outside the
    // source.
    RotateStretchPicture(30, 1);
    const QImage turned = newest()->Picture1->Picture();
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(turned.pixel(turned.width() - 1, turned.height() - 1), qRgb(255, 255, 255));
    // The middle must show the source, or an entirely white picture would pass the two checks
    // above.
    EXPECT_NE(turned.pixel(turned.width() / 2, turned.height() / 2), qRgb(255, 255, 255));
}

TEST_F(DerivedPictures, FitToAWindow) {
    frmPic* from = sourceWithDrawing(PicType::NorthUpMap);
    // The smaller of the two ratios decides. For example an inner size of 501 x 401 and a 40 x 30
    // picture give 500 / 40 = 12.5, since 400 / 30 is larger.
    const float f = FitToWindowFactor(from->innerWidth(), from->innerHeight(), kSourceWidth, kSourceHeight);
    run("mnuFitpic");
    frmPic* fitted = newest();
    ASSERT_NE(fitted, from);
    EXPECT_EQ(fitted->Picture1->ScaleWidth(), std::lround(kSourceWidth * f));
    EXPECT_EQ(fitted->Picture1->ScaleHeight(), std::lround(kSourceHeight * f));
    EXPECT_TRUE(fitted->PicIsNew);
    EXPECT_EQ(keepQuestions, 0);
}

TEST_F(DerivedPictures, TooLargeIsRefusedWithItsSizeBeforeAnyWindowOpens) {
    const Affine big{0, 0, 1, 0, 0, 1};
    ASSERT_NE(pictureWindow(filled(2000, 2000), big, PicType::NorthUpMap), nullptr);
    const std::size_t before = PictureWindows().size();
    // 2000 x 20 = 40000 pixels a side, past the 32767 that PictureSizeProblem accepts.
    RotateStretchPicture(0, 20);
    EXPECT_EQ(PictureWindows().size(), before);
    // Fatal on purpose: the next check reads the first message.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("40000 x 40000")))
        << qPrintable(messages.messages()[0].text);
}

TEST_F(DerivedPictures, ProjectionOfANorthernPicture) {
    // Corners count clockwise from the upper left: 1 and 2 form the northern edge, 3 and 4 the
    // southern one. They are set by hand below, before the command reads them.
    frmPic* from = pictureWindow(source(), kIdentity, PicType::NorthUpMap);
    // 10..12 E over 40..60 N: the upper edge grows by 0.27 degree each side.
    from->lon1 = from->lon4 = 10, from->lon2 = from->lon3 = 12;
    from->lat1 = from->lat2 = 60, from->lat3 = from->lat4 = 40;
    run("mnuProject");
    frmPic* projected = newest();
    ASSERT_NE(projected, from);
    // Worked out again from the source after the command, which holds only because the command
    // leaves the source's corners alone.
    const auto g = ProjectionGeometry(GeoRefOf(*from));
    ASSERT_TRUE(g);
    EXPECT_EQ(projected->Pictype, PicType::Calibrated);
    EXPECT_EQ(projected->Picture1->ScaleWidth(), g->width_px);
    EXPECT_EQ(projected->Picture1->ScaleHeight(), g->height_px);
    EXPECT_FLOAT_EQ(projected->lon1, g->geo.lon1);
    EXPECT_FLOAT_EQ(projected->lon3, g->geo.lon3);
    // About 2 + 2 x 0.27 = 2.53 degrees above against 2 below.
    EXPECT_GT(projected->lon2 - projected->lon1, projected->lon3 - projected->lon4);
    // The lower edge spans the source; the wider upper edge reaches past it
    // and its corners stay grey.
    const QImage p = projected->Picture1->Picture();
    EXPECT_EQ(p.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(p.pixel(p.width() - 1, 0), qRgb(128, 128, 128));
    // The lower-left corner keeps its position, so its pixel comes over unchanged.
    EXPECT_EQ(p.pixel(0, p.height() - 1), source().pixel(0, kSourceHeight - 1));
    EXPECT_TRUE(projected->PicIsNew);
    EXPECT_EQ(keepQuestions, 0);
}

TEST_F(DerivedPictures, OrthorectifyAQuadrilateral) {
    frmPic* from = pictureWindow(source(), kIdentity, PicType::Calibrated);
    // Moving corner 1 makes the outline a true quadrilateral; together with the type Calibrated
    // this is what the command accepts.
    from->lon1 += 0.1f;   // a slanted western edge
    from->Source = QStringLiteral("scan.jpg");
    const std::size_t before = PictureWindows().size();
    run("mnuOrtho");
    ASSERT_EQ(PictureWindows().size(), before + 1);
    frmPic* ortho = newest();
    const auto g = OrthorectifyGeometry(GeoRefOf(*from));
    ASSERT_TRUE(g);
    EXPECT_EQ(ortho->Pictype, PicType::NorthUpMap);
    EXPECT_EQ(ortho->Source, QStringLiteral("scan.jpg (Orthorectified)"));
    EXPECT_EQ(ortho->Picture1->ScaleWidth(), g->width_px);
    EXPECT_EQ(ortho->Picture1->ScaleHeight(), g->height_px);
    EXPECT_TRUE(ortho->PicIsNew);
    // A north-up picture is passed over.
    main->mdiArea()->setActiveSubWindow(ortho);
    run("mnuOrtho");
    EXPECT_EQ(PictureWindows().size(), before + 1);
}

TEST_F(DerivedPictures, WarpIdentityIsExact) {
    frmPic* from = pictureWindow(source(), kIdentity, PicType::NorthUpMap);
    frmPic* into = pictureWindow(filled(kSourceWidth, kSourceHeight), kIdentity, PicType::Calibrated);
    // Suppresses the keep question for one warp; the warp must clear it again, as the last check
    // shows.
    state().SilentKeep = true;
    WarpPictureInto(from, into, MergeMode::Copy, false);
    // Both windows have the same corners and size, so each target pixel falls on the centre of one
    // source pixel and no blending may show.
    EXPECT_EQ(into->Picture1->Picture(), source());
    EXPECT_EQ(keepQuestions, 0);
    EXPECT_FALSE(state().SilentKeep);
}

// As the merge dialog calls it: its mode, contrast and brightness, and the question.
TEST_F(DerivedPictures, WarpWithTheMergeSettingsAsksTheKeepQuestion) {
    frmPic* from = pictureWindow(source(), kIdentity, PicType::NorthUpMap);
    const Affine turned{15, 2, 0.4, 0.2, -0.2, 0.4};
    frmPic* into = pictureWindow(filled(51, 51), turned, PicType::Calibrated);
    keepGuard.stop();   // this question is expected
    // Program-wide settings that the warp reads itself; they are put back to 1 afterwards so that
    // later tests start neutral.
    programSettings().imagery.MergeContrast = 1.5f;
    programSettings().imagery.MergeBrightness = 0.8f;
    QString caption;
    // With keepGuard stopped this driver is what closes the dialog, so it must be in place before
    // the warp blocks on it.
    testsupport::WhenModal<frmKeep>([&caption](frmKeep* d) {
        caption = d->windowTitle();
        d->Option1[0]->click();
        d->Command1->click();
    });
    WarpPictureInto(from, into, MergeMode::Add, true);
    programSettings().imagery.MergeContrast = 1.0f;
    programSettings().imagery.MergeBrightness = 1.0f;
    EXPECT_EQ(caption, QStringLiteral("Keep merged picture in picture ?"));
    EXPECT_TRUE(into->PicIsNew);
    QImage expected = filled(51, 51);
    // Repeats the warp on an equal background with the values written out. This checks that the
    // window route passes on mode, contrast and brightness, not the warp's arithmetic.
    ASSERT_TRUE(WarpImage(source(), GeoRefOf(*from), expected, GeoRefOf(*into), {MergeMode::Add, 1.5f, 0.8f}));
    EXPECT_EQ(into->Picture1->Picture(), expected);
    EXPECT_EQ(into->lon1, float(lonOf(15)));   // corners unchanged
    EXPECT_EQ(into->Pictype, PicType::Calibrated);
}

// A map of 21 x 11 cells with tied peaks; its picture, one pixel a cell.
class MapFromPicture : public DerivedPictures {
protected:
    void SetUp() override {
        DerivedPictures::SetUp();
        // The slope runs from 100 at cell (0, 0) to 100 + 140 + 30 = 270 at (20, 10), so the cells
        // set below are the clear extremes.
        rendertest::SetMap(21, 11, [](int c, int r) { return 100 + 7 * c + 3 * r; });
        terrain::MapState& map = terrain::state();
        // Three equal peaks. Column 9 beats column 15 although (15, 0) lies further south, and
        // within column 9 row 2 beats row 7.
        map.elevationGrid.raw(terrain::RawCellReaders::Key())(9, 7) = 900, map.elevationGrid.raw(terrain::RawCellReaders::Key())(9, 2) = 900, map.elevationGrid.raw(terrain::RawCellReaders::Key())(15, 0) = 900;
        map.elevationGrid.raw(terrain::RawCellReaders::Key())(4, 8) = -20, map.elevationGrid.raw(terrain::RawCellReaders::Key())(4, 5) = -20;
        picture = LoadPictureFile(QString(), -1);
        // A fatal failure in SetUp keeps the test body from running with a null picture.
        ASSERT_NE(picture, nullptr);
        const terrain::MapCorners& c = map.mapCorners;
        picture->Pictype = PicType::NorthUpMap;
        picture->lon1 = picture->lon4 = c.lon1;
        picture->lon2 = picture->lon3 = c.lon3;
        picture->lat1 = picture->lat2 = c.lat1;
        picture->lat3 = picture->lat4 = c.lat3;
    }
    // Cell centres run from corner to corner, so 21 columns make 20 steps and 11 rows make 10.
    // Column 9 lies 9 / 20 = 0.45 of the way east, row 2 lies 0.2 of the way up from the south.
    void cellPosition(int column, int row, float& lon, float& lat) const {
        const terrain::MapCorners& c = terrain::state().mapCorners;
        lon = c.lon1 + float(column) / 20 * (c.lon3 - c.lon1);
        lat = c.lat3 + float(row) / 10 * (c.lat1 - c.lat3);
    }
    frmPic* picture = nullptr;
};

TEST_F(MapFromPicture, PeakAndLowestWestThenSouth) {
    // One pixel a cell, so no cell can fall between the searched pixels.
    ASSERT_EQ(picture->Picture1->ScaleWidth(), 21);
    run("mnuPeak");
    float lon = 0, lat = 0;
    cellPosition(9, 2, lon, lat);
    EXPECT_NEAR(coordinateState().CursorLon, lon, 1e-5);
    EXPECT_NEAR(coordinateState().CursorLat, lat, 1e-5);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Find peak elevation"));   // no access-key mark
    run("mnuLow");
    cellPosition(4, 5, lon, lat);
    EXPECT_NEAR(coordinateState().CursorLon, lon, 1e-5);
    EXPECT_NEAR(coordinateState().CursorLat, lat, 1e-5);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(MapFromPicture, NoMapUnderThePictureLeavesTheCursorAndSaysSo) {
    // Moves the picture clear of the map to the east.
    picture->lon1 += 5, picture->lon2 += 5, picture->lon3 += 5, picture->lon4 += 5;
    // Recognisable values, compared exactly below because the failed search must not write to the
    // cursor.
    coordinateState().CursorLon = 1.5f;
    coordinateState().CursorLat = 2.5f;
    run("mnuPeak");
    EXPECT_EQ(coordinateState().CursorLon, 1.5f);
    EXPECT_EQ(coordinateState().CursorLat, 2.5f);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("map")));
}

TEST_F(MapFromPicture, F9FillsTheMapPropertiesFromTheSelection) {
    frmPic* big = pictureWindow(filled(1001, 801), Affine{0, 0, 1, 0, 0, 1}, PicType::NorthUpMap);
    // The selection covers pixel columns 100 to 399 and rows 50 to 249, which become 300 x 200 map
    // cells.
    big->Shape2.setGeometry(100, 50, 300, 200);
    big->Shape2.setVisible(true);
    run("mnuFixmap");
    terrain::frmMapPro* dialog = terrain::frmMapPro::current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Text3->text(), QStringLiteral("300"));
    EXPECT_EQ(dialog->Text4->text(), QStringLiteral("200"));
    // 199 rows of 1/64 degree on the 6367 km sphere.
    EXPECT_EQ(dialog->Text6->text(), QLocale().toString(199.0 / 64 * 3.14159265358979 / 180 * 6367, 'f', 2));
    // The middle of 300 columns starting at 100 is 100 + 299 / 2 = 249.5, between two pixel
    // centres.
    EXPECT_NEAR(QLocale().toDouble(dialog->Text1->text()), lonOf(100 + 149.5), 1e-4);
    EXPECT_NEAR(QLocale().toDouble(dialog->Text2->text()), latOf(50 + 99.5), 1e-4);
    dialog->close();
}

} // namespace
