// Rings, grids, corner coordinates and the distance scale as a user meets
// them: the Edit menu items, the two dialogs with their stored values, ticks,
// refusals and colour, each drawing on a map and a calibrated picture window
// ending in its keep question, and what is left alone where nothing can be
// drawn. With VLT_SCREENSHOT_DIR set the drawings are also written there:
//
//   VLT_SCREENSHOT_DIR=/tmp/shots VLT_PROGRAM_DIR=build/bin VLT_SOURCE_DIR=. QT_QPA_PLATFORM=xcb
//     xvfb-run -a -s "-screen 0 1280x1024x24" build/testbin/overlays_annotation_tests
//     --gtest_filter='AnnotationWindows.Screenshots*'
#include "coordinates/CoordinateState.h"
#include "coordinates/GridSystems.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TaskControlForTests.h"
#include "network/NetworkModel.h"
#include "overlays/AnnotationDrawing.h"
#include "overlays/CoordinateGrid.h"
#include "overlays/CornerAnnotations.h"
#include "pictures/KeepPicture.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "overlays/RangeRings.h"
#include "overlays/frmCircle.h"
#include "overlays/frmDrawGrid.h"
#include "pictures/frmKeep.h"
#include "platform/ProgramFolder.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/RenderFixtures.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictures;
using namespace overlays;

namespace {

// Red sits in the lowest byte, then green, then blue: 200 + 180 * 256 + 160 * 65536 = 10532040.
// QRgb orders its bytes the other way, so the pixel checks look for qRgb(200, 180, 160).
constexpr std::int32_t kContourColour = 200 | 180 << 8 | 160 << 16;

// Gives the tests a settings file of their own, a network of three units and a cursor position.
// Drawings are started from the menu, from a dialog or by a direct call; keepAndNote answers the
// question that ends a kept drawing, and pixelsOf measures what was drawn.
class AnnotationWindows : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        // A new folder for each test keeps stored choices from leaking into the next; the pointer
        // holds the folder until the fixture is destroyed.
        settingsDir.reset(new QTemporaryDir);
        SetSettingsFilePath(settingsDir->filePath(QStringLiteral("vlt.ini")));
        network::ReDimNetwork(1, 3, 1);
        network::NetworkState& net = network::state();
        // Units are counted from 1, so the first name is a filler that keeps name and unit numbers
        // equal.
        const char* names[] = {"", "Alpha", "Bravo", "Charlie"};
        for (int u = 1; u <= 3; ++u) {
            net.units[u].name.set(QLatin1String(names[u]));
            // The units lie at 7.3, 7.4 and 7.5 E and 45.25, 45.3 and 45.35 N, all inside the area
            // the test pictures cover.
            net.units[u].longitude_deg = 7.2f + 0.1f * u;
            net.units[u].latitude_deg = 45.2f + 0.05f * u;
            net.units[u].backColor = 0x00FF00;   // green
            net.units[u].foreColor = 0;
        }
        // Cleared after the units are filled in, so that a set flag seen later comes from the
        // action under test.
        net.NetworkModified = false;
        coordinateState().CursorLon = 7.5f;
        coordinateState().CursorLat = 45.4f;
    }
    void TearDown() override {
        // selectShippedGridDefinition moves the program folder to one belonging to the test; the
        // next test must find the usual one.
        platform::SetProgramFolder(testsupport::ProgramDir());
        PictureWindowTest::TearDown();
    }

    // A picture window of the given type over 7..8 E, 45..45.8 N (a slightly
    // turned quadrilateral for the calibrated type), white.
    frmPic* picture(std::int16_t type, int width = 400, int height = 320) {
        frmPic* w = LoadPictureFile(QString(), type);
        // The corners run clockwise from the top left: 1 top left, 2 top right, 3 bottom right, 4
        // bottom left.
        w->lon1 = 7.0f; w->lat1 = 45.8f;
        w->lon2 = 8.0f; w->lat2 = 45.8f;
        w->lon3 = 8.0f; w->lat3 = 45.0f;
        w->lon4 = 7.0f; w->lat4 = 45.0f;
        if (type == PicType::Calibrated) {
            // One coordinate of each corner moves by 0.02 degree, so no side follows a meridian or
            // a parallel exactly and the drawings can't rely on a north-up picture.
            w->lon1 = 6.98f; w->lat2 = 45.82f; w->lon3 = 8.02f; w->lat4 = 44.98f;
        }
        w->Pictype = type;
        QImage white(width, height, QImage::Format_RGB32);
        white.fill(Qt::white);
        w->Picture1->setAutoSize(true);
        w->Picture1->setPicture(white);
        w->Picture1->setAutoSize(false);
        // Menu commands are run without naming a window, so the new picture has to be the active
        // one before a test goes on.
        w->setFocus();
        QApplication::processEvents();
        return w;
    }

    // Answers the next keep question with "Keep in actual picture" and notes it.
    void keepAndNote() {
        // Call this before the step that draws: the question is modal, so the drawing does not
        // return until it is answered. Caption and task state are noted while the question is
        // open, as both are gone afterwards.
        testsupport::WhenModal<frmKeep>([this](frmKeep* d) {
            keepCaption = d->windowTitle();
            keptInsideWork = TaskGoesOn() && CommandsWait();
            d->Option1[Keep::InPicture]->click();
            d->Command1->click();
        });
    }

    // Counts exact matches only; pixels blended at the edge of a line are left out, which is why
    // the tests compare with lower bounds rather than exact totals.
    static int pixelsOf(const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
        return n;
    }

    void save(const QImage& image, const QString& name) const {
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        // Without the variable nothing is written, and a screenshot test still makes its pixel
        // checks.
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    }

    // A program folder holding the shipped grid definition, selected.
    void selectShippedGridDefinition() {
        QFile::copy(testsupport::SourceDir() + QStringLiteral("/data/GEOSYS.DAT"), dir.filePath(QStringLiteral("GEOSYS.DAT")));
        // The folder has to be switched before the grid system is set, because that call is given
        // a bare file name. The assertion on the name also shows whether the copy arrived.
        platform::SetProgramFolder(dir.path());
        SetGridSystem(QStringLiteral("GEOSYS.DAT"));
        ASSERT_EQ(coordinateState().GridSystem, QStringLiteral("User grid (WGS 84)"));
    }

    std::unique_ptr<QTemporaryDir> settingsDir;
    QString keepCaption;
    bool keptInsideWork = false;
};

