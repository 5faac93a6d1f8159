// The best sites dialog offscreen over a map picture, tried as a new user
// would: the menu item, the net list by mode, the clamped coverage window,
// the waypoint file's type, the selection, Draw with an incomplete and a
// complete choice, and "Draw route" coming back modal. Draw's search is
// replaced by a recorder.
#include "coverage/frmBestSites.h"

#include "core/ReadableText.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "coverage/BestSites.h"
#include "tests/core/ModalDriver.h"
#include "tests/coverage/PlotOnMapFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Asks for the refusal colour of this very box, so the check holds whatever shade
// RefusedTextColour picks for it.
bool isRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }

// Keeps the rows in list order, so a comparison with a QStringList checks the order of the nets as
// well as their names.
QStringList entries(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// One call of the dialog's runSearch. The recorder in open() fills it by position, so the fields
// must stay in the order of its arguments. The -1 defaults lie outside 0 to 100 and can't pass for
// a typed percentage.
struct Search {
    QString source;
    float minPercent = -1, maxPercent = -1;
    bool frames = false, fileElevation = false;
};

// Units 1..4 on the map; net "North" holds 1, 2, 3, net "South" 1 and 2,
// net "Hills" 3 and 4 (4 disabled).
class BestSitesDialog : public plotonmap::PlotOnMapTest {
protected:
    void SetUp() override {
        PlotOnMapTest::SetUp();
        SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));
        makeMap(100, 60, [](int, int) { return 100; });
        // 3 nets, 4 units and 1 system, all counted from 1, hence names[j - 1] below.
        network::ReDimNetwork(3, 4, 1);
        network::NetworkState& nw = network::state();
        const char* names[] = {"North", "South", "Hills"};
        for (int j = 1; j <= 3; ++j) nw.nets[j].name.set(QLatin1String(names[j - 1]));
        for (int u = 1; u <= 4; ++u) {
            // The first coordinate comes out as 30, 50, 70 and 90 for units 1 to 4, within the
            // map's 100.
            place(u, 10 + 20 * u, 30);
            nw.units[u].name.set(QStringLiteral("Site %1").arg(u));
        }
        for (int u : {1, 2, 3}) join(1, u, 1);
        for (int u : {1, 2}) join(2, u, 1);
        for (int u : {3, 4}) join(3, u, 1);
        // Unit 4 keeps its membership of Hills and loses only its enabled flag, so a test that
        // picks it as centre sees the effect of that flag alone.
        nw.units[4].flags = 0;
        // Centre 1, mobile 3, net 2 (South). Unit 3 is not in South, so this net is offered in
        // network mode but drops out in waypoint mode, where the mobile must belong too.
        setPair(1, 3, 2);
    }
    void TearDown() override {
        PlotOnMapTest::TearDown();
        // The path is shared by the whole program and names a file in this test's folder, so it
        // must not outlast the test.
        SetSettingsFilePath(QString());
    }
    // The dialog with Draw's search recorded.
    std::unique_ptr<frmBestSites> open() {
        auto d = std::make_unique<frmBestSites>(main);
        // The lambda holds the fixture's this pointer. That is sound because each test keeps the
        // dialog in a local variable, gone before the fixture is.
        d->runSearch = [this](const QString& source, float lo, float hi, bool frames, bool elevation) {
            searches.push_back({source, lo, hi, frames, elevation});
        };
        return d;
    }
    // Stays empty as long as no Draw got through to the search, which is how the tests tell a
    // refused Draw from an accepted one.
    std::vector<Search> searches;
};

TEST_F(BestSitesDialog, TheMenuItemOpensItOverTheMap) {
    QAction* item = main->menuItem(QStringLiteral("mnuCov(5)"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("F5")));
    bool shown = false;
    // Has to be set up before the trigger: the menu item opens the dialog modally, so trigger()
    // returns only once this handler has closed it with Command4.
    testsupport::WhenModal<frmBestSites>([&shown](frmBestSites* d) {
        shown = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Find best potential sites for centre unit"));
        d->Command4->click();
    });
    // Makes the map the active window first, since the last check expects the dialog's picture to
    // be this one.
    main->mdiArea()->setActiveSubWindow(map);
    item->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(pictures::state().CurrentPicture.data(), map);
}

