// The object editor's rows without its window: loading with the padding of
// short label rows, the bytes a save writes, rows made from picture clicks
// and edit boxes, where new rows go; files the editor once damaged, and
// generated files the map draws going through Load and Save unchanged; and
// the city list of the city picker.
#include "core/DelimitedText.h"
#include "overlays/CityList.h"
#include "overlays/ObjectEditorRows.h"
#include "overlays/ObjectFileDrawing.h"
#include "overlays/ObjectFileReader.h"
#include "platform/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

using namespace overlays;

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

// The bytes a row keeps from its line: a label is the reading of its line,
// so it keeps the line's bytes whatever blanks, quotes, completion, fields
// after the sixth or values read otherwise the line has: the map draws the
// untouched line as the row shows it. The blanks of a script stay inside a
// field and in the kept bytes.
TEST_F(EditorRows, RowsKeepTheBytesOfLinesThatSayTheSame) {
    const QString path = write("kept.dat",
                               "Velatra Labels\r\n"
                               "FF,1.5,2.5,Town,0,-1\r\n"                  // as the row: kept
                               "  FF, 1.5 ,2.5 , \"Big Town\" ,2,-1 \r\n"  // other blanks (ends too), quotes: kept
                               "FF,1.5,2.5,Town\r\n"                       // completed: kept
                               "FF,1.5,2.5,Town,2,-1,x\r\n"                // a field not read: kept
                               "FF,1.5,2.5,Town,9,-1\r\n"                  // style 9 read as 0: kept
                               "FF,1.5,2.5,\xE3\x80\x80Hill\xC2\xA0" "2,1,-1\r\n");   // U+3000, U+00A0: kept
    const ObjectLoadResult r = LoadObjectRows(path);
    ASSERT_TRUE(r.loaded) << r.problem.toStdString();
    ASSERT_EQ(r.rows.size(), 7);
    ASSERT_EQ(r.rowBytes.size(), 7u);
    const std::optional<QByteArray> expected[] = {
        QByteArray("Velatra Labels"),
        QByteArray("FF,1.5,2.5,Town,0,-1"),
        QByteArray("  FF, 1.5 ,2.5 , \"Big Town\" ,2,-1 "),
        QByteArray("FF,1.5,2.5,Town"),
        QByteArray("FF,1.5,2.5,Town,2,-1,x"),
        QByteArray("FF,1.5,2.5,Town,9,-1"),
        QByteArray("FF,1.5,2.5,\xE3\x80\x80Hill\xC2\xA0" "2,1,-1"),
    };
    for (std::size_t i = 0; i < r.rowBytes.size(); ++i) EXPECT_EQ(r.rowBytes[i], expected[i]) << "row " << i;
    EXPECT_EQ(getprm(r.rows[6], 4), QStringLiteral("\u3000Hill\u00A02"));
    EXPECT_EQ(ObjectFileBytes(r.rows, r.kind, r.text, r.rowBytes),
              "Velatra Labels\r\nFF,1.5,2.5,Town,0,-1\r\n  FF, 1.5 ,2.5 , \"Big Town\" ,2,-1 \r\n"
              "FF,1.5,2.5,Town\r\nFF,1.5,2.5,Town,2,-1,x\r\nFF,1.5,2.5,Town,9,-1\r\n"
              "FF,1.5,2.5,\xE3\x80\x80Hill\xC2\xA0" "2,1,-1\r\n");
}

// Short label rows are completed the way the map draws them (style 0, no
// back field: a box in the contrast colour unless drawing is transparent);
// a row of colour and position alone, which the map passes over, is a label
// without text, and said so.
TEST_F(EditorRows, ShortLabelRowsAreCompletedAndUnusableRowsNamed) {
    const QString path = write("pad.dat",
                               "velatra labels\r\n"
                               "FF,1.5,2.5\r\n"                         // 3 fields: no text, not drawn
                               "FF,1.5,2.5,Town\r\n"                    // 4
                               "FF,1.5,2.5,Town,2\r\n"                  // 5
                               "FF, 1.5 ,2.5,Town,2,-1,x\r\n"           // 7: the first six kept, trimmed
                               "\r\n"                                   // blank: passed over
                               "1,2,3,4,5,6,7,8,9,10,11\r\n");          // 11: a label the map draws, style 5 as 0
    const ObjectLoadResult r = LoadObjectRows(path);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.kind, ObjectKind::Labels);
    // Completed as the user sees them: no back colour ("-1") where the row
    // has none.
    EXPECT_EQ(r.rows, (QStringList{"velatra labels", "FF,1.5,2.5,,0,-1", "FF,1.5,2.5,Town,0,-1",
                                   "FF,1.5,2.5,Town,2,-1", "FF,1.5,2.5,Town,2,-1", "1,2,3,4,0,6"}));
    ASSERT_EQ(r.notes.size(), 3) << r.notes.join("\n").toStdString();
    EXPECT_EQ(r.notes[0], "pad.dat: line 2: a row of 3 fields (colour, latitude, longitude) has no text, and a map "
                          "draws no label for it; it is loaded as \"FF,1.5,2.5,,0,-1\" and Save keeps the line as it "
                          "stands until the row is edited, which writes all six fields");
    EXPECT_TRUE(r.notes[1].startsWith("pad.dat: line 7: style \"5\" is not a placement")) << r.notes[1].toStdString();
    EXPECT_TRUE(r.notes[2].startsWith("pad.dat: line 5: fields after the sixth")) << r.notes[2].toStdString();
    EXPECT_TRUE(r.notes[2].contains("1 more")) << r.notes[2].toStdString();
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
    // Header lines are kept as written, the style's further fields too.
    EXPECT_EQ(r.rows.at(4), QStringLiteral("0,2,255,road,extra"));
    EXPECT_EQ(r.rows.at(5), QStringLiteral("17"));
    EXPECT_EQ(r.rows.at(6), QStringLiteral("45.1,-73.2,1,300"));
    // The count that does not match is named; Save writes the real point
    // count, CR LF ended.
    ASSERT_EQ(r.notes.size(), 2) << r.notes.join("\n").toStdString();
    EXPECT_TRUE(r.notes[0].startsWith("t.PLT: line 7: fields after the fourth")) << r.notes[0].toStdString();
    EXPECT_TRUE(r.notes[1].startsWith("t.PLT: line 6: the point count 17 differs")) << r.notes[1].toStdString();
    EXPECT_TRUE(ObjectFileBytes(r.rows, r.kind, r.text).endsWith("road,extra\r\n1\r\n45.1,-73.2,1,300\r\n"));
}

TEST_F(EditorRows, AShortTrackFileNeverSavesANegativeCount) {
    const ObjectLoadResult r = LoadObjectRows(write("short.plt", "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n"));
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.headerPadded);
    ASSERT_EQ(r.rows.size(), kTrackHeaderRows);
    const QList<QByteArray> lines = ObjectFileBytes(r.rows, r.kind, r.text).split('\n');
    EXPECT_EQ(lines.at(5), QByteArray("0\r"));
    EXPECT_EQ(ObjectFileBytes({QStringLiteral("only")}, ObjectKind::Track).split('\n').at(5), QByteArray("0\r"));
}

