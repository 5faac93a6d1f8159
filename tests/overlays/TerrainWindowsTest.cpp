// The terrain colourings as a user meets them: the four dialogs with their
// stored values, Esc and Draw, the refusal of a bad contour interval, the
// Edit menu items, and each colouring on a real map picture window ending in
// its keep question (or asking nothing after a stop).
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "coordinates/CoordinateState.h"
#include "network/NetworkModel.h"
#include "overlays/frmContour.h"
#include "overlays/frmFlood.h"
#include "pictures/frmKeep.h"
#include "overlays/frmShadow.h"
#include "overlays/frmStrat.h"
#include "pictures/KeepPicture.h"
#include "pictures/OpenPicture.h"
#include "overlays/TerrainColouring.h"
#include "terrain/MapState.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/pictures/RenderFixtures.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictures;
using namespace overlays;

namespace {

constexpr int kColumns = 60, kRows = 40;

// Elevation of the test map: rising 10 m per column eastward.
int Slope(int c, int) { return 10 * c; }

class TerrainWindows : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        rendertest::SetMap(kColumns, kRows, Slope);
        settingsDir.reset(new QTemporaryDir);
        SetSettingsFilePath(settingsDir->filePath(QStringLiteral("vlt.ini")));
    }

    // A map picture of the grid (one pixel per cell, `narrower` pixels fewer
    // across) showing the test pattern; it is CurrentPicture.
    frmPic* mapPicture(int narrower = 0) {
        frmPic* w = LoadPictureFile(QString(), -1);
        const terrain::MapCorners& c = terrain::state().mapCorners;
        w->lon1 = c.lon1;
        w->lat1 = c.lat1;
        w->lon3 = c.lon3;
        w->lat3 = c.lat3;
        w->Pictype = PicType::NorthUpMap;
        w->Source = QStringLiteral("/maps/alps.map");
        w->light = 270;
        w->Picture1->setAutoSize(true);
        w->Picture1->setPicture(picturetest::pattern(kColumns - narrower, kRows));
        w->Picture1->setAutoSize(false);
        state().CurrentPicture = w;
        return w;
    }

    // Answers the keep question with "Keep in actual picture" and notes its caption.
    void keepAndNote() {
        testsupport::WhenModal<frmKeep>([this](frmKeep* d) {
            keepCaption = d->windowTitle();
            d->Option1[Keep::InPicture]->click();
            d->Command1->click();
        });
    }

    std::unique_ptr<QTemporaryDir> settingsDir;
    QString keepCaption;
};
// ---- The colourings on a picture window ----

TEST_F(TerrainWindows, StrataPaintTheBandInTheSelectionReadBeforeTheTaskClearsIt) {
    frmPic* w = mapPicture();
    w->Shape2.setGeometry(10, 5, 20, 10);
    w->Shape2.setVisible(true);
    network::state().coverage.Area = 2;   // solid
    keepAndNote();
    DrawStrata(150, 250, 0x0000FF);
    EXPECT_EQ(keepCaption, QStringLiteral("Keep colors in picture ?"));
    const QImage& img = w->Picture1->Picture();
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const bool painted = x >= 15 && x <= 25 && x >= 10 && x <= 29 && y >= 5 && y <= 14;
            ASSERT_EQ(img.pixel(x, y), painted ? qRgb(255, 0, 0) : picturetest::patternPixel(x, y)) << x << "," << y;
        }
    EXPECT_FALSE(w->Shape2.Visible());
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
}

TEST_F(TerrainWindows, AStopLeavesThePictureAndAsksNothing) {
    frmPic* w = mapPicture();
    const QImage before = w->Picture1->image().copy();
    QObject stopper;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, &stopper, [](const QString& t) {
        if (t == TaskStatusText(Task::Modify2DPicture) || t == TaskStatusText(Task::Draw2DMap)) StopTask();
    });
    coordinateState().CursorGridX = 3;
    coordinateState().CursorGridY = 3;
    // Without an answer a keep question would wait for ever: none may come.
    DrawStrata(0, 1000, 0);
    EXPECT_EQ(w->Picture1->image(), before);
    DrawContours(50, 0, true);
    EXPECT_EQ(w->Picture1->image(), before);
    ShadePicture(10, 50);
    EXPECT_EQ(w->Picture1->image(), before);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
}

