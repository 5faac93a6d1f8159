// The HAAT report against sums made here: the report's points sampled by
// the test's own bilinear lookup on a planar and a rolling map, both
// presets, points off the map and beyond a pole, the overall minimum of six
// points; the whole text of a small report; a write that fails part-way;
// the report handed to the desktop viewer.
#include "views/HaatReport.h"

#include "LineOfSightMap.h"
#include "coordinates/CoordinateText.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestSupport.h"
#include "views/TextViewer.h"
#include "terrain/RawCellReaders.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace views;

namespace {

// Side of one map cell in metres. The maps below have 401 grid points a side, so 400 intervals of
// 100 m span 40 km.
constexpr double kCell_m = 100;

// Elevation at a position by the test's own bilinear interpolation between
// the four grid values around it; nothing off the map.
std::optional<double> sampleMap(double lat, double lon) {
    const terrain::MapState& m = terrain::state();
    const terrain::MapCorners& k = m.mapCorners;
    const int W = m.elevationGrid.lastColumn(), H = m.elevationGrid.lastRow();
    // Fractional column: 0 at lon1, W at lon3. The row on the next line runs from 0 at lat3 to H
    // at lat1, so row numbers grow towards lat1.
    const double x = (lon - k.lon1) / (k.lon3 - k.lon1) * W;
    const double y = (lat - k.lat3) / (k.lat1 - k.lat3) * H;
    // The far edges themselves count as on the map. This test must precede the int casts: they
    // truncate towards zero, so x = -0.5 would otherwise pass as column 0.
    if (x < 0 || y < 0 || x > W || y > H) return std::nullopt;
    // Capping at W - 1 keeps the i + 1 neighbour inside the grid. With W = 400, a position exactly
    // on the edge (x = 400) gives i = 399 and fx = 1, which picks the last column's value unmixed.
    const int i = std::min(int(x), W - 1), j = std::min(int(y), H - 1);
    const double fx = x - i, fy = y - j;
    const auto z = [&](int c, int r) { return double(m.elevationGrid.raw(terrain::RawCellReaders::Key())(c, r)); };
    return (z(i, j) * (1 - fx) + z(i + 1, j) * fx) * (1 - fy) + (z(i, j + 1) * (1 - fx) + z(i + 1, j + 1) * fx) * fy;
}

// Numbers read back from the report's text, keyed by azimuth in whole degrees. An empty optional
// stands for a printed "?". Points keep the order of their lines, so index k is the k-th distance
// along that azimuth.
struct Parsed {
    std::map<int, std::vector<std::optional<double>>> points;   // per azimuth
    std::map<int, std::optional<double>> average;
    std::optional<double> overall;
    QString haat;
};

std::optional<double> valueOf(QString text) {
    if (text == QLatin1String("?")) return std::nullopt;
    if (text.endsWith(QLatin1Char('m'))) text.chop(1);
    bool ok = false;
    const double v = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
}

Parsed parse(const QString& report) {
    Parsed p;
    for (const QString& line : report.split(QStringLiteral("\r\n"))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Rows are told apart by their middle field. Four kinds have three tab-separated fields:
        // points, averages, per-azimuth HAAT rows and the column heading; the last two must be
        // kept out of the points. The distance field is not stored.
        if (f.size() == 3 && f[1] == QLatin1String("Average")) p.average[f[0].toInt()] = valueOf(f[2]);
        else if (f.size() == 3 && f[1] != QLatin1String("HAAT") && f[0] != QStringLiteral("Azt(\u00B0)"))
            p.points[f[0].toInt()].push_back(valueOf(f[2]));
        if (line.startsWith(QLatin1String("Average ground elevation above sea level: ")))
            p.overall = valueOf(line.section(QStringLiteral(": "), 1));
        // The colon separates the final result from the per-azimuth rows, where HAAT stands
        // between tabs. The unit stays in the string, so callers drop the last character before
        // converting it.
        if (line.startsWith(QLatin1String("HAAT: "))) p.haat = line.mid(6);
    }
    return p;
}

// Runs each test under the C locale, which both parse() and the literal report text depend on. The
// default locale is process-wide, so TearDown puts the old one back, even after a failed ASSERT or
// a test that set another locale itself.
class HaatReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

// One sampling scheme and the terrain to run it on. The points field counts per azimuth; radials
// is the expected number of azimuths, written out rather than computed: 360 / 45 = 8, 360 / 10 =
// 36.
struct SchemeCase {
    const char* name;
    float aztStep, distanceStep;
    int points;
    float start;
    int radials;
    bool rolling;
};

class HaatAgainstOwnSums : public HaatReportTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(HaatAgainstOwnSums, PointsAveragesAndHaat) {
    const SchemeCase& c = GetParam();
    // 40 km square of 100 m cells.
    if (c.rolling)
        lostest::SetLosMap(401, 401, kCell_m, [](int x, int y) {
            return int(std::lround(400 + 120 * std::sin(x / 23.0) * std::cos(y / 31.0) + 0.4 * x));
        });
    else
        lostest::SetLosMap(401, 401, kCell_m, [](int x, int y) { return 200 + x + 2 * y; });
    HaatParameters p;
    // 46.5 and 7.5 are exact in single precision, so the double literals used for the expected
    // positions below denote the same place.
    p.latitude_deg = 46.5f;
    p.longitude_deg = 7.5f;
    p.ground_m = 500;
    p.antennaHeight_m = 30;
    p.aztStep_deg = c.aztStep;
    p.distanceStep_km = c.distanceStep;
    p.points = std::int16_t(c.points);
    p.start_km = c.start;
    const Parsed r = parse(HaatReportText(p, HaatGroundElevation, QDateTime(QDate(2024, 5, 6), QTime(7, 8))));

