// The link exports: the radio path file line by line and read back as the
// path viewer reads it, the KML document checked by xmllint and GDAL, and
// ExportLink's refusals and failed writes.
#include "LinkFixture.h"

#include "core/Language.h"
#include "link/LinkExport.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

using namespace linktest;
using radiolink::LinkExportInput;

namespace {

QStringList lines(const QByteArray& bytes) {
    QStringList out = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program; its standard output, or "" when it failed.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

class LinkExport : public LinkTest {
protected:
    // A link across an exact map whose elevation is 10 m per column: unit A
    // at column 40 (ground 100 m, antenna 10 m), unit B at column `columnB`
    // (ground 200 m, antenna 20 m), net 1 at 150 MHz with N = 301; and a
    // hand-made profile of 4 intervals of 250 m.
    void makeLink(bool withNet, double columnB = 60) {
        makeExactMap(101, 101, 100.0, [](int c, int) { return 10 * c; });
        terrain::state().UseLandCover = false;
        placeOnExactMap(1, 40, 50, 100);
        placeOnExactMap(2, columnB, 50, 200);
        network::NetworkState& s = network::state();
        s.units[1].name.set(QStringLiteral("  Hill & <top>  "));
        s.units[2].name.set(QStringLiteral("Valley"));
        s.nets[1].name.set(QStringLiteral("Net \"one\""));
        join(1, 1);
        join(1, 2);

        radiolink::PathProfile& p = link().pathProfile;
        p.elevations[1] = 4;
        p.elevations[2] = 250;
        const double ground[] = {100, -12.34, 50, 60, 200};
        const std::uint8_t classes[] = {3, 3, 0, 12, 3};
        const double losses[] = {0, -2, 80.04, 95.96, 101.25};
        for (int i = 0; i <= 4; ++i) {
            p.elevation_m(i) = ground[i];
            p.landCover(i) = classes[i];
            p.pathLosses[std::size_t(radiolink::kFirstPointIndex + i)] = losses[i];
        }
        auto& r = link().propagationRecord;
        r.frequency_MHz = 150;
        r.refractivity_N = 301;
        r.txHeight_m = 10;
        r.rxHeight_m = 20;
        link().linkSummary.Distance = 1.0;
        link().linkSummary.ForwardAzimuth = 90;
        link().linkSummary.ReverseAzimuth = 270;
        link().linkDetailLines = {QStringLiteral("Line one"), QStringLiteral("Line <two>"),
                                  QStringLiteral("Line three"), QStringLiteral("Line four")};
        link().linkPair = radiolink::LinkPair{1, 2, std::int16_t(withNet ? 1 : 0)};
        // The hand-made profile stands for the link from unit 1 to unit 2.
        link().profileUnitA = 1;
        link().profileUnitB = 2;
        input.unitA = 1;
        input.unitB = 2;
        input.net = withNet ? 1 : 0;
        input.recordCount = 0;
    }

    QStringList records(const QByteArray& file) { return lines(file).mid(20); }

    LinkExportInput input;
};

// The header: product title, "Start" and the six values the viewer reads.
TEST_F(LinkExport, HeaderWithAndWithoutNet) {
    makeLink(true);
    QStringList head = lines(radiolink::RadioPathFile(input)).mid(0, 20);
    ASSERT_EQ(head.size(), 20);
    EXPECT_EQ(head[0], ProductLongTitle());
    EXPECT_TRUE(head[1].startsWith(QStringLiteral("Version ")));
    EXPECT_EQ(head[12].left(10), QStringLiteral(" Records: "));
    EXPECT_EQ(head[13], QStringLiteral("Start"));
    EXPECT_EQ(head[14], QStringLiteral("Hill & <top>"));
    EXPECT_EQ(head[15], QStringLiteral("10.000"));
    EXPECT_EQ(head[16], QStringLiteral("Valley"));
    EXPECT_EQ(head[17], QStringLiteral("20.000"));
    EXPECT_EQ(head[18], QStringLiteral("0.150000"));
    EXPECT_EQ(head[19], QStringLiteral("1.333316759"));

    input.net = 0;
    head = lines(radiolink::RadioPathFile(input)).mid(0, 20);
    EXPECT_EQ(head[18], QStringLiteral(" 0 "));
    EXPECT_EQ(head[19], QStringLiteral("1.333"));
}

// Short records: the profile's own points, five fields, the class between
// blanks, the elevation signed, negative losses as 0.
TEST_F(LinkExport, ShortRecords) {
    makeLink(true);
    const QByteArray file = radiolink::RadioPathFile(input);
    EXPECT_FALSE(file.contains("\n\n"));
    EXPECT_EQ(file.count("\n"), file.count("\r\n"));   // every line ends in CR LF
    const QStringList rec = records(file);
    ASSERT_EQ(rec.size(), 5);
    const QString h3 = QStringLiteral(" %1 ").arg(terrain::GetLandHeight(3));
    const QString h12 = QStringLiteral(" %1 ").arg(terrain::GetLandHeight(12));
    const struct {
        int index;
        QString line;
    } cases[] = {
        {0, QStringLiteral("0000.000\t0100.0\t 3 \t") + h3 + QStringLiteral("\t000.0")},
        {1, QStringLiteral("0000.250\t-0012.3\t 3 \t") + h3 + QStringLiteral("\t000.0")},
        {2, QStringLiteral("0000.500\t0050.0\t 0 \t 0 \t080.0")},
        {3, QStringLiteral("0000.750\t0060.0\t 12 \t") + h12 + QStringLiteral("\t096.0")},
        {4, QStringLiteral("0001.000\t0200.0\t 3 \t") + h3 + QStringLiteral("\t101.3")},
    };
    for (const auto& c : cases) EXPECT_EQ(rec[c.index], c.line) << c.index;
}

// Long records: count + 1 points on the great circle; 13 fields inside,
// 11 at the ends (no Fresnel zone there), NODATA off the map.
TEST_F(LinkExport, LongRecords) {
    makeLink(true, 140);   // unit B lies east of the map
    input.recordCount = 10;
    const QStringList rec = records(radiolink::RadioPathFile(input));
    ASSERT_EQ(rec.size(), 11);
    const QStringList first = rec[0].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 11);
    EXPECT_EQ(first[0], QStringLiteral("0000.0000"));
    EXPECT_EQ(first[1], QStringLiteral("0100.0"));
    EXPECT_EQ(first[4], QStringLiteral("000.0"));
    EXPECT_EQ(first[5], QStringLiteral("45.781250"));
    EXPECT_EQ(first[6], QStringLiteral("007.625000"));
    EXPECT_EQ(first[7], QStringLiteral("0040.0"));
    EXPECT_EQ(first[8], QStringLiteral("0050.0"));
    EXPECT_EQ(first[9], QStringLiteral("0110.0"));   // the beam at A: ground + antenna
    EXPECT_EQ(first[10], QStringLiteral("0010.0"));
    const QStringList second = rec[1].split(QLatin1Char('\t'));
    EXPECT_EQ(second.size(), 13);
    // Points 7..10 lie off the map: the line ends after the longitude and a TAB.
    for (int i = 7; i <= 10; ++i) {
        const QStringList f = rec[i].split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 8) << i;
        EXPECT_EQ(f[1], QStringLiteral("NODATA"));
        EXPECT_EQ(f[7], QString());
    }
    // Evenly spaced distances up to the path length, with four decimals.
    const double half_km = rec[5].section(QLatin1Char('\t'), 0, 0).toDouble();
    EXPECT_NEAR(rec[10].section(QLatin1Char('\t'), 0, 0).toDouble(), 2 * half_km, 2e-4);
    EXPECT_EQ(rec[10].section(QLatin1Char('\t'), 0, 0).section(QLatin1Char('.'), 1).size(), 4);
}

