#include "network/BinaryNetworkFile.h"
#include "network/NetworkModel.h"
#include "tests/network/NetworkFixtureWriter.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace network;
using networktest::FixtureCoverage;
using networktest::FixtureNet;
using networktest::FixtureSystem;
using networktest::FixtureUnit;
using networktest::FixtureWriter;

namespace {

const QString kPath = QStringLiteral("/nets/Demo.net");

QString defaultUnitName(int u) { return QStringLiteral("Unit%1").arg(u, 5); }
QString defaultSystemName(int s) { return QStringLiteral("System%1").arg(s, 4); }
QString defaultNetName(int n) { return QStringLiteral("Net%1").arg(n, 3); }

// Items 1 to 10 of a default network in format 4000 or 3000, written from
// the layout tables.
void writeDefaultHead(FixtureWriter& w, float marker, int nets, int units, int systems,
                      const QString& mapFile, const QStringList& pictures = {}) {
    w.f32(marker);
    w.i16(std::int16_t(nets)), w.i16(std::int16_t(units)), w.i16(std::int16_t(systems));
    for (int u = 1; u <= units; ++u) w.unit(FixtureUnit{.name = defaultUnitName(u)});
    for (int s = 1; s <= systems; ++s) w.system(FixtureSystem{.name = defaultSystemName(s)});
    for (int i = 0; i < nets * units; ++i) w.u8(0);
    for (int i = 0; i < nets * units; ++i) marker == 4000.0f ? w.i16(1) : w.u8(1);
    for (int n = 1; n <= nets; ++n) w.net(FixtureNet{.name = defaultNetName(n)});
    w.coverage(FixtureCoverage{});
    w.varText(mapFile);
    for (const QString& p : pictures) w.varText(p);
    w.i16(0);
}

// Items 11 to 22 of a default network.
void writeDefaultTail(FixtureWriter& w, int nets, int units, int systems, std::int16_t radioSys = 0,
                      const QString& landHeight = {}) {
    for (int i = 0; i < nets * units; ++i) w.f32(0);
    for (int u = 0; u < units; ++u) w.u8(0);
    for (int s = 0; s < systems; ++s) w.f32(0);
    w.u8(175), w.u8(181), w.u8(129), w.i32(0);
    for (int n = 0; n < nets; ++n) w.f64(0);
    w.i16(std::int16_t(systems));
    for (int s = 0; s < systems; ++s) w.i16(0);
    for (int i = 0; i < nets * units; ++i) w.i16(0);
    w.i16(std::int16_t(units));
    for (int u = 0; u < units; ++u) w.i16(0);
    w.i16(std::int16_t(nets)), w.i16(std::int16_t(units));
    for (int i = 0; i < nets * units; ++i) w.i16(0);
    w.i16(4000), w.i16(radioSys);
    w.varText(landHeight);
}

NetworkFileSettings defaultSettings(const QString& mapFile = QStringLiteral("default.map")) {
    NetworkFileSettings s;
    s.mapFile = mapFile;
    return s;
}

NetworkTables defaultTables(int nets = 25, int units = 50, int systems = 25) {
    NetworkTables t;
    ReDimNetwork(t, nets, units, systems);
    return t;
}

QByteArray encode(const NetworkTables& t, const NetworkFileSettings& s) {
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(EncodeNetworkFile(t, s, bytes, error)) << error.toStdString();
    return bytes;
}

NetworkFileContent decode(const QByteArray& bytes) {
    NetworkFileContent c;
    QString error;
    EXPECT_TRUE(DecodeNetworkFile(bytes, kPath, c, error)) << error.toStdString();
    return c;
}

QString decodeError(const QByteArray& bytes) {
    NetworkFileContent c;
    QString error;
    EXPECT_FALSE(DecodeNetworkFile(bytes, kPath, c, error));
    return error;
}

TEST(BinaryNetworkFile, DefaultNetworkIsWrittenByteForByte) {
    const QByteArray bytes = encode(defaultTables(), defaultSettings());
    ASSERT_EQ(bytes.size(), 19620);
    EXPECT_EQ(bytes.left(10), QByteArray::fromHex("00007A45190032001900"));

    FixtureWriter w;
    writeDefaultHead(w, 4000.0f, 25, 50, 25, QStringLiteral("default.map"));
    writeDefaultTail(w, 25, 50, 25);
    EXPECT_EQ(bytes, w.bytes());
}

TEST(BinaryNetworkFile, SizeFollowsTheCountsAndTexts) {
    NetworkTables t = defaultTables(3, 11, 12);
    t.unitExtras[2].description = QStringLiteral("abc");
    t.systemExtras[5].antennaType = QStringLiteral("yagi.ant");
    NetworkFileSettings s = defaultSettings(QStringLiteral("m.map"));
    s.pictures = {QStringLiteral("p.bmp")};
    s.landHeightFile = QStringLiteral("lh.dat");
    const int expected = 109 + 80 * 3 + 47 * 11 + 56 * 12 + 11 * 3 * 11 + 5 + 6 + (2 + 5) + 3 + 8;
    EXPECT_EQ(encode(t, s).size(), expected);
}

// Every field of every table and setting set to a value of its own.
NetworkTables filledTables() {
    NetworkTables t = defaultTables(3, 12, 11);
    for (int u = 1; u <= 12; ++u) {
        UnitRecord& r = t.units[u];
        r.longitude_deg = -73.5f + u;
        r.latitude_deg = 45.25f - u;
        r.elevation_m = 100.5f * u;
        r.flags = std::int16_t(u % 2 ? 1 : 4);
        r.labelStyle = std::uint8_t(u | 0x80);
        r.locked = u == 3 ? 255 : 0;
        r.foreColor = 0x10000 * u + 7;
        r.backColor = 0x00FF00 - u;
        r.name.set(QStringLiteral("Site é%1").arg(u));
        t.unitExtras[u].iconByte = std::uint8_t(200 + u);
        t.unitExtras[u].description = u == 4 ? QStringLiteral("line one\r\nline two") : QString();
    }
    for (int s = 1; s <= 11; ++s) {
        SystemRecord& r = t.systems[s];
        r.txPower_W = 5.0f * s;
        r.rxThreshold_dBm = -120.0f + s;
        r.lineLoss_dB = 0.1f * s;
        r.antennaGain_dBi = 3.0f + s;
        r.antennaHeight_m = 10.0f + s;
        r.name.set(QStringLiteral("Radio %1").arg(s));
        t.systemExtras[s].antennaType = s == 2 ? QStringLiteral("Yagi10.ant") : QString();
        t.systemExtras[s].supplementalLoss_dBpm = 0.05f * s;
    }
    for (int n = 1; n <= 3; ++n) {
        NetRecord& r = t.nets[n];
        r.minFrequency_MHz = 400.0f + n;
        r.maxFrequency_MHz = 410.0f + n;
        r.polarization = 0;
        r.permittivity = 4.0f + n;
        r.conductivity_Spm = 0.001f * n;
        r.refractivity_N = 280.0f + n;
        r.climate = std::int16_t(n);
        r.statisticsMode = std::int16_t(100 + n);
        r.timePercent = 90;
        r.locationPercent = 80;
        r.situationPercent = 60;
        r.maxRebroadcasts = std::int16_t(n);
        r.topology = std::int16_t(n - 1);
        r.name.set(QStringLiteral("Net %1").arg(n));
        t.additionalLossPercent[n] = 12.345678901 * n;
        for (int u = 1; u <= 12; ++u) {
            t.membership(n, u) = std::uint8_t((u + n) % 3 ? 0x80 | (n - 1) : 0);   // roles 0..2
            t.systemNumber(n, u) = std::int16_t(1 + (u * n) % 11);
            t.antennaHeight_m(n, u) = 0.5f * (u + n);
            t.antennaAzimuth(n, u) = std::int16_t(u == 5 ? 10000 + 7 : 10 * u + n);
            t.antennaElevation(n, u) = std::int16_t(-5 * u + n);
        }
    }
    return t;
}

TEST(BinaryNetworkFile, SaveThenLoadGivesEveryFieldBack) {
    const NetworkTables t = filledTables();
    NetworkFileSettings s;
    s.coverage.DMax = 70;
    s.coverage.AztMin = 10;
    s.coverage.AztMax = 300;
    s.coverage.AztInc = 0.5f;
    s.coverage.AntennaAzimuth = 45;
    s.coverage.Reserved.set(QStringLiteral("reserved text"));
    s.coverage.ThresholdMode = 3;
    s.coverage.Level = -99;
    s.coverage.Area = 5;
    s.coverage.ColorArea = 0x0000FF;
    s.coverage.Contour = -1;
    s.coverage.ColorContour = 0x123456;
    s.coverage.SensorH = 3;
    s.coverage.TargetH = 4;
    s.coverage.DMin = 0.2f;
    s.coverage.VisualColor = 0xABCDEF;
    s.style.bytes = {0x2A, 0xB5, 0x80};
    s.style.propagationMode = 2;
    s.mapFile = QStringLiteral("/Maps/Area.map");
    s.pictures = {QStringLiteral("/Pics/First.BMP"), QStringLiteral("/Pics/second.png")};
    s.radioSysIndex = 42;
    s.landHeightFile = QStringLiteral("/data/LandHeight.dat");

    const NetworkFileContent c = decode(encode(t, s));
    EXPECT_EQ(c.format, 4000);
    EXPECT_TRUE(c.tables == t);
    EXPECT_EQ(c.settings.coverage, s.coverage);
    EXPECT_EQ(c.settings.style, s.style);
    EXPECT_EQ(c.settings.mapFile, s.mapFile);
    EXPECT_EQ(c.settings.pictures, s.pictures);   // letter case kept
    EXPECT_TRUE(c.hasCoverage);
    ASSERT_TRUE(c.hasRadioSysIndex);
    EXPECT_EQ(c.settings.radioSysIndex, 42);
    ASSERT_TRUE(c.hasLandHeightFile);
    EXPECT_EQ(c.settings.landHeightFile, s.landHeightFile);
}

// Values no box of the networks window takes read as those of a new net or
// system, each named; a net without members keeps what the file says.
TEST(BinaryNetworkFile, ValuesOutsideTheWindowsRangesReadAsDefaultsAndAreNamed) {
    NetworkTables t = defaultTables(2, 5, 2);
    t.nets[1].name.set(QStringLiteral("Club"));
    t.nets[1].refractivity_N = 600;
    t.nets[2].refractivity_N = 600;
    t.membership(1, 1) = kMemberBit;
    t.systemNumber(1, 1) = 1;
    t.systems[1].txPower_W = -5;
    t.antennaElevation(1, 1) = 1800;   // 180 degrees
    const NetworkFileContent c = decode(encode(t, defaultSettings()));
    EXPECT_FLOAT_EQ(c.tables.nets[1].refractivity_N, 301);
    EXPECT_FLOAT_EQ(c.tables.nets[2].refractivity_N, 600);
    EXPECT_FLOAT_EQ(c.tables.systems[1].txPower_W, 10);
    EXPECT_EQ(c.tables.antennaElevation(1, 1), 0);
    const QString file = QFileInfo(kPath).fileName();
    ASSERT_EQ(c.changedValues.size(), 3) << c.changedValues.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c.changedValues[0], file + QStringLiteral(": net 1 \"Club\": refractivity (N) 600 lies outside 250..400; "
                                                         "read as 301"));
    EXPECT_TRUE(c.changedValues[1].startsWith(file + QStringLiteral(": system 1 ")));
    EXPECT_TRUE(c.changedValues[1].contains(QStringLiteral("Tx power (W) -5 lies outside")));
    EXPECT_TRUE(c.changedValues[2].contains(QStringLiteral("net 1, unit 1 ")));
    EXPECT_TRUE(c.changedValues[2].endsWith(QStringLiteral("antenna elevation (tenths of a degree) 1800 lies outside "
                                                           "-900..900; read as 0")));
}

