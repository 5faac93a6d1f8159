// The radio path file reader over small fixtures: what is read, what ends
// the reading, and failures that name the file and keep the previous profile.
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/RadioPathReader.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace pathviewer;

namespace {

const QByteArray kHeader = "Velatra for Linux\r\nsome text\r\nStart\r\nLeft\r\n10\r\nRight\r\n20\r\n1.5\r\n1.2\r\n";

QByteArray records(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) out += QByteArray::number(i * 0.5) + "\t" + QByteArray::number(100 + i) + "\t 3 \t 12 \r\n";
    return out;
}

// A loaded profile to show that failures keep it.
PathViewerProfile previousProfile() {
    PathViewerProfile p;
    p.SiteName = {QStringLiteral("Old A"), QStringLiteral("Old B")};
    p.AntennaHeight = {5, 6};
    p.FrequencyGHz = 2.4;
    p.KFactor = 1.1f;
    p.PointDistance[2] = 7;
    p.PointElevation[1] = 321;
    p.LastPathFile = QStringLiteral("/old/path.txt");
    return p;
}

struct Case {
    const char* name;
    QByteArray bytes;
    bool ok;
    int records;
    const char* errorPart;   // part of the message when refused
};

} // namespace

TEST(RadioPathReader, Table) {
    QByteArray big(1 << 20, 'x');
    const Case cases[] = {
        {"two_records", kHeader + records(2), true, 2, ""},
        {"one_record", kHeader + records(1), false, 1, "1 record read, at least 2 are needed"},
        {"full_2001", kHeader + records(2001), true, 2001, ""},
        {"more_than_2001", kHeader + records(2100), true, 2001, ""},
        {"three_fields_end", kHeader + records(3) + "9\t9\t3\r\n" + records(1), false, 3, "line 13: the land-cover height \"\""},
        {"three_fields_second", kHeader + records(1) + "9\t9\t3\r\n", false, 1, "land-cover height \"\""},
        {"class_256", kHeader + records(2) + "5\t1\t256\t0\r\n", false, 2, "line 12: the land-cover class \"256\" is not in 0 to 15"},
        {"class_16", kHeader + records(2) + "5\t1\t16\t0\r\n", false, 2, "line 12: the land-cover class \"16\""},
        {"class_15", kHeader + records(2) + "5\t1\t15\t0\r\n", true, 3, ""},
        {"class_minus_1_first", kHeader + "0\t1\t-1\t0\r\n" + records(2), false, 0, "not in 0 to 15"},
        {"nodata", kHeader + "0\tNODATA\t0\t0\r\n1\tNODATA\t0\t0\r\n", true, 2, ""},
        {"nodata_lower", kHeader + "0\tnodata\t0\t0\r\n1\t1\t0\t0\r\n", false, 0, "line 10: the elevation \"nodata\""},
        {"utf8_mark", "\xEF\xBB\xBF" "Start\r\nLeft\r\n10\r\nRight\r\n20\r\n1.5\r\n1.2\r\n" + records(2), true, 2, ""},
        {"lf_only", QByteArray(kHeader).replace("\r\n", "\n") + QByteArray(records(3)).replace("\r\n", "\n"), true, 3, ""},
        {"cr_only", QByteArray(kHeader).replace("\r\n", "\r") + QByteArray(records(3)).replace("\r\n", "\r"), true, 3, ""},
        {"no_start", "a\r\nb\r\n" + records(3), false, 0, "no line begins with \"start\""},
        {"start_with_blank", " Start\r\nA\r\n1\r\nB\r\n2\r\n1\r\n1\r\n" + records(3), false, 0, "no line begins"},
        {"header_missing", "START now\r\nA\r\n1\r\nB\r\n", false, 0, "line 5: the right antenna height is missing"},
        {"header_not_number", "start\r\nA\r\nten\r\nB\r\n2\r\n1\r\n1\r\n" + records(3), false, 0,
         "line 3: the left antenna height \"ten\" is not a number"},
        {"truncated_last_line", kHeader + records(3) + "7.5\t1", false, 3, "line 13: the land-cover class \"\""},
        {"empty_line_ends", kHeader + records(3) + "\r\n" + "x\r\n", true, 3, ""},
        {"binary_garbage", QByteArray("\x00\xff\xfe\x01start\x00\r\n\x80\x81", 14), false, 0, "no line begins"},
        {"megabyte_line", kHeader + records(2) + big + "\r\n", false, 2, "line 12: the distance \"xxxx"},
        {"megabyte_value", kHeader + big + "\r\n", false, 0, "xxxx..."},
        {"infinite", kHeader + "0\tinf\t0\t0\r\n" + records(2), false, 0, "elevation \"inf\""},
        {"beyond_single", kHeader + "0\t1e300\t0\t0\r\n" + records(2), false, 0, "elevation \"1e300\""},
        {"empty_file", QByteArray(), false, 0, "no line begins"},
        // Values no radio path has are refused like text that is not a number.
        {"antenna_1e30", "start\r\nA\r\n1e30\r\nB\r\n2\r\n1.5\r\n1\r\n" + records(3), false, 0,
         "line 3: the left antenna height \"1e30\" is beyond"},
        {"antenna_minus_20001", "start\r\nA\r\n1\r\nB\r\n-20001\r\n1.5\r\n1\r\n" + records(3), false, 0,
         "line 5: the right antenna height"},
        {"antenna_20000", "start\r\nA\r\n20000\r\nB\r\n-20000\r\n1.5\r\n1\r\n" + records(3), true, 3, ""},
        {"elevation_1e30", kHeader + "0\t1e30\t0\t0\r\n" + records(2), false, 0, "line 10: the elevation \"1e30\" is beyond"},
        {"clutter_1e30_second", kHeader + records(1) + "1\t5\t0\t1e30\r\n", false, 1, "land-cover height \"1e30\""},
        {"elevation_1e30_third", kHeader + records(2) + "9\t1e30\t0\t0\r\n", false, 2, "line 12: the elevation \"1e30\" is beyond"},
        {"negative_distance", kHeader + "-0.5\t1\t0\t0\r\n" + records(2), false, 0,
         "line 10: the distance \"-0.5\" is not within 0 to 20000 km"},
        {"distance_20001_km", kHeader + records(1) + "20001\t1\t0\t0\r\n", false, 1, "the distance \"20001\""},
        {"frequency_minus_1", "start\r\nA\r\n1\r\nB\r\n2\r\n-1\r\n1\r\n" + records(3), false, 0,
         "line 6: the frequency \"-1\" GHz is not within 1 MHz to 300 GHz"},
        {"frequency_301_GHz", "start\r\nA\r\n1\r\nB\r\n2\r\n301\r\n1\r\n" + records(3), false, 0, "line 6: the frequency"},
        {"frequency_999_kHz", "start\r\nA\r\n1\r\nB\r\n2\r\n0.000999\r\n1\r\n" + records(3), false, 0, "line 6: the frequency"},
        {"frequency_1_MHz", "start\r\nA\r\n1\r\nB\r\n2\r\n0.001\r\n1\r\n" + records(3), true, 3, ""},
        // 0 is the export's "no frequency": read, and drawn without a Fresnel zone.
        {"frequency_0", "start\r\nA\r\n1\r\nB\r\n2\r\n 0 \r\n1\r\n" + records(3), true, 3, ""},
        {"frequency_minus_0", "start\r\nA\r\n1\r\nB\r\n2\r\n-0.000\r\n1\r\n" + records(3), true, 3, ""},
        {"factor_0", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n0\r\n" + records(3), false, 0,
         "line 7: the earth curvature factor \"0\" is not within"},
    };
    QTemporaryDir dir;
    const PathViewerProfile before = previousProfile();
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".txt"));
        testsupport::WriteFile(path, c.bytes);
        const RadioPathReadResult r = ReadRadioPathFile(path, before);
        EXPECT_EQ(r.ok, c.ok) << c.name << " " << r.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.recordsRead, c.records) << c.name;
            EXPECT_EQ(r.profile.LastPathFile, path) << c.name;
            continue;
        }
        EXPECT_TRUE(r.error.startsWith(path + QStringLiteral(": "))) << c.name << " " << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.errorPart))) << c.name << " " << r.error.toStdString();
        EXPECT_LT(r.error.size(), 400) << c.name;
        // Nothing of the earlier profile changed.
        EXPECT_EQ(r.profile.SiteName, before.SiteName) << c.name;
        EXPECT_EQ(r.profile.PointElevation, before.PointElevation) << c.name;
        EXPECT_EQ(r.profile.PointDistance, before.PointDistance) << c.name;
        EXPECT_EQ(r.profile.FrequencyGHz, before.FrequencyGHz) << c.name;
        EXPECT_EQ(r.profile.LastPathFile, before.LastPathFile) << c.name;
    }
}