// A track file that ends inside its header loads under the header of a new
// file, and the remark names where the file ends: the last line it has, or
// that it is empty (also when it holds a byte-order mark alone), never a
// line past its end.
TEST_F(EditorRows, ATrackEndingInsideItsHeaderIsNamedByTheLinesItHas) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString remark;
    } cases[] = {
        {"empty.plt", QByteArray(), "empty.plt: the file is empty; it is loaded with the header lines of a new file"},
        {"mark.plt", QByteArray("\xEF\xBB\xBF"),
         "mark.plt: the file is empty; it is loaded with the header lines of a new file"},
        {"two.plt", "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n",
         "two.plt: line 2: the file ends here, before its header is complete; the missing header lines are those of "
         "a new file"},
        {"open.plt", "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre",
         "open.plt: line 3: the file ends here, before its header is complete; the missing header lines are those "
         "of a new file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectLoadResult r = LoadObjectRows(write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        EXPECT_TRUE(r.headerPadded);
        EXPECT_EQ(r.rows.size(), kTrackHeaderRows);
        EXPECT_EQ(r.notes, QStringList{c.remark});
    }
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

// Rows added or taken away keep the file's line ends: an added row ends as
// most lines of the file end, every other row keeps its own end, and the
// file's last line is ended only when it was. In 8-bit text and in UTF-16.
TEST_F(EditorRows, AddedAndDeletedRowsKeepTheFilesLineEnds) {
    const QByteArray town = "FF,1.50000,2.50000,Town,0,-1", hill = "FF00,3.50000,4.50000,Hill,4,FFFFFF";
    const QString added = QStringLiteral("FF,5.00000,6.00000,New,0,-1");
    auto utf16 = [](const QByteArray& latin1) {
        QByteArray out("\xFF\xFE");
        for (const char c : latin1) out += QByteArray(1, c) + QByteArray(1, '\0');
        return out;
    };
    const struct {
        const char* name;
        QByteArray file;
        int deleteRow;      // -1: none
        bool append;        // a row added after the last
        QByteArray saved;
    } cases[] = {
        {"lf_appended", "Velatra Labels\n" + town + "\n" + hill + "\n", -1, true,
         "Velatra Labels\n" + town + "\n" + hill + "\n" + added.toLatin1() + "\n"},
        {"lf_no_final_end_appended", "Velatra Labels\n" + town + "\n" + hill, -1, true,
         "Velatra Labels\n" + town + "\n" + hill + "\n" + added.toLatin1()},
        {"crlf_no_final_end_last_deleted", "Velatra Labels\r\n" + town + "\r\n" + hill, 2, false,
         "Velatra Labels\r\n" + town},
        {"crlf_last_deleted", "Velatra Labels\r\n" + town + "\r\n" + hill + "\r\n", 2, false,
         "Velatra Labels\r\n" + town + "\r\n"},
        {"mostly_lf_appended", "Velatra Labels\r\n" + town + "\n" + hill + "\n", -1, true,
         "Velatra Labels\r\n" + town + "\n" + hill + "\n" + added.toLatin1() + "\n"},
        {"cr_appended", "Velatra Labels\r" + town + "\r" + hill + "\r", -1, true,
         "Velatra Labels\r" + town + "\r" + hill + "\r" + added.toLatin1() + "\r"},
        {"blank_lines_kept", "Velatra Labels\n\n" + town + "\n \t\n" + hill + "\n\n", 1, true,
         "Velatra Labels\n\n" + hill + "\n\n" + added.toLatin1() + "\n"},
        {"utf16_lf_no_final_end_appended", utf16("Velatra Labels\n" + town + "\n" + hill), -1, true,
         utf16("Velatra Labels\n" + town + "\n" + hill + "\n" + added.toLatin1())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectLoadResult r = LoadObjectRows(write(QStringLiteral("ends.dat"), c.file));
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        ASSERT_EQ(r.rows.size(), 3);
        EXPECT_EQ(ObjectFileBytes(r.rows, r.kind, r.text, r.origins()), c.file);
        QStringList rows = r.rows;
        std::vector<ObjectRowOrigin> origins = r.origins();
        if (c.deleteRow >= 0) {
            rows.removeAt(c.deleteRow);
            origins.erase(origins.begin() + c.deleteRow);
        }
        if (c.append) {
            rows << added;
            origins.emplace_back();
        }
        EXPECT_EQ(ObjectFileBytes(rows, r.kind, r.text, origins), c.saved);
    }
}

// A UTF-16 file cut inside its last character loads its whole lines and
// names the lone byte it leaves out, with the file's name and line; a whole
// UTF-16 file, in either byte order, loads without a word.
TEST_F(EditorRows, AUtf16FileCutInsideACharacterNamesTheByteLeftOut) {
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : QStringLiteral("Velatra Labels\r\nFF,1,2,\u041C,0,-1\r\n")) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    const struct {
        const char* name;
        QByteArray bytes;
        bool cut;
    } cases[] = {
        {"little-endian, whole", le, false},
        {"big-endian, whole", be, false},
        {"little-endian, cut", le.chopped(1), true},
        {"big-endian, one byte more", be + QByteArray(1, '\0'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectLoadResult r = LoadObjectRows(write(QStringLiteral("cut labels.dat"), c.bytes));
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        EXPECT_EQ(r.rows.size(), 2);
        EXPECT_EQ(getprm(r.rows.value(1), 4), QStringLiteral("\u041C"));
        if (!c.cut) {
            EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(ObjectFileBytes(r.rows, r.kind, r.text, r.origins()), c.bytes);
            continue;
        }
        ASSERT_EQ(r.notes.size(), 1);
        EXPECT_TRUE(r.notes[0].startsWith(QStringLiteral("cut labels.dat: line ")) &&
                    r.notes[0].contains(QStringLiteral("lone byte")))
            << r.notes[0].toStdString();
    }
}

// An edited row keeps the bytes, blanks and quotes of every field still
// saying what its line said: the same text, or for a number or a colour
// the same value, as the editor writes the row anew from its boxes. Only
// the changed fields are written in the file's form; a text that must be
// quoted is quoted as the writer does. A text is compared as it stands.
TEST_F(EditorRows, AnEditedRowKeepsTheBytesOfItsUnchangedFields) {
    const struct {
        const char* name;
        QByteArray line;
        QString now;
        QByteArray saved;
    } cases[] = {
        {"latitude_typed", "ff, 45.5 ,73.5,Town  ,0,-1", "FF,12.25000,73.50000,Town,0,-1",
         "ff,12.25000,73.5,Town  ,0,-1"},
        {"style_chosen", "ff,45.5,73.5,\" Big, Town \",0,-1", "FF,45.50000,73.50000,\"Big, Town\",2,-1",
         "ff,45.5,73.5,\" Big, Town \",2,-1"},
        {"text_needs_quotes", "FF,45.5,73.5,Town,0,-1", "FF,45.50000,73.50000,\"Say \"\"hi\"\"\",0,-1",
         "FF,45.5,73.5,\"Say \"\"hi\"\"\",0,-1"},
        {"text_that_reads_as_the_same_number", "FF,45.5,73.5,1.0,0,-1", "FF,45.50000,73.50000,1,0,-1",
         "FF,45.5,73.5,1,0,-1"},
        {"back_colour_changed", "FF,45.5,73.5,Town,0,ffffff", "FF,45.50000,73.50000,Town,0,FFFF",
         "FF,45.5,73.5,Town,0,FFFF"},
        // A row the load completed gains its completing fields only now.
        {"completed_row_edited", "FF,45.5,73.5,Town", "FF,12.25000,73.50000,Town,0,", "FF,12.25000,73.5,Town,0,"},
        // Fields the readers do not read go once the row is edited.
        {"fields_not_read", "FF,45.5,73.5,Town,2,-1,x", "FF,12.25000,73.50000,Town,2,-1", "FF,12.25000,73.5,Town,2,-1"},
        // A lone quote in a text left alone keeps its byte.
        {"lone_quote", "FF,45.5,73.5,12\" gun,2,FF00", "FF,12.25000,73.50000,12 gun,2,FF00",
         "FF,12.25000,73.5,12\" gun,2,FF00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectLoadResult r = LoadObjectRows(write(QStringLiteral("fields.dat"), "Velatra Labels\n" + c.line + "\n"));
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        ASSERT_EQ(r.rows.size(), 2);
        ASSERT_TRUE(r.rowBytes[1].has_value());
        QStringList rows = r.rows;
        rows[1] = c.now;
        const QByteArray saved = ObjectFileBytes(rows, r.kind, r.text, r.origins());
        EXPECT_EQ(saved, "Velatra Labels\n" + c.saved + "\n");
        EXPECT_EQ(LoadObjectRows(write(QStringLiteral("back.dat"), saved)).rows.value(1),
                  LoadObjectRows(write(QStringLiteral("want.dat"), "Velatra Labels\n" + c.saved + "\n")).rows.value(1));
    }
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
    for (const char* name : {"ar_EG", "fa_IR", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        SCOPED_TRACE(name);
        EXPECT_EQ(FixNbr(-73.123456), QStringLiteral("-73.12346"));
        EXPECT_EQ(FixNbr(0.5), QStringLiteral("0.50000"));
        EXPECT_EQ(FixNbr(-0.000001), QStringLiteral("-0.00000"));
    }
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

// --- Files the editor once damaged ---------------------------------------------

QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toLatin1() + "\r\n";
    return bytes;
}

const QStringList kHeaderLines = {"OziExplorer Track Point File Version 2.1", "WGS 84", "Altitude is in metre",
                                  "Reserved 3"};

// A 100 x 100 north-up picture whose pixel (x, y) lies at longitude x and
// latitude 99 - y.
struct Canvas {
    QImage image{100, 100, QImage::Format_RGB32};
    ObjectDrawTarget target;
    explicit Canvas(bool transparent = true) {
        image.fill(Qt::white);
        target.image = &image;
        target.geo.Pictype = 1;
        target.geo.lon1 = target.geo.lon4 = 0;
        target.geo.lon2 = target.geo.lon3 = 99;
        target.geo.lat1 = target.geo.lat2 = 99;
        target.geo.lat3 = target.geo.lat4 = 0;
        target.geo.ScaleWidth = target.geo.ScaleHeight = 100;
        target.labelFont = LabelFont(QStringLiteral("DejaVu Sans"), 8, false, false);
        target.drawTransparent = transparent;
    }
};

// Draws the file as the map would (a name ending in "dat" as labels, any
// other as a track drawn as lines, or as areas).
ObjectDrawOutcome drawFile(const QString& path, Canvas& canvas, bool filled = false) {
    return path.endsWith("dat", Qt::CaseInsensitive) ? DrawLabelsFile(path, false, canvas.target)
                                                     : DrawTrackFile(path, filled, canvas.target);
}

struct Reported {
    const char* name;
    QByteArray bytes;
    int kind;
    QStringList rows;         // expected rows; for a headerless file the points only
    QStringList noteStarts;   // how each note begins, in order
};

TEST_F(EditorRows, FilesOnceDamagedLoadWholeNameWhatTheyLeaveOutAndSaveDrawably) {
    const QStringList points = {"45.1,-73.2,1,0", "45.2,-73.3,0,12", "45.3,-73.4,0,0", "45.4,-73.5,0,0",
                                "45.5,-73.6,0,0", "45.6,-73.7,0,0", "45.7,-73.8,0,0"};
    QStringList blankHeader = kHeaderLines;
    blankHeader[1] = QString();
    const QStringList style = {"0,2,255,road"};
    const Reported cases[] = {
        // Points alone: taken as points under a new header, not as header rows.
        {"headerless.plt", crlf(points), ObjectKind::Track, points,
         {"headerless.plt: line 1: the file has no track header"}},
        // A blank datum line is a header line like any other.
        {"blankheader.plt", crlf(blankHeader + style + QStringList{"2"} + points.mid(0, 2)), ObjectKind::Track,
         blankHeader + style + QStringList{"2"} + points.mid(0, 2), {}},
        // Labels under a track's name stay labels, text, style and back kept.
        {"labels.plt", crlf({"Velatra Labels", "FF,45.5,-73.5,Town Hall,2,FF00", "FF00,45.2,-73.2,Hill,4,-1"}),
         ObjectKind::Labels, {"Velatra Labels", "FF,45.5,-73.5,Town Hall,2,FF00", "FF00,45.2,-73.2,Hill,4,-1"},
         {"labels.plt: line 1: the file holds labels"}},
        // A line of garbage among the points is named, not kept as a point.
        {"garbage.plt", crlf(kHeaderLines + style + QStringList{"2", points[0], "hello there", points[2]}),
         ObjectKind::Track, kHeaderLines + style + QStringList{"2", points[0], points[2]},
         {"garbage.plt: line 8: expected a point"}},
        // A point of twelve fields is a point; the fields after the altitude are named.
        {"wide.plt", crlf(kHeaderLines + style + QStringList{"2", points[0] + ",a,b,c,d,e,f,g,h", points[1]}),
         ObjectKind::Track, kHeaderLines + style + QStringList{"2", points[0], points[1]},
         {"wide.plt: line 7: fields after the fourth"}},
        // An altitude that is no number is named; the point stays, without it.
        {"altitude.plt", crlf(kHeaderLines + style + QStringList{"2", "45.1,-73.2,1,high", points[1]}),
         ObjectKind::Track, kHeaderLines + style + QStringList{"2", "45.1,-73.2,1,", points[1]},
         {"altitude.plt: line 7: altitude \"high\" is not a number"}},
    };
    for (const Reported& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        const ObjectLoadResult r = LoadObjectRows(path);
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        EXPECT_EQ(r.kind, c.kind);
        if (QString::fromLatin1(c.name) == "headerless.plt") {
            EXPECT_TRUE(r.headerPadded);
            EXPECT_EQ(r.rows.mid(0, 4), kHeaderLines);
            EXPECT_EQ(r.rows.mid(kTrackHeaderRows), c.rows);
        } else {
            EXPECT_EQ(r.rows, c.rows);
        }
        ASSERT_EQ(r.notes.size(), c.noteStarts.size()) << r.notes.join("\n").toStdString();
        for (qsizetype i = 0; i < r.notes.size(); ++i)
            EXPECT_TRUE(r.notes[i].startsWith(c.noteStarts[i])) << r.notes[i].toStdString();

        // Saved under a name of its kind, the map draws it whole and Load
        // reads back the same rows, without a remark.
        const QByteArray saved = ObjectFileBytes(r.rows, r.kind, r.text);
        const QString back = write(c.kind == ObjectKind::Labels ? "saved.dat" : "saved.plt", saved);
        Canvas canvas;
        const ObjectDrawOutcome drawn = drawFile(back, canvas);
        EXPECT_TRUE(drawn.drawn);
        EXPECT_TRUE(drawn.problem.isEmpty()) << drawn.problem.toStdString();
        EXPECT_TRUE(drawn.skipped.isEmpty()) << drawn.skipped.join("\n").toStdString();
        const ObjectLoadResult again = LoadObjectRows(back);
        EXPECT_TRUE(again.notes.isEmpty()) << again.notes.join("\n").toStdString();
        QStringList expected = r.rows;
        if (c.kind == ObjectKind::Track) expected[5] = QString::number(r.rows.size() - kTrackHeaderRows);
        EXPECT_EQ(again.rows, expected);
    }
    // The blank-header track needs no change at all: saved byte for byte.
    const ObjectLoadResult blank = LoadObjectRows(dir.filePath("blankheader.plt"));
    EXPECT_EQ(ObjectFileBytes(blank.rows, blank.kind, blank.text), testsupport::ReadFile(dir.filePath("blankheader.plt")));
}

TEST_F(EditorRows, FilesAreSavedOnlyUnderANameTheMapDrawsAsTheirKind) {
    EXPECT_EQ(SaveNameProblem("/x/labels.plt", ObjectKind::Labels).left(12), QStringLiteral("labels.plt: "));
    EXPECT_TRUE(SaveNameProblem("/x/labels.DAT", ObjectKind::Labels).isEmpty());
    EXPECT_EQ(SaveNameProblem("/x/L1road.dat", ObjectKind::Track).left(12), QStringLiteral("L1road.dat: "));
    EXPECT_TRUE(SaveNameProblem("/x/L1road.plt", ObjectKind::Track).isEmpty());
    EXPECT_TRUE(SaveNameProblem("/x/L1road.txt", ObjectKind::Track).isEmpty());
}

// A track whose header is broken is refused, naming the file, the line and why.
TEST_F(EditorRows, ATrackWithABrokenHeaderIsRefusedAndNamed) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expect;
    } cases[] = {
        {"comma.plt", crlf(QStringList{"a,b,c"} + kHeaderLines.mid(1) + QStringList{"0,1,0,x", "0"}), "comma.plt: line 1: "},
        {"style.plt", crlf(kHeaderLines + QStringList{"0,1", "0"}), "style.plt: line 5: "},
    };
    for (const auto& c : cases) {
        const ObjectLoadResult r = LoadObjectRows(write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_FALSE(r.loaded) << c.name;
        EXPECT_TRUE(r.problem.startsWith(QString::fromLatin1(c.expect))) << r.problem.toStdString();
    }
}

// A count line that is no count (too large for any count, negative, text,
// several fields) loads the file by position: the header as it stands, the
// lines after it as points, a note naming line 6 and the count Save writes;
// Save writes the true count, and the saved file loads again as the same
// rows without a note. These were refused "expected the point count alone".
TEST_F(EditorRows, ATrackWhoseCountLineIsNoCountLoadsAndSavesItsTrueCount) {
    const QStringList points{"45.1,-73.2,1,300", "45.2,-73.3,0,310", "45.3,-73.4,0,"};
    for (const char* count : {"99999999999", "-5", "abc", "", "3,4", "2147483648"}) {
        SCOPED_TRACE(count);
        const QString path = write(QStringLiteral("count.plt"), crlf(kHeaderLines + QStringList{"0,2,255,x", count} + points));
        const ObjectLoadResult r = LoadObjectRows(path);
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        EXPECT_EQ(r.kind, ObjectKind::Track);
        ASSERT_EQ(r.rows.size(), kTrackHeaderRows + points.size());
        EXPECT_EQ(r.rows.mid(kTrackHeaderRows), points);
        ASSERT_EQ(r.notes.size(), 1) << r.notes.join("\n").toStdString();
        EXPECT_TRUE(r.notes[0].startsWith(QStringLiteral("count.plt: line 6: the point count \"%1\" is not a count")
                                              .arg(QString::fromLatin1(count))))
            << r.notes[0].toStdString();
        EXPECT_TRUE(r.notes[0].endsWith(QStringLiteral("Save writes their count, 3"))) << r.notes[0].toStdString();
        const QByteArray saved = ObjectFileBytes(r.rows, r.kind, r.text);
        EXPECT_EQ(saved.split('\n').at(5), QByteArray("3\r"));
        const ObjectLoadResult again = LoadObjectRows(write(QStringLiteral("again.plt"), saved));
        ASSERT_TRUE(again.loaded) << again.problem.toStdString();
        EXPECT_TRUE(again.notes.isEmpty()) << again.notes.join("\n").toStdString();
        QStringList expected = r.rows;
        expected[kTrackHeaderRows - 1] = QStringLiteral("3");
        EXPECT_EQ(again.rows, expected);
    }
}

// --- Every file the map draws goes through Load and Save unchanged --------------

class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }
    QString blanks() { return QString(pick(3), QLatin1Char(' ')); }
    // Letters, digits, blanks and (when allowed) commas; sometimes nothing.
    QString text(bool commas) {
        static const QString alphabet = QStringLiteral("abcXYZ019 -.:/()'");
        QString t;
        for (int i = pick(14); i > 0; --i) t += commas && chance(10) ? QLatin1Char(',') : alphabet[pick(int(alphabet.size()))];
        return t;
    }
    // Places on the test picture: latitude 0..90 (the files' limit), longitude 0..99.
    QString lat() { return QString::number(pick(9000) / 100.0, 'f', pick(6)); }
    QString lon() { return QString::number(pick(9900) / 100.0 + 0.001 * pick(10), 'f', pick(6)); }
    QString hex() {
        QString h = QString::number(pick(0xFFFFFF), 16);
        return chance(50) ? h.toUpper() : h;
    }

    QByteArray track(int& points) {
        QStringList lines;
        lines << text(false) << text(true) << (chance(30) ? QStringLiteral("Altitude is in Feet") : text(true))
              << text(true);
        QString style = blanks() + "0" + blanks() + "," + QString::number(1 + pick(9)) + blanks() + "," +
                        QString::number(pick(0xFFFFFF)) + "," + text(false);
        if (chance(30)) style += ",\"quoted, description\"";
        for (int i = pick(4); i > 0; --i) style += "," + text(false);
        lines << style;
        points = pick(30);
        lines << blanks() + QString::number(chance(20) ? 0 : points) + blanks();
        for (int i = 0; i < points; ++i) {
            if (chance(10)) lines << blanks();   // blank lines carry nothing
            QStringList f = {blanks() + lat() + blanks(), blanks() + lon(),
                             QString::number(i == 0 || chance(15) ? 1 : 0)};
            if (chance(80)) f << (chance(20) ? QStringLiteral("\"1,5\"") : QString::number(pick(3000) - 100));
            const int extra = pick(3) == 0 ? pick(9) : 0;
            // Fields after the altitude follow an altitude, written or empty
            // (a text in its place is named: see the damaged files above).
            if (extra > 0 && f.size() == 3) f << QString();
            for (int k = extra; k > 0; --k) f << text(false);
            lines << f.join(QLatin1Char(','));
        }
        return join(lines);
    }

    // A position as people write one: mostly a number, sometimes with a
    // hemisphere letter, in degrees and minutes, or not at all.
    QString odd(const QString& number) {
        switch (pick(12)) {
        case 0: return number + QStringLiteral(" N");
        case 1: return number + QStringLiteral("E");
        case 2: return QStringLiteral("45\u00B030'");
        case 3: return QString();
        default: return number;
        }
    }
    // A label text: plain, in quotes holding commas and doubled quotes, or
    // with a stray quote.
    QString labelText() {
        switch (pick(6)) {
        case 0: return QStringLiteral("\"") + text(true) + QStringLiteral(", \"\"North\"\"\"");
        case 1: return blanks() + text(false) + QStringLiteral("\"q\"");
        default: return blanks() + text(false) + (chance(5) ? QStringLiteral("\u00E9\u2713") : QString());
        }
    }

    QByteArray labels() {
        QString header = QStringLiteral("Velatra Labels");
        for (QChar& ch : header)
            if (chance(30)) ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
        QStringList lines = {header + blanks()};
        for (int i = pick(12); i > 0; --i) {
            if (chance(10)) lines << QString();
            QStringList f = {chance(5) ? QStringLiteral("zz") : hex(), blanks() + odd(lat()), odd(lon()) + blanks(),
                             labelText()};
            const int more = pick(5);   // 0: no style, 1: no back, 2..: both and more
            if (more >= 1) f << (chance(10) ? QStringLiteral("x") : QString::number(pick(8)));
            if (more >= 2) f << (chance(30) ? QStringLiteral("-1") : chance(20) ? QString() : chance(10) ? QStringLiteral("q") : hex());
            for (int k = more - 2; k > 0; --k) f << text(false);
            lines << f.join(QLatin1Char(','));
        }
        // An editor's UTF-8 with its byte-order mark, or the code page.
        if (chance(30)) return QByteArray("\xEF\xBB\xBF") + join(lines, true);
        return join(lines);
    }

private:
    QByteArray join(const QStringList& lines, bool utf8 = false) {
        const QByteArray end = chance(50) ? "\r\n" : "\n";
        QByteArray bytes;
        for (const QString& l : lines) bytes += (utf8 ? l.toUtf8() : platform::toCp1252(l)) + end;
        if (chance(30)) bytes.chop(end.size());   // no end after the last line
        return bytes;
    }
    std::mt19937 m_rng;
};

// The fields the drawing reads from a line, trimmed, quotes as its reader
// takes them.
QStringList trackFields(const QString& line) {
    QStringList f;
    f.resize(kTrackPointFields);
    const int n = SplitDelimitedLine(line, f, kDelimComma);
    f.resize(std::min(n, kTrackPointFields));
    for (QString& x : f) x = x.trimmed();
    return f;
}

QStringList fileLines(const QString& path) {
    QFile file(path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    while (!file.atEnd()) lines << ReadTextLine(file);
    return lines;
}

TEST_F(EditorRows, EveryTrackTheMapDrawsKeepsItsHeaderAndPointsThroughLoadAndSave) {
    Generator g(72);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        int points = 0;
        const QByteArray bytes = g.track(points);
        const QString original = write("L1m-original.plt", bytes);
        Canvas before, beforeArea;
        const ObjectDrawOutcome drawn = drawFile(original, before);
        ASSERT_TRUE(drawn.drawn && drawn.problem.isEmpty() && drawn.skipped.isEmpty())
            << drawn.problem.toStdString() << bytes.toStdString();
        drawFile(original, beforeArea, true);

        const ObjectLoadResult r = LoadObjectRows(original);
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        EXPECT_EQ(r.kind, ObjectKind::Track);
        for (const QString& note : r.notes) EXPECT_TRUE(note.contains("fields after the fourth")) << note.toStdString();
        const QString saved = write("L1m-saved.plt", ObjectFileBytes(r.rows, r.kind, r.text));

        // The same picture, as lines and as areas.
        Canvas after, afterArea;
        const ObjectDrawOutcome redrawn = drawFile(saved, after);
        EXPECT_TRUE(redrawn.problem.isEmpty() && redrawn.skipped.isEmpty()) << redrawn.problem.toStdString();
        drawFile(saved, afterArea, true);
        EXPECT_EQ(before.image, after.image) << bytes.toStdString();
        EXPECT_EQ(beforeArea.image, afterArea.image) << bytes.toStdString();

        // Every header line as written (blanks around it aside), the count
        // of the points, and every point with its four values.
        const QStringList in = fileLines(original), out = fileLines(saved);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out.value(i), in.value(i).trimmed()) << "line " << i + 1;
        EXPECT_EQ(out.value(5), QString::number(points));
        QStringList inPoints, outPoints;
        for (const QString& l : in.mid(kTrackHeaderRows))
            if (!l.trimmed().isEmpty()) inPoints << trackFields(l).join('|');
        for (const QString& l : out.mid(kTrackHeaderRows)) outPoints << trackFields(l).join('|');
        EXPECT_EQ(inPoints, outPoints);
        EXPECT_EQ(LoadObjectRows(saved).rows.mid(kTrackHeaderRows), r.rows.mid(kTrackHeaderRows));
    }
}

// The line numbers of "<file>: line N: ..." texts.
std::vector<int> lineNumbers(const QStringList& texts) {
    std::vector<int> numbers;
    for (const QString& t : texts) {
        const qsizetype at = t.indexOf(QStringLiteral(": line "));
        if (at >= 0) numbers.push_back(t.mid(at + 7).section(QLatin1Char(':'), 0, 0).toInt());
    }
    return numbers;
}

// Labels files as people write them: quoted texts with commas, hemisphere
// letters and degrees in positions, styles and back colours that are no
// values, UTF-8 with a byte-order mark. Draw and Load take the same lines:
// the map drawn from the file and from what Save writes is the same, every
// line Draw passes over is one Load names, and Save then Load gives the
// same rows. A row without a back field is loaded as having none ("-1"):
// written anew from the rows, it is drawn as the file's row is with
// transparent labels (the program's own setting); with boxes drawn, Save
// as the editor makes it (untouched rows keep their lines) draws the same.
TEST_F(EditorRows, EveryLabelsFileTheMapDrawsKeepsItsLabelsThroughLoadAndSave) {
    Generator g(74);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const QByteArray bytes = g.labels();
        const QString original = write("original.dat", bytes);
        const ObjectLoadResult r = LoadObjectRows(original);
        ASSERT_TRUE(r.loaded) << r.problem.toStdString() << bytes.toStdString();
        EXPECT_EQ(r.kind, ObjectKind::Labels);
        const QString saved = write("saved.dat", ObjectFileBytes(r.rows, r.kind, r.text));
        const QString kept = write("kept.dat", ObjectFileBytes(r.rows, r.kind, r.text, r.origins()));
        for (bool transparent : {true, false}) {
            Canvas before(transparent), after(transparent);
            const ObjectDrawOutcome drawn = drawFile(original, before);
            ASSERT_TRUE(drawn.problem.isEmpty()) << drawn.problem.toStdString();
            const ObjectDrawOutcome redrawn = drawFile(transparent ? saved : kept, after);
            // The kept lines Load could not read are passed over again.
            EXPECT_TRUE(redrawn.problem.isEmpty() && (!transparent || redrawn.skipped.isEmpty()))
                << redrawn.skipped.join("\n").toStdString();
            EXPECT_EQ(before.image, after.image) << bytes.toStdString();
            // Each line Draw names, Load names too (Load also names short
            // rows, which the map passes over quietly).
            std::vector<int> loadNamed = lineNumbers(r.notes);
            for (int line : lineNumbers(drawn.skipped))
                EXPECT_NE(std::find(loadNamed.begin(), loadNamed.end(), line), loadNamed.end()) << "line " << line;
        }
        // The labels of the saved file are those the map read from the
        // original, one for one.
        QStringList in, out;
        LabelRow label;
        for (const QString& l : fileLines(original).mid(1))
            if (ParseLabelLine(l, label).isEmpty()) {
                QStringList fields;
                SplitObjectFields(label.row, fields);
                if (label.fields < kLabelRowFields) fields[kLabelRowFields - 1] = QStringLiteral("-1");
                in << JoinObjectFields(fields);
            }
        for (const QString& l : fileLines(saved).mid(1)) {
            EXPECT_TRUE(ParseLabelLine(l, label).isEmpty()) << l.toStdString();
            EXPECT_TRUE(label.remarks.isEmpty()) << l.toStdString();
            out << label.row;
        }
        EXPECT_EQ(in, out);
        EXPECT_EQ(r.rows.mid(1), in);
        const ObjectLoadResult again = LoadObjectRows(saved);
        EXPECT_TRUE(again.notes.isEmpty()) << again.notes.join("\n").toStdString();
        EXPECT_EQ(again.rows, r.rows);
    }
}

