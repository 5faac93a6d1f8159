// The GPS options dialog as a user fills it, offscreen: limits of every
// number, my unit clamped to the network, the TCP frame shown for a TCP
// receiver, OK during a play-back back to live sources.
#include "live/LivePositions.h"
#include "core/ReadableText.h"
#include "live/LiveSources.h"
#include "live/PositionDatagram.h"
#include "live/frmDebug.h"
#include "live/frmGPS.h"
#include "network/NetworkModel.h"
#include "tests/live/LiveTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFrame>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QTime>

namespace {

class GpsOptions : public ::testing::Test {
protected:
    void SetUp() override {
        live::settings() = live::LiveSettings{};
        livetest::FreshUnits(10);
    }
    void TearDown() override { livetest::CloseEverySource(); }
};

struct Limit {
    const char* name;
    QLineEdit* live::frmGPS::*box;
    const char* typed;
    double expected;
    double (*read)();
};

class GpsLimits : public GpsOptions, public ::testing::WithParamInterface<Limit> {};

// A number in range is stored; a number out of range is held at the nearer
// end of the range; a text that is no number, or a fraction where the box
// takes whole numbers, turns the box red and leaves the setting as it was.
TEST_P(GpsLimits, OnlyANumberInRangeIsStored) {
    live::frmGPS dialog;
    (dialog.*(GetParam().box))->setText(QString::fromUtf8(GetParam().typed));
    dialog.update();
    EXPECT_NEAR(GetParam().read(), GetParam().expected, 1e-6);
}

double port() { return live::settings().GPSport; }
double ttl() { return live::settings().GPSTTL; }
double tx() { return live::settings().GPStx_s; }
double play() { return live::settings().GPSplay_s; }
double serverPort() { return live::settings().LocalGPSport; }

INSTANTIATE_TEST_SUITE_P(
    Table, GpsLimits,
    ::testing::Values(Limit{"port_4000", &live::frmGPS::Text4, "4000", 4000, port},
                      Limit{"port_0", &live::frmGPS::Text4, "0", 1, port},
                      Limit{"port_70000", &live::frmGPS::Text4, "70000", 65535, port},
                      Limit{"port_letters", &live::frmGPS::Text4, "abc", 3500, port},
                      Limit{"port_prefix", &live::frmGPS::Text4, "4000x", 3500, port},
                      Limit{"ttl_4", &live::frmGPS::Text5, "4", 4, ttl},
                      Limit{"ttl_40", &live::frmGPS::Text5, "40", 31, ttl},
                      Limit{"ttl_fraction", &live::frmGPS::Text5, "2.5", 1, ttl},
                      Limit{"port_fraction", &live::frmGPS::Text4, "4000.5", 3500, port},
                      Limit{"tx_1", &live::frmGPS::Text6, "1", 2, tx},
                      Limit{"play_comma", &live::frmGPS::Text9, "0,5", 0.5, play},
                      Limit{"play_point", &live::frmGPS::Text9, "0.5", 0.5, play},
                      Limit{"play_fast", &live::frmGPS::Text9, "0.05", 0.2, play},
                      Limit{"play_slow", &live::frmGPS::Text9, "30", 10, play},
                      Limit{"server_port", &live::frmGPS::Text10, "99999", 65535, serverPort},
                      // An emptied box is no number: no port 1, no TTL 0.
                      Limit{"port_emptied", &live::frmGPS::Text4, "", 3500, port},
                      Limit{"ttl_emptied", &live::frmGPS::Text5, " ", 1, ttl},
                      Limit{"server_port_emptied", &live::frmGPS::Text10, "", 2222, serverPort}),
    [](const auto& info) { return std::string(info.param.name); });

// A number outside the range is red and the tool-tip names the number used,
// in the language's decimal mark.
TEST_F(GpsOptions, AClampedNumberIsRedAndItsToolTipNamesTheNumberUsed) {
    const QLocale saved;
    const struct {
        QLineEdit* live::frmGPS::*box;
        const char* typed;
        const char* locale;
        const char* tip;
    } cases[] = {
        {&live::frmGPS::Text4, "70000", "C", "70000 is outside the range: a whole number from 1 to 65535; 65535 is used"},
        {&live::frmGPS::Text5, "40", "C", "40 is outside the range: a whole number from 0 to 31; 31 is used"},
        {&live::frmGPS::Text6, "1", "C", "1 is outside the range: a number from 2 to 3600; 2 is used"},
        {&live::frmGPS::Text9, "0,05", "de_DE", "0,05 is outside the range: a number from 0,2 to 10; 0,2 is used"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLatin1String(c.locale) == QLatin1String("C") ? QLocale::c()
                                                                           : QLocale(QLocale::German, QLocale::Germany));
        live::frmGPS dialog;
        QLineEdit* box = dialog.*(c.box);
        box->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(box->palette().color(QPalette::Text), RefusedTextColour(box)) << c.typed;
        EXPECT_EQ(box->toolTip(), QString::fromLatin1(c.tip));
    }
    QLocale::setDefault(saved);
}

// A reopened dialog shows its intervals with the language's decimal mark,
// and the shown text is what the box holds: under Arabic and Persian too,
// whose mark is neither "." nor ",".
TEST_F(GpsOptions, ReopenedInAnyLanguageItShowsWhatItReadsBack) {
    const QLocale saved;
    const struct {
        QLocale language;
        const char16_t* tx;
        const char16_t* play;
    } cases[] = {{QLocale(QLocale::German, QLocale::Germany), u"30,5", u"0,25"},
                 {QLocale(QLocale::Arabic, QLocale::Egypt), u"30\u066B5", u"0\u066B25"},
                 {QLocale(QLocale::Persian, QLocale::Iran), u"30\u066B5", u"0\u066B25"}};
    for (const auto& c : cases) {
        QLocale::setDefault(c.language);
        live::settings().GPStx_s = 30.5f;
        live::settings().GPSplay_s = 0.25f;
        live::frmGPS dialog;
        EXPECT_EQ(dialog.Text6->text(), QString::fromUtf16(c.tx)) << c.language.name().toStdString();
        EXPECT_EQ(dialog.Text9->text(), QString::fromUtf16(c.play));
        for (QLineEdit* box : {dialog.Text4, dialog.Text5, dialog.Text6, dialog.Text7, dialog.Text9, dialog.Text10})
            EXPECT_NE(box->palette().color(QPalette::Text), RefusedTextColour(box))
                << c.language.name().toStdString() << ": \"" << box->text().toStdString() << "\"";
        live::settings().GPStx_s = 0;
        live::settings().GPSplay_s = 0;
        dialog.update();
        EXPECT_FLOAT_EQ(live::settings().GPStx_s, 30.5f) << c.language.name().toStdString();
        EXPECT_FLOAT_EQ(live::settings().GPSplay_s, 0.25f);
    }
    QLocale::setDefault(saved);
}

// An emptied number box is red and says so; the number it held stays.
TEST_F(GpsOptions, AnEmptiedBoxIsRedAndKeepsItsNumber) {
    live::settings().GPSport = 4100;
    live::frmGPS dialog;
    dialog.Text4->setText(QString());
    EXPECT_EQ(dialog.Text4->palette().color(QPalette::Text), RefusedTextColour(dialog.Text4));
    EXPECT_EQ(dialog.Text4->toolTip(), QStringLiteral("Empty: type a whole number from 1 to 65535"));
    dialog.update();
    EXPECT_EQ(live::settings().GPSport, 4100);
    dialog.Text4->setText(QStringLiteral("4200"));
    EXPECT_NE(dialog.Text4->palette().color(QPalette::Text), RefusedTextColour(dialog.Text4));
    dialog.update();
    EXPECT_EQ(live::settings().GPSport, 4200);
}

TEST_F(GpsOptions, MyUnitBeyondTheNetworkIsTheLastUnit) {
    live::settings().GPSunit = 25;
    live::frmGPS dialog;
    EXPECT_EQ(dialog.Combo1->currentIndex(), 10);
    EXPECT_EQ(live::settings().GPSunit, 10);   // kept even when cancelled
    dialog.reject();
    EXPECT_EQ(live::settings().GPSunit, 10);
}

TEST_F(GpsOptions, TcpReceiverShowsHostAndPort) {
    live::settings().GPSstatus = live::GpsBit::TcpServer;
    live::frmGPS dialog;
    EXPECT_FALSE(dialog.Frame5->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.Frame8->isVisibleTo(&dialog));
}

TEST_F(GpsOptions, DevicePathAndFastSpeedAreKept) {
    live::frmGPS dialog;
    dialog.Text1->setText(QStringLiteral("/dev/ttyACM0"));
    dialog.ComboSpeed->setCurrentIndex(dialog.ComboSpeed->findData(38400));
    dialog.update();
    EXPECT_EQ(live::settings().GPSdevice, QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(live::settings().GPSspeed, 38400);
    dialog.Text1->setText(QStringLiteral("3"));
    dialog.update();
    EXPECT_TRUE(live::settings().GPSdevice.isEmpty());
    EXPECT_EQ(live::settings().GPSserial, 3);
}

// The serial port box takes a port number or a device path; anything else
// is red, says what it takes, and leaves the device and the port as they
// were ("ttyUSB0" once cleared the configured device).
TEST_F(GpsOptions, ASerialPortTextThatIsNeitherKeepsTheDeviceAndThePort) {
    live::settings().GPSdevice = QStringLiteral("/dev/ttyACM0");
    live::settings().GPSserial = 2;
    for (const char* text : {"1.5x", "ttyUSB0", "0", "300", "2.5"}) {
        live::frmGPS dialog;
        dialog.Text1->setText(QString::fromLatin1(text));
        EXPECT_EQ(dialog.Text1->palette().color(QPalette::Text), RefusedTextColour(dialog.Text1)) << text;
        EXPECT_TRUE(dialog.Text1->toolTip().contains(QStringLiteral("a port number from 1 to 256"))) << text;
        dialog.update();
        EXPECT_EQ(live::settings().GPSdevice, QStringLiteral("/dev/ttyACM0")) << text;
        EXPECT_EQ(live::settings().GPSserial, 2) << text;
    }
    live::frmGPS dialog;
    dialog.Text1->setText(QStringLiteral("4"));
    EXPECT_NE(dialog.Text1->palette().color(QPalette::Text), RefusedTextColour(dialog.Text1));
    dialog.update();
    EXPECT_TRUE(live::settings().GPSdevice.isEmpty());
    EXPECT_EQ(live::settings().GPSserial, 4);
}

// Escape is Cancel: what was typed is not taken.
TEST_F(GpsOptions, EscapeClosesWithoutTakingTheTypedValues) {
    live::settings().GPSport = 5000;
    live::settings().GPSlog = QStringLiteral("GPS.TXT");
    live::frmGPS dialog;
    dialog.show();
    dialog.Text4->setText(QStringLiteral("6000"));
    dialog.Text8->setText(QStringLiteral("other.txt"));
    dialog.Text4->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.Text4, &escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(live::settings().GPSport, 5000);
    EXPECT_EQ(live::settings().GPSlog, QStringLiteral("GPS.TXT"));
}

TEST_F(GpsOptions, OkDuringPlaybackEndsIt) {
    live::settings().GPSstatus = live::GpsBit::Playback;
    live::frmGPS dialog;
    dialog.onOk();
    EXPECT_EQ(live::settings().GPSstatus & live::GpsBit::Playback, 0);
    EXPECT_EQ(live::PlaybackFile(), nullptr);
}

} // namespace

namespace {

// Pictures of the two windows for a person to look at, written only when
// VLT_SCREENSHOTS names a folder:
//   VLT_SCREENSHOTS=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a live_tests --gtest_filter='LiveScreens.*'
TEST(LiveScreens, OptionsAndMonitor) {
    const QString out = qEnvironmentVariable("VLT_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "VLT_SCREENSHOTS not set";
    network::state().units = network::Table<network::UnitRecord>(4);
    for (int i = 1; i <= 4; ++i) network::state().units[i].name.set(QStringLiteral("Station %1").arg(i));
    live::settings() = live::LiveSettings{};
    live::settings().GPSstatus = live::GpsBit::LocalGps | live::GpsBit::Channel | live::GpsBit::VerifyChecksum;
    live::settings().GPSunit = 2;
    live::frmGPS dialog;
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(out + QStringLiteral("/frmGPS.png")));
    live::frmDebug monitor(4);
    monitor.show();
    const QByteArray d = live::BuildPositionDatagram(3, -73.5042f, 45.5f, QStringLiteral("Station 3"), QStringLiteral("12:34:56"));
    QString line = live::ReceivedLine(d, QStringLiteral("12:34:50"), 0xC0A80114u, QTime(8, 0, 1)) + u' ';
    monitor.change(3, line.replace(u'\t', u' ') + u' ');
    QCoreApplication::processEvents();
    EXPECT_TRUE(monitor.grab().save(out + QStringLiteral("/frmDebug.png")));
}

} // namespace