TEST(BinaryNetworkFile, CoverageSelectionOfUnitsIsNotSaved) {
    NetworkTables t = defaultTables(1, 10, 10);
    t.unitExtras[2].coverageBits = 3;
    t.unitExtras[2].coverageAntennaFile = QStringLiteral("a.ant");
    t.unitExtras[2].coverageAntennaAzimuth_deg = 30;
    const NetworkFileContent c = decode(encode(t, defaultSettings()));
    EXPECT_EQ(c.tables.unitExtras[2], UnitExtra{});
}

TEST(BinaryNetworkFile, ShortUnitNameComesBackPaddedToTwenty) {
    NetworkTables t = defaultTables(1, 10, 10);
    t.units[1].name.set(QStringLiteral("Hill"));
    const NetworkFileContent c = decode(encode(t, defaultSettings()));
    EXPECT_EQ(c.tables.units[1].name.text(), QStringLiteral("Hill") + QString(16, QLatin1Char(' ')));
}

TEST(BinaryNetworkFile, PictureWithoutFileNameCannotCutTheListShort) {
    NetworkFileSettings s = defaultSettings();
    s.pictures = {QStringLiteral(" /a/One.jpg "), QString(), QStringLiteral("   "), QStringLiteral("/b/two.tif")};
    s.radioSysIndex = 7;
    s.landHeightFile = QStringLiteral("lh.dat");
    NetworkTables t = defaultTables(2, 10, 10);
    t.unitExtras[10].description = QStringLiteral("last");
    const NetworkFileContent c = decode(encode(t, s));
    EXPECT_EQ(c.settings.pictures, (QStringList{QStringLiteral("/a/One.jpg"), QStringLiteral("/b/two.tif")}));
    EXPECT_EQ(c.tables.unitExtras[10].description, QStringLiteral("last"));
    EXPECT_EQ(c.settings.radioSysIndex, 7);
    EXPECT_EQ(c.settings.landHeightFile, QStringLiteral("lh.dat"));
}

