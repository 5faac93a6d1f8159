// The best-site search over a map picture with one high straight ridge:
// three targets west of it, system gains between the line-of-sight loss and
// the loss behind the ridge. Every block's colour against the program's one
// link computation (ExtractGridProfile + ComputeLinkLoss) run separately for
// each block and target; one thread against four; the frames on disk; the
// threshold map of equal limits; a stop during the painting; waypoint files
// and the files that cannot be used; the Longley-Rice call run from several
// threads at once.
#include "coverage/BestSites.h"

#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/BestSiteBlocks.h"
#include "coverage/BlockLink.h"
#include "coverage/OrderedRows.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NewNetwork.h"
#include "platform/ProgramFolder.h"
#include "pictures/Legend.h"
#include "tests/coverage/PlotOnMapFixture.h"
#include "vltdlx32/PropagationCall.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

using namespace coverage;
namespace field = vltdlx32::field;

namespace {

// 123 x 83 pixels in blocks of 5: 25 x 17 blocks, the last column and row of
// which have their centre beyond the picture's last pixel.
constexpr int kColumns = 123;
constexpr int kRows = 83;
constexpr int kBlock = 5;
constexpr int kRidgeX = 72;   // picture column of the ridge's crest
constexpr int kCentre = 1;
constexpr int kTargets[3] = {2, 3, 4};
const QRgb kWhite = qRgb(255, 255, 255);
constexpr std::int32_t kArea = 0x00FF00;   // green

int ridge(int c, int) { return std::abs(c - kRidgeX) <= 2 ? 1600 : 100; }

class BestSites : public plotonmap::PlotOnMapTest {
protected:
    void SetUp() override {
        PlotOnMapTest::SetUp();
        makeMap(kColumns, kRows, ridge);
        ASSERT_EQ(map->Picture1->image().size(), QSize(kColumns, kRows));
        programSettings().coverage.CombSize_px = kBlock;
        programSettings().coverage.CombSav = 0;
        network::ReDimNetwork(1, 5, 1);
        for (int u = 1; u <= 5; ++u) join(1, u, 1);
        place(kCentre, 105, 40);
        place(2, 12, 12);
        place(3, 20, 65);
        place(4, 45, 40);
        place(5, 100, 70);   // the mobile of waypoint mode; disabled in the net's targets
        network::state().units[5].flags = 0;
        network::state().coverage.ColorArea = kArea;
        network::state().CovFile = dir.filePath(QStringLiteral("plots/net.cov"));
        QDir(dir.path()).mkpath(QStringLiteral("plots"));
        setPair(kCentre, 5, 1);
        coverageState().CoverageDirection = 2;
        for (int i = 0; i < 12; ++i) pictures::colorScales().SignalColorTable[std::size_t(i)] = rendertest::TestColour(i);
        pictures::colorScales().LegendPlace = 0;
        whiten();
        calibrate();
        centreLon = network::state().units[kCentre].longitude_deg;
    }
    void TearDown() override {
        SetCoverageThreadCount(0);
        PlotOnMapTest::TearDown();
    }

    // A white picture: blocks ANDed with it show their own colour.
    void whiten() {
        QImage white(kColumns, kRows, QImage::Format_RGB32);
        white.fill(kWhite);
        map->Picture1->setPicture(white);
    }

    // The loss of the link from a centre standing at (x, y) to target t, as
    // the radio link of the centre moved there computes it.
    std::optional<double> singleLinkLoss(float x, float y, int t) {
        network::UnitRecord& centre = network::state().units[kCentre];
        const network::UnitRecord saved = centre;
        float lon = 0, lat = 0;
        if (!PictureToGeo(*map, x, y, lon, lat)) return std::nullopt;
        centre.longitude_deg = lon;
        centre.latitude_deg = lat;
        radiolink::LinkState& link = radiolink::state();
        const int n = radiolink::ExtractGridProfile(kCentre, std::int16_t(t));
        std::optional<double> loss;
        if (n >= 1) {
            link.pathProfile.elevation_m(n) = network::state().units[t].elevation_m;
            radiolink::SetLinkParameters(kCentre, std::int16_t(t), 1);
            radiolink::ComputeLinkLoss(kCentre, std::int16_t(t), 1, 1);
            loss = vltdlx32::getField(link.propagationRecord, field::totalLoss_dB);
        }
        centre = saved;
        return loss;
    }

