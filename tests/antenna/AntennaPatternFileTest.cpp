// One antenna pattern file read into its two tables: the format's rules,
// line ends, short files, lines without numbers and files that cannot be
// used, each from a file the test writes.
#include "AntennaFixture.h"

#include <QDir>

using namespace coverage;
using namespace antennatest;

namespace {

using Check = std::function<void(const AntennaPatternTables&)>;

// One file and what reading it must give. For an unusable file only the error is checked, so its
// warning and table fields do not matter.
struct FileCase {
    const char* name;
    // Called when the case runs, so the bytes are not built during static initialization.
    std::function<QByteArray()> bytes;
    bool usable;
    // Counted from 1, as the warning prints it.
    int warningLine;           // 0: read without a warning
    const char* warningText;   // a part of the warning besides the file and line
    // May be null when the warning alone is of interest.
    Check check;
};

// Exact comparison works because the expected values go through the same rounding to text as the
// file's lines. A failed ASSERT leaves only this helper, not the calling test.
void expectCardioid(const AntennaPatternTables& t) {
    for (int a = 0; a < 360; ++a) {
        ASSERT_EQ(t.horizontalGain_dB[a], AsWritten_dB(CardioidHorizontal_dB(a))) << "horizontal " << a;
        ASSERT_EQ(t.verticalGain_dB[a], AsWritten_dB(CardioidVertical_dB(a))) << "vertical " << a;
    }
    EXPECT_EQ(t.horizontalGain_dB[360], t.horizontalGain_dB[0]);
    EXPECT_EQ(t.verticalGain_dB[360], t.verticalGain_dB[0]);
}

// The vertical cut read for 0..180 and mirrored about the vertical axis.
void expectMirroredVertical(const AntennaPatternTables& t) {
    for (int a = 0; a <= 180; ++a)
        ASSERT_EQ(t.verticalGain_dB[a], AsWritten_dB(CardioidVertical_dB(a))) << "vertical " << a;
    // 181 takes the value of 179 and 359 that of 1; 0 and 180 lie on the axis and have no partner.
    for (int a = 181; a < 360; ++a) ASSERT_EQ(t.verticalGain_dB[a], t.verticalGain_dB[360 - a]) << "vertical " << a;
    EXPECT_EQ(t.verticalGain_dB[360], t.verticalGain_dB[0]);
}

void expectZeroVertical(const AntennaPatternTables& t) {
    for (int a = 0; a <= 360; ++a) ASSERT_EQ(t.verticalGain_dB[a], 0.0f) << "vertical " << a;
}

const FileCase kCases[] = {
    {"omni", [] { return PatternBytes(PatternLines(720, [](int) { return 0.0; })); }, true, 0, nullptr,
     [](const AntennaPatternTables& t) {
         for (int a = 0; a <= 360; ++a) {
             ASSERT_EQ(t.horizontalGain_dB[a], 0.0f);
             ASSERT_EQ(t.verticalGain_dB[a], 0.0f);
         }
     }},
    {"cardioid_lf", [] { return PatternBytes(PatternLines(720, CardioidLine_dB)); }, true, 0, nullptr,
     expectCardioid},
    {"cardioid_crlf", [] { return PatternBytes(PatternLines(720, CardioidLine_dB), "\r\n"); }, true, 0, nullptr,
     expectCardioid},
    {"cardioid_cr", [] { return PatternBytes(PatternLines(720, CardioidLine_dB), "\r"); }, true, 0, nullptr,
     expectCardioid},
    {"last_line_unended", [] { return PatternBytes(PatternLines(720, CardioidLine_dB)).chopped(1); }, true, 0,
     nullptr, expectCardioid},
    {"lines_after_720_ignored",
     [] { return PatternBytes(PatternLines(720, CardioidLine_dB) + QStringList(10, QStringLiteral("99"))); }, true,
     0, nullptr, expectCardioid},
    {"lines_541_mirror_the_vertical_cut", [] { return PatternBytes(PatternLines(541, CardioidLine_dB)); }, true, 0,
     nullptr, expectMirroredVertical},
    {"blank_back_half_mirrors_too",
     [] {
         return PatternBytes(PatternLines(541, CardioidLine_dB) + QStringList(179, QString()) +
                             QStringList{QStringLiteral("99")});
     },
     true, 0, nullptr, expectMirroredVertical},
    {"back_half_line_given_is_kept",
     [] {
         QStringList lines = PatternLines(541, CardioidLine_dB) + QStringList(179, QString());
         lines[360 + 270] = QStringLiteral("-7");
         return PatternBytes(lines);
     },
     true, 0, nullptr,
     [](const AntennaPatternTables& t) {
         EXPECT_EQ(t.verticalGain_dB[270], -7.0f);
         // The neighbours of the given line are still mirrored one by one: 269 from 91 and 271
         // from 89.
         EXPECT_EQ(t.verticalGain_dB[269], t.verticalGain_dB[91]);
         EXPECT_EQ(t.verticalGain_dB[271], t.verticalGain_dB[89]);
     }},
    {"lines_360_give_a_zero_vertical_cut", [] { return PatternBytes(PatternLines(360, CardioidLine_dB)); }, true, 0,
     nullptr, expectZeroVertical},
    {"lines_360_and_an_empty_last_line",
     [] { return PatternBytes(PatternLines(360, CardioidLine_dB)) + "\n"; }, true, 0, nullptr, expectZeroVertical},
    {"decimal_comma", [] { return PatternBytes(CardioidLinesWith({{1, QStringLiteral("3,5")}})); }, true, 0, nullptr,
     [](const AntennaPatternTables& t) {
         EXPECT_EQ(t.horizontalGain_dB[0], 3.5f);
         // The closing entry must follow the value read from the file, not the cardioid's.
         EXPECT_EQ(t.horizontalGain_dB[360], 3.5f);
     }},
    {"beyond_100_dB_clamped",
     [] {
         // The keys are line numbers from 1, so these set horizontal angles 1 and 2 and vertical
         // angle 0. "-1e3" also shows that exponents are understood: cut off at the "e" it would
         // read as -1 and not be clamped.
         return PatternBytes(CardioidLinesWith(
             {{2, QStringLiteral("250")}, {3, QStringLiteral("-1e3")}, {361, QStringLiteral("100.5")}}));
     },
     true, 0, nullptr,
     [](const AntennaPatternTables& t) {
         EXPECT_EQ(t.horizontalGain_dB[1], 100.0f);
         EXPECT_EQ(t.horizontalGain_dB[2], -100.0f);
         EXPECT_EQ(t.verticalGain_dB[0], 100.0f);
         EXPECT_EQ(t.verticalGain_dB[360], 100.0f);
     }},
    {"blanks_and_text_after_the_number",
     [] { return PatternBytes(CardioidLinesWith({{4, QStringLiteral(" \t-3.25 dB ")}, {5, QStringLiteral("+.5")}})); },
     true, 0, nullptr,
     [](const AntennaPatternTables& t) {
         // Leading blanks and the tab are skipped and reading stops at " dB". The next line has a
         // plus sign and no digit before the point.
         EXPECT_EQ(t.horizontalGain_dB[3], -3.25f);
         EXPECT_EQ(t.horizontalGain_dB[4], 0.5f);
     }},
    {"line_without_a_number", [] { return PatternBytes(CardioidLinesWith({{7, QStringLiteral("abc")}})); }, true, 7,
     "\"abc\"",
     [](const AntennaPatternTables& t) {
         // The bad line counts as 0 dB but keeps its place, so the angle after it still gets its
         // own value.
         EXPECT_EQ(t.horizontalGain_dB[6], 0.0f);
         EXPECT_EQ(t.horizontalGain_dB[7], AsWritten_dB(CardioidHorizontal_dB(7)));
     }},
    {"vertical_line_without_a_number", [] { return PatternBytes(CardioidLinesWith({{400, QStringLiteral("x1")}})); },
     true, 400, "\"x1\"", [](const AntennaPatternTables& t) { EXPECT_EQ(t.verticalGain_dB[39], 0.0f); }},
    {"empty_line_in_the_horizontal_cut", [] { return PatternBytes(CardioidLinesWith({{50, QString()}})); }, true, 50,
     "empty line", [](const AntennaPatternTables& t) { EXPECT_EQ(t.horizontalGain_dB[49], 0.0f); }},
    {"lines_100", [] { return PatternBytes(PatternLines(100, CardioidLine_dB)); }, true, 101,
     "ends after 100 lines",
     [](const AntennaPatternTables& t) {
         EXPECT_EQ(t.horizontalGain_dB[99], AsWritten_dB(CardioidHorizontal_dB(99)));
         for (int a = 100; a < 360; ++a) ASSERT_EQ(t.horizontalGain_dB[a], 0.0f) << a;
         // With no vertical lines at all there is nothing to mirror, so that cut is zero
         // throughout.
         expectZeroVertical(t);
     }},
    {"first_gap_is_named", [] { return PatternBytes(CardioidLinesWith({{5, QStringLiteral("abc")}}, 100)); }, true, 5,
     "\"abc\"", nullptr},
    {"empty", [] { return QByteArray(); }, false, 0, nullptr, nullptr},
    {"blank_lines_only", [] { return QByteArray("\n \r\n\t\r"); }, false, 0, nullptr, nullptr},
};

// Shows the case's name in failure messages rather than a dump of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class PatternFileCase : public AntennaTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PatternFileCase, ReadsAsTheFormatSays) {
    const FileCase& c = GetParam();
    const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".ant"));
    // Built once, so that both readers get the same bytes.
    const QByteArray bytes = c.bytes();
    write(QFileInfo(file).fileName(), bytes);

    // The text reader takes the path along with the bytes, and its messages must begin with it
    // just as the file reader's do.
    const AntennaPatternRead fromText = ReadAntennaPatternText(bytes, file);
    const AntennaPatternRead fromFile = ReadAntennaPatternFile(file);
    for (const AntennaPatternRead* read : {&fromText, &fromFile}) {
        // Stops here on a mismatch, before tables that may not have been filled are looked at.
        ASSERT_EQ(read->usable, c.usable) << qPrintable(read->error);
        if (!c.usable) {
            EXPECT_TRUE(read->error.startsWith(file + QStringLiteral(": "))) << qPrintable(read->error);
            // Goes on to the other reader; an unusable result has no tables to check.
            continue;
        }
        EXPECT_TRUE(read->error.isEmpty());
        if (c.warningLine == 0) {
            EXPECT_TRUE(read->warning.isEmpty()) << qPrintable(read->warning);
        } else {
            EXPECT_TRUE(read->warning.startsWith(file + QStringLiteral(": line %1: ").arg(c.warningLine)))
                << qPrintable(read->warning);
            EXPECT_TRUE(read->warning.contains(QLatin1String(c.warningText))) << qPrintable(read->warning);
        }
        // Calling an empty std::function would throw.
        if (c.check) c.check(read->tables);
    }
    // Covers every entry, where a case's own check may look at only a few.
    if (c.usable) {
        EXPECT_EQ(fromText.tables.horizontalGain_dB, fromFile.tables.horizontalGain_dB);
        EXPECT_EQ(fromText.tables.verticalGain_dB, fromFile.tables.verticalGain_dB);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PatternFileCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AntennaTest, FilesThatCannotBeOpenedAreNamed) {
    // A folder with a pattern's name exists on disk and yet cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ant")));
    const struct {
        QString file;
        const char* why;
    } cases[] = {
        {path(QStringLiteral("missing.ant")), "missing"},
        {path(QStringLiteral("folder.ant")), "folder"},
    };
    for (const auto& c : cases) {
        const AntennaPatternRead read = ReadAntennaPatternFile(c.file);
        EXPECT_FALSE(read.usable);
        // The full path comes first, so that a user can tell which file is meant.
        EXPECT_TRUE(read.error.startsWith(c.file + QStringLiteral(": "))) << qPrintable(read.error);
        EXPECT_TRUE(read.error.contains(QLatin1String(c.why))) << qPrintable(read.error);
    }
}

} // namespace
