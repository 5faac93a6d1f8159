// The antenna pattern viewer, offscreen: its roles, the scale and its
// labels, the cut drawn at the radius of its gain, the cursor by mouse and
// keys, the 3-D view, copy, colours, and a free viewer that leaves the
// network as it was. Screenshots of both views go to VLT_SCREENSHOT_DIR.
#include "tests/antenna/AntennaFixture.h"

#include "antenna/frmAntenna.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "network/NetworkModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace coverage;
using namespace antennatest;

namespace {

// Opens real viewer windows offscreen and checks them through their boxes, buttons, read-out lines
// and picture pixels. Each test builds a request, opens a viewer on it, drives it by setting
// texts, clicks in plot coordinates or keys, and reads the result straight back from the widget.
// The plot coordinates run from -1 to 1 with the centre at 0, 0. Settings go to an ini file of the
// test's own, which carries colours from a closed viewer to the next one opened. The last test
// goes through the modal entry point instead and compares the network's state before and after.
class ViewerTest : public AntennaTest {
protected:
    // The ini file starts empty, so no colour saved elsewhere reaches a viewer and the tests can
    // count on the default colours.
    void SetUp() override {
        AntennaTest::SetUp();
        SetSettingsFilePath(path(QStringLiteral("vlt.ini")));
        testsupport::WriteFile(path(QStringLiteral("vlt.ini")), "");
        write(QStringLiteral("cardioid.ant"), CardioidFile());
    }
    void TearDown() override {
        SetSettingsFilePath(QString());
        AntennaTest::TearDown();
    }
    static std::unique_ptr<frmAntenna> open(const AntennaViewerRequest& r) {
        auto w = std::make_unique<frmAntenna>(nullptr, r);
        w->show();
        return w;
    }
    // Azimuth, elevation and gain are all non-zero here, so a box that shows 0 proves the viewer
    // set the caller's value aside.
    static AntennaViewerRequest fixed(float mode, const QString& file = QStringLiteral("cardioid.ant")) {
        AntennaViewerRequest r;
        r.PatternFile = file;
        r.ViewMode = mode;
        r.AntennaAzimuth = 33;
        r.AntennaElevation = 4;
        r.AntennaGain = 2.15;
        return r;
    }
    // Does nothing when VLT_SCREENSHOT_DIR is unset or empty. The result of the save is not looked
    // at, so a folder that can't be written fails no test.
    static void saveShot(QWidget& w, const QString& name) {
        const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (!shots.isEmpty()) w.grab().save(shots + QLatin1Char('/') + name);
    }
};

TEST_F(ViewerTest, RolesFollowTheViewMode) {
    struct Case {
        float mode;
        bool enabled;
        QString readoutAzimuth;   // "" = no cursor
    };
    const QString deg = DegreeSign();
    // Mode -1 is the free viewer with its cursor at 0, -2 a fixed antenna with no cursor, and 45 a
    // fixed antenna whose mode is itself the cursor's azimuth.
    for (const Case& c : {Case{-1, true, QStringLiteral("Azt 0.0") + deg}, Case{-2, false, QString()},
                          Case{45, false, QStringLiteral("Azt 45.0") + deg}}) {
        auto w = open(fixed(c.mode));
        EXPECT_EQ(w->Combo1->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(w->Text1->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(w->Text2->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(w->Text4->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("cardioid.ant"));
        if (c.readoutAzimuth.isEmpty()) {
            EXPECT_TRUE(w->readout.isEmpty()) << c.mode;
        } else {
            ASSERT_EQ(w->readout.size(), 4) << c.mode;
            EXPECT_EQ(w->readout[1], c.readoutAzimuth);
        }
        // Clicks move the cursor in the free viewer only.
        w->clickAt(0.5, 0);
        EXPECT_EQ(!w->readout.isEmpty() && w->readout[1] == QStringLiteral("Azt 90.0") + deg, c.enabled) << c.mode;
    }
    // The free viewer starts at 0, 0 and 0 whatever the request holds.
    auto freeViewer = open(fixed(-1));
    EXPECT_EQ(freeViewer->Text1->text(), QStringLiteral("0"));
    EXPECT_EQ(freeViewer->Text4->text(), QStringLiteral("0"));
    EXPECT_EQ(freeViewer->Text2->text(), QStringLiteral("0"));
    EXPECT_EQ(freeViewer->readout[3], QStringLiteral("Gain 0.0 dBi"));
    // A fixed antenna shows the caller's values; omni shows none of them.
    auto yagi = open(fixed(-2));
    EXPECT_EQ(yagi->Text1->text(), QStringLiteral("33"));
    // The box writes the gain with the locale's decimal sign, so the expected text is made through
    // QLocale too.
    EXPECT_EQ(yagi->Text2->text(), QLocale().toString(2.15));
    auto omni = open(fixed(-2, QStringLiteral("OMNI.ANT")));
    EXPECT_EQ(omni->Text1->text(), QStringLiteral("0"));
    EXPECT_EQ(omni->Text4->text(), QStringLiteral("0"));
    // A name in another letter case selects the entry; an unknown one omni.
    EXPECT_EQ(open(fixed(-2, QStringLiteral("CARDIOID.ANT")))->Combo1->currentText(), QStringLiteral("cardioid.ant"));
    EXPECT_EQ(open(fixed(-2, QStringLiteral("nothere.ant")))->Combo1->currentIndex(), 0);
}

TEST_F(ViewerTest, ScaleBoxAndRingLabels) {
    auto w = open(fixed(-1));
    struct Case {
        const char* typed;
        float span;
        bool red;
    };
    // The span goes up to the next ten: 15 gives 20 and 35 gives 40. A 5 and a text that is no
    // number both end at 10.
    for (const Case& c : {Case{"15", 20, false}, Case{"35", 40, false}, Case{"5", 10, true}, Case{"abc", 10, true}}) {
        w->Text3->setText(QLatin1String(c.typed));
        EXPECT_FLOAT_EQ(w->ScaleRange, c.span) << c.typed;
    }
    // The outer ring stands for the gain itself and the centre for the gain less the span, both
    // rounded up: 2.15 gives 3, and 2.15 - 20 = -17.85 gives -17. The outer label alone of these
    // two carries the unit.
    EXPECT_EQ(ScaleRingLabel(2.15, 20, 1.0f), QStringLiteral(" 3dBi "));
    EXPECT_EQ(ScaleRingLabel(2.15, 20, 0.0f), QStringLiteral(" -17 "));
    // The rings' single-precision steps: 0.1f added nine times is not 0.9.
    float r = 0;
    // The sum comes out slightly above 0.9, so 1 - 10 * (1 - r) lies a hair above 0. Plain
    // rounding up would label that ring 1.
    for (int k = 0; k < 9; ++k) r += 0.1f;
    EXPECT_EQ(ScaleRingLabel(1, 10, r), QStringLiteral(" 0 "));
}

TEST_F(ViewerTest, TheCutLiesAtTheRadiusOfItsGain) {
    auto w = open(fixed(-1));
    w->Check1->setChecked(false);
    w->Check2->setChecked(false);
    w->Text3->setText(QStringLiteral("40"));   // 0 dB at radius 1, -20 dB (behind) at 0.5
    // This image is a copy that later redraws don't reach, so it is taken after the boxes are set.
    const QImage img = w->Picture1->image();
    const QRgb plot = w->PlotColor.rgb();
    // Searches the 5 x 5 pixels round the point, which leaves room for rounding to whole pixels.
    // The colour must match exactly, so a blended edge pixel does not count.
    auto near = [&](double x, double y) {
        const QPointF p = w->Picture1->toPixel(x, y);
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (img.pixel(int(p.x()) + dx, int(p.y()) + dy) == plot) return true;
        return false;
    };
    EXPECT_TRUE(near(0, 1)) << "azimuth 0 at radius 1";
    EXPECT_TRUE(near(0, -0.5)) << "azimuth 180 at radius 0.5";
    // Both points lie on the same axis as the two hits but off the curve, so a plot colour spread
    // over the whole picture would fail here.
    EXPECT_FALSE(near(0, -0.8));
    EXPECT_FALSE(near(0, 0.8));
}

TEST_F(ViewerTest, VerticalCursorByKeysAndClicks) {
    auto w = open(fixed(-1));
    w->Check3->setChecked(true);
    w->clickAt(-1, 0);   // the left: elevation 180
    ASSERT_EQ(w->readout.size(), 4);
    EXPECT_EQ(w->CursorAngle, 180);
    // Elevation runs from -179 to 180: one step up from 180 would be 181, which is the same
    // direction as -179.
    QTest::keyClick(w->Text3, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w->CursorAngle, -179);
    EXPECT_EQ(w->readout[2], QStringLiteral("Elev. Angle -179.0") + DegreeSign());
    QTest::keyClick(w->Text3, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(w->CursorAngle, 180);
    w->clickAt(0, 1);   // the top: elevation 90
    EXPECT_EQ(w->CursorAngle, 90);
    w->clickAt(1.2, 0.5);   // outside the plot: no cursor
    EXPECT_TRUE(w->readout.isEmpty());

    // Horizontal: Alt+Left from 0 wraps to 359.
    w->Check3->setChecked(false);
    // The click outside the plot took the cursor away, so this one puts it back, at azimuth 0,
    // before the key steps it.
    w->clickAt(0, 1);
    QTest::keyClick(w->Combo1, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(w->CursorAngle, 359);
    // Without a modifier the arrow does not move the cursor.
    QTest::keyClick(w->Text3, Qt::Key_Left);
    EXPECT_EQ(w->CursorAngle, 359);
}

TEST_F(ViewerTest, ThreeDViewCopyAndColours) {
    auto w = open(fixed(45));
    w->resize(w->sizeHint());
    saveShot(*w, QStringLiteral("antenna_viewer_2d.png"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    // The button names the view it leads to, so it reads 2D while the 3-D view shows.
    EXPECT_EQ(w->Command1->text(), QStringLiteral("2D"));
    saveShot(*w, QStringLiteral("antenna_viewer_3d.png"));
    // The shaded surface: many pixels take shades of the plot colour.
    const QImage img = w->Picture1->image();
    int shaded = 0;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            if (img.pixelColor(x, y) != w->BackColor) ++shaded;
    // One pixel in 16 is sampled and a quarter of the samples must differ from the background: for
    // a 400 x 400 picture, more than 2500 of 10000.
    EXPECT_GT(shaded, img.width() * img.height() / 16 / 4);

    // Emptied first, so that an image left from before can't pass for the copy.
    QApplication::clipboard()->clear();
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), img.size());

    // A check box leaves the 3-D view.
    w->Check2->setChecked(false);
    EXPECT_EQ(w->Command1->text(), QStringLiteral("3D"));

    w->GridColor = QColor(1, 2, 3);
    w->close();
    // Closing saves each colour as red + 256 * green + 65536 * blue, here 1 + 512 + 196608 =
    // 197121. The plot colour, left at its default, is written out as well.
    EXPECT_EQ(ReadSetting(QStringLiteral("AntGridColor"), QString()), QString::number(1 + 2 * 256 + 3 * 65536));
    EXPECT_EQ(ReadSetting(QStringLiteral("AntPlotColor"), QString()), QString::number(220 + 220 * 256 + 100 * 65536));
    auto again = open(fixed(-2));
    EXPECT_EQ(again->GridColor, QColor(1, 2, 3));
}

TEST_F(ViewerTest, TheFreeViewerLeavesTheNetworkAsItWas) {
    network::ReDimNetwork(3, 5, 3);
    network::state().coverage.AntennaAzimuth = 123.5f;
    network::state().NetworkModified = false;
    // A copy, taken once the azimuth and the flag are set, so that nothing the viewer does can
    // change what it is compared with.
    const network::NetworkTables tables = network::state();
    AntennaViewerRequest r;
    r.ViewMode = kFreeViewer;
    // Queued before the viewer opens because the call below returns only when the dialog ends; the
    // timer fires in the dialog's own event loop. The edits come before reject, which closes it.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* v = dynamic_cast<frmAntenna*>(top)) {
                v->Text1->setText(QStringLiteral("200"));
                v->stepCursor(1);
                v->reject();
            }
    });
    ShowAntennaViewer(nullptr, r);
    EXPECT_FLOAT_EQ(network::state().coverage.AntennaAzimuth, 123.5f);
    // Compares the tables part of the state alone; the modified flag has its own check below.
    EXPECT_TRUE(static_cast<const network::NetworkTables&>(network::state()) == tables);
    EXPECT_FALSE(network::state().NetworkModified);
}

} // namespace