TEST_F(AnnotationWindows, TheEditMenuOffersEveryAnnotation) {
    for (const char* item : {"mnuCircle", "mnuGRll", "mnuCorners"})
        EXPECT_TRUE(main->commandAvailable(QLatin1String(item))) << item;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(main->commandAvailable(QStringLiteral("mnuDisScale"), i)) << i;
}

// ---- Range rings ----

TEST_F(AnnotationWindows, RingsAroundTheCursorFromTheMenuOnAMapAndACalibratedPicture) {
    for (const std::int16_t type : {PicType::NorthUpMap, PicType::Calibrated}) {
        SCOPED_TRACE(type);
        // Zero stands for the cursor as centre, which is what the dialog must show when it opens.
        // It is set again for the second picture type.
        network::state().CurrentUnit = 0;
        frmPic* w = picture(type);
        // Emptied so that the second pass can't succeed on the caption noted in the first.
        keepCaption.clear();
        // The two modal handlers are nested: this one runs while the ring dialog is open, and it
        // arms the keep answer just before the click that starts the drawing.
        testsupport::WhenModal<frmCircle>([this](frmCircle* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Draw range rings"));
            EXPECT_TRUE(d->Option3[1]->isChecked()) << "cursor centre";
            EXPECT_EQ(d->swatchColour(), kContourColour);
            d->Option1[2]->click();   // kilometres
            d->Option2[2]->click();   // "10"
            EXPECT_FALSE(d->Text2->isVisibleTo(d)) << "the maximum belongs to Other";
            d->Check3->setChecked(true);
            d->Check4->setChecked(true);
            d->Check1->setChecked(true);
            d->Check2->setChecked(false);
            keepAndNote();
            d->Command1->click();
        });
        ASSERT_TRUE(main->runCommand(QStringLiteral("mnuCircle")));
        EXPECT_EQ(keepCaption, QStringLiteral("Keep rings in picture ?"));
        EXPECT_FALSE(TaskGoesOn());
        // Rings in the colour, labels boxed in it with black text.
        const QImage& kept = w->Picture1->Picture();
        EXPECT_GT(pixelsOf(kept, qRgb(200, 180, 160)), 500);
        EXPECT_GT(pixelsOf(kept, qRgb(0, 0, 0)), 20);
        EXPECT_EQ(network::state().CurrentUnit, 0);
        // The step is stored as the index of the chosen option, not as its distance: option 2
        // reads "10" but "2" is stored.
        EXPECT_EQ(ReadSetting(QStringLiteral("CircleStep"), QString()), QStringLiteral("2"));
        EXPECT_EQ(ReadSetting(QStringLiteral("CircleRadial"), QString()), QStringLiteral("1"));
        EXPECT_EQ(ReadSetting(QStringLiteral("ContourCol"), QString()), QString::number(kContourColour));
        w->close();
    }
}

