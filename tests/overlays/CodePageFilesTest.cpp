// Labels files, cities.dat and track files written in the code page of the
// user's language (Shift-JIS under Japanese settings, GB18030 under
// simplified Chinese, Windows-1251 under Russian, Windows-1250 under Polish)
// or as UTF-16 with its mark: the editor, the city list and the map read the
// names right, and an editor Load-Save writes the file back in the encoding
// it was read in, the bytes of untouched names as they were. The fixtures
// are made by iconv from UTF-8, an encoder that is not ours.
#include "overlays/CityList.h"
#include "overlays/ObjectEditorRows.h"
#include "overlays/ObjectFileDrawing.h"
#include "overlays/ObjectFileReader.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

using namespace overlays;

namespace {

// Text in another encoding, by iconv.
QByteArray iconvTo(const char* encoding, const QString& text) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                          QString::fromLatin1(encoding)});
    if (!iconv.waitForStarted()) return QByteArray();
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.exitCode() == 0 ? iconv.readAllStandardOutput() : QByteArray();
}

// The regional settings of one case, put back afterwards.
class RegionalSettings {
public:
    explicit RegionalSettings(const char* locale) {
        if (const char* kept = std::getenv("LC_ALL")) m_kept = kept;
        m_had = std::getenv("LC_ALL") != nullptr;
        setenv("LC_ALL", locale, 1);
    }
    ~RegionalSettings() {
        if (m_had) setenv("LC_ALL", m_kept.c_str(), 1);
        else unsetenv("LC_ALL");
    }

private:
    std::string m_kept;
    bool m_had = false;
};

struct Canvas {
    QImage image{100, 100, QImage::Format_RGB32};
    ObjectDrawTarget target;
    Canvas() {
        image.fill(Qt::white);
        target.image = &image;
        target.geo.Pictype = 1;
        target.geo.lon1 = target.geo.lon4 = 0;
        target.geo.lon2 = target.geo.lon3 = 99;
        target.geo.lat1 = target.geo.lat2 = 99;
        target.geo.lat3 = target.geo.lat4 = 0;
        target.geo.ScaleWidth = target.geo.ScaleHeight = 100;
        target.labelFont = LabelFont(QStringLiteral("DejaVu Sans"), 8, false, false);
        target.drawTransparent = false;
    }
};

struct CodePageCase {
    const char* name;
    const char* locale;     // the user's regional settings
    const char* encoding;   // iconv's name of the file's encoding
    const char* names[2];   // UTF-8
    const char* added;      // a name typed into the editor (UTF-8)
};

const CodePageCase kCases[] = {
    {"shift_jis", "ja_JP.UTF-8", "CP932", {"東京", "大阪 ﾐﾅﾐ"}, "名古屋"},
    {"gb18030", "zh_CN.UTF-8", "GB18030", {"北京", "上海 𠀀 €"}, "广州"},
    {"cp1251", "ru_RU.UTF-8", "WINDOWS-1251", {"Москва", "Санкт-Петербург"}, "Казань"},
    {"cp1250", "pl_PL.UTF-8", "WINDOWS-1250", {"Łódź", "Kraków"}, "Gdańsk"},
    {"utf16", "ja_JP.UTF-8", "UTF-16", {"東京", "Zürich"}, "名古屋 ✓"},
};

class CodePageFiles : public ::testing::TestWithParam<CodePageCase> {
protected:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        testsupport::WriteFile(path, bytes);
        return path;
    }
    QString name(int i) const { return QString::fromUtf8(GetParam().names[i]); }
    // The labels rows as Save writes them, so that an untouched file comes
    // back byte for byte.
    QStringList labelRows() const {
        return {QStringLiteral("Velatra Labels"), QStringLiteral("FF,45.50000,73.50000,") + name(0) + ",0,-1",
                QStringLiteral("FF00,20.00000,30.00000,") + name(1) + ",4,FFFFFF"};
    }
    static QString crlf(const QStringList& rows) { return rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }
};