// One impossible value anywhere refuses the whole file, naming its line and
// the value: at record 3 (the first the old reader let pass) and at record
// 51 of 60, for every field the viewer reads; the distance also when it goes
// back or repeats the one before. Record k sits on line 9 + k.
TEST(RadioPathReader, AnyImpossibleRecordRefusesTheFile) {
    enum Field { kDistance, kElevation, kClass, kClutter };
    const struct {
        Field field;
        const char* value;   // "<before>" stands for the distance of the record before
        const char* what;
    } values[] = {
        {kDistance, "1e30", "distance"},        {kDistance, "-3", "distance"},
        {kDistance, "nan", "distance"},         {kDistance, "inf", "distance"},
        {kDistance, "20001", "distance"},       {kDistance, "0.25", "does not go beyond"},
        {kDistance, "<before>", "does not go beyond"},
        {kElevation, "1e30", "elevation"},      {kElevation, "nan", "elevation"},
        {kElevation, "-20001", "elevation"},    {kElevation, "-inf", "elevation"},
        {kClass, "1e30", "land-cover class"},   {kClass, "16", "land-cover class"},
        {kClass, "-1", "land-cover class"},     {kClass, "nan", "land-cover class"},
        {kClutter, "1e30", "land-cover height"}, {kClutter, "nan", "land-cover height"},
        {kClutter, "20001", "land-cover height"},
    };
    QTemporaryDir dir;
    const PathViewerProfile before = previousProfile();
    for (const int record : {3, 51}) {
        for (const auto& v : values) {
            QList<QByteArray> lines = records(60).split('\n');
            QList<QByteArray> fields = lines[record - 1].split('\t');
            QByteArray value = v.value;
            if (value == "<before>") value = QByteArray::number((record - 2) * 0.5);
            fields[v.field] = value;
            lines[record - 1] = fields.join('\t');
            const QString name = QStringLiteral("r%1_f%2_%3.txt").arg(record).arg(int(v.field)).arg(QLatin1String(value));
            const QString path = dir.filePath(name);
            testsupport::WriteFile(path, kHeader + lines.join('\n'));
            const RadioPathReadResult r = ReadRadioPathFile(path, before);
            const std::string label = name.toStdString() + " " + r.error.toStdString();
            EXPECT_FALSE(r.ok) << label;
            EXPECT_TRUE(r.error.startsWith(path + QStringLiteral(": line %1: ").arg(9 + record))) << label;
            EXPECT_TRUE(r.error.contains(QStringLiteral("\"%1\"").arg(QLatin1String(value)))) << label;
            EXPECT_TRUE(r.error.contains(QLatin1String(v.what))) << label;
            EXPECT_EQ(r.profile.PointDistance, before.PointDistance) << label;
            EXPECT_EQ(r.profile.PointElevation, before.PointElevation) << label;
        }
    }
    // The same file untouched draws every record.
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    testsupport::WriteFile(good, kHeader + records(60));
    const RadioPathReadResult r = ReadRadioPathFile(good, before);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.recordsRead, 60);
    EXPECT_EQ(DrawnPointCount(r.profile), 60);
}

