/*
 * Checks a text library of radio systems: how its files are named, and how systems are listed,
 * loaded, added and removed. Tests that need a library fill it in a temporary folder, either by
 * adding systems or by writing bytes by hand, then compare the reported change, the message, the
 * listed names, the loaded fields or the raw bytes. The calls in a test share state through that
 * file, so their order matters. A refused or failed change must leave the file byte for byte as it
 * was. Adding and removing ignore letter case in a name, while loading does not.
 */
#include "network/RadioSystemLibrary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace network;

namespace {

// Gives a complete set of fields that a test can spoil in one place. The values mix decimal commas
// and points on purpose: the library keeps them as typed text, so "0,5" must come back as "0,5"
// and not as "0.5".
LibrarySystemFields system(const QString& name, const QString& power = QStringLiteral("10")) {
    return {name, power, QStringLiteral("0,5"), QStringLiteral("1.5"), QStringLiteral("2.15"),
            QStringLiteral("Yagi 6.ant"), QStringLiteral("12"), QStringLiteral("0,05")};
}

class RadioSystemLibraryTest : public ::testing::Test {
protected:
    // Nothing exists at this path until a test adds a system or writes the file, so a test that
    // does neither sees a missing library.
    QString library() const { return RadioSystemLibraryPath(7, dir.path()); }

    // The records as a small independent reader takes them: six lines each,
    // the values of lines 5 and 6 split at their TABs.
    static QJsonArray pythonRecords(const QString& path) {
        // findExecutable gives an empty path when python3 is not installed, so a test calling this
        // names the tool with REQUIRE_TOOL first.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QByteArray out;
        // The script stops with a non-zero code unless the file ends in CR LF, has no lone LF and
        // holds a multiple of six lines. The last piece of the split is the empty text after the
        // final CR LF and is dropped. A good record gives 4 + 2 + 2 = 8 values, and a missing TAB
        // shows as fewer.
        const int code = testsupport::RunProgram(
            python,
            {QStringLiteral("-c"),
             QStringLiteral("import json, sys\n"
                            "raw = open(sys.argv[1], 'rb').read()\n"
                            "assert raw.endswith(b'\\r\\n') and b'\\n' not in raw.replace(b'\\r\\n', b'')\n"
                            "lines = raw.decode('cp1252').split('\\r\\n')[:-1]\n"
                            "assert len(lines) % 6 == 0, len(lines)\n"
                            "recs = [lines[i:i + 6] for i in range(0, len(lines), 6)]\n"
                            "print(json.dumps([r[:4] + r[4].split('\\t') + r[5].split('\\t') for r in recs]))\n"),
             path},
            &out);
        // EXPECT is used because gtest's ASSERT macros return without a value, which a function
        // returning an array cannot do. After a failure the array comes back empty, and the
        // caller's size check ends the test.
        EXPECT_EQ(code, 0) << out.constData();
        QJsonParseError parse;
        const QJsonDocument records = QJsonDocument::fromJson(out, &parse);
        EXPECT_TRUE(records.isArray()) << parse.errorString().toStdString() << ": " << out.constData();
        return records.array();
    }

