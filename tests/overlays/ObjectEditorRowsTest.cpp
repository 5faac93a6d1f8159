// The object editor's rows without its window: loading with the padding of
// short label rows, the bytes a save writes, rows made from picture clicks
// and edit boxes, where new rows go; and the city list of the city picker.
#include "overlays/CityList.h"
#include "overlays/ObjectEditorRows.h"
#include "tests/support/TestSupport.h"

#include <QLocale>
#include <QTemporaryDir>

using namespace pictures;

namespace {

class EditorRows : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        testsupport::WriteFile(path, bytes);
        return path;
    }
};

TEST_F(EditorRows, ShortLabelRowsArePaddedAndOddRowsSkipped) {
    const QString path = write("pad.dat",
                               "velatra labels\r\n"
                               "FF,1.5,2.5\r\n"                         // 3 fields
                               "FF,1.5,2.5,Town\r\n"                    // 4
                               "FF,1.5,2.5,Town,2\r\n"                  // 5
                               "FF, 1.5 ,2.5,Town,2,-1,x\r\n"           // 7: the first six kept, trimmed
                               "\r\n"                                   // empty: skipped
                               "1,2,3,4,5,6,7,8,9,10,11\r\n");          // 11: skipped
    const ObjectLoadResult r = LoadObjectRows(path);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.kind, ObjectKind::Labels);
    EXPECT_EQ(r.rows, (QStringList{"velatra labels", "FF,1.5,2.5 ,0 ,0 ,-1", "FF,1.5,2.5,Town ,0 ,-1",
                                   "FF,1.5,2.5,Town,2 ,-1", "FF,1.5,2.5,Town,2,-1"}));
}

TEST_F(EditorRows, ALabelsFileWithoutHeaderIsRefusedAndNamed) {
    const ObjectLoadResult r = LoadObjectRows(write("noheader.dat", "FF,1,2,Town,0,-1\r\n"));
    EXPECT_FALSE(r.loaded);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_TRUE(r.problem.startsWith(QStringLiteral("noheader.dat: line 1:"))) << r.problem.toStdString();
}

TEST_F(EditorRows, TrackFilesKeepFourFieldsAndReadTheAltitudeUnit) {
    const ObjectLoadResult r = LoadObjectRows(write("t.PLT",
                                                    "OziExplorer Track Point File Version 2.1\r\n"
                                                    "WGS 84\r\nAltitude is in Feet \r\nReserved 3\r\n"
                                                    "0,2,255,road,extra\r\n17\r\n"
                                                    "45.1,-73.2,1,300,a,b\r\n"));
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.kind, ObjectKind::Track);
    EXPECT_FALSE(r.metric);
    EXPECT_EQ(r.rows.at(4), QStringLiteral("0,2,255,road"));
    EXPECT_EQ(r.rows.at(5), QStringLiteral("17"));
    EXPECT_EQ(r.rows.at(6), QStringLiteral("45.1,-73.2,1,300"));
    // Save writes the real point count, CR LF ended.
    EXPECT_TRUE(ObjectFileBytes(r.rows, r.kind).endsWith("road\r\n1\r\n45.1,-73.2,1,300\r\n"));
}

TEST_F(EditorRows, AShortTrackFileNeverSavesANegativeCount) {
    const ObjectLoadResult r = LoadObjectRows(write("short.plt", "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n"));
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.headerPadded);
    ASSERT_EQ(r.rows.size(), kTrackHeaderRows);
    const QList<QByteArray> lines = ObjectFileBytes(r.rows, r.kind).split('\n');
    EXPECT_EQ(lines.at(5), QByteArray("0\r"));
    EXPECT_EQ(ObjectFileBytes({QStringLiteral("only")}, ObjectKind::Track).split('\n').at(5), QByteArray("0\r"));
}

// Rows that lost their header line still save as a labels file the
// program reads back with the same longitudes.
TEST_F(EditorRows, ALabelsFileIsAlwaysSavedWithItsHeader) {
    EXPECT_EQ(ObjectFileBytes({}, ObjectKind::Labels), QByteArray("Velatra Labels\r\n"));
    const QByteArray bytes = ObjectFileBytes({QStringLiteral("FF,1.00000,-2.00000,Town,0,-1")}, ObjectKind::Labels);
    EXPECT_EQ(bytes, QByteArray("Velatra Labels\r\nFF,1.00000,-2.00000,Town,0,-1\r\n"));
    const ObjectLoadResult back = LoadObjectRows(write("back.dat", bytes));
    ASSERT_TRUE(back.loaded) << back.problem.toStdString();
    EXPECT_EQ(back.rows.size(), 2);
    // A header in another letter case is kept as it is, not doubled.
    EXPECT_EQ(ObjectFileBytes({QStringLiteral("velatra labels")}, ObjectKind::Labels), QByteArray("velatra labels\r\n"));
}

TEST_F(EditorRows, AFileBeyondTheLineLimitIsNamedAndMarked) {
    QByteArray bytes = "Velatra Labels\r\n";
    for (int i = 0; i < kMaxObjectFileLines + 5; ++i) bytes += "FF,1,2,x,0,-1\r\n";
    const ObjectLoadResult r = LoadObjectRows(write("big.dat", bytes));
    EXPECT_TRUE(r.loaded);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.rows.size(), kMaxObjectFileLines);
    EXPECT_TRUE(r.problem.startsWith(QStringLiteral("big.dat: "))) << r.problem.toStdString();
}

