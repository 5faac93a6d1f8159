// The pattern cache: isotropic names, slots shared by letter case, eviction
// after fifteen files, the failures that take no slot and come back after a
// report, the one message per command, and the names the lists offer.
#include "AntennaFixture.h"

#include "core/UserMessages.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

using namespace coverage;
using namespace antennatest;
using testsupport::MessageCapture;

namespace {

// The gain straight ahead of a pattern of one constant gain: which file a
// slot holds.
double aheadGain(AntennaSlot slot) { return GetAntennaGain(0, 0, 0, 0, slot); }

// Pads to two digits: 3 gives "p03.ant" and 16 gives "p16.ant".
QString constantName(int k) { return QStringLiteral("p%1.ant").arg(k, 2, 10, QLatin1Char('0')); }

TEST_F(AntennaTest, IsotropicNamesGiveSlotZeroAndExactlyZeroDecibels) {
    // Its 6 dB would show in the gains below if the name were looked up on disk.
    writeConstant(QStringLiteral("omni.ant"), 6);   // never read: "omni.ant" is no file
    for (const char* name : {"", "omni.ant", "OMNI.ANT", "Omni.Ant"}) {
        const AntennaSlot slot = LoadAntennaPattern(QString::fromLatin1(name));
        EXPECT_EQ(slot, 0) << name;
        for (int k = 0; k < 50; ++k) {
            // The multipliers scatter the angles without a random generator: k = 1 gives azimuth
            // 37 and elevation -77. Elevations stay within -90 to 90 and tilts within -30 to 30.
            const float a = float(k * 37 % 360), e = float(k * 13 % 181 - 90);
            const float aim = float(k * 71 % 360), tilt = float(k * 7 % 61 - 30);
            const double gain = GetAntennaGain(a, e, aim, tilt, slot);
            EXPECT_EQ(gain, 0.0);
            // Minus zero compares equal to zero, so the sign needs a check of its own.
            EXPECT_FALSE(std::signbit(gain));
        }
    }
    MessageCapture messages;
    // Being isotropic by name is no failure, unlike a file that could not be read, which also
    // gives slot 0.
    EXPECT_FALSE(ReportAntennaPatternProblems());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(AntennaTest, NamesDifferingInLetterCaseShareOneSlotReadOnce) {
    writeConstant(QStringLiteral("yagi.ant"), 7);
    const AntennaSlot first = LoadAntennaPattern(QStringLiteral("Yagi.ant"));
    // The first file loaded takes slot 1, since 0 is kept for the isotropic antenna.
    ASSERT_EQ(first, 1);
    // The second name finds the slot without reading: the file is gone.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("yagi.ant"))));
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("YAGI.ANT")), first);
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("yagi.ant")), first);
    // The gains live in the slot and outlast the file.
    EXPECT_EQ(aheadGain(first), 7.0);
}

TEST_F(AntennaTest, FileOnDiskFoundWithoutRegardToLetterCase) {
    writeConstant(QStringLiteral("Yagi.ANT"), 9);
    const AntennaSlot slot = LoadAntennaPattern(QStringLiteral("yagi.ant"));
    ASSERT_NE(slot, 0);
    EXPECT_EQ(aheadGain(slot), 9.0);
    MessageCapture messages;
    // A match that differs only in letter case is not worth a message as long as it is the only
    // one.
    EXPECT_FALSE(ReportAntennaPatternProblems());
}

TEST_F(AntennaTest, ExactFileNameWinsOverOtherLetterCases) {
    writeConstant(QStringLiteral("Dish.ant"), 1);
    writeConstant(QStringLiteral("dish.ant"), 2);
    writeConstant(QStringLiteral("DISH.ANT"), 3);
    // None of the three files has the asked spelling. The one expected is the all lower-case
    // "dish.ant" with its 2 dB.
    EXPECT_EQ(aheadGain(LoadAntennaPattern(QStringLiteral("DISH.ant"))), 2.0);
}