    // gtest builds a new fixture for each test, so no library carries over from one to the next;
    // the folder is deleted with the fixture.
    QTemporaryDir dir;
};

TEST_F(RadioSystemLibraryTest, LibraryNumbersNameTheirFiles) {
    // Numbers are held to 0..99. Library 0 has no digits in its name and the others have two: 7
    // gives "Radiosys07.dat", while 150 becomes 99 and gives "Radiosys99.dat".
    const struct {
        int n;
        int clamped;
        const char* file;
    } cases[] = {{0, 0, "Radiosys.dat"}, {7, 7, "Radiosys07.dat"}, {99, 99, "Radiosys99.dat"},
                 {-5, 0, "Radiosys.dat"}, {150, 99, "Radiosys99.dat"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClampRadioSysIndex(c.n), c.clamped);
        // The raw number is passed, not the clamped one: the file name function must clamp by
        // itself.
        EXPECT_EQ(RadioSystemLibraryFileName(c.n), QLatin1String(c.file));
    }
}

TEST_F(RadioSystemLibraryTest, CaptionsAndSummaryFollowTheLibrary) {
    const QString file = RadioSystemLibraryFileName(7);
    // The generic file name is found in any letter case and replaced by the current one, with the
    // rest of the caption kept.
    EXPECT_EQ(LibraryCaption(QStringLiteral("Add to radiosys.dat"), file), QStringLiteral("Add to Radiosys07.dat"));
    EXPECT_EQ(LibraryCaption(QStringLiteral("Remove from RADIOSYS.DAT"), file),
              QStringLiteral("Remove from Radiosys07.dat"));
    // A caption that does not mention the file, such as a translated one, gets the file name added
    // in parentheses.
    EXPECT_EQ(LibraryCaption(QStringLiteral("Ajouter"), file), QStringLiteral("Ajouter (Radiosys07.dat)"));
    const QString select = QStringLiteral("Select from radiosys.dat");
    // A missing library: only the template.
    EXPECT_TRUE(LibrarySystemNames(library()).isEmpty());
    EXPECT_EQ(LibrarySelectorSummary(select, file, {}), QStringLiteral("Select from Radiosys07.dat"));
    // With systems present, the names take the place of the file name, each followed by " ... ".
    // At most two are shown: of the three names below, "Relay" is left out.
    EXPECT_EQ(LibrarySelectorSummary(select, file, {"Base VHF"}), QStringLiteral("Select from Base VHF ... "));
    EXPECT_EQ(LibrarySelectorSummary(select, file, {"Base VHF", "Mobile UHF", "Relay"}),
              QStringLiteral("Select from Base VHF ... Mobile UHF ... "));
}

TEST_F(RadioSystemLibraryTest, AddedSystemsAreExactSixLineRecords) {
    REQUIRE_TOOL(QStringLiteral("python3"));
    // The blanks around the name must be gone from the file, as the records below show "Base VHF".
    ASSERT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("  Base VHF "))).change, LibraryChange::Changed);
    // The second system is named "10", the same text as the first one's power line. Names must
    // therefore be taken from the first line of a record, not from any line that matches.
    LibrarySystemFields second = system(QStringLiteral("10"), QStringLiteral("0,25"));
    second.antennaType.clear();
    ASSERT_EQ(AddSystemToLibrary(library(), second).change, LibraryChange::Changed);
    const QJsonArray records = pythonRecords(library());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(QJsonDocument(records).toJson(QJsonDocument::Compact),
              QByteArray(R"([["Base VHF","10","0,5","1.5","2.15","Yagi 6.ant","12","0,05"],)"
                         R"(["10","0,25","0,5","1.5","2.15","","12","0,05"]])"));
    EXPECT_EQ(LibrarySystemNames(library()), (QStringList{"Base VHF", "10"}));

    const std::optional<LibraryRecord> loaded = LoadLibrarySystem(library(), QStringLiteral("Base VHF"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->lines, 6);
    EXPECT_EQ(loaded->fields, system(QStringLiteral("Base VHF")));
    EXPECT_FALSE(LoadLibrarySystem(library(), QStringLiteral("base vhf")));   // letter case counts here
}

TEST_F(RadioSystemLibraryTest, DuplicateInAnyCaseIsRefusedAndTheFileKept) {
    ASSERT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("Base VHF"))).change, LibraryChange::Changed);
    const QByteArray before = testsupport::ReadFile(library());
    const LibraryResult r = AddSystemToLibrary(library(), system(QStringLiteral("base vhf")));
    EXPECT_EQ(r.change, LibraryChange::Refused);
    // The message gives the name as the library spells it, "Base VHF", not as it was typed, so the
    // user can find the entry to remove.
    EXPECT_EQ(r.message, QStringLiteral("System Base VHF already exists!\r\nRemove it first!"));
    EXPECT_EQ(testsupport::ReadFile(library()), before);
}