    // The receiver threshold that puts the level halfway between the worst
    // line-of-sight loss west of the ridge and the best loss behind it.
    void calibrate() {
        double worstWest = 0, bestEast = 1e9;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 24; ++c) {
                const float x = c * kBlock + 2.5f, y = r * kBlock + 2.5f;
                for (const int t : kTargets) {
                    const auto loss = singleLinkLoss(x, y, t);
                    if (!loss) continue;
                    if (x < kRidgeX - 10) worstWest = std::max(worstWest, *loss);
                    if (x > kRidgeX + 6) bestEast = std::min(bestEast, *loss);
                }
            }
        ASSERT_LT(worstWest + 10, bestEast) << "the ridge must shadow the east";
        radiolink::SetLinkParameters(kCentre, 2, 1);
        const double level = radiolink::state().linkSummary.NominalGainForward;
        network::state().systems[1].rxThreshold_dBm += float(level - (worstWest + bestEast) / 2);
        level_dB = (worstWest + bestEast) / 2;
    }

    BestSitesRun search(float minPercent = 0, float maxPercent = 100, bool frames = false) {
        pictures::state().SilentKeep = true;
        return FindBestSites(QStringLiteral("net"), minPercent, maxPercent, frames, false);
    }
    QRgb blockPixel(int c, int r) const { return persistentPixel(c * kBlock + 2, r * kBlock + 2); }

    double level_dB = 0;
    float centreLongitude() const { return centreLon; }
    float centreLon = 0;
};

