// The channel monitor window, offscreen: rows per unit, counts that wrap at
// 20 bits, lines for unknown rows ignored, a saved placement off the screen
// not used, closing it stops the lines.
#include "core/ScreenUnits.h"
#include "core/Settings.h"
#include "live/LiveSources.h"
#include "live/frmDebug.h"
#include "network/NetworkModel.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPointer>

namespace {

// Feeds lines to the monitor window, directly through change() or by way of
// live::LogMulticastLine, and reads back the list rows. Rows are indexed by unit number, with row
// 0 left blank. SetUp makes a units table of size 3 and stores 0 for the four placement values, so
// a position saved by one test does not reach the next.
class Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        network::state().units = network::Table<network::UnitRecord>(3);
        for (const char* key : {"DebugLeft", "DebugTop", "DebugWidth", "DebugHeight"})
            WriteSetting(QString::fromLatin1(key), QStringLiteral("0"));
    }
};

TEST_F(Monitor, RowsCountsAndRange) {
    live::frmDebug w(3);
    ASSERT_EQ(w.list()->count(), 4);
    EXPECT_EQ(w.list()->item(0)->text(), QString());
    EXPECT_EQ(w.list()->item(3)->text(), QStringLiteral("0003"));
    w.change(2, QStringLiteral("0002 line "));
    w.change(2, QStringLiteral("0002 again "));
    // A new line replaces the row's text, and the number of lines received so far is put at its
    // end.
    EXPECT_EQ(w.list()->item(2)->text(), QStringLiteral("0002 again 2"));
    w.change(4, QStringLiteral("0004 from a larger network "));
    w.change(-1, QStringLiteral("x"));
    EXPECT_EQ(w.list()->count(), 4);
    // This sends 1048575 lines, one less than the modulus; the next one brings the count back to
    // 0.
    for (std::uint32_t i = 1; i < live::kMonitorCountModulo; ++i) w.change(1, QStringLiteral("a "));
    EXPECT_EQ(w.list()->item(1)->text(), QStringLiteral("a 1048575"));
    w.change(1, QStringLiteral("a "));
    EXPECT_EQ(w.list()->item(1)->text(), QStringLiteral("a 0"));
}

TEST_F(Monitor, PlacementOffTheScreenIsIgnored) {
    WriteSetting(QStringLiteral("DebugLeft"), QStringLiteral("99999999"));
    WriteSetting(QStringLiteral("DebugTop"), QStringLiteral("100"));
    WriteSetting(QStringLiteral("DebugWidth"), QStringLiteral("3000"));
    WriteSetting(QStringLiteral("DebugHeight"), QStringLiteral("2000"));
    live::frmDebug off(3);
    // One bad coordinate discards the stored size too: the width is the default 8910 twips, not
    // 3000.
    EXPECT_EQ(off.width(), TwipsToPixelsX(8910, &off));
    WriteSetting(QStringLiteral("DebugLeft"), QStringLiteral("150"));
    live::frmDebug on(3);
    EXPECT_EQ(on.width(), TwipsToPixelsX(3000, &on));
}

TEST_F(Monitor, OpenRoutesLinesAndCloseStopsThem) {
    QPointer<live::frmDebug> w = live::ShowChannelMonitor(nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(live::ShowChannelMonitor(nullptr), w.data());   // a second request opens no second one
    EXPECT_TRUE(live::runtime().MulticastMonitorOpen);
    live::LogMulticastLine(QStringLiteral("0001\tline"));
    EXPECT_EQ(w->list()->item(1)->text(), QStringLiteral("0001 line 1"));
    w->close();
    EXPECT_FALSE(live::runtime().MulticastMonitorOpen);
    EXPECT_FALSE(live::liveHooks().monitorChange);
    // The closed window is deleted through a deferred event, which is delivered here by hand
    // because no event loop runs; only then does the QPointer become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

} // namespace
