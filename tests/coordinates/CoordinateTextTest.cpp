#include "coordinates/CoordinateText.h"

#include "coordinates/GridSystems.h"
#include "tests/coordinates/CoordinateTestSupport.h"

#include <cmath>
#include <limits>

namespace {

const QString deg = QString(QChar(0x00B0));

// "45°30'00"N" from "45", "30", "00", "N".
QString dms(const char* d, const char* m, const char* s, const char* letter) {
    return QString::fromLatin1(d) + deg + QString::fromLatin1(m) + QLatin1Char('\'') +
           QString::fromLatin1(s) + QLatin1Char('"') + QString::fromLatin1(letter);
}

using LocatorText = CoordinateTest;

struct LocatorCase {
    float lon, lat;
    const char* locator;
};

TEST_F(LocatorText, KnownPositionsGiveTheirLocators) {
    const LocatorCase cases[] = {
        {-73.56f, 45.51f, "FN35FM"},
        {2.35f, 48.86f, "JN18EU"},
        {-0.01f, 0.01f, "IJ90XA"},
        // A longitude on a subsquare edge is stored just below it in single
        // precision and lands in the western subsquare.
        {-73.5f, 45.5f, "FN35FM"},
        // The poles fold onto latitude 89, which single precision places in
        // the top subsquare of square 8.
        {10.0f, 90.0f, "JR58AX"},
        {10.0f, 89.0f, "JR58AX"},
        {-180.0f, -90.0f, "AA01AA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGridRef(c.lon, c.lat), QString::fromLatin1(c.locator)) << c.lon << " " << c.lat;
}

TEST_F(LocatorText, BothEndsOfTheDatelineGiveFieldA) {
    EXPECT_EQ(FormatLocator(-180.0f, 10.0f).left(1), QStringLiteral("A"));
    EXPECT_EQ(FormatLocator(180.0f, 10.0f), FormatLocator(-180.0f, 10.0f));
    // Just west of the date line stays in the last field, never beyond R.
    EXPECT_EQ(FormatLocator(179.99999f, 10.0f).left(1), QStringLiteral("R"));
    // Longitudes of more than a turn out are brought back whole.
    EXPECT_EQ(FormatLocator(2.35f + 720.0f, 48.86f), QStringLiteral("JN18EU"));
    EXPECT_EQ(FormatLocator(std::numeric_limits<float>::quiet_NaN(), 0), QString());
}

struct ReadCase {
    const char* text;
    double lon, lat;
};

TEST_F(LocatorText, ReadingGivesTheSubsquareCentre) {
    const ReadCase cases[] = {
        {"  fn35fm ", -73.541667, 45.520833},
        {"FN35FM", -73.541667, 45.520833},
        {"FN", -79.958333, 40.020833},   // missing characters count as 0
        {"JN18EU", 2.375, 48.854167},
        {"", -179.958333, -89.979167},
        {"ZZ99ZZ", 179.958333, 89.979167},   // characters beyond the range are limited to it
        {"FN35FM12", -73.541667, 45.520833}, // characters after the sixth are ignored
    };
    for (const auto& c : cases) {
        const GeoPoint p = ReadLocator(QString::fromLatin1(c.text));
        EXPECT_NEAR(p.lon_deg, c.lon, 1e-5) << c.text;
        EXPECT_NEAR(p.lat_deg, c.lat, 1e-5) << c.text;
    }
}

TEST_F(LocatorText, ReadingBackAFormattedLocatorGivesTheSameLocator) {
    for (float lon = -179.5f; lon < 180; lon += 7.3f)
        for (float lat = -88.5f; lat < 89; lat += 5.1f) {
            const QString loc = FormatLocator(lon, lat);
            const GeoPoint centre = ReadLocator(loc);
            EXPECT_EQ(FormatLocator(centre.lon_deg, centre.lat_deg), loc);
            EXPECT_LE(std::fabs(centre.lon_deg - lon), 1.0 / 24 + 1e-4);
            EXPECT_LE(std::fabs(centre.lat_deg - lat), 0.5 / 24 + 1e-4);
        }
}

// The square's digits typed in another script read as the number boxes
// read them: the same subsquare as in ASCII digits, never one beyond "9".
TEST_F(LocatorText, SquareDigitsInAnyScriptReadAsTheirValue) {
    const struct {
        const char* text;   // UTF-8
        const char* same;
    } cases[] = {
        {"fn\u0969\u096bfm", "FN35FM"},   // Devanagari
        {"FN\u0663\u0665FM", "FN35FM"},   // Arabic-Indic
        {"jn\u06f1\u06f8eu", "JN18EU"},   // Persian
        {"JN\uff11\uff18EU", "JN18EU"},   // full-width
        {"fn\u0969", "FN3"},               // cut short: the rest counts as 0
    };
    for (const auto& c : cases) {
        const GeoPoint native = ReadLocator(QString::fromUtf8(c.text));
        const GeoPoint ascii = ReadLocator(QString::fromLatin1(c.same));
        EXPECT_FLOAT_EQ(native.lon_deg, ascii.lon_deg) << c.same;
        EXPECT_FLOAT_EQ(native.lat_deg, ascii.lat_deg) << c.same;
    }
}

using DmsText = CoordinateTest;

struct DmsCase {
    float value;
    QString whole;
    QString tenths;
};

TEST_F(DmsText, Latitudes) {
    const DmsCase cases[] = {
        {45.5f, dms("45", "30", "00", "N"), dms("45", "30", "00.0", "N")},
        {90.0f, dms("90", "00", "00", "N"), dms("90", "00", "00.0", "N")},
        {95.0f, dms("90", "00", "00", "N"), dms("90", "00", "00.0", "N")},   // clamped
        {-33.875f, dms("33", "52", "30", "S"), dms("33", "52", "30.0", "S")},
        // Each form takes its hemisphere from its own rounded count.
        {-0.0001f, dms("00", "00", "00", "N"), dms("00", "00", "00.4", "S")},
        // 59.6 seconds carry into the next minute.
        {10.0f + 59.6f / 3600.0f, dms("10", "01", "00", "N"), dms("10", "00", "59.6", "N")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLatDms(c.value), c.whole) << c.value;
        EXPECT_EQ(coordinateState().LatDmsTenths, c.tenths) << c.value;
    }
}

TEST_F(DmsText, Longitudes) {
    const DmsCase cases[] = {
        {-73.5f, dms("073", "30", "00", "W"), dms("073", "30", "00.0", "W")},
        {180.0f, dms("180", "00", "00", "W"), dms("180", "00", "00.0", "W")},   // 180 is -180
        {179.99999f, dms("180", "00", "00", "E"), dms("180", "00", "00.0", "E")},
        {200.0f, dms("160", "00", "00", "W"), dms("160", "00", "00.0", "W")},
        {2.375f, dms("002", "22", "30", "E"), dms("002", "22", "30.0", "E")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLonDms(c.value), c.whole) << c.value;
        EXPECT_EQ(coordinateState().LonDmsTenths, c.tenths) << c.value;
    }
}

TEST_F(DmsText, TenthsUseTheLocaleDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FormatLatDms(45.5f);
    EXPECT_EQ(coordinateState().LatDmsTenths, dms("45", "30", "00,0", "N"));
}

TEST_F(DmsText, AValueThatIsNoNumberGivesNothingAndKeepsTheTenths) {
    FormatLatDms(12.5f);
    const QString before = coordinateState().LatDmsTenths;
    EXPECT_EQ(FormatLatDms(std::numeric_limits<float>::quiet_NaN()), QString());
    EXPECT_EQ(coordinateState().LatDmsTenths, before);
    EXPECT_EQ(FormatLonDms(std::numeric_limits<float>::infinity()), QString());
}

TEST_F(DmsText, HemisphereLettersComeFromTheState) {
    coordinateState().HemisphereLetters = {QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("e"),
                                           QStringLiteral("o")};
    EXPECT_EQ(FormatLonDms(-1.0f), dms("001", "00", "00", "o"));
    EXPECT_EQ(FormatLatDms(1.0f), dms("01", "00", "00", "n"));
}

using AzimuthText = CoordinateTest;

TEST_F(AzimuthText, WrappedIntoOneTurnWithOneDecimal) {
    const struct {
        double azimuth;
        const char* text;
    } cases[] = {
        {-90, "270.0"}, {0, "0.0"}, {45.25, "45.3"}, {359.94, "359.9"},
        // Rounded before the last wrap: never 360.0.
        {359.96, "0.0"}, {-0.04, "0.0"}, {720.5, "0.5"}, {-3600.2, "359.8"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatAzimuth(c.azimuth), QString::fromLatin1(c.text) + deg) << c.azimuth;
    EXPECT_EQ(FormatAzimuth(std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST_F(AzimuthText, UsesTheLocaleDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatAzimuth(12.34), QStringLiteral("12,3") + deg);
}

TEST_F(LocatorText, OtherSystemsGiveTheirGridReference) {
    SetGridSystem(QStringLiteral("UTM"));
    EXPECT_EQ(FormatGridRef(-73.5f, 45.5f), QStringLiteral("18 E617190 N5039591"));
}

} // namespace
