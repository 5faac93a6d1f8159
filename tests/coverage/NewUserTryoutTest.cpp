// What a new user does with the interference and Fresnel plots, through the
// menu, the dialogs and the keep question, on a map of two hills: two
// repeaters on one frequency, an S/I plot, then a simulcast plot with
// take-off times; a microwave hop from a hill. Each finished plot is saved
// as a screenshot of the main window to VLT_SCREENSHOT_DIR when it is set.
//
// Every modal window is answered the way a user would: by a timer that
// finds it open and clicks. The keep question comes after every plot (the
// quiet keep holds for one question only), so it is answered every time.
#include "coverage/frmFresnel.h"
#include "coverage/frmInterference.h"

#include "core/TaskControl.h"
#include "pictures/frmKeep.h"
#include "tests/coverage/PlotOnMapFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace coverage;
using plotonmap::Rgb;

namespace {

constexpr std::int32_t kArea = 0x00FF00;     // green
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kYellow = 0x00FFFF;
constexpr int kRepeaterA = 1, kRepeaterB = 2, kMobile = 3;

// Two hills of 400 m over a 150 m plain, 100 columns apart, on 20 km.
int twoHills(int c, int r) {
    auto hill = [](double dc, double dr) { return 400 * std::exp(-(dc * dc + dr * dr) / 300.0); };
    return int(150 + hill(c - 50, r - 75) + hill(c - 150, r - 75) + 15 * std::sin(c * 0.3) * std::cos(r * 0.2));
}

class NewUser : public plotonmap::PlotOnMapTest {
protected:
    void SetUp() override {
        PlotOnMapTest::SetUp();
        colouredMap = true;   // as a user sees it
        makeMap(200, 150, twoHills, 20);
        ground = map->Picture1->image().copy();
        network::ReDimNetwork(1, 3, 2);
        network::NetworkState& nw = network::state();
        const char* names[] = {"Repeater A", "Repeater B", "Mobile"};
        for (int u = 1; u <= 3; ++u) {
            nw.units[u].name.set(QString::fromLatin1(names[u - 1]));
            join(1, u, u == kMobile ? 2 : 1);
        }
        nw.systems[1].antennaHeight_m = 20;
        nw.systems[2].antennaHeight_m = 2;
        nw.nets[1].minFrequency_MHz = 450;
        nw.nets[1].maxFrequency_MHz = 450;
        place(kRepeaterA, 50, 75);
        place(kRepeaterB, 150, 75);
        place(kMobile, 100, 100);
        setPair(kRepeaterA, kMobile, 1);
        nw.coverage.ThresholdMode = 1;
        nw.coverage.ColorArea = kArea;
        nw.coverage.AztMin = 0;
        nw.coverage.AztMax = 360;
        nw.coverage.DMin = 0.001f;
        nw.coverage.DMax = 1000;
        if (QMdiArea* area = map->mdiArea()) area->setActiveSubWindow(map);
        // The keep question, whenever it shows: "Keep in actual picture".
        keeper.setInterval(20);
        QObject::connect(&keeper, &QTimer::timeout, [this] {
            if (auto* keep = qobject_cast<frmKeep*>(QApplication::activeModalWidget())) {
                keep->Option1[0]->click();
                keep->Command1->click();
                ++questions;
            }
        });
        keeper.start();
    }
    void TearDown() override {
        keeper.stop();
        PlotOnMapTest::TearDown();
    }

