// What a user sees first, on the screen the build names (1024 x 768 at
// 96 dpi, or 1920 x 1080 with the 144 dpi fonts of a user who set them):
// the main window's first size shows the status bar's cursor read-out
// whole, and the elevation grid window, which the program opens by itself
// as the cursor moves over the map, never covers a button of the radio link
// window the user works in (left at the screen's lower right, where the
// grid first shows), whichever of the two shows first.
#include "tests/app/SmallestScreen.h"
#include "tests/app/SyntheticWorld.h"

#include "coordinates/CoordinateState.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "link/frmLink.h"
#include "mainwindow/StatusBar.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmGrid.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace syntheticworld;

namespace {

class FirstLook : public SyntheticWorld {
protected:
    // The read-out label of the status bar shows `text` whole: not
    // shortened, and as wide as the text needs.
    void expectShownWhole(const QString& text, const std::string& what) {
        main->statusPanel()->setProgressLabel(text);
        QApplication::processEvents();
        auto* label = main->statusPanel()->findChild<QLabel*>(QStringLiteral("Label1"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text) << what;
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text))
            << what << ": \"" << text.toStdString() << "\" in a read-out " << label->contentsRect().width()
            << " px wide, a main window " << main->width() << " px wide";
    }

    // Shows the elevation grid window at the first hill, as the cursor
    // moving there does; returns it.
    terrain::frmGrid* showGridAtTheHill() {
        const terrain::GeoPosition top = cellPosition(kHillAColumn, kHillARow);
        coordinateState().CursorLon = float(top.lon_deg);
        coordinateState().CursorLat = float(top.lat_deg);
        ShowCursorPosition(float(top.lon_deg), float(top.lat_deg));
        settle();
        terrain::frmGrid* grid = terrain::frmGrid::current();
        return grid && grid->isVisible() ? grid : nullptr;
    }

    // Opens the radio link window where the user left it last time: at the
    // screen's lower right, where the grid window first shows too.
    frmLink* openRadioLink() {
        constexpr int kFarOff_twips = 1'000'000;   // kept on the screen, at its edge
        WriteSetting(QStringLiteral("LinkLeft"), QString::number(kFarOff_twips));
        WriteSetting(QStringLiteral("LinkTop"), QString::number(kFarOff_twips));
        if (!main->runCommand(QStringLiteral("mnuRadioLink"))) return nullptr;
        settle();
        frmLink* link = frmLink::current();
        if (!link || !link->isVisible()) return nullptr;
        link->activateWindow();
        QApplication::setActiveWindow(link);
        settle();
        return link;
    }

    // Long enough for the moves made once a window is framed.
    static void settle() {
        for (int i = 0; i < 3; ++i) QTest::qWait(150);
    }

    // Each shown button of the link window that the grid window's frame
    // lies over.
    static std::vector<std::string> buttonsCovered(const frmLink* link, const QWidget* grid) {
        std::vector<std::string> covered;
        const QRect over = grid->frameGeometry();
        for (const QAbstractButton* b : link->findChildren<QAbstractButton*>()) {
            if (!b->isVisible()) continue;
            const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
            if (over.intersects(at))
                covered.push_back(b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"");
        }
        return covered;
    }

    void expectNoButtonCovered(const frmLink* link, const QWidget* grid, const std::string& when) {
        for (const std::string& b : buttonsCovered(link, grid))
            ADD_FAILURE() << when << ": the elevation grid window at " << grid->frameGeometry().x() << ", "
                          << grid->frameGeometry().y() << " covers the radio link window's button " << b;
        EXPECT_TRUE(grid->screen()->availableGeometry().contains(grid->frameGeometry()))
            << when << ": the elevation grid window leaves the screen";
    }
};

TEST_F(FirstLook, TheFirstMainWindowShowsTheCursorReadOutWhole) {
    ASSERT_TRUE(smallestscreen::kSmallestScreen);
    ASSERT_TRUE(Main(QString()));
    main = MainForm();
    ASSERT_NE(main, nullptr);
    QApplication::processEvents();
    const QRect free = main->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(main->frameGeometry()));
    // The widest read-out of the fields shown by default.
    const QString deg = DegreeSign();
    expectShownWhole(QStringLiteral("88") + deg + QStringLiteral("88'88\"N  188") + deg +
                         QStringLiteral("88'88\"W   x=8888 y=8888 Map= -888.8m"),
                     "the widest read-out");
    // The read-out the program shows as the cursor moves over a map.
    openMapThroughMenu();
    const terrain::GeoPosition top = cellPosition(kHillAColumn, kHillARow);
    ShowCursorPosition(float(top.lon_deg), float(top.lat_deg));
    QApplication::processEvents();
    const QString shown = main->statusPanel()->progressLabel();
    EXPECT_TRUE(shown.contains(QStringLiteral("Map= "))) << shown.toStdString();
    expectShownWhole(shown, "the read-out at the hill");
}

TEST_F(FirstLook, TheElevationGridGivesWayToTheRadioLinkWindowShownAfterIt) {
    startWorld();
    ASSERT_TRUE(main->menuItem(QStringLiteral("mnuViewGrid"))->isChecked());
    terrain::frmGrid* grid = showGridAtTheHill();
    ASSERT_NE(grid, nullptr) << "the elevation grid window did not show";
    frmLink* link = openRadioLink();
    ASSERT_NE(link, nullptr) << "the radio link window did not open";
    ASSERT_TRUE(grid->isVisible());
    expectNoButtonCovered(link, grid, "the link window opened");
}

TEST_F(FirstLook, TheElevationGridShowsClearOfTheRadioLinkWindow) {
    startWorld();
    frmLink* link = openRadioLink();
    ASSERT_NE(link, nullptr) << "the radio link window did not open";
    terrain::frmGrid* grid = showGridAtTheHill();
    ASSERT_NE(grid, nullptr) << "the elevation grid window did not show";
    expectNoButtonCovered(link, grid, "the grid shown over the link window");
}

} // namespace
