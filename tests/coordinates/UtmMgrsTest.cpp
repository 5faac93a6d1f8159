#include "coordinates/UtmMgrs.h"

#include "coordinates/AngleHelpers.h"
#include "coordinates/GridSystems.h"
#include "tests/coordinates/CoordinateTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Ground distance between two nearby positions, metres.
double separation_m(double lon1, double lat1, double lon2, double lat2) {
    const double m_per_deg = 111195.0;
    const double dLon = WrapLongitude(lon2 - lon1) * std::cos(lat1 * kDegToRad);
    return m_per_deg * std::hypot(dLon, lat2 - lat1);
}

// GeographicLib's converter, the independent reference: UTM in the given
// zone (millimetres) and MGRS in that zone.
struct Reference {
    int zone = 0;
    char hemisphere = 'n';
    double easting_m = 0, northing_m = 0;
    QString mgrs;
};

Reference geoConvert(double lat, double lon, int zone) {
    const QString input = QStringLiteral("%1 %2").arg(lat, 0, 'f', 9).arg(lon, 0, 'f', 9);
    Reference ref;
    QByteArray out;
    const QStringList zoneArgs{QStringLiteral("-z"), QString::number(zone)};
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("GeoConvert"),
                                      QStringList{QStringLiteral("-u"), QStringLiteral("-p"), QStringLiteral("3")} +
                                          zoneArgs + QStringList{QStringLiteral("--input-string"), input},
                                      &out),
              0);
    const QStringList utm = QString::fromLatin1(out).simplified().split(QLatin1Char(' '));
    if (utm.size() == 3) {
        ref.zone = utm[0].chopped(1).toInt();
        ref.hemisphere = utm[0].back().toLatin1();
        ref.easting_m = utm[1].toDouble();
        ref.northing_m = utm[2].toDouble();
    }
    out.clear();
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("GeoConvert"),
                                      QStringList{QStringLiteral("-m")} + zoneArgs +
                                          QStringList{QStringLiteral("--input-string"), input},
                                      &out),
              0);
    ref.mgrs = QString::fromLatin1(out).trimmed();
    return ref;
}

struct Point {
    const char* name;
    double lon, lat;
};

// Both hemispheres, zone edges, the date line, the band limits and the
// Norway and Svalbard areas, where the program keeps the plain 6-degree
// zones (no exceptions): compared there in the plain zone.
const Point kPoints[] = {
    {"Montreal", -73.5, 45.5},
    {"Sydney", 151.25, -33.875},
    {"Paris", 2.375, 48.875},
    {"equator on a central meridian", 3, 0},
    {"just north of the equator", 3, 0.5},
    {"just south of the equator, zone 1", -177, -0.5},
    {"zone 31 western edge", 0, 35},
    {"zone 31 eastern edge", 5.999, 35},
    {"zone 30 eastern edge", -0.0014, 51.4778},
    {"west end of zone 1", -180, 40},
    {"east end of zone 60", 179.999, -40},
    {"Norway (plain zone 31)", 4.5, 60},
    {"Svalbard (plain zone 32)", 10, 78},
    {"band W top", 25, 71.9},
    {"band X bottom", 25, 72.1},
    {"band X high", 20, 83.5},
    {"band C", -60, -79.5},
    {"Reykjavik", -21.9, 64.1},
    {"Rio", -43.2, -22.9},
    {"Singapore", 103.8, 1.3},
    {"New Zealand", 168, -45},
    {"zone edge far north", 11.999, 70},
};

class UtmAgainstReference : public CoordinateTest {};

TEST_F(UtmAgainstReference, EastingsAndNorthingsAgreeWithinAMetre) {
    ASSERT_TRUE(testsupport::HaveProgram(QStringLiteral("GeoConvert")))
        << "GeoConvert (geographiclib-tools) is needed: scripts/install-deps.sh --tests";
    for (const Point& p : kPoints) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(GeoToUtm(p.lon, p.lat, -1));
        const CoordinateState& st = coordinateState();
        EXPECT_EQ(st.UtmZone, int(std::floor((WrapLongitude(p.lon) + 186) / 6)));
        const Reference ref = geoConvert(p.lat, p.lon, st.UtmZone);
        ASSERT_EQ(ref.zone, st.UtmZone);
        const double refNorthing = ref.hemisphere == 's' ? ref.northing_m - 10000000 : ref.northing_m;
        // The series is accurate to a few centimetres near the central
        // meridian and stays within half a metre at the zone edges; the
        // results are rounded to whole metres.
        EXPECT_NEAR(st.UtmEasting, ref.easting_m, 1.0);
        EXPECT_NEAR(st.UtmNorthing, refNorthing, 1.0);
    }
}

