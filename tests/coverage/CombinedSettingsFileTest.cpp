// Combined-coverage settings files: the written text, a round trip, and
// hand-written files with their faults.
#include "coverage/CombinedSettingsFile.h"

#include "coverage/CombinedNetworkHooks.h"
#include "network/NetworkNeighbours.h"

#include "core/ProgramSettings.h"
#include "coverage/CoverageState.h"
#include "network/NetworkModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace coverage;

namespace {

// Checks the settings text of a combined plot in both directions, against program-wide coverage,
// network and settings state. SetUp builds a small network with known choices; saving turns these
// into text, and loading looks up nets and units by name and writes the values back into the same
// state. The tests therefore overwrite that state before a load, so that a value which comes back
// can only have come from the file. TearDown restores the coverage state and block size but leaves
// the network empty.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        savedState = coverageState();
        savedBlock = programSettings().coverage.CombSize_px;
        network::state() = network::NetworkState{};
        network::ReDimNetwork(2, 4, 1);
        network::NetworkState& s = network::state();
        s.nets[1].name.set(QStringLiteral("Valley"));
        s.nets[2].name.set(QStringLiteral("Ridge net"));
        // Units count from 1, the array from 0. Units 3 and 4 share a name on purpose: a file
        // identifies units by name only, so one line can concern both.
        const char* names[] = {"Tower 1", "Car", "Tower 2", "Tower 2"};
        for (int u = 1; u <= 4; ++u) s.units[u].name.set(QString::fromLatin1(names[u - 1]));
        coverageState() = CoverageState{};
        CoverageState& cs = coverageState();
        cs.CombinedNet = 2;
        cs.CombinedMobile = 2;
        cs.CombinedSignalUnit = 1;
        cs.CoverageColor = 255;
        cs.CombinedLinkDirection = 1;
        programSettings().coverage.CombSize_px = 7;
        // Bits 3 are written to a file as choice 1 and bits 1 as choice 0. Unit 2 keeps its
        // default bits and gets no line of its own.
        s.unitExtras[1].coverageBits = 3;
        s.unitExtras[1].coverageAntennaAzimuth_deg = 45;
        s.unitExtras[1].coverageAntennaFile = QStringLiteral("omni.ant");
        s.unitExtras[1].coverageAntennaTilt_deg = -2;
        s.unitExtras[3].coverageBits = 1;
        s.unitExtras[3].coverageAntennaAzimuth_deg = 12.5f;
        s.unitExtras[3].coverageAntennaFile = QStringLiteral("yagi.ant");
    }
    void TearDown() override {
        coverageState() = savedState;
        programSettings().coverage.CombSize_px = savedBlock;
        network::state() = network::NetworkState{};
    }
    CoverageState savedState;
    std::int16_t savedBlock = 5;
};

// The expected text in file order: marker, net padded with blanks, mobile, signal unit, block
// size, the four signal ranges as eight lines, colour in hexadecimal, unit count, one
// tab-separated line per unit, and the link direction. The ranges are the defaults of
// CoverageState, since SetUp does not change them.
const char kGolden[] =
    "1223.122\r\n"
    "Ridge net                     \r\n"
    "Car\r\n"
    "1\r\n"
    "7\r\n"
    "1\r\n40\r\n-107\r\n-67\r\n1\r\n100\r\n50\r\n200\r\n"
    "0000FF\r\n"
    "3\r\n"
    "Tower 1\t1\t45\tomni.ant\t-2\t\r\n"
    "Tower 2\t0\t12.5\tyagi.ant\t0\t\r\n"
    "Tower 2\t0\t12.5\tyagi.ant\t0\t\r\n"
    "1\r\n";

