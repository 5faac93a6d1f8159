/*
 * Drives the map properties dialog through its own boxes, lists and buttons, and checks what
 * reaches the program's shared state. Opening the dialog fills the boxes from the current map.
 * Typing changes pending values at once, while the map itself keeps its header and grid until
 * Command5 builds a new one; Command6 closes the dialog without building. The map state and the
 * neighbours' hooks are global, so the fixture sets them before the dialog opens and the hooks are
 * cleared again afterwards.
 */
#include "terrain/frmMapPro.h"

#include "core/ReadableText.h"
#include "core/Settings.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapHistory.h"
#include "terrain/MapNeighbours.h"
#include "TerrainFixture.h"
#include "terrain/RawCellReaders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

using namespace terrain;
using terraintest::TerrainTest;

namespace {

// The expected colour comes from the program's own function for this box, so the tests hold
// whatever palette is in use.
bool IsRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }

// Several passes, because handling one event can leave work for the next. It does not wait for
// events still to come. Tests call it after a click or a close, before asking whether the dialog
// is gone.
void Pump() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class MapDialog : public TerrainTest {
protected:
    // Handed to the dialog as its main window. As a fixture member it outlives TearDown, so the
    // dialog can be closed while it still exists.
    QWidget mainWindow;

    // The base SetUp must run first: it replaces the whole map state, and would wipe the header
    // and sources set below.
    void SetUp() override {
        TerrainTest::SetUp();
        neighbours() = MapNeighbours{};
        // Unequal sides, so that a mix-up of columns and rows shows in the results.
        makeGrid(400, 300, [](int, int) { return 0; });
        MapHeader& h = state().mapHeader;
        // Quarters and halves are exact in binary, so these floats can be compared with == and
        // print without stray digits.
        h.lon = -73.25f;
        h.lat = 45.5f;
        h.size = 12.5f;
        h.adjust = AdjustBits::AdjustUnitElevations | AdjustBits::ForceGrayScale;
        ElevationSources& src = state().elevationSources;
        // Entry i goes with DRV[i] and with the dialog's Combo1[i] and Text7[i]. The numbers are
        // also positions in the list: 0 reads None, 1 SRTM, 3 GTOPO30 and 5 BIL.
        src.DATASOURCE = {3, 1, 0, 0, 5};
        src.DRV = {QStringLiteral("/Data/Gtopo"), QStringLiteral("/Data/SRTM"), QStringLiteral("C"),
                   QStringLiteral("C"), QStringLiteral("/Data/Bil")};
        // Differs from the zeros in the grid, so cells filled by an extract can be told from the
        // old ones.
        src.mapNoData = -20;
    }
    // The dialog goes first, while the hooks and the private settings path are still in place.
    // Tests whose dialog has already closed come here too, so closing must work with none open.
    void TearDown() override {
        CloseMapProperties();
        Pump();
        neighbours() = MapNeighbours{};
        TerrainTest::TearDown();
    }
    // The pointer is borrowed: after Extract, Cancel or CloseMapProperties it must not be used
    // again.
    frmMapPro* open() {
        ShowMapProperties(&mainWindow);
        return frmMapPro::current();
    }
};