// Distances that are all equal make a path of no length; a factor outside
// 0.1 to 100 is no earth the drawing can bend.
TEST(RadioPathReader, NoLengthAndImpossibleFactors) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {"all_equal", kHeader + "2\t1\t0\t0\r\n2\t1\t0\t0\r\n2\t1\t0\t0\r\n", false,
         "line 11: the distance \"2\" km does not go beyond the one before it (2 km)"},
        {"k_1e-30", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n1e-30\r\n" + records(3), false,
         "line 7: the earth curvature factor \"1e-30\" is not within 0.1 to 100"},
        {"k_1e30", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n1e30\r\n" + records(3), false,
         "line 7: the earth curvature factor \"1e30\""},
        {"k_0", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n0\r\n" + records(3), false, "line 7: the earth curvature factor \"0\""},
        {"k_minus_1", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n-1\r\n" + records(3), false, "line 7: the earth curvature factor"},
        {"k_0.09", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n0.09\r\n" + records(3), false, "line 7: the earth curvature factor"},
        {"k_100.1", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n100.1\r\n" + records(3), false, "line 7: the earth curvature factor"},
        {"k_0.1", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n0.1\r\n" + records(3), true, ""},
        {"k_100", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n100\r\n" + records(3), true, ""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".txt"));
        testsupport::WriteFile(path, c.bytes);
        const RadioPathReadResult r = ReadRadioPathFile(path, previousProfile());
        EXPECT_EQ(r.ok, c.ok) << c.name << " " << r.error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(r.error.startsWith(path + QStringLiteral(": ")) && r.error.contains(QLatin1String(c.errorPart)))
                << c.name << " " << r.error.toStdString();
            EXPECT_FLOAT_EQ(r.profile.KFactor, 1.1f) << c.name;
        }
    }
}

// The values of a good file, point by point; the receiver's end of a full
// export is the 2001st point.
TEST(RadioPathReader, ValuesAndTheLastRecord) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.txt"));
    testsupport::WriteFile(path, kHeader + records(2001));
    const RadioPathReadResult r = ReadRadioPathFile(path, PathViewerProfile{});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.profile.SiteName[0], QStringLiteral("Left"));
    EXPECT_EQ(r.profile.SiteName[1], QStringLiteral("Right"));
    EXPECT_FLOAT_EQ(r.profile.AntennaHeight[0], 10);
    EXPECT_FLOAT_EQ(r.profile.AntennaHeight[1], 20);
    EXPECT_DOUBLE_EQ(r.profile.FrequencyGHz, double(1.5f));
    EXPECT_FLOAT_EQ(r.profile.KFactor, 1.2f);
    EXPECT_FLOAT_EQ(r.profile.PointDistance[2001], 1000);
    EXPECT_FLOAT_EQ(r.profile.PointElevation[2001], 2100);
    EXPECT_EQ(r.profile.PointLandClass[5], 3);
    EXPECT_FLOAT_EQ(r.profile.PointLandHeight[5], 12);
    EXPECT_TRUE(r.hasLandCover);
}