TEST_F(TerrainWindows, FloodFromTheCursorCell) {
    frmPic* w = mapPicture();
    coordinateState().CursorGridX = 4;   // 40 m
    coordinateState().CursorGridY = 7;
    keepAndNote();
    DrawFlood(0x00FF00, 25);   // up to 65 m: columns 0..6
    EXPECT_EQ(keepCaption, QStringLiteral("Keep color in picture ?"));
    const QImage& img = w->Picture1->Picture();
    for (int y = 0; y < kRows; y += 3)
        for (int x = 0; x < kColumns; ++x)
            ASSERT_EQ(img.pixel(x, y), x <= 6 ? qRgb(0, 255, 0) : picturetest::patternPixel(x, y)) << x << "," << y;
}

TEST_F(TerrainWindows, ContoursOnAPictureTwoPixelsNarrowerThanTheGrid) {
    frmPic* w = mapPicture(2);
    keepAndNote();
    DrawContours(50, 0, false);   // Multiply by black: contour pixels turn black
    EXPECT_EQ(keepCaption, QStringLiteral("Keep 50.00 (m) contour in picture ?"));
    const QImage& img = w->Picture1->Picture();
    ASSERT_EQ(img.width(), kColumns - 2);
    for (int x = 0; x < kColumns - 2; ++x) {
        const bool onContour = x > 0 && x % 5 == 0;   // 10 m per column: a level every 5 columns
        EXPECT_EQ(img.pixel(x, 20), onContour ? qRgb(0, 0, 0) : picturetest::patternPixel(x, 20)) << x;
    }
}

// ---- Cells without ground ----

// A coast: sea at a real 0 m west of column 20, a plateau of 100 m east of
// it, and two voids the map records as holding no ground (the cells no
// source covered, holding the fill): a disc on the shore and one inland.
constexpr int kCoastColumn = 20;
bool InShoreVoid(int c, int r) { return (c - kCoastColumn) * (c - kCoastColumn) + (r - 10) * (r - 10) <= 9; }
bool InInlandVoid(int c, int r) { return (c - 42) * (c - 42) + (r - 26) * (r - 26) <= 16; }
bool InVoid(int c, int r) { return InShoreVoid(c, r) || InInlandVoid(c, r); }

// The cells painted `colour` on the coast's picture: on the sea, on a void
// and on land; and how many sea cells hold ground.
struct CoastPainted {
    int sea = 0, voids = 0, land = 0;
};
CoastPainted PaintedOnTheCoast(const QImage& img, QRgb colour) {
    CoastPainted painted;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            if (img.pixel(x, y) != colour) continue;
            const int row = kRows - 1 - y;
            if (InVoid(x, row)) ++painted.voids;
            else if (x < kCoastColumn) ++painted.sea;
            else ++painted.land;
        }
    return painted;
}
int SeaCellsWithGround() {
    int cells = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCoastColumn; ++c) cells += InVoid(c, r) ? 0 : 1;
    return cells;
}

void SetCoastWithVoids(int fill) {
    rendertest::SetMap(kColumns, kRows, [fill](int c, int r) { return InVoid(c, r) ? fill : c < kCoastColumn ? 0 : 100; });
    terrain::MapState& map = terrain::state();
    ASSERT_TRUE(map.filledCells.reallocate(kColumns, kRows));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) map.filledCells(c, r) = InVoid(c, r) ? 1 : 0;
    map.holdsGround = true;
}