TEST_F(MapDialog, LoadsTheCurrentMapAndLayers) {
    frmMapPro* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(state().MapFile, QStringLiteral("New.map"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Properties of New.map"));
    EXPECT_EQ(d->Text1->text(), QStringLiteral("-73.25"));
    EXPECT_EQ(d->Text2->text(), QStringLiteral("45.5"));
    EXPECT_EQ(d->Text3->text(), QStringLiteral("400"));
    EXPECT_EQ(d->Text4->text(), QStringLiteral("300"));
    EXPECT_EQ(d->Text6->text(), QStringLiteral("12.50"));
    EXPECT_EQ(d->Text5->text(), QStringLiteral("16.67"));   // 12.5 km * 400 / 300
    EXPECT_EQ(d->Text8->text(), QStringLiteral("-20"));
    EXPECT_EQ(d->Combo1[0]->currentText(), QStringLiteral("GTOPO30"));
    EXPECT_EQ(d->Combo1[1]->currentText(), QStringLiteral("SRTM"));
    EXPECT_EQ(d->Combo1[2]->currentText(), QStringLiteral("None"));
    EXPECT_EQ(d->Combo1[4]->currentText(), QStringLiteral("BIL"));
    EXPECT_EQ(d->Text7[1]->text(), QStringLiteral("/Data/SRTM"));
    EXPECT_TRUE(d->Check1->isChecked());
    EXPECT_FALSE(d->Check3->isChecked());
    EXPECT_TRUE(d->Check4->isChecked());
    EXPECT_FALSE(d->Label14->isVisible());
    // 12500 m over 300 rows is 41.67 m a pixel; an arcsecond of latitude is about 30.9 m, which
    // gives 1.35.
    EXPECT_TRUE(d->Label10->text().contains(QStringLiteral("Resolution\n41.7 m/pixel\n1.35 arcsecond")))
        << d->Label10->text().toStdString();
    // The preview corners span width / height cells around the centre.
    const MapCorners& c = state().pendingMapHeader.corners;
    // Kilometres over the earth's radius give radians, then degrees: 12.5 km is about 0.112
    // degrees of latitude. The width is 400 / 300 of that, divided by the cosine of the latitude
    // because meridians draw together away from the equator.
    const double dLat = 12.5 / kMapEarthRadius_km / kRadPerDeg;
    EXPECT_NEAR(c.lat1 - c.lat3, dLat, 1e-5);
    EXPECT_NEAR(c.lon2 - c.lon1, dLat * 400 / 300 / std::cos(45.5 * kRadPerDeg), 1e-5);
}

TEST_F(MapDialog, AdjustUnitsIsOffWhileProfilesReadTheTiles) {
    // The header still has its AdjustUnitElevations bit, so the clear box comes from this setting
    // alone. It is set before the dialog opens and reads it.
    state().SRTMuse = 1;
    EXPECT_FALSE(open()->Check1->isChecked());
}

struct EditCase {
    const char* name;
    // A pointer to member, since the table of cases is built before there is a dialog.
    QLineEdit* frmMapPro::*box;
    const char* typed;
    bool red;
    double pending;   // the pending value that results
    double (*read)(const frmMapPro&);
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase; a failing case is then shown by its name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second Test base
// beside the one MapDialog already has.
class MapDialogEdits : public MapDialog, public ::testing::WithParamInterface<EditCase> {};

// setText signals the change during the call, so the colour and the pending value can be checked
// without pumping events.
TEST_P(MapDialogEdits, ClampAndTurnRedOutOfRange) {
    const EditCase& c = GetParam();
    frmMapPro* d = open();
    (d->*c.box)->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(IsRed(d->*c.box), c.red);
    EXPECT_DOUBLE_EQ(c.read(*d), c.pending);
}

// The header's floats are widened to double here, so expected values that are not exact in float
// must pass through float as well.
double PendingLon(const frmMapPro&) { return state().pendingMapHeader.lon; }
double PendingLat(const frmMapPro&) { return state().pendingMapHeader.lat; }
double PendingSize(const frmMapPro&) { return state().pendingMapHeader.size; }
double PendingWidth(const frmMapPro& d) { return d.pendingWidth(); }
double PendingHeight(const frmMapPro& d) { return d.pendingHeight(); }
// Unlike the centre and size, the fill elevation has no pending copy in the header: typing writes
// it straight to the elevation sources.
double FillValue(const frmMapPro&) { return state().elevationSources.mapNoData; }

// Out-of-range numbers turn red and leave the nearest limit pending: 0.3 gives 0.5, and 40000
// gives 32767, the largest 16-bit cell. Floats near 180 lie about 0.000015 apart, so the limit
// 179.99999 is held as 179.9999847. A fraction in the width is dropped without a refusal.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MapDialogEdits,
    ::testing::Values(EditCase{"size_too_small", &frmMapPro::Text6, "0.3", true, 0.5, PendingSize},
                      EditCase{"size_ok", &frmMapPro::Text6, "250", false, 250, PendingSize},
                      EditCase{"size_too_large", &frmMapPro::Text6, "25000", true, 19900, PendingSize},
                      EditCase{"lat_north_of_89", &frmMapPro::Text2, "95", true, 89, PendingLat},
                      EditCase{"lon_east_limit", &frmMapPro::Text1, "180", true, double(float(179.99999)), PendingLon},
                      // Text that is no number is shown red and keeps the number the box held.
                      EditCase{"lon_not_a_number", &frmMapPro::Text1, "abc", true, double(-73.25f), PendingLon},
                      EditCase{"lat_emptied", &frmMapPro::Text2, "", true, double(45.5f), PendingLat},
                      EditCase{"size_emptied", &frmMapPro::Text6, " ", true, double(12.5f), PendingSize},
                      EditCase{"width_rounded", &frmMapPro::Text3, "800.5", false, 800, PendingWidth},
                      EditCase{"width_too_small", &frmMapPro::Text3, "5", true, 10, PendingWidth},
                      EditCase{"height_too_large", &frmMapPro::Text4, "12000", true, 10000, PendingHeight},
                      EditCase{"fill_too_high", &frmMapPro::Text8, "40000", true, 32767, FillValue},
                      EditCase{"fill_negative", &frmMapPro::Text8, "-500", false, -500, FillValue}));

TEST_F(MapDialog, LargeMapsAreWarnedAbout) {
    frmMapPro* d = open();
    // isVisible is true for a label only while its window is shown too.
    d->show();
    d->Text3->setText(QStringLiteral("2001"));
    EXPECT_TRUE(d->Label14->isVisible());
    d->Text3->setText(QStringLiteral("2000"));
    EXPECT_FALSE(d->Label14->isVisible());
    // The width stays at the accepted 2000, so this warning comes from the size alone.
    d->Text6->setText(QStringLiteral("2500"));
    EXPECT_TRUE(d->Label14->isVisible());
}

TEST_F(MapDialog, ExtractWithOnlyNoneLayersDoesNothing) {
    frmMapPro* d = open();
    for (QComboBox* c : d->Combo1) c->setCurrentIndex(0);
    d->Command5->click();
    // Gives a queued close the chance to happen, so that finding the dialog still open means
    // something.
    Pump();
    EXPECT_EQ(frmMapPro::current(), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(state().elevationGrid.columns(), 400);
    EXPECT_FALSE(state().MapModified);
}

TEST_F(MapDialog, ExtractStoresTheLayersAndBuildsTheMap) {
    frmMapPro* d = open();
    d->Text3->setText(QStringLiteral("120"));
    d->Text4->setText(QStringLiteral("80"));
    d->Text2->setText(QStringLiteral("-33.5"));
    // The outer blanks must go and the inner one stay, in the setting and in the map state alike.
    d->Text7[3]->setText(QStringLiteral("  /Data/Globe Tiles  "));
    d->Combo1[3]->setCurrentIndex(SourceType::Globe);
    d->Check2->setChecked(true);
    d->Check1->setChecked(false);
    d->Check3->setChecked(true);
    d->Command5->click();
    Pump();
    EXPECT_EQ(frmMapPro::current(), nullptr);

    const MapState& s = state();
    EXPECT_EQ(s.elevationGrid.columns(), 120);
    EXPECT_EQ(s.elevationGrid.rows(), 80);
    EXPECT_EQ(s.elevationGrid.raw(terrain::RawCellReaders::Key())(119, 79), -20);   // no layer reader: the fill elevation
    EXPECT_FLOAT_EQ(s.mapHeader.lat, -33.5f);
    // Check1 was cleared and Check3 set, which swaps AdjustUnitElevations for MergePictures; the
    // untouched Check4 keeps ForceGrayScale. Check2 is no header bit: it ends up in the IGNMIS
    // setting.
    EXPECT_EQ(s.mapHeader.adjust, AdjustBits::MergePictures | AdjustBits::ForceGrayScale);
    EXPECT_TRUE(s.MapModified);
    EXPECT_EQ(ReadSetting(QStringLiteral("DRV3"), QString()), QStringLiteral("/Data/Globe Tiles"));
    EXPECT_EQ(ReadSetting(QStringLiteral("DATASOURCE3"), QString()), QStringLiteral("4"));
    // Layer 0 was not edited: an extract stores the unchanged layers as well.
    EXPECT_EQ(ReadSetting(QStringLiteral("DATASOURCE0"), QString()), QStringLiteral("3"));
    EXPECT_EQ(ReadSetting(QStringLiteral("mapNoData"), QString()), QStringLiteral("-20"));
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("IGNMIS"), false));
    EXPECT_EQ(s.elevationSources.DRV[3], QStringLiteral("/Data/Globe Tiles"));
}

TEST_F(MapDialog, CancelLeavesTheMap) {
    frmMapPro* d = open();
    d->Text3->setText(QStringLiteral("50"));
    d->Command6->click();
    Pump();
    EXPECT_EQ(frmMapPro::current(), nullptr);
    EXPECT_EQ(state().elevationGrid.columns(), 400);
    EXPECT_EQ(state().pendingMapHeader.lon, -73.25f);   // pending values stay as edited
}

// Under Arabic and Persian the dialog opens with numbers its boxes read
// back, and a blank typed and deleted leaves the centre where it was.
TEST_F(MapDialog, UnderArabicAndPersianTheCentreReadsBack) {
    // The default locale belongs to the whole process, so it is kept here and put back after the
    // loop.
    const QLocale saved;
    for (const QLocale& language : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Persian, QLocale::Iran)}) {
        QLocale::setDefault(language);
        frmMapPro* d = open();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Text2->text(), QStringLiteral("45\u066B5")) << language.name().toStdString();
        EXPECT_EQ(d->Text6->text(), QStringLiteral("12\u066B50"));
        for (QLineEdit* box : {d->Text1, d->Text2, d->Text3, d->Text4, d->Text6, d->Text8})
            EXPECT_FALSE(IsRed(box)) << language.name().toStdString() << ": \"" << box->text().toStdString() << '"';
        const QString latitude = d->Text2->text();
        // setting the same text again would signal no change; going through a different text makes
        // the box read its number twice.
        d->Text2->setText(latitude + u' ');
        d->Text2->setText(latitude);
        EXPECT_FALSE(IsRed(d->Text2));
        EXPECT_FLOAT_EQ(state().pendingMapHeader.lat, 45.5f);
        EXPECT_FLOAT_EQ(state().pendingMapHeader.lon, -73.25f);
        // An invisible Arabic letter mark, a minus sign, then 72.5 in Arabic-Indic digits with the
        // Arabic decimal separator. Persian has digits of its own, yet must read these too.
        d->Text1->setText(QStringLiteral("\u061C-\u0667\u0662\u066B\u0665"));   // typed in the language's own digits
        EXPECT_FALSE(IsRed(d->Text1));
        EXPECT_FLOAT_EQ(state().pendingMapHeader.lon, -72.5f);
        // The next language needs a newly opened dialog. It loads the map's own -73.25 again,
        // since the -72.5 was only pending.
        CloseMapProperties();
        Pump();
    }
    QLocale::setDefault(saved);
}