TEST_F(BestSitesDialog, TheNetListFollowsTheMode) {
    auto d = open();
    // Network mode (the default): the nets the centre is an enabled member of.
    EXPECT_TRUE(d->Option1[0]->isChecked());
    EXPECT_FALSE(d->Frame1->isVisibleTo(d.get()));
    EXPECT_EQ(entries(d->Combo3), (QStringList{"North", "South"}));
    EXPECT_EQ(d->Combo3->currentIndex(), 1);   // the link pair's net
    // Holds the net number behind each row of Combo3. Row 1 is South, net 2; the "No net" row
    // stands for 0.
    EXPECT_EQ(d->NetChoiceList, (std::vector<int>{1, 2}));
    // Waypoints: the mobile must be a member too.
    d->Option1[1]->setChecked(true);
    EXPECT_TRUE(d->Frame1->isVisibleTo(d.get()));
    EXPECT_TRUE(d->Combo2[1]->isVisibleTo(d.get()));
    // Centre 1 is in North and South, mobile 3 in North and Hills, which leaves North as the one
    // net they share.
    EXPECT_EQ(entries(d->Combo3), (QStringList{"North"}));
    d->Combo2[1]->setCurrentIndex(0);   // the centre itself
    EXPECT_EQ(entries(d->Combo3), (QStringList{"No net"}));
    EXPECT_EQ(d->NetChoiceList, (std::vector<int>{0}));
    // A disabled centre is in no net.
    d->Option1[0]->setChecked(true);
    // The unit lists have unit u at row u - 1, so row 3 is unit 4, the disabled one.
    d->Combo2[0]->setCurrentIndex(3);
    EXPECT_EQ(entries(d->Combo3), (QStringList{"No net"}));
}

TEST_F(BestSitesDialog, TheCoverageWindowIsClamped) {
    auto d = open();
    EXPECT_EQ(d->Text2->text(), "90");
    EXPECT_EQ(d->Text4->text(), "100");
    d->Text2->setText(QStringLiteral("95"));
    EXPECT_FLOAT_EQ(d->MinCoverage, 95);
    // The limit in force becomes the other box's value: 80 under a minimum of 95 gives a maximum
    // of 95.
    d->Text4->setText(QStringLiteral("80"));   // below the minimum
    EXPECT_FLOAT_EQ(d->MaxCoverage, 95);
    EXPECT_TRUE(isRed(d->Text4));
    // The minimum is checked again against the maximum typed: both red.
    EXPECT_TRUE(isRed(d->Text2));
    d->Text4->setText(QStringLiteral("98"));   // above it again: both black
    EXPECT_FALSE(isRed(d->Text2));
    EXPECT_FALSE(isRed(d->Text4));
    EXPECT_FLOAT_EQ(d->MinCoverage, 95);
    EXPECT_FLOAT_EQ(d->MaxCoverage, 98);
    d->Text2->setText(QStringLiteral("120"));  // above the maximum
    EXPECT_FLOAT_EQ(d->MinCoverage, 98);
    EXPECT_TRUE(isRed(d->Text2));
    // The maximum is 98 by now, so a minimum of 98 leaves a window of a single value, which is
    // accepted.
    d->Text2->setText(QStringLiteral("98"));   // equal is allowed
    EXPECT_FALSE(isRed(d->Text2));
    EXPECT_FALSE(isRed(d->Text4));
    // The block size has an upper limit too: 80 typed is stored as 50 pixels.
    d->Text3->setText(QStringLiteral("80"));
    EXPECT_EQ(programSettings().coverage.CombSize_px, 50);
}

struct FileCase {
    const char* path;
    bool drawRoute, elevation;
};

TEST_F(BestSitesDialog, TheFileTypeEnablesDrawRouteAndTheElevationBox) {
    auto d = open();
    // None of these files is created, so the name alone decides. "b.DAT" and "e.dat " show that
    // capitals and a trailing space make no difference. Only .plt turns on both controls.
    const FileCase cases[] = {{"a.plt", true, true},  {"b.DAT", true, false}, {"c.txt", false, true},
                              {"d.gpx", false, true}, {"e.dat ", true, false}, {"f.kml", true, false}};
    for (const FileCase& c : cases) {
        d->Text1->setText(QLatin1String(c.path));
        EXPECT_EQ(d->Command6->isEnabled(), c.drawRoute) << c.path;
        EXPECT_EQ(d->Check2->isEnabled(), c.elevation) << c.path;
    }
}