TEST_F(AntennaTest, SeveralFilesMatchingOnlyWithoutLetterCaseAreAProblem) {
    writeConstant(QStringLiteral("Dish.ant"), 1);
    writeConstant(QStringLiteral("DISH.ANT"), 3);
    // Neither file is spelled in lower case, so nothing decides between them and the name counts
    // as isotropic.
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("dish.ant")), 0);
    MessageCapture messages;
    ASSERT_TRUE(ReportAntennaPatternProblems());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("Dish.ant")));
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("DISH.ANT")));
}

TEST_F(AntennaTest, SixteenthFileEvictsSlotOneAndTheFirstFileReturnsToSlotTwo) {
    // One file more than there are slots; each gain equals the file's number, so a slot's gain
    // tells which file it holds.
    for (int k = 1; k <= 16; ++k) writeConstant(constantName(k), k);
    for (int k = 1; k <= 15; ++k) {
        ASSERT_EQ(LoadAntennaPattern(constantName(k)), k);
        EXPECT_EQ(aheadGain(AntennaSlot(k)), double(k));
    }
    // With all fifteen slots taken, the next new file goes back to slot 1 and displaces p01.
    EXPECT_EQ(LoadAntennaPattern(constantName(16)), 1);
    EXPECT_EQ(aheadGain(1), 16.0);
    // p01 is now a new file again and takes the next slot in turn, which costs p02 its place.
    EXPECT_EQ(LoadAntennaPattern(constantName(1)), 2);
    EXPECT_EQ(aheadGain(2), 1.0);
    // The others keep their slots.
    EXPECT_EQ(LoadAntennaPattern(constantName(3)), 3);
    // Still in slot 1: asking for files already held moves nothing.
    EXPECT_EQ(LoadAntennaPattern(constantName(16)), 1);
}

TEST_F(AntennaTest, FileThatCannotBeReadTakesNoSlot) {
    for (int k = 1; k <= 15; ++k) writeConstant(constantName(k), k);
    for (int k = 1; k <= 15; ++k) ASSERT_EQ(LoadAntennaPattern(constantName(k)), k);
    // Slot 1 would be next: a missing file must neither take it nor leave
    // its name on the first file's gains.
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("missing.ant")), 0);
    EXPECT_EQ(aheadGain(1), 1.0);
    // Found under its old name, so the failed load left both the name and the gains of slot 1
    // alone.
    EXPECT_EQ(LoadAntennaPattern(constantName(1)), 1);
    writeConstant(QStringLiteral("late.ant"), 20);
    // Slot 1 is still next, although p01 was asked for just before: slots are replaced in turn,
    // not by how recently they were used.
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("late.ant")), 1);
    EXPECT_EQ(aheadGain(1), 20.0);
    MessageCapture messages;
    // The missing file is still pending; reporting it here, with the message captured, clears it.
    ReportAntennaPatternProblems();
}

TEST_F(AntennaTest, MissingFileIsReadOnceItAppearsAfterAReport) {
    MessageCapture messages;
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("later.ant")), 0);
    writeConstant(QStringLiteral("later.ant"), 4);
    // Within the command that found it missing it stays isotropic (no disk
    // access in loops), however often it is asked for.
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("later.ant")), 0);
    EXPECT_TRUE(ReportAntennaPatternProblems());
    ASSERT_EQ(messages.messages().size(), 1u);
    // The report made the cache forget the failure, so this call looks at the disk again.
    const AntennaSlot slot = LoadAntennaPattern(QStringLiteral("later.ant"));
    ASSERT_NE(slot, 0);
    EXPECT_EQ(aheadGain(slot), 4.0);
    EXPECT_FALSE(ReportAntennaPatternProblems());
    EXPECT_EQ(messages.messages().size(), 1u);
}

// Every kind of pattern name that cannot be used: isotropic, one message per
// command naming it, asked again after the report.
struct BadName {
    const char* name;
    const char* named;   // what the message must contain
    // May be null for names that need nothing on disk.
    std::function<void(const QString& folder)> prepare;   // gets the test's folder
};

void PrintTo(const BadName& c, std::ostream* os) { *os << c.name; }

