// Files written by the main program's link export open in the viewer's
// reader, also when the writer and the viewer run under different locales:
// the points read are the exported profile's.
#include "link/LinkExport.h"
#include "link/PathProfile.h"
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/RadioPathReader.h"
#include "terrain/LandCover.h"
#include "tests/link/LinkFixture.h"

#include <QFont>
#include <QImage>
#include <QLocale>

#include <algorithm>
#include <array>

using namespace linktest;

namespace {

class RadioPathRoundTrip : public LinkTest {
protected:
    // Units A (ground 100 m, antenna 10 m) and B (ground 200 m, antenna 20 m)
    // on a map rising 10 m per column; a hand-made profile of 4 intervals
    // of 250 m with land cover; net 1 at 150 MHz when asked.
    void makeLink(bool withNet, double columnB = 60) {
        makeExactMap(101, 101, 100.0, [](int c, int) { return 10 * c; });
        terrain::state().UseLandCover = false;
        placeOnExactMap(1, 40, 50, 100);
        placeOnExactMap(2, columnB, 50, 200);
        network::NetworkState& s = network::state();
        s.units[1].name.set(QStringLiteral("Hill"));
        s.units[2].name.set(QStringLiteral("Valley"));
        join(1, 1);
        join(1, 2);
        radiolink::PathProfile& p = link().pathProfile;
        p.elevations[1] = 4;
        p.elevations[2] = 250;
        const double ground[] = {100, -12.34, 50, 60, 200};
        const std::uint8_t classes[] = {3, 3, 0, 12, 3};
        for (int i = 0; i <= 4; ++i) {
            p.elevation_m(i) = ground[i];
            p.landCover(i) = classes[i];
        }
        auto& r = link().propagationRecord;
        r.frequency_MHz = 150;
        r.refractivity_N = 301;
        r.txHeight_m = 10;
        r.rxHeight_m = 20;
        link().linkPair = radiolink::LinkPair{1, 2, std::int16_t(withNet ? 1 : 0)};
        // The hand-made profile stands for the link from unit 1 to unit 2.
        link().profileUnitA = 1;
        link().profileUnitB = 2;
        input.unitA = 1;
        input.unitB = 2;
        input.net = withNet ? 1 : 0;
    }
    radiolink::LinkExportInput input;
};

struct Locales {
    const char* name;
    QLocale writer;
    QLocale reader;
};

const Locales kLocales[] = {
    {"comma_to_point", QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)},
    {"point_to_comma", QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)},
    {"comma_to_comma", QLocale(QLocale::French, QLocale::France), QLocale(QLocale::French, QLocale::France)},
};

} // namespace

// Short records: every point of the profile, its class and clutter height.
TEST_F(RadioPathRoundTrip, ShortRecordsAcrossLocales) {
    const QLocale saved;
    for (const Locales& l : kLocales)
        for (bool withNet : {true, false}) {
            QLocale::setDefault(l.writer);
            makeLink(withNet);
            input.recordCount = 0;
            const QString path = dir.filePath(QStringLiteral("short %1 %2.txt").arg(QLatin1String(l.name)).arg(withNet));
            const auto written = radiolink::ExportLink(path, input);
            ASSERT_TRUE(written.written) << written.error.toStdString();
            QLocale::setDefault(l.reader);
            const pathviewer::RadioPathReadResult r = pathviewer::ReadRadioPathFile(path, {});
            ASSERT_TRUE(r.ok) << l.name << " " << r.error.toStdString();
            if (!withNet) {
                // Without a net the file carries frequency 0: the path is
                // drawn whole (terrain, earth, beam, labels) without a
                // Fresnel zone, and the picture says why there is none.
                EXPECT_EQ(r.profile.FrequencyGHz, pathviewer::kNoFrequency) << l.name;
                EXPECT_EQ(r.recordsRead, 5) << l.name;
                QImage picture(600, 300, QImage::Format_RGB32);
                pathviewer::ProfilePlot plot;
                const pathviewer::ProfileDrawing drawing = pathviewer::DrawPathProfile(
                    picture, QFont(QStringLiteral("DejaVu Sans"), 7), r.profile, pathviewer::ViewerOptions{}, plot);
                ASSERT_TRUE(drawing.drawn) << l.name;
                EXPECT_FALSE(plot.HasFrequency);
                for (int i = 1; i <= 5; ++i) EXPECT_EQ(plot.FresnelRadius[std::size_t(i)], 0) << i;
                EXPECT_TRUE(std::any_of(drawing.texts.begin(), drawing.texts.end(), [](const PictureText& t) {
                    return t.text == pathviewer::kNoFrequencyNote;
                })) << l.name;
                EXPECT_EQ(drawing.siteLabel[0].section(QLatin1Char('\n'), 0, 0), QStringLiteral("Hill"));
                EXPECT_TRUE(drawing.propagationLabel.endsWith(QStringLiteral("No frequency")))
                    << drawing.propagationLabel.toStdString();
                continue;
            }
            ASSERT_EQ(r.recordsRead, 5) << l.name;
            const radiolink::PathProfile& p = link().pathProfile;
            for (int i = 0; i <= 4; ++i) {
                const auto k = std::size_t(i + 1);
                EXPECT_NEAR(r.profile.PointDistance[k], i * p.spacing_m() / 1000, 5e-4) << l.name << " " << i;
                EXPECT_NEAR(r.profile.PointElevation[k], p.elevation_m(i), 0.05) << l.name << " " << i;
                EXPECT_EQ(r.profile.PointLandClass[k], p.landCover(i)) << l.name << " " << i;
                EXPECT_FLOAT_EQ(r.profile.PointLandHeight[k], float(terrain::GetLandHeight(p.landCover(i))));
            }
            EXPECT_EQ(r.profile.SiteName[0], QStringLiteral("Hill"));
            EXPECT_EQ(r.profile.SiteName[1], QStringLiteral("Valley"));
            EXPECT_FLOAT_EQ(r.profile.AntennaHeight[1], 20);
            EXPECT_DOUBLE_EQ(r.profile.FrequencyGHz, double(0.15f));
            EXPECT_EQ(r.hasLandCover, terrain::GetLandHeight(3) > 0 || terrain::GetLandHeight(12) > 0);
            EXPECT_GE(pathviewer::DrawnPointCount(r.profile), 5);
        }
    QLocale::setDefault(saved);
}