// Classes round half to even; NODATA is marked and takes the ground bridged
// from its neighbours, never 0 m; the frequency is
// stored as single precision; no clutter height, no land cover.
TEST(RadioPathReader, FieldRules) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rules.txt"));
    testsupport::WriteFile(path, "start\r\n A \r\n-3\r\nB\r\n2\r\n 0.15 \r\n 0.5 \r\n"
                                 "0\t5\t2.5\t0\r\n1\tNODATA\t3.5\t0\r\n2\t7\t 0 \t0\textra\tfields\r\n");
    PathViewerProfile before = previousProfile();
    const RadioPathReadResult r = ReadRadioPathFile(path, before);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.recordsRead, 3);
    EXPECT_EQ(r.profile.SiteName[0], QStringLiteral(" A "));
    EXPECT_FLOAT_EQ(r.profile.AntennaHeight[0], -3);
    EXPECT_EQ(r.profile.FrequencyGHz, double(0.15f));
    EXPECT_FLOAT_EQ(r.profile.KFactor, 0.5f);
    EXPECT_EQ(r.profile.PointLandClass[1], 2);
    EXPECT_EQ(r.profile.PointLandClass[2], 4);
    EXPECT_FLOAT_EQ(r.profile.PointElevation[2], 6);
    EXPECT_TRUE(r.profile.PointNoData[2]);
    EXPECT_FALSE(r.profile.PointNoData[1]);
    EXPECT_FLOAT_EQ(r.profile.PointDistance[2], 1);   // the old point 2 at 7 km is gone
    EXPECT_FALSE(r.hasLandCover);
}

