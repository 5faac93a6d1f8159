// One link, one answer on every road: a link across ground the map holds no
// data for is computed by the radio link window's engine, written by both
// export forms, read back by the path viewer's reader and computed by the
// network matrix. Every road must see the same ground, the same stretches
// without data, the same loss and the same verdict, whatever fill elevation
// stands for "no data" in the map (the default 0 included).
#include "core/GroundBridge.h"
#include "link/LinkDetails.h"
#include "link/LinkExport.h"
#include "link/LinkParameters.h"
#include "link/LinkProfileDrawing.h"
#include "link/NetworkLinks.h"
#include "link/PathProfile.h"
#include "link/ProfileVoids.h"
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/RadioPathReader.h"
#include "terrain/MapFile.h"
#include "tests/link/LinkFixture.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace linktest;

namespace {

// Units A and B stand on row 50 at columns 10 and 90 of a 101 x 101 map of
// 100 km: point i of the 80-interval grid profile lies on column 10 + i, 1 km
// from the last. The ground rises 3 m per column from 200 m, so a bridge
// across any stretch is the ramp itself and every road can be held to it.
constexpr int kColumnA = 10;
constexpr int kColumnB = 90;
constexpr int kIntervals = kColumnB - kColumnA;

double ramp_m(double column) { return 200.0 + 3.0 * column; }

struct VoidPattern {
    const char* name;
    std::vector<std::pair<int, int>> voidColumns;   // runs of whole columns without data
    bool unitOnVoid;                                // the link has no antenna base
    int runs;                                       // stretches the roads name
};

const VoidPattern kPatterns[] = {
    {"OnePost", {{50, 50}}, false, 1},
    {"TenPercent", {{46, 53}}, false, 1},
    {"NinetyPercent", {{13, 87}}, false, 1},
    {"TwoRuns", {{14, 16}, {82, 84}}, false, 2},
    {"OneEnd", {{12, 16}}, false, 1},
    {"BothEnds", {{12, 16}, {84, 88}}, false, 2},
    {"UnitOnVoid", {{90, 90}}, true, 0},
};

// What one fill gives on every road.
struct Answers {
    bool refused = false;
    int intervals = 0;
    std::vector<double> ground_m;   // the window's profile, points 0..n
    std::vector<bool> bridged;
    QString note;                   // the status line's note
    double loss_dB = 0;
    double margin_dB = 0;
    std::uint8_t matrixEntry = 0;
};

class VoidRoads : public LinkTest, public ::testing::WithParamInterface<VoidPattern> {
protected:
    void makeLinkMap(std::int16_t fill) {
        const VoidPattern& pattern = GetParam();
        terrain::state().elevationSources.mapNoData = fill;
        makeExactMap(101, 101, 100.0, [&](int c, int) {
            for (const auto& [first, last] : pattern.voidColumns)
                if (c >= first && c <= last) return int(fill);
            return int(std::lround(ramp_m(c)));
        });
        // As extraction records them: the cells no source covered, which
        // hold the fill. Without this record a fill of 0 would be ground.
        terrain::FilledCellGrid& filled = terrain::state().filledCells;
        ASSERT_TRUE(filled.reallocate(101, 101));
        for (const auto& [first, last] : pattern.voidColumns)
            for (int r = 0; r < 101; ++r)
                for (int c = first; c <= last; ++c) filled(c, r) = 1;
        terrain::state().holdsGround = true;
        terrain::state().UseLandCover = false;
        // The map as the user has it: saved, and opened again.
        const QString mapPath = dir.filePath(QStringLiteral("Voids %1.map").arg(fill));
        ASSERT_TRUE(terrain::SaveMapFile(mapPath));
        ASSERT_TRUE(terrain::ReallocateMapGrids(3, 3));
        QString error;
        ASSERT_TRUE(terrain::OpenMapFile(mapPath, &error)) << error.toStdString();
        ASSERT_EQ(terrain::state().filledCells.columns(), 101);
        network::NetworkState& s = network::state();
        network::SystemRecord& system = s.systems[1];
        system.txPower_W = 100;
        system.rxThreshold_dBm = -120;
        system.antennaHeight_m = 20;
        for (int u = 1; u <= s.units.count(); ++u) s.units[u].flags = u <= 2 ? network::kUnitEnabled : 0;
        placeOnExactMap(1, kColumnA, 50, float(ramp_m(kColumnA)));
        placeOnExactMap(2, kColumnB, 50, float(ramp_m(kColumnB)));
        s.units[1].name.set(QStringLiteral("West"));
        s.units[2].name.set(QStringLiteral("East"));
        join(1, 1);
        join(1, 2);
        link().linkPair = radiolink::LinkPair{1, 2, 1};
    }

