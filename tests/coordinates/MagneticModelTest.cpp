// The main-field model: the shipped coefficients against the test values
// published with the model, a tilted dipole against plain sphere geometry,
// and coefficient files that fall short.
#include "coordinates/MagneticDeclination.h"
#include "coordinates/MagneticModel.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace coords;

namespace {

// Taken from the source tree, so it does not depend on the program folder that some tests below
// redirect.
QString shippedFile() { return testsupport::SourceDir() + QStringLiteral("/data/WMM.COF"); }

// Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value.
// If the file cannot be read, the caller gets a default model and goes on to fail at its own
// checks instead of dereferencing an empty optional.
MagneticModel shippedModel() {
    const MagneticModelRead read = ReadMagneticModel(shippedFile());
    EXPECT_TRUE(read.model.has_value()) << read.error.toStdString();
    return read.model.value_or(MagneticModel{});
}

// ------------------------------------------------- the published test values

// The test values of the WMM2025 report (NOAA NCEI / BGS, WMM2025 test
// values): decimal year, height above the ellipsoid (km), geodetic latitude
// and longitude, then X, Y, Z (nT), inclination and declination (degrees),
// printed to 0.1 nT and 0.01 degree.
struct PublishedValue {
    // X points north, Y east and Z down. The angles follow from them: in the first row the
    // declination is atan2(145.9, 6521.6) = 1.28 degrees, and in the second the upward field (Z =
    // -10580.2) gives the negative inclination.
    double year, height_km, lat_deg, lon_deg;
    double x_nT, y_nT, z_nT, incl_deg, decl_deg;
};

// Three places, each at two heights and two dates. The yearly rates contribute nothing at the
// epoch 2025.0, so only the 2027.5 rows test them.
const PublishedValue kPublished[] = {
    {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 83.21, 1.28},
    {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, -14.93, -0.16},
    {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, -72.00, 68.78},
    {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 83.26, 0.85},
    {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, -15.08, -0.15},
    {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, -72.19, 68.21},
    {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 83.24, 2.59},
    {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, -14.65, -0.24},
    {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, -71.92, 68.49},
    {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 83.29, 2.16},
    {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, -14.81, -0.23},
    {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, -72.10, 67.93},
};

// Half the last printed digit, and a little for the rounding of the
// coefficients themselves.
constexpr double kComponentTol_nT = 0.1;
// Printing to two decimals can take away 0.005 degree; the rest is margin.
constexpr double kAngleTol_deg = 0.01;

TEST(MagneticModel, ShippedCoefficientsGiveThePublishedTestValues) {
    const MagneticModel model = shippedModel();
    EXPECT_EQ(model.name, "WMM-2025");
    EXPECT_DOUBLE_EQ(model.epoch_yr, 2025.0);
    EXPECT_EQ(model.maxDegree, 12);
    for (const PublishedValue& v : kPublished) {
        SCOPED_TRACE(testing::Message() << v.year << " " << v.height_km << " km " << v.lat_deg << " " << v.lon_deg);
        // The table gives heights in kilometres, while MagneticPoint takes metres.
        const MagneticField f =
            EvaluateMagneticField(model, MagneticPoint{v.lat_deg, v.lon_deg, v.height_km * 1000.0, v.year});
        EXPECT_NEAR(f.north_nT, v.x_nT, kComponentTol_nT);
        EXPECT_NEAR(f.east_nT, v.y_nT, kComponentTol_nT);
        EXPECT_NEAR(f.down_nT, v.z_nT, kComponentTol_nT);
        EXPECT_NEAR(f.inclination_deg, v.incl_deg, kAngleTol_deg);
        EXPECT_NEAR(f.declination_deg, v.decl_deg, kAngleTol_deg);
    }
}

TEST(MagneticModel, DeclinationOfTheProgramFolderModelOnTheModelEpoch) {
    // The build copies data/ into the program folder the tests run with.
    ReloadMagneticModel();
    // An empty text means that the model was read without a problem.
    EXPECT_EQ(MagneticModelProblem(), QString());
    for (const PublishedValue& v : kPublished) {
        // This call takes a calendar date, and 2027.5 is not the start of any day: 2 July 2027
        // gives 2027 + 182/365 = 2027.4986. Only the epoch rows match a date exactly.
        if (v.year != 2025.0) continue;
        const std::optional<double> d =
            MagneticDeclination(v.lat_deg, v.lon_deg, v.height_km * 1000.0, QDate(2025, 1, 1));
        ASSERT_TRUE(d.has_value());
        EXPECT_NEAR(*d, v.decl_deg, kAngleTol_deg) << v.lat_deg << " " << v.lon_deg;
    }
    // The value depends on the day the test runs, so only its presence is checked.
    EXPECT_TRUE(MagneticDeclinationNow(45.5, -73.5, 50.0).has_value());
}

// --------------------------------------------------- a tilted dipole alone

// With only the degree-1 terms the field is a dipole's: its horizontal part
// points along the great circle toward the dipole's northern pole, the point
// in the direction (-g11, -h11, -g10). On the equator the geodetic and the
// geocentric verticals agree, so the declination there is the initial
// great-circle bearing to that pole, at any height.
TEST(MagneticModel, DipoleDeclinationOnTheEquatorIsTheBearingToTheDipolePole) {
    // A copy of the shipped model is cut down. The higher coefficients stay in the arrays, but
    // maxDegree = 1 keeps them out of the sum.
    MagneticModel dipole = shippedModel();
    dipole.maxDegree = 1;
    // The field is evaluated at 2026.0, a year after the epoch. With the rates left in, the
    // coefficients would have moved away from those the pole is computed from below.
    for (auto* v : {&dipole.gRate_nTPerYr, &dipole.hRate_nTPerYr}) std::fill(v->begin(), v->end(), 0.0);
    const double g10 = dipole.g_nT[MagneticModel::index(1, 0)];
    const double g11 = dipole.g_nT[MagneticModel::index(1, 1)];
    const double h11 = dipole.h_nT[MagneticModel::index(1, 1)];
    // The latitude is the angle of (-g11, -h11, -g10) above the equatorial plane; the signs of g11
    // and h11 drop out in hypot but matter for the longitude. With g10 = -29351.8, g11 = -1410.8
    // and h11 = 4545.4 the pole lies near 80.8 north, 72.8 west.
    const double poleLat_rad = std::atan2(-g10, std::hypot(g11, h11));
    const double poleLon_rad = std::atan2(-h11, -g11);
    constexpr double kRad = std::numbers::pi / 180.0;

    // -72 and 108 lie close to the pole's meridian and its far side, where the bearing is nearly
    // 0; -179 and 180 lie on either side of the date line.
    for (const double lon_deg : {-179.0, -72.0, 0.0, 33.3, 108.0, 180.0}) {
        for (const double height_m : {0.0, 5000.0, 400000.0}) {
            const double dLon = poleLon_rad - lon_deg * kRad;
            // The general bearing formula has cos(lat) * sin(poleLat) - sin(lat) * cos(poleLat) *
            // cos(dLon) as its second argument; at latitude 0 only sin(poleLat) remains.
            const double bearing_deg =
                std::atan2(std::sin(dLon) * std::cos(poleLat_rad), std::sin(poleLat_rad)) / kRad;
            const MagneticField f = EvaluateMagneticField(dipole, MagneticPoint{0.0, lon_deg, height_m, 2026.0});
            EXPECT_NEAR(f.declination_deg, bearing_deg, 1e-9) << lon_deg << " " << height_m;
        }
    }
}

TEST(MagneticModel, SecularVariationIsLinearInTheDate) {
    const MagneticModel model = shippedModel();
    // The base date is the epoch, so dX is the change over one year and dX2 the change over two. A
    // linear model makes the second exactly twice the first, apart from rounding.
    const MagneticPoint at{-33.9, 18.4, 0.0, 2025.0};
    MagneticPoint later = at;
    later.decimalYear = 2026.0;
    const double dX = EvaluateMagneticField(model, later).north_nT - EvaluateMagneticField(model, at).north_nT;
    later.decimalYear = 2027.0;
    const double dX2 = EvaluateMagneticField(model, later).north_nT - EvaluateMagneticField(model, at).north_nT;
    EXPECT_NEAR(dX2, 2.0 * dX, 1e-6);
}

TEST(MagneticModel, PolesGiveFiniteComponents) {
    const MagneticModel model = shippedModel();
    for (const double lat : {90.0, -90.0}) {
        // At a pole the cosine of the latitude all but vanishes, and the east component of a
        // spherical-harmonic field is usually formed by dividing by it, so this is where an
        // infinity or NaN would show.
        const MagneticField f = EvaluateMagneticField(model, MagneticPoint{lat, 0.0, 0.0, 2025.0});
        EXPECT_TRUE(std::isfinite(f.north_nT) && std::isfinite(f.east_nT) && std::isfinite(f.down_nT)) << lat;
        // Near the pole the meridian of longitude 0 and its neighbour agree.
        const MagneticField near = EvaluateMagneticField(model, MagneticPoint{lat - std::copysign(1e-7, lat), 0.0, 0.0, 2025.0});
        // The neighbour is moved toward the equator from either pole, to 89.9999999 or
        // -89.9999999. That is about a centimetre on the ground, too little for a visible change
        // in the field.
        EXPECT_NEAR(f.east_nT, near.east_nT, 0.01);
        EXPECT_NEAR(f.north_nT, near.north_nT, 0.01);
    }
}

// The fraction is the number of days before the date over the length of that year: 181 days to the
// end of June plus 1 July make 182 of 365, and 31 December of the leap year 2028 has 365 of 366
// before it.
TEST(MagneticModel, DecimalYearCountsTheDaysBefore) {
    EXPECT_DOUBLE_EQ(DecimalYear(QDate(2025, 1, 1)), 2025.0);
    EXPECT_DOUBLE_EQ(DecimalYear(QDate(2027, 7, 2)), 2027.0 + 182.0 / 365.0);
    EXPECT_DOUBLE_EQ(DecimalYear(QDate(2028, 12, 31)), 2028.0 + 365.0 / 366.0);
}

// ------------------------------------------------- files that fall short

QByteArray shippedBytes() { return testsupport::ReadFile(shippedFile()); }

// The shipped file with one line (1-based) replaced, or removed when
// `replacement` is null.
QByteArray withLine(int lineNo, const char* replacement) {
    // Splitting and joining on the same character leaves the other lines byte for byte as they
    // were.
    QList<QByteArray> lines = shippedBytes().split('\n');
    if (replacement) lines[lineNo - 1] = replacement;
    else lines.removeAt(lineNo - 1);
    return lines.join('\n');
}

// The name becomes the suffix of the test's name. The bytes are the whole content of the file, so
// a case may alter one line, cut the file short or build it from nothing.
struct BadFile {
    const char* name;
    QByteArray bytes;
    const char* where;       // in the error after the path
    const char* expected;    // part of what the error says it expected or found
};

class BadCoefficientFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadCoefficientFile, IsRefusedNamingTheFileAndLine) {
    const BadFile& c = GetParam();
    QTemporaryDir dir;
    // A fatal check, since without a directory the path below would not lead to a file of this
    // test's own.
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("WMM.COF"));
    testsupport::WriteFile(path, c.bytes);
    const MagneticModelRead read = ReadMagneticModel(path);
    EXPECT_FALSE(read.model.has_value());
    // The path must come first, then ": " and the line; matching from the start also catches a
    // wrong line number.
    EXPECT_TRUE(read.error.startsWith(path + QStringLiteral(": ") + QString::fromLatin1(c.where)))
        << read.error.toStdString();
    EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.expected))) << read.error.toStdString();
}