TEST_F(BestSites, EveryBlockCountsTheTargetsItsOwnLinkReaches) {
    const float centreLon = network::state().units[kCentre].longitude_deg;
    const BestSitesRun run = search();
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << qPrintable(run.plot.failure);
    EXPECT_EQ(run.targets, 3);
    EXPECT_TRUE(run.plot.kept);
    int covered = 0, shadowed = 0;
    for (int r = 0; r <= 16; ++r)
        for (int c = 0; c <= 24; ++c) {
            const float x = c * kBlock + 2.5f, y = r * kBlock + 2.5f;
            int count = 0;
            if (x <= kColumns - 1 && y <= kRows - 1)
                for (const int t : kTargets) {
                    const auto loss = singleLinkLoss(x, y, t);
                    if (loss && level_dB - *loss > 0) ++count;
                }
            const int j = BestSiteColourIndex(count, 3, 0, 100);
            ASSERT_EQ(blockPixel(c, r), rendertest::TestRgb(j)) << "block " << c << ", " << r << " count " << count;
            covered += j == 11 ? 1 : 0;
            shadowed += (x > kRidgeX + 6 && j == 1) ? 1 : 0;
        }
    // West of the ridge the blocks reach all three, behind it none.
    EXPECT_GT(covered, 150);
    EXPECT_GT(shadowed, 60);
    EXPECT_EQ(blockPixel(5, 8), rendertest::TestRgb(11));
    EXPECT_EQ(blockPixel(20, 8), rendertest::TestRgb(1));
    // The last row and column lie beyond the last pixel: not computed, painted with a count of 0.
    EXPECT_EQ(persistentPixel(27, 81), rendertest::TestRgb(1));
    EXPECT_EQ(persistentPixel(122, 42), rendertest::TestRgb(1));
    // Units and the link pair as they were.
    EXPECT_EQ(network::state().units[kCentre].longitude_deg, centreLon);
    EXPECT_EQ(radiolink::state().linkPair.MobileUnit, 5);
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(BestSites, OneThreadAndFourGiveTheSamePictureAndFrames) {
    const auto run = [this](int threads) {
        SetCoverageThreadCount(threads);
        whiten();
        const BestSitesRun r = search(0, 100, true);
        EXPECT_EQ(r.plot.end, PlotEnd::Completed);
        QList<QByteArray> frames;
        for (int k = 1; k <= 3; ++k) {
            QFile f(r.framesFolder + QStringLiteral("cov%1.bmp").arg(k, 4, 10, QLatin1Char('0')));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
            frames.push_back(f.readAll());
        }
        return std::pair{map->Picture1->Picture().copy(), frames};
    };
    const auto one = run(1);
    const auto four = run(4);
    EXPECT_EQ(four.first, one.first);
    ASSERT_EQ(four.second.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(one.second[k].isEmpty());
        EXPECT_EQ(four.second[k], one.second[k]) << "frame " << k + 1;
    }
}

TEST_F(BestSites, FramesPerTargetInNewFolders) {
    REQUIRE_TOOL(QStringLiteral("identify"));
    const BestSitesRun first = search(0, 100, true);
    ASSERT_EQ(first.plot.end, PlotEnd::Completed);
    EXPECT_EQ(first.framesFolder, dir.filePath(QStringLiteral("plots/frames001/")));
    for (int k = 1; k <= 3; ++k) {
        const QString frame = first.framesFolder + QStringLiteral("cov%1.bmp").arg(k, 4, 10, QLatin1Char('0'));
        QByteArray out;
        ASSERT_EQ(testsupport::RunProgram(QStringLiteral("identify"),
                                          {QStringLiteral("-format"), QStringLiteral("%m %w %h"), frame}, &out),
                  0);
        EXPECT_TRUE(out.startsWith("BMP")) << out.constData();
        EXPECT_TRUE(out.trimmed().endsWith(" 123 83")) << out.constData();
        // A block west of the ridge, away from the targets' markers, in the area colour.
        const QImage image(frame);
        EXPECT_EQ(image.pixel(52, 22), plotonmap::Rgb(kArea)) << k;
        EXPECT_EQ(image.pixel(100, 22), kWhite) << k;
        EXPECT_TRUE(QFile::exists(first.framesFolder + QStringLiteral("cov%1.dat").arg(k, 4, 10, QLatin1Char('0'))));
    }
    EXPECT_FALSE(QFile::exists(first.framesFolder + QStringLiteral("cov0004.bmp")));
    whiten();
    EXPECT_EQ(search(0, 100, true).framesFolder, dir.filePath(QStringLiteral("plots/frames002/")));
}

TEST_F(BestSites, TheOverwriteQuestionWhenEveryFramesFolderIsTaken) {
    for (int i = 1; i <= 999; ++i) QDir(dir.path()).mkpath(QStringLiteral("plots/frames%1").arg(i, 3, 10, QLatin1Char('0')));
    const QString old = dir.filePath(QStringLiteral("plots/frames999/cov0001.bmp"));
    testsupport::WriteFile(old, "old frame");
    SetStatusText(QStringLiteral("before"));

    messages.setAnswer(MsgResult::No);
    const BestSitesRun declined = search(0, 100, true);
    EXPECT_EQ(declined.plot.end, PlotEnd::NotStarted);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Overwrite cov BMP files ?"));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("before"));   // no task, no "Stopped by user."
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old frame"));
    f.close();

    messages.setAnswer(MsgResult::Yes);
    const BestSitesRun replaced = search(0, 100, true);
    EXPECT_EQ(replaced.plot.end, PlotEnd::Completed);
    EXPECT_EQ(replaced.framesFolder, dir.filePath(QStringLiteral("plots/frames999/")));
    EXPECT_EQ(QImage(old).size(), QSize(kColumns, kRows));
}

// A network made by File > New networks and never saved names its outputs
// bare, as the start-up network does: its frames go to the program folder,
// never to the folder the shell started the program in.
TEST_F(BestSites, FramesOfANetworkNeverSavedGoToTheProgramFolder) {
    QTemporaryDir program, shell;
    const QString programBefore = platform::ProgramFolder();
    const QString currentBefore = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        platform::SetProgramFolder(programBefore);
        QDir::setCurrent(currentBefore);
    });
    platform::SetProgramFolder(program.path());
    QDir::setCurrent(shell.path());
    network::ApplyNetworkFileNames(network::DeriveNetworkFileNames(QStringLiteral("net1.net")));
    ASSERT_EQ(network::state().CovFile, QStringLiteral("net1.cov"));

    const BestSitesRun run = search(0, 100, true);
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << qPrintable(run.plot.failure);
    EXPECT_EQ(QDir(run.framesFolder).canonicalPath(), QDir(QDir(program.path()).filePath(QStringLiteral("frames001"))).canonicalPath());
    EXPECT_TRUE(QFile::exists(run.framesFolder + QStringLiteral("cov0001.bmp")));
    EXPECT_TRUE(QDir(shell.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "written to the shell's folder: "
        << QDir(shell.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();
}

TEST_F(BestSites, AFramesFolderThatCannotBeMadeIsNamed) {
    // "blocked" is a file: no folder can be made in it.
    testsupport::WriteFile(dir.filePath(QStringLiteral("blocked")), "a file");
    network::state().CovFile = dir.filePath(QStringLiteral("blocked/net.cov"));
    SetStatusText(TaskCompletedText());
    const BestSitesRun run = search(0, 100, true);
    EXPECT_EQ(run.plot.end, PlotEnd::NotStarted);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("blocked/frames001"))) << qPrintable(messages.messages()[0].text);
    EXPECT_NE(taskState().StatusText, TaskCompletedText());
    EXPECT_EQ(persistentPixel(22, 42), kWhite);
}