TEST_F(AnnotationWindows, EveryTickedUnitGetsRingsInItsBackColour) {
    network::NetworkState& net = network::state();
    net.units[1].backColor = 0x0000FF;   // red
    net.units[3].backColor = 0xFF0000;   // blue
    // The lowest bit holds the tick. Ticking unit 1 turns 2 into 3, unticking unit 2 turns 7 into
    // 6, and ticking unit 3 turns 0 into 1.
    net.unitExtras[1].coverageBits = 2;  // other bits stay
    net.unitExtras[2].coverageBits = 7;
    net.unitExtras[3].coverageBits = 0;
    net.CurrentUnit = 2;
    frmPic* w = picture(PicType::NorthUpMap);
    frmCircle d(main, w);
    EXPECT_TRUE(d.Option3[2]->isChecked()) << "a unit is current";
    // List rows count from 0 and units from 1, so current unit 2 is row 1.
    EXPECT_EQ(d.List1->currentRow(), 1);
    EXPECT_EQ(d.List1->item(1)->checkState(), Qt::Checked);
    d.List1->item(0)->setCheckState(Qt::Checked);
    d.List1->item(1)->setCheckState(Qt::Unchecked);
    d.List1->item(2)->setCheckState(Qt::Checked);
    d.Option2[2]->click();
    keepAndNote();
    d.Command1->click();
    EXPECT_EQ(keepCaption, QStringLiteral("Keep rings in picture ?"));
    // With two units ticked there is no single current unit, which is stored as -1; a single tick
    // stores that unit's number instead.
    EXPECT_EQ(net.CurrentUnit, -1);
    EXPECT_EQ(net.unitExtras[1].coverageBits, 3);
    EXPECT_EQ(net.unitExtras[2].coverageBits, 6);
    EXPECT_EQ(net.unitExtras[3].coverageBits, 1);
    const QImage& kept = w->Picture1->Picture();
    // Unit colours have red in the lowest byte, so 0x0000FF shows as pure red and 0xFF0000 as pure
    // blue. Unit 2 still has the green from SetUp, and none of it may appear.
    EXPECT_GT(pixelsOf(kept, qRgb(255, 0, 0)), 200);
    EXPECT_GT(pixelsOf(kept, qRgb(0, 0, 255)), 200);
    EXPECT_EQ(pixelsOf(kept, qRgb(0, 255, 0)), 0) << "the unticked unit";
}

TEST_F(AnnotationWindows, OneTickedUnitBecomesCurrentAndNoneLeavesItAlone) {
    network::NetworkState& net = network::state();
    net.CurrentUnit = 1;
    frmCircle one(main, nullptr);
    // With the draw hook emptied, the click applies the choices although there is no picture to
    // draw on.
    one.runDraw = nullptr;
    for (int i = 0; i < 3; ++i) one.List1->item(i)->setCheckState(i == 2 ? Qt::Checked : Qt::Unchecked);
    one.Command1->click();
    EXPECT_EQ(net.CurrentUnit, 3);
    net.CurrentUnit = 2;
    // A dialog takes its centre from the current unit when it is built, so each case sets the unit
    // first and then opens a new dialog.
    frmCircle none(main, nullptr);
    none.runDraw = nullptr;
    for (int i = 0; i < 3; ++i) none.List1->item(i)->setCheckState(Qt::Unchecked);
    none.Command1->click();
    EXPECT_EQ(net.CurrentUnit, 2);
    net.CurrentUnit = 2;
    frmCircle cursor(main, nullptr);
    cursor.runDraw = nullptr;
    cursor.Option3[1]->click();
    cursor.Command1->click();
    EXPECT_EQ(net.CurrentUnit, 0) << "the cursor centre";
    // The network has three units, so 9 is out of range. Building the dialog is enough to fall
    // back to the cursor; no click is needed.
    net.CurrentUnit = 9;   // no such unit
    frmCircle reset(main, nullptr);
    EXPECT_TRUE(reset.Option3[1]->isChecked());
    EXPECT_EQ(net.CurrentUnit, 0);
}

