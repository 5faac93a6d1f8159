// The radio path file reader over small fixtures: what is read, what ends
// the reading, and failures that name the file and keep the previous profile.
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/RadioPathReader.h"
#include "tests/support/TestSupport.h"

#include <QLocale>
#include <QTemporaryDir>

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
        // 0 gives no frequency: refused, never drawn with the one shown before.
        {"frequency_0", "start\r\nA\r\n1\r\nB\r\n2\r\n 0 \r\n1\r\n" + records(3), false, 0,
         "line 6: the frequency is 0 GHz: the file gives no frequency"},
        {"frequency_minus_0", "start\r\nA\r\n1\r\nB\r\n2\r\n-0.000\r\n1\r\n" + records(3), false, 0,
         "line 6: the frequency is 0 GHz"},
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

// Classes round half to even; NODATA keeps elevation 0; the frequency is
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
    EXPECT_FLOAT_EQ(r.profile.PointElevation[2], 0);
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