TEST_F(BestSites, AFrameThatCannotBeSavedEndsTheSearch) {
    for (int i = 1; i <= 999; ++i) QDir(dir.path()).mkpath(QStringLiteral("plots/frames%1").arg(i, 3, 10, QLatin1Char('0')));
    // A folder where the first frame would go.
    QDir(dir.path()).mkpath(QStringLiteral("plots/frames999/cov0001.bmp"));
    const BestSitesRun run = search(0, 100, true);
    EXPECT_EQ(run.plot.end, PlotEnd::Failed);
    EXPECT_TRUE(run.plot.failure.contains(QStringLiteral("cov0001.bmp"))) << qPrintable(run.plot.failure);
    EXPECT_TRUE(taskState().StatusText.contains(QStringLiteral("cov0001.bmp"))) << qPrintable(taskState().StatusText);
    EXPECT_NE(taskState().StatusText, TaskCompletedText());
    // The save told the user once; the search adds no second message.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("cov0001.bmp"))) << qPrintable(messages.messages()[0].text);
    EXPECT_EQ(network::state().units[kCentre].longitude_deg, centreLongitude());
}

TEST_F(BestSites, EqualLimitsPaintAThresholdMap) {
    pictures::colorScales().LegendPlace = pictures::LegendCorner::BottomRight;
    const BestSitesRun run = search(66, 66);
    ASSERT_EQ(run.plot.end, PlotEnd::Completed);
    for (float t : pictures::colorScales().SignalThresholds) EXPECT_FLOAT_EQ(t, 66);
    EXPECT_EQ(pictures::state().LastLegendKind, pictures::ScaleKind::CoveragePercent + 1);
    EXPECT_EQ(blockPixel(5, 8), rendertest::TestRgb(11));   // 3 of 3
    EXPECT_EQ(blockPixel(20, 8), rendertest::TestRgb(0));   // none
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(BestSites, AStopDuringThePaintingLeavesNoLegendAndNoKeepQuestion) {
    pictures::colorScales().LegendPlace = pictures::LegendCorner::BottomRight;
    QObject guard;
    bool targetsDone = false;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressChanged, &guard, [&](int percent) {
        if (percent == 100) targetsDone = true;
        else if (targetsDone && percent >= 40 && TaskGoesOn()) StopTask();
    });
    const BestSitesRun run = search();
    EXPECT_EQ(run.plot.end, PlotEnd::Stopped);
    EXPECT_FALSE(run.plot.kept);
    EXPECT_TRUE(pictures::state().SilentKeep);   // no keep question took it
    EXPECT_EQ(pictures::state().LastLegendKind, 0);
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    // The rows painted before the stop are on the shown picture, the last ones not.
    EXPECT_EQ(map->Picture1->image().pixel(22, 2), rendertest::TestRgb(11));
    EXPECT_EQ(map->Picture1->image().pixel(22, 77), kWhite);
    EXPECT_EQ(persistentPixel(22, 2), kWhite);
}

TEST_F(BestSites, NetworkModeGivesTheLinkPairItsMobileBack) {
    setPair(kCentre, 4, 1);
    ASSERT_EQ(search().plot.end, PlotEnd::Completed);
    EXPECT_EQ(radiolink::state().linkPair.MobileUnit, 4);
    // A file named *.net is network mode too.
    whiten();
    pictures::state().SilentKeep = true;
    const BestSitesRun run = FindBestSites(dir.filePath(QStringLiteral("Some.NET")), 0, 100, false, false);
    EXPECT_EQ(run.targets, 3);
}

TEST_F(BestSites, OnePropagationFailureMessagePerRun) {
    complib::SetLibraryPath(dir.filePath(QStringLiteral("missing/libvltdlx32.so")));
    const BestSitesRun run = search();
    EXPECT_EQ(run.plot.end, PlotEnd::Completed);
    int failures = 0;
    for (const auto& m : messages.messages()) failures += m.text.contains(QStringLiteral("Cannot compute")) ? 1 : 0;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(blockPixel(5, 8), rendertest::TestRgb(1));
}