// The resampled records of a negative elevation and of a net-less link.
TEST_F(LinkExport, LongRecordsNegativeGroundAndNoNet) {
    makeLink(false);
    makeExactMap(101, 101, 100.0, [](int, int) { return -12; });
    input.recordCount = 4;
    const QStringList rec = records(radiolink::RadioPathFile(input));
    ASSERT_EQ(rec.size(), 5);
    const QStringList middle = rec[2].split(QLatin1Char('\t'));
    ASSERT_EQ(middle.size(), 11);   // no net: no Fresnel zone
    EXPECT_EQ(middle[1], QStringLiteral("-0012.0"));
    // The signed pattern of a short record rounds -12.34 to "-0012.3".
    input.recordCount = 0;
    EXPECT_EQ(records(radiolink::RadioPathFile(input))[1].split(QLatin1Char('\t'))[1], QStringLiteral("-0012.3"));
}

// The path viewer's reader finds every record, also when the file was
// written under a locale with a decimal comma.
TEST_F(LinkExport, ThePathViewerReadsEveryRecord) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is a test package";
    const QLocale saved;
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (int count : {0, 10, 2000}) {
            makeLink(true);
            input.recordCount = count;
            const QString path = dir.filePath(QStringLiteral("path %1.txt").arg(count));
            const radiolink::LinkExportResult result = radiolink::ExportLink(path, input);
            ASSERT_TRUE(result.written) << result.error.toStdString();
            const QJsonObject read = QJsonDocument::fromJson(
                run(python, {qEnvironmentVariable("VLT_SOURCE_DIR") + QStringLiteral("/tests/link/read_radio_path.py"), path}).toUtf8()).object();
            const QJsonArray recs = read.value(QStringLiteral("records")).toArray();
            EXPECT_EQ(recs.size(), std::min(count == 0 ? 5 : count + 1, 2000)) << locale.name().toStdString();
            EXPECT_DOUBLE_EQ(read.value(QStringLiteral("frequency_GHz")).toDouble(), 0.15);
            EXPECT_EQ(read.value(QStringLiteral("names")).toArray().at(1).toString(), QStringLiteral("Valley"));
            EXPECT_DOUBLE_EQ(recs.first().toArray().at(1).toDouble(), 100);
            // Distances grow from 0 to the path length.
            double last = -1;
            for (const auto& r : recs) {
                EXPECT_GT(r.toArray().at(0).toDouble(), last);
                last = r.toArray().at(0).toDouble();
            }
        }
    }
    QLocale::setDefault(saved);
}

// Names in the code page: the path file holds their code-page bytes, the
// KML their UTF-8; a description beyond the code page stays whole in KML.
TEST_F(LinkExport, NamesOutsideAscii) {
    makeLink(true);
    network::state().units[2].name.set(QStringLiteral("\u017Dabljak"));
    network::state().unitExtras[2].description = QStringLiteral("\u03A9 mast & <roof>");
    EXPECT_TRUE(radiolink::RadioPathFile(input).contains("\r\n\x8E" "abljak\r\n"));
    const QByteArray kml = radiolink::LinkKml(input);
    EXPECT_TRUE(kml.contains("<name>\xC5\xBD" "abljak</name>"));
    EXPECT_TRUE(kml.contains("<description>\xCE\xA9 mast &amp; &lt;roof&gt;</description>"));
}

// KML or text by the end of the name.
TEST_F(LinkExport, KmlByTheEndOfTheName) {
    const struct {
        const char* name;
        bool kml;
    } cases[] = {{"a.KML", true}, {"a.kml", true}, {"a.Kml", true}, {"a.kmz", false}, {"kml.txt", false},
                 {"akml", true}};
    for (const auto& c : cases) EXPECT_EQ(radiolink::IsKmlFileName(QLatin1String(c.name)), c.kml) << c.name;
}

// Under 3 intervals nothing is written and an existing file stays; a write
// into a missing folder says which file and why.
TEST_F(LinkExport, RefusalsAndFailedWrites) {
    makeLink(true);
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    link().pathProfile.elevations[1] = 2;
    radiolink::LinkExportResult r = radiolink::ExportLink(path, input);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.error.contains(QStringLiteral("old.txt"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("3 intervals")));
    EXPECT_EQ(readAll(path), QByteArray("old content"));

    link().pathProfile.elevations[1] = 4;
    const QString missing = dir.filePath(QStringLiteral("no such folder/p.kml"));
    r = radiolink::ExportLink(missing, input);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.error.contains(missing)) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // A good export replaces the old file whole.
    r = radiolink::ExportLink(path, input);
    EXPECT_TRUE(r.written);
    EXPECT_TRUE(readAll(path).startsWith(ProductLongTitle().toLatin1()));
}