TEST_F(MapDialog, UnitsAndCursorSetTheCentre) {
    neighbours().units = [] {
        // The blank after Bravo must not reach the list.
        return std::vector<UnitPlace>{{1, 10.5f, 20.25f, 0, false, "Alpha"}, {2, -5, -6, 0, false, "Bravo "}};
    };
    neighbours().cursorPosition = [](float& lon, float& lat) {
        lon = 1.5f;
        lat = 2.5f;
        return true;
    };
    frmMapPro* d = open();
    ASSERT_EQ(d->Combo2->count(), 3);
    EXPECT_EQ(d->Combo2->itemText(0), QStringLiteral("Select a unit"));
    EXPECT_EQ(d->Combo2->itemText(2), QStringLiteral("Bravo"));
    // Qt sends activated for a user's choice but not for setCurrentIndex, so the tests emit it
    // themselves.
    emit d->Combo2->activated(0);   // "Select a unit" leaves the centre
    EXPECT_EQ(d->Text1->text(), QStringLiteral("-73.25"));
    d->Combo2->setCurrentIndex(2);
    emit d->Combo2->activated(2);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("-5"));
    EXPECT_EQ(d->Text2->text(), QStringLiteral("-6"));
    EXPECT_FLOAT_EQ(state().pendingMapHeader.lat, -6);

    ASSERT_TRUE(d->Command3->isEnabled());
    EXPECT_FALSE(d->Command1->isEnabled());   // no world map in this program
    d->Command3->click();
    EXPECT_EQ(d->Text1->text(), QStringLiteral("1.5"));
    // The centre is no longer a unit's place, so the list goes back to its prompt.
    EXPECT_EQ(d->Combo2->currentIndex(), 0);
}