TEST_F(UtmAgainstReference, MgrsLettersAgreeAndTextsReadBack) {
    ASSERT_TRUE(testsupport::HaveProgram(QStringLiteral("GeoConvert")));
    SetGridSystem(QStringLiteral("MGRS"));
    for (const Point& p : kPoints) {
        SCOPED_TRACE(p.name);
        const QString ours = FormatUtmMgrs(p.lon, p.lat);
        const Reference ref = geoConvert(p.lat, p.lon, coordinateState().UtmZone);
        // Zone, band and the two square letters.
        const QString letters = ours.left(ours.indexOf(QLatin1Char(' '))) + ours.mid(ours.indexOf(QLatin1Char(' ')) + 1, 2);
        EXPECT_EQ(letters, ref.mgrs.left(5)) << ours.toStdString() << " / " << ref.mgrs.toStdString();

        float lon = 0, lat = 0;
        ASSERT_TRUE(ParseUtmMgrs(ours, lon, lat)) << ours.toStdString();
        EXPECT_LT(separation_m(p.lon, p.lat, lon, lat), 2.5) << ours.toStdString();
        // A reference written by another program reads back as well.
        ASSERT_TRUE(ParseUtmMgrs(ref.mgrs, lon, lat)) << ref.mgrs.toStdString();
        EXPECT_LT(separation_m(p.lon, p.lat, lon, lat), 3.0) << ref.mgrs.toStdString();
    }
}

TEST_F(UtmAgainstReference, UtmTextsReadBack) {
    SetGridSystem(QStringLiteral("UTM"));
    for (const Point& p : kPoints) {
        SCOPED_TRACE(p.name);
        const QString text = FormatUtmMgrs(p.lon, p.lat);
        float lon = 0, lat = 0;
        ASSERT_TRUE(ParseUtmMgrs(text, lon, lat)) << text.toStdString();
        EXPECT_LT(separation_m(p.lon, p.lat, lon, lat), 2.5) << text.toStdString();
    }
}

using GridText = CoordinateTest;

TEST_F(GridText, KnownReferences) {
    const struct {
        const char* system;
        double lon, lat;
        const char* text;
    } cases[] = {
        {"UTM", -73.5, 45.5, "18 E617190 N5039591"},
        {"UTM", 151.25, -33.875, "56 E338145 S6250326"},
        {"UTM", 3, 0, "31 E500000 N0000000"},
        {"UTM", 0, 0, "31 E166022 N0000000"},
        {"MGRS", -73.5, 45.5, "18T XR 17190 39591"},
        {"MGRS", 151.25, -33.875, "56H LH 38145 50326"},
        {"MGRS", 2.375, 48.875, "31U DQ 54172 13749"},
        {"MGRS", 3, 0.5, "31N EA 00000 55265"},   // odd zone: row A at the equator
        {"MGRS", 9, 0.5, "32N NF 00000 55265"},   // even zone: row F
    };
    for (const auto& c : cases) {
        SetGridSystem(QString::fromLatin1(c.system));
        EXPECT_EQ(FormatUtmMgrs(c.lon, c.lat), QString::fromLatin1(c.text)) << c.system << " " << c.lon;
    }
}

TEST_F(GridText, RowOffsetShiftsTheRowLetters) {
    // A grid definition with row offset 10 letters its rows as the older
    // scheme of the Bessel and Clarke grids: A at 1000 km in odd zones.
    GridParameters g = ResetGridParameters();
    g.GridRowOffset = 10;
    const struct {
        double lon, lat;
        const char* text;
    } cases[] = {
        {-73.5, 45.5, "18T XF 17190 39591"},
        {151.25, -33.875, "56H LT 38145 50326"},
        {2.375, 48.875, "31U DE 54172 13749"},
        {3, 0.5, "31N EL 00000 55265"},
    };
    for (const auto& c : cases) {
        const QString text = coords::GridReferenceText(g, coords::GridTextForm::Mgrs, c.lon, c.lat);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        const auto p = coords::ReadGridReference(g, coords::GridTextForm::Mgrs, text);
        ASSERT_TRUE(p);
        EXPECT_LT(separation_m(c.lon, c.lat, p->lon_deg, p->lat_deg), 2.0);
    }
}