TEST_F(BestSitesDialog, SelectionOnlyWithAVisibleSelection) {
    // A choice left over from an earlier plot: with no selection visible, opening the dialog must
    // clear it in the shared state, not just on the buttons.
    coverageState().PlotInSelection = true;
    auto d = open();
    EXPECT_FALSE(d->Option3[1]->isEnabled());
    EXPECT_TRUE(d->Option3[0]->isChecked());
    EXPECT_FALSE(coverageState().PlotInSelection);
    d.reset();
    // The state was cleared by the first dialog, so the option checked below comes from the
    // visible selection and not from a remembered choice.
    map->Shape2.setGeometry(10, 10, 30, 20);
    map->Shape2.setVisible(true);
    d = open();
    EXPECT_TRUE(d->Option3[1]->isEnabled());
    EXPECT_TRUE(d->Option3[1]->isChecked());
    EXPECT_TRUE(coverageState().PlotInSelection);
}

TEST_F(BestSitesDialog, AnIncompleteDrawSaysWhatIsMissingAndKeepsTheLinkPair) {
    auto d = open();
    d->show();
    d->Option1[1]->setChecked(true);
    d->Combo2[1]->setCurrentIndex(0);   // mobile = centre
    d->Text2->setText(QStringLiteral("50"));
    d->Text1->setText(QStringLiteral("route.plt"));
    d->Command3->click();
    EXPECT_TRUE(searches.empty());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("mobile unit"))) << qPrintable(messages.messages()[0].text);
    EXPECT_TRUE(d->isVisible());
    // Still the pair from SetUp, although the dialog had mobile 1 chosen: a refused Draw must not
    // leave half a choice behind.
    EXPECT_EQ(radiolink::state().linkPair.CentreUnit, 1);
    EXPECT_EQ(radiolink::state().linkPair.MobileUnit, 3);
    EXPECT_EQ(radiolink::state().linkPair.Net, 2);
    // The settings are written all the same.
    EXPECT_EQ(ReadSetting(QStringLiteral("MobileRoute"), QString()), "route.plt");
    EXPECT_EQ(ReadSetting(QStringLiteral("MinCovPer"), QString()), "50");
    EXPECT_EQ(ReadSetting(QStringLiteral("WayUseNet"), QString()), "1");
}

TEST_F(BestSitesDialog, DrawStoresTheChoiceAndStartsTheSearch) {
    auto d = open();
    d->Option1[1]->setChecked(true);
    d->Combo2[1]->setCurrentIndex(1);   // mobile Site 2: nets North and South
    // Row 0 is net 1, while the pair from SetUp has net 2, so the stored pair shows that the
    // choice was taken over.
    d->Combo3->setCurrentIndex(0);      // North
    d->Option2[0]->setChecked(true);
    d->Check1->setChecked(true);
    EXPECT_TRUE(d->Command5->isEnabled());
    EXPECT_TRUE(d->Shape1->isVisibleTo(d.get()));
    d->Check2->setChecked(true);
    d->Check6->setChecked(true);
    d->setFrameColour(0x0000FF);
    // The spaces around the name are trimmed before it reaches both the search and the settings.
    d->Text1->setText(QStringLiteral("  tour.plt "));
    // The minimum goes first: 70 typed as the maximum while the minimum is still 90 would be
    // refused as below it.
    d->Text2->setText(QStringLiteral("70"));
    d->Text4->setText(QStringLiteral("70"));
    d->Command3->click();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].source, "tour.plt");
    EXPECT_FLOAT_EQ(searches[0].minPercent, 70);
    EXPECT_FLOAT_EQ(searches[0].maxPercent, 70);
    EXPECT_TRUE(searches[0].frames);
    EXPECT_TRUE(searches[0].fileElevation);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const radiolink::LinkPair& pair = radiolink::state().linkPair;
    EXPECT_EQ(pair.CentreUnit, 1);
    EXPECT_EQ(pair.MobileUnit, 2);
    EXPECT_EQ(pair.Net, 1);
    EXPECT_EQ(coverageState().CoverageDirection, 0);
    EXPECT_EQ(network::state().coverage.ColorArea, 0x0000FF);
    EXPECT_TRUE(HasCoverageOption(CoverageOption::CompleteSound));
    for (const auto& [key, value] : {std::pair{"MobileRoute", "tour.plt"}, {"MinCovPer", "70"}, {"MaxCovPer", "70"},
                                     {"UseMobElv", "1"}, {"SavMobPic", "1"}, {"WayUseNet", "1"}, {"CovDir", "0"}})
        EXPECT_EQ(ReadSetting(QLatin1String(key), QString()), QLatin1String(value)) << key;
    // Opened again, it shows what was stored.
    auto again = open();
    EXPECT_TRUE(again->Option1[1]->isChecked());
    EXPECT_TRUE(again->Option2[0]->isChecked());
    EXPECT_EQ(again->Text1->text(), "tour.plt");
    EXPECT_TRUE(again->Check1->isChecked());
}