// The rows once drawn but not loaded, the quoted text once cut at its
// comma, the style once kept without a word, the byte-order mark once
// refused: each as Draw and Load now agree.
TEST_F(EditorRows, ReportedLabelRowsAreDrawnAndLoadedAlike) {
    const struct {
        const char* line;
        const char* row;        // "" when the line is neither drawn nor loaded
        const char* note;       // how Load's note on the line goes on after "line 2: ", "" for none
    } cases[] = {
        {"FF,45.5 N,7.5,Peak", "", "latitude \"45.5 N\" is not a number"},
        {"FF,45.5,7.5E,Peak", "", "longitude \"7.5E\" is not a number"},
        {"FF,45\u00B030',7.5,Peak", "", "latitude \"45\u00B030'\" is not a number"},
        {"FF,45.5,7.5,\"Hill, North\",1,0", "FF,45.5,7.5,\"Hill, North\",1,0", ""},
        {"FF,45.5,7.5, \"Hill, North\" ,1,0", "FF,45.5,7.5,\"Hill, North\",1,0", ""},
        {"FF,45.5,7.5,\"Say \"\"hi\"\"\",2,-1", "FF,45.5,7.5,\"Say \"\"hi\"\"\",2,-1", ""},
        {"FF,45.5,7.5,Peak,x,-1", "FF,45.5,7.5,Peak,0,-1", "style \"x\" is not a placement from 0 to 4"},
        {"FF,45.5,7.5,Peak,3,blue", "FF,45.5,7.5,Peak,3,-1", "back colour \"blue\" is neither hexadecimal nor -1"},
        // A quote that opens no quoted field groups nothing and is dropped.
        {"FF,45.5,7.5,12\" gun,2,FF00", "FF,45.5,7.5,12 gun,2,FF00", ""},
        {"FF,45.5,7.5,\"Open,2,FF00", "FF,45.5,7.5,Open,2,FF00", ""},
        {"FF,45.5,7.5,\"Half\" done,2,FF00", "FF,45.5,7.5,Half done,2,FF00", ""},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        SCOPED_TRACE(line.toStdString());
        const QString path = write("one.dat", platform::toCp1252(QStringLiteral("Velatra Labels\r\n") + line + "\r\n"));
        const ObjectLoadResult r = LoadObjectRows(path);
        ASSERT_TRUE(r.loaded);
        const QString row = QString::fromUtf8(c.row);
        EXPECT_EQ(r.rows.mid(1), row.isEmpty() ? QStringList() : QStringList{row});
        const QString note = QString::fromUtf8(c.note);
        if (note.isEmpty()) {
            EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join("\n").toStdString();
        } else {
            ASSERT_EQ(r.notes.size(), 1);
            EXPECT_TRUE(r.notes[0].startsWith("one.dat: line 2: " + note)) << r.notes[0].toStdString();
        }
        // The map draws a label exactly where Load keeps one.
        Canvas canvas;
        const ObjectDrawOutcome drawn = drawFile(path, canvas);
        EXPECT_EQ(canvas.image != Canvas().image, !row.isEmpty());
        EXPECT_EQ(drawn.skipped.size(), note.isEmpty() ? 0 : 1);
        // Save writes the row as kept, a text with a comma in quotes.
        if (!row.isEmpty())
            EXPECT_EQ(ObjectFileBytes(r.rows, r.kind, r.text), platform::toCp1252("Velatra Labels\r\n" + row + "\r\n"));
    }
    // The editor shows the quoted text whole, and the fields after it.
    const QString hill = QStringLiteral("FF,45.5,-73.5,\"Hill, North\",1,0");
    EXPECT_EQ(getprm(hill, 4), QStringLiteral("Hill, North"));
    EXPECT_EQ(getprm(hill, 5), QStringLiteral("1"));
    EXPECT_EQ(getprm(hill, 6), QStringLiteral("0"));
}

