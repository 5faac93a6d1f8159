// A directional antenna tried as a new user would: a network file whose
// sector site uses a system with a cardioid pattern and is aimed at one of
// its two neighbours, opened the way File > Open opens it. The link toward
// the aimed neighbour gains the pattern's front value, the link to the
// neighbour behind loses its back value, in the budget and in the link
// matrix; the same network with "omni.ant" is the baseline.
#include "tests/antenna/AntennaFixture.h"
#include "tests/link/LinkFixture.h"

#include "antenna/AntennaPattern.h"
#include "core/TaskControl.h"
#include "link/LinkParameters.h"
#include "link/NetworkLinks.h"
#include "link/PathProfile.h"
#include "network/BinaryNetworkFile.h"
#include "network/NetworkFiles.h"
#include "terrain/MapFile.h"
#include "terrain/MapGeometry.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QDir>

using namespace linktest;

namespace {

// The cardioid lifted by 6 dB: +6 dB ahead, -14 dB behind.
constexpr double kFront_dB = 6;
constexpr double kBack_dB = kFront_dB + antennatest::kCardioidBack_dB;
// Unit 1 (the sector site) in the middle, unit 2 east, unit 3 west.
constexpr std::int16_t kSite = 1, kEast = 2, kWest = 3;
constexpr std::int16_t kSectorSystem = 2;

class PatternNetworkFile : public LinkTest {
protected:
    antennatest::AntennaFolder antennas;
    QString savedDir;

