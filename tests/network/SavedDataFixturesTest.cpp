// The files users reported, as fixtures: a set a spreadsheet saved in UTF-8
// ("Łódź"), a set whose number cells hold text ("n/a", "#VALUE!",
// "45°42'N", "nan"), a KML that names no encoding, and the network cases
// that came back other than saved.
#include "network/BinaryNetworkFile.h"
#include "network/NetworkModel.h"
#include "network/TextNetworkFile.h"
#include "network/TextNetworkFileIO.h"
#include "network/UnitImportFiles.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace network;

namespace {

QString fixture(const QString& name) { return testsupport::SourceDir() + QStringLiteral("/tests/network/fixtures/") + name; }

TextSetReadResult readFixtureSet(const QString& name, NetworkFileContent& content) {
    ReDimNetwork(content.tables, 1, 1, 1);
    return ReadTextNetworkSet(fixture(name), DiskTextSetSource(), content);
}

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(SavedDataFixtures, AUtf8SetReadsEveryCharacterItHolds) {
    NetworkFileContent c;
    const TextSetReadResult read = readFixtureSet(QStringLiteral("Lodz.csv"), c);
    ASSERT_EQ(read.outcome, LoadOutcome::Loaded) << qPrintable(read.error);
    EXPECT_TRUE(read.changedValues.isEmpty()) << qPrintable(read.changedValues.join('\n'));
    EXPECT_EQ(c.tables.units[1].name.trimmed(), u("\xC5\x81\xC3\xB3" "d\xC5\xBA"));   // not "?ód?"
    EXPECT_EQ(c.tables.units[2].name.trimmed(), u("Montr\xC3\xA9" "al"));
    EXPECT_EQ(c.tables.unitExtras[1].description, u("Przeka\xC5\xBAnik\r\n\xCE\xA9 50"));
    EXPECT_EQ(c.tables.nets[1].name.trimmed(), u("Sie\xC4\x87 \xC5\x81\xC3\xB3" "d\xC5\xBA"));
    EXPECT_EQ(c.tables.systems[1].name.trimmed(), u("Radiostacja \xC5\xBA"));
    // A .net save of it names each text it would change, once.
    const QStringList lossy = TextsOutsideCodePage(c.tables, c.settings);
    EXPECT_EQ(lossy.size(), 4) << qPrintable(lossy.join('\n'));
    EXPECT_EQ(lossy.filter(QStringLiteral("unit 2")).size(), 0);
}

// Every number cell holding text or no finite number is named (file, line,
// column, text), and its value left unset: the units unplaced, never at
// latitude 0 or 45 (a bad elevation unsets only the elevation), the
// transmit power the table's, not 0 W.
TEST(SavedDataFixtures, NumberCellsHoldingTextAreNamedAndLeftUnset) {
    NetworkFileContent c;
    const TextSetReadResult read = readFixtureSet(QStringLiteral("Numbers.csv"), c);
    ASSERT_EQ(read.outcome, LoadOutcome::Loaded) << qPrintable(read.error);
    const QString units = fixture(QStringLiteral("Numbers_Unit.csv"));
    const QString systems = fixture(QStringLiteral("Numbers_System.csv"));
    const QStringList expected = {
        units + u(": line 4: column 4 \"Latitude\": \"45\xC2\xB0" "42'N\" is not a number"),
        units + QStringLiteral(": line 5: column 4 \"Latitude\": \"n/a\" is not a number"),
        systems + QStringLiteral(": line 4: column 3 \"Tx power(W)\": \"nan\" is not a number"),
    };
    ASSERT_EQ(read.changedValues.size(), expected.size()) << qPrintable(read.changedValues.join('\n'));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(read.changedValues[i].startsWith(expected[i])) << qPrintable(read.changedValues[i]);
    for (int unit = 1; unit <= 2; ++unit) {
        EXPECT_EQ(c.tables.units[unit].latitude_deg, 0) << unit;
        EXPECT_EQ(c.tables.units[unit].longitude_deg, 0) << unit;   // unplaced: not on the equator at 7.5 E
    }
    // A bad elevation unsets only the elevation; the unit waits for the
    // ground of the set's map, and without one keeps 0.
    EXPECT_FLOAT_EQ(c.tables.units[3].latitude_deg, 46.5f);
    EXPECT_FLOAT_EQ(c.tables.units[3].longitude_deg, 7.5f);
    EXPECT_EQ(c.tables.units[3].elevation_m, 0);
    ASSERT_EQ(read.groundWanted.size(), 1u);
    EXPECT_EQ(read.groundWanted[0].unit, 3);
    const QStringList resolved = ResolveUnitGround(c.tables, read.groundWanted, nullptr);
    ASSERT_EQ(resolved.size(), 2);
    EXPECT_EQ(resolved[0], QStringLiteral("The set names no map: no map holds ground for the unit below, which keeps 0 m:"));
    EXPECT_EQ(resolved[1], units + QStringLiteral(": line 6: column 6 \"Elevation\": \"#VALUE!\" is not a number; the "
                                                  "unit keeps 0 m"));
    EXPECT_FLOAT_EQ(c.tables.units[4].latitude_deg, 46.25f);
    EXPECT_FLOAT_EQ(c.tables.units[4].longitude_deg, 7.5f);
    EXPECT_FLOAT_EQ(c.tables.systems[1].txPower_W, SystemRecord{}.txPower_W);
    EXPECT_FLOAT_EQ(c.tables.systems[1].antennaHeight_m, 1.5f);
}

// XML's default encoding is UTF-8: "Montréal", not "MontrÃ©al". A name over
// two lines becomes one, said once; a "nan" latitude is named and the
// placemark left out, never put at latitude 0.
TEST(SavedDataFixtures, KmlWithoutEncodingIsUtf8AndNamesWhatItCannotTake) {
    const QString path = fixture(QStringLiteral("MontrealNoEncoding.kml"));
    const UnitFileContent c = ReadUnitsKmlFile(path);
    ASSERT_EQ(c.status, UnitFileContent::Read);
    ASSERT_EQ(c.units.size(), 2u);
    EXPECT_EQ(c.units[0].record.name.trimmed(), u("Montr\xC3\xA9" "al"));
    EXPECT_EQ(c.units[1].record.name.trimmed(), QStringLiteral("Top Hill"));
    for (const ImportedUnit& unit : c.units) EXPECT_NE(unit.record.latitude_deg, 0);
    ASSERT_EQ(c.notes.size(), 2) << qPrintable(c.notes.join('\n'));
    EXPECT_EQ(c.notes[0], path + QStringLiteral(": line 4: the line breaks and TABs of the name \"Top Hill\" became spaces"));
    EXPECT_EQ(c.notes[1], path + QStringLiteral(": line 6: the latitude \"nan\" of the placemark \"No latitude\" is not a "
                                                "number; the entry was left out"));
}

// The declared encoding wins; bytes that are no UTF-8 under no declaration
// are an old code page file, read so and said.
TEST(SavedDataFixtures, KmlIsReadByItsDeclaredEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool noted;
    };
    const QByteArray body = "<kml><Placemark><name>Montr\xE9" "al</name><Point><coordinates>-73.5,45.5</coordinates>"
                            "</Point></Placemark></kml>";
    const QByteArray utf8Body = "<kml><Placemark><name>Montr\xC3\xA9" "al</name><Point><coordinates>-73.5,45.5</coordinates>"
                                "</Point></Placemark></kml>";
    const Case cases[] = {
        {"declared 1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body, false},
        {"declared Latin-1, single quotes", "<?xml version='1.0' encoding='ISO-8859-1'?>" + body, false},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8Body, false},
        {"none, UTF-8", "<?xml version=\"1.0\"?>" + utf8Body, false},
        {"byte-order mark", "\xEF\xBB\xBF" + utf8Body, false},
        {"none, code page bytes", body, true},
    };
    for (const Case& k : cases) {
        const UnitFileContent c = ParseUnitsKml(k.bytes, QStringLiteral("/k/m.kml"));
        ASSERT_EQ(c.units.size(), 1u) << k.name;
        EXPECT_EQ(c.units[0].record.name.trimmed(), u("Montr\xC3\xA9" "al")) << k.name;
        EXPECT_EQ(c.notes.size(), k.noted ? 1 : 0) << k.name;
    }
}