// "Other" picked after the dialog opened: the step and maximum boxes are
// wide enough for a number of seven digits.
TEST_F(AnnotationWindows, OtherStepAndMaximumBoxesAreWholeWhenOtherIsPickedLater) {
    // Opens on a fixed step, so the boxes for Other come into the layout only after the click.
    // Events are processed again before measuring, or the widths would still be the old ones.
    WriteSetting(QStringLiteral("CircleStep"), QStringLiteral("2"));
    frmCircle d(main, nullptr);
    d.show();
    QApplication::processEvents();
    d.Option2[kOtherRingStep]->click();
    QApplication::processEvents();
    for (QLineEdit* box : {d.Text1, d.Text2}) {
        box->setText(QStringLiteral("1234567"));
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text())) << box->objectName().toStdString();
    }
}

TEST_F(AnnotationWindows, AnOtherStepOrMaximumThatIsNoPositiveNumberIsRefusedInTheDialog) {
    struct Row {
        const char* step;
        const char* maximum;
        QString message;
    };
    // Each row has one bad box and one good one, so the message shows which box was refused. Zero
    // is the edge case: the number must be above it.
    for (const Row& r : {Row{"0", "12", RingStepRefusal()}, Row{"-3", "12", RingStepRefusal()},
                         Row{"abc", "12", QStringLiteral("\"abc\" is not a number: the range step must be a number above 0.")}, Row{"5", "0", RingMaximumRefusal()},
                         Row{"5", "-1", RingMaximumRefusal()}, Row{"5", "x", QStringLiteral("\"x\" is not a number: the maximum range must be a number above 0.")}}) {
        SCOPED_TRACE(std::string(r.step) + " / " + r.maximum);
        testsupport::MessageCapture capture;
        frmCircle d(main, nullptr);
        bool drawn = false;
        // The hook stands in for the drawing, so a refusal is seen as a call that never comes.
        d.runDraw = [&](int, float, int, std::int32_t, float) { drawn = true; };
        d.Option2[kOtherRingStep]->click();
        d.Text1->setText(QLatin1String(r.step));
        d.Text2->setText(QLatin1String(r.maximum));
        d.Command1->click();
        EXPECT_FALSE(drawn);
        // A refusal leaves the dialog unaccepted, and the user gets one message rather than one
        // per box.
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].text, r.message);
    }
    frmCircle d(main, nullptr);
    float step = 0, maximum = 0;
    // After the refusals a valid pair must pass: 5 arrives as the step and 12 as the maximum. Both
    // are stored as typed, the step under a key that the UTM grid dialog also uses for its own
    // spacing.
    d.runDraw = [&](int, float s, int, std::int32_t, float m) { step = s, maximum = m; };
    d.Option2[kOtherRingStep]->click();
    d.Text1->setText(QStringLiteral("5"));
    d.Text2->setText(QStringLiteral("12"));
    d.Command1->click();
    EXPECT_EQ(step, 5);
    EXPECT_EQ(maximum, 12);
    EXPECT_EQ(ReadSetting(QStringLiteral("CircleOther"), QString()), QStringLiteral("5"));
    EXPECT_EQ(ReadSetting(QStringLiteral("CircleMax"), QString()), QStringLiteral("12"));
}

TEST_F(AnnotationWindows, ColourOfAUnitChangesTheNetworkWhichIsOfferedForSaving) {
    network::NetworkState& net = network::state();
    net.CurrentUnit = 2;
    frmCircle d(main, nullptr);
    ASSERT_TRUE(d.Option3[2]->isChecked());
    // The colour dialog is modal and opens inside the click below, so its answer has to be armed
    // first.
    testsupport::WhenModal<QColorDialog>([](QColorDialog* c) {
        c->setCurrentColor(QColor(1, 2, 3));
        c->accept();
    });
    d.Command3->click();
    // The picked colour is packed with red lowest: 1 + 2 * 256 + 3 * 65536 = 197121. Unit and
    // swatch must agree on it.
    EXPECT_EQ(net.units[2].backColor, 1 | 2 << 8 | 3 << 16);
    EXPECT_EQ(d.swatchColour(), 1 | 2 << 8 | 3 << 16);
    EXPECT_TRUE(net.NetworkModified);
}