TEST_F(GridText, GeoToUtmKeepsItsResultsForOtherCallers) {
    ASSERT_TRUE(GeoToUtm(-73.5, 45.5, -1));
    EXPECT_EQ(coordinateState().UtmZone, 18);
    EXPECT_EQ(coordinateState().UtmEasting, 617190);
    EXPECT_EQ(coordinateState().UtmNorthing, 5039591);
    // A zone given by the caller is used as given: Montreal from zone 19.
    ASSERT_TRUE(GeoToUtm(-73.5, 45.5, 19));
    EXPECT_EQ(coordinateState().UtmZone, 19);
    EXPECT_LT(coordinateState().UtmEasting, 500000 - 200000);
    // Not a number: the last results stay.
    EXPECT_FALSE(GeoToUtm(std::nan(""), 45.5, -1));
    EXPECT_EQ(coordinateState().UtmZone, 19);
}

TEST_F(GridText, LongitudesBeyondTheDateLineAreBroughtBackFirst) {
    // 180 is the west end of zone 1, not a zone 61.
    ASSERT_TRUE(GeoToUtm(180, 10, -1));
    EXPECT_EQ(coordinateState().UtmZone, 1);
    SetGridSystem(QStringLiteral("MGRS"));
    const QString at180 = FormatUtmMgrs(180, 10);
    EXPECT_TRUE(at180.startsWith(QStringLiteral("01P "))) << at180.toStdString();
    EXPECT_EQ(at180, FormatUtmMgrs(-180, 10));
    // Far outside +-180 there is no letter position out of the row.
    EXPECT_EQ(FormatUtmMgrs(200, -10), FormatUtmMgrs(-160, -10));
    EXPECT_EQ(FormatUtmMgrs(3 + 3600, 0.5), FormatUtmMgrs(3, 0.5));
    EXPECT_FALSE(FormatUtmMgrs(1e30, 0).isEmpty());
    // Latitudes beyond the poles take the last band instead of a letter
    // outside the row.
    EXPECT_EQ(FormatUtmMgrs(3, 95).mid(2, 1), QStringLiteral("X"));
    EXPECT_EQ(FormatUtmMgrs(3, -95).mid(2, 1), QStringLiteral("A"));
}

using GridReading = CoordinateTest;

TEST_F(GridReading, CentralMeridianOnTheEquatorCarriesTheNudge) {
    SetGridSystem(QStringLiteral("UTM"));
    float lon = 0, lat = 0;
    ASSERT_TRUE(ParseUtmMgrs(QStringLiteral("31 E500000 N0000000"), lon, lat));
    EXPECT_NEAR(lon, 2.99999, 1e-6);
    EXPECT_NEAR(lat, 0.00001, 1e-6);
}

// The reading carries 0.00001 degree north and west (up to 1.5 m) on top of
// the whole-metre rounding of the text.
TEST_F(GridReading, KnownReferencesReadBackWithinTwoMetres) {
    const struct {
        const char* system;
        const char* text;
        double lon, lat;
    } cases[] = {
        {"UTM", "18 E617190 N5039591", -73.5, 45.5},
        {"UTM", "56 e338145 s6250326", 151.25, -33.875},
        {"UTM", "18T E617190, N5039591", -73.5, 45.5},   // band letter and punctuation pass
        {"MGRS", "18T XR 17190 39591", -73.5, 45.5},
        {"MGRS", "18txr1719039591", -73.5, 45.5},
        {"MGRS", "56H LH 38145 50326", 151.25, -33.875},
        {"MGRS", "31U DQ 54172 13749", 2.375, 48.875},
    };
    for (const auto& c : cases) {
        SetGridSystem(QString::fromLatin1(c.system));
        float lon = 0, lat = 0;
        ASSERT_TRUE(ParseUtmMgrs(QString::fromLatin1(c.text), lon, lat)) << c.text;
        EXPECT_LT(separation_m(c.lon, c.lat, lon, lat), 2.0) << c.text;
    }
}