    // The window's road: the refusal it makes first, then the picture's
    // computation, as the radio link window runs them.
    Answers windowRoad() {
        Answers a;
        if (!radiolink::LinkEndsWithoutGround(1, 2).isEmpty()) {
            a.refused = true;
            return a;
        }
        QImage image(800, 400, QImage::Format_RGB32);
        a.intervals = radiolink::DrawLinkProfileImage(image, 1, 2, 1);
        if (a.intervals <= 0) {
            a.refused = true;
            return a;
        }
        const radiolink::PathProfile& p = link().pathProfile;
        for (int i = 0; i <= a.intervals; ++i) {
            a.ground_m.push_back(p.elevation_m(i));
            a.bridged.push_back(link().profileVoids.bridged(i));
        }
        a.note = radiolink::BridgedGroundNote(link().profileVoids);
        a.loss_dB = p.pathLoss_dB(a.intervals);
        return a;
    }

    // The export road: the file written for the link and read by the viewer.
    pathviewer::RadioPathReadResult exportRoad(std::int32_t recordCount, const QString& name,
                                               radiolink::LinkExportResult& written) {
        radiolink::LinkExportInput in;
        in.unitA = 1;
        in.unitB = 2;
        in.net = 1;
        in.recordCount = recordCount;
        const QString path = dir.filePath(name);
        written = radiolink::ExportLink(path, in);
        if (!written.written) return {};
        return pathviewer::ReadRadioPathFile(path, {});
    }