TEST(BinaryNetworkFile, TooLongADescriptionIsRefusedNotWrappedAround) {
    NetworkTables t = defaultTables(1, 10, 10);
    t.unitExtras[3].description = QString(40000, QLatin1Char('x'));
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(EncodeNetworkFile(t, defaultSettings(), bytes, error));
    EXPECT_TRUE(error.contains(QStringLiteral("unit 3"))) << error.toStdString();
}

TEST(BinaryNetworkFile, Format3000WithEveryBlockReadsSystemNumbersFromBytes) {
    FixtureWriter w;
    w.f32(3000.0f);
    w.i16(2), w.i16(10), w.i16(10);
    for (int u = 1; u <= 10; ++u) w.unit(FixtureUnit{.lon = float(u), .name = QStringLiteral("U%1").arg(u)});
    for (int s = 1; s <= 10; ++s) w.system(FixtureSystem{.power = float(s), .name = QStringLiteral("S%1").arg(s)});
    for (int u = 1; u <= 10; ++u)
        for (int n = 1; n <= 2; ++n) w.u8(n == 2 && u == 3 ? 0x81 : 0);
    for (int u = 1; u <= 10; ++u)
        for (int n = 1; n <= 2; ++n) w.u8(std::uint8_t(n == 2 && u == 3 ? 9 : 1));
    for (int n = 1; n <= 2; ++n) w.net(FixtureNet{.fmin = 50.0f * n, .name = QStringLiteral("N%1").arg(n)});
    w.coverage(FixtureCoverage{.dmax = 77, .colorArea = 0xFF});
    w.varText(QStringLiteral("x.map"));
    w.varText(QStringLiteral("p1.bmp"));
    w.i16(0);
    writeDefaultTail(w, 2, 10, 10, 12, QString());

    const NetworkFileContent c = decode(w.bytes());
    EXPECT_EQ(c.format, 3000);
    EXPECT_EQ(c.tables.membership(2, 3), 0x81);
    EXPECT_EQ(c.tables.systemNumber(2, 3), 9);
    EXPECT_EQ(c.tables.systemNumber(1, 3), 1);
    EXPECT_EQ(c.tables.units[4].longitude_deg, 4);
    EXPECT_EQ(c.tables.systems[6].txPower_W, 6);
    EXPECT_EQ(c.tables.nets[2].minFrequency_MHz, 100);
    EXPECT_EQ(c.settings.coverage.DMax, 77);
    EXPECT_EQ(c.settings.mapFile, QStringLiteral("x.map"));
    EXPECT_EQ(c.settings.pictures, QStringList{QStringLiteral("p1.bmp")});
    EXPECT_EQ(c.settings.radioSysIndex, 12);
    EXPECT_FALSE(c.hasLandHeightFile);
}

