// The unit exchange formats: the position clipboard, the export files (read
// back by independent tools) and the import readers.
#include "tests/network/NetworkTestSupport.h"

#include "core/CodePage.h"
#include "core/LineNotes.h"
#include "network/NewNetwork.h"
#include "network/UnitExportFiles.h"
#include "network/UnitImportFiles.h"
#include "network/UnitPositionText.h"
#include "network/UnitQueries.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "tests/network/GroundMapFixture.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using namespace network;

namespace {

// The user's number format for the life of the object.
class LocaleScope {
public:
    // The member initializer copies the current default before the body replaces it; the other way
    // round the destructor would restore the new locale. QLocale::setDefault changes what every
    // later default-constructed QLocale() means, so the formatting under test needs no locale
    // argument.
    explicit LocaleScope(const QLocale& locale) : m_old(QLocale()) { QLocale::setDefault(locale); }
    // Runs on each way out of the enclosing scope, also when a failed ASSERT returns early, so the
    // process-wide default does not leak into later tests.
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

// Googletest builds a new fixture object for each test, so each one gets its own temporary
// directory, while the units live in the global network state that state() returns. A file written
// by one test therefore cannot meet the append rules in another.
class UnitFiles : public networktest::FreshNetwork {
protected:
    // The base setup comes first because ReDimNetwork then sizes the network it prepared. A fatal
    // failure here, such as an unusable temporary directory, makes googletest skip the test body.
    void SetUp() override {
        FreshNetwork::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The tests below index units directly, up to 10 in the failed write test, so the arrays
        // must reach that index. Lowering the size would make place() write past the units.
        ReDimNetwork(2, 10, 2);
    }
    // Writes straight into the global network and touches only the name and the position. Flags,
    // colours, label style and icon keep the values the setup left, and the expected rows below
    // rely on those, for example FFFFFF as the text colour.
    static void place(int unit, const QString& name, float lat, float lon, float elev) {
        UnitRecord& u = state().units[unit];
        u.name.set(name);
        u.latitude_deg = lat;
        u.longitude_deg = lon;
        u.elevation_m = elev;
    }
    // Only builds the name; the file need not exist yet. That matters because exporting to an
    // existing text or label file appends to it or refuses it, instead of starting a new one.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Deletes the directory with its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

// ---------------------------------------------------------------- clipboard

TEST_F(UnitFiles, CopyWritesLatitudeLongitudeElevationInTheUserFormat) {
    // 45.5 and -73.5 are exact in binary floating point, so the expected text shows no rounding
    // digits.
    place(1, "Base", 45.5f, -73.5f, 120);
    EXPECT_EQ(UnitPositionText(state().units[1]), "45.5\t-73.5\t120\r\n");
    // From here to the end of the test the same unit is formatted with a decimal comma. The tabs
    // between the fields keep the commas from being taken for separators.
    const LocaleScope french(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(UnitPositionText(state().units[1]), "45,5\t-73,5\t120\r\n");
}

// One pasted text and what the parser should make of it. The expected position is held as text,
// not as numbers, because the number of decimals is part of what is checked.
struct PasteCase {
    const char* label;
    const char* text;
    // When false, the four expected strings after it are only fillers and are not compared.
    bool usable;
    const char* lat;
    const char* lon;
    const char* elev;
    const char* name;
};

// Tab-separated fields come back as they were written, with a missing third one left empty.
// Placemark coordinates are longitude first and are reformatted: "-73.25, 45.75 ,12.34" gives
// latitude 45.750000000000, longitude -73.250000000000 and elevation 12.3, and a missing altitude
// gives 0.0. A tag that is opened but not closed makes the whole text unusable.
TEST(UnitPaste, ReadsEachFormAndIgnoresBrokenFragments) {
    const PasteCase cases[] = {
        {"tab three fields", "45.5\t-73.5\t120\r\n", true, "45.5", "-73.5", "120", ""},
        {"tab two fields", "45.5\t-73.5", true, "45.5", "-73.5", "", ""},
        {"tab extra fields cut", "1\t2\t3\t4", true, "1", "2", "3", ""},
        {"no tab", "45.5 -73.5 120", false, "", "", "", ""},
        {"empty", "", false, "", "", "", ""},
        {"placemark with name",
         "<Placemark><name>Hill</name><Point><coordinates>-73.5,45.5,0</coordinates></Point></Placemark>", true,
         "45.500000000000", "-73.500000000000", "0.0", "Hill"},
        {"placemark without name",
         "<placemark>\n<Point><coordinates>\n  -73.25, 45.75 ,12.34\n</coordinates></Point>\n</placemark>", true,
         "45.750000000000", "-73.250000000000", "12.3", ""},
        {"placemark lon lat only", "<Placemark><coordinates>7,46</coordinates></Placemark>", true,
         "46.000000000000", "7.000000000000", "0.0", ""},
        {"placemark not closed", "<Placemark><name>Hill</name><coordinates>-73.5,45.5,0</coordinates>", false, "",
         "", "", ""},
        {"name not closed", "<Placemark><name>Hill<coordinates>-73.5,45.5,0</coordinates></Placemark>", false, "",
         "", "", ""},
        {"coordinates not closed", "<Placemark><name>Hill</name><coordinates>-73.5,45.5,0</Placemark>", false, "",
         "", "", ""},
        {"no coordinates", "<Placemark><name>Hill</name></Placemark>", false, "", "", "", ""},
        {"one coordinate", "<Placemark><coordinates>7</coordinates></Placemark>", false, "", "", "", ""},
        {"name tag cut at end", "<Placemark><name", false, "", "", "", ""},
    };
    for (const PasteCase& c : cases) {
        const PastedPosition p = ParsePastedPosition(QString::fromUtf8(c.text));
        EXPECT_EQ(p.usable, c.usable) << c.label;
        // For an unusable text only the flag is checked, so the parser is free to leave anything
        // in the other fields.
        if (!c.usable) continue;
        EXPECT_EQ(p.latitude, QString::fromUtf8(c.lat)) << c.label;
        EXPECT_EQ(p.longitude, QString::fromUtf8(c.lon)) << c.label;
        EXPECT_EQ(p.elevation, QString::fromUtf8(c.elev)) << c.label;
        EXPECT_EQ(p.name, QString::fromUtf8(c.name)) << c.label;
    }
}

// ---------------------------------------------------------------- export

TEST_F(UnitFiles, KmlExportHoldsExactlyTheSelectedPlacedUnits) {
    // Four units cover the choices the export makes: 1 is plain, 2 is selected but lies at 0, 0, 3
    // is disabled and has characters that need escaping, and 4 is placed but not selected. Only 1
    // and 3 may appear in the file.
    place(1, QStringLiteral("Base"), 45.5f, -73.5f, 120);
    place(2, QStringLiteral("Zéro"), 0, 0, 0);                         // at 0, 0: never exported
    place(3, QString::fromUtf8("Mont Réal & <Co>"), 45.25f, -73.75f, 233.5f);
    place(4, QStringLiteral("Not selected"), 10, 10, 10);
    state().unitExtras[3].description = QStringLiteral("line one\r\nline two");
    // Disabling does not remove a unit from the export; it is written with visibility 0, which is
    // checked below.
    state().units[3].flags = 0;   // disabled
    const QString kml = path("units.kml");
    const ExportOutcome out = ExportUnitsToFile(kml, {1, 2, 3});
    ASSERT_EQ(out.status, ExportOutcome::Written) << qPrintable(out.error);

    const QByteArray bytes = testsupport::ReadFile(kml);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml>\r\n"));
    // The four blanks before the closing tag belong to the stored name: "Mont Réal & <Co>" has 16
    // characters and is written padded to 20. The literal is split after \xA9 because the
    // following "a" is a hexadecimal digit and would otherwise be read as part of the escape.
    EXPECT_TRUE(bytes.contains("<name>Mont R\xC3\xA9" "al &amp; &lt;Co&gt;    </name>"));
    EXPECT_TRUE(bytes.contains("<description>line one\r\nline two</description>"));
    EXPECT_TRUE(bytes.contains("<visibility>0</visibility>"));
    EXPECT_FALSE(bytes.contains("Zéro"));

    // An extra check that the file is well-formed XML, made only where the tool is installed; the
    // byte checks above do not depend on it.
    if (testsupport::ToolAvailable("xmllint")) {
        QByteArray lint;
        EXPECT_EQ(testsupport::RunProgram("xmllint", {"--noout", kml}, &lint), 0) << lint.constData();
    }
    REQUIRE_TOOL("ogrinfo");
    QByteArray listing;
    // GDAL has two drivers that read KML. Skipping LIBKML forces the other one, whose listing has
    // the "Name (String)" form and the geometry text that the checks below look for.
    ASSERT_EQ(testsupport::RunProgram("ogrinfo", {"--config", "OGR_SKIP", "LIBKML", "-ro", "-al", kml}, &listing), 0)
        << listing.constData();
    const QString text = QString::fromUtf8(listing);
    // Counts features rather than names, so an extra placemark would fail here whatever it was
    // called.
    EXPECT_EQ(text.count(QStringLiteral("OGRFeature(")), 2) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Name (String) = Base"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Name (String) = Mont Réal & <Co>"))) << qPrintable(text);
    // KML and the OGR point text both put longitude first, the reverse of the clipboard order.
    EXPECT_TRUE(text.contains(QStringLiteral("POINT Z (-73.5 45.5 120)"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("POINT Z (-73.75 45.25 233.5)"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Not selected")));
}

TEST_F(UnitFiles, KmlWithNothingSelectedIsAnEmptyFolder) {
    const QString kml = path("none.kml");
    // An empty selection is not an error: the export reports Written and leaves a complete
    // document whose folder holds only its own name.
    ASSERT_EQ(ExportUnitsToFile(kml, {}).status, ExportOutcome::Written);
    EXPECT_TRUE(testsupport::ReadFile(kml).endsWith(
        "<Document>\r\n<Folder>\r\n<name>Units</name>\r\n</Folder>\r\n</Document>\r\n</kml>\r\n"));
}

TEST_F(UnitFiles, LabelRowsAndTheirFirstLine) {
    place(1, QStringLiteral("Base"), 45.5f, -73.5f, 120);
    // The comma in this name is the case of interest, because a comma also separates the fields of
    // a label row.
    place(2, QStringLiteral("Hill, North"), 46, -74, 0);
    state().units[2].labelStyle = 2 * 1;   // right-aligned: no background
    state().units[2].foreColor = 0xFF;
    const QString csv = path("units.csv");
    ASSERT_EQ(ExportUnitsToFile(csv, {1, 2}).status, ExportOutcome::Written);
    // The comma in the name becomes a point, so "Hill, North" is written as "Hill. North" and the
    // row keeps its six fields. Colours are hexadecimal without leading zeros, 0xFF giving FF, and
    // the last field is -1 for the label without background.
    EXPECT_EQ(testsupport::ReadFile(csv), "Velatra Labels\r\nFFFFFF,45.5,-73.5,Base,0,0\r\nFF,46,-74,Hill. North,0,-1\r\n");
    // A second export appends rows only.
    ASSERT_EQ(ExportUnitsToFile(csv, {1}).status, ExportOutcome::Written);
    // The tail starts with the end of the previous last row, which shows that the new row follows
    // it directly and that the heading line is not repeated.
    EXPECT_TRUE(testsupport::ReadFile(csv).endsWith("-1\r\nFFFFFF,45.5,-73.5,Base,0,0\r\n"));
}

TEST_F(UnitFiles, AppendingToAFileOfAnotherKindIsRefusedAndLeavesIt) {
    // The extension selects the format and the first line of an existing file must match it. Here
    // a .txt file starts like a labels file; further down a .dat file starts like a units table.
    // Both give InvalidFile, and the .txt file is read again to show that its bytes did not
    // change.
    const QString txt = path("other.txt");
    testsupport::WriteFile(txt, "Velatra Labels\r\n");
    place(1, QStringLiteral("Base"), 45.5f, -73.5f, 120);
    EXPECT_EQ(ExportUnitsToFile(txt, {1}).status, ExportOutcome::InvalidFile);
    EXPECT_EQ(testsupport::ReadFile(txt), "Velatra Labels\r\n");
    const QString dat = path("other.dat");
    testsupport::WriteFile(dat, "Unit name\tEnabled\r\n");
    EXPECT_EQ(ExportUnitsToFile(dat, {1}).status, ExportOutcome::InvalidFile);
    // An existing empty file is started as a new one.
    const QString empty = path("empty.txt");
    testsupport::WriteFile(empty, "");
    ASSERT_EQ(ExportUnitsToFile(empty, {1}).status, ExportOutcome::Written);
    // The degree sign is the single byte B0, not the two bytes UTF-8 would use, so the heading of
    // the text format is in a one-byte code page, unlike the KML export.
    EXPECT_TRUE(testsupport::ReadFile(empty).startsWith("Unit name\tEnabled\tLatitude(\xB0)\t"));
}

TEST_F(UnitFiles, AFailedWriteLeavesTheFileAsItWasAndNamesIt) {
    place(1, QStringLiteral("Base"), 45.5f, -73.5f, 120);
    const QString txt = path("kept.txt");
    const QString kml = path("kept.kml");
    // Both files must exist with valid content first, since the test is about what a failed write
    // does to earlier data. The text export would append to its file, while the KML export would
    // replace it.
    ASSERT_EQ(ExportUnitsToFile(txt, {1}).status, ExportOutcome::Written);
    ASSERT_EQ(ExportUnitsToFile(kml, {1}).status, ExportOutcome::Written);
    const QByteArray txtBefore = testsupport::ReadFile(txt);
    const QByteArray kmlBefore = testsupport::ReadFile(kml);
    for (int i = 2; i <= 10; ++i) place(i, QStringLiteral("More %1").arg(i), 40 + i, 5, 100);
    // Declared outside the lambda and filled by reference, so that the checks and their messages
    // run after the limited call has returned.
    ExportOutcome txtOut, kmlOut;
    // The limit leaves ten bytes beyond the old text file, far too few for the ten rows to be
    // appended, so the write fails part of the way and not at opening. The KML file with ten
    // placemarks has to fail under the same limit.
    testsupport::WithFileSizeLimit(txtBefore.size() + 10, [&] {
        txtOut = ExportUnitsToFile(txt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        kmlOut = ExportUnitsToFile(kml, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    });
    EXPECT_EQ(txtOut.status, ExportOutcome::Failed);
    EXPECT_TRUE(txtOut.error.contains(txt)) << qPrintable(txtOut.error);
    EXPECT_EQ(kmlOut.status, ExportOutcome::Failed);
    EXPECT_TRUE(kmlOut.error.contains(kml)) << qPrintable(kmlOut.error);
    // Comparing all bytes shows that no part of a row stays behind in the text file and that the
    // KML file was not cut off or half replaced.
    EXPECT_EQ(testsupport::ReadFile(txt), txtBefore);
    EXPECT_EQ(testsupport::ReadFile(kml), kmlBefore);
}

TEST(UnitDialogStart, SplitsOnlyTheFileNameAtItsLastDot) {
    // Two traps in one path: the dot in the directory "v1.2" must not count, and of the two dots
    // in "site.units.dat" only the last one splits, giving the base "site.units".
    UnitFileDialogStart s = UnitDialogStart(QStringLiteral("/home/me/v1.2/site.units.dat"));
    EXPECT_EQ(s.basePath, "/home/me/v1.2/site.units");
    EXPECT_EQ(s.extension, "dat");
    // The pattern of the file's own extension moves to the front and the others keep the order
    // kml, txt, dat. For a .dat file that gives dat, kml, txt.
    EXPECT_EQ(s.filterPatterns, (QStringList{"*.dat", "*.kml", "*.txt"}));
    // The file name has no dot here, so the extension falls back to kml and the base path stays
    // whole, although the directory contains a dot.
    s = UnitDialogStart(QStringLiteral("/home/me/v1.2/Units"));
    EXPECT_EQ(s.basePath, "/home/me/v1.2/Units");
    EXPECT_EQ(s.extension, "kml");
    EXPECT_EQ(s.filterPatterns, (QStringList{"*.kml", "*.txt", "*.dat"}));
    // A path with backslashes and an upper-case extension: the extension is returned in lower
    // case, and the text filter comes first.
    s = UnitDialogStart(QStringLiteral("C:\\old.dir\\list.TXT"));
    EXPECT_EQ(s.extension, "txt");
    EXPECT_EQ(s.filterNames.first(), "Text file (TXT)");
}

// ---------------------------------------------------------------- round trip

void roundTrip(const QString& file) {
    // Overwrites units 2 and 3 of the global network, so the caller must have sized it for them,
    // and file must not exist yet, because an append would change the number of units read back.
    // Unit 2 has a value in each exported field; unit 3 takes the edges: disabled, no icon and
    // longitude 0.
    NetworkState& s = state();
    UnitRecord& u = s.units[2];
    u.name.set(QStringLiteral("Relay Nord"));
    // Assigned before SetUnitIcon, because for icon numbers above 256 the flags also hold the
    // icon's bank, as the import test for icon 300 shows. Assigning the flags afterwards would
    // wipe it.
    u.flags = 1;
    u.latitude_deg = 45.123456f;
    u.longitude_deg = -73.654321f;
    u.elevation_m = 1234.567f;
    u.foreColor = 0x00FF00;
    u.backColor = 0x123456;
    u.labelStyle = 0x83;
    SetUnitIcon(2, 300);
    // The rows of the file end in the same line break, so the break in the description has to
    // survive without being taken for the start of a new unit. The check for exactly two units
    // below would catch that.
    s.unitExtras[2].description = QStringLiteral("first line\r\nsecond line");
    s.units[3].name.set(QStringLiteral("Off"));
    s.units[3].flags = 0;
    s.units[3].latitude_deg = -0.5f;
    // Longitude 0 alone does not make a position empty. With latitude -0.5 the unit is still
    // exported; only both at 0 leave it out.
    s.units[3].longitude_deg = 0;
    SetUnitIcon(3, 0);

    ASSERT_EQ(ExportUnitsToFile(file, {2, 3}).status, ExportOutcome::Written);
    const UnitFileContent read = ReadUnitsTextFile(file);
    ASSERT_EQ(read.status, UnitFileContent::Read) << qPrintable(read.error);
    ASSERT_EQ(read.units.size(), 2u);
    const ImportedUnit& a = read.units[0];
    EXPECT_EQ(a.record.name, u.name);
    EXPECT_EQ(a.record.flags, u.flags);
    // The expected coordinates are those set above, rounded to seven significant digits: 45.123456
    // becomes 45.12346. EXPECT_FLOAT_EQ accepts a difference of up to four units in the last
    // place, which covers that rounding.
    EXPECT_FLOAT_EQ(a.record.latitude_deg, 45.12346f);
    EXPECT_FLOAT_EQ(a.record.longitude_deg, -73.65432f);
    EXPECT_FLOAT_EQ(a.record.elevation_m, 1234.567f);
    EXPECT_EQ(a.iconByte, s.unitExtras[2].iconByte);
    EXPECT_EQ(a.record.foreColor, 0x00FF00);
    EXPECT_EQ(a.record.backColor, 0x123456);
    EXPECT_EQ(a.record.labelStyle, 0x83);
    EXPECT_EQ(a.description, QStringLiteral("first line\r\nsecond line"));
    const ImportedUnit& b = read.units[1];
    // Only the enabled bit is compared, because the remaining flag bits carry the icon bank and
    // this unit has no icon.
    EXPECT_EQ(b.record.flags & 1, 0);
    EXPECT_EQ(b.iconByte, 255);   // no icon
    EXPECT_FLOAT_EQ(b.record.latitude_deg, -0.5f);
}

TEST_F(UnitFiles, TextExportReadsBackUnitForUnit) { roundTrip(path("units.txt")); }

// Export and reading both run under the same comma locale, first for one plain unit whose bytes
// are checked and then for the full round trip. The second part uses a file of its own, so unit 1
// is not among the rows read back.
TEST_F(UnitFiles, TextExportReadsBackUnderACommaLocale) {
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    place(1, QStringLiteral("Base"), 45.5f, -73.5f, 120);
    const QString file = path("komma.txt");
    ASSERT_EQ(ExportUnitsToFile(file, {1}).status, ExportOutcome::Written);
    EXPECT_TRUE(testsupport::ReadFile(file).contains("Base\t1\t45,5\t-73,5\t120\t"));
    roundTrip(path("komma-round.txt"));
}

// ---------------------------------------------------------------- import

QByteArray unitsText(const char* rows) {
    // Starting from a QByteArray makes the plus signs join bytes. The heading must match exactly,
    // with B0 as the degree sign, or the parser stops at WrongHeader before it looks at a row.
    return QByteArray("Unit name\tEnabled\tLatitude(\xB0)\tLongitude(\xB0)\tElevation(m)\tIcon\tForecolor\tStyle\t"
                      "Backcolor\tText\r\n") +
           rows;
}

TEST(UnitImport, TextLinesThatDoNotFitAreSkipped) {
    // "Eight" has only eight fields, "NoLat" an empty latitude, and "Zero" lies at 0, 0 with one
    // zero written as "0,0". "Nine" has nine fields, which is enough since the text column may be
    // missing, and its latitude uses a decimal comma.
    const UnitFileContent c = ParseUnitsText(unitsText("Eight\t1\t45\t7\t0\t1\tFF\t0\r\n"
                                                       "NoLat\t1\t\t7\t0\t1\tFF\t0\t0\t\r\n"
                                                       "Zero\t1\t0\t0,0\t0\t1\tFF\t0\t0\t\r\n"
                                                       "Nine\t1\t45,5\t7\t\t300\tFF\t1\t-1\r\n"),
                                             false, QStringLiteral("u.txt"));
    ASSERT_EQ(c.status, UnitFileContent::Read);
    ASSERT_EQ(c.units.size(), 1u);
    const ImportedUnit& u = c.units[0];
    EXPECT_EQ(u.listName, "Nine");
    EXPECT_FLOAT_EQ(u.record.latitude_deg, 45.5f);
    // The elevation field of this row is empty, which reads as 0 and does not cause the row to be
    // skipped.
    EXPECT_EQ(u.record.elevation_m, 0);
    // Icon numbers count from 1 and are split into a bank and a byte: 300 - 1 = 299 = 1 * 256 +
    // 43. The 43 is kept here and the bank goes into the flags.
    EXPECT_EQ(u.iconByte, 43);
    EXPECT_EQ(u.record.flags, 1 * 2 + 1);   // bank 1, enabled
    // The -1 in the background column reads as white.
    EXPECT_EQ(u.record.backColor, 0xFFFFFF);
}

TEST(UnitImport, AWrongFirstLineReadsNothingAndSaysWhichFile) {
    // The row below the heading would be a valid unit, so an empty result shows that the heading
    // alone decides. The second call does the same for the labels format, chosen by the true
    // argument.
    UnitFileContent c = ParseUnitsText("Name\tEnabled\r\nA\t1\t45\t7\t0\t1\tFF\t0\t0\r\n", false,
                                       QStringLiteral("/x/bad.txt"));
    EXPECT_EQ(c.status, UnitFileContent::WrongHeader);
    EXPECT_TRUE(c.units.empty());
    EXPECT_TRUE(c.error.startsWith("/x/bad.txt: ")) << qPrintable(c.error);
    c = ParseUnitsText("Labels\r\nFF0000,45.5,-73.5,Tower,0,-1\r\n", true, QStringLiteral("l.dat"));
    EXPECT_EQ(c.status, UnitFileContent::WrongHeader);
}

TEST(UnitImport, LabelRowsBecomeUnits) {
    // The heading is recognised in any case and with blanks around it. Of the five rows, the one
    // with only three fields has no name and is skipped, so the later indexes are one lower than
    // the row numbers. The quotes in the last row keep its comma inside the name.
    const UnitFileContent c = ParseUnitsText("  velatra labels \r\n"
                                             "FF0000,45.5,-73.5,Tower,0,-1\r\n"
                                             "FF0000,45.5,-73.5,Tower,2,-1\r\n"
                                             "FF0000,45.5,-73.5,Tower\r\n"
                                             "FF0000,45.5,-73.5\r\n"
                                             "FF,1,2,\"Hill, North\",0,123\r\n",
                                             true, QStringLiteral("l.dat"));
    ASSERT_EQ(c.units.size(), 4u);
    const UnitRecord& a = c.units[0].record;
    EXPECT_EQ(a.name.trimmed(), "Tower");
    EXPECT_FLOAT_EQ(a.latitude_deg, 45.5f);
    EXPECT_FLOAT_EQ(a.longitude_deg, -73.5f);
    EXPECT_EQ(a.elevation_m, 0);
    EXPECT_EQ(c.units[0].iconByte, 0);   // icon 1
    EXPECT_EQ(a.flags, 1);
    EXPECT_EQ(a.foreColor, 0xFF0000);
    EXPECT_EQ(a.labelStyle, 0);
    EXPECT_EQ(a.backColor, 0xFFFFFF);
    // The style field 2 gives label style 1, while the 0 in the row before gives 0.
    EXPECT_EQ(c.units[1].record.labelStyle, 1);
    // The same -1 gave white with style 0, but here it gives the complement of the text colour:
    // 0xFFFFFF - 0xFF0000 = 0x00FFFF.
    EXPECT_EQ(c.units[1].record.backColor, 0x00FFFF);
    EXPECT_EQ(c.units[2].record.backColor, 0x00FFFF);   // no background field: the complement
    EXPECT_EQ(c.units[3].listName, "Hill, North");
    // The background is read as hexadecimal, so the text "123" is 0x123 and not the decimal
    // number.
    EXPECT_EQ(c.units[3].record.backColor, 0x123);
}

// Placemarks as globe viewers and other programs write them, over a map
// with data: only an absolute altitude other than 0 is the unit's
// elevation; every other placemark stands on the ground there, as a pasted
// one does. Where the map has no data the altitude stays as written.
TEST(UnitImport, KmlPlacemarksOnTheGroundTakeTheMapElevation) {
    // GroundElevationAt takes no map argument, so the map this object sets up is what it looks
    // into. It has to be in place before the parse below.
    const networktest::GroundMap map;
    const float ground = networktest::GroundMap::kGround_m;
    // Each case changes only the altitude mode, the altitude or the position. "AbsoluteZero" shows
    // that an absolute altitude of 0 counts as none written, and "OffTheMap" is the only case
    // outside the map.
    const struct {
        const char* name;
        const char* point;   // the inside of <Point>
        float elevation_m;
    } cases[] = {
        {"Clamped", "<altitudeMode>clampToGround</altitudeMode><coordinates>7.5,46.5,0</coordinates>", ground},
        {"NoMode", "<coordinates>7.5,46.5,0</coordinates>", ground},
        {"NoModeHigh", "<coordinates>7.5,46.5,120</coordinates>", ground},
        {"NoAltitude", "<coordinates>7.5,46.5</coordinates>", ground},
        {"Relative", "<altitudeMode>relativeToGround</altitudeMode><coordinates>7.5,46.5,30</coordinates>", ground},
        {"RelativeGx", "<gx:altitudeMode>relativeToSeaFloor</gx:altitudeMode><coordinates>7.5,46.5,30</coordinates>",
         ground},
        {"Absolute", "<altitudeMode>absolute</altitudeMode><coordinates>7.5,46.5,1200</coordinates>", 1200},
        {"AbsoluteZero", "<altitudeMode>absolute</altitudeMode><coordinates>7.5,46.5,0</coordinates>", ground},
        {"OffTheMap", "<altitudeMode>clampToGround</altitudeMode><coordinates>7,45,250</coordinates>", 250},
    };
    QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document>\n";
    for (const auto& c : cases)
        kml += QByteArray("<Placemark><name>") + c.name + "</name><Point>" + c.point + "</Point></Placemark>\n";
    // A view of the place has a mode of its own, which is not the place's.
    kml += "<Placemark><name>Viewed</name><Point><altitudeMode>absolute</altitudeMode><coordinates>7.5,46.5,900"
           "</coordinates></Point><LookAt><altitudeMode>relativeToGround</altitudeMode></LookAt></Placemark>\n";
    kml += "</Document></kml>\n";
    const UnitFileContent c = ParseUnitsKml(kml, QStringLiteral("/k/globe.kml"), GroundElevationAt);
    // One more than the table, for the placemark "Viewed" that is appended after the loop.
    ASSERT_EQ(c.units.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(c.units[i].listName, QLatin1String(cases[i].name));
        EXPECT_FLOAT_EQ(c.units[i].record.elevation_m, cases[i].elevation_m) << cases[i].name;
    }
    EXPECT_FLOAT_EQ(c.units.back().record.elevation_m, 900);
    ASSERT_EQ(c.notes.size(), 1) << qPrintable(c.notes.join('|'));
    // The counts follow from the table: seven cases expect the ground and "OffTheMap" keeps its
    // 250 m. "Absolute" and "Viewed" have a height of their own and are in neither number, only in
    // the total of 10.
    EXPECT_EQ(c.notes[0], "/k/globe.kml: 7 of the 10 placemarks took the ground elevation at their position (altitude "
                          "0 or none, or altitude mode clampToGround, relativeToGround or none); 1 more lie where "
                          "there is no elevation data and keep the altitude written: \"OffTheMap\" (250.0 m)");

    // Without elevation data anywhere the altitudes stay as written.
    const UnitFileContent bare = ParseUnitsKml(kml, QStringLiteral("/k/globe.kml"));
    EXPECT_FLOAT_EQ(bare.units[0].record.elevation_m, 0);
    EXPECT_FLOAT_EQ(bare.units[2].record.elevation_m, 120);
}

QString importFixture(const QString& name) {
    // Points into the source tree, not the temporary directory; the tests only read these files.
    return testsupport::SourceDir() + QStringLiteral("/tests/network/fixtures/") + name;
}

// The ground of imports is the current map's only where it holds ground:
// with a map open a placemark or label takes it; after File > New networks
// (a blank grid that keeps the old corners), before any map and off the map
// each keeps the height written (0 only where none is written), and the
// note counts only those that really took the ground and names the others.
class ImportGround : public networktest::FreshNetwork {};

TEST_F(ImportGround, KmlAndLabelsTakeOnlyGroundTheMapHolds) {
    constexpr float g = networktest::GroundMap::kGround_m;
    const struct {
        const char* name;
        // Run after the ground map has been built, so each function changes a map that is already
        // open. An ASSERT inside one returns only from that function, not from the test.
        std::function<void()> situation;
        bool ground;   // the placemarks at 46.5 N 7.5 E stand on the map's ground
    } situations[] = {
        {"MapOpen", [] {}, true},
        {"AfterNewNetworks", [] { NewNetwork(true); }, false},
        {"NoMap", [] {
             terrain::state() = terrain::MapState{};
             ASSERT_TRUE(terrain::MakeBlankMapGrids(terrain::kStartGridSide, terrain::kStartGridSide));
         }, false},
        {"OffTheMap", [] {
             // Moves the header's position and then has the corners computed again, since they are
             // derived from it. The grid still holds its ground, but 46.5 N 7.5 E no longer falls
             // on it.
             terrain::MapHeader& h = terrain::state().mapHeader;
             h.lon = 0;
             h.lat = 40;
             terrain::ComputeMapCorners(h);
         }, false},
    };
    // Name, height written, and whether it stands on the ground (altitude
    // 0 or none, or a mode other than absolute; a view's mode is not the
    // place's).
    const struct {
        const char* name;
        float written_m;
        bool wantsGround;
        bool onTheMap;
    } placemarks[] = {
        {"Clamped", 0, true, true},         {"Relative450", 450, true, true}, {"NoMode", 0, true, true},
        {"NoModeHigh", 120, true, true},    {"AbsoluteZero", 0, true, true},  {"Absolute1200", 1200, false, true},
        {"ViewMode800", 800, true, true},   {"NoAltitude", 0, true, true},    {"OffClamped", 250, true, false},
        {"OffAbsolute", 300, false, false},
    };
    const struct {
        const char* name;
        bool onTheMap;
    } labels[] = {{"Peak", true}, {"Col", true}, {"Far", false}};

    const QString kml = importFixture(QStringLiteral("GroundModes.kml"));
    const QString dat = importFixture(QStringLiteral("GroundLabels.dat"));
    for (const auto& sc : situations) {
        SCOPED_TRACE(sc.name);
        // Built anew in each pass, so that a situation starts from the open map and not from what
        // the previous one left.
        const networktest::GroundMap map;
        sc.situation();

        const UnitFileContent k = ReadUnitsKmlFile(kml, GroundElevationAt);
        ASSERT_EQ(k.units.size(), std::size(placemarks));
        int took = 0;
        QStringList kept;
        for (std::size_t i = 0; i < std::size(placemarks); ++i) {
            const auto& p = placemarks[i];
            const bool takes = p.wantsGround && p.onTheMap && sc.ground;
            EXPECT_EQ(k.units[i].listName, QLatin1String(p.name));
            EXPECT_FLOAT_EQ(k.units[i].record.elevation_m, takes ? g : p.written_m) << p.name;
            took += takes ? 1 : 0;
            // Placemarks that wanted the ground but did not get it are listed with the height they
            // keep, to one decimal. With the map open that is only "OffClamped" (250.0 m); in the
            // other situations there are eight of them.
            if (p.wantsGround && !takes)
                kept << QStringLiteral("\"%1\" (%2 m)").arg(QLatin1String(p.name)).arg(double(p.written_m), 0, 'f', 1);
        }
        ASSERT_EQ(k.notes.size(), 1) << qPrintable(k.notes.join('|'));
        // The path is joined in front and the list of names is the last argument, so a percent
        // sign in either is not replaced by a later arg(). The numbers are 7 and 1 with the map
        // open, 0 and 8 otherwise.
        EXPECT_EQ(k.notes[0], kml + QStringLiteral(": %1 of the 10 placemarks took the ground elevation at their "
                                                   "position (altitude 0 or none, or altitude mode clampToGround, "
                                                   "relativeToGround or none); %2 more lie where there is no "
                                                   "elevation data and keep the altitude written: %3")
                                        .arg(took)
                                        .arg(kept.size())
                                        .arg(kept.join(QStringLiteral(", "))));

        const UnitFileContent l = ReadUnitsTextFile(dat, GroundElevationAt);
        ASSERT_EQ(l.units.size(), std::size(labels));
        int onGround = 0;
        QStringList atZero;
        for (std::size_t i = 0; i < std::size(labels); ++i) {
            const bool takes = labels[i].onTheMap && sc.ground;
            // A label has no written height to fall back on, so the alternative to the ground is 0
            // and not a value from the table.
            EXPECT_FLOAT_EQ(l.units[i].record.elevation_m, takes ? g : 0.0f) << labels[i].name;
            onGround += takes ? 1 : 0;
            if (!takes) atZero << QStringLiteral("\"%1\"").arg(QLatin1String(labels[i].name));
        }
        ASSERT_EQ(l.notes.size(), 1) << qPrintable(l.notes.join('|'));
        EXPECT_EQ(l.notes[0], dat + QStringLiteral(": %1 of the 3 labels took the ground elevation at their position "
                                                   "(a labels file holds no elevation); these lie where there is no "
                                                   "elevation data and stand at 0 m: %2")
                                        .arg(onGround)
                                        .arg(atZero.join(QStringLiteral(", "))));
    }
}

// A labels file holds no elevation: its units stand on the ground where the
// map has data.
TEST(UnitImport, LabelRowsTakeTheMapElevation) {
    const networktest::GroundMap map;
    // Rows of four fields are enough here. Latitude comes before longitude, unlike in KML, so
    // 46.5,7.5 is on the map and 45,7 is off it.
    const UnitFileContent c = ParseUnitsText("Velatra Labels\r\nFF,46.5,7.5,Peak\r\nFF,45,7,Far\r\n", true,
                                             QStringLiteral("/k/l.dat"), GroundElevationAt);
    ASSERT_EQ(c.units.size(), 2u);
    EXPECT_FLOAT_EQ(c.units[0].record.elevation_m, networktest::GroundMap::kGround_m);
    EXPECT_FLOAT_EQ(c.units[1].record.elevation_m, 0);
    ASSERT_EQ(c.notes.size(), 1);
    EXPECT_EQ(c.notes[0], "/k/l.dat: 1 of the 2 labels took the ground elevation at their position (a labels file "
                          "holds no elevation); these lie where there is no elevation data and stand at 0 m: \"Far\"");
    // A units text file keeps the elevations it holds.
    const UnitFileContent text = ParseUnitsText(unitsText("Tower\t1\t46.5\t7.5\t0\t1\tFF\t0\t0\r\n"), false,
                                                QStringLiteral("/k/u.txt"), GroundElevationAt);
    ASSERT_EQ(text.units.size(), 1u);
    EXPECT_FLOAT_EQ(text.units[0].record.elevation_m, 0);
    EXPECT_TRUE(text.notes.isEmpty());
}

// A file name holding "%" and a digit is named as it is in the import notes,
// and a name holding one stays in the list of those left at their height.
TEST(UnitImport, NotesNamePathsWithPercentAndDigitAsTheyAre) {
    const networktest::GroundMap map;
    // Sequences such as %2 and %1 are place markers for QString::arg, so a path or name put into
    // the text before a later arg() call would be changed. The label "Far%1" and the placemark
    // "Off%2" test the same for names.
    for (const QString path : {QStringLiteral("/k/Club%2C2024/l.dat"), QStringLiteral("/k/club%3Asites%1.dat")}) {
        const UnitFileContent labels = ParseUnitsText("Velatra Labels\r\nFF,46.5,7.5,Peak\r\nFF,45,7,Far%1\r\n", true,
                                                      path, GroundElevationAt);
        ASSERT_EQ(labels.notes.size(), 1);
        EXPECT_EQ(labels.notes[0], path + QStringLiteral(": 1 of the 2 labels took the ground elevation at their "
                                                         "position (a labels file holds no elevation); these lie where "
                                                         "there is no elevation data and stand at 0 m: \"Far%1\""));
        // Works on a copy, since replace() changes the string in place and path is const.
        const QString kmlPath = QString(path).replace(QStringLiteral(".dat"), QStringLiteral(".kml"));
        const QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document>\n"
                               "<Placemark><name>On</name><Point><coordinates>7.5,46.5,0</coordinates></Point>"
                               "</Placemark>\n<Placemark><name>Off%2</name><Point><coordinates>7,45,250</coordinates>"
                               "</Point></Placemark>\n</Document></kml>\n";
        const UnitFileContent placemarks = ParseUnitsKml(kml, kmlPath, GroundElevationAt);
        ASSERT_EQ(placemarks.notes.size(), 1);
        EXPECT_EQ(placemarks.notes[0],
                  kmlPath + QStringLiteral(": 1 of the 2 placemarks took the ground elevation at their position "
                                           "(altitude 0 or none, or altitude mode clampToGround, relativeToGround or "
                                           "none); 1 more lie where there is no elevation data and keep the altitude "
                                           "written: \"Off%2\" (250.0 m)"));
    }
}

// A file of many bad lines keeps the first notes and counts the others; the
// note on the whole file still comes.
TEST(UnitImport, ManyBadLinesKeepABoundedNumberOfNotes) {
    const networktest::GroundMap map;
    const int bad = 100000;
    QByteArray bytes = "Velatra Labels\r\nFF,46.5,7.5,Peak\r\n";
    // "n/a" is not a latitude, so each of these rows is dropped and earns a note.
    for (int i = 0; i < bad; ++i) bytes += "FF,n/a,7.5,Town\r\n";
    const UnitFileContent c = ParseUnitsText(bytes, true, QStringLiteral("/k/many.dat"), GroundElevationAt);
    ASSERT_EQ(c.units.size(), 1u);
    // The extra entry is the note on the whole file. It comes last and is added even though the
    // limit for line notes was reached long before.
    ASSERT_EQ(c.notes.size(), kLineNotesKept + 1);
    EXPECT_EQ(c.notesMore, bad - kLineNotesKept);
    EXPECT_TRUE(c.notes.front().startsWith(QStringLiteral("/k/many.dat: line 3: "))) << qPrintable(c.notes.front());
    EXPECT_TRUE(c.notes.back().startsWith(QStringLiteral("/k/many.dat: 1 of the 1 labels took the ground")))
        << qPrintable(c.notes.back());
}

TEST(UnitImport, KmlPlacemarks) {
    // Five placemarks give four units, because "Origin" lies at 0, 0 and is dropped despite its
    // altitude of 5. The mixed case of the tags and the break inside the coordinates must not
    // matter, and the literal is split before "al" to end the hexadecimal escape.
    const QByteArray kml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml>\r\n"
                           "<Document><Folder><name>My folder</name>\n"
                           "<Placemark><NAME>  A &amp;amp; B</NAME><description>x</description>\n"
                           "<Point><coordinates>7.5,46.25,1500</coordinates></Point></Placemark>\n"
                           "<Placemark><Point><coordinates>0,51.5</coordinates></Point></Placemark>\n"
                           "<Placemark><name>Origin</name><Point><coordinates>0,0,5</coordinates></Point></Placemark>\n"
                           "<Placemark><name>Mont R\xC3\xA9" "al &lt;1&gt;</name><Point><coordinates>\n"
                           "-73.5,45.5,0</coordinates></Point></placemark>\n"
                           "<Placemark><Point><coordinates>1,2,3</coordinates></Point></Placemark>\n"
                           "</Folder></Document></kml>\r\n";
    const UnitFileContent c = ParseUnitsKml(kml);
    ASSERT_EQ(c.units.size(), 4u);
    // The blanks around the name are trimmed and the entity is decoded twice: "&amp;amp;" becomes
    // "&amp;" and then "&".
    EXPECT_EQ(c.units[0].listName, "A & B");
    // The placemark gives no altitude mode, but no elevation lookup was passed, so the written
    // 1500 stands.
    EXPECT_FLOAT_EQ(c.units[0].record.elevation_m, 1500);
    // No name of its own: the folder's name was the last one seen.
    EXPECT_EQ(c.units[1].listName, "");
    // Longitude 0 with a real latitude is a valid position, and the missing altitude does not
    // matter.
    EXPECT_FLOAT_EQ(c.units[1].record.latitude_deg, 51.5f);
    EXPECT_EQ(c.units[2].listName, QString::fromUtf8("Mont Réal <1>"));
    EXPECT_EQ(c.units[2].record.name.trimmed(), QString::fromUtf8("Mont Réal <1>"));
    EXPECT_EQ(c.units[3].listName, "");
    // KML gives no label colour here, so the unit gets the default white, and it is enabled.
    EXPECT_EQ(c.units[0].record.foreColor, 0xFFFFFF);
    EXPECT_EQ(c.units[0].record.flags, 1);
}

// Names in CDATA sections are read as they stand (entities included), a
// line break in one as a blank; characters the code page lacks are kept
// (a ".net" save names them before it writes "?").
TEST(UnitImport, KmlCDataNamesAndCharactersTheCodePageLacks) {
    const QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document>\n"
                           "<Placemark><name><![CDATA[Tom & <Jerry> &amp;]]></name>"
                           "<Point><coordinates>7,46,0</coordinates></Point></Placemark>\n"
                           "<Placemark><name><![CDATA[Two\nlines]]></name>"
                           "<Point><coordinates>7,46,0</coordinates></Point></Placemark>\n"
                           "<Placemark><name>\xC5\x81\xC3\xB3" "d\xC5\xBA</name>"
                           "<Point><coordinates>19.46,51.76,200</coordinates></Point></Placemark>\n"
                           "<Placemark><name>\xC5\x81\xE2\x82\xAC</name>"
                           "<Point><coordinates>19.46,51.76,200</coordinates></Point></Placemark>\n"
                           "</Document></kml>\n";
    const UnitFileContent c = ParseUnitsKml(kml, QStringLiteral("/k/p.kml"));
    ASSERT_EQ(c.units.size(), 4u);
    // Outside CDATA the "&amp;" would be decoded, as in the test above; inside it the characters
    // are already final.
    EXPECT_EQ(c.units[0].listName, "Tom & <Jerry> &amp;");
    EXPECT_EQ(c.units[1].listName, "Two lines");
    EXPECT_EQ(c.units[2].listName, QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    EXPECT_EQ(c.units[2].record.name.trimmed(), QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    EXPECT_EQ(c.units[3].record.name.trimmed(), QString::fromUtf8("\xC5\x81\xE2\x82\xAC"));
    // The name over two lines is made one, said once.
    ASSERT_EQ(c.notes.size(), 1) << c.notes.join('\n').toStdString();
    EXPECT_EQ(c.notes[0], QStringLiteral("/k/p.kml: line 3: the line breaks and TABs of the name \"Two lines\" became spaces"));
}

TEST(UnitImport, NamelessFirstPlacemarkTakesTheFolderName) {
    // Also shows that neither a byte order mark nor an XML declaration is needed. The folder's
    // name is still pending when the first placemark ends without one; in the longer test above,
    // the second placemark no longer gets it.
    const UnitFileContent c = ParseUnitsKml("<kml><Folder><name>Peaks</name><Placemark><Point>"
                                            "<coordinates>7,46,0</coordinates></Point></Placemark></Folder></kml>");
    ASSERT_EQ(c.units.size(), 1u);
    EXPECT_EQ(c.units[0].listName, "Peaks");
}

TEST(UnitImport, MissingAndUnreadableFiles) {
    QTemporaryDir dir;
    UnitFileContent c = ReadUnitsTextFile(dir.filePath("Units"));
    EXPECT_EQ(c.status, UnitFileContent::Missing);
    // Only the last part of the path is shown, here a file name without an extension.
    EXPECT_EQ(ImportCountText(dir.filePath("Units"), 0), "Units ( 0 entries)");
    EXPECT_EQ(ReadUnitsKmlFile(dir.filePath("none.kml")).status, UnitFileContent::Missing);
    const QString locked = dir.filePath("locked.txt");
    testsupport::WriteFile(locked, unitsText(""));
    // An empty permission set takes away reading even from the owner, so the file exists but
    // cannot be opened. That must give Unreadable and not Missing.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QFile probe(locked);
    // Root can open the file regardless, which would make the last checks fail for no fault of the
    // reader. The checks above have already run by then.
    if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "running as root: permissions do not stop reading";
    c = ReadUnitsTextFile(locked);
    EXPECT_EQ(c.status, UnitFileContent::Unreadable);
    EXPECT_TRUE(c.error.startsWith(locked)) << qPrintable(c.error);
}

TEST(UnitImport, EntitiesAreDecodedUntilNoneIsLeft) {
    // Entity names match in any case, and decoding repeats: "&AMP;amp;" becomes "&amp;" and then
    // "&".
    EXPECT_EQ(DecodeKmlEntities("A &AMP;amp; B"), "A & B");
    EXPECT_EQ(DecodeKmlEntities("&quot;x&quot; &apos;y&apos; &lt;&gt;"), "\"x\" 'y' <>");
    // An ampersand that starts no entity is left alone, so the repeated decoding comes to an end.
    EXPECT_EQ(DecodeKmlEntities("& alone"), "& alone");
}

} // namespace