// A ".net" member whose system is beyond the list opens, named, without a
// system; the set written from it opens too and agrees.
TEST(SavedDataFixtures, AMemberWithASystemBeyondTheListIsNamedAndSavedAsTheReadersTakeIt) {
    NetworkFileContent in;
    ReDimNetwork(in.tables, 1, 2, 4);
    in.tables.units[1].name.set(QStringLiteral("Hill"));
    in.tables.units[1].latitude_deg = 46;
    in.tables.units[1].longitude_deg = 7;
    in.tables.membership(1, 1) = kMemberBit;
    in.tables.systemNumber(1, 1) = 9;
    in.tables.systemNumber(1, 2) = 7;   // not a member: kept as written, unnamed
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(EncodeNetworkFile(in.tables, in.settings, bytes, error));
    NetworkFileContent net;
    ASSERT_TRUE(DecodeNetworkFile(bytes, QStringLiteral("/n/Demo.net"), net, error)) << qPrintable(error);
    ASSERT_EQ(net.changedValues.size(), 1);
    EXPECT_EQ(net.changedValues[0],
              QStringLiteral("Demo.net: net 1, unit 1 \"Hill\": system 9 is beyond the 4 systems; the unit has no system there"));
    EXPECT_EQ(net.tables.systemNumber(1, 1), 0);
    EXPECT_EQ(net.tables.systemNumber(1, 2), 7);

    TextSetWriteInput input;
    input.mainPath = QStringLiteral("/s/t.csv");
    const TextSetBytes set = EncodeTextNetworkSet(net.tables, net.settings, input);
    std::map<QString, QByteArray> files{{input.mainPath, set[0]}};
    for (int f = 0; f < 4; ++f) files[TextSetFilePath(input.mainPath, TextSetFile(f))] = set[std::size_t(f + 1)];
    TextSetSource source;
    source.read = [&files](const QString& path, QByteArray& out, QString&) { return out = files[path], true; };
    source.exists = [&files](const QString& path) { return files.count(path) > 0; };
    NetworkFileContent back;
    const TextSetReadResult read = ReadTextNetworkSet(input.mainPath, source, back);
    ASSERT_EQ(read.outcome, LoadOutcome::Loaded) << qPrintable(read.error);
    EXPECT_TRUE(read.changedValues.isEmpty()) << qPrintable(read.changedValues.join('\n'));
    EXPECT_EQ(back.tables.systemNumber(1, 1), 0);
    EXPECT_TRUE(back.tables.membership(1, 1) & kMemberBit);

    // A set cell naming a system beyond the list does the same.
    QByteArray netData = files[TextSetFilePath(input.mainPath, TextSetFile::NetData)];
    netData.replace("\"$NetSystem\"\r\n\"Net/Unit\",\"1\",\"2\"\r\n\"1\",\"0\"", "\"$NetSystem\"\r\n\"Net/Unit\",\"1\",\"2\"\r\n\"1\",\"9\"");
    files[TextSetFilePath(input.mainPath, TextSetFile::NetData)] = netData;
    NetworkFileContent again;
    const TextSetReadResult reread = ReadTextNetworkSet(input.mainPath, source, again);
    ASSERT_EQ(reread.outcome, LoadOutcome::Loaded) << qPrintable(reread.error);
    ASSERT_EQ(reread.changedValues.size(), 1) << qPrintable(netData);
    EXPECT_TRUE(reread.changedValues[0].contains(QStringLiteral("system 9 of unit 1 in net 1 is beyond the 4 systems")));
    EXPECT_EQ(again.tables.systemNumber(1, 1), 0);
}

} // namespace
