// A link across a void of the map (fill -32768): the profile carries bridged
// ground there, the picture hatches that stretch and names it, and every
// export writes "NODATA" where the data held no ground, never the bridge.
#include "LinkFixture.h"

#include "link/LinkExport.h"
#include "link/LinkProfileDrawing.h"
#include "link/PathProfile.h"
#include "link/ProfileVoids.h"

#include <QImage>
#include <QStringList>

#include <cmath>

using namespace linktest;

namespace {

// Void columns of the map; the units stand on columns 10 and 90 of row 50,
// one km per column, so point i of the 80-interval profile lies on column
// 10 + i. Point 29 reads columns 39 and 40 and is marked too.
constexpr int kFirstVoidColumn = 40;
constexpr int kLastVoidColumn = 44;
constexpr int kFirstBridgedPoint = 29;
constexpr int kLastBridgedPoint = 34;

class BridgedGround : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        makeExactMap(101, 101, 100.0, [](int c, int) {
            return c >= kFirstVoidColumn && c <= kLastVoidColumn ? -32768 : 10 * c;
        });
        placeOnExactMap(1, 10, 50, 100);
        placeOnExactMap(2, 90, 50, 900);
        network::state().units[1].name.set(QStringLiteral("West"));
        network::state().units[2].name.set(QStringLiteral("East"));
        link().linkPair = radiolink::LinkPair{1, 2, 0};
    }

    // The export's records: the lines after the 20 header lines.
    static QStringList records(std::int32_t recordCount) {
        radiolink::LinkExportInput in;
        in.unitA = 1;
        in.unitB = 2;
        in.net = 0;
        in.recordCount = recordCount;
        QStringList lines = QString::fromLatin1(radiolink::RadioPathFile(in)).split(QStringLiteral("\r\n")).mid(20);
        lines.removeAll(QString());
        return lines;
    }
};

TEST_F(BridgedGround, ThePictureHatchesTheBridgedStretchAndNamesIt) {
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_EQ(radiolink::DrawLinkProfileImage(image, 1, 2, 0), 80);
    // With VLT_SCREENSHOT_DIR set the picture is kept there for a look.
    if (const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/link profile across a void.png"));
    const std::vector<radiolink::BridgedStretch> stretches = radiolink::LinkBridgedStretches();
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_EQ(stretches[0].fromPoint, kFirstBridgedPoint - 1);
    EXPECT_EQ(stretches[0].toPoint, kLastBridgedPoint + 1);

    // Columns by colour: the hatch and its pale fill lie over the stretch
    // (the legend box around its middle), nowhere else.
    const auto counts = [&image](double fromPoint, double toPoint) {
        int hatch = 0, fill = 0;
        const int x0 = int(std::ceil(radiolink::ProfileDistToX(float(fromPoint))));
        const int x1 = int(std::floor(radiolink::ProfileDistToX(float(toPoint))));
        for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QRgb c = image.pixel(x, y) & 0xFFFFFF;
                if (c == (radiolink::kBridgedHatchColour & 0xFFFFFF)) ++hatch;
                if (c == (radiolink::kBridgedGroundColour & 0xFFFFFF)) ++fill;
            }
        return std::pair{hatch, fill};
    };
    const auto [hatch, fill] = counts(kFirstBridgedPoint, kLastBridgedPoint);
    EXPECT_GT(hatch, 100);
    EXPECT_GT(fill, 100);
    EXPECT_EQ(counts(0, 20), std::pair(0, 0));
    EXPECT_EQ(counts(45, 80), std::pair(0, 0));

    // The ground drawn there is the bridge: the ramp itself on this map.
    for (int i = kFirstBridgedPoint; i <= kLastBridgedPoint; ++i)
        EXPECT_NEAR(link().pathProfile.elevation_m(i), 10.0 * (10 + i), 0.05) << i;

    // The window's status line and the picture share one note.
    EXPECT_EQ(radiolink::BridgedGroundNote(link().profileVoids),
              QStringLiteral("The profile crosses ground without data from 29.0 to 34.0 km (hatched)"));
}

// A path with ground everywhere has no stretch, no hatch and no note.
TEST_F(BridgedGround, AWholePathIsDrawnPlain) {
    makeExactMap(101, 101, 100.0, [](int c, int) { return 10 * c; });
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_EQ(radiolink::DrawLinkProfileImage(image, 1, 2, 0), 80);
    EXPECT_TRUE(radiolink::LinkBridgedStretches().empty());
    EXPECT_TRUE(radiolink::BridgedGroundNote(link().profileVoids).isEmpty());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, radiolink::kBridgedHatchColour & 0xFFFFFF) << x << "," << y;
}

// Both record forms: the profile's own points ("Original") and the path
// resampled along the great circle. Each writes "NODATA" exactly where the
// map holds no ground, and numbers everywhere else.
TEST_F(BridgedGround, EveryExportWritesNodataWhereTheGroundWasBridged) {
    ASSERT_EQ(radiolink::BuildLinkProfile(1, 2, 0), 80);
    ASSERT_EQ(link().profileVoids.points, kLastBridgedPoint - kFirstBridgedPoint + 1);

    // Positions are taken in profile points (columns from unit A): the
    // great circle measures the path its own way, the grid by the map's size.
    const struct {
        const char* name;
        std::int32_t recordCount;
        int expectedRecords;
    } cases[] = {
        {"ProfilePoints", 0, 81},
        {"Resampled", 160, 161},
        {"ResampledCoarse", 16, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = records(c.recordCount);
        ASSERT_EQ(lines.size(), c.expectedRecords);
        const double length_km = lines.last().section(QLatin1Char('\t'), 0, 0).toDouble();
        ASSERT_GT(length_km, 0);
        int nodata = 0;
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            ASSERT_GE(f.size(), 5) << line.toStdString();
            const double point = 80 * f[0].toDouble() / length_km;
            // Strictly inside the points that read a void column, or a tenth
            // of a point clear of them.
            const bool inVoid = point > kFirstBridgedPoint + 0.1 && point < kLastBridgedPoint + 0.9;
            const bool withGround = point < kFirstBridgedPoint - 0.1 || point > kLastBridgedPoint + 1.1;
            if (f[1] == QLatin1String("NODATA")) ++nodata;
            if (inVoid) {
                EXPECT_EQ(f[1], QStringLiteral("NODATA")) << line.toStdString();
            }
            if (withGround) {
                bool number = false;
                const double e = f[1].toDouble(&number);
                EXPECT_TRUE(number) << line.toStdString();
                // The ramp of the map, 10 m per column from 100 m at unit A.
                EXPECT_NEAR(e, 100 + 10 * point, 1.0) << line.toStdString();
            }
        }
        EXPECT_GT(nodata, 0);
    }
    // The profile's own points: exactly the marked ones, the ends never.
    const QStringList lines = records(0);
    for (int i = 0; i <= 80; ++i) {
        const QString elevation = lines[i].section(QLatin1Char('\t'), 1, 1);
        const bool marked = i >= kFirstBridgedPoint && i <= kLastBridgedPoint;
        EXPECT_EQ(elevation == QLatin1String("NODATA"), marked) << i << " " << lines[i].toStdString();
    }
}

} // namespace