TEST(BinaryNetworkFile, Format3000EndingAfterThePictureListKeepsTheDefaults) {
    FixtureWriter w;
    writeDefaultHead(w, 3000.0f, 2, 10, 10, QStringLiteral("a.map"), {QStringLiteral("p.bmp")});
    const NetworkFileContent c = decode(w.bytes());
    EXPECT_EQ(c.format, 3000);
    EXPECT_TRUE(c.tables == defaultTables(2, 10, 10));
    EXPECT_EQ(c.settings.style, NetworkStyle{});
    EXPECT_FALSE(c.hasRadioSysIndex);
    EXPECT_FALSE(c.hasLandHeightFile);
    EXPECT_EQ(c.settings.pictures, QStringList{QStringLiteral("p.bmp")});
}

TEST(BinaryNetworkFile, Format4000EndingInsideAListedBlockIsReportedAsCut) {
    FixtureWriter w;
    writeDefaultHead(w, 4000.0f, 2, 10, 10, QStringLiteral("a.map"));
    w.f32(1.5f);   // 1 of the 20 antenna heights
    const QString error = decodeError(w.bytes());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Demo.net: byte "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("antenna height"))) << error.toStdString();
}

TEST(BinaryNetworkFile, Format2000HasFixedCountsAndPerNetTables) {
    FixtureWriter w;
    w.f32(2000.0f);
    for (int u = 1; u <= 50; ++u) w.unit(FixtureUnit{.lat = float(u) / 2, .name = QStringLiteral("Old%1").arg(u)});
    for (int s = 1; s <= 25; ++s) w.system(FixtureSystem{.height = float(s), .name = QStringLiteral("Sys%1").arg(s)});
    for (int n = 1; n <= 25; ++n) {
        for (int u = 1; u <= 50; ++u) w.u8(n == 3 && u == 7 ? 0x82 : 0);
        for (int u = 1; u <= 50; ++u) w.u8(std::uint8_t(n == 3 && u == 7 ? 4 : 1));
        w.net(FixtureNet{.climate = std::int16_t(n % 7 + 1), .name = QStringLiteral("Old net %1").arg(n)});
    }
    w.coverage(FixtureCoverage{.sensorH = 9});
    w.varText(QStringLiteral("old.map"));
    w.i16(0);

    const NetworkFileContent c = decode(w.bytes());
    EXPECT_EQ(c.format, 2000);
    EXPECT_EQ(c.tables.nets.count(), 25);
    EXPECT_EQ(c.tables.units.count(), 50);
    EXPECT_EQ(c.tables.systems.count(), 25);
    EXPECT_EQ(c.tables.membership(3, 7), 0x82);
    EXPECT_EQ(c.tables.systemNumber(3, 7), 4);
    EXPECT_EQ(c.tables.membership(7, 3), 0);
    EXPECT_EQ(c.tables.nets[6].climate, 7);
    EXPECT_EQ(c.tables.nets[25].name.trimmed(), QStringLiteral("Old net 25"));
    EXPECT_EQ(c.tables.units[50].latitude_deg, 25);
    EXPECT_EQ(c.tables.systems[25].antennaHeight_m, 25);
    EXPECT_EQ(c.settings.coverage.SensorH, 9);
    EXPECT_EQ(c.settings.mapFile, QStringLiteral("old.map"));
}