// A flood from the sea takes the sea and no void cell along the shore,
// whether the fill is 0 (the sea's own level) or -32768.
TEST_F(TerrainWindows, AFloodFromTheSeaLeavesTheVoidsAlone) {
    for (const int fill : {0, -32768}) {
        for (const float height : {0.0f, 50.0f, -1.0f}) {
            SCOPED_TRACE(testing::Message() << "fill " << fill << ", height " << height);
            SetCoastWithVoids(fill);
            frmPic* w = mapPicture();
            coordinateState().CursorGridX = 5;
            coordinateState().CursorGridY = 30;
            keepCaption.clear();
            keepAndNote();
            DrawFlood(0x00FF00, height);
            EXPECT_EQ(keepCaption, QStringLiteral("Keep color in picture ?"));
            const CoastPainted flooded = PaintedOnTheCoast(w->Picture1->Picture(), qRgb(0, 255, 0));
            EXPECT_EQ(flooded.voids, 0);
            EXPECT_EQ(flooded.land, 0);
            EXPECT_EQ(flooded.sea, SeaCellsWithGround());
            EXPECT_TRUE(messages.messages().empty());
            delete w;
        }
    }
}

// A click on a void and Draw: no flood, and the user is told the place has
// no ground; the picture stays as it was and nothing is asked.
TEST_F(TerrainWindows, AFloodFromAVoidSaysThePlaceHasNoGround) {
    for (const int fill : {0, -32768}) {
        SCOPED_TRACE(fill);
        SetCoastWithVoids(fill);
        frmPic* w = mapPicture();
        const QImage before = w->Picture1->Picture().copy();
        coordinateState().CursorGridX = 42;   // the inland void
        coordinateState().CursorGridY = 26;
        const std::size_t seen = messages.messages().size();
        DrawFlood(0x00FF00, 1);
        ASSERT_EQ(messages.messages().size(), seen + 1);
        EXPECT_EQ(messages.messages().back().text,
                  QStringLiteral("No flood was drawn: the map holds no ground data where the cursor stands. "
                                 "Click on ground and draw again."));
        EXPECT_EQ(w->Picture1->Picture(), before);
        EXPECT_EQ(w->Picture1->image(), before);
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_EQ(taskState().StatusText, messages.messages().back().text) << "the status line says it was done";
        delete w;
    }
}

// Contours between sea and plateau mark the coast; a void's fill draws no
// ring round it, and no contour pixel stands on a void or along its edge.
TEST_F(TerrainWindows, ContoursDrawNoRingRoundAVoid) {
    for (const int fill : {0, -32768}) {
        SCOPED_TRACE(fill);
        SetCoastWithVoids(fill);
        frmPic* w = mapPicture();
        keepAndNote();
        DrawContours(50, 0, false);   // Multiply by black
        const QImage& img = w->Picture1->Picture();
        int coast = 0, elsewhere = 0, onVoids = 0;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                if (img.pixel(x, y) == picturetest::patternPixel(x, y)) continue;
                const int row = kRows - 1 - y;
                if (InVoid(x, row)) ++onVoids;
                else if (x == kCoastColumn) ++coast;
                else ++elsewhere;
            }
        // The coast is drawn where both its sides hold ground.
        int coastCells = 0;
        for (int r = 0; r < kRows; ++r) coastCells += !InVoid(kCoastColumn, r) && !InVoid(kCoastColumn - 1, r) ? 1 : 0;
        EXPECT_EQ(onVoids, 0);
        EXPECT_EQ(elsewhere, 0) << "a ring round a void";
        EXPECT_EQ(coast, coastCells);
        delete w;
    }
}

// A band round the void's fill (the sea's 0 m, or one down to -32768) paints
// the sea and no void cell: the map records them as holding no ground.
TEST_F(TerrainWindows, StrataPaintNoVoidWhateverItsFill) {
    for (const int fill : {0, -32768}) {
        SCOPED_TRACE(fill);
        SetCoastWithVoids(fill);
        frmPic* w = mapPicture();
        network::state().coverage.Area = 2;   // solid
        keepAndNote();
        DrawStrata(-40000, 0, 0x0000FF);
        const CoastPainted painted = PaintedOnTheCoast(w->Picture1->Picture(), qRgb(255, 0, 0));
        EXPECT_EQ(painted.voids, 0);
        EXPECT_EQ(painted.land, 0);
        EXPECT_EQ(painted.sea, SeaCellsWithGround());
        delete w;
    }
}