// Long records: 2000 intervals give 2001 points, the last at the receiver;
// points off the map ("NODATA") reach the receiver's end, so they take the
// ground of the last point on the map, never 0 m.
TEST_F(RadioPathRoundTrip, LongRecordsWithNodataAndTheReceiverEnd) {
    const QLocale saved;
    for (const Locales& l : kLocales)
        for (int count : {10, 2000}) {
            QLocale::setDefault(l.writer);
            makeLink(true, 140);   // unit B lies east of the map
            input.recordCount = count;
            const QString path = dir.filePath(QStringLiteral("long %1 %2.txt").arg(QLatin1String(l.name)).arg(count));
            const auto written = radiolink::ExportLink(path, input);
            ASSERT_TRUE(written.written) << written.error.toStdString();
            QLocale::setDefault(l.reader);
            const pathviewer::RadioPathReadResult r = pathviewer::ReadRadioPathFile(path, {});
            ASSERT_TRUE(r.ok) << l.name << " " << r.error.toStdString();
            EXPECT_EQ(r.recordsRead, count + 1) << l.name;
            EXPECT_EQ(pathviewer::DrawnPointCount(r.profile), count + 1) << l.name;
            EXPECT_FLOAT_EQ(r.profile.PointElevation[1], 100);
            const auto last = std::size_t(count + 1);
            ASSERT_TRUE(r.profile.PointNoData[last]);
            std::size_t lastWithData = last;
            while (lastWithData > 1 && r.profile.PointNoData[lastWithData]) --lastWithData;
            ASSERT_GT(lastWithData, 1u);
            // The map rises 10 m per column to 1000 m at its east edge. The
            // great circle bends the point at column 100 a little past that
            // edge, off the map, so the last point with data may be the one
            // 10 columns before it.
            EXPECT_GE(r.profile.PointElevation[lastWithData], 900);
            for (std::size_t k = lastWithData + 1; k <= last; ++k)
                EXPECT_FLOAT_EQ(r.profile.PointElevation[k], r.profile.PointElevation[lastWithData]) << k;
            // Evenly spaced from the transmitter to the receiver.
            const float step_km = r.profile.PointDistance[2];
            EXPECT_GT(step_km, 0);
            EXPECT_NEAR(r.profile.PointDistance[std::size_t(count + 1)], count * step_km, 2e-3 * count * step_km);
        }
    QLocale::setDefault(saved);
}