TEST_F(AnnotationWindows, NothingIsDrawnOrAskedOnPicturesWithoutGeoReference) {
    for (const std::int16_t type : {PicType::Uncalibrated, PicType::View3D, PicType::PathPicture}) {
        SCOPED_TRACE(type);
        frmPic* w = picture(type);
        // Goes into the working image, not into the kept picture, so a drawing that starts by
        // clearing would wipe it.
        w->Picture1->image().setPixel(5, 5, qRgb(1, 2, 3));   // an unkept drawing
        const QImage before = w->Picture1->image().copy();
        // A keep question would consume the silent keep.
        state().SilentKeep = true;
        DrawRings(w, 2, 10, 15, kContourColour, 0);
        DrawCoordinateGrid(w, 2, kContourColour, 1);
        DrawCornerCoordinates(w);
        DrawDistanceScale(w, 0);
        EXPECT_TRUE(state().SilentKeep);
        EXPECT_EQ(w->Picture1->image(), before);
        // The UTM grid comes after the comparison with the earlier image, because on one of the
        // three types it changes that image.
        DrawUtmGrid(w, 1, kContourColour, 0);
        EXPECT_TRUE(state().SilentKeep);
        // The UTM grid clears an uncalibrated picture's drawings, nothing else.
        EXPECT_EQ(w->Picture1->image().pixel(5, 5) == qRgb(1, 2, 3), type != PicType::Uncalibrated);
        EXPECT_FALSE(TaskGoesOn());
        w->close();
    }
}

TEST_F(AnnotationWindows, StopEndsEveryDrawingWithoutTheKeepQuestion) {
    selectShippedGridDefinition();
    frmPic* w = picture(PicType::NorthUpMap);
    // Narrowed so that the UTM grid gets as far as drawing. A refusal for size would leave a
    // message, and the check for no messages would fail.
    w->lon1 = w->lon4 = 7.25f;
    w->lon2 = w->lon3 = 7.75f;
    // Serves as the context of the connection: when it is destroyed at the end of the test the
    // connection goes too, and later drawings are not stopped.
    QObject stopper;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, &stopper, [](const QString& t) {
        // The status text changes as a drawing begins, so stopping from inside that signal hits
        // each drawing at the same point without any timing.
        if (t == TaskStatusText(Task::Draw2DMap)) StopTask();
    });
    testsupport::MessageCapture capture;
    // One flag covers all three drawings: a keep question from any of them would use it up.
    state().SilentKeep = true;
    DrawRings(w, 1, 1, RingOption::Rings | RingOption::Radials, kContourColour, 0);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    DrawCoordinateGrid(w, GridChoice::HundredthDegree, kContourColour, 1);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    DrawUtmGrid(w, 1, kContourColour, 0);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    EXPECT_TRUE(state().SilentKeep) << "a keep question was asked";
    EXPECT_TRUE(capture.messages().empty()) << "no azimuth message after a stop";
    EXPECT_FALSE(TaskGoesOn());
}

// ---- Grids ----