TEST(BinaryNetworkFile, OldestFormatStoredLongitudesWestPositive) {
    FixtureWriter w;
    w.varText(QStringLiteral("c:\\maps\\old.map"));
    for (int u = 1; u <= 50; ++u)
        w.unit(FixtureUnit{.lon = u == 1 ? 73.5f : -2.0f, .lat = 45.5f, .name = QStringLiteral("U%1").arg(u)});
    for (int s = 1; s <= 25; ++s) w.system(FixtureSystem{.name = QStringLiteral("S%1").arg(s)});
    for (int n = 1; n <= 25; ++n) w.net(FixtureNet{.name = QStringLiteral("N%1").arg(n)});

    const NetworkFileContent c = decode(w.bytes());
    EXPECT_EQ(c.format, kOldestFormat);
    EXPECT_FALSE(c.hasCoverage);
    EXPECT_EQ(c.settings.mapFile, QStringLiteral("c:\\maps\\old.map"));
    EXPECT_EQ(c.tables.units[1].longitude_deg, -73.5f);
    EXPECT_EQ(c.tables.units[2].longitude_deg, 2.0f);
    EXPECT_EQ(c.tables.units[50].name.trimmed(), QStringLiteral("U50"));
    EXPECT_EQ(c.tables.nets[25].name.trimmed(), QStringLiteral("N25"));
    EXPECT_EQ(c.tables.nets.count(), 25);
}