TEST_F(RadioSystemLibraryTest, EmptyFieldIsRefusedNamingIt) {
    LibrarySystemFields s = system(QStringLiteral("Relay"));
    // Blanks alone count as empty.
    s.antennaHeight_m = QStringLiteral("  ");
    const LibraryResult r = AddSystemToLibrary(library(), s);
    EXPECT_EQ(r.change, LibraryChange::Refused);
    EXPECT_TRUE(r.message.contains(QStringLiteral("antenna height"))) << qPrintable(r.message);
    // The fields are checked before anything is written, so a refusal does not even create the
    // library.
    EXPECT_FALSE(QFile::exists(library()));
}

TEST_F(RadioSystemLibraryTest, RemoveTakesEveryCaseVariantAndKeepsTheRest) {
    // Hand-written: an empty line where a name belongs, old records without
    // TABs, two spellings of one name.
    testsupport::WriteFile(library(), "Base VHF\r\n5\r\n1\r\n2\r\n3\r\n4\r\n"
                                      "\r\n"
                                      "Mobile\r\n 25 \r\n0,7\r\n1\r\n2.15\r\n1.5\r\n"
                                      "BASE vhf\r\n6\r\n1\r\n2\r\n3\r\n4");
    // The empty line belongs to no record: Mobile is listed and loads.
    EXPECT_EQ(LibrarySystemNames(library()), (QStringList{"Base VHF", "Mobile", "BASE vhf"}));
    const std::optional<LibraryRecord> mobile = LoadLibrarySystem(library(), QStringLiteral("Mobile"));
    ASSERT_TRUE(mobile);
    // The third line of Mobile's own record. Had the empty line been counted as a name, every
    // value here would be one line off.
    EXPECT_EQ(mobile->fields.rxThreshold_uV, QStringLiteral("0,7"));
    // The name is spelled like neither stored entry, yet both must go. The second one ends the
    // file without a line break and still counts as a whole record.
    const LibraryResult r = RemoveSystemFromLibrary(library(), QStringLiteral("base VHF"));
    EXPECT_EQ(r.change, LibraryChange::Changed);
    // The stray empty line goes with the rewrite, but the kept record is not tidied: the blanks
    // around 25 stay.
    EXPECT_EQ(testsupport::ReadFile(library()), QByteArray("Mobile\r\n 25 \r\n0,7\r\n1\r\n2.15\r\n1.5\r\n"));
    const std::optional<LibraryRecord> loaded = LoadLibrarySystem(library(), QStringLiteral("Mobile"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->fields.txPower_W, QStringLiteral(" 25 "));
    EXPECT_EQ(loaded->fields.antennaGain_dBi, QStringLiteral("2.15"));
    EXPECT_TRUE(loaded->fields.antennaType.isEmpty());
    EXPECT_TRUE(loaded->fields.supplementalLoss_dBpm.isEmpty());

    const QByteArray before = testsupport::ReadFile(library());
    EXPECT_EQ(RemoveSystemFromLibrary(library(), QStringLiteral("Nobody")).change, LibraryChange::Unchanged);
    EXPECT_EQ(testsupport::ReadFile(library()), before);
    // Library 8 has no file. Removing from it is no failure, just nothing to change.
    EXPECT_EQ(RemoveSystemFromLibrary(RadioSystemLibraryPath(8, dir.path()), QStringLiteral("Mobile")).change,
              LibraryChange::Unchanged);
}

TEST_F(RadioSystemLibraryTest, FailedRewriteKeepsTheLibrary) {
    if (geteuid() == 0) {
        // Root writes into read-only folders; a file-size limit fails it instead.
        ASSERT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("Base VHF"))).change, LibraryChange::Changed);
        const QByteArray before = testsupport::ReadFile(library());
        LibraryResult r;
        // The limit leaves room for the old content but not for another record. "Base VHF" takes
        // 50 bytes, so the limit is 60, while both records need 50 + 47 = 97.
        testsupport::WithFileSizeLimit(before.size() + 10,
                                       [&] { r = AddSystemToLibrary(library(), system(QStringLiteral("Relay"))); });
        EXPECT_EQ(r.change, LibraryChange::Failed);
        EXPECT_TRUE(r.message.contains(library())) << qPrintable(r.message);
        EXPECT_EQ(testsupport::ReadFile(library()), before);
        // Removing the last system leaves nothing to write, so even a limit of 10 bytes must not
        // stop it.
        testsupport::WithFileSizeLimit(10, [&] { r = RemoveSystemFromLibrary(library(), QStringLiteral("Base VHF")); });
        EXPECT_EQ(r.change, LibraryChange::Changed) << "an empty library fits any limit";
        return;
    }
    ASSERT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("Base VHF"))).change, LibraryChange::Changed);
    const QByteArray before = testsupport::ReadFile(library());
    // This takes the write right from the folder, not from the file, so the test expects a save
    // that depends on making a new entry in the folder.
    chmod(QFile::encodeName(dir.path()).constData(), 0500);
    const LibraryResult r = AddSystemToLibrary(library(), system(QStringLiteral("Relay")));
    // The rights come back before any check, so the temporary folder can be deleted whatever the
    // outcome.
    chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(r.change, LibraryChange::Failed);
    EXPECT_EQ(testsupport::ReadFile(library()), before);
}

} // namespace

