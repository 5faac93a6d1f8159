// Pictures of the terrain views for a person to look at (not checked): a 3D
// picture with a network, an observation view, a stereo picture with its
// cursor and the 3D picture properties dialog. Written as PNG files when
// VLT_SCREENSHOTS names a folder:
//
//   VLT_SCREENSHOTS=/tmp/shots QT_QPA_PLATFORM=xcb
//     xvfb-run -a -s "-screen 0 1280x1024x24" ctest -R views_flights_tests
//   (or the test program with --gtest_filter='TerrainViewShots*')
#include "views/Observation.h"
#include "views/ObservationView.h"
#include "views/Picture3D.h"
#include "views/StereoPicture.h"
#include "views/View3D.h"
#include "views/frm3Dpic.h"

#include "core/ProgramSettings.h"
#include "core/TaskControlForTests.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/MapPicture.h"
#include "pictures/PictureProperties.h"
#include "overlays/NetworkDrawing.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureGeoRef.h"
#include "tests/views/LineOfSightMap.h"
#include "terrain/RawCellReaders.h"

#include <cmath>

namespace {

// Builds one synthetic landscape and saves a PNG of each terrain view drawn from it. The steps
// form a chain through global state, so their order matters: the map picture comes first, because
// it places the network's units and supplies the colours of the 3D picture. The network is then
// drawn over the 3D picture and its two units serve as the ends of the observation view. The
// stereo picture and the dialog come last. Assertions only stop the run when a step yields nothing
// to save; how the pictures look is not compared.
class TerrainViewShots : public rendertest::PictureWindowTest {};

TEST_F(TerrainViewShots, ThreeDStereoAndObservationPictures) {
    const QString out = qEnvironmentVariable("VLT_SCREENSHOTS");
    // Leaves before any global state is changed, so an ordinary test run is unaffected.
    if (out.isEmpty()) GTEST_SKIP() << "VLT_SCREENSHOTS not set";
    // Two hills and a valley, 15 km square.
    lostest::SetLosMap(301, 301, 50, [](int c, int r) {
        // Each exponential is 1 at its hill's centre and fades to 0 around it: 900 m at column 90,
        // row 200, and 700 m at column 220, row 110, on a base of 150 m with ripples of up to 40
        // m.
        const double a = std::exp(-(std::pow(c - 90, 2) + std::pow(r - 200, 2)) / 1800.0);
        const double b = std::exp(-(std::pow(c - 220, 2) + std::pow(r - 110, 2)) / 2500.0);
        return int(150 + 900 * a + 700 * b + 40 * std::sin(c / 9.0) * std::cos(r / 13.0));
    });
    pictures::colorScales().ElevationColorTable = pictures::DefaultElevationColors();
    const auto thresholds = pictures::RainbowThresholds(100, 1100);
    for (std::size_t i = 0; i < thresholds.size(); ++i) pictures::colorScales().ElevationThresholds[i] = thresholds[i];
    terrain::MapHeader& h = terrain::state().mapHeader;
    // The limits enclose the heights made above: at least 150 - 40 = 110, at most about 150 + 900
    // + 40 = 1090.
    h.hmin = 110, h.hmax = 1100, h.hmoy = 400, h.minx = 100, h.maxx = 1100;
    const pictures::MapDrawResult map = pictures::DrawMapPictureWithResult(pictures::LoadPictureFile(QString(), -1));
    ASSERT_EQ(map.outcome, pictures::MapDrawOutcome::Drawn) << qPrintable(map.error);
    SetTaskCodeForTests(0);
    map.window->Picture1->image().save(out + QStringLiteral("/map-picture.png"));

    network::ReDimNetwork(1, 2, 1);
    network::NetworkState& s = network::state();
    const QPoint at[2] = {QPoint(20, 30), QPoint(220, 190)};   // a valley corner and the south hill
    // Units are numbered from 1 but the array from 0, hence at[u - 1].
    for (int u = 1; u <= 2; ++u) {
        float lon = 0, lat = 0;
        ASSERT_TRUE(PictureToGeo(*map.window, float(at[u - 1].x()), float(at[u - 1].y()), lon, lat));
        s.units[u].longitude_deg = lon, s.units[u].latitude_deg = lat;
        // Picture rows run from the top and grid rows from the south, so the row is 300 - y. For
        // the second unit 300 - 190 = 110, the centre of the lower hill.
        s.units[u].elevation_m = float(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(at[u - 1].x(), 300 - at[u - 1].y()));
        s.units[u].flags = network::kUnitEnabled;
        s.units[u].name.set(u == 1 ? QStringLiteral("North hill") : QStringLiteral("South hill"));
        s.membership(1, u) = network::kMemberBit;
        s.systemNumber(1, u) = 1;
    }

    views::ViewParameters& v = views::state().View3DParameters;
    views::Set3DViewParameters(false);
    // Comes after Set3DViewParameters, which would otherwise overwrite these values; v refers to
    // the same global. The centre is half of 800 by 500.
    v.PictureWidth = 800, v.PictureHeight = 500, v.ofx = 400, v.ofy = 250, v.amplx = 2, v.disto = 600;
    views::picture3DState().New3DPictureFlag = true;
    pictures::state().CurrentPicture = map.window;
    frmPic* view3d = views::Draw3DPicture();
    ASSERT_NE(view3d, nullptr);
    // Has to run while the 3D picture is the latest one drawn, and before its image is saved.
    overlays::DrawNetwork(0);
    SetTaskCodeForTests(0);
    view3d->Picture1->image().save(out + QStringLiteral("/3d-picture-with-network.png"));

    views::observationState().ObserveLargeWindow = false;
    programSettings().link.Def_h1_m = 60;   // a mast in the valley
    PictureBox box;
    box.setPictureSize(640, 400);
    views::DrawObservationView(&box, 0, 1, 2, 40, false, 0);
    box.image().save(out + QStringLiteral("/observation-view.png"));
    // Draws into the same box with only the stereo argument changed, so the plain view must be
    // saved first.
    views::DrawObservationView(&box, 0, 1, 2, 40, true, 0);
    box.image().save(out + QStringLiteral("/observation-view-stereo.png"));

    frmPic* stereo = views::DrawStereoPicture();
    ASSERT_NE(stereo, nullptr);
    views::UpdateStereoMarker(stereo, 150, 150, 0, false);
    // The first call sets the position; this one, with true, leaves it and steps the depth by 6,
    // which separates the squares.
    views::UpdateStereoMarker(stereo, 0, 0, 6, true);
    stereo->show();
    // Lets the pending show and paint events run before the widget is grabbed.
    QApplication::processEvents();
    // Grabs the widget as displayed rather than its image, so that the cursor's overlay shapes are
    // included.
    stereo->Picture1->grab().save(out + QStringLiteral("/stereo-picture.png"));

    frm3Dpic dialog(nullptr, main);
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(out + QStringLiteral("/frm3Dpic.png"));
}

} // namespace