// "." always reads; the user's decimal comma reads when "." does not; a
// grouping character never does.
TEST(RadioPathReader, NumbersUnderTwoLocales) {
    const QLocale saved;
    struct {
        QLocale locale;
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "1.5", true, 1.5},
        {QLocale(QLocale::German, QLocale::Germany), " 1,5 ", true, 1.5},
        {QLocale(QLocale::German, QLocale::Germany), "1.234,5", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,5", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234.5", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0000.250", true, 0.25},
        {QLocale(QLocale::English, QLocale::UnitedStates), "-0012.3", true, -12.3},
        {QLocale(QLocale::English, QLocale::UnitedStates), "", false, 0},
        {QLocale(QLocale::English, QLocale::UnitedStates), "nan", false, 0},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        const std::optional<double> v = ReadPathNumber(QLatin1String(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << c.text << " " << c.locale.name().toStdString();
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    QLocale::setDefault(saved);
}

// One pair of quotes around the command tail goes; quotes inside stay.
TEST(RadioPathReader, CommandTail) {
    const struct {
        const char* tail;
        const char* path;
    } cases[] = {{"\"/tmp/a b.txt\"", "/tmp/a b.txt"}, {"/tmp/a.txt", "/tmp/a.txt"}, {"\"", "\""},
                 {"\"\"x\"\"", "\"x\""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(PathFromCommandTail(QLatin1String(c.tail)), QLatin1String(c.path)) << c.tail;
}

// A frequency of 0 gives a profile without one, whatever the file before
// held; a later file with a frequency has it again.
TEST(RadioPathReader, FrequencyZeroIsNoFrequency) {
    QTemporaryDir dir;
    const QString none = dir.filePath(QStringLiteral("no net.txt"));
    testsupport::WriteFile(none, "start\r\nA\r\n1\r\nB\r\n2\r\n0.000000\r\n1.333\r\n" + records(3));
    const RadioPathReadResult r = ReadRadioPathFile(none, previousProfile());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.profile.FrequencyGHz, kNoFrequency);
    EXPECT_FLOAT_EQ(r.profile.KFactor, 1.333f);
    const QString some = dir.filePath(QStringLiteral("net.txt"));
    testsupport::WriteFile(some, kHeader + records(3));
    const RadioPathReadResult again = ReadRadioPathFile(some, r.profile);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_DOUBLE_EQ(again.profile.FrequencyGHz, double(1.5f));
}

// A number too large to hold is named by the range of its field, never as
// "not a number"; words and text that are no number still are.
TEST(RadioPathReader, NumbersBeyondRangeAreNamedSo) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* errorPart;
    } cases[] = {
        {"antenna_1e308", "start\r\nA\r\n1e308\r\nB\r\n2\r\n1.5\r\n1\r\n" + records(3),
         "line 3: the left antenna height \"1e308\" is beyond \u00B120000 m"},
        {"antenna_1e309", "start\r\nA\r\n1\r\nB\r\n-1e309\r\n1.5\r\n1\r\n" + records(3),
         "line 5: the right antenna height \"-1e309\" is beyond"},
        {"frequency_1e308", "start\r\nA\r\n1\r\nB\r\n2\r\n1e308\r\n1\r\n" + records(3),
         "line 6: the frequency \"1e308\" GHz is not within 1 MHz to 300 GHz"},
        {"factor_1e400", "start\r\nA\r\n1\r\nB\r\n2\r\n1.5\r\n1e400\r\n" + records(3),
         "line 7: the earth curvature factor \"1e400\" is not within 0.1 to 100"},
        {"distance_1e308", kHeader + records(2) + "1e308\t1\t0\t0\r\n", "line 12: the distance \"1e308\" is not within 0 to 20000 km"},
        {"elevation_1e309", kHeader + "0\t1e309\t0\t0\r\n" + records(2), "line 10: the elevation \"1e309\" is beyond"},
        {"class_1e308", kHeader + "0\t1\t1e308\t0\r\n" + records(2), "line 10: the land-cover class \"1e308\" is not in 0 to 15"},
        {"clutter_minus_1e308", kHeader + "0\t1\t0\t-1E+308\r\n" + records(2), "the land-cover height \"-1E+308\" is beyond"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".txt"));
        testsupport::WriteFile(path, c.bytes);
        const RadioPathReadResult r = ReadRadioPathFile(path, previousProfile());
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.errorPart))) << c.name << " " << r.error.toStdString();
        EXPECT_FALSE(r.error.contains(QLatin1String("not a number"))) << c.name << " " << r.error.toStdString();
    }
    // Too small to hold is 0, a number like any other.
    EXPECT_EQ(ReadPathNumber(QStringLiteral("1e-400")), std::optional<double>(0.0));
    for (const char* text : {"1e", "e5", "1e+", "--1", "1..2", "inf", "-inf", "nan", "0x10", "1e309x"})
        EXPECT_FALSE(ReadPathNumber(QLatin1String(text)).has_value()) << text;
}