namespace {

// A value that is no number is named (file, line, column, text) and left
// out of its box, never typed in as 0 or its leading digits.
TEST_F(RadioSystemLibraryTest, ValuesThatAreNoNumberAreNamedAndLeftUnset) {
    // Two values are bad in different ways: "nan" is text that number parsers often accept, and
    // "37 m" begins with digits.
    testsupport::WriteFile(library(), "Handheld\r\nnan\r\n0,5\r\n1\r\n2.15\tomni.ant\r\n37 m\t0.1\r\n");
    const std::optional<LibraryRecord> r = LoadLibrarySystem(library(), QStringLiteral("Handheld"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isUnset(&LibrarySystemFields::txPower_W));
    EXPECT_TRUE(r->isUnset(&LibrarySystemFields::antennaHeight_m));
    EXPECT_FALSE(r->isUnset(&LibrarySystemFields::rxThreshold_uV));   // "0,5": a decimal comma
    EXPECT_FALSE(r->isUnset(&LibrarySystemFields::supplementalLoss_dBpm));
    ASSERT_EQ(r->notes.size(), 2);
    EXPECT_EQ(r->notes[0], library() + QStringLiteral(": line 2, column 1: \"nan\" is not a number; the transmit power "
                                                      "was left as it was"));
    EXPECT_EQ(r->notes[1], library() + QStringLiteral(": line 6, column 1: \"37 m\" is not a number; the antenna height "
                                                      "was left as it was"));
}

// The cases found by hand: each once damaged the library.
TEST_F(RadioSystemLibraryTest, ALastRecordCutShortIsNeverGluedToTheNext) {
    // Alpha lacks its height line, a case the reader expects at the end.
    const QByteArray cut("Alpha\n10\n0.5\n2\n6\tomni.ant\n");
    testsupport::WriteFile(library(), cut);
    EXPECT_EQ(LibrarySystemNames(library()), QStringList{"Alpha"});
    // Appending here would make "Fuzz Sys" the sixth line of Alpha, its height, and leave the new
    // system without a name line.
    const LibraryResult r = AddSystemToLibrary(library(), system(QStringLiteral("Fuzz Sys")));
    EXPECT_EQ(r.change, LibraryChange::Refused);
    EXPECT_EQ(r.message, library() + QStringLiteral(": line 5: the system Alpha ends after 5 of its 6 lines; nothing "
                                                    "was added. Remove Alpha or complete its lines first."));
    EXPECT_EQ(testsupport::ReadFile(library()), cut);
    EXPECT_EQ(LibrarySystemNames(library()), QStringList{"Alpha"});
    const std::optional<LibraryRecord> alpha = LoadLibrarySystem(library(), QStringLiteral("Alpha"));
    ASSERT_TRUE(alpha);
    // The count tells how many lines the record really has, so a caller can tell a cut record from
    // one with an empty height.
    EXPECT_EQ(alpha->lines, 5);
    EXPECT_TRUE(alpha->fields.antennaHeight_m.isEmpty());

    // Removing it clears the way.
    EXPECT_EQ(RemoveSystemFromLibrary(library(), QStringLiteral("alpha")).change, LibraryChange::Changed);
    EXPECT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("Fuzz Sys"))).change, LibraryChange::Changed);
    EXPECT_EQ(LibrarySystemNames(library()), QStringList{"Fuzz Sys"});
}