TEST_F(GridReading, ShortDigitGroupsArePaddedToMetres) {
    SetGridSystem(QStringLiteral("MGRS"));
    float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    ASSERT_TRUE(ParseUtmMgrs(QStringLiteral("18T XR 1 3"), lon1, lat1));
    ASSERT_TRUE(ParseUtmMgrs(QStringLiteral("18T XR 10000 30000"), lon2, lat2));
    EXPECT_EQ(lon1, lon2);
    EXPECT_EQ(lat1, lat2);
}

TEST_F(GridReading, UnreadableTextsLeaveTheOutputsAlone) {
    const struct {
        const char* system;
        const char* text;
    } cases[] = {
        {"UTM", "18 617190 N5039591"},          // no E
        {"UTM", "18 E617190 5039591"},          // neither N nor S after it
        {"UTM", "0 E500000 N5000000"},          // zone 0
        {"UTM", "61 E500000 N5000000"},         // zone 61
        {"UTM", "18 E900000 N5039591"},         // far outside the zone
        {"MGRS", "18A XR 17190 39591"},         // bands A, B, Y, Z
        {"MGRS", "18B XR 17190 39591"},
        {"MGRS", "18Y XR 17190 39591"},
        {"MGRS", "18Z XR 17190 39591"},
        {"MGRS", "0T XR 17190 39591"},          // zones 0 and 61
        {"MGRS", "61T XR 17190 39591"},
        {"MGRS", "18T XR 171900 395910"},       // more than ten digits
        {"MGRS", "18T XR 17190 3959"},          // an odd digit count
        {"MGRS", "18T XR"},                     // no digits
        {"MGRS", "18T XI 17190 39591"},         // I is no square letter
        {"MGRS", "18T XW 17190 39591"},         // row far north of band T
        {"MGRS", ""},
    };
    for (const auto& c : cases) {
        SetGridSystem(QString::fromLatin1(c.system));
        float lon = 12.5f, lat = -7.25f;
        EXPECT_FALSE(ParseUtmMgrs(QString::fromLatin1(c.text), lon, lat)) << c.system << " " << c.text;
        EXPECT_EQ(lon, 12.5f);
        EXPECT_EQ(lat, -7.25f);
    }
}

TEST_F(GridReading, ReferencesOnAZonesWesternEdgeReadBack) {
    // The program writes longitude 0 in zone 31 at its western edge; the
    // reading must accept what was written.
    for (const char* system : {"UTM", "MGRS"}) {
        SetGridSystem(QString::fromLatin1(system));
        for (const double lon : {0.0, -180.0, 6.0}) {
            const QString text = FormatUtmMgrs(lon, 0.5);
            float readLon = 99, readLat = 99;
            ASSERT_TRUE(ParseUtmMgrs(text, readLon, readLat)) << text.toStdString();
            EXPECT_LT(separation_m(lon, 0.5, readLon, readLat), 2.5) << text.toStdString();
            EXPECT_GE(readLon, -180.0f);
            EXPECT_LT(readLon, 180.0f);
        }
    }
}

TEST_F(GridReading, ReadingNeverSwitchesTheGridSystem) {
    // A grid whose semi-major axis came out as 0: the text is read as UTM on
    // the reset ellipsoid, and the user's grid stays selected.
    coordinateState().GridSystem = QStringLiteral("Broken grid");
    coordinateState().grid.SemiMajorAxis = 0;
    float lon = 0, lat = 0;
    ASSERT_TRUE(ParseUtmMgrs(QStringLiteral("18 E617190 N5039591"), lon, lat));
    EXPECT_LT(separation_m(-73.5, 45.5, lon, lat), 2.0);
    EXPECT_EQ(coordinateState().GridSystem, QStringLiteral("Broken grid"));
    EXPECT_EQ(coordinateState().grid.SemiMajorAxis, 0);
}