// A line that is UTF-8 is read as UTF-8, with or without the byte-order
// mark; an older line in the code page (not valid UTF-8) as that code page,
// each line by itself.
TEST(RadioPathReader, Utf8AndTheOlderCodePage) {
    const QString lodz = QStringLiteral("\u0141\u00F3d\u017A");
    const struct {
        const char* name;
        QByteArray bytes;
        QString left, right;
    } cases[] = {
        {"utf8", "Start\r\n" + lodz.toUtf8() + "\r\n10\r\nGda\xC5\x84sk\r\n20\r\n1.5\r\n1.2\r\n" + records(2), lodz,
         QStringLiteral("Gda\u0144sk")},
        {"utf8_mark", "\xEF\xBB\xBFStart\r\n" + lodz.toUtf8() + "\r\n10\r\nB\r\n20\r\n1.5\r\n1.2\r\n" + records(2), lodz,
         QStringLiteral("B")},
        // A mark before a file whose other site was typed in Latin-1: that
        // line is read in the code page, not as a replacement character.
        {"utf8_mark_and_a_latin1_line",
         "\xEF\xBB\xBFStart\r\n" + lodz.toUtf8() + "\r\n10\r\nMontr\xE9" "al\r\n20\r\n1.5\r\n1.2\r\n" + records(2), lodz,
         QStringLiteral("Montr\u00E9al")},
        {"utf8_title_line", "Velatra \xE2\x80\x94 path\r\nStart\r\n" + lodz.toUtf8() + "\r\n10\r\nB\r\n20\r\n1.5\r\n1.2\r\n" +
                                records(2),
         lodz, QStringLiteral("B")},
        {"code_page", "Start\r\nCaf\xE9\r\n10\r\nM\xFCnster\r\n20\r\n1.5\r\n1.2\r\n" + records(2), QStringLiteral("Caf\u00E9"),
         QStringLiteral("M\u00FCnster")},
        // One name in each: each line is read in its own encoding, so that a
        // name typed in another editor spoils none of the others.
        {"code_page_line_and_utf8_line", "Start\r\nCaf\xE9\r\n10\r\n\xC3\xA9t\xC3\xA9\r\n20\r\n1.5\r\n1.2\r\n" + records(2),
         QStringLiteral("Caf\u00E9"), QStringLiteral("\u00E9t\u00E9")},
        // UTF-8 names, and one Latin-1 byte in a later record's unused text.
        {"latin1_byte_in_a_later_record",
         "Start\r\nZ\xC3\xBCrich\r\n10\r\nK\xC3\xB6ln\r\n20\r\n1.5\r\n1.2\r\n" + records(2) +
             "1.5\t100\t3\t12\t20\xB0 C\r\n",
         QStringLiteral("Z\u00FCrich"), QStringLiteral("K\u00F6ln")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".txt"));
        testsupport::WriteFile(path, c.bytes);
        const RadioPathReadResult r = ReadRadioPathFile(path, PathViewerProfile{});
        ASSERT_TRUE(r.ok) << c.name << " " << r.error.toStdString();
        EXPECT_EQ(r.profile.SiteName[0], c.left) << c.name << " " << r.profile.SiteName[0].toStdString();
        EXPECT_EQ(r.profile.SiteName[1], c.right) << c.name << " " << r.profile.SiteName[1].toStdString();
    }
}

namespace {

// The records of a long file, as the export writes them.
QByteArray longRecords(int count) {
    QByteArray out;
    out.reserve(qsizetype(count) * 40);
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(i * 0.01, 'f', 4) + "\t" + QByteArray::number(100 + i % 50) +
               "\t0\t0\t000.0\t45.000000\t-73.000000\r\n";
    return out;
}

} // namespace