TEST_F(RadioSystemLibraryTest, LfCrLineEndsAndBlankLinesKeepTheRecordsInPlace) {
    // LF CR after every line, and blank lines between the records.
    testsupport::WriteFile(library(), "A\n\r1\n\r2\n\r3\n\r4\tomni.ant\n\r5\t0.1\n\r\n\r"
                                      "h\n\r6\n\r7\n\r8\n\r9\n\r10\n\r");
    // LF CR must count as one line end. Taken as two, it would put an empty line after each value
    // and break up the blocks of six.
    EXPECT_EQ(LibrarySystemNames(library()), (QStringList{"A", "h"}));
    ASSERT_EQ(RemoveSystemFromLibrary(library(), QStringLiteral("h")).change, LibraryChange::Changed);
    // The rewrite turns the line ends into CR LF and drops the blank line between the records; the
    // TABs inside A's lines stay.
    EXPECT_EQ(testsupport::ReadFile(library()), QByteArray("A\r\n1\r\n2\r\n3\r\n4\tomni.ant\r\n5\t0.1\r\n"));
    const std::optional<LibraryRecord> a = LoadLibrarySystem(library(), QStringLiteral("A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fields, (LibrarySystemFields{"A", "1", "2", "3", "4", "omni.ant", "5", "0.1"}));
}

TEST_F(RadioSystemLibraryTest, TheDuplicateCheckTrimsAsTheSelectorLists) {
    testsupport::WriteFile(library(), "A\t\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
    EXPECT_EQ(LibrarySystemNames(library()), QStringList{"A"});
    const LibraryResult r = AddSystemToLibrary(library(), system(QStringLiteral("A")));
    EXPECT_EQ(r.change, LibraryChange::Refused);
    // The stored name is "A" followed by a TAB. Compared untrimmed it would differ from "A", and
    // the selector would then list two equal names.
    EXPECT_EQ(r.message, QStringLiteral("System A already exists!\r\nRemove it first!"));
    // A name of white space alone, or one with a line break, would shift
    // the records after it.
    EXPECT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("\t"))).change, LibraryChange::Refused);
    EXPECT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("B\nC"))).change, LibraryChange::Refused);
    EXPECT_EQ(LibrarySystemNames(library()), QStringList{"A"});
    // A TAB around a gain or a height would move it into the other value's place.
    LibrarySystemFields tabbed = system(QStringLiteral("Tabbed"));
    tabbed.antennaGain_dBi = QStringLiteral("\t2.15 ");
    tabbed.antennaHeight_m = QStringLiteral(" 12\t");
    ASSERT_EQ(AddSystemToLibrary(library(), tabbed).change, LibraryChange::Changed);
    EXPECT_EQ(LoadLibrarySystem(library(), QStringLiteral("Tabbed"))->fields, system(QStringLiteral("Tabbed")));
}