TEST_P(CodePageFiles, NamesReadRightEverywhere) {
    const CodePageCase& c = GetParam();
    const RegionalSettings regional(c.locale);
    const QByteArray bytes = iconvTo(c.encoding, crlf(labelRows()));
    ASSERT_FALSE(bytes.isEmpty()) << "iconv made no " << c.encoding;
    const QString path = write(QStringLiteral("labels.dat"), bytes);

    const ObjectLoadResult loaded = LoadObjectRows(path);
    ASSERT_TRUE(loaded.loaded) << loaded.problem.toStdString();
    EXPECT_TRUE(loaded.notes.isEmpty()) << loaded.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(loaded.rows, labelRows());

    const CityList cities = ReadCityList(path);
    ASSERT_EQ(cities.entries.size(), 2u) << cities.problem.toStdString();
    EXPECT_EQ(cities.entries[0].name, name(0));
    EXPECT_EQ(cities.entries[1].name, name(1));

    // The map draws what it draws from the same names in UTF-8.
    Canvas drawn, reference;
    const ObjectDrawOutcome out = DrawLabelsFile(path, false, drawn.target);
    EXPECT_TRUE(out.problem.isEmpty() && out.skipped.isEmpty()) << out.problem.toStdString();
    DrawLabelsFile(write(QStringLiteral("utf8.dat"), crlf(labelRows()).toUtf8()), false, reference.target);
    EXPECT_EQ(drawn.image, reference.image);

    // A track's description in the same encoding.
    const QStringList track = {QStringLiteral("OziExplorer Track Point File Version 2.1"), QStringLiteral("WGS 84"),
                               QStringLiteral("Altitude is in metre"), QStringLiteral("Reserved 3"),
                               QStringLiteral("0,2,255,") + name(0), QStringLiteral("1"),
                               QStringLiteral("45.10000,7.20000,1,0")};
    const QString plt = write(QStringLiteral("L1x-road.plt"), iconvTo(c.encoding, crlf(track)));
    const ObjectLoadResult t = LoadObjectRows(plt);
    ASSERT_TRUE(t.loaded) << t.problem.toStdString();
    EXPECT_EQ(t.rows, track);
    EXPECT_EQ(getprm(t.rows.value(4), 4), name(0));
}

// Load, Save untouched: the same bytes. Load, add a label, Save: the
// untouched names keep their bytes, the file stays in its encoding (the
// new name in it too), and it loads back with every name right.
TEST_P(CodePageFiles, AnEditorSaveKeepsTheFilesEncoding) {
    const CodePageCase& c = GetParam();
    const RegionalSettings regional(c.locale);
    const QByteArray bytes = iconvTo(c.encoding, crlf(labelRows()));
    ASSERT_FALSE(bytes.isEmpty());
    const ObjectLoadResult loaded = LoadObjectRows(write(QStringLiteral("labels.dat"), bytes));
    ASSERT_TRUE(loaded.loaded) << loaded.problem.toStdString();
    EXPECT_EQ(ObjectFileBytes(loaded.rows, loaded.kind, loaded.text), bytes);
    // Written from the bytes each row was read as: the same.
    ASSERT_EQ(loaded.rowBytes.size(), std::size_t(loaded.rows.size()));
    for (const auto& row : loaded.rowBytes) EXPECT_TRUE(row.has_value());
    EXPECT_EQ(ObjectFileBytes(loaded.rows, loaded.kind, loaded.text, loaded.rowBytes), bytes);

    QStringList rows = loaded.rows;
    rows << LabelRowFromValues(0xFF, 10, 20, QString::fromUtf8(c.added), 0, true, 0);
    const QByteArray saved = ObjectFileBytes(rows, loaded.kind, loaded.text);
    EXPECT_EQ(saved, iconvTo(c.encoding, crlf(rows)));
    EXPECT_EQ(ObjectFileBytes(rows, loaded.kind, loaded.text, loaded.rowBytes), saved);
    EXPECT_TRUE(saved.startsWith(bytes)) << "the untouched lines changed";
    const ObjectLoadResult again = LoadObjectRows(write(QStringLiteral("saved.dat"), saved));
    ASSERT_TRUE(again.loaded) << again.problem.toStdString();
    EXPECT_EQ(again.rows, rows);
}

