// Every coverage engine reads the map's ground as the radio link window
// does. The map is extracted from an SRTM tile that GDAL wrote, saved and
// opened again through its .map file, under each fill elevation the user may
// choose for ground no source covered; the tile holds real sea at 0 m, one
// void post, a run of them across the path, or a void under the centre unit.
// For every place along a path east of the centre, the polar radial's sample,
// the combined plot's block link, the interference plot's verdict and the
// Fresnel ray's cell give what the radio link window gives for a mobile
// standing there: the same loss over the same bridged ground, or nothing
// (unpainted) where the window refuses the link.
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaPattern.h"
#include "coordinates/GeoTransforms.h"
#include "core/UserMessages.h"
#include "coverage/BlockLink.h"
#include "coverage/CoverageFrame.h"
#include "coverage/FresnelRays.h"
#include "coverage/InterferenceBlocks.h"
#include "coverage/InterferenceJudgement.h"
#include "coverage/PolarRadials.h"
#include "link/LinkParameters.h"
#include "link/ProfileElevationAngle.h"
#include "link/ProfileVoids.h"
#include "pictures/PixelArray.h"
#include "terrain/ElevationSampler.h"
#include "terrain/MapExtraction.h"
#include "terrain/MapFile.h"
#include "terrain/MapGridLookup.h"
#include "terrain/SrtmTiles.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"
#include "terrain/RawCellReaders.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace linktest;
using namespace coverage;
namespace field = vltdlx32::field;

namespace {

constexpr int kTileLat = 45;
constexpr int kTileLon = 7;
constexpr int kSide = 121;          // map cells a side: 100 m apart
constexpr float kSize_km = 12;
constexpr int kCentre = 60;         // the centre unit's column and row
constexpr int kVoid = -32768;
// Where the units stand off their cells: a hundredth of a cell north-east,
// more than the single precision of a position, so that the window reads
// the same cells around a place as the engines read at the cell itself.
constexpr double kOffset = 0.01;

// Posts of the tile: column c from the west, row r from the north, 3" apart.
// The map's centre (45.5 N, 7.5 E) is post (600, 600); a map cell spans
// about 1.5 posts east-west.
int rollingGround(int c, int r) { return int(300 + 40 * std::sin(c * 0.05) + 30 * std::cos(r * 0.07)); }

enum class Ground { SeaAtZero, OneVoidPost, VoidRun, UnitOnVoid };

int postOf(Ground g, int c, int r) {
    switch (g) {
    case Ground::SeaAtZero:
        // A bay of real sea level 2 to 4 km east of the centre.
        if (c >= 630 && c <= 660) return 0;
        break;
    case Ground::OneVoidPost:
        if (c == 640 && r == 600) return kVoid;
        break;
    case Ground::VoidRun:
        if (c >= 630 && c <= 645) return kVoid;
        break;
    case Ground::UnitOnVoid:
        if (std::abs(c - 600) <= 4 && std::abs(r - 600) <= 4) return kVoid;
        break;
    }
    return rollingGround(c, r);
}

struct Case {
    std::int16_t fill;
    Ground ground;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const char* grounds[] = {"SeaAtZero", "OneVoidPost", "VoidRun", "UnitOnVoid"};
    const std::int16_t f = info.param.fill;
    const std::string fill = f < 0 ? "Minus" + std::to_string(-f) : std::to_string(f);
    return std::string(grounds[int(info.param.ground)]) + "Fill" + fill;
}

// What the radio link window gives for the link from unit 1 to a mobile
// (unit 2) standing at a place: nothing when it refuses, else its loss and
// its profile.
struct WindowAnswer {
    bool refused = true;
    double loss_dB = 0;
    std::vector<double> ground_m;
};

class GroundRoads : public LinkTest, public ::testing::WithParamInterface<Case> {
protected:
    QTemporaryDir tiles;
    std::unique_ptr<testsupport::MessageCapture> messages;
    MapGridGeometry geometry;

    void SetUp() override {
        LinkTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        const Ground g = GetParam().ground;
        terraintest::MapFromTile m;
        m.tilesFolder = tiles.path();
        m.tileLat = kTileLat;
        m.tileLon = kTileLon;
        m.post = [g](int c, int r) { return postOf(g, c, r); };
        m.fill = GetParam().fill;
        m.lat = 45.5f;
        m.lon = 7.5f;
        m.size_km = kSize_km;
        m.side = kSide;
        // The map as the user has it: saved, and opened again.
        m.mapPath = dir.filePath(QStringLiteral("Côte sud %1.map").arg(GetParam().fill));
        const QString failed = terraintest::MakeMapFromTile(m);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        const std::optional<MapGridGeometry> g2 = CurrentMapGridGeometry();
        ASSERT_TRUE(g2);
        geometry = *g2;
        ASSERT_EQ(geometry.lastColumn, kSide - 1);

        // A repeater, a handheld and an interferer in net 1, omni antennas.
        network::NetworkState& s = network::state();
        s.systems[1].antennaHeight_m = 15;
        s.systems[1].txPower_W = 25;
        s.systems[2].antennaHeight_m = 2;
        s.systems[2].txPower_W = 5;
        s.nets[1].minFrequency_MHz = 430;
        s.nets[1].maxFrequency_MHz = 440;
        placeAt(1, kCentre, kCentre);
        placeAt(3, kCentre - 30, kCentre + 20);
        placeAt(2, kCentre + 10, kCentre);
        s.units[1].name.set(QStringLiteral("Relais Crêt"));
        s.units[3].name.set(QStringLiteral("Brouilleur"));
        join(1, 1, 0, 1);
        join(1, 2, 0, 2);
        join(1, 3, 0, 1);
        for (int u = 1; u <= 3; ++u) s.units[u].flags = network::kUnitEnabled;
        link().linkPair = radiolink::LinkPair{1, 2, 1};
    }
    void TearDown() override {
        terraintest::CloseElevationReaders();
        messages.reset();
        LinkTest::TearDown();
    }

    // The place of grid position (column + kOffset, row + kOffset).
    void placeOf(double column, double row, float& lon, float& lat) const {
        const double fc = (column + kOffset) / geometry.lastColumn;
        const double fr = (row + kOffset) / geometry.lastRow;
        lon = float(geometry.lon1_deg + fc * (double(geometry.lon3_deg) - geometry.lon1_deg));
        lat = float(geometry.lat3_deg + fr * (double(geometry.lat1_deg) - geometry.lat3_deg));
    }
    // Unit u stands there on the ground the map gives (0 where it gives none).
    void placeAt(int u, double column, double row) {
        network::UnitRecord& unit = network::state().units[u];
        placeOf(column, row, unit.longitude_deg, unit.latitude_deg);
        unit.elevation_m = GroundElevationAt(unit.longitude_deg, unit.latitude_deg).value_or(0.0f);
    }
    static void moveTo(int u, float lon, float lat) {
        network::UnitRecord& unit = network::state().units[u];
        unit.longitude_deg = lon;
        unit.latitude_deg = lat;
        unit.elevation_m = GroundElevationAt(lon, lat).value_or(0.0f);
    }

    // The window's road for unit `tx` toward the mobile where it stands:
    // its refusal first, then its profile and its loss.
    static WindowAnswer window(std::int16_t tx) {
        WindowAnswer a;
        if (!radiolink::LinkEndsWithoutGround(tx, 2).isEmpty()) return a;
        const int n = radiolink::BuildLinkProfile(tx, 2, 1);
        if (n <= 0) return a;
        radiolink::ComputeLinkLoss(tx, 2, 1, 1);
        a.refused = false;
        a.loss_dB = vltdlx32::getField(link().propagationRecord, field::totalLoss_dB);
        for (int i = 0; i <= n; ++i) a.ground_m.push_back(link().pathProfile.elevation_m(i));
        return a;
    }

    bool centreOnGround() const { return GetParam().ground != Ground::UnitOnVoid; }
};

TEST_P(GroundRoads, TheMapKnowsRealSeaFromCellsWithoutData) {
    // Real sea at 0 m stays ground under every fill, 0 included; every void
    // post leaves cells without ground, whatever they hold.
    const terrain::ElevationSampler sampler;
    int withoutGround = 0, seaCells = 0;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const bool ground = sampler.holdsGround(float(c), float(r));
            withoutGround += ground ? 0 : 1;
            // The sampler and the window's rule agree cell by cell.
            EXPECT_EQ(ground, GridCellsHoldGround(float(c), float(r))) << c << "," << r;
            if (ground && terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) == 0) ++seaCells;
        }
    if (GetParam().ground == Ground::SeaAtZero) {
        EXPECT_EQ(withoutGround, 0);
        EXPECT_GT(seaCells, 100);
    } else {
        EXPECT_GT(withoutGround, 0);
    }
}

TEST_P(GroundRoads, EveryEngineGivesTheWindowsLossOrLeavesThePlaceAsItRefuses) {
    ASSERT_TRUE(radiolink::SetLinkParameters(1, 2, 1));
    const bool centreGround = centreOnGround();
    EXPECT_EQ(UnitWithoutGroundReason(1).isEmpty(), centreGround) << UnitWithoutGroundReason(1).toStdString();

    // The polar radial east from the centre: sample j on column 60 + j.
    const int H = geometry.lastRow;
    PolarRadialInput in;
    in.x0_px = kCentre;
    in.y0_px = float(H - kCentre);
    in.lastRow = H;
    in.samples = kSide - 1 - kCentre;
    in.step_px = 1;
    in.spacing_m = double(kSize_km) * 1000.0 / H;
    in.centreGround_m = network::state().units[1].elevation_m;
    in.txHeight_m = vltdlx32::getField(link().propagationRecord, field::txHeight_m);
    in.rxHeight_m = vltdlx32::getField(link().propagationRecord, field::rxHeight_m);
    in.earthRadius_m = radiolink::ProfileEarthRadius_m();
    in.gain_dB = 0;   // the level is then minus the loss: omni antennas
    QString reason;
    ASSERT_TRUE(radiolink::PrepareLongleyRiceCall(1, 0, in.call, reason)) << qPrintable(reason);
    radiolink::PathProfile radialProfile;
    const RadialLevels radial = ComputePolarRadial(in, 90, radialProfile);
    ASSERT_EQ(radial.count, in.samples);
    for (int j = 0; j <= radial.count; ++j)
        EXPECT_FALSE(radiolink::IsVoidElevation(radialProfile.elevation_m(j))) << "sample " << j;

    // The block link of the combined plot from the centre.
    ASSERT_TRUE(PrepareBlockLinks());
    radiolink::ExtractGridProfile(1, 2);
    ASSERT_TRUE(radiolink::SetLinkParameters(1, 2, 1));
    const UnitLinkSetup centre = TakeUnitLinkSetup(1, 1, 0, 0, 0, -1);
    EXPECT_EQ(centre.onGround, centreGround);
    BlockWorkspace workspace;

    int compared = 0, refused = 0;
    // The last sample lies on the east edge, where a place a hundredth of a
    // cell further east is off the map.
    for (int j = 2; j < radial.count; ++j) {
        SCOPED_TRACE(testing::Message() << "sample " << j);
        float lon = 0, lat = 0;
        placeOf(kCentre + j, kCentre, lon, lat);
        moveTo(2, lon, lat);
        const WindowAnswer w = window(1);
        const BlockLinkResult block = ComputeBlockLink(centre, lon, lat, workspace);
        if (w.refused) {
            ++refused;
            if (centreGround) {
                EXPECT_TRUE(radial.withoutGroundAt(j));
            }
            EXPECT_EQ(block.outcome, centreGround ? BlockLinkOutcome::NoGround : BlockLinkOutcome::NoProfile);
            continue;
        }
        ++compared;
        ASSERT_FALSE(radial.withoutGroundAt(j));
        // The samples stand on their cells, the window's points a hundredth
        // of a cell off them: across a steep shore that is metres of
        // ground, and the loss may differ by up to a decibel past it.
        double offsetGround_m = 0;
        for (int i = 1; i <= j && i < int(w.ground_m.size()); ++i) {
            const double apart_m = std::abs(radialProfile.elevation_m(i) - w.ground_m[std::size_t(i)]);
            offsetGround_m = std::max(offsetGround_m, apart_m);
        }
        EXPECT_NEAR(-radial.level_dB[std::size_t(j)], w.loss_dB, offsetGround_m > 0.5 ? 1.5 : 0.25);
        ASSERT_EQ(block.outcome, BlockLinkOutcome::Computed);
        EXPECT_NEAR(block.totalLoss_dB, w.loss_dB, 0.25);
        // The same ground under the block link as in the window, point by
        // point: no void and no filled cell reached the loss.
        ASSERT_EQ(workspace.profile.intervals(), int(w.ground_m.size()) - 1);
        for (int i = 1; i < workspace.profile.intervals(); ++i)
            ASSERT_NEAR(workspace.profile.elevation_m(i), w.ground_m[std::size_t(i)], 0.5) << "point " << i;
    }
    if (centreGround) {
        int unpainted = 0;
        for (int j = 2; j < radial.count; ++j) unpainted += radial.withoutGroundAt(j) ? 1 : 0;
        EXPECT_EQ(unpainted, refused);
    }
    switch (GetParam().ground) {
    case Ground::SeaAtZero: EXPECT_EQ(refused, 0); break;
    case Ground::OneVoidPost:
    case Ground::VoidRun:
        EXPECT_GT(refused, 0);
        EXPECT_GT(compared, refused);   // the places beyond the voids are painted
        break;
    case Ground::UnitOnVoid: EXPECT_EQ(compared, 0); break;
    }
}

TEST_P(GroundRoads, TheInterferencePlotJudgesOnlyLinksTheWindowGives) {
    // Wanted: the centre; interferer: unit 3 to the south-west. Blocks of
    // one pixel over the picture of the map, the row through the centre.
    const std::int16_t tx[2] = {1, 3};
    InterferenceBlocks blocks;
    ASSERT_TRUE(PrepareBlockLinks());
    for (int i = 0; i < 2; ++i) {
        radiolink::ExtractGridProfile(tx[i], 2);
        ASSERT_TRUE(radiolink::SetLinkParameters(tx[i], 2, 1));
        blocks.transmitters[std::size_t(i)].nominalGain_dB = float(link().linkSummary.NominalGainForward);
        blocks.transmitters[std::size_t(i)].link = TakeUnitLinkSetup(tx[i], 1, 0, 0, 0, -1);
    }
    blocks.test.lowMargin_dB = -200;   // every signal is enough: the S/I decides
    blocks.test.minimumSI_dB = 3;
    const terrain::MapCorners& k = terrain::state().mapCorners;
    PictureGeoRef& p = blocks.picture;
    p.Pictype = 1;
    p.lon1 = k.lon1;
    p.lat1 = k.lat1;
    p.lon2 = k.lon2;
    p.lat2 = k.lat2;
    p.lon3 = k.lon3;
    p.lat3 = k.lat3;
    p.lon4 = k.lon4;
    p.lat4 = k.lat4;
    p.ScaleWidth = kSide;
    p.ScaleHeight = kSide;
    blocks.blockSize_px = 1;
    blocks.lastColumn = kSide - 1;
    // The row whose block centres fall about 61 rows north of the south
    // edge, well inside cells: the window and the blocks read the same
    // cells around each place.
    const int r = kSide - 2 - kCentre;
    BlockWorkspace workspace;
    const VerdictRow row = ComputeInterferenceRow(blocks, r, workspace);

    int refused = 0, judged = 0;
    for (int c = kCentre + 2; c < kSide; ++c) {
        SCOPED_TRACE(testing::Message() << "block " << c);
        float lon = 0, lat = 0;
        // A block whose centre lies beyond the picture is not computed.
        if (!PictureToGeo(p, float(c + 0.5), float(r + 0.5), lon, lat)) {
            EXPECT_EQ(row[std::size_t(c)], BlockVerdict::Unpainted);
            continue;
        }
        moveTo(2, lon, lat);
        std::optional<TransmitterAtBlock> at[2];
        bool anyRefused = false;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(radiolink::SetLinkParameters(tx[i], 2, 1));
            const double gain_dB = link().linkSummary.NominalGainForward;
            const WindowAnswer w = window(tx[i]);
            if (w.refused) {
                anyRefused = true;
                continue;
            }
            at[i] = TransmitterAtBlock{float(gain_dB - w.loss_dB), 0};
        }
        if (anyRefused) {
            ++refused;
            EXPECT_EQ(row[std::size_t(c)], BlockVerdict::Unpainted);
            continue;
        }
        ++judged;
        // Within rounding of the levels: a block right at the S/I line may
        // fall either way.
        const double si = at[0]->level_dB - at[1]->level_dB;
        if (std::abs(si - blocks.test.minimumSI_dB) > 0.5) {
            EXPECT_EQ(row[std::size_t(c)], JudgeInterferenceBlock(blocks.test, at[0], at[1]));
        }
    }
    if (!centreOnGround()) {
        EXPECT_EQ(judged, 0);
    } else {
        EXPECT_EQ(workspace.blocksWithoutGround, refused);
        EXPECT_EQ(refused == 0, GetParam().ground == Ground::SeaAtZero);
        EXPECT_GT(judged, 0);
    }
}

TEST_P(GroundRoads, TheFresnelRayJudgesOverTheWindowsGround) {
    if (!centreOnGround()) {
        // The plot refuses a centre without ground before any ray.
        EXPECT_EQ(UnitWithoutGroundReason(1), QStringLiteral("the map has no data there"));
        return;
    }
    const int W = geometry.lastColumn, H = geometry.lastRow;
    const terrain::ElevationSampler sampler;
    FresnelRayInputs in;
    in.lastColumn = W;
    in.lastRow = H;
    in.centreX = kCentre;
    in.centreY = H - kCentre;
    in.transmitterTop_m = double(network::state().units[1].elevation_m) + 15;
    in.receiverHeight_m = 2;
    in.frequency_GHz = 0.435;
    in.cellSize_km = double(kSize_km) / H;
    in.elevation = [&sampler](float column, float row) {
        float e = 0;
        std::uint8_t cls = 0;
        sampler.sample(column, row, e, cls);
        return e;
    };
    in.holdsGround = [&sampler](float column, float row) { return sampler.holdsGround(column, row); };
    FresnelRays rays(in);
    PixelArray pixels;
    pixels.redim(W + 1, H + 1);
    rays.walkRay(pixels, W, H - kCentre);

    // The window's ground along the ray, bridged as it bridges, walked by
    // the same ray: the clearance of every cell on ground is the same.
    float lon = 0, lat = 0;
    placeOf(W - 1, kCentre, lon, lat);
    moveTo(2, lon, lat);
    const WindowAnswer whole = window(1);
    ASSERT_FALSE(whole.refused);
    const int n = int(whole.ground_m.size()) - 1;
    FresnelRayInputs overWindow = in;
    overWindow.elevation = [&whole, n](float column, float) {
        return float(whole.ground_m[std::size_t(std::clamp(int(std::lround(column)) - kCentre, 0, n))]);
    };
    overWindow.holdsGround = {};
    FresnelRays reference(overWindow);
    PixelArray referencePixels;
    referencePixels.redim(W + 1, H + 1);
    reference.walkRay(referencePixels, W, H - kCentre);

    int withoutGround = 0, compared = 0;
    for (int a = 1; kCentre + a <= W; ++a) {
        SCOPED_TRACE(testing::Message() << "cell " << kCentre + a);
        const CellDecision d = rays.decision(kCentre + a + 1, H - kCentre + 1);
        if (!sampler.holdsGround(float(kCentre + a), float(kCentre))) {
            ++withoutGround;
            EXPECT_EQ(d, CellDecision::WithoutGround);
            continue;
        }
        EXPECT_NE(d, CellDecision::WithoutGround);
        if (a >= n || a < 2) continue;
        // Only the points before the cell: a stretch without ground at the
        // ray's far end stays unbridged in the walk's last profile.
        const float d_km = float(a * in.cellSize_km);
        // Within the hundredth of a cell between the two places; a void
        // taken for ground would be off by whole units.
        const double ratio = reference.worstRatio(a, d_km);
        EXPECT_NEAR(rays.worstRatio(a, d_km), ratio, 0.25 + 0.02 * std::abs(ratio));
        ++compared;
    }
    EXPECT_EQ(rays.cellsWithoutGround(), withoutGround);
    EXPECT_EQ(withoutGround == 0, GetParam().ground == Ground::SeaAtZero);
    EXPECT_GT(compared, 30);
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const std::int16_t fill : {std::int16_t(0), std::int16_t(-32768), std::int16_t(250)})
        for (const Ground g : {Ground::SeaAtZero, Ground::OneVoidPost, Ground::VoidRun, Ground::UnitOnVoid})
            cases.push_back({fill, g});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FillsAndGrounds, GroundRoads, ::testing::ValuesIn(allCases()), caseName);

} // namespace