TEST_F(BestSitesDialog, DrawRouteComesBackModal) {
    const QString route = dir.filePath(QStringLiteral("tour.plt"));
    // A track of two points, the fewest that give a line to draw.
    testsupport::WriteFile(route, "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                                  "0,2,255,Route,0,0,2,8421376\r\n0\r\n2\r\n46.49,7.45,1,0\r\n46.51,7.55,0,0\r\n");
    // Set only so that the check at the end can see the route's keep step clear it.
    pictures::state().SilentKeep = true;
    auto d = open();
    d->Option1[1]->setChecked(true);
    d->Text1->setText(route);
    int shown = 0;
    bool modalAgain = false;
    std::function<void(frmBestSites*)> second = [&](frmBestSites* dialog) {
        ++shown;
        // Noted while the dialog is up, because it is no longer the active modal widget once
        // RunBestSitesDialog has returned.
        modalAgain = QApplication::activeModalWidget() == dialog && StopAsked();
        dialog->Command4->click();
    };
    testsupport::WhenModal<frmBestSites>([&](frmBestSites* dialog) {
        ++shown;
        dialog->Command6->click();
        // Set up after the click, so that it serves the dialog's second showing and not the one
        // that Command6 is ending.
        testsupport::WhenModal<frmBestSites>(second);
    });
    // Rejected is the answer of the second showing, closed by Command4; Draw route by itself
    // doesn't end the run.
    EXPECT_EQ(RunBestSitesDialog(*d), QDialog::Rejected);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(modalAgain);
    EXPECT_FALSE(pictures::state().SilentKeep);   // the route's keep step ran
    EXPECT_TRUE(searches.empty());
}

// Draw route, then "Within a network" when the dialog is back: the file
// frame goes and the dialog shrinks with it; the mode frame keeps the
// height of its one row of options instead of taking the room as blank.
TEST_F(BestSitesDialog, TheModeFrameKeepsItsHeightAfterDrawRoute) {
    const QString route = dir.filePath(QStringLiteral("tour.plt"));
    testsupport::WriteFile(route, "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                                  "0,2,255,Route,0,0,2,8421376\r\n0\r\n2\r\n46.49,7.45,1,0\r\n46.51,7.55,0,0\r\n");
    pictures::state().SilentKeep = true;
    auto d = open();
    d->Option1[1]->setChecked(true);
    d->Text1->setText(route);
    int withFile = 0, modeHeight = 0;
    QSize network, networkHint;
    std::function<void(frmBestSites*)> second = [&](frmBestSites* dialog) {
        // Lets pending layout work finish, so that the heights read next are the settled ones. The
        // same is needed after the mode is switched.
        QApplication::processEvents();
        withFile = dialog->height();
        modeHeight = dialog->Frame2->height();
        dialog->Option1[0]->click();
        QApplication::processEvents();
        network = dialog->Frame2->size();
        networkHint = dialog->Frame2->sizeHint();
        dialog->Command4->click();
    };
    int after = 0;
    testsupport::WhenModal<frmBestSites>([&](frmBestSites* dialog) {
        dialog->Command6->click();
        testsupport::WhenModal<frmBestSites>(second);
    });
    EXPECT_EQ(RunBestSitesDialog(*d), QDialog::Rejected);
    after = d->height();
    // withFile is still 0 if the dialog never came back, and the comparisons below would then mean
    // nothing.
    ASSERT_GT(withFile, 0);
    EXPECT_EQ(network.height(), networkHint.height());
    EXPECT_EQ(network.height(), modeHeight);
    // Asks for a loss of only half the file frame's preferred height, which leaves room for
    // spacing and minimum sizes.
    EXPECT_LT(after, withFile - d->Frame1->sizeHint().height() / 2);
}

// Run under Xvfb with VLT_SCREENSHOTS set to a folder to see the dialog.
TEST_F(BestSitesDialog, Screenshot) {
    const QString out = qEnvironmentVariable("VLT_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "VLT_SCREENSHOTS not set";
    auto d = open();
    // Waypoint mode and Check1 bring out the parts that are otherwise hidden, Frame1 and Shape1,
    // so the picture shows the dialog at its fullest.
    d->Option1[1]->setChecked(true);
    d->Check1->setChecked(true);
    d->show();
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(out + QStringLiteral("/frmBestSites.png")));
}

} // namespace