// A labels file an editor saved as UTF-8 with a byte-order mark loads and
// draws; Save writes it as it was: UTF-8 after the mark.
TEST_F(EditorRows, AByteOrderMarkIsPassedOver) {
    const QByteArray mark("\xEF\xBB\xBF");
    const struct {
        QString text;
        bool utf8Back;
    } cases[] = {{QStringLiteral("Caf\u00E9"), true}, {QStringLiteral("Z\u00FCrich \u2713"), true}};
    for (const auto& c : cases) {
        const QString path =
            write("bom.dat", mark + (QStringLiteral("Velatra Labels\r\nFF,45.5,7.5,") + c.text + "\r\n").toUtf8());
        const ObjectLoadResult r = LoadObjectRows(path);
        ASSERT_TRUE(r.loaded) << r.problem.toStdString();
        EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join("\n").toStdString();
        EXPECT_EQ(r.rows, (QStringList{"Velatra Labels", "FF,45.5,7.5," + c.text + ",0,-1"}));
        Canvas canvas;
        const ObjectDrawOutcome drawn = drawFile(path, canvas);
        EXPECT_TRUE(drawn.skipped.isEmpty());
        EXPECT_NE(canvas.image, Canvas().image);
        const QByteArray saved = ObjectFileBytes(r.rows, r.kind, r.text);
        EXPECT_EQ(saved.startsWith(mark), c.utf8Back);
        EXPECT_TRUE(saved.contains(c.text.toUtf8()));
        EXPECT_EQ(LoadObjectRows(write("back.dat", saved)).rows, r.rows);
    }
    // A track file too.
    const QString track = write("L1bom.plt", mark + crlf(kHeaderLines + QStringList{"0,1,255,road", "2",
                                                                                      "45.1,7.2,1,0", "45.2,7.3,0,0"}));
    const ObjectLoadResult t = LoadObjectRows(track);
    ASSERT_TRUE(t.loaded) << t.problem.toStdString();
    EXPECT_EQ(t.rows.value(0), kHeaderLines[0]);
    EXPECT_EQ(t.rows.size(), kTrackHeaderRows + 2);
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

// Text in a number field leaves the row out, with a word: it was once a
// place at its leading digits ("45.5x") or at 0 ("N46").
TEST_F(EditorRows, ACityRowWithTextInANumberFieldIsNamed) {
    const CityList list = ReadCityList(write("cities.dat", "FF,45.5,73.5,Montreal\r\nFF,N46.8,71.2,Quebec\r\n"
                                                           "FF,44.9,72.5x,Stowe\r\nFF,46.3,72.5,Trois\r\n"));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, QStringLiteral("Montreal"));
    EXPECT_EQ(list.entries[1].name, QStringLiteral("Trois"));
    EXPECT_EQ(list.problem, QStringLiteral("cities.dat: line 2: the latitude \"N46.8\" is not a number; the row is left "
                                           "out (and 1 more rows)"));
}

} // namespace