TEST_F(TerrainWindows, ShadowsOfTheSlopeAwayFromTheLight) {
    // The map rises eastward 10 m per 256 m cell; a light from the east at a
    // low angle lights it all; from the west at 1 degree... shade it with a
    // ridge instead: a wall at column 30 falling away eastward.
    rendertest::SetMap(kColumns, kRows, [](int c, int) { return c <= 30 ? 3000 : 3000 - 300 * (c - 30); });
    frmPic* w = mapPicture(2);
    w->light = 270;   // from the west
    keepAndNote();
    ShadePicture(10, 100);
    EXPECT_EQ(keepCaption, QStringLiteral("Keep shadow in picture ?"));
    const QImage& img = w->Picture1->Picture();
    EXPECT_EQ(img.pixel(45, 20), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(10, 20), picturetest::patternPixel(10, 20));
}

// ---- The dialogs ----

TEST_F(TerrainWindows, StratificationDialogOpensWithStoredValuesAndDrawStoresThem) {
    WriteSetting(QStringLiteral("Strath1"), QStringLiteral("120"));
    WriteSetting(QStringLiteral("Strath2"), QStringLiteral("480"));
    WriteSetting(QStringLiteral("Stratcol"), QStringLiteral("255"));
    network::state().coverage.Area = 1;
    frmStrat d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Stratification of image"));
    EXPECT_EQ(d.Text1->text(), QStringLiteral("120"));
    EXPECT_EQ(d.Text2->text(), QStringLiteral("480"));
    EXPECT_EQ(d.swatchColour(), 255);
    EXPECT_FALSE(d.Check1->isChecked());
    d.Check1->click();
    EXPECT_EQ(network::state().coverage.Area, 3);
    float got[2] = {0, 0};
    std::int32_t colour = -1;
    d.runDraw = [&](float lo, float hi, std::int32_t c) {
        got[0] = lo;
        got[1] = hi;
        colour = c;
    };
    d.Text2->setText(QStringLiteral("500"));
    d.Command2->click();
    EXPECT_EQ(got[0], 120.0f);
    EXPECT_EQ(got[1], 500.0f);
    EXPECT_EQ(colour, 255);
    EXPECT_EQ(ReadSetting(QStringLiteral("Strath2"), QString()), QStringLiteral("500"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Stratcol"), QString()), QStringLiteral("255"));
}

TEST_F(TerrainWindows, EscClosesEachDialogWithoutDrawing) {
    bool drawn = false;
    frmStrat strat;
    strat.runDraw = [&](float, float, std::int32_t) { drawn = true; };
    frmFlood flood;
    flood.runDraw = [&](std::int32_t, float) { drawn = true; };
    frmContour contour;
    contour.runDraw = [&](float, std::int32_t, bool) { drawn = true; };
    frmShadow shadow;
    shadow.runDraw = [&](double, double) { drawn = true; };
    for (QDialog* d : std::initializer_list<QDialog*>{&strat, &flood, &contour, &shadow}) {
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << qPrintable(d->objectName());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    EXPECT_FALSE(drawn);
}

TEST_F(TerrainWindows, FloodDialogKeepsTheTypedHeightAndANegativeOneTicksFlat) {
    WriteSetting(QStringLiteral("FloodHeight"), QStringLiteral("12.5"));
    {
        frmFlood d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Flood image"));
        EXPECT_EQ(d.Text1->text(), QStringLiteral("12.5"));
        EXPECT_FALSE(d.Check1->isChecked());
        EXPECT_EQ(d.swatchColour(), 0xFF0000);
        float height = 0;
        d.runDraw = [&](std::int32_t, float h) { height = h; };
        d.Check1->click();
        EXPECT_FALSE(d.Text1->isEnabled());
        d.Command2->click();
        EXPECT_EQ(height, -1.0f);
        EXPECT_EQ(ReadSetting(QStringLiteral("FloodHeight"), QString()), QStringLiteral("12.5"));
    }
    WriteSetting(QStringLiteral("FloodHeight"), QStringLiteral("-3"));
    frmFlood d;
    EXPECT_TRUE(d.Check1->isChecked());
    EXPECT_FALSE(d.Text1->isEnabled());
}

TEST_F(TerrainWindows, ContourDialogRefusesAnIntervalThatIsNotAboveZero) {
    WriteSetting(QStringLiteral("Contour"), QStringLiteral("25"));
    WriteSetting(QStringLiteral("ContourMod"), QStringLiteral("1"));
    frmContour d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Custom elevation countour"));
    EXPECT_EQ(d.Text1->text(), QStringLiteral("25"));
    EXPECT_TRUE(d.Option1[0]->isChecked());
    EXPECT_EQ(d.swatchColour(), kDefaultContourColour);
    int draws = 0;
    float interval = 0;
    d.runDraw = [&](float i, std::int32_t, bool) {
        ++draws;
        interval = i;
    };
    d.show();
    for (const char* bad : {"0", "-5", "abc", ""}) {
        d.Text1->setText(QLatin1String(bad));
        d.Command1->click();
        EXPECT_TRUE(d.isVisible()) << bad;
    }
    EXPECT_EQ(draws, 0);
    ASSERT_EQ(messages.messages().size(), 4u);
    EXPECT_EQ(messages.messages()[0].text, ContourIntervalRefusal());
    EXPECT_EQ(ReadSetting(QStringLiteral("Contour"), QString()), QStringLiteral("25"));
    d.Command3->click();   // Default
    EXPECT_EQ(d.Text1->text(), QStringLiteral("50"));
    EXPECT_TRUE(d.Option1[1]->isChecked());
    d.Text1->setText(QStringLiteral(" 0.5 "));
    d.Command1->click();
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(interval, 0.5f);
    EXPECT_EQ(ReadSetting(QStringLiteral("Contour"), QString()), QStringLiteral("0.5"));
    EXPECT_EQ(ReadSetting(QStringLiteral("ContourMod"), QString()), QStringLiteral("0"));
}

TEST_F(TerrainWindows, ShadowDialogShowsStoredValuesWithinTheirRanges) {
    WriteSetting(QStringLiteral("LightElevation"), QStringLiteral("95"));
    WriteSetting(QStringLiteral("LightReduction"), QStringLiteral("-20"));
    frmShadow d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Shadow"));
    EXPECT_TRUE(d.Label1->text().startsWith(QStringLiteral("Light elevation angle ("))) << d.Label1->text().toStdString();
    EXPECT_EQ(d.Text1->text(), QStringLiteral("80"));
    EXPECT_EQ(d.Text2->text(), QStringLiteral("0"));
    double got[2] = {0, 0};
    d.runDraw = [&](double e, double r) {
        got[0] = e;
        got[1] = r;
    };
    d.Text1->setText(QStringLiteral("85"));
    d.Text2->setText(QStringLiteral("140"));
    d.Command1->click();
    EXPECT_EQ(got[0], 85.0);
    EXPECT_EQ(got[1], 140.0);
    EXPECT_EQ(ReadSetting(QStringLiteral("LightElevation"), QString()), QStringLiteral("85"));
}

TEST_F(TerrainWindows, TheEditMenuOffersTheFourColourings) {
    for (const char* item : {"mnuStrat", "mnuFlood", "mnuContour", "mnuShadow"})
        EXPECT_TRUE(main->commandAvailable(QLatin1String(item))) << item;
}

} // namespace