TEST_F(RadioSystemLibraryTest, ANameTheCodePageLacksIsRefusedBeforeWriting) {
    ASSERT_EQ(AddSystemToLibrary(library(), system(QStringLiteral("Base VHF"))).change, LibraryChange::Changed);
    const QByteArray before = testsupport::ReadFile(library());
    const struct {
        LibrarySystemFields fields;
        // The start of the expected message. It lists the characters the code page lacks, each
        // once: "ó" is not listed because the page has it, and the repeated "н" appears a single
        // time.
        const char* message;
    } cases[] = {
        {system(QString::fromUtf8("Łódź VHF")),
         "The name of the system, \"Łódź VHF\", holds \"Ł\", \"ź\", which a library file cannot hold"},
        {[] {
             LibrarySystemFields f = system(QStringLiteral("Yagi"));
             f.antennaType = QString::fromUtf8("Антенна.ant");
             return f;
         }(),
         "The antenna type of the system, \"Антенна.ant\", holds \"А\", \"н\", \"т\", \"е\", \"а\""},
    };
    for (const auto& c : cases) {
        const LibraryResult r = AddSystemToLibrary(library(), c.fields);
        EXPECT_EQ(r.change, LibraryChange::Refused);
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.message))) << qPrintable(r.message);
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("nothing was added to ") + library())) << qPrintable(r.message);
        EXPECT_EQ(testsupport::ReadFile(library()), before);
    }
    // Characters of the code page itself are kept as they are.
    ASSERT_EQ(AddSystemToLibrary(library(), system(QString::fromUtf8("Zürich € VHF"))).change, LibraryChange::Changed);
    EXPECT_EQ(LibrarySystemNames(library()), (QStringList{"Base VHF", QString::fromUtf8("Zürich € VHF")}));
    EXPECT_TRUE(LoadLibrarySystem(library(), QString::fromUtf8("Zürich € VHF")));
}

TEST_F(RadioSystemLibraryTest, RemoveFindsARecordStoredWithQuestionMarks) {
    // An earlier version stored "Łódź VHF" as "?ód? VHF"; the name shown in
    // the box still removes it.
    testsupport::WriteFile(library(), "?\xF3" "d? VHF\r\n5\r\n1\r\n2\r\n3\r\n4\r\nMobile\r\n5\r\n1\r\n2\r\n3\r\n4\r\n");
    // The match has to allow for the name's code page form: "Ł" and "ź" become "?", while "ó" is
    // the byte F3, which gives exactly the stored name.
    ASSERT_EQ(RemoveSystemFromLibrary(library(), QString::fromUtf8("Łódź VHF")).change, LibraryChange::Changed);
    EXPECT_EQ(LibrarySystemNames(library()), QStringList{"Mobile"});
}

TEST_F(RadioSystemLibraryTest, NamesLikePlaceholdersAreReportedAsThemselves) {
    // A name such as "%5" must stay itself in the message, not take the
    // place of another argument.
    testsupport::WriteFile(library(), "%5\r\n10\r\n0.5\r\n2\r\n");
    // Four lines make this record incomplete, which leads to the message that holds the name
    // twice. Filling in the text one argument at a time could replace the "%5" that came from the
    // name.
    LibraryResult r = AddSystemToLibrary(library(), system(QStringLiteral("Next")));
    EXPECT_EQ(r.change, LibraryChange::Refused);
    EXPECT_EQ(r.message, library() + QStringLiteral(": line 4: the system %5 ends after 4 of its 6 lines; nothing "
                                                    "was added. Remove %5 or complete its lines first."));
    testsupport::WriteFile(library(), "%1\r\n%2\r\n0,5\r\n1\r\n2.15\tomni.ant\r\n12\t0.1\r\n");
    const std::optional<LibraryRecord> loaded = LoadLibrarySystem(library(), QStringLiteral("%1"));
    ASSERT_TRUE(loaded);
    // The other values are valid numbers, "0,5" with its comma included, so the power is the one
    // value to be noted.
    ASSERT_EQ(loaded->notes.size(), 1);
    EXPECT_EQ(loaded->notes[0], library() + QStringLiteral(": line 2, column 1: \"%2\" is not a number; the transmit "
                                                          "power was left as it was"));
}

} // namespace