namespace {

// A labels file (or cities.dat) as editors save it: UTF-8 with and without
// the mark, UTF-16 ("Unicode") in either byte order with its mark, the
// older code page, LF or CR LF lines.
struct EncodingCase {
    const char* name;
    QByteArray (*encode)(const QString& text);
    const char* lineEnd;
};

QByteArray utf16Bytes(const QString& text, bool bigEndian) {
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray(1, hi) + QByteArray(1, lo) : QByteArray(1, lo) + QByteArray(1, hi);
    }
    return out;
}

const EncodingCase kEncodings[] = {
    {"utf8", [](const QString& t) { return t.toUtf8(); }, "\r\n"},
    {"utf8_lf", [](const QString& t) { return t.toUtf8(); }, "\n"},
    {"utf8_mark", [](const QString& t) { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }, "\r\n"},
    {"utf16_le", [](const QString& t) { return utf16Bytes(t, false); }, "\r\n"},
    {"utf16_be", [](const QString& t) { return utf16Bytes(t, true); }, "\r\n"},
    {"utf16_le_lf", [](const QString& t) { return utf16Bytes(t, false); }, "\n"},
    {"cp1252", [](const QString& t) { return platform::toCp1252(t); }, "\r\n"},
};

class LabelEncodings : public EditorRows, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(LabelEncodings, EveryReaderReadsTheSameLabels) {
    const EncodingCase& c = GetParam();
    // Names the older code page holds, so that every form can carry them.
    const QStringList rows = {QStringLiteral("FF,45.50000,73.50000,Z\u00FCrich,0,-1"),
                              QStringLiteral("FF00,20.00000,30.00000,Montr\u00E9al \u20AC,4,FFFFFF")};
    const QString text = QStringLiteral("Velatra Labels") + QLatin1String(c.lineEnd) +
                         rows.join(QLatin1String(c.lineEnd)) + QLatin1String(c.lineEnd);
    const QString path = write(QStringLiteral("%1.dat").arg(QLatin1String(c.name)), c.encode(text));
    const QString plain = write(QStringLiteral("plain_%1.dat").arg(QLatin1String(c.name)), text.toUtf8());