// Line 1 is the header, line 2 degree 1 order 0, line 6 degree 2 order 2,
// line 92 the first line of 9s.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCoefficientFile,
    ::testing::Values(
        BadFile{"Empty", QByteArray(), "line 1: expected the epoch year", "found \"\""},
        BadFile{"HeaderWithoutName", withLine(1, "    2025.0"), "line 1:", "model name"},
        BadFile{"HeaderEpochNoNumber", withLine(1, "  WMM-2025 2025.0"), "line 1:", "found \"WMM-2025 2025.0\""},
        BadFile{"FiveNumbers", withLine(3, "  1  1   -1410.8    4545.4        9.7"), "line 3:", "n m g h gdot hdot"},
        BadFile{"DegreeZero", withLine(2, "  0  0  -29351.8       0.0       12.0        0.0"), "line 2:",
                "a degree n of 1 to 100"},
        BadFile{"OrderAboveDegree", withLine(6, "  2  3    1649.3    -815.1       -8.0      -12.1"), "line 6:",
                "an order m of 0 to the degree 2"},
        BadFile{"CoefficientNoNumber", withLine(6, "  2  2    1649.3    -815.x       -8.0      -12.1"), "line 6:",
                "found \"-815.x\""},
        BadFile{"CoefficientOverflows", withLine(6, "  2  2    1e400    -815.1       -8.0      -12.1"), "line 6:",
                "found \"1e400\""},
        BadFile{"CoefficientTooLarge", withLine(6, "  2  2    2e6    -815.1       -8.0      -12.1"), "line 6:",
                "at most 1000000 nT"},
        BadFile{"GivenTwice", withLine(6, "  2  1    2951.1   -3133.6       -5.2      -27.7"), "line 6:",
                "degree 2 order 1 is given again"},
        BadFile{"OrderMissing", withLine(6, nullptr), "line 91:", "degree 2 order 2 missing"},
        BadFile{"CutShort", shippedBytes().split('\n').mid(0, 30).join('\n'), "line 30:",
                "a line of 9s after the coefficients, found the end of the file"},
        BadFile{"NoCoefficients", QByteArray("    2025.0            WMM-2025     11/13/2024\n9999999999999999\n"),
                "line 2:", "coefficient lines before the line of 9s"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(MagneticModel, WindowsLineEndsAByteOrderMarkAndLinesAfterTheEndReadTheSame) {
    // An editor's UTF-8 byte-order mark before the epoch changes nothing.
    QByteArray crlf = "\xEF\xBB\xBF" + shippedBytes();
    // Done after the byte-order mark is added and before the extra line, which already has its
    // CRLF and would otherwise get a second carriage return.
    crlf.replace("\n", "\r\n");
    crlf += "anything after the end line\r\n";
    const MagneticModelRead read = ParseMagneticModel(crlf, QStringLiteral("WMM.COF"));
    ASSERT_TRUE(read.model.has_value()) << read.error.toStdString();
    const MagneticModel shipped = shippedModel();
    // Exact equality is right here, as the same digits give the same doubles. These are the first
    // and the last coefficient on a line; the last stands next to the line end, where a carriage
    // return left behind would do harm.
    EXPECT_EQ(read.model->g_nT, shipped.g_nT);
    EXPECT_EQ(read.model->hRate_nTPerYr, shipped.hRate_nTPerYr);
}

TEST(MagneticModel, UnreadableFileNamesItself) {
    // The folder does not exist, so opening fails before there is a line to name; the error goes
    // from the path straight to the reason.
    const QString path = QStringLiteral("/nonexistent-folder/WMM.COF");
    const MagneticModelRead read = ReadMagneticModel(path);
    EXPECT_FALSE(read.model.has_value());
    EXPECT_TRUE(read.error.startsWith(path + QStringLiteral(": "))) << read.error.toStdString();
}

// ------------------------------------------------------ no model, no answer

class ProgramFolderModel : public ::testing::Test {
protected:
    // Starts each test with an empty program folder, so there is a model file only if the test
    // writes one.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        saved = platform::ProgramFolder();
        platform::SetProgramFolder(dir.path());
    }
    void TearDown() override {
        // The folder has to be put back before the reload, or the reload would look in the
        // temporary one. Without the reload, a model or problem from this test could remain for
        // later tests.
        platform::SetProgramFolder(saved);
        ReloadMagneticModel();
    }
    QTemporaryDir dir;
    QString saved;
};

TEST_F(ProgramFolderModel, MissingFileGivesNoDeclinationAndSaysWhichFile) {
    // Asked without a reload: the answer must follow the folder set in SetUp and not a model read
    // from the former one.
    EXPECT_FALSE(MagneticDeclination(45.0, -73.0, 0.0, QDate(2026, 3, 1)).has_value());
    EXPECT_FALSE(MagneticDeclinationNow(45.0, -73.0, 0.0).has_value());
    EXPECT_TRUE(MagneticModelProblem().contains(MagneticModelFile())) << MagneticModelProblem().toStdString();
}

TEST_F(ProgramFolderModel, DamagedFileGivesNoDeclinationAndSaysWhere) {
    // Only the first coefficient of degree 2 order 2 is spoiled. One unreadable number is enough
    // to refuse the whole model; there is no partly read one to answer from.
    testsupport::WriteFile(MagneticModelFile(), withLine(6, "  2  2    oops    -815.1       -8.0      -12.1"));
    ReloadMagneticModel();
    EXPECT_FALSE(MagneticDeclination(45.0, -73.0, 0.0, QDate(2026, 3, 1)).has_value());
    EXPECT_TRUE(MagneticModelProblem().startsWith(MagneticModelFile() + QStringLiteral(": line 6:")))
        << MagneticModelProblem().toStdString();

    // Mended, it is read again on request.
    testsupport::WriteFile(MagneticModelFile(), shippedBytes());
    ReloadMagneticModel();
    EXPECT_TRUE(MagneticDeclination(45.0, -73.0, 0.0, QDate(2026, 3, 1)).has_value());
    EXPECT_EQ(MagneticModelProblem(), QString());
}

TEST_F(ProgramFolderModel, PositionsThatAreNoPositionGiveNone) {
    // A good model is loaded first, so that the refusals below are due to the arguments and not to
    // a missing file.
    testsupport::WriteFile(MagneticModelFile(), shippedBytes());
    ReloadMagneticModel();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(MagneticDeclination(nan, 0.0, 0.0, QDate(2026, 1, 1)).has_value());
    EXPECT_FALSE(MagneticDeclination(0.0, inf, 0.0, QDate(2026, 1, 1)).has_value());
    EXPECT_FALSE(MagneticDeclination(0.0, 0.0, nan, QDate(2026, 1, 1)).has_value());
    EXPECT_FALSE(MagneticDeclination(90.5, 0.0, 0.0, QDate(2026, 1, 1)).has_value());
    // A default QDate is null and gives no year to evaluate.
    EXPECT_FALSE(MagneticDeclination(0.0, 0.0, 0.0, QDate()).has_value());
    // The pole itself is a valid latitude; the limit excludes only what lies beyond it. An answer
    // here also confirms that the model was loaded throughout.
    EXPECT_TRUE(MagneticDeclination(90.0, 0.0, 0.0, QDate(2026, 1, 1)).has_value());
}

} // namespace