class BadPatternName : public AntennaTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(BadPatternName, CountsAsIsotropicWithOneMessagePerCommand) {
    const BadName& c = GetParam();
    // Reaching this file would show as 5 dB and a slot other than 0.
    writeConstant(QStringLiteral("x.ant"), 5);   // what "../x.ant" and the like must not reach
    if (c.prepare) c.prepare(dir.path());
    MessageCapture messages;
    // The second round shows that a report lets the same problem be found and reported anew.
    for (int command = 0; command < 2; ++command) {
        for (int call = 0; call < 3; ++call) {
            const AntennaSlot slot = LoadAntennaPattern(QString::fromLatin1(c.name));
            EXPECT_EQ(slot, 0);
            EXPECT_EQ(GetAntennaGain(0, 0, 0, 0, slot), 0.0);
        }
        EXPECT_TRUE(ReportAntennaPatternProblems());
        // The capture keeps the messages of both rounds, so three failed loads must add just one
        // each time.
        ASSERT_EQ(messages.messages().size(), std::size_t(command + 1));
        const auto& m = messages.messages().back();
        EXPECT_EQ(m.style, MsgStyle::Exclamation);
        EXPECT_TRUE(m.text.contains(QLatin1String(c.named))) << qPrintable(m.text);
        EXPECT_TRUE(m.text.contains(QStringLiteral("isotropic"))) << qPrintable(m.text);
        // Nothing is left to report once the message has been shown.
        EXPECT_FALSE(ReportAntennaPatternProblems());
    }
}

const BadName kBadNames[] = {
    {"missing.ant", "missing.ant", nullptr},
    {"empty.ant", "empty.ant", [](const QString& folder) { testsupport::WriteFile(folder + QStringLiteral("/empty.ant"), {}); }},
    {"folder.ant", "folder.ant", [](const QString& folder) { QDir(folder).mkdir(QStringLiteral("folder.ant")); }},
    {"../x.ant", "../x.ant",
     [](const QString& folder) {
         // The antenna folder is a sub-folder, so that "../x.ant" exists.
         QDir(folder).mkdir(QStringLiteral("antenna"));
         programSettings().coverage.AntennaFolder = folder + QStringLiteral("/antenna/");
     }},
    {"sub/x.ant", "sub/x.ant",
     [](const QString& folder) {
         QDir(folder).mkdir(QStringLiteral("sub"));
         // The file exists and starts with 1 dB, so a result of 0 means the name was refused, not
         // that the file was absent.
         testsupport::WriteFile(folder + QStringLiteral("/sub/x.ant"), "1\n");
     }},
    {"..\\x.ant", "..\\x.ant", nullptr},
    {"..", "\"..\"", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Names, BadPatternName, ::testing::ValuesIn(kBadNames), [](const auto& info) {
    // Numbered, because dots and slashes are not allowed in test names.
    return std::to_string(info.index);
});

TEST_F(AntennaTest, OneMessageNamesEveryProblemOfTheCommand) {
    write(QStringLiteral("empty.ant"), {});
    write(QStringLiteral("short.ant"), PatternBytes(PatternLines(100, CardioidLine_dB)));
    MessageCapture messages;
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("missing.ant")), 0);
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("empty.ant")), 0);
    // A short file is still usable: it gets a slot and only a warning, which must share the
    // message with the three failures.
    EXPECT_NE(LoadAntennaPattern(QStringLiteral("short.ant")), 0);
    EXPECT_EQ(LoadAntennaPattern(QStringLiteral("../x.ant")), 0);
    EXPECT_TRUE(messages.messages().empty());   // nothing is shown while loading
    EXPECT_TRUE(ReportAntennaPatternProblems());
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    for (const QString& part : {path(QStringLiteral("missing.ant")), path(QStringLiteral("empty.ant")),
                                path(QStringLiteral("short.ant")) + QStringLiteral(": line 101:"),
                                QStringLiteral("../x.ant")})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part) << "\n" << qPrintable(text);
}

