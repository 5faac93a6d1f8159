#include "network/CsvQuote.h"
#include "network/NetworkModel.h"
#include "network/UnitPositionCheck.h"
#include "network/UnitQueries.h"
#include "tests/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

using namespace network;

namespace {

class NetworkModel : public networktest::FreshNetwork {};

TEST_F(NetworkModel, ReDimGivesNumberedNamesAndDefaults) {
    state().CurrentUnit = 7;
    ReDimNetwork(25, 50, 25);
    const NetworkState& s = state();
    ASSERT_EQ(s.units.count(), 50);
    ASSERT_EQ(s.systems.count(), 25);
    ASSERT_EQ(s.nets.count(), 25);
    EXPECT_EQ(s.units[50].name.text(), QStringLiteral("Unit   50") + QString(11, QLatin1Char(' ')));
    EXPECT_EQ(s.units[7].name.trimmed(), QStringLiteral("Unit    7"));
    EXPECT_EQ(s.systems[1].name.text(), QStringLiteral("System   1") + QString(20, QLatin1Char(' ')));
    EXPECT_EQ(s.nets[12].name.trimmed(), QStringLiteral("Net 12"));
    EXPECT_EQ(s.CurrentUnit, 1);
    for (int u = 1; u <= 50; ++u) {
        EXPECT_EQ(s.units[u].flags, 1);
        EXPECT_EQ(s.units[u].foreColor, 0xFFFFFF);
        EXPECT_EQ(s.units[u].backColor, 0);
        EXPECT_EQ(s.units[u].longitude_deg, 0);
        EXPECT_EQ(s.units[u].locked, 0);
    }
    for (int i = 1; i <= 25; ++i) {
        EXPECT_FLOAT_EQ(s.systems[i].txPower_W, 10);
        EXPECT_FLOAT_EQ(s.systems[i].rxThreshold_dBm, -107);
        EXPECT_FLOAT_EQ(s.systems[i].lineLoss_dB, 0.5f);
        EXPECT_FLOAT_EQ(s.systems[i].antennaGain_dBi, 2);
        EXPECT_FLOAT_EQ(s.systems[i].antennaHeight_m, 2);
        const NetRecord& n = s.nets[i];
        EXPECT_FLOAT_EQ(n.minFrequency_MHz, 144);
        EXPECT_FLOAT_EQ(n.maxFrequency_MHz, 148);
        EXPECT_EQ(n.polarization, 1);
        EXPECT_EQ(n.climate, 5);
        EXPECT_EQ(n.topology, 256);
        EXPECT_FLOAT_EQ(n.situationPercent, 70);
    }
    for (int n = 1; n <= 25; ++n)
        for (int u = 1; u <= 50; ++u) {
            EXPECT_EQ(s.membership(n, u), 0);
            EXPECT_EQ(s.systemNumber(n, u), 1);
        }
}

TEST_F(NetworkModel, ReDimReplacesEverythingOfThePreviousTables) {
    ReDimNetwork(2, 10, 10);
    state().units[3].name.set(QStringLiteral("Hill"));
    state().unitExtras[3].description = QStringLiteral("old");
    state().membership(2, 3) = 0x81;
    ReDimNetwork(3, 12, 11);
    EXPECT_EQ(state().units[3].name.trimmed(), QStringLiteral("Unit    3"));
    EXPECT_TRUE(state().unitExtras[3].description.isEmpty());
    EXPECT_EQ(state().membership(2, 3), 0);
    EXPECT_EQ(state().membership.nets(), 3);
    EXPECT_EQ(state().systemExtras.count(), 11);
    EXPECT_EQ(state().additionalLossPercent.count(), 3);
}

TEST_F(NetworkModel, IndexZeroIsReservedAndOtherIndicesOutsideAreErrors) {
    ReDimNetwork(2, 10, 10);
    EXPECT_NO_THROW(state().units[0]);
    EXPECT_NO_THROW(state().membership(0, 10));
    EXPECT_THROW(state().units[11], std::out_of_range);
    EXPECT_THROW(state().systems[-1], std::out_of_range);
    EXPECT_THROW(state().membership(3, 1), std::out_of_range);
    EXPECT_EQ(state().units.at(11), nullptr);
    EXPECT_FALSE(state().units.contains(0));
}

TEST_F(NetworkModel, NetByUnitTablesRunWithTheNetFastest) {
    ReDimNetwork(3, 10, 10);
    // (n, u) is followed by (n + 1, u).
    EXPECT_EQ(&state().systemNumber(2, 5) + 1, &state().systemNumber(3, 5));
}

TEST_F(NetworkModel, SetNetDefaultsKeepsNameAndRebroadcastsAndIgnoresOutside) {
    ReDimNetwork(2, 10, 10);
    NetRecord& n = state().nets[2];
    n.minFrequency_MHz = 400;
    n.topology = 1;
    n.maxRebroadcasts = 3;
    n.name.set(QStringLiteral("Fire"));
    state().additionalLossPercent[2] = 40;
    SetNetDefaults(2);
    EXPECT_FLOAT_EQ(n.minFrequency_MHz, 144);
    EXPECT_EQ(n.topology, 256);
    EXPECT_EQ(n.maxRebroadcasts, 3);
    EXPECT_EQ(n.name.trimmed(), QStringLiteral("Fire"));
    EXPECT_EQ(state().additionalLossPercent[2], 40);
    state().nets[1].minFrequency_MHz = 50;
    SetNetDefaults(3);
    SetNetDefaults(0);
    EXPECT_FLOAT_EQ(state().nets[1].minFrequency_MHz, 50);
}

// A name keeps every character; its file bytes are the code page's, "?"
// for a character the code page lacks.
TEST_F(NetworkModel, FixedTextPadsCutsAndConvertsToTheCodePage) {
    FixedText<20> name(QStringLiteral("Mont-Royal é"));
    EXPECT_EQ(name.text().size(), 20);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Mont-Royal é"));
    EXPECT_EQ(static_cast<unsigned char>(name.bytes()[11]), 0xE9);
    name.set(QStringLiteral("a name far longer than twenty characters"));
    EXPECT_EQ(name.text(), QStringLiteral("a name far longer th"));
    name.set(QStringLiteral("日本"));
    EXPECT_EQ(name.trimmed(), QStringLiteral("日本"));
    EXPECT_FALSE(name.fitsCodePage());
    EXPECT_EQ(QByteArray(name.bytes().data(), 4), QByteArray("??  "));
    // Never cut inside a character of two UTF-16 units.
    name.set(QString(19, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x93\xA1"));
    EXPECT_EQ(name.trimmed(), QString(19, QLatin1Char('a')));
    name.setBytes("Caf\xE9", 4);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Café"));
    EXPECT_TRUE(name.fitsCodePage());
}

TEST_F(NetworkModel, FreshUnitShowsIconOne) {
    ReDimNetwork(1, 10, 10);
    EXPECT_EQ(GetUnitIcon(1), 1);
    EXPECT_EQ(GetUnitIcon(11), 0);
}

class IconRoundTrip : public networktest::FreshNetwork, public ::testing::WithParamInterface<int> {};

TEST_P(IconRoundTrip, SetThenGetGivesTheSameNumber) {
    ReDimNetwork(1, 10, 10);
    SetUnitIcon(3, static_cast<std::int16_t>(GetParam()));
    EXPECT_EQ(GetUnitIcon(3), GetParam());
    EXPECT_EQ(state().units[3].flags & 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconRoundTrip,
                         ::testing::Values(0, 1, 255, 256, 257, 511, 512, 768, 769, 1023));

TEST_F(NetworkModel, SetUnitIconKeepsADisabledUnitDisabledAndClearsOtherBits) {
    ReDimNetwork(1, 10, 10);
    state().units[2].flags = 0x40;   // disabled, a stray bit
    SetUnitIcon(2, 600);
    EXPECT_EQ(state().units[2].flags, 2 * 2);   // bank 2, not enabled
    EXPECT_EQ(GetUnitIcon(2), 600);
    SetUnitIcon(2, 1024);   // outside the range: nothing changes
    SetUnitIcon(2, -1);
    EXPECT_EQ(GetUnitIcon(2), 600);
}

TEST_F(NetworkModel, FlagsMinusOneFromOldFilesBecomeOne) {
    ReDimNetwork(1, 10, 10);
    state().units[4].flags = -1;
    state().unitExtras[4].iconByte = 9;
    EXPECT_EQ(GetUnitIcon(4), 10);
    EXPECT_EQ(state().units[4].flags, 1);
}

TEST_F(NetworkModel, UnitAntennaHeightTakesOverrideOrSystemHeight) {
    ReDimNetwork(2, 10, 10);
    state().systems[3].antennaHeight_m = 12;
    state().systemNumber(1, 5) = 3;
    EXPECT_FLOAT_EQ(UnitAntennaHeight(1, 5), 12);
    state().antennaHeight_m(1, 5) = 7.5f;
    EXPECT_FLOAT_EQ(UnitAntennaHeight(1, 5), 7.5f);
    state().antennaHeight_m(1, 5) = -3;
    EXPECT_FLOAT_EQ(UnitAntennaHeight(1, 5), -3);
    EXPECT_EQ(UnitAntennaHeight(0, 5), 0);
    EXPECT_EQ(UnitAntennaHeight(1, 0), 0);
    EXPECT_EQ(UnitAntennaHeight(3, 5), 0);
    state().antennaHeight_m(1, 5) = 0;
    state().systemNumber(1, 5) = 99;   // a system outside the table
    EXPECT_EQ(UnitAntennaHeight(1, 5), 0);
}

struct LossCase {
    const char* name;
    float loss_dB, height_m, perMetre_dB, override_m, expected_dB;
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class LineLoss : public networktest::FreshNetwork, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LineLoss, FollowsTheAntennaHeightNeverBelowZero) {
    const LossCase& c = GetParam();
    ReDimNetwork(1, 10, 10);
    state().systems[2].lineLoss_dB = c.loss_dB;
    state().systems[2].antennaHeight_m = c.height_m;
    state().systemExtras[2].supplementalLoss_dBpm = c.perMetre_dB;
    state().systemNumber(1, 1) = 2;
    state().antennaHeight_m(1, 1) = c.override_m;
    EXPECT_NEAR(UnitLineLoss(1, 1), c.expected_dB, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineLoss,
                         ::testing::Values(LossCase{"no_override", 2, 10, 0.1f, 0, 2},
                                           LossCase{"higher", 2, 10, 0.1f, 30, 4},
                                           LossCase{"lower", 2, 10, 0.1f, 5, 1.5f},
                                           LossCase{"not_below_zero", 0.5f, 10, 0.1f, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkModel, UnitLineLossOutsideTheTablesGivesTheValueReached) {
    ReDimNetwork(1, 10, 10);
    EXPECT_EQ(UnitLineLoss(2, 1), 0);
    state().systemNumber(1, 1) = 50;
    EXPECT_EQ(UnitLineLoss(1, 1), 0);
}

TEST_F(NetworkModel, DescriptionTextPerMode) {
    ReDimNetwork(1, 10, 10);
    state().unitExtras[1].description = QStringLiteral("  a\r\nb\tc \"q\"  ");
    EXPECT_EQ(UnitDescriptionText(1, DescriptionMode::TextFileQuoted), QStringLiteral("\"a\\nbc \"\"q\"\"\""));
    EXPECT_EQ(UnitDescriptionText(1, DescriptionMode::TabSeparated), QStringLiteral("a\\nbc \"q\""));
    EXPECT_EQ(UnitDescriptionText(1, DescriptionMode::Kml), QStringLiteral("a\r\nbc \"q\""));
    EXPECT_EQ(CsvQuote(QStringLiteral("  x  ")), QStringLiteral("\"x\""));
    EXPECT_EQ(CsvQuote(QString()), QStringLiteral("\"\""));
}

struct RoleCase {
    std::int16_t topology;
    const char* name;
    const char* role0;
    const char* role1;
    const char* role2;
};

TEST_F(NetworkModel, RoleNamesPerTopology) {
    const RoleCase cases[] = {{0, "Voice", "Command", "Subordinate", "Rebroadcast"},
                              {1, "Star", "Master", "Slave", ""},
                              {2, "Cluster", "Node", "Terminal", ""},
                              {7, "Cluster", "Node", "Terminal", ""}};
    for (const RoleCase& c : cases) {
        state().CurrentTopology = c.topology;
        EXPECT_EQ(NetRoleNames(), QLatin1String(c.name));
        EXPECT_EQ(state().RoleNames[0], QLatin1String(c.role0));
        EXPECT_EQ(state().RoleNames[1], QLatin1String(c.role1));
        EXPECT_EQ(state().RoleNames[2], QLatin1String(c.role2));
    }
}

// The one check every entry path of a position uses: its edges are in,
// anything beyond them, NaN and the infinities out, first field named.
TEST(UnitPositionCheck, EdgesInBeyondOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double lat, lon, elev;
        const char* fault;   // "" when taken
    } cases[] = {
        {90, 180, 9000, ""},
        {-90, -180, -500, ""},
        {0, 0, 0, ""},
        {-122.4, 37.7, 10, "latitude -122.4 lies outside -90..90 degrees"},
        {90.001, 0, 0, "latitude 90.001 lies outside"},
        {45, 180.5, 0, "longitude 180.5 lies outside -180..180 degrees"},
        {45, 7, 9000.5, "elevation 9000.5 lies outside -500..9000 m"},
        {45, 7, -501, "elevation -501 lies outside"},
        {1e39, 7, 0, "latitude 1e+39 lies outside"},
        {45, 7, 1e11, "elevation 1e+11 lies outside"},
        {nan, 7, 0, "latitude is not a number"},
        {45, -inf, 0, "longitude is infinite"},
        {200, 300, 1e11, "latitude 200"},   // the first field is named
    };
    for (const auto& c : cases) {
        const std::optional<PositionFault> fault = CheckUnitPosition(c.lat, c.lon, c.elev);
        if (*c.fault == '\0') {
            EXPECT_FALSE(fault) << c.lat << " " << c.lon << " " << c.elev;
            continue;
        }
        ASSERT_TRUE(fault) << c.fault;
        EXPECT_TRUE(PositionFaultText(*fault).startsWith(QLatin1String(c.fault))) << PositionFaultText(*fault).toStdString();
    }
    // A move that keeps the elevation checks the position only.
    EXPECT_FALSE(CheckUnitPosition(45.0, 7.0, std::nullopt));
    EXPECT_TRUE(IsValidUnitPosition(45, 7));
    EXPECT_FALSE(IsValidUnitElevation(1e11));
}

} // namespace