TEST_F(MapDialog, PreviousMapShowsItsEntry) {
    // Lets the history open the dialog by itself: this test never calls open().
    ConnectMapHistoryToDialog(&mainWindow);
    const char* names[] = {"A.map", "B.map", "C.map"};
    for (int i = 0; i < 3; ++i) {
        // Each entry gets its own shape, centre and size. The second, with i = 1, is 101 by 51
        // cells at longitude 20, latitude 2, size 10.
        makeGrid(100 + i, 50 + i, [](int, int) { return 0; });
        state().mapHeader.lon = float(10 * (i + 1));
        state().mapHeader.lat = float(i + 1);
        state().mapHeader.size = float(5 * (i + 1));
        state().MapFile = QStringLiteral("/maps/") + QLatin1String(names[i]);
        RecordMapHistory(HistoryMode::Append);
    }
    // The third entry is the current one, so one step back shows the second, titled Map#2.
    RecordMapHistory(HistoryMode::Previous);
    frmMapPro* d = frmMapPro::current();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Map#2 B.map properties"));
    EXPECT_EQ(d->Text1->text(), QStringLiteral("20"));
    EXPECT_EQ(d->Text2->text(), QStringLiteral("2"));
    EXPECT_EQ(d->Text3->text(), QStringLiteral("101"));
    EXPECT_EQ(d->Text4->text(), QStringLiteral("51"));
    EXPECT_EQ(d->Text6->text(), QStringLiteral("10.00"));
    EXPECT_EQ(d->pendingWidth(), 101);
    EXPECT_FLOAT_EQ(state().pendingMapHeader.size, 10);
    EXPECT_EQ(state().elevationGrid.columns(), 102);   // the map is not reloaded
}

} // namespace