TEST_F(AntennaTest, FilesWithGapsAreUsedAndWarnedAboutOncePerRun) {
    write(QStringLiteral("abc.ant"), PatternBytes(CardioidLinesWith({{7, QStringLiteral("abc")}})));
    write(QStringLiteral("short.ant"), PatternBytes(PatternLines(100, CardioidLine_dB)));
    for (int k = 1; k <= 15; ++k) writeConstant(constantName(k), k);
    MessageCapture messages;

    const AntennaSlot abc = LoadAntennaPattern(QStringLiteral("abc.ant"));
    const AntennaSlot shortFile = LoadAntennaPattern(QStringLiteral("short.ant"));
    ASSERT_NE(abc, 0);
    ASSERT_NE(shortFile, 0);
    EXPECT_EQ(InterpolateHorizontalGain(6, abc), 0.0);   // line 7, "abc"
    EXPECT_DOUBLE_EQ(InterpolateHorizontalGain(8, abc), AsWritten_dB(CardioidHorizontal_dB(8)));
    // Warnings alone, without any failure, are enough for a message.
    EXPECT_TRUE(ReportAntennaPatternProblems());
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(path(QStringLiteral("abc.ant")) + QStringLiteral(": line 7:"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\"abc\""))) << qPrintable(text);
    EXPECT_TRUE(text.contains(path(QStringLiteral("short.ant")) + QStringLiteral(": line 101:"))) << qPrintable(text);

    // Evicted by fifteen other files and read again: no second warning.
    for (int k = 1; k <= 15; ++k) ASSERT_NE(LoadAntennaPattern(constantName(k)), 0);
    EXPECT_NE(LoadAntennaPattern(QStringLiteral("abc.ant")), 0);
    EXPECT_NE(LoadAntennaPattern(QStringLiteral("short.ant")), 0);
    // Failures are forgotten after a report, but warnings are remembered, even when the file has
    // lost its slot and is read afresh.
    EXPECT_FALSE(ReportAntennaPatternProblems());
    EXPECT_EQ(messages.messages().size(), 1u);
}

TEST_F(AntennaTest, EmptyAntennaFolderMeansTheProgramFolder) {
    // The program folder is shared by the whole process and has to be put back for later tests.
    const QString savedProgram = platform::ProgramFolder();
    QTemporaryDir program;
    platform::SetProgramFolder(program.path());
    programSettings().coverage.AntennaFolder.clear();
    testsupport::WriteFile(program.filePath(QStringLiteral("horn.ant")),
                           PatternBytes(PatternLines(720, [](int) { return 11.0; })));
    EXPECT_EQ(AntennaPatternFolder(), program.path() + QLatin1Char('/'));
    const AntennaSlot slot = LoadAntennaPattern(QStringLiteral("horn.ant"));
    const QStringList names = AntennaPatternNames();
    // Restored before the ASSERT below, which would leave the test on failure with the program
    // folder still pointing at the temporary one. Everything that depends on the folder is
    // therefore collected first.
    platform::SetProgramFolder(savedProgram);
    ASSERT_NE(slot, 0);
    EXPECT_EQ(aheadGain(slot), 11.0);
    // "omni.ant" is offered although no such file exists in the folder.
    EXPECT_EQ(names, (QStringList{QStringLiteral("omni.ant"), QStringLiteral("horn.ant")}));
}

TEST_F(AntennaTest, PatternNamesOfferOmniFirstThenTheFolderSortedWithoutLetterCase) {
    // The exact "omni.ant" must not appear twice, while "Omni.ant" is listed as a file of its own.
    // The last two names do not end in ".ant" and must be left out.
    for (const char* name : {"b.ant", "A.ANT", "omni.ant", "Omni.ant", "c.Ant", "notes.txt", "d.ant.bak"})
        write(QString::fromLatin1(name), "0\n");
    // A folder is not offered, even with a fitting name.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ant"));
    EXPECT_EQ(AntennaPatternNames(), (QStringList{QStringLiteral("omni.ant"), QStringLiteral("A.ANT"),
                                                  QStringLiteral("b.ant"), QStringLiteral("c.Ant"),
                                                  QStringLiteral("Omni.ant")}));
}

TEST_F(AntennaTest, PatternNamesOfAnEmptyFolderAreOmniAlone) {
    EXPECT_EQ(AntennaPatternNames(), QStringList{QStringLiteral("omni.ant")});
}

} // namespace