    const ObjectLoadResult loaded = LoadObjectRows(path);
    ASSERT_TRUE(loaded.loaded) << loaded.problem.toStdString();
    EXPECT_TRUE(loaded.notes.isEmpty()) << loaded.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(loaded.kind, ObjectKind::Labels);
    EXPECT_EQ(loaded.rows, LoadObjectRows(plain).rows);
    ASSERT_EQ(loaded.rows.size(), 3);
    EXPECT_EQ(loaded.rows[1], rows[0]);

    const CityList cities = ReadCityList(path);
    EXPECT_TRUE(cities.problem.isEmpty()) << cities.problem.toStdString();
    EXPECT_TRUE(cities.note.isEmpty()) << cities.note.toStdString();   // the header was recognised
    ASSERT_EQ(cities.entries.size(), 2u);
    EXPECT_EQ(cities.entries[0].name, QStringLiteral("Z\u00FCrich"));
    EXPECT_EQ(cities.entries[1].name, QStringLiteral("Montr\u00E9al \u20AC"));
    EXPECT_EQ(cities.entries[0].lon_deg, 73.5);

    Canvas drawn, reference;
    const ObjectDrawOutcome out = DrawLabelsFile(path, false, drawn.target);
    EXPECT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
    EXPECT_TRUE(out.skipped.isEmpty()) << out.skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(out.note.isEmpty()) << out.note.toStdString();
    DrawLabelsFile(plain, false, reference.target);
    EXPECT_EQ(drawn.image, reference.image);
}

