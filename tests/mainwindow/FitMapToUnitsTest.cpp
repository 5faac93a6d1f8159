// Edit > Fit map to units: the proposed centre and height, and the map
// properties dialog opened with them.
#include "mainwindow/FitMapToUnits.h"

#include "network/NetworkModel.h"
#include "terrain/frmMapPro.h"
#include "terrain/MapState.h"
#include "tests/core/ModalDriver.h"

#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

// One row of a test network. The defaults make a unit enabled and in net 1, so {-74, 45} in a case
// is a unit that takes part.
struct Unit {
    float lon, lat;
    bool enabled = true;
    int net = 1;   // member of this net; 0 none
};

// A network and the proposal expected from it: lon and lat are the centre, not a unit's position,
// and height is compared as text.
struct FitCase {
    std::vector<Unit> units;
    bool net1Shown = true;
    float lon, lat;
    const char* height;
};

class FitMapToUnitsTest : public ::testing::Test {
protected:
    // The C locale keeps a decimal point in locale-formatted texts, and the fresh map state drops
    // what an earlier test left. The 400 x 300 grid is needed because without a usable one there
    // is no proposal.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        terrain::state() = terrain::MapState{};
        ASSERT_TRUE(terrain::ReallocateMapGrids(400, 300));
    }
    // Builds two nets, of which only net 1 can be visible; net 2 stays hidden. Unit numbers start
    // at 1, the vector at 0. Each unit gets 0x80 in the row of its own net and 0 in the others,
    // row 0 included.
    void setNetwork(const FitCase& c) {
        network::ReDimNetwork(2, std::int16_t(c.units.size()), 1);
        network::NetworkState& n = network::state();
        n.nets[1].topology = c.net1Shown ? network::kTopologyVisible : 0;
        n.nets[2].topology = 0;
        for (int u = 1; u <= int(c.units.size()); ++u) {
            const Unit& unit = c.units[std::size_t(u - 1)];
            n.units[u].longitude_deg = unit.lon;
            n.units[u].latitude_deg = unit.lat;
            n.units[u].flags = unit.enabled ? network::kUnitEnabled : 0;
            for (int net = 0; net <= 2; ++net) n.membership(net, u) = unit.net > 0 && net == unit.net ? 0x80 : 0;
        }
    }
};

// The centre is the midpoint of the extremes: -74 and -73 give -73.5. Units of a shown net are
// preferred; without one, the other enabled units count. A single point or none still gets a
// height, 1.22.
TEST_F(FitMapToUnitsTest, ProposedCentreAndHeight) {
    const std::vector<FitCase> cases{
        {{{-74, 45}, {-73, 46}}, true, -73.5f, 45.5f, "122.24"},
        {{{-80, 45}, {-70, 45.5f}}, true, -75, 45.25f, "644.89"},
        {{{-74, 45}}, true, -74, 45, "1.22"},
        {{}, true, 0, 0, "1.22"},
        {{{0, 0, true, 1}}, true, 0, 0, "1.22"},                                   // at 0, 0: not placed
        {{{-74, 45, true, 2}, {-60, 50, true, 1}, {-10, 10, false, 1}}, true, -60, 50, "1.22"},
        {{{-74, 45, true, 2}, {-73, 46, true, 0}}, true, -73.5f, 45.5f, "122.24"},  // no unit of a shown net
        {{{-74, 45, true, 1}, {-73, 46, true, 0}}, false, -73.5f, 45.5f, "122.24"}, // its net hidden
        {{{-74, 45, false, 1}, {-73, 46, true, 1}}, true, -73, 46, "1.22"},        // disabled unit never used
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        setNetwork(cases[i]);
        const std::optional<ProposedMap> p = ProposeMapForUnits();
        ASSERT_TRUE(p) << i;
        EXPECT_FLOAT_EQ(p->centreLon_deg, cases[i].lon) << i;
        EXPECT_FLOAT_EQ(p->centreLat_deg, cases[i].lat) << i;
        EXPECT_EQ(p->heightText, QString::fromLatin1(cases[i].height)) << i;
    }
}

// The longitude span decides here: 10 degrees x cos 45.25 is 7.0401, and 299/399, the steps
// between grid points, makes it 5.2757. A ratio of 300/400 would give 5.2801, outside the
// tolerance.
TEST_F(FitMapToUnitsTest, SizeOfTheEastWestCase) {
    setNetwork({{{-80, 45}, {-70, 45.5f}}, true, 0, 0, ""});
    EXPECT_NEAR(ProposeMapForUnits()->size_deg, 5.2757, 1e-4);
}

// The allocation accepts a single column, yet no map can be proposed from it.
TEST_F(FitMapToUnitsTest, NoGridProposesNothing) {
    setNetwork({{{-74, 45}}, true, 0, 0, ""});
    ASSERT_TRUE(terrain::ReallocateMapGrids(1, 300));
    EXPECT_FALSE(ProposeMapForUnits());
}

TEST_F(FitMapToUnitsTest, MapPropertiesOpenWithTheProposal) {
    setNetwork({{{-74, 45}, {-73, 46}}, true, 0, 0, ""});
    QString lon, lat, height;
    // Set up before the command, which does not return until the dialog closes. The texts are
    // copied while the dialog exists, and reject() ends it; were it never opened, they would stay
    // empty and fail below.
    testsupport::WhenModal<terrain::frmMapPro>([&](terrain::frmMapPro* d) {
        lon = d->Text1->text();
        lat = d->Text2->text();
        height = d->Text6->text();
        d->reject();
    });
    FitMapToUnits(nullptr);
    EXPECT_EQ(lon, "-73.5");
    EXPECT_EQ(lat, "45.5");
    EXPECT_EQ(height, "122.24");
}

} // namespace
