// The terrain views in the running program: the start-up network gives the
// view its defaults, and a 3D picture opened from the command line shows the
// cursor cross where its stored view puts the cursor.
#include "views/View3D.h"

#include "pictures/CursorReadout.h"
#include "pictures/frmPic.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureWindows.h"
#include "tests/app/ProgramRun.h"
#include "tests/views/PinholeCamera.h"

#include <QImage>

using programrun::ProgramRun;
using testsupport::MessageCapture;

namespace {

class ViewsInTheProgram : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        savedViews = views::state();
        views::state() = views::ViewState{};   // as the program begins
    }
    void TearDown() override {
        ProgramRun::TearDown();
        views::state() = savedViews;
        views::neighbours() = views::ViewNeighbours{};
    }
    views::ViewState savedViews;
};

TEST_F(ViewsInTheProgram, StartUpGivesTheViewItsDefaultsAndTheCursorCrossLandsOnA3DPicture) {
    // A 3D picture saved earlier: 400 x 300 pixels of a 100 x 80 cell map
    // over 20 km, seen from the west-south-west.
    const QString path = work.filePath(QStringLiteral("hills3d.bmp"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    ASSERT_TRUE(image.save(path));
    testsupport::WriteFile(work.filePath(QStringLiteral("hills3d.dat")),
                           "3\r\n-74,46\r\n-73,46\r\n-73,45\r\n-74,45\r\n3D picture\r\n"
                           "2\r\n55\r\n70\r\n600\r\n2\r\n20\r\n210\r\n140\r\n100\r\n80\r\n0.008\r\n150\r\n");

    MessageCapture answers(6);
    ASSERT_TRUE(Main(path)) << (answers.messages().empty() ? QString() : answers.messages()[0].text).toStdString();
    const views::ViewParameters& v = views::state().View3DParameters;
    EXPECT_EQ(v.amplx, 1);
    EXPECT_EQ(v.phi, 40);
    EXPECT_EQ(v.theta, 10);
    EXPECT_EQ(v.disto, 850);
    EXPECT_EQ(v.aper, 1);
    EXPECT_EQ(v.size, 10);
    EXPECT_EQ(v.PictureWidth, pictures::GetMapAreaWidth());
    EXPECT_EQ(v.PictureHeight, pictures::GetMapAreaHeight());
    EXPECT_EQ(v.ofx, pictures::GetMapAreaWidth() / 2.0f);

    const std::vector<frmPic*> windows = pictures::PictureWindows();
    ASSERT_EQ(windows.size(), 1u);
    frmPic* w = windows[0];
    ASSERT_EQ(w->Pictype, PicType::View3D);

    ShowCursorPosition(-73.4f, 45.25f);
    const float elevation_m = coordinateState().CursorElevation;
    // The camera: 2 x 600 cells from the centre post (50, 40), focal length
    // 2000 pixels, 0.008 cells per metre above 150 m.
    viewtest::Camera cam;
    cam.theta_deg = 70;
    cam.phi_deg = 55;
    cam.eyeDistance_cells = 1200;
    cam.focal_px = 2000;
    cam.centreX_px = 210;
    cam.centreY_px = 140;
    const std::optional<QPointF> expected = viewtest::Shoot(cam, 100 * 0.6 - 50, 80 * 0.25 - 40, (elevation_m - 150) * 0.008);
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(w->Line1.Visible());
    EXPECT_FALSE(w->Line2.Visible());
    EXPECT_LE(std::abs(w->Line1.X1() - expected->x()), 0.505);
    EXPECT_LE(std::abs(w->Line1.Y2() - expected->y()), 0.505);
}

} // namespace