TEST(BinaryNetworkFile, AntennaTypeCountOtherThanTheSystemsSkipsTypesAndAzimuths) {
    FixtureWriter w;
    writeDefaultHead(w, 4000.0f, 2, 10, 10, QStringLiteral("a.map"));
    for (int i = 0; i < 20; ++i) w.f32(0);
    for (int u = 0; u < 10; ++u) w.u8(0);
    for (int s = 0; s < 10; ++s) w.f32(0);
    w.u8(175), w.u8(181), w.u8(129), w.i32(1);
    for (int n = 0; n < 2; ++n) w.f64(0);
    w.i16(11);   // not the number of systems: no types, no azimuths follow
    w.i16(10);
    for (int u = 1; u <= 10; ++u) w.varText(u == 2 ? QStringLiteral("second") : QString());
    w.i16(2), w.i16(10);
    for (int i = 0; i < 20; ++i) w.i16(std::int16_t(i));
    w.i16(4000), w.i16(3);
    w.varText(QString());

    const NetworkFileContent c = decode(w.bytes());
    for (int s = 1; s <= 10; ++s) EXPECT_TRUE(c.tables.systemExtras[s].antennaType.isEmpty());
    EXPECT_EQ(c.tables.antennaAzimuth(2, 10), 0);
    EXPECT_EQ(c.tables.unitExtras[2].description, QStringLiteral("second"));
    EXPECT_EQ(c.tables.antennaElevation(2, 10), 19);
    EXPECT_EQ(c.settings.style.propagationMode, 1);
    EXPECT_EQ(c.settings.radioSysIndex, 3);
}

struct BadFile {
    const char* name;
    std::function<QByteArray()> bytes;
    const char* expected;   // part of the message
};
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class BadNetworkFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadNetworkFile, IsRefusedWithTheFileNameAndTheReason) {
    const QString error = decodeError(GetParam().bytes());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Demo.net: byte "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().expected))) << error.toStdString();
}