// Only the records the viewer keeps are read: a file of a million points
// is read up to its 2001st record and no further, and a file that ends in
// a hole of 64 GB reads as fast as without it. A file that gives no path
// within what is read at most is refused saying so.
TEST(RadioPathReader, ReadsOnlyWhatItUses) {
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("million.txt"));
    const QByteArray used = kHeader + longRecords(kMaxPathPoints);
    testsupport::WriteFile(big, used + longRecords(1000000 - kMaxPathPoints));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_GT(file.size(), 30'000'000);
    const RadioPathReadResult r = ReadRadioPath(file, big, PathViewerProfile{});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.recordsRead, kMaxPathPoints);
    EXPECT_FLOAT_EQ(r.profile.PointDistance[kMaxPathPoints], 20.0f);
    // What was read: the used lines and at most one chunk of the reader's.
    EXPECT_GE(file.pos(), used.size());
    EXPECT_LE(file.pos(), used.size() + 64 * 1024);

    const QString holed = dir.filePath(QStringLiteral("holed.txt"));
    testsupport::WriteFile(holed, used);
    {
        QFile f(holed);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(64LL << 30));
    }
    const RadioPathReadResult h = ReadRadioPathFile(holed, PathViewerProfile{});
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_EQ(h.recordsRead, kMaxPathPoints);

    // Nothing but zeros (a hole) before any "start": refused once the most
    // the reader takes has been read, not after the whole 64 GB.
    const QString zeros = dir.filePath(QStringLiteral("zeros.txt"));
    {
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(64LL << 30));
    }
    QFile zeroFile(zeros);
    ASSERT_TRUE(zeroFile.open(QIODevice::ReadOnly));
    const RadioPathReadResult z = ReadRadioPath(zeroFile, zeros, previousProfile());
    EXPECT_FALSE(z.ok);
    EXPECT_TRUE(z.error.startsWith(zeros + QStringLiteral(": 64 MB were read before the path ended"))) << z.error.toStdString();
    EXPECT_EQ(zeroFile.pos(), 64LL << 20);
}

// Lines longer than what the reader keeps: text after a record's fourth
// field is passed over whatever its length; a value or a site name that runs
// past it is refused, naming its line.
TEST(RadioPathReader, VeryLongLines) {
    const QByteArray longTail = QByteArray(200 * 1024, 'c');
    const QByteArray longName = QByteArray(70 * 1024, 'N');
    const struct {
        const char* name;
        QByteArray bytes;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {"long_comment", kHeader + "0\t1\t0\t0\t" + longTail + "\r\n1\t2\t0\t0\t" + longTail + "\r\n" + records(0) +
                             "2\t3\t0\t0\r\n",
         true, ""},
        {"long_value", kHeader + records(2) + "9\t" + QByteArray(100 * 1024, '1') + "\t0\t0\r\n", false,
         "line 12: the elevation \"111"},
        {"long_name", "start\r\n" + longName + "\r\n1\r\nB\r\n2\r\n1.5\r\n1\r\n" + records(3), false,
         "line 2: the left site name is longer than 65536 bytes"},
        {"long_number_line", "start\r\nA\r\n1" + QByteArray(70 * 1024, ' ') + "x\r\nB\r\n2\r\n1.5\r\n1\r\n" + records(3), false,
         "line 3: the left antenna height \"1 "},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".txt"));
        testsupport::WriteFile(path, c.bytes);
        const RadioPathReadResult r = ReadRadioPathFile(path, previousProfile());
        EXPECT_EQ(r.ok, c.ok) << c.name << " " << r.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.recordsRead, 3) << c.name;
            EXPECT_FLOAT_EQ(r.profile.PointElevation[3], 3) << c.name;
        } else {
            EXPECT_TRUE(r.error.startsWith(path + QStringLiteral(": ")) && r.error.contains(QLatin1String(c.errorPart)))
                << c.name << " " << r.error.left(300).toStdString();
            EXPECT_LT(r.error.size(), 400) << c.name;
        }
    }
}