TEST_F(AnnotationWindows, FifteenMinuteGridFromTheMenu) {
    frmPic* w = picture(PicType::NorthUpMap);
    testsupport::WhenModal<frmDrawGrid>([this](frmDrawGrid* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Draw grid"));
        EXPECT_EQ(d->Option2[4]->text(), QStringLiteral("0.1 degree"));
        EXPECT_EQ(d->Option2[5]->text(), QStringLiteral("0.01 degree"));
        // The new settings file holds no grid choice yet, so this is the built-in default.
        EXPECT_TRUE(d->Option2[1]->isChecked()) << "GRDindex 1 at first";
        d->Option1[0]->click();
        d->Option2[2]->click();
        d->Check1->setChecked(true);
        keepAndNote();
        d->Command1->click();
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuGRll")));
    EXPECT_EQ(keepCaption, QStringLiteral("Keep grid in picture ?"));
    EXPECT_EQ(ReadSetting(QStringLiteral("GRDindex"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ReadSetting(QStringLiteral("CircleLabel"), QString()), QStringLiteral("1"));
    EXPECT_GT(pixelsOf(w->Picture1->Picture(), qRgb(200, 180, 160)), 1500);
}

TEST_F(AnnotationWindows, GridDialogStylesAndStoredChoices) {
    struct Row {
        const char* stored;
        int style;     // 0 Lat-Lon, 1 QRA, 2 UTM
        int spacing;   // checked spacing option of the style's frame
    };
    // Values 0 to 5 are latitude-longitude spacings, 6 is QRA, and the UTM options are numbered 8
    // to 11. Anything outside moves to the nearest valid choice: -4 opens as 0, 7 as 8 and 40 as
    // 11. QRA has no spacing, hence the -1.
    for (const Row& r : {Row{"-4", 0, 0}, Row{"5", 0, 5}, Row{"6", 1, -1}, Row{"7", 2, 8}, Row{"10", 2, 10},
                         Row{"40", 2, 11}}) {
        SCOPED_TRACE(r.stored);
        WriteSetting(QStringLiteral("GRDindex"), QLatin1String(r.stored));
        frmDrawGrid d(main, nullptr);
        EXPECT_TRUE(d.Option1[std::size_t(r.style)]->isChecked());
        EXPECT_EQ(d.Frame2->isVisibleTo(&d), r.style == 0);
        EXPECT_EQ(d.Frame3->isVisibleTo(&d), r.style == 2);
        EXPECT_EQ(d.Check1->isVisibleTo(&d), r.style != 2);
        if (r.style == 0) { EXPECT_TRUE(d.Option2[std::size_t(r.spacing)]->isChecked()); }
        if (r.style == 2) { EXPECT_TRUE(d.Option3[std::size_t(r.spacing)]->isChecked()); }
        // The free spacing box belongs to the last UTM option alone.
        EXPECT_EQ(d.Text1->isVisibleTo(&d), r.style == 2 && r.spacing == 11);
    }
}

// The spacing frame of the chosen style stands right beside the style frame:
// with UTM no empty column is left where the latitude-longitude spacings were.
TEST_F(AnnotationWindows, TheSpacingFrameStandsBesideTheStyleFrame) {
    for (const char* stored : {"1", "11"}) {
        SCOPED_TRACE(stored);
        WriteSetting(QStringLiteral("GRDindex"), QLatin1String(stored));
        frmDrawGrid d(main, nullptr);
        // Frames get their final positions when the layout runs, so the dialog is shown and its
        // events are processed before anything is measured.
        d.show();
        QApplication::processEvents();
        const QGroupBox* spacing = d.Frame2->isVisible() ? d.Frame2 : d.Frame3;
        ASSERT_TRUE(spacing->isVisible());
        const auto* grid = qobject_cast<QGridLayout*>(d.layout());
        ASSERT_NE(grid, nullptr);
        // QRect::right() is the last pixel inside the frame, so 1 is taken off as well: a frame
        // ending at 99 and the next starting at 106 leave a gap of 6.
        EXPECT_LE(spacing->geometry().left() - d.Frame1->geometry().right() - 1, grid->horizontalSpacing());
        EXPECT_LE(d.width() - spacing->geometry().right() - 1, grid->contentsMargins().right());
    }
}

TEST_F(AnnotationWindows, UtmOtherThatIsNoNumberKeepsTheStoredSpacingAndTheLabelTicks) {
    WriteSetting(QStringLiteral("GRDindex"), QStringLiteral("11"));
    WriteSetting(QStringLiteral("CircleOther"), QStringLiteral("250"));
    WriteSetting(QStringLiteral("CircleLabel"), QStringLiteral("0"));
    WriteSetting(QStringLiteral("CircleTrans"), QStringLiteral("1"));
    frmDrawGrid d(main, nullptr);
    int option = -1;
    float other = -1;
    d.runUtmGrid = [&](int o, std::int32_t, float m) { option = o, other = m; };
    // Reports a failure if the click takes the wrong branch, which the untouched UTM values alone
    // would not explain.
    d.runCoordinateGrid = [](int, std::int32_t, int) { ADD_FAILURE() << "no latitude-longitude grid"; };
    d.Text1->setText(QStringLiteral("abc"));
    d.Check1->setChecked(true);   // hidden for UTM: not stored
    d.Command1->click();
    // The UTM drawing counts its options from 0 while the dialog starts them at 8, so stored
    // choice 11 arrives as 3. The spacing stays at 250 because "abc" gives no number to replace
    // it.
    EXPECT_EQ(option, 3);
    EXPECT_EQ(other, 250);
    EXPECT_EQ(ReadSetting(QStringLiteral("CircleOther"), QString()), QStringLiteral("250"));
    EXPECT_EQ(ReadSetting(QStringLiteral("CircleLabel"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(QStringLiteral("CircleTrans"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(QStringLiteral("GRDindex"), QString()), QStringLiteral("11"));
}

// A spacing typed, then a text that is no number: the grid is drawn with
// the spacing the box holds, in either language, and the box shows it again.
TEST_F(AnnotationWindows, UtmOtherDrawsWithTheSpacingTheBoxHolds) {
    // Takes a copy of the current default, which applies to the whole process. The loop uses only
    // checks that carry on after a failure, so the restore at the end is reached.
    const QLocale saved;
    for (const QLocale& language : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(language);
        WriteSetting(QStringLiteral("GRDindex"), QStringLiteral("11"));
        WriteSetting(QStringLiteral("CircleOther"), QStringLiteral("2.5"));
        frmDrawGrid d(main, nullptr);
        float other = -1;
        d.runUtmGrid = [&](int, std::int32_t, float m) { other = m; };
        // The comma is read as a decimal sign under both languages, giving 5000.5. The second text
        // is no number and leaves that value in force.
        d.Text1->setText(QStringLiteral("5000,5"));
        d.Text1->setText(QStringLiteral("1.5x"));
        d.Command1->click();
        EXPECT_FLOAT_EQ(other, 5000.5f) << language.name().toStdString();
        EXPECT_EQ(ReadSetting(QStringLiteral("CircleOther"), QString()), QStringLiteral("5000.5"));
        // The setting is stored with a point in both languages, but the box follows the language.
        // German formatting gives "5.000,5", and removing the group separator leaves "5000,5".
        EXPECT_EQ(d.Text1->text(), language.toString(5000.5).remove(language.groupSeparator()));
    }
    QLocale::setDefault(saved);
}

TEST_F(AnnotationWindows, UtmGridWithTheNorthAzimuthMessage) {
    selectShippedGridDefinition();
    frmPic* w = picture(PicType::NorthUpMap);
    w->lon1 = w->lon4 = 7.25f;
    w->lon2 = w->lon3 = 7.75f;
    messages.setAnswer(1);
    testsupport::WhenModal<frmDrawGrid>([this](frmDrawGrid* d) {
        d->Option1[2]->click();
        d->Option3[9]->click();   // 1 km
        keepAndNote();
        d->Command1->click();
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuGRll")));
    EXPECT_EQ(keepCaption, QStringLiteral("Keep UTM grid in picture ?"));
    ASSERT_FALSE(messages.messages().empty());
    const QString text = messages.messages().back().text;
    // Only the start and the end of the message are compared, so the decimals of the azimuth stay
    // open.
    EXPECT_TRUE(text.startsWith(QStringLiteral("UTM Grid\r\nNorth Azimuth = 358."))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" mils)\r\nUser grid (WGS 84)\r\n"))) << text.toStdString();
    EXPECT_EQ(messages.messages().back().style, 1);
    EXPECT_GT(pixelsOf(w->Picture1->Picture(), qRgb(200, 180, 160)), 3000);
}

TEST_F(AnnotationWindows, UtmRefusalsAskNoKeepQuestion) {
    selectShippedGridDefinition();
    frmPic* w = picture(PicType::NorthUpMap);
    state().SilentKeep = true;
    testsupport::MessageCapture capture;
    DrawUtmGrid(w, 0, kContourColour, 0);   // 100 m over a whole degree
    DrawUtmGrid(w, 3, kContourColour, 1);   // 1 m lines over 0.3 km pixels
    ASSERT_EQ(capture.messages().size(), 2u);
    EXPECT_EQ(capture.messages()[0].text, QStringLiteral("Area too large to draw a grid"));
    EXPECT_EQ(capture.messages()[0].style, 48);
    EXPECT_TRUE(capture.messages()[1].text.startsWith(QStringLiteral("The grid lines would lie less than 2 pixels")));
    // Both refusals must come before any drawing: the silent keep is unused and no pixel has the
    // grid colour.
    EXPECT_TRUE(state().SilentKeep);
    EXPECT_EQ(pixelsOf(w->Picture1->image(), qRgb(200, 180, 160)), 0);
}

// ---- Corner coordinates and distance scale ----

TEST_F(AnnotationWindows, CornerCoordinatesFromTheMenu) {
    frmPic* w = picture(PicType::Calibrated);
    keepAndNote();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuCorners")));
    EXPECT_EQ(keepCaption, QStringLiteral("Keep corners coordinates in picture ?"));
    // The keep question belongs to the drawing: the task was still going on and commands were
    // waiting while it was open. Both picture and task state are checked again once it has closed.
    EXPECT_TRUE(keptInsideWork);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_GT(pixelsOf(w->Picture1->Picture(), kCornerUpperBox), 200);
    EXPECT_EQ(state().CurrentPicture.data(), w);
}

TEST_F(AnnotationWindows, DistanceScaleFromTheMenuReplacesUnkeptDrawings) {
    frmPic* w = picture(PicType::NorthUpMap);
    // The mark is in the middle of the picture, away from the bar, so it can vanish only because
    // the old drawings were cleared.
    w->Picture1->image().setPixel(200, 160, qRgb(1, 2, 3));   // unkept
    keepAndNote();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuDisScale"), 1));
    EXPECT_EQ(keepCaption, QStringLiteral("Keep legend in picture ?"));
    EXPECT_TRUE(keptInsideWork);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_NE(w->Picture1->image().pixel(200, 160), qRgb(1, 2, 3));
    // The bar sits at the bottom left.
    EXPECT_EQ(w->Picture1->Picture().pixel(8, 319 - 8), qRgb(0, 0, 0));
}

TEST_F(AnnotationWindows, APictureTooNarrowForAScaleKeepsItsDrawings) {
    // Only 40 pixels wide instead of 400. The width has to be checked before the old drawings are
    // cleared, or the user would lose them and get no scale in return.
    frmPic* w = picture(PicType::NorthUpMap, 40, 320);
    w->Picture1->image().setPixel(20, 160, qRgb(1, 2, 3));
    state().SilentKeep = true;
    DrawDistanceScale(w, 0);
    EXPECT_EQ(w->Picture1->image().pixel(20, 160), qRgb(1, 2, 3));
    EXPECT_TRUE(state().SilentKeep) << "no keep question";
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(AnnotationWindows, TheScaleSaysWhyItWaitsWhileATaskRuns) {
    frmPic* w = picture(PicType::NorthUpMap);
    const QImage before = w->Picture1->image().copy();
    // Pretends that another task is running. The scale must refuse without ending that task,
    // touching the picture or staying silent.
    SetTaskCodeForTests(7);
    DrawDistanceScale(w, 0);
    EXPECT_TRUE(TaskRuns(7));
    EXPECT_EQ(w->Picture1->image(), before);
    EXPECT_EQ(taskState().StatusText, BusyRefusalText()) << "refused without a word";
    // The task code is shared by the whole process; left at 7 it would make later drawings refuse
    // as well.
    SetTaskCodeForTests(0);
}

// ---- Pictures to look at ----

TEST_F(AnnotationWindows, Screenshots) {
    selectShippedGridDefinition();
    main->resize(1200, 900);
    // Nothing here answers a keep question, so an open one would block the test; the silent keep
    // answers it instead.
    state().SilentKeep = true;
    frmPic* rings = picture(PicType::NorthUpMap, 500, 400);
    coordinateState().CursorLon = 7.45f;
    coordinateState().CursorLat = 45.42f;
    network::state().CurrentUnit = 0;
    DrawRings(rings, 2, 10, RingOption::Labels | RingOption::Rings | RingOption::Radials, kContourColour, 0);
    save(rings->Picture1->Picture(), QStringLiteral("rings"));
    EXPECT_GT(pixelsOf(rings->Picture1->Picture(), qRgb(200, 180, 160)), 1000);

    frmPic* grid = picture(PicType::NorthUpMap, 500, 400);
    // Moves the area to 44.6 to 45.4 N, which puts the 45 degree parallel across the middle of the
    // picture.
    grid->lat1 = grid->lat2 = 45.4f;
    grid->lat3 = grid->lat4 = 44.6f;
    state().SilentKeep = true;
    DrawCoordinateGrid(grid, 2, kContourColour, 1);
    save(grid->Picture1->Picture(), QStringLiteral("grid15"));

    frmPic* utm = picture(PicType::NorthUpMap, 500, 556);
    utm->lon1 = utm->lon4 = 7.25f;
    utm->lon2 = utm->lon3 = 7.75f;
    utm->lat1 = utm->lat2 = 45.5f;
    utm->lat3 = utm->lat4 = 45.0f;
    state().SilentKeep = true;
    DrawUtmGrid(utm, 1, 0x0000FF, 0);
    // A keep question uses the flag up, so it is set again before each drawing. Each result is
    // kept before the next one starts, and so the saved picture shows grid, corners and scale
    // together.
    state().SilentKeep = true;
    DrawCornerCoordinates(utm);
    state().SilentKeep = true;
    DrawDistanceScale(utm, 0);
    save(utm->Picture1->Picture(), QStringLiteral("utm_corners_scale"));
    // Tiling brings all three pictures into view, and the events are processed so that the new
    // layout is painted before the window is grabbed.
    if (QMdiArea* area = main->findChild<QMdiArea*>()) area->tileSubWindows();
    QApplication::processEvents();
    save(main->grab().toImage(), QStringLiteral("main_window"));
}

} // namespace
