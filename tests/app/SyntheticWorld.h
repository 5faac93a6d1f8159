#pragma once
// The started program with a small world of its own: a map of two hills,
// written beforehand as the program's own map file and opened through
// File > Open map, and a network of three units standing on it (a repeater
// on each hill top, a mobile in the valley between). Every message box is
// answered Yes unless a test says otherwise, and every keep question keeps
// the drawing in its picture.
#include "tests/app/ProgramRun.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/RenderFixtures.h"

#include "core/TaskControl.h"
#include "link/LinkState.h"
#include "mainwindow/frmMain.h"
#include "network/NetworkModel.h"
#include "pictures/frmKeep.h"
#include "pictures/frmPic.h"
#include "pictures/frmPicPro.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapFile.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

namespace syntheticworld {

constexpr int kColumns = 240;
constexpr int kRows = 180;
// The hill tops (column, row; row 0 is the south edge) and their heights.
constexpr int kHillAColumn = 70, kHillARow = 90, kHillATop_m = 700;
constexpr int kHillBColumn = 170, kHillBRow = 90, kHillBTop_m = 500;
constexpr int kPlain_m = 100;
// The mobile stands in the valley between the hills.
constexpr int kValleyColumn = 120, kValleyRow = 60;
constexpr int kRepeaterA = 1, kRepeaterB = 2, kMobile = 3;

// Two round hills on a flat plain; the higher one (A) to the west.
inline int TwoHills(int c, int r) {
    auto hill = [](int top, double dc, double dr) { return top * std::exp(-(dc * dc + dr * dr) / 480.0); };
    return int(std::lround(kPlain_m + hill(kHillATop_m - kPlain_m, c - kHillAColumn, r - kHillARow) +
                           hill(kHillBTop_m - kPlain_m, c - kHillBColumn, r - kHillBRow)));
}

class SyntheticWorld : public programrun::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        mapPath = work.filePath(QStringLiteral("twohills.map"));
        writeMapFile();
        programrun::resetProgramState();   // the program starts on no map at all
        // Every keep question: "Keep in actual picture".
        keeper.setInterval(10);
        QObject::connect(&keeper, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* keep = qobject_cast<frmKeep*>(modal)) {
                keep->Option1[0]->click();
                keep->Command1->click();
                ++keepQuestions;
                return;
            }
            unanswered(modal);
        });
        keeper.start();
    }
    void TearDown() override {
        keeper.stop();
        if (TaskGoesOn()) EndTask();
        ProgramRun::TearDown();
    }

    // The program started, the map opened through the menu, the network
    // placed on it. Fails the test when any step fails.
    void startWorld() {
        ASSERT_TRUE(Main(QString())) << (answers.messages().empty() ? QString() : answers.messages()[0].text).toStdString();
        main = MainForm();
        ASSERT_NE(main, nullptr);
        main->resize(1000, 760);
        QApplication::processEvents();
        openMapThroughMenu();
        ASSERT_EQ(terrain::state().elevationGrid.columns(), kColumns);
        placeNetwork();
    }

    // Chooses `path` in the next file dialog ("" cancels it).
    static void chooseFile(const QString& path) {
        testsupport::WhenModal<QFileDialog>([path](QFileDialog* d) {
            if (path.isEmpty()) {
                d->reject();
                return;
            }
            // A question the dialog asks (the file exists) is the test's to answer.
            testsupport::AnswerFileDialog(d, path, 5000);
        });
    }

    void openMapThroughMenu() {
        chooseFile(mapPath);
        ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileOpenMap")));
    }

    // Position of grid point (column, row) of the current map.
    static terrain::GeoPosition cellPosition(double column, double row) {
        const terrain::MapState& map = terrain::state();
        return terrain::GridPointPosition(map.mapCorners, map.elevationGrid.columns(), map.elevationGrid.rows(),
                                          column, row);
    }

    // One net of three units on 450 MHz: the repeaters (20 m masts) on the
    // hill tops, the mobile (2 m) in the valley; the link pair is repeater A
    // to the mobile. Nothing of it counts as a change to save.
    void placeNetwork() {
        network::ReDimNetwork(1, 3, 2);
        network::NetworkState& nw = network::state();
        const char* names[] = {"Repeater A", "Repeater B", "Mobile"};
        const int columns[] = {kHillAColumn, kHillBColumn, kValleyColumn};
        const int rows[] = {kHillARow, kHillBRow, kValleyRow};
        for (int u = 1; u <= 3; ++u) {
            network::UnitRecord& unit = nw.units[u];
            unit.name.set(QString::fromLatin1(names[u - 1]));
            const terrain::GeoPosition p = cellPosition(columns[u - 1], rows[u - 1]);
            unit.longitude_deg = float(p.lon_deg);
            unit.latitude_deg = float(p.lat_deg);
            unit.elevation_m = float(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(columns[u - 1], rows[u - 1]));
            unit.flags = network::kUnitEnabled;
            nw.membership(1, u) = network::kMemberBit;
            nw.systemNumber(1, u) = u == kMobile ? 2 : 1;
        }
        nw.systems[1].antennaHeight_m = 20;
        nw.systems[2].antennaHeight_m = 2;
        nw.nets[1].minFrequency_MHz = 450;
        nw.nets[1].maxFrequency_MHz = 450;
        nw.NetworkModified = false;
        radiolink::state().linkPair = radiolink::LinkPair{kRepeaterA, kMobile, 1};
    }

    // File > New picture, drawn with the dialog's values: the new map
    // picture window, or nullptr.
    frmPic* newMapPicture() {
        bool shown = false;
        testsupport::WhenModal<pictures::frmPicPro>([&shown](pictures::frmPicPro* d) {
            shown = true;
            d->Command2->click();   // Draw
        });
        EXPECT_TRUE(main->runCommand(QStringLiteral("mnuFileNewPic")));
        EXPECT_TRUE(shown);
        QApplication::processEvents();
        frmPic* picture = pictures::AsPictureWindow(main->activeChild());
        // In the elevation colours of the map: the plain is not black (as it
        // is drawn when the map's colour tables were not built).
        if (picture) {
            const QImage& image = picture->Picture1->image();
            EXPECT_NE(image.pixel(image.width() - 2, image.height() - 2) & 0xFFFFFF, 0u) << "the map is drawn black";
        }
        return picture;
    }

    // The picture as the window shows it (drawings included).
    static QImage shown(const frmPic* w) { return w->Picture1->image(); }

    // Pixels that differ between two pictures of one size.
    static int changedPixels(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }

    // The main window saved to VLT_SCREENSHOT_DIR, when it is set.
    void screenshot(const QString& name) {
        QApplication::processEvents();
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (folder.isEmpty() || !QDir().mkpath(folder)) return;
        EXPECT_TRUE(main->grab().save(folder + QLatin1Char('/') + name));
    }

    // A modal window that nobody answers would hold the test for good: it
    // fails the test and is closed once it has stood for a long while.
    void unanswered(QWidget* modal) {
        if (modal != standing) {
            standing = modal;
            standingSince.start();
            return;
        }
        if (!modal || standingSince.elapsed() < 20000) return;
        ADD_FAILURE() << "unanswered window " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\"";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        standing = nullptr;
    }

    frmMain* main = nullptr;
    QString mapPath;
    testsupport::MessageCapture answers{6};
    QTimer keeper;
    int keepQuestions = 0;
    QPointer<QWidget> standing;
    QElapsedTimer standingSince;

private:
    // The map file, written by the program's own map writer while no
    // program runs.
    void writeMapFile() {
        rendertest::SetMap(kColumns, kRows, TwoHills, 5, 0, 100, mapPath);
        terrain::state().mapHeader.size = 12;
        terrain::state().mapHeader.hmin = kPlain_m;
        terrain::state().mapHeader.hmax = kHillATop_m;
        terrain::ComputeMapCorners(terrain::state().mapHeader);
        ASSERT_TRUE(terrain::SaveMapFile(mapPath));
    }
};

} // namespace syntheticworld