// A hilly 200-interval profile with land cover: every point comes back. With
// VLT_SCREENSHOT_DIR set the file is kept there for a look at the viewer.
TEST_F(RadioPathRoundTrip, HillyProfileWithLandCover) {
    makeLink(true);
    radiolink::PathProfile& p = link().pathProfile;
    const int n = 200;
    p.elevations[1] = n;
    p.elevations[2] = 100;   // m between points: 20 km
    for (int i = 0; i <= n; ++i) {
        p.elevation_m(i) = 100 + 120 * std::sin(i / 23.0) + 60 * std::sin(i / 7.0) + 2.0 * i;
        p.landCover(i) = std::uint8_t(i / 20 % 14);
    }
    network::state().units[1].elevation_m = float(p.elevation_m(0));
    network::state().units[2].elevation_m = float(p.elevation_m(n));
    input.recordCount = 0;
    const QString path = dir.filePath(QStringLiteral("hilly path.txt"));
    const auto written = radiolink::ExportLink(path, input);
    ASSERT_TRUE(written.written) << written.error.toStdString();
    const pathviewer::RadioPathReadResult r = pathviewer::ReadRadioPathFile(path, {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.recordsRead, n + 1);
    for (int i = 0; i <= n; ++i) {
        EXPECT_NEAR(r.profile.PointElevation[std::size_t(i + 1)], p.elevation_m(i), 0.05) << i;
        EXPECT_NEAR(r.profile.PointDistance[std::size_t(i + 1)], i * 0.1, 5e-4) << i;
        EXPECT_EQ(r.profile.PointLandClass[std::size_t(i + 1)], p.landCover(i)) << i;
    }
    const QByteArray folder = qgetenv("VLT_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        const QString kept = QString::fromLocal8Bit(folder) + QStringLiteral("/exported path.txt");
        QFile::remove(kept);
        QFile::copy(path, kept);
    }
}

// A link across a void of the map (fill -32768): both exports write NODATA
// there, and the viewer draws the ground the link window bridged, with the
// clearance over it, not a canyon at 0 m.
TEST_F(RadioPathRoundTrip, AVoidAcrossTheLinkComesBackBridged) {
    const auto ramp = [](int c, int) { return 400 + 10 * c; };
    const auto voidAcross = [](int c, int) { return c >= 48 && c <= 52 ? -32768 : 400 + 10 * c; };
    for (std::int32_t count : {0, 100}) {
        SCOPED_TRACE(count);
        std::array<pathviewer::RadioPathReadResult, 2> read;
        for (int withVoid = 0; withVoid <= 1; ++withVoid) {
            makeLink(true);
            makeExactMap(101, 101, 100.0, [&](int c, int r) { return withVoid ? voidAcross(c, r) : ramp(c, r); });
            placeOnExactMap(1, 20, 50, 600);
            placeOnExactMap(2, 80, 50, 1200);
            ASSERT_EQ(radiolink::BuildLinkProfile(1, 2, 1), 60);
            EXPECT_EQ(link().profileVoids.points > 0, withVoid == 1);
            input.recordCount = count;
            const QString path = dir.filePath(QStringLiteral("void %1 %2.txt").arg(count).arg(withVoid));
            const auto written = radiolink::ExportLink(path, input);
            ASSERT_TRUE(written.written) << written.error.toStdString();
            read[std::size_t(withVoid)] = pathviewer::ReadRadioPathFile(path, {});
            ASSERT_TRUE(read[std::size_t(withVoid)].ok) << read[std::size_t(withVoid)].error.toStdString();
        }
        const pathviewer::PathViewerProfile& whole = read[0].profile;
        const pathviewer::PathViewerProfile& bridged = read[1].profile;
        const int n = pathviewer::DrawnPointCount(bridged);
        ASSERT_EQ(n, pathviewer::DrawnPointCount(whole));
        int marked = 0;
        for (int i = 1; i <= n; ++i) {
            const auto k = std::size_t(i);
            marked += bridged.PointNoData[k] ? 1 : 0;
            // On a ramp the bridge is the ramp itself.
            EXPECT_NEAR(bridged.PointElevation[k], whole.PointElevation[k], 0.6) << i;
            EXPECT_GT(bridged.PointElevation[k], 500) << i;
        }
        EXPECT_GT(marked, 0);

        QImage picture(600, 300, QImage::Format_RGB32), reference(600, 300, QImage::Format_RGB32);
        pathviewer::ProfilePlot plot, referencePlot;
        const QFont font(QStringLiteral("DejaVu Sans"), 7);
        const auto drawing = pathviewer::DrawPathProfile(picture, font, bridged, pathviewer::ViewerOptions{}, plot);
        pathviewer::DrawPathProfile(reference, font, whole, pathviewer::ViewerOptions{}, referencePlot);
        ASSERT_TRUE(drawing.drawn);
        EXPECT_NEAR(plot.MinClearance, referencePlot.MinClearance, 0.01);
        for (int i = 2; i < n; ++i)
            EXPECT_NEAR(plot.ClearanceRatio[std::size_t(i)], referencePlot.ClearanceRatio[std::size_t(i)], 0.01) << i;
        EXPECT_TRUE(std::any_of(drawing.texts.begin(), drawing.texts.end(), [](const PictureText& t) {
            return t.text.startsWith(QStringLiteral("The profile crosses ground without data from "));
        }));
    }
}