TEST_F(SettingsFile, TheWrittenTextAndARoundTrip) {
    // Unit 4 takes over unit 3's values because both are called Tower 2. With different values the
    // load could not tell their lines apart, and the round trip would not give each its own back.
    network::state().unitExtras[4] = network::state().unitExtras[3];
    EXPECT_EQ(CombinedSettingsText(), QByteArray(kGolden));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net.cov"));
    ASSERT_TRUE(SaveCombinedSettings(path));
    // Copies by value, so the changes below do not reach what the loaded state is compared with.
    const CoverageState written = coverageState();
    const network::NetworkTables tables = network::state();

    // Everything changed, then read back.
    CoverageState& cs = coverageState();
    // Each value differs from the one saved; a field that the load forgot would keep the new value
    // and fail its comparison.
    cs.CombinedNet = 1;
    cs.CombinedMobile = 1;
    cs.CombinedSignalUnit = 3;
    cs.CombinedSignalRange = {{{2, 3}, {4, 5}, {6, 7}, {8, 9}}};
    cs.CoverageColor = 0x123456;
    cs.CombinedLinkDirection = 0;
    programSettings().coverage.CombSize_px = 20;
    for (int u = 1; u <= 4; ++u) network::state().unitExtras[u] = network::UnitExtra{};
    const CombinedSettingsLoad load = LoadCombinedSettings(path);
    EXPECT_TRUE(load.messages.isEmpty()) << load.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cs.CombinedNet, written.CombinedNet);
    EXPECT_EQ(cs.CombinedMobile, written.CombinedMobile);
    EXPECT_EQ(cs.CombinedSignalUnit, written.CombinedSignalUnit);
    EXPECT_EQ(cs.CombinedSignalRange, written.CombinedSignalRange);
    EXPECT_EQ(cs.CoverageColor, written.CoverageColor);
    EXPECT_EQ(cs.CombinedLinkDirection, 1);
    EXPECT_EQ(programSettings().coverage.CombSize_px, 7);
    // Unit 2 is left out because the file has no line for it, so nothing restores it after the
    // reset.
    for (const int u : {1, 3, 4}) EXPECT_EQ(network::state().unitExtras[u], tables.unitExtras[u]) << u;
}

QByteArray fileWith(const QByteArray& marker, const QByteArray& net, const QByteArray& mobile, const QByteArray& block,
                    const QByteArray& colour, const QByteArray& units, const QByteArray& last) {
    return marker + "\r\n" + net + "\r\n" + mobile + "\r\n1\r\n" + block +
           "\r\n1\r\n40\r\n-107\r\n-67\r\n1\r\n100\r\n50\r\n200\r\n" + colour + "\r\n" + units + last;
}

TEST_F(SettingsFile, HandWrittenFiles) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* message;   // "" none
        // The state expected after the load. A 9 means untouched, as the loop puts 9 into all five
        // before each case and no case sets that value.
        int net, mobile, block, colour, direction;
    };
    // A count of one and a short unit line, with neither pattern file nor tilt.
    const QByteArray oneUnit = "1\r\nTower 1\t1\t30\t\r\n";
    const Case cases[] = {
        {"comma marker, quoted and cased names", fileWith("1223,122", "\"ridge NET\"", "  CAR ", "7", "FF", oneUnit, "1\r\n"), "", 2, 2, 7, 255, 1},
        {"a digit more in the marker", fileWith("1223.1223", "Valley", "Car", "7", "FF", oneUnit, "1\r\n"),
         "not a combined-coverage settings file", 9, 9, 9, 9, 9},
        {"saved by an editor as UTF-8 with its mark",
         "\xEF\xBB\xBF" + fileWith("1223,122", "\"ridge NET\"", "  CAR ", "7", "FF", oneUnit, "1\r\n"), "", 2, 2, 7, 255, 1},
        {"block size 0", fileWith("1223.122", "Valley", "Car", "0", "FF", oneUnit, "0\r\n"), "", 1, 2, 1, 255, 0},
        {"block size 99", fileWith("1223.122", "Valley", "Car", "99", "FF", oneUnit, "0\r\n"), "", 1, 2, 50, 255, 0},
        {"colour not hexadecimal", fileWith("1223.122", "Valley", "Car", "7", "ZZ", oneUnit, "1\r\n"), "is not 1 to 6 hexadecimal", 1, 2, 7, 9, 1},
        {"no last line", fileWith("1223.122", "Valley", "Car", "7", "FF", oneUnit, ""), "", 1, 2, 7, 255, 0},
        {"net not found", fileWith("1223.122", "Lake", "Car", "7", "FF", oneUnit, "0\r\n"), "Net Lake not found", 9, 9, 9, 9, 9},
        {"mobile not found", fileWith("1223.122", "Valley", "Boat", "7", "FF", oneUnit, "0\r\n"), "Mobile Boat not found", 1, 9, 9, 9, 9},
        {"cut after line 9", "1223.122\r\nValley\r\nCar\r\n1\r\n7\r\n1\r\n40\r\n-107\r\n-67\r\n", "ends before line 10", 1, 2, 9, 9, 9},
        {"a unit that is missing", fileWith("1223.122", "Valley", "Car", "7", "FF", "2\r\nTower 1\t1\t30\t\r\nNobody\t1\t3\t\r\n", "1\r\n"),
         "1 units are missing", 1, 2, 7, 255, 1},
        {"a pattern with a folder", fileWith("1223.122", "Valley", "Car", "7", "FF", "1\r\nTower 1\t1\t30\t../x.ant\t4\t\r\n", "1\r\n"),
         "names a folder", 1, 2, 7, 255, 1},
        // Found by fuzzing: a choice no integer holds.
        {"a choice beyond any integer", fileWith("1223.122", "Valley", "Car", "7", "FF", "1\r\nTower 1\t3.1e69\t30\t\r\n", "1\r\n"),
         "is out of range", 1, 2, 7, 255, 1},
    };
    for (const Case& c : cases) {
        // Only these five values are reset between cases; unit settings carry over from one case
        // to the next, which is harmless here because no case checks them.
        CoverageState& cs = coverageState();
        cs.CombinedNet = 9;
        cs.CombinedMobile = 9;
        cs.CoverageColor = 9;
        cs.CombinedLinkDirection = 9;
        programSettings().coverage.CombSize_px = 9;
        const CombinedSettingsLoad load = ApplyCombinedSettings(c.text, QStringLiteral("/plots/hand.cov"));
        if (*c.message) {
            // Fatal, because the next lines read messages[0], which an empty list does not have.
            ASSERT_EQ(load.messages.size(), 1) << c.name;
            EXPECT_TRUE(load.messages[0].contains(QString::fromLatin1(c.message))) << load.messages[0].toStdString();
            EXPECT_TRUE(load.messages[0].contains(QStringLiteral("hand.cov"))) << c.name;
        } else {
            EXPECT_TRUE(load.messages.isEmpty()) << c.name << ": " << load.messages.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(cs.CombinedNet, c.net) << c.name;
        EXPECT_EQ(cs.CombinedMobile, c.mobile) << c.name;
        EXPECT_EQ(programSettings().coverage.CombSize_px, c.block) << c.name;
        EXPECT_EQ(cs.CoverageColor, c.colour) << c.name;
        EXPECT_EQ(cs.CombinedLinkDirection, c.direction) << c.name;
    }
}