    void SetUp() override {
        LinkTest::SetUp();
        savedDir = QDir::currentPath();
        antennas.write(QStringLiteral("cardioid6.ant"), antennatest::CardioidFile(kFront_dB));
    }
    void TearDown() override {
        QDir::setCurrent(savedDir);
        if (TaskGoesOn()) EndTask();
        LinkTest::TearDown();
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    // A flat valley floor at 200 m, 121 x 81 grid points around 7.5 E,
    // 46.5 N, saved as valley.map beside the network files.
    void saveMap() {
        terrain::MapState& map = terrain::state();
        ASSERT_TRUE(terrain::ReallocateMapGrids(121, 81));
        for (int r = 0; r < 81; ++r)
            for (int c = 0; c < 121; ++c) map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = 200;
        map.mapHeader = terrain::DefaultMapHeader();
        map.mapHeader.lon = 7.5f;
        map.mapHeader.lat = 46.5f;
        map.mapHeader.size = 20;
        terrain::ComputeMapCorners(map.mapHeader);
        ASSERT_TRUE(terrain::SaveMapFile(file(QStringLiteral("valley.map"))));
    }

    // The network as a user would set it up, saved with the antenna type
    // given for the sector system.
    void saveNetwork(const QString& path, const QString& antennaType) {
        network::ReDimNetwork(1, 3, 2);
        network::NetworkState& s = network::state();
        const struct {
            std::int16_t unit;
            const char* name;
            float lon_deg;
            std::uint8_t role;
            std::int16_t system;
        } units[] = {{kSite, "Sector site", 7.5f, 0, kSectorSystem}, {kEast, "East", 7.58f, 1, 1},
                     {kWest, "West", 7.42f, 1, 1}};
        for (const auto& u : units) {
            s.units[u.unit].name.set(QString::fromLatin1(u.name));
            s.units[u.unit].longitude_deg = u.lon_deg;
            s.units[u.unit].latitude_deg = 46.5f;
            s.units[u.unit].elevation_m = 200;
            join(1, u.unit, u.role, u.system);
        }
        s.systems[kSectorSystem] = s.systems[1];
        s.systems[kSectorSystem].name.set(QStringLiteral("Sector"));
        s.systemExtras[kSectorSystem].antennaType = antennaType;
        s.antennaAzimuth(1, kSite) = network::kAimedAtUnit + kEast;

        network::NetworkFileSettings settings;
        settings.mapFile = QStringLiteral("valley.map");
        QByteArray bytes;
        QString error;
        ASSERT_TRUE(network::EncodeNetworkFile(s, settings, bytes, error)) << error.toStdString();
        testsupport::WriteFile(path, bytes);
    }

    struct Link {
        double antennaGainForward_dBi = 0;
        double margin_dB = 0;
        std::uint8_t matrixEntry = 0;
    };
    struct Results {
        Link toEast, toWest;
    };

    // Opens the file as File > Open does, then computes the two links of the
    // sector site and the link matrix as every link computation does.
    Results open(const QString& path) {
        network::ReDimNetwork(1, 10, 1);   // something else before
        testsupport::MessageCapture messages;
        network::LoadNetwork(path);
        EXPECT_TRUE(messages.messages().empty())
            << (messages.messages().empty() ? std::string() : messages.messages()[0].text.toStdString());
        const network::NetworkState& s = network::state();
        EXPECT_EQ(s.ProjectFile, path);
        EXPECT_EQ(s.units.count(), 3);
        EXPECT_EQ(s.antennaAzimuth(1, kSite), network::kAimedAtUnit + kEast);
        EXPECT_EQ(terrain::state().elevationGrid.columns(), 121);

        Results r;
        for (const auto& [other, link] : {std::pair{kEast, &r.toEast}, std::pair{kWest, &r.toWest}}) {
            EXPECT_GT(radiolink::BuildLinkProfile(kSite, other, 1), 0);
            EXPECT_TRUE(radiolink::SetLinkParameters(kSite, other, 1));
            link->margin_dB = radiolink::ComputeLinkLoss(kSite, other, 1, 1);
            link->antennaGainForward_dBi = radiolink::state().linkSummary.AntennaGainForward;
        }
        radiolink::ComputeNetworkLinks(1);
        EXPECT_TRUE(TaskRuns(Task::NetworkLinks));
        EndTask();
        r.toEast.matrixEntry = radiolink::state().linkMatrix.direct(1, kSite, kEast);
        r.toWest.matrixEntry = radiolink::state().linkMatrix.direct(1, kSite, kWest);
        // The command's end reports nothing: the pattern file was read.
        EXPECT_FALSE(radiolink::ReportPropagationFailure());
        EXPECT_FALSE(coverage::ReportAntennaPatternProblems());
        for (const auto& m : messages.messages()) ADD_FAILURE() << m.text.toStdString();
        return r;
    }
};

TEST_F(PatternNetworkFile, TheAimedPatternChangesTheMarginsByItsGain) {
    saveMap();
    const QString omniPath = file(QStringLiteral("Omni.net"));
    const QString sectorPath = file(QStringLiteral("Sector.net"));
    saveNetwork(omniPath, QStringLiteral("omni.ant"));
    saveNetwork(sectorPath, QStringLiteral("Cardioid6.ant"));

    const Results omni = open(omniPath);
    ASSERT_GT(omni.toEast.margin_dB, -500) << "the link was not computed";
    // The margins' entries stay clear of the matrix's limits either way.
    ASSERT_GT(omni.toEast.matrixEntry, 1 - kBack_dB);
    ASSERT_LT(omni.toEast.matrixEntry, 99 - kFront_dB);
    // The two neighbours lie symmetrically about the site.
    EXPECT_NEAR(omni.toWest.margin_dB, omni.toEast.margin_dB, 0.05);

    const Results sector = open(sectorPath);
    EXPECT_EQ(network::state().systemExtras[kSectorSystem].antennaType, QStringLiteral("Cardioid6.ant"));
    EXPECT_NEAR(sector.toEast.antennaGainForward_dBi - omni.toEast.antennaGainForward_dBi, kFront_dB, 0.01);
    EXPECT_NEAR(sector.toEast.margin_dB - omni.toEast.margin_dB, kFront_dB, 0.01);
    EXPECT_NEAR(sector.toWest.antennaGainForward_dBi - omni.toWest.antennaGainForward_dBi, kBack_dB, 0.01);
    EXPECT_NEAR(sector.toWest.margin_dB - omni.toWest.margin_dB, kBack_dB, 0.01);
    for (const auto& [link, baseline] : {std::pair{sector.toEast, omni.toEast}, std::pair{sector.toWest, omni.toWest}}) {
        EXPECT_EQ(link.matrixEntry, radiolink::DirectEntryForMargin(link.margin_dB));
        EXPECT_EQ(baseline.matrixEntry, radiolink::DirectEntryForMargin(baseline.margin_dB));
    }
    EXPECT_NEAR(double(sector.toEast.matrixEntry) - omni.toEast.matrixEntry, kFront_dB, 1.0);
    EXPECT_NEAR(double(sector.toWest.matrixEntry) - omni.toWest.matrixEntry, kBack_dB, 1.0);
}

} // namespace