QByteArray defaultFile() { return encode(defaultTables(), defaultSettings()); }

// The default file with the f32 at `offset` replaced.
QByteArray withFloatAt(qsizetype offset, float value) {
    QByteArray b = defaultFile();
    std::memcpy(b.data() + offset, &value, sizeof value);
    return b;
}

// Unit u's record starts after the marker and the counts, 44 bytes a unit.
constexpr qsizetype unitAt(int u) { return 10 + 44 * (u - 1); }

QByteArray withCounts(std::int16_t nets, std::int16_t units, std::int16_t systems) {
    FixtureWriter w;
    w.f32(4000.0f);
    w.i16(nets), w.i16(units), w.i16(systems);
    return w.bytes() + QByteArray(64, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadNetworkFile,
    ::testing::Values(
        BadFile{"empty", [] { return QByteArray(); }, "too short"},
        BadFile{"marker_only", [] { return defaultFile().left(4); }, "ends inside the table counts"},
        BadFile{"cut_in_units", [] { return defaultFile().left(500); }, "ends inside the unit records"},
        BadFile{"cut_in_nets", [] { return defaultFile().left(8000); }, "ends inside the net records"},
        BadFile{"cut_in_map_name", [] { return defaultFile().left(9090); }, "map file name"},
        BadFile{"cut_in_descriptions", [] { return defaultFile().left(17050); }, "description"},
        BadFile{"text_file", [] { return QByteArray("Velatra network\r\n").repeated(500); }, "unknown format marker"},
        BadFile{"picture_bytes", [] { return QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(9000, 'x'); },
                "unknown format marker 89 50 4E 47"},
        BadFile{"map_file", [] { return QByteArray::fromHex("00409C45") + QByteArray(9000, '\0'); }, "map file"},
        BadFile{"zero_nets", [] { return withCounts(0, 50, 25); }, "number of nets from 1 to 50, found 0"},
        BadFile{"too_many_nets", [] { return withCounts(51, 50, 25); }, "nets from 1 to 50, found 51"},
        BadFile{"absurd_units", [] { return withCounts(25, 32767, 25); }, "units from 1 to 2000, found 32767"},
        BadFile{"negative_systems", [] { return withCounts(25, 50, -3); }, "systems from 1 to 2000, found -3"},
        BadFile{"negative_picture_length",
                [] {
                    FixtureWriter w;
                    writeDefaultHead(w, 4000.0f, 1, 10, 10, QStringLiteral("a.map"));
                    QByteArray b = w.bytes();
                    b.chop(2);   // the list's closing 0 becomes -2
                    return b + QByteArray::fromHex("FEFF");
                },
                "negative length -2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A unit off the earth (written before every entry path checked positions,
// or edited by hand) does not refuse the file: it is left unplaced at 0, 0
// and named with the field's byte and the value; the other units are read.
struct UnplacedCase {
    const char* name;
    QByteArray (*bytes)();
    int unit;
    const char* named;   // the note, after "t.net: "
};
class UnplacedUnit : public ::testing::TestWithParam<UnplacedCase> {};

TEST_P(UnplacedUnit, IsLeftUnplacedAndNamed) {
    NetworkFileContent c;
    QString error;
    ASSERT_TRUE(DecodeNetworkFile(GetParam().bytes(), QStringLiteral("/x/t.net"), c, error)) << error.toStdString();
    const UnitRecord& u = c.tables.units[GetParam().unit];
    EXPECT_EQ(u.latitude_deg, 0.0f);
    EXPECT_EQ(u.longitude_deg, 0.0f);
    EXPECT_EQ(u.elevation_m, 0.0f);
    ASSERT_EQ(c.unplacedUnits.size(), 1) << c.unplacedUnits.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.unplacedUnits[0].startsWith(QStringLiteral("t.net: ") + QLatin1String(GetParam().named)))
        << c.unplacedUnits[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnplacedUnit,
    ::testing::Values(
        UnplacedCase{"latitude_1e30", [] { return withFloatAt(unitAt(1) + 4, 1e30f); }, 1,
                     "byte 14: unit 1 \"Unit    1\": latitude 1e+30 lies outside -90..90 degrees"},
        // A longitude pasted as latitude, as GIS tools copy them.
        UnplacedCase{"latitude_minus_122_4", [] { return withFloatAt(unitAt(50) + 4, -122.4f); }, 50,
                     "byte 2170: unit 50 \"Unit   50\": latitude -122.4 lies outside -90..90 degrees"},
        UnplacedCase{"latitude_minus_infinite",
                     [] { return withFloatAt(unitAt(2) + 4, -std::numeric_limits<float>::infinity()); }, 2,
                     "byte 58: unit 2 \"Unit    2\": latitude is infinite"},
        UnplacedCase{"longitude_nan", [] { return withFloatAt(unitAt(3), std::numeric_limits<float>::quiet_NaN()); }, 3,
                     "byte 98: unit 3 \"Unit    3\": longitude is not a number"},
        UnplacedCase{"longitude_minus_181", [] { return withFloatAt(unitAt(3), -181); }, 3,
                     "byte 98: unit 3 \"Unit    3\": longitude -181 lies outside -180..180 degrees"},
        UnplacedCase{"elevation_1e11", [] { return withFloatAt(unitAt(4) + 8, 1e11f); }, 4,
                     "byte 150: unit 4 \"Unit    4\": elevation 1e+11 lies outside -500..9000 m"},
        UnplacedCase{"oldest_format_longitude_1e30",
                     [] {
                         FixtureWriter w;
                         w.varText(QStringLiteral("old.map"));
                         for (int u = 1; u <= 50; ++u)
                             w.unit(FixtureUnit{.lon = u == 7 ? 1e30f : 2.0f, .lat = 45.5f});
                         for (int s = 1; s <= 25; ++s) w.system(FixtureSystem{});
                         for (int n = 1; n <= 25; ++n) w.net(FixtureNet{});
                         return w.bytes();
                     },
                     7, "byte 273: unit 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// Units on the edges of the earth are read as they are.
TEST(BinaryNetworkFile, UnitsOnTheEdgesOfTheEarthAreRead) {
    NetworkTables t = defaultTables(1, 4, 1);
    const float edges[4][2] = {{-180, -90}, {180, 90}, {0, 0}, {-0.0f, 89.999f}};
    for (int u = 1; u <= 4; ++u) {
        t.units[u].longitude_deg = edges[u - 1][0];
        t.units[u].latitude_deg = edges[u - 1][1];
    }
    const NetworkFileContent c = decode(encode(t, defaultSettings()));
    for (int u = 1; u <= 4; ++u) {
        EXPECT_EQ(c.tables.units[u].longitude_deg, edges[u - 1][0]);
        EXPECT_EQ(c.tables.units[u].latitude_deg, edges[u - 1][1]);
    }
}

TEST(BinaryNetworkFile, CountsWithinTheDialogLimitsAreRead) {
    FixtureWriter w;
    writeDefaultHead(w, 4000.0f, 50, 2000, 2000, QString());
    writeDefaultTail(w, 50, 2000, 2000);
    const NetworkFileContent c = decode(w.bytes());
    EXPECT_EQ(c.tables.units.count(), 2000);
    EXPECT_EQ(c.tables.nets.count(), 50);
    // Networks smaller than the dialog allows are still read.
    FixtureWriter small;
    writeDefaultHead(small, 4000.0f, 1, 1, 1, QString());
    writeDefaultTail(small, 1, 1, 1);
    EXPECT_EQ(decode(small.bytes()).tables.units.count(), 1);
}

} // namespace