TEST_F(SettingsFile, UnitLines) {
    // Each line tests the reading of names and numbers: another case in tower 2, blanks around
    // Tower 1, and a decimal comma, so that 7,5 becomes 7.5.
    const QByteArray units = "2\r\ntower 2\t1\t30\r\n  Tower 1 \t0\t7,5\tPanel.ant\t-3\t\r\n";
    const CombinedSettingsLoad load = ApplyCombinedSettings(fileWith("1223.122", "Valley", "Car", "7", "FF", units, "0\r\n"),
                                                            QStringLiteral("u.cov"));
    EXPECT_TRUE(load.messages.isEmpty());
    const network::NetworkState& s = network::state();
    // Both units named Tower 2 take the short line: no file, tilt 0.
    for (const int u : {3, 4}) {
        EXPECT_FLOAT_EQ(s.unitExtras[u].coverageBits, 3) << u;
        EXPECT_FLOAT_EQ(s.unitExtras[u].coverageAntennaAzimuth_deg, 30) << u;
        EXPECT_EQ(s.unitExtras[u].coverageAntennaFile, QString()) << u;
        EXPECT_FLOAT_EQ(s.unitExtras[u].coverageAntennaTilt_deg, 0) << u;
    }
    // Choice 0 gives bits 1, where choice 1 above gave 3.
    EXPECT_FLOAT_EQ(s.unitExtras[1].coverageBits, 1);
    EXPECT_FLOAT_EQ(s.unitExtras[1].coverageAntennaAzimuth_deg, 7.5f);
    EXPECT_EQ(s.unitExtras[1].coverageAntennaFile, QStringLiteral("Panel.ant"));
    EXPECT_FLOAT_EQ(s.unitExtras[1].coverageAntennaTilt_deg, -3);
}

} // namespace

namespace {

TEST_F(SettingsFile, ANewNetworkResetsTheCombinedChoices) {
    // Connecting comes first, since the calls through neighbours() below are expected to reach the
    // coverage state.
    coverage::ConnectCombinedCoverageToNetwork();
    CoverageState& cs = coverageState();
    // Moved off their defaults so that the reset is visible; the block size likewise goes from
    // SetUp's 7 to 5.
    cs.CombinedSignalRange[1] = {-120, -30};
    cs.antennaView.elevation_deg = 7;
    network::neighbours().resetCoverageForNewNetwork(0x00FF00);
    EXPECT_EQ(cs.CoverageColor, 0x00FF00);
    EXPECT_EQ(programSettings().coverage.CombSize_px, 5);
    EXPECT_EQ(cs.CombinedSignalRange, CoverageState{}.CombinedSignalRange);
    EXPECT_FLOAT_EQ(cs.antennaView.elevation_deg, 0);
    network::neighbours().setCombinedCoverageColor(0);   // a file without an area colour keeps it
    EXPECT_EQ(cs.CoverageColor, 0x00FF00);
    network::neighbours().setCombinedCoverageColor(0x0000FF);
    EXPECT_EQ(cs.CoverageColor, 0x0000FF);
}

} // namespace