INSTANTIATE_TEST_SUITE_P(Forms, LabelEncodings, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

// A city list of UTF-8 names keeps them when one line is in the older code
// page; the picker's rows come sorted once, row i being entry i.
TEST_F(EditorRows, CityNamesAreReadLineByLineAndSortedOnce) {
    const CityList list = ReadCityList(write("cities.dat", "Velatra Labels\r\nFF,47.4,8.5,Z\xC3\xBCrich\r\n"
                                                           "FF,50.9,6.9,K\xF6ln\r\nFF,48.1,11.6,M\xC3\xBCnchen\r\n"
                                                           "FF,45.5,-73.6,Alpha\r\nFF,1,2,Alpha\r\n"));
    CityTable entries = list.entries;
    ASSERT_TRUE(SortCities(entries));
    ASSERT_EQ(entries.size(), 5u);
    QStringList names, rows;
    for (const CityEntry& e : entries) {
        names << e.name;
        rows << CityRowText(e);
    }
    EXPECT_EQ(names, (QStringList{"Alpha", "Alpha", "K\u00F6ln", "M\u00FCnchen", "Z\u00FCrich"}));
    // Equal names order by the rest of the row, as the sorted list box did.
    EXPECT_TRUE(rows[0] < rows[1]);
    EXPECT_DOUBLE_EQ(entries[0].lat_deg, 1);
}

// The picker's order is that of its row texts (name, blanks, latitude,
// longitude) compared code unit by code unit, equal rows in file order;
// compared without making the rows. Names that begin one another, blanks
// and TABs inside names, characters beyond the blank and beyond U+FFFF.
TEST_F(EditorRows, CitiesSortAsTheirRowTexts) {
    const QStringList names = {"Ab",        "A",          "A b",  "A\tb", "A!",   "a",  "",        "Ab",
                               "\U0001F600", "\uFFFD",     "\u00E9", "A ",    "Ab c", "Ab", "\u20AC x"};
    CityTable places;
    for (qsizetype i = 0; i < names.size(); ++i)
        places.append(names[i], QString::number(i % 3), double(i % 3), i % 2 ? -double(i) : double(i));
    std::vector<QString> expected;
    for (const CityEntry& e : places) expected.push_back(CityRowText(e));
    std::stable_sort(expected.begin(), expected.end());
    for (qsizetype i = 0; i < places.count(); ++i)
        for (qsizetype j = 0; j < places.count(); ++j) {
            const int c = CompareCityRows(places, i, j);
            const QString a = CityRowText(places[i]), b = CityRowText(places[j]);
            EXPECT_EQ(c < 0, a < b) << i << " " << j;
            EXPECT_EQ(c == 0, a == b) << i << " " << j;
        }
    ASSERT_TRUE(SortCities(places));
    std::vector<QString> got;
    for (const CityEntry& e : places) got.push_back(CityRowText(e));
    EXPECT_EQ(got, expected);
}

// The places are kept in blocks and pools of a fixed size: every place,
// before and after the boundaries of both (and a name longer than a pool),
// reads back as it was put in, also after sorting; a copy is a table of its
// own; clear empties it.
TEST_F(EditorRows, CityTablesKeepEveryPlaceAcrossTheirBlocks) {
    constexpr int kPlaces = 150000;
    auto nameOf = [](int i) {
        if (i == 70000) return QStringLiteral("N070000") + QString(1'500'000, QLatin1Char('x'));
        return QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')) + QString(i % 23, QLatin1Char('x'));
    };
    CityTable places;
    for (int i = kPlaces - 1; i >= 0; --i)
        places.append(nameOf(i), QString::number(i), double(i) / 1000, -double(i));
    ASSERT_EQ(places.count(), kPlaces);
    for (int i = 0; i < kPlaces; ++i) {
        const int k = kPlaces - 1 - i;
        ASSERT_EQ(places.name(i), nameOf(k)) << i;
        ASSERT_EQ(places.latText(i), QString::number(k)) << i;
        ASSERT_EQ(places.lat_deg(i), double(k) / 1000) << i;
        ASSERT_EQ(places.lon_deg(i), -double(k)) << i;
    }
    CityTable copy = places;
    ASSERT_TRUE(SortCities(copy));
    copy.append(QStringLiteral("Last"), QStringLiteral("1"), 1, 2);
    ASSERT_EQ(copy.count(), kPlaces + 1);
    for (int i = 0; i < kPlaces; ++i) {
        ASSERT_EQ(copy.name(i), nameOf(i)) << i;
        ASSERT_EQ(copy.latText(i), QString::number(i)) << i;
        ASSERT_EQ(copy.lon_deg(i), -double(i)) << i;
    }
    EXPECT_EQ(copy.back().name, QStringLiteral("Last"));
    EXPECT_EQ(places.count(), kPlaces);
    EXPECT_EQ(places.name(0), nameOf(kPlaces - 1));
    places.clear();
    EXPECT_TRUE(places.empty());
    places.append(QStringLiteral("Again"), QStringLiteral("2"), 2, 3);
    EXPECT_EQ(places.back().name, QStringLiteral("Again"));
    EXPECT_EQ(copy.count(), kPlaces + 1);
}

// Sorting many places reports as it goes, after every piece's worth of
// work to its end (the last merge, of the whole list, and the placing of
// the records too), and can be stopped at any report; stopped, the places
// stay in file order.
TEST_F(EditorRows, SortingCitiesCanBeStopped) {
    CityTable places;
    quint32 x = 12345;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1103515245u + 12345u;
        places.append(QStringLiteral("P%1").arg(x % 100000), QStringLiteral("1"), 1, 2);
    }
    const CityTable before = places;
    std::vector<double> seen;
    EXPECT_TRUE(SortCities(places, [&seen](double f) {
        seen.push_back(f);
        return true;
    }));
    ASSERT_GT(seen.size(), 5u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    // The first report comes after one piece is sorted; no later one
    // covers more work than that.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i] - seen[i - 1], seen[0] * 1.000001) << i;
    for (qsizetype i = 1; i < places.count(); ++i) ASSERT_LE(CompareCityRows(places, i - 1, i), 0) << i;
    // Stopped early, late in the merging, or at the last report (the
    // records placed).
    for (const std::size_t stopAt : {std::size_t(3), seen.size() * 3 / 4, seen.size()}) {
        SCOPED_TRACE(stopAt);
        CityTable again = before;
        std::size_t calls = 0;
        EXPECT_FALSE(SortCities(again, [&calls, stopAt](double) { return ++calls < stopAt; }));
        EXPECT_EQ(calls, stopAt);
        for (qsizetype i = 0; i < again.count(); i += 997) ASSERT_EQ(again.name(i), before.name(i)) << i;
    }
}

// Stop while the list is read keeps the places read before it.
TEST_F(EditorRows, ReadingACityListCanBeStopped) {
    QByteArray bytes = "Velatra Labels\r\n";
    for (int i = 0; i < 20000; ++i) bytes += "FF,45.5,7.5,Place " + QByteArray::number(i) + "\r\n";
    const QString path = write("cities.dat", bytes);
    std::vector<double> seen;
    const CityList list = ReadCityList(path, [&seen](double fraction) {
        seen.push_back(fraction);
        return seen.size() < 3;
    });
    EXPECT_TRUE(list.stopped);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), 0);
    EXPECT_LT(seen.back(), 1);
    EXPECT_GT(list.entries.size(), 0u);
    EXPECT_LT(list.entries.size(), 20000u);
    EXPECT_EQ(list.entries.back().name, QStringLiteral("Place %1").arg(list.entries.size() - 1));
    EXPECT_FALSE(ReadCityList(path, [](double) { return true; }).stopped);
}