INSTANTIATE_TEST_SUITE_P(Encodings, CodePageFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A name the file's code page cannot hold, typed into a Shift-JIS file, is
// written as a UTF-8 line (read back as UTF-8 whatever the settings); the
// other lines keep their Shift-JIS bytes. A file of UTF-8 lines and one
// Latin-1 line keeps both as they were.
TEST(CodePageFileSave, LinesTheCodePageCannotHoldAreWrittenAsUtf8) {
    QTemporaryDir dir;
    const RegionalSettings regional("ja_JP.UTF-8");
    const QByteArray sjis = "Velatra Labels\r\nFF,1.00000,2.00000,\x93\x8C\x8B\x9E,0,-1\r\n";
    const QString path = dir.filePath(QStringLiteral("j.dat"));
    testsupport::WriteFile(path, sjis);
    const ObjectLoadResult r = LoadObjectRows(path);
    ASSERT_TRUE(r.loaded);
    QStringList rows = r.rows;
    const QString russian = QStringLiteral("FF,3.00000,4.00000,Москва ✓,0,-1");
    rows << russian;
    const QByteArray saved = ObjectFileBytes(rows, r.kind, r.text);
    EXPECT_EQ(saved, sjis + russian.toUtf8() + "\r\n");
    testsupport::WriteFile(path, saved);
    EXPECT_EQ(LoadObjectRows(path).rows, rows);

    // UTF-8 lines and one line in the code page (here 1252, under English
    // settings): each written back as it was.
    const RegionalSettings english("en_US.UTF-8");
    const QByteArray mixed = "Velatra Labels\r\nFF,1.00000,2.00000,Z\xC3\xBCrich,0,-1\r\nFF,1.00000,2.00000,K\xF6ln,0,-1\r\n";
    testsupport::WriteFile(path, mixed);
    const ObjectLoadResult m = LoadObjectRows(path);
    ASSERT_TRUE(m.loaded);
    EXPECT_EQ(m.rows.value(1), QStringLiteral("FF,1.00000,2.00000,Zürich,0,-1"));
    EXPECT_EQ(m.rows.value(2), QStringLiteral("FF,1.00000,2.00000,Köln,0,-1"));
    EXPECT_EQ(ObjectFileBytes(m.rows, m.kind, m.text), mixed);
}

// A UTF-16 object file whose title holds a lone surrogate: the surrogate
// reads as U+FFFD, Save writes that, and the file reads back the same.
TEST(CodePageFileSave, ALoneSurrogateInUtf16ReadsBackTheSame) {
    QTemporaryDir dir;
    QByteArray le("\xFF\xFE", 2);
    auto put = [&le](const QString& text) {
        for (const QChar ch : text) {
            le += char(ch.unicode() & 0xFF);
            le += char(ch.unicode() >> 8);
        }
    };
    put(QStringLiteral("OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n"
                       "0,1,0,Route "));
    le += QByteArray("\x3D\xD8", 2);   // a high surrogate with no partner
    put(QStringLiteral(" end\r\n1\r\n45.10000,7.20000,1,0\r\n"));
    const QString path = dir.filePath(QStringLiteral("L1s.plt"));
    testsupport::WriteFile(path, le);
    const ObjectLoadResult r = LoadObjectRows(path);
    ASSERT_TRUE(r.loaded) << r.problem.toStdString();
    EXPECT_EQ(r.rows.value(4), QStringLiteral("0,1,0,Route \uFFFD end"));
    const QByteArray saved = ObjectFileBytes(r.rows, r.kind, r.text);
    EXPECT_TRUE(saved.startsWith("\xFF\xFE"));
    const QString back = dir.filePath(QStringLiteral("L1back.plt"));
    testsupport::WriteFile(back, saved);
    const ObjectLoadResult again = LoadObjectRows(back);
    EXPECT_EQ(again.rows, r.rows);
    EXPECT_EQ(ObjectFileBytes(again.rows, again.kind, again.text), saved);
}

} // namespace