// Texts and grids that no position can come from read as nothing, without
// an integer overflow or an out-of-range conversion on the way (checked by
// the sanitizer build).
TEST_F(GridReading, AbsurdTextsAreRefusedCleanly) {
    const struct {
        const char* system;
        const char* text;
    } cases[] = {
        {"MGRS", "99999999999999999999999999999999T XR 17190 39591"},   // a zone of 32 digits
        {"MGRS", "18T XR 12345678901234567890 12345678901234567890"},   // 20-digit groups
        {"MGRS", "18T XR 99999999999 99999999999"},
        {"UTM", "99999999999999999999 E500000 N5000000"},
        {"UTM", "18 E1e308 N1e308"},
        {"UTM", "18 E99999999999999999999999999999999 N5000000"},
        {"UTM", "18 E500000 N99999999999999999999999999999999"},
        {"UTM", "18 E500000 S99999999999999999999999999999999"},
    };
    for (const auto& c : cases) {
        SetGridSystem(QString::fromLatin1(c.system));
        float lon = 12.5f, lat = -7.25f;
        EXPECT_FALSE(ParseUtmMgrs(QString::fromLatin1(c.text), lon, lat)) << c.system << " " << c.text;
        EXPECT_EQ(lon, 12.5f);
        EXPECT_EQ(lat, -7.25f);
    }
}

// A grid whose semi-minor axis places the band edges nowhere on the earth
// reads no MGRS text; whatever such a grid is asked, no conversion on the
// way is undefined (checked by the sanitizer build).
TEST_F(GridReading, GridsWithAbsurdAxesHaveNoOverflowPath) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double a, b, falseEasting, falseNorthing;
        bool mgrsRefused;
    } cases[] = {
        {"minor_1e30", 6378137, 1e30, 0, 0, true},
        {"minor_minus_1e30", 6378137, -1e30, 0, 0, true},
        {"minor_nan", 6378137, nan, 0, 0, true},
        {"minor_infinite", 6378137, inf, 0, 0, true},
        {"major_1e30", 1e30, 6356752.314, 0, 0, false},
        {"offsets_1e300", 6378137, 6356752.314, 1e300, -1e300, true},
    };
    for (const auto& c : cases) {
        GridParameters g = ResetGridParameters();
        g.SemiMajorAxis = c.a;
        g.SemiMinorAxis = c.b;
        g.FalseEasting = c.falseEasting;
        g.FalseNorthing = c.falseNorthing;
        ComputeDerivedValues(g);
        const auto mgrs = coords::ReadGridReference(g, coords::GridTextForm::Mgrs, QStringLiteral("18T XR 17190 39591"));
        if (c.mgrsRefused) {
            EXPECT_FALSE(mgrs) << c.name;
        }
        for (const double lat : {45.5, -33.875, 0.0, 84.0, -80.0}) {
            const auto p = coords::ReadGridReference(
                g, coords::GridTextForm::Mgrs, coords::GridReferenceText(g, coords::GridTextForm::Mgrs, -73.5, lat));
            if (p) {
                EXPECT_TRUE(p->lat_deg > -90 && p->lat_deg < 90) << c.name;
                EXPECT_TRUE(p->lon_deg >= -180 && p->lon_deg < 180) << c.name;
            }
            (void)coords::ReadGridReference(g, coords::GridTextForm::Utm, QStringLiteral("18 E617190 N5039591"));
            (void)coords::ProjectToGrid(g, -73.5, lat);
        }
    }
}

TEST_F(GridReading, UserGridOffsetsRoundTrip) {
    GridParameters g = ResetGridParameters();
    g.FalseEasting = 20000;
    g.FalseNorthing = -30000;
    g.GridRowOffset = 10;
    const QString text = coords::GridReferenceText(g, coords::GridTextForm::Mgrs, 7.5, 47.25);
    const auto p = coords::ReadGridReference(g, coords::GridTextForm::Mgrs, text);
    ASSERT_TRUE(p) << text.toStdString();
    EXPECT_LT(separation_m(7.5, 47.25, p->lon_deg, p->lat_deg), 2.5);
    // The offsets move the numbers: the same point without them differs.
    EXPECT_NE(text, coords::GridReferenceText(ResetGridParameters(), coords::GridTextForm::Mgrs, 7.5, 47.25));
}

} // namespace