    // Clicks the Radio coverage menu item with this text, and fills the
    // dialog it opens with `fill` once it shows. The dialog is looked for
    // until it is the modal window: a fixed delay could run out while the
    // dialog is still being built on a loaded machine.
    template <class Dialog>
    void useMenu(const QString& text, const std::function<void(Dialog&)>& fill) {
        bool filled = false;
        QTimer poll;   // local: a dialog that never opens leaves no timer behind
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!d || filled) return;
            // Set first: Draw runs the plot, and the event loop with it.
            filled = true;
            poll.stop();
            fill(*d);
            // A Draw that did nothing (greyed) would hold the dialog open
            // for good.
            if (d->isVisible()) {
                ADD_FAILURE() << text.toStdString() << ": the dialog stayed open after Draw";
                d->reject();
            }
        });
        poll.start();
        QAction* item = nullptr;
        for (QAction* a : main->findChildren<QAction*>())
            if (a->text() == text) item = a;
        ASSERT_NE(item, nullptr) << text.toStdString();
        // Opening the menu brings its items' states up to date.
        for (QMenu* menu : main->findChildren<QMenu*>())
            if (menu->actions().contains(item)) emit menu->aboutToShow();
        ASSERT_TRUE(item->isEnabled()) << text.toStdString() << " is greyed";
        item->trigger();
        EXPECT_TRUE(filled) << text.toStdString();
        EXPECT_FALSE(TaskGoesOn());
    }

    // Pixels the plot painted in this colour (the map may hold it too).
    int count(std::int32_t colour) const {
        const QImage& img = map->Picture1->image();
        const QRgb rgb = Rgb(colour);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == rgb && ground.pixel(x, y) != rgb ? 1 : 0;
        return n;
    }
    void screenshot(const QString& name) {
        QApplication::processEvents();
        const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        EXPECT_TRUE(main->grab().save(folder + QLatin1Char('/') + name));
        EXPECT_TRUE(map->Picture1->image().save(folder + QStringLiteral("/picture-") + name));
    }

    QTimer keeper;
    int questions = 0;
    QImage ground;   // the map picture before any plot
};

TEST_F(NewUser, TwoRepeatersOnOneFrequencyThenSimulcastThenAFresnelHop) {
    screenshot(QStringLiteral("map.png"));
    // The S/I plot: repeater A wanted, repeater B the interferer.
    useMenu<frmInterference>(QStringLiteral("&Interference"), [](frmInterference& d) {
        d.Combo1[0]->setCurrentIndex(kRepeaterA - 1);
        d.Combo1[1]->setCurrentIndex(kRepeaterB - 1);
        d.Combo1[2]->setCurrentIndex(kMobile - 1);
        emit d.Combo1[2]->activated(kMobile - 1);   // as a user's choice in the list
        d.Option1[1]->click();   // dBm
        d.Text1->setText(QStringLiteral("-100"));
        d.Text2->setText(QStringLiteral("12"));
        d.Text3->setText(QStringLiteral("4"));
        d.Check3->setChecked(false);
        d.Command2->click();
    });
    EXPECT_EQ(questions, 1);
    const int siArea = count(kArea), siRed = count(kRed);
    EXPECT_GT(siArea, 0);
    EXPECT_GT(siRed, 0);
    screenshot(QStringLiteral("interference-si.png"));

    // Simulcast: both repeaters send the same signal, B 10 microseconds
    // later; 20 microseconds of delay are acceptable.
    map->Picture1->setPicture(ground);
    useMenu<frmInterference>(QStringLiteral("&Interference"), [](frmInterference& d) {
        d.Check3->setChecked(true);
        d.Text6->setText(QStringLiteral("0.00002"));
        d.Text7->setText(QStringLiteral("0"));
        d.Text8->setText(QStringLiteral("0.00001"));
        d.Command2->click();
    });
    EXPECT_EQ(questions, 2);
    EXPECT_GT(count(kYellow), 0);
    screenshot(QStringLiteral("interference-simulcast.png"));

    // A 10 GHz hop from repeater A's hill: where a 2 m mast sees the first
    // Fresnel zone 55 to 105 % clear.
    map->Picture1->setPicture(ground);
    network::state().nets[1].minFrequency_MHz = 10000;
    network::state().nets[1].maxFrequency_MHz = 10500;
    network::state().coverage.ColorArea = kRed;
    useMenu<frmFresnel>(QStringLiteral("&Fresnel"), [](frmFresnel& d) {
        d.Combo2[0]->setCurrentIndex(kRepeaterA - 1);
        d.Combo2[1]->setCurrentIndex(kMobile - 1);
        emit d.Combo2[1]->activated(kMobile - 1);
        d.Command1->click();
    });
    EXPECT_EQ(questions, 3);
    EXPECT_GT(count(kRed), 100);
    screenshot(QStringLiteral("fresnel.png"));
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace
