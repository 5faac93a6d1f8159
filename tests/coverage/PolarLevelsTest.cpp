// The level of every sample of a polar radial, computed with one
// Longley-Rice call over the whole radial, equals the level from a separate
// call on the sub-profile up to that sample: G - loss(0..j) + g(j). The map
// is extracted from SRTM tiles that GDAL wrote: a ridge over rough ground.
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaPattern.h"
#include "core/ProgramSettings.h"
#include "core/UserMessages.h"
#include "coverage/PolarGeometry.h"
#include "coverage/PolarRadials.h"
#include "link/LinkParameters.h"
#include "link/ProfileElevationAngle.h"
#include "platform/ProgramFolder.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapExtraction.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace linktest;
using namespace coverage;
namespace field = vltdlx32::field;

namespace {

constexpr int kTileLat = 45;
constexpr int kTileLon = 7;

// A ridge running north-east over ground made rough by a fixed hash.
int ridgeAndRoughness(int c, int r) {
    const double across = (c - r) / 90.0;
    const double ridge = 700 * std::exp(-across * across);
    const unsigned h = unsigned(c) * 73856093u ^ unsigned(r) * 19349663u;
    return int(200 + ridge + double(h % 61) - 30);
}

class PolarLevels : public LinkTest {
protected:
    QTemporaryDir tiles;
    std::unique_ptr<testsupport::MessageCapture> messages;

    void SetUp() override {
        LinkTest::SetUp();
        REQUIRE_TOOL("gdal_translate");
        messages = std::make_unique<testsupport::MessageCapture>(MsgResult::Ignore);
        terraintest::MapFromTile m;
        m.tilesFolder = tiles.path();
        m.tileLat = kTileLat;
        m.tileLon = kTileLon;
        m.post = ridgeAndRoughness;
        m.lat = 45.5f;
        m.lon = 7.5f;
        m.size_km = 30;
        m.side = 241;
        const QString failed = terraintest::MakeMapFromTile(m);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        // A repeater and a handheld in net 1.
        network::NetworkState& s = network::state();
        placeUnit(1, 45.5, 7.5, 650);
        placeUnit(2, 45.45, 7.45, 200);
        join(1, 1, 0, 1);
        join(1, 2, 0, 2);
        s.systems[1].antennaHeight_m = 15;
        s.systems[1].txPower_W = 25;
        s.systems[2].antennaHeight_m = 1.5f;
        s.systems[2].txPower_W = 5;
        s.nets[1].minFrequency_MHz = 430;
        s.nets[1].maxFrequency_MHz = 440;

        // A directional pattern: 0 dB at boresight down to -20 dB behind;
        // the vertical cut falls 0.3 dB per degree off the horizon.
        programSettings().coverage.AntennaFolder = tiles.path();
        QByteArray ant;
        for (int a = 0; a < 360; ++a) ant += QByteArray::number(-10 * (1 - std::cos(a * M_PI / 180)), 'f', 2) + "\r\n";
        for (int v = 0; v < 360; ++v) {
            const int off = std::abs(((v - 90 + 540) % 360) - 180);
            ant += QByteArray::number(-0.3 * off, 'f', 2) + "\r\n";
        }
        testsupport::WriteFile(tiles.filePath(QStringLiteral("yagi.ant")), ant);
        ClearAntennaPatternCache();
    }
    void TearDown() override {
        terraintest::CloseElevationReaders();
        ClearAntennaPatternCache();
        messages.reset();
        LinkTest::TearDown();
    }
};

TEST_F(PolarLevels, EachSampleEqualsASeparateCallOnItsSubProfile) {
    ASSERT_TRUE(radiolink::SetLinkParameters(1, 2, 1));
    const terrain::MapState& map = terrain::state();
    const int W = map.elevationGrid.lastColumn();
    const int H = map.elevationGrid.lastRow();
    const float x0 = 120, y0 = 120;
    const PolarSampling sampling = PolarSamplingFor(x0, y0, W, H, map.mapHeader.size, 12, 157);
    ASSERT_EQ(sampling.samples, 96);   // 12 km at 125 m a cell: one sample a cell

    PolarRadialInput in;
    in.x0_px = x0;
    in.y0_px = y0;
    in.lastRow = H;
    in.samples = sampling.samples;
    in.step_px = sampling.step_px;
    in.spacing_m = sampling.spacing_m;
    in.centreGround_m = network::state().units[1].elevation_m;
    in.txHeight_m = vltdlx32::getField(link().propagationRecord, field::txHeight_m);
    in.rxHeight_m = vltdlx32::getField(link().propagationRecord, field::rxHeight_m);
    in.earthRadius_m = radiolink::ProfileEarthRadius_m();
    in.gain_dB = float(link().linkSummary.NominalGainForward);
    in.slot = LoadAntennaPattern(QStringLiteral("yagi.ant"));
    ASSERT_NE(in.slot, 0);
    in.antennaAzimuth_deg = 30;
    in.antennaTilt_deg = -2;
    QString reason;
    ASSERT_TRUE(radiolink::PrepareLongleyRiceCall(1, 0, in.call, reason)) << qPrintable(reason);

    radiolink::PathProfile scratch;
    int checked = 0;
    for (float azimuth : {0.0f, 77.5f, 200.0f, 333.0f}) {
        const RadialLevels levels = ComputePolarRadial(in, azimuth, scratch);
        ASSERT_FALSE(levels.propagationFailed) << qPrintable(levels.failure);
        ASSERT_EQ(levels.count, sampling.samples) << azimuth;
        const radiolink::PathProfile radial = scratch;
        for (int j : {1, 2, 17, levels.count / 2, levels.count - 1, levels.count}) {
            // The same terrain, cut at sample j, through the program's one
            // link computation.
            link().pathProfile = radial;
            link().pathProfile.elevations[1] = j;
            radiolink::ComputeLinkLoss(1, 2, 1, 1);
            const double loss_dB = vltdlx32::getField(link().propagationRecord, field::totalLoss_dB);
            const double e_deg = radiolink::GetProfileElevationAngle(std::int16_t(j), false);
            const double g_dB = GetAntennaGain(azimuth, float(e_deg), 30, -2, in.slot);
            const double separate_dB = in.gain_dB - loss_dB + g_dB;
            EXPECT_NEAR(levels.level_dB[std::size_t(j)], separate_dB, 0.01) << "azimuth " << azimuth << " sample " << j;
            ++checked;
        }
        // The pattern matters here: toward 200 degrees the antenna looks away.
        if (azimuth == 200.0f) {
            const double e_deg = radiolink::ProfileElevationAngle(radial, in.txHeight_m, in.rxHeight_m, 10, false,
                                                               in.earthRadius_m);
            EXPECT_LT(GetAntennaGain(azimuth, float(e_deg), 30, -2, in.slot), -15);
        }
    }
    EXPECT_EQ(checked, 24);
}

TEST_F(PolarLevels, ARadialEndsAtTheMapEdge) {
    ASSERT_TRUE(radiolink::SetLinkParameters(1, 2, 1));
    const terrain::MapState& map = terrain::state();
    PolarRadialInput in;
    in.x0_px = 230;   // 10 cells from the east edge
    in.y0_px = 120;
    in.lastRow = map.elevationGrid.lastRow();
    in.samples = 50;
    in.step_px = 1;
    in.spacing_m = 125;
    QString reason;
    ASSERT_TRUE(radiolink::PrepareLongleyRiceCall(1, 0, in.call, reason));
    radiolink::PathProfile scratch;
    EXPECT_EQ(ComputePolarRadial(in, 90, scratch).count, 10);
    EXPECT_EQ(ComputePolarRadial(in, 270, scratch).count, 50);
    in.x0_px = 240;
    EXPECT_EQ(ComputePolarRadial(in, 90, scratch).count, 0);
}

} // namespace