    ASSERT_EQ(int(r.points.size()), c.radials);
    double overallSum = 0;
    int overallCount = 0;
    for (const auto& [azt, values] : r.points) {
        // Must be an ASSERT: the loop below indexes values up to c.points - 1.
        ASSERT_EQ(int(values.size()), c.points) << azt;
        double sum = 0;
        for (int k = 0; k < c.points; ++k) {
            // Computed in float before widening, since 0.26f is not exactly 0.26. For k = 50 this
            // is 50 * 0.26 + 3 = 16 km.
            const double d = float(k) * c.distanceStep + c.start;
            const double a = azt * M_PI / 180;
            // Azimuth runs clockwise from north at 111 km per degree, and a degree of longitude is
            // shortened by the cosine of the antenna's latitude. At azimuth 90 and 3 km, latitude
            // stays put and longitude grows by 3 / 111 / 0.688, about 0.039 degrees.
            const double lat = 46.5 + d / 111 * std::cos(a);
            const double lon = 7.5 + d / 111 / std::cos(46.5 * M_PI / 180) * std::sin(a);
            const std::optional<double> e = sampleMap(lat, lon);
            ASSERT_TRUE(e && values[std::size_t(k)]) << azt << " " << k;
            // Points are printed with one decimal, so rounding alone can cost 0.05; the remaining
            // 0.01 covers single-precision arithmetic.
            EXPECT_NEAR(*values[std::size_t(k)], *e, 0.06) << azt << " " << k;
            sum += *e;
        }
        overallSum += sum;
        overallCount += c.points;
        ASSERT_TRUE(r.average.at(azt).has_value());
        EXPECT_NEAR(*r.average.at(azt), sum / c.points, 0.06) << azt;
    }
    ASSERT_TRUE(r.overall.has_value());
    EXPECT_NEAR(*r.overall, overallSum / overallCount, 0.06);
    // 530 is the ground at 500 plus the antenna at 30; HAAT is that elevation less the overall
    // average.
    EXPECT_NEAR(r.haat.chopped(1).toDouble(), 530 - overallSum / overallCount, 0.06);
}

// Each scheme yields at least the six points an overall average needs: step_90 has 4 * 2 = 8, and
// step_1 has 360 azimuths of one point each. The lambda turns the name field into the test's
// suffix, so names must be unique.
INSTANTIATE_TEST_SUITE_P(Schemes, HaatAgainstOwnSums,
                         ::testing::Values(SchemeCase{"usa_planar", 45, 0.26f, 51, 3, 8, false},
                                           SchemeCase{"euro_planar", 10, 3, 5, 3, 36, false},
                                           SchemeCase{"usa_rolling", 45, 0.26f, 51, 3, 8, true},
                                           SchemeCase{"euro_rolling", 10, 3, 5, 3, 36, true},
                                           SchemeCase{"step_90", 90, 1, 2, 1, 4, false},
                                           SchemeCase{"step_1", 1, 1, 1, 1, 360, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HaatReportTest, PointsOffTheMapAreUnknownAndLeftOutOfTheAverages) {
    lostest::SetLosMap(401, 401, kCell_m, [](int, int) { return 300; });
    HaatParameters p;
    p.latitude_deg = 46.5f;
    // 0.05 degrees is about 3.8 km at this latitude, so of the eastward points at 1 to 8 km the
    // first three are on the map and the rest are off it.
    p.longitude_deg = float(terrain::state().mapCorners.lon3 - 0.05);   // about 4 km inside the east edge
    p.aztStep_deg = 90;
    p.distanceStep_km = 1;
    p.points = 8;
    p.start_km = 1;
    const Parsed r = parse(HaatReportText(p, HaatGroundElevation, QDateTime::currentDateTime()));
    const auto& east = r.points.at(90);
    EXPECT_TRUE(east[0].has_value());
    EXPECT_FALSE(east[7].has_value());
    // On flat ground any set of known points averages 300. Counting the five unknown ones as zero
    // would give 3 * 300 / 8 = 112.5.
    EXPECT_DOUBLE_EQ(*r.average.at(90), 300);
    EXPECT_DOUBLE_EQ(*r.overall, 300);
}

TEST_F(HaatReportTest, FewerThanSixPointsGiveNoOverallAverage) {
    lostest::SetLosMap(401, 401, kCell_m, [](int, int) { return 300; });
    HaatParameters p;
    p.latitude_deg = 46.5f;
    p.longitude_deg = 7.5f;
    p.aztStep_deg = 90;
    p.distanceStep_km = 1;
    p.points = 1;
    p.start_km = 1;   // four points in all
    const QString text = HaatReportText(p, HaatGroundElevation, QDateTime::currentDateTime());
    const Parsed r = parse(text);
    // The minimum of six applies to the overall average only: a single point is enough for an
    // azimuth's own average. With no overall average the final HAAT is a bare "?" without a unit.
    EXPECT_DOUBLE_EQ(*r.average.at(0), 300);
    EXPECT_FALSE(r.overall.has_value());
    EXPECT_EQ(r.haat, QStringLiteral("?"));
}

TEST_F(HaatReportTest, PointsBeyondThePoleAreUnknownAndNeverLookedUp) {
    HaatParameters p;
    // The pole is 0.01 degrees away, about 1.1 km, so even the first northward point at 3 km would
    // have latitude 90.017. Southward points stay valid.
    p.latitude_deg = 89.99f;
    p.longitude_deg = 10;
    p.aztStep_deg = 90;
    p.distanceStep_km = 1;
    p.points = 3;
    p.start_km = 3;
    int beyond = 0;
    const QString text = HaatReportText(
        p,
        [&beyond](double lat, double lon) -> std::optional<float> {
            if (std::fabs(lat) > 90 || !std::isfinite(lon)) ++beyond;
            return 10.0f;
        },
        QDateTime::currentDateTime());
    EXPECT_EQ(beyond, 0);
    const Parsed r = parse(text);
    for (const auto& v : r.points.at(0)) EXPECT_FALSE(v.has_value());
    EXPECT_TRUE(r.points.at(180)[0].has_value());
}

TEST_F(HaatReportTest, WholeReportOfASmallScheme) {
    HaatParameters p;
    p.latitude_deg = 46.5f;
    p.longitude_deg = 7.5f;
    p.ground_m = 150;
    p.antennaHeight_m = 2.3f;   // 152.3 in single precision carries extra digits
    p.aztStep_deg = 180;
    p.distanceStep_km = 0.5f;
    p.points = 3;
    p.start_km = 2;
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QString text = HaatReportText(
        p,
        [](double lat, double) -> std::optional<float> {
            // Three points at 250 to the north and three at -12.5 to the south average 712.5 / 6 =
            // 118.75. Six points are just enough for the overall figure, and the negative height
            // exercises the zero padding after a sign.
            if (lat > 46.5) return 250.0f;
            return -12.5f;
        },
        when);
    const QString dash(60, QLatin1Char('-'));
    // HAAT figures show up to 15 significant digits, so the single-precision residue of 152.3
    // appears in them: 152.300003... - 118.75 = 33.550003.... The antenna elevation line prints
    // the short form. The grid reference comes from FormatGridRef, longitude first, so its own
    // digits are not checked here.
    const QString expected =
        QStringLiteral("Height Above Average Terrain\r\n") + QStringLiteral("Report generated at ") +
        QLocale::c().toString(when.time(), QLocale::ShortFormat) + QStringLiteral(", ") +
        QLocale::c().toString(when.date(), QLocale::ShortFormat) + QStringLiteral("\r\n") + dash +
        QStringLiteral("\r\nAntenna geographic coordinates\r\n") +
        QStringLiteral("46\u00B030'00\"N,007\u00B030'00\"E\r\n") + FormatGridRef(7.5f, 46.5f) +
        QStringLiteral("\r\nGround elevation: 150m\r\n") + dash +
        QStringLiteral("\r\nAntenna height above ground: 2.3m\r\n") + dash +
        QStringLiteral("\r\nAzt(\u00B0)\tD(km)\tGround elevation(m)\r\n"
                       "000\t02.00\t0250.0\r\n000\t02.50\t0250.0\r\n000\t03.00\t0250.0\r\n"
                       "000\tAverage\t250m\r\n000\tHAAT\t-97.6999969482422m\r\n"
                       "180\t02.00\t-0012.5\r\n180\t02.50\t-0012.5\r\n180\t03.00\t-0012.5\r\n"
                       "180\tAverage\t-12.5m\r\n180\tHAAT\t164.800003051758m\r\n") +
        dash + QStringLiteral("\r\nAntenna elevation above sea level       : 152.3m\r\n") +
        QStringLiteral("Average ground elevation above sea level: 118.75m\r\n") + dash +
        QStringLiteral("\r\nHAAT: 33.5500030517578m\r\n");
    EXPECT_EQ(text, expected);
}

TEST_F(HaatReportTest, WriteFailingPartWayNamesTheFileAndKeepsTheOldOne) {
    QTemporaryDir dir;
    // The program folder is process-wide. It is restored before the first ASSERT, because a
    // failing ASSERT leaves the function and later tests would then point at a deleted temporary
    // folder.
    const QString savedFolder = platform::ProgramFolder();
    platform::SetProgramFolder(dir.path());
    testsupport::WriteFile(HaatReportPath(), "old report\r\n");
    lostest::SetLosMap(401, 401, kCell_m, [](int, int) { return 300; });
    HaatParameters p;
    p.latitude_deg = 46.5f;
    p.longitude_deg = 7.5f;
    // 360 azimuths of 20 points make 7200 point rows of about 18 bytes, far beyond the 2000-byte
    // limit below, so the write cannot complete.
    p.aztStep_deg = 1;
    p.points = 20;
    std::optional<QString> error;
    testsupport::WithFileSizeLimit(2000, [&] { error = WriteHaatReport(p, QDateTime::currentDateTime()); });
    // Read before the unlimited write below replaces the file. That second write uses the same
    // parameters, which shows that the limit alone caused the failure.
    const QByteArray kept = testsupport::ReadFile(HaatReportPath());
    // Without a limit the report is written, CR LF and UTF-8.
    const std::optional<QString> ok = WriteHaatReport(p, QDateTime::currentDateTime());
    const QByteArray written = testsupport::ReadFile(HaatReportPath());
    platform::SetProgramFolder(savedFolder);

    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("Haat.txt"))) << error->toStdString();
    EXPECT_EQ(kept, QByteArray("old report\r\n"));
    EXPECT_FALSE(ok.has_value());
    EXPECT_TRUE(written.contains("Azt(\xC2\xB0)\tD(km)"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(written.count("\r\n"), written.count("\n"));
}

// The report is read by people in the language the program runs in: its
// dates, times and numbers in that language's digits and signs survive in
// the file, which is UTF-8 after the mark Windows editors look for.
class HaatReportLanguages : public HaatReportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HaatReportLanguages, TheFileReadsAsTheReport) {
    QTemporaryDir dir;
    const QString savedFolder = platform::ProgramFolder();
    platform::SetProgramFolder(dir.path());
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    lostest::SetLosMap(401, 401, kCell_m, [](int r, int c) { return 300 + (r + c) % 7; });
    HaatParameters p;
    p.latitude_deg = 46.5f;
    p.longitude_deg = 7.5f;
    // Four azimuths of four points, none farther than 1.75 km, keep every value known and the
    // overall average present. The report therefore has no "?" of its own, which the check for
    // lost characters relies on.
    p.aztStep_deg = 90;
    p.distanceStep_km = 0.25f;
    p.points = 4;
    p.start_km = 1;
    const QDateTime when(QDate(2026, 12, 15), QTime(13, 25, 0));
    const std::optional<QString> error = WriteHaatReport(p, when);
    const QByteArray written = testsupport::ReadFile(HaatReportPath());
    // Built while the tested locale and the map are still in place, and with the same time, so it
    // must match the file character for character.
    const QString expected = HaatReportText(p, HaatGroundElevation, when);
    platform::SetProgramFolder(savedFolder);

    ASSERT_FALSE(error.has_value()) << error->toStdString();
    ASSERT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the mark. Invalid UTF-8 would decode to the replacement character,
    // which the last check looks for.
    const QString read = QString::fromUtf8(written.mid(3));
    EXPECT_EQ(read, expected);
    // The language's own signs are there, and no character was lost to "?".
    const QString generatedLine = read.section(QStringLiteral("\r\n"), 1, 1);
    EXPECT_TRUE(generatedLine.contains(QLocale().toString(when.date(), QLocale::ShortFormat)))
        << generatedLine.toStdString();
    EXPECT_FALSE(read.contains(QLatin1Char('?'))) << read.toStdString();
    EXPECT_FALSE(read.contains(QChar(QChar::ReplacementCharacter)));
}

// Arabic and Marathi bring digits outside ASCII, German a decimal comma, and C is the plain
// baseline.
INSTANTIATE_TEST_SUITE_P(Locales, HaatReportLanguages, ::testing::Values("ar_EG", "mr_IN", "de_DE", "C"));

TEST(TextViewer, GetsThePathAsOneArgument) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    const QString record = dir.filePath(QStringLiteral("record.txt"));
    const QString script = dir.filePath(QStringLiteral("bin/xdg-open"));
    testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$VLT_RECORD.tmp\"\n"
                                   "mv \"$VLT_RECORD.tmp\" \"$VLT_RECORD\"\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // Put in front so that the script is found before an installed xdg-open; the rest of PATH
    // stays because the script needs mv.
    qputenv("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit() + ":" + savedPath);
    qputenv("VLT_RECORD", record.toLocal8Bit());
    // Passed through a shell, this name would split at the spaces and the semicolon, and touch
    // would create a file called pwned. Handed over as one argument, it arrives unchanged with a
    // count of 1.
    const QString path = dir.filePath(QStringLiteral("my report; touch pwned 'x'.txt"));
    const std::optional<QString> problem = OpenInTextViewer(path);
    qputenv("PATH", savedPath);
    ASSERT_FALSE(problem.has_value()) << problem->toStdString();
    // The viewer runs detached: wait for its record.
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && !QFile::exists(record);) QThread::msleep(50);
    EXPECT_EQ(testsupport::ReadFile(record), "1\n" + path.toLocal8Bit() + "\n");
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

TEST(TextViewer, MissingViewerIsReported) {
    const QByteArray savedPath = qgetenv("PATH");
    QTemporaryDir empty;
    // Replaces PATH rather than extending it, so no viewer can be found in the empty folder. The
    // old value is restored before the ASSERT, which could leave the function early.
    qputenv("PATH", empty.path().toLocal8Bit());
    const std::optional<QString> problem = OpenInTextViewer(QStringLiteral("/tmp/Haat.txt"));
    qputenv("PATH", savedPath);
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(QStringLiteral("/tmp/Haat.txt")));
}

} // namespace