TEST_F(EditorRows, NumbersAreWrittenWithPointsWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FixNbr(-73.123456), QStringLiteral("-73.12346"));
    EXPECT_EQ(FixNbr(0.5), QStringLiteral("0.50000"));
    EXPECT_EQ(FixNbr(-0.000001), QStringLiteral("-0.00000"));
    EXPECT_EQ(BasicNumberText(0.5), QStringLiteral(".5"));
    EXPECT_EQ(BasicNumberText(-0.25), QStringLiteral("-.25"));
    EXPECT_EQ(BasicNumberText(29999), QStringLiteral("29999"));
    EXPECT_EQ(HexColourText(255), QStringLiteral("FF"));
    EXPECT_EQ(HexColourText(0xABCDEF), QStringLiteral("ABCDEF"));
    QLocale::setDefault(before);
}

TEST_F(EditorRows, RowsFromPictureClicks) {
    EXPECT_EQ(TrackPointRow(45.5, -73.25, false, 100.4, true), QStringLiteral("45.50000,-73.25000,0,100"));
    EXPECT_EQ(TrackPointRow(45.5, -73.25, true, 100, false), QStringLiteral("45.50000,-73.25000,1,328"));
    EXPECT_EQ(NewLabelRow({QStringLiteral("Velatra Labels")}, 1, -2), QStringLiteral("FF,1.00000,-2.00000,,0,-1"));
    EXPECT_EQ(NewLabelRow({QStringLiteral("Velatra Labels"), QStringLiteral("FF,9,9,Peak,1,-1")}, 1, -2),
              QStringLiteral("FF,1.00000,-2.00000,Peak,1,-1"));
}

TEST_F(EditorRows, NewRowsGoOnlyAmongTheDataRows) {
    const struct {
        const char* name;
        std::vector<int> selected;
        int rows, kind, expect;
    } cases[] = {
        {"nothing_selected_appends", {}, 9, ObjectKind::Track, 9},
        {"last_selected_appends", {8}, 9, ObjectKind::Track, 9},
        {"after_row_7_of_ten_points", {7}, 16, ObjectKind::Track, 8},
        {"header_row_selected", {2}, 9, ObjectKind::Track, 6},
        {"count_row_selected", {5}, 9, ObjectKind::Track, 6},
        {"labels_header_selected", {0}, 3, ObjectKind::Labels, 1},
        {"two_selected_adds_nothing", {6, 7}, 9, ObjectKind::Track, -1},
        {"new_file", {}, 6, ObjectKind::Track, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(InsertionRow(c.selected, c.rows, c.kind), c.expect) << c.name;
}

TEST_F(EditorRows, RowsFromTheEditBoxes) {
    EXPECT_EQ(TrackRowFromValues(45, -73, 0.5, -777), QStringLiteral("45.00000,-73.00000,.5,-777"));
    EXPECT_EQ(LabelRowFromValues(255, 1, 2, QStringLiteral(" A, B "), 3, false, 0xFF00),
              QStringLiteral("FF,1.00000,2.00000,A. B,3,FF00"));
    EXPECT_EQ(LabelRowFromValues(0, 1, 2, QStringLiteral("x"), 0, true, 5), QStringLiteral("0,1.00000,2.00000,x,0,-1"));
}

TEST_F(EditorRows, NextSequenceFindsSegmentStarts) {
    QStringList rows = NewTrackRows(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    rows << "1,1,1,0" << "1,1,0,0" << "1,1,1,0" << "1,1,0,0";
    EXPECT_EQ(NextSequenceRow(rows, 0), 6);
    EXPECT_EQ(NextSequenceRow(rows, 7), 8);
    EXPECT_EQ(NextSequenceRow(rows, 9), -1);
    EXPECT_EQ(getprm(QStringLiteral("\"a\",b,,d"), 1), QStringLiteral("a"));
    EXPECT_EQ(getprm(QStringLiteral("a,b"), 5), QString());
}

// --- The city list --------------------------------------------------------------

TEST_F(EditorRows, CityLongitudesFollowTheHeaderSignRule) {
    const CityList without = ReadCityList(write("c1.dat", "FF,45.5,73.5,Montreal\r\nFF,1,2\r\nFF,46.8,71.2,Quebec,0,-1\r\n"));
    ASSERT_EQ(without.entries.size(), 2u);
    EXPECT_DOUBLE_EQ(without.entries[0].lon_deg, -73.5);
    EXPECT_EQ(without.entries[0].name, QStringLiteral("Montreal"));
    const CityList with = ReadCityList(write("c2.dat", "Velatra Labels\r\nFF,45.5,73.5,Somewhere\r\n"));
    ASSERT_EQ(with.entries.size(), 1u);
    EXPECT_DOUBLE_EQ(with.entries[0].lon_deg, 73.5);
    EXPECT_EQ(CityRowText(with.entries[0]),
              QStringLiteral("Somewhere") + QString(100, ' ') + QStringLiteral("\t45.5\t 73.5"));
    const CityList missing = ReadCityList(dir.filePath("cities.dat"));
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_TRUE(missing.problem.startsWith(QStringLiteral("cities.dat: ")));
}

} // namespace