// Waypoint mode: the mobile unit stands on each waypoint in turn.
class BestSitesWaypoints : public BestSites {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        testsupport::WriteFile(path, bytes);
        return path;
    }
    // Latitude and longitude of pixel (x, y) as file text.
    QByteArray at(float x, float y, char separator = ',') {
        float lon = 0, lat = 0;
        EXPECT_TRUE(PictureToGeo(*map, x, y, lon, lat));
        return QByteArray::number(lat, 'f', 6) + separator + QByteArray::number(lon, 'f', 6);
    }
    BestSitesRun searchFile(const QString& path, bool fileElevation) {
        pictures::state().SilentKeep = true;
        whiten();
        return FindBestSites(path, 0, 100, false, fileElevation);
    }
    QByteArray trackHead(const char* unitLine) {
        return QByteArray("OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n") + unitLine +
               "\r\n0,2,255,Route,0,0,2,8421376\r\n0\r\n1\r\n";
    }
};

TEST_F(BestSitesWaypoints, TrackPointsInFeetOrMetres) {
    // One waypoint behind the ridge, on a 3000 high point: in feet that is
    // 914.4 m. The picture of each file against the others.
    const auto file = [this](const char* name, const char* unitLine, const char* altitude) {
        return write(QLatin1String(name), trackHead(unitLine) + at(85, 40) + ",0," + altitude + "\r\n");
    };
    const float mobileLon = network::state().units[5].longitude_deg;
    const auto picture = [this](const QString& path, bool fileElevation) {
        const BestSitesRun run = searchFile(path, fileElevation);
        EXPECT_EQ(run.plot.end, PlotEnd::Completed) << qPrintable(run.failure);
        EXPECT_EQ(run.targets, 1);
        return map->Picture1->Picture().copy();
    };
    const QImage feet = picture(file("f.plt", "Altitude is in Feet", "3000"), true);
    const QImage sameInMetres = picture(file("m1.plt", "Altitude is in metres", "914.4"), true);
    const QImage metres = picture(file("m2.plt", "Altitude is in metres", "3000"), true);
    EXPECT_EQ(feet, sameInMetres);
    EXPECT_NE(feet, metres);
    // 3000 m sees over the crest from the west.
    EXPECT_EQ(metres.pixel(27, 42), rendertest::TestRgb(11));
    // Without the file's elevation the map's ground counts: the crest hides it.
    const QImage ground = picture(file("m3.plt", "Altitude is in metres", "3000"), false);
    EXPECT_EQ(ground.pixel(27, 42), rendertest::TestRgb(1));
    EXPECT_EQ(network::state().units[5].longitude_deg, mobileLon);
}

TEST_F(BestSitesWaypoints, LabelsIgnoreTheElevationChoice) {
    const QString labels = write(QStringLiteral("w.dat"), "Velatra Labels\r\nFF," + at(85, 40) + ",P,0,-1\r\n");
    const BestSitesRun run = searchFile(labels, true);
    ASSERT_EQ(run.plot.end, PlotEnd::Completed);
    EXPECT_EQ(blockPixel(5, 8), rendertest::TestRgb(1));
    EXPECT_EQ(blockPixel(20, 8), rendertest::TestRgb(11));   // east of the ridge it is seen
}

TEST_F(BestSitesWaypoints, UnitsTextInACommaDecimalLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QByteArray row = "P\t1\t" + at(85, 40, '\t') + "\t3000\t1\t0\t0\t0\r\n";
    row.replace('.', ',');
    const QString text = write(QStringLiteral("u.txt"), "Name\tEnabled\tLat\tLon\tElev\tIcon\tFore\tStyle\tBack\r\n" + row);
    const BestSitesRun run = searchFile(text, true);
    ASSERT_EQ(run.plot.end, PlotEnd::Completed) << qPrintable(run.failure);
    EXPECT_EQ(run.targets, 1);
    EXPECT_EQ(blockPixel(5, 8), rendertest::TestRgb(11));
}