// Bytes in memory read as the same file on disk does.
TEST(RadioPathReader, BytesAndFileAgree) {
    QTemporaryDir dir;
    for (const QByteArray& bytes : {kHeader + records(5), QByteArray(kHeader + records(1)), QByteArray("x\rstart\r")}) {
        const QString path = dir.filePath(QStringLiteral("same.txt"));
        testsupport::WriteFile(path, bytes);
        const RadioPathReadResult fromFile = ReadRadioPathFile(path, previousProfile());
        const RadioPathReadResult fromBytes = ParseRadioPath(bytes, path, previousProfile());
        EXPECT_EQ(fromFile.ok, fromBytes.ok);
        EXPECT_EQ(fromFile.error, fromBytes.error);
        EXPECT_EQ(fromFile.recordsRead, fromBytes.recordsRead);
        EXPECT_EQ(fromFile.profile.PointDistance, fromBytes.profile.PointDistance);
    }
}

namespace {

// The same file as an editor saves it "as Unicode": UTF-16 after its mark.
QByteArray asUtf16(const QByteArray& utf8, bool bigEndian) {
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray(1, hi) + QByteArray(1, lo) : QByteArray(1, lo) + QByteArray(1, hi);
    }
    return out;
}

// The regional settings of the run, set for one test and put back after it.
class RegionalSettings {
public:
    explicit RegionalSettings(const char* locale) {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(name);
            m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            ::setenv(name, locale, 1);
        }
    }
    ~RegionalSettings() {
        for (const auto& [name, value] : m_saved) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

} // namespace

TEST(RadioPathReader, Utf16FilesAreRead) {
    const QByteArray utf8 = "Start\r\nZ\xC3\xBCrich\r\n10\r\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\r\n20\r\n"
                            "1.5\r\n1.2\r\n" + records(3);
    QTemporaryDir dir;
    for (const bool bigEndian : {false, true}) {
        const QString path = dir.filePath(bigEndian ? QStringLiteral("be.txt") : QStringLiteral("le.txt"));
        testsupport::WriteFile(path, asUtf16(utf8, bigEndian));
        const RadioPathReadResult r = ReadRadioPathFile(path, PathViewerProfile{});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.recordsRead, 3);
        EXPECT_EQ(r.profile.SiteName[0], QStringLiteral("Z\u00FCrich"));
        EXPECT_EQ(r.profile.SiteName[1], QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430"));
        EXPECT_FLOAT_EQ(r.profile.PointElevation[3], 102);
    }
}

// An older file is in the code page of the machine that wrote it: the
// regional settings it shares with the viewer's run tell which.
TEST(RadioPathReader, OlderFilesInTheRegionalCodePage) {
    // "Москва" and "Київ" in Windows-1251, "Łódź" in Windows-1250.
    const struct {
        const char* locale;
        QByteArray left, right;
        QString leftText, rightText;
    } cases[] = {
        {"ru_RU.UTF-8", "\xCC\xEE\xF1\xEA\xE2\xE0", "\xCA\xE8\xBF\xE2", QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430"),
         QStringLiteral("\u041A\u0438\u0457\u0432")},
        {"pl_PL.UTF-8", "\xA3\xF3\x64\x9F", "Gda\xF1sk", QStringLiteral("\u0141\u00F3d\u017A"), QStringLiteral("Gda\u0144sk")},
        {"en_US.UTF-8", "Caf\xE9", "M\xFCnster", QStringLiteral("Caf\u00E9"), QStringLiteral("M\u00FCnster")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const RegionalSettings regional(c.locale);
        const QString path = dir.filePath(QLatin1String(c.locale) + QStringLiteral(".txt"));
        testsupport::WriteFile(path, "Start\r\n" + c.left + "\r\n10\r\n" + c.right + "\r\n20\r\n1.5\r\n1.2\r\n" + records(2));
        const RadioPathReadResult r = ReadRadioPathFile(path, PathViewerProfile{});
        ASSERT_TRUE(r.ok) << c.locale << " " << r.error.toStdString();
        EXPECT_EQ(r.profile.SiteName[0], c.leftText) << c.locale;
        EXPECT_EQ(r.profile.SiteName[1], c.rightText) << c.locale;
    }
}