// The KML document: well formed, readable by GDAL with every placemark,
// escaped names, masts and views.
TEST_F(LinkExport, KmlDocument) {
    makeLink(true);
    input.recordCount = 10;
    const QString path = dir.filePath(QStringLiteral("link; with spaces.kml"));
    const radiolink::LinkExportResult result = radiolink::ExportLink(path, input);
    ASSERT_TRUE(result.written) << result.error.toStdString();
    const QByteArray kml = readAll(path);
    EXPECT_TRUE(kml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml><Document><name>"));
    EXPECT_TRUE(kml.contains("<name>Hill &amp; &lt;top&gt; - Valley [Net &quot;one&quot;]</name>"));
    EXPECT_TRUE(kml.contains("<name>Hill &amp; &lt;top&gt;</name>"));
    EXPECT_TRUE(kml.contains("Line &lt;two&gt;"));
    EXPECT_FALSE(kml.contains(",\r\n") || kml.contains(" ,"));
    EXPECT_TRUE(kml.endsWith("</Document></kml>\r\n"));

    int code = -1;
    run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &code);
    EXPECT_EQ(code, 0) << "xmllint rejects the document";

    const QString listing = run(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-ro"), path}, &code);
    ASSERT_EQ(code, 0) << "ogrinfo cannot read the document";
    for (const char* name : {"Hill & <top>", "Valley", "Beam", "0.6F1", "1.0F1", "1.0F2", "1.0F3"})
        EXPECT_TRUE(listing.contains(QStringLiteral("Name (String) = ") + QLatin1String(name))) << name;
    // Unit A's mast from its ground (100 m) to its antenna top (110 m), its
    // point at the top.
    const QRegularExpression mastA(QStringLiteral(
        R"(POINT Z \(7\.625\d* 45\.78125\d* 110\),LINESTRING Z \(7\.625\d* 45\.78125\d* 100,7\.625\d* 45\.78125\d* 110\))"));
    EXPECT_TRUE(mastA.match(listing).hasMatch()) << listing.toStdString();
}

// Views and the net-less document.
TEST_F(LinkExport, KmlViewsAndNoNet) {
    const struct {
        int count;
        int middle;
    } cases[] = {{100, 50}, {5, 2}, {7, 4}};
    for (const auto& c : cases) {
        makeLink(false);
        input.recordCount = c.count;
        const QString kml = QString::fromUtf8(radiolink::LinkKml(input));
        const auto& p = link().kmlPathPoints[std::size_t(c.middle)];
        EXPECT_TRUE(kml.contains(QStringLiteral("<LookAt><altitudeMode>absolute</altitudeMode><longitude>%1</longitude>")
                                     .arg(QString::number(p.lon_deg, 'g', 15))))
            << c.count;
        EXPECT_FALSE(kml.contains(QStringLiteral("F1</name>")));
        EXPECT_TRUE(kml.contains(QStringLiteral("<description>1 km</description>")));
    }
    // Unit views: range max(L / 50, antenna height); the path is 1 km.
    const QString kml = QString::fromUtf8(radiolink::LinkKml(input));
    EXPECT_TRUE(kml.contains(QStringLiteral("\r\n<range>20</range><tilt>70.0</tilt><heading>70</heading>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("\r\n<range>20</range><tilt>70.0</tilt><heading>290</heading>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<range>1000</range><tilt>80.0</tilt><heading>0</heading>")));
}

// Land cover: one placemark per class with clutter on the path, a segment of
// its height standing on the ground of each of its points; a class without
// clutter gets none.
TEST_F(LinkExport, KmlLandCover) {
    makeLink(true);
    terrain::state().UseLandCover = true;
    terrain::GetLandHeight(0);   // the built-in table first
    input.recordCount = 4;
    // Without a land-cover source every point has the class "no class known".
    const int cls = terrain::GetLandCover(45.8f, 7.7f);
    terrain::clutterTable().height_m[std::size_t(cls)] = 20;
    QString kml = QString::fromUtf8(radiolink::LinkKml(input));
    ASSERT_TRUE(kml.contains(QStringLiteral("<Folder><name>Land cover</name>")));
    EXPECT_EQ(kml.count(QStringLiteral("<width>10</width></LineStyle></Style><MultiGeometry>")), 1);
    const auto& p = link().kmlPathPoints[2];
    EXPECT_TRUE(kml.contains(QStringLiteral("%1,%2,%3 %1,%2,%4</coordinates></LineString>\r\n")
                                 .arg(QString::number(p.lon_deg, 'g', 15), QString::number(p.lat_deg, 'g', 15),
                                      QString::number(p.ground_m, 'g', 15), QString::number(p.ground_m + 20, 'g', 15))));
    EXPECT_EQ(kml.count(QStringLiteral("</coordinates></LineString>\r\n")), 5);

    terrain::clutterTable().height_m[std::size_t(cls)] = 0;
    kml = QString::fromUtf8(radiolink::LinkKml(input));
    EXPECT_FALSE(kml.contains(QStringLiteral("<MultiGeometry><LineString>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<Folder><name>Land cover</name>\r\n\r\n</Folder>")));
}

} // namespace

namespace {

// A link whose profile is not the one in memory: the profile of another link
// (the last one computed anywhere), or none since the window refused the
// link and forgot the last one.
class RefusedLinkExport : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        makeExactMap(101, 101, 100.0, [](int c, int) { return 100 + 10 * c; });
        terrain::state().holdsGround = true;
        terrain::state().UseLandCover = false;
        network::NetworkState& s = network::state();
        placeOnExactMap(1, 10, 50, 200);
        placeOnExactMap(2, 60, 50, 700);
        placeOnExactMap(3, 20, 80, 300);
        placeOnExactMap(4, 70, 20, 800);
        for (int u = 1; u <= 4; ++u) join(1, u);
        s.units[3].name.set(QStringLiteral("B4a"));
        s.units[4].name.set(QStringLiteral("B4b"));
    }
};

} // namespace

// Every destination (a radio path file for the viewer or a text editor, a
// KML document) and both record forms refuse a link whose profile is not in
// memory: nothing is written, an older file stays whole, and the error names
// the file.
TEST_F(RefusedLinkExport, NothingIsWrittenFromAnotherLinksProfile) {
    const struct {
        const char* name;
        bool forgotten;   // the window refused the link and forgot the last profile
    } states[] = {{"AnotherLinksProfile", false}, {"ProfileForgotten", true}};
    const struct {
        const char* name;
        const char* file;
    } destinations[] = {{"Viewer", "path.txt"}, {"TextEditor", "notes.TXT"}, {"GoogleEarth", "link.kml"}};
    for (const auto& st : states)
        for (const auto& d : destinations)
            for (const std::int32_t records : {0, 160}) {
                SCOPED_TRACE(std::string(st.name) + " " + d.name + " " + std::to_string(records));
                // The last link computed: units 1 and 2.
                ASSERT_GT(radiolink::BuildLinkProfile(1, 2, 1), 3);
                ASSERT_TRUE(radiolink::ProfileIsOfLink(1, 2));
                if (st.forgotten) {
                    radiolink::ForgetLinkProfile();
                    EXPECT_EQ(link().pathProfile.intervals(), 0);
                    EXPECT_FALSE(radiolink::ProfileIsOfLink(1, 2));
                }
                const QString path = dir.filePath(QLatin1String(d.file));
                {
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write("older file");
                }
                LinkExportInput in;
                in.unitA = 3;
                in.unitB = 4;
                in.net = 1;
                in.recordCount = records;
                const radiolink::LinkExportResult r = radiolink::ExportLink(path, in);
                EXPECT_FALSE(r.written);
                EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
                EXPECT_EQ(readAll(path), QByteArray("older file"));
                // Neither writer gives the other link's bytes either.
                EXPECT_TRUE(radiolink::RadioPathFile(in).isEmpty());
                EXPECT_TRUE(radiolink::LinkKml(in).isEmpty());
            }

    // The same units the other way are another link too: B to A is not A to B.
    ASSERT_GT(radiolink::BuildLinkProfile(1, 2, 1), 3);
    LinkExportInput back;
    back.unitA = 2;
    back.unitB = 1;
    back.net = 1;
    EXPECT_FALSE(radiolink::ExportLink(dir.filePath(QStringLiteral("back.txt")), back).written);
    // And the link's own profile is written.
    LinkExportInput own = back;
    own.unitA = 1;
    own.unitB = 2;
    EXPECT_TRUE(radiolink::ExportLink(dir.filePath(QStringLiteral("own.txt")), own).written);
}