TEST_F(BestSitesWaypoints, AtMost1024Waypoints) {
    // A small selection keeps 1024 targets quick.
    map->Shape2.setGeometry(20, 20, 10, 10);
    coverageState().PlotInSelection = true;
    const auto rows = [this](int n) {
        QByteArray b = "Velatra Labels\r\n";
        const QByteArray p = at(30, 60);
        for (int i = 0; i < n; ++i) b += "FF," + p + ",P,0,-1\r\n";
        return b;
    };
    BestSitesRun run = searchFile(write(QStringLiteral("full.dat"), rows(1024)), false);
    ASSERT_EQ(run.plot.end, PlotEnd::Completed);
    EXPECT_EQ(run.targets, 1024);
    EXPECT_EQ(blockPixel(4, 4), rendertest::TestRgb(11));
    EXPECT_EQ(blockPixel(8, 8), kWhite);   // outside the selection

    const QString over = write(QStringLiteral("over.dat"), rows(1025));
    whiten();
    const QImage before = map->Picture1->image().copy();
    run = FindBestSites(over, 0, 100, false, false);
    EXPECT_EQ(run.plot.end, PlotEnd::NotStarted);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("Too many waypoints (max=1024)")));
    EXPECT_NE(taskState().StatusText, TaskCompletedText());
    EXPECT_EQ(map->Picture1->image(), before);
}

struct BadInput {
    const char* name;
    const char* file;
    const char* contents;   // null: no file
    const char* says;
};

class BestSitesBadInput : public BestSitesWaypoints, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BestSitesBadInput, SayWhatFailedAndNeverCompleted) {
    const BadInput& c = GetParam();
    const QString path = dir.filePath(QLatin1String(c.file));
    if (c.contents) write(QLatin1String(c.file), c.contents);
    SetStatusText(TaskCompletedText());   // a task before this one
    const BestSitesRun run = searchFile(path, true);
    EXPECT_EQ(run.plot.end, PlotEnd::NotStarted);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(QLatin1String(c.file))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String(c.says))) << qPrintable(text);
    EXPECT_NE(taskState().StatusText, TaskCompletedText());
    EXPECT_EQ(persistentPixel(22, 42), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Table, BestSitesBadInput,
                         ::testing::Values(BadInput{"unknown_extension", "w.gpx", "<gpx/>", "unknown waypoint file type"},
                                           BadInput{"missing_file", "none.plt", nullptr, "does not exist"},
                                           BadInput{"abc_latitude", "u.txt", "h\r\nP\t1\tabc\t7.5\t10\t1\t0\t0\r\n",
                                                    "\"abc\" is not a number"},
                                           BadInput{"empty_file", "e.dat", "", "no waypoints"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The library keeps nothing between calls: the same links from eight
// threads at once give the losses of one thread, bit for bit.
TEST_F(BestSites, TheLongleyRiceCallIsReentrant) {
    radiolink::SetLinkParameters(kCentre, 2, 1);
    radiolink::LongleyRiceCall call;
    QString reason;
    ASSERT_TRUE(radiolink::PrepareLongleyRiceCall(1, 1, call, reason)) << qPrintable(reason);
    std::vector<radiolink::PathProfile> profiles;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 24; ++c) {
            float lon = 0, lat = 0;
            ASSERT_TRUE(PictureToGeo(*map, c * 5 + 2.5f, r * 5 + 2.5f, lon, lat));
            radiolink::PathProfile p;
            const network::UnitRecord& t = network::state().units[2];
            if (BuildGridProfileBetween(lon, lat, t.longitude_deg, t.latitude_deg, p) > 0) profiles.push_back(p);
        }
    ASSERT_GT(profiles.size(), 300u);
    const auto lossOf = [&call](radiolink::PathProfile& p) {
        radiolink::LongleyRiceCall own = call;
        vltdlx32::setField(own.record, field::pointCount, p.intervals());
        PropagationRecord record{};
        QString why;
        radiolink::CallLongleyRice(own, p, record, why);
        return vltdlx32::getField(record, field::totalLoss_dB);
    };
    std::vector<double> alone;
    for (radiolink::PathProfile& p : profiles) alone.push_back(lossOf(p));
    std::vector<double> together(profiles.size());
    std::vector<radiolink::PathProfile> copies = profiles;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Every thread takes the profiles in turn, interleaved with the others.
            for (std::size_t i; (i = next.fetch_add(1)) < copies.size();) together[i] = lossOf(copies[i]);
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < alone.size(); ++i) {
        ASSERT_TRUE(std::isfinite(alone[i]));
        EXPECT_EQ(std::memcmp(&alone[i], &together[i], sizeof(double)), 0) << i;
    }
}

} // namespace