// A line of megabytes (a file of zeros, a picture given the name, a name
// with no end) is read a block at a time like any other: the reading reports
// as it goes, and Stop acts within the line, keeping the places before it.
TEST_F(EditorRows, ALongLineIsReadWithProgressAndCanBeStopped) {
    const QByteArray tail(3 << 20, 'A');
    auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return bytes;
    };
    const QString before = QStringLiteral("Velatra Labels\r\nFF,45.5,7.5,Z\u00FCrich\r\nFF,46,8,");
    const struct {
        const char* what;
        QByteArray bytes;
        int places;   // read in full
    } cases[] = {
        {"zeros alone", QByteArray(3 << 20, '\0'), 0},
        {"a name without end", before.toUtf8() + tail, 2},
        {"UTF-16 LE", utf16(before + QString::fromLatin1(tail), false), 2},
        {"UTF-16 BE", utf16(before + QString::fromLatin1(tail), true), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write("cities.dat", c.bytes);
        std::vector<double> seen;
        const CityList whole = ReadCityList(path, [&seen](double fraction) {
            seen.push_back(fraction);
            return true;
        });
        EXPECT_FALSE(whole.stopped);
        ASSERT_EQ(whole.entries.count(), c.places);
        if (c.places > 0) {
            EXPECT_EQ(whole.entries[0].name, QStringLiteral("Z\u00FCrich"));
            EXPECT_EQ(whole.entries[1].name.size(), tail.size());
        }
        // Reports from within the long line, in order.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GT(seen[1], 0);
        EXPECT_LT(seen[1], 1);

        int reports = 0;
        const CityList stopped = ReadCityList(path, [&reports](double) { return ++reports < 2; });
        EXPECT_TRUE(stopped.stopped);
        EXPECT_EQ(reports, 2);
        EXPECT_EQ(stopped.entries.count(), c.places > 0 ? 1 : 0);
    }
}

// Lines of a UTF-16 file end at CR LF, LF or CR alike, the last one with or
// without an end, and a lone byte after the last unit is no character.
TEST_F(EditorRows, CityLinesOfAUtf16FileEndAsThoseOfAnyFile) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        const QString text = QStringLiteral("Velatra Labels\rFF,1,2,\u6771\u4EAC\r\nFF,3,4,S\u00E3o Paulo\nFF,5,6,Aa\r\r\nFF,7,8,Zug");
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        bytes += 'x';
        const CityList list = ReadCityList(write("cities.dat", bytes));
        EXPECT_TRUE(list.note.isEmpty()) << list.note.toStdString();
        EXPECT_TRUE(list.problem.isEmpty()) << list.problem.toStdString();
        ASSERT_EQ(list.entries.count(), 4);
        EXPECT_EQ(list.entries[0].name, QStringLiteral("\u6771\u4EAC"));
        EXPECT_EQ(list.entries[1].name, QStringLiteral("S\u00E3o Paulo"));
        EXPECT_EQ(list.entries[2].name, QStringLiteral("Aa"));
        EXPECT_EQ(list.entries[3].name, QStringLiteral("Zug"));
        EXPECT_EQ(list.entries[3].lon_deg, 8);
    }
}

} // namespace