    static QStringList fileRecords(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")).mid(20);
        lines.removeAll(QString());
        return lines;
    }
};

TEST_P(VoidRoads, EveryRoadGivesOneAnswerUnderEitherFill) {
    const VoidPattern& pattern = GetParam();
    std::vector<Answers> byFill;
    for (const std::int16_t fill : {std::int16_t(0), std::int16_t(-32768)}) {
        SCOPED_TRACE(fill);
        reset();
        makeLinkMap(fill);

        Answers a = windowRoad();
        if (a.refused) {
            EXPECT_TRUE(pattern.unitOnVoid);
        } else {
            EXPECT_FALSE(pattern.unitOnVoid);
            ASSERT_EQ(a.intervals, kIntervals);
            // The ground is the ramp at every point, bridged or measured:
            // no pit of the fill anywhere.
            for (int i = 0; i <= kIntervals; ++i)
                EXPECT_NEAR(a.ground_m[std::size_t(i)], ramp_m(kColumnA + i), 0.06) << i;
            // Each stretch on its own.
            const auto runs = MarkedRuns(0, kIntervals, [&a](int i) { return bool(a.bridged[std::size_t(i)]); });
            EXPECT_EQ(int(runs.size()), pattern.runs);
            EXPECT_EQ(int(link().profileVoids.runs.size()), pattern.runs);
            if (pattern.runs > 1) {
                EXPECT_TRUE(a.note.contains(QStringLiteral(" and "))) << a.note.toStdString();
                EXPECT_TRUE(a.note.startsWith(QStringLiteral("The profile crosses ground without data at ")))
                    << a.note.toStdString();
            }
            a.margin_dB = radiolink::ComputeLinkLoss(1, 2, 1, 1);
            ASSERT_TRUE(std::isfinite(a.margin_dB));
        }

        // Both exports: refused for a refused link, else the window's ground
        // and stretches, read back by the viewer.
        for (const std::int32_t records : {0, 160}) {
            SCOPED_TRACE(records);
            // The window computes the link again before an export.
            if (a.refused) {
                radiolink::ForgetLinkProfile();
            } else {
                QImage image(800, 400, QImage::Format_RGB32);
                ASSERT_EQ(radiolink::DrawLinkProfileImage(image, 1, 2, 1), kIntervals);
            }
            radiolink::LinkExportResult written;
            const QString name = QStringLiteral("fill %1 records %2.txt").arg(fill).arg(records);
            const pathviewer::RadioPathReadResult read = exportRoad(records, name, written);
            if (a.refused) {
                EXPECT_FALSE(written.written);
                EXPECT_FALSE(QFile::exists(dir.filePath(name)));
                continue;
            }
            ASSERT_TRUE(written.written) << written.error.toStdString();
            ASSERT_TRUE(read.ok) << read.error.toStdString();
            const pathviewer::PathViewerProfile& v = read.profile;
            const int points = pathviewer::DrawnPointCount(v);
            ASSERT_EQ(points, (records == 0 ? kIntervals : records) + 1);
            const double length_km = v.PointDistance[std::size_t(points)];
            for (int k = 1; k <= points; ++k) {
                const double at = double(k - 1) / (points - 1) * kIntervals;   // in window points
                EXPECT_NEAR(v.PointElevation[std::size_t(k)], ramp_m(kColumnA + at), 1.6) << k;
                // Marked where the window bridged: a point between two
                // bridged points of the window reads the same cells as they
                // do, and one between two measured points none of theirs.
                const int below = std::max(0, int(std::floor(at - 0.05)));
                const int above = std::min(kIntervals, int(std::ceil(at + 0.05)));
                if (k == 1 || k == points) {
                    EXPECT_FALSE(v.PointNoData[std::size_t(k)]) << k;   // the units' own ground
                } else if (a.bridged[std::size_t(below)] && a.bridged[std::size_t(above)]) {
                    EXPECT_TRUE(v.PointNoData[std::size_t(k)]) << k;
                } else if (!a.bridged[std::size_t(below)] && !a.bridged[std::size_t(above)]) {
                    EXPECT_FALSE(v.PointNoData[std::size_t(k)]) << k;
                }
            }
            ASSERT_GT(length_km, 0);
            // The viewer names as many stretches; the profile's own points
            // name them in the very words of the window.
            const QString viewerNote = pathviewer::BridgedGroundNote(v, points);
            if (records == 0) {
                EXPECT_EQ(viewerNote, a.note);
                // The loss the file carries at B is the window's.
                const QStringList recs = fileRecords(dir.filePath(name));
                ASSERT_EQ(recs.size(), kIntervals + 1);
                EXPECT_NEAR(recs.last().section(QLatin1Char('\t'), 4, 4).toDouble(), a.loss_dB, 0.051);
            } else {
                EXPECT_EQ(viewerNote.contains(QStringLiteral(" and ")), pattern.runs > 1) << viewerNote.toStdString();
            }
        }

        // The matrix: the window's verdict, or no entry for a refused link.
        radiolink::ComputeNetworkLinks(1);
        EndTask();
        a.matrixEntry = link().linkMatrix(1, 2, 1);
        if (a.refused)
            EXPECT_EQ(a.matrixEntry, 0);
        else
            EXPECT_EQ(a.matrixEntry, radiolink::DirectEntryForMargin(a.margin_dB));
        byFill.push_back(a);
    }

    // The fill is only a code for "no data": both give the same link.
    ASSERT_EQ(byFill.size(), 2u);
    EXPECT_EQ(byFill[0].refused, byFill[1].refused);
    EXPECT_EQ(byFill[0].bridged, byFill[1].bridged);
    EXPECT_EQ(byFill[0].ground_m, byFill[1].ground_m);
    EXPECT_EQ(byFill[0].note, byFill[1].note);
    EXPECT_DOUBLE_EQ(byFill[0].loss_dB, byFill[1].loss_dB);
    EXPECT_EQ(byFill[0].matrixEntry, byFill[1].matrixEntry);
}

INSTANTIATE_TEST_SUITE_P(Patterns, VoidRoads, ::testing::ValuesIn(kPatterns),
                         [](const ::testing::TestParamInfo<VoidPattern>& info) { return std::string(info.param.name); });

// Two stretches apart are named apart in the status line, the Details and
// the viewer, and a bridged point is marked where the cursor reads it.
TEST(VoidRunTexts, EachRunIsNamedOnItsOwn) {
    const struct {
        const char* name;
        std::vector<GroundRun> runs;
        QString span;
        QString note;
    } cases[] = {
        {"none", {}, QString(), QString()},
        {"one", {{3.2, 4.4}}, QStringLiteral("3.2 to 4.4 km"),
         QStringLiteral("The profile crosses ground without data from 3.2 to 4.4 km (hatched)")},
        {"two", {{0.4, 2.7}, {18.9, 21.2}}, QStringLiteral("0.4-2.7 and 18.9-21.2 km"),
         QStringLiteral("The profile crosses ground without data at 0.4-2.7 and 18.9-21.2 km (hatched)")},
        {"three", {{0.4, 2.7}, {9.0, 9.0}, {18.9, 21.2}}, QStringLiteral("0.4-2.7, 9.0-9.0 and 18.9-21.2 km"),
         QStringLiteral("The profile crosses ground without data at 0.4-2.7, 9.0-9.0 and 18.9-21.2 km (hatched)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GroundRunsSpan(c.runs), c.span);
        EXPECT_EQ(BridgedRunsNote(c.runs), c.note);
    }
    const std::vector<bool> marks{true, true, false, false, true, false, true};
    const auto runs = MarkedRuns(0, 6, [&marks](int i) { return bool(marks[std::size_t(i)]); });
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 1}, {4, 4}, {6, 6}}));
}

} // namespace
