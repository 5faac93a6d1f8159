// CADRG frames written by a test-only writer that places every field itself;
// the writer's own codebook and codes are the reference pixels.
#include "CadrgWriter.h"
#include "imagery/CadrgFrame.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace imagery;
using cadrgtest::Colour;

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

std::uint32_t rgb(const Colour& c) { return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b; }

// 36 colours, one per subframe, and 16 more for a kernel whose pixels all differ.
cadrgtest::Frame sampleFrame() {
    cadrgtest::Frame f;
    f.igeolo = cadrgtest::igeolo(45.0, 7.0, 45.5, 7.5);
    for (int i = 0; i < 52; ++i) f.table.push_back({std::uint8_t(i * 4), std::uint8_t(255 - i * 3), std::uint8_t(i * 7 + 1)});
    f.kernel = [](int n, int r, int c) { return std::uint8_t(n == 100 ? 36 + r * 4 + c : n % 36); };
    f.code = [](int R, int C, int M, int k) { return R == 0 && C == 0 && M == 0 && k == 0 ? 100 : R * 6 + C; };
    return f;
}

GeoBox box(float s, float w, float n, float e) { return GeoBox{s, w, n, e}; }

struct Scratch {
    QTemporaryDir dir;
    QString write(const cadrgtest::Frame& f, const QString& name = QStringLiteral("frame.i21")) {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(cadrgtest::write(p, f));
        return p;
    }
};

} // namespace

TEST(CadrgFrame, C4DecodesEverySubframeAndKernel) {
    Scratch s;
    const cadrgtest::Frame f = sampleFrame();
    PixelArray px;
    GeoBox fb;
    QString problem;
    ASSERT_TRUE(ReadCadrgFrame(s.write(f), box(45.1f, 7.1f, 45.2f, 7.2f), px, &fb, &problem)) << problem.toStdString();
    EXPECT_EQ(px.width(), 1536);
    EXPECT_NEAR(fb.minLat_deg, 45.0, 1e-5);
    EXPECT_NEAR(fb.maxLat_deg, 45.5, 1e-5);
    EXPECT_NEAR(fb.minLon_deg, 7.0, 1e-5);
    EXPECT_NEAR(fb.maxLon_deg, 7.5, 1e-5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(px(c + 1, r + 1), rgb(f.table[std::size_t(36 + r * 4 + c)]));   // first code of the pair
            EXPECT_EQ(px(c + 5, r + 1), rgb(f.table[0]));                              // second code
        }
    for (int R = 0; R < 6; ++R)
        for (int C = 0; C < 6; ++C)
            EXPECT_EQ(px(C * 256 + 128, R * 256 + 200), rgb(f.table[std::size_t(R * 6 + C)])) << R << "," << C;
}

TEST(CadrgFrame, M4AbsentSubframeStaysWhiteAndTheNextBlockMovesOn) {
    Scratch s;
    cadrgtest::Frame f = sampleFrame();
    f.ic = "M4";
    f.offsetWord = 4 + 151;
    f.present.fill(true);
    f.present[1] = false;   // row 0, column 1
    PixelArray px;
    ASSERT_TRUE(ReadCadrgFrame(s.write(f), box(45.1f, 7.1f, 45.2f, 7.2f), px));
    EXPECT_EQ(px(256 + 10, 10), kWhite);
    EXPECT_EQ(px(2 * 256 + 10, 10), rgb(f.table[2]));
    EXPECT_EQ(px(5 * 256 + 10, 5 * 256 + 10), rgb(f.table[35]));
}

TEST(CadrgFrame, CodebookOffsetWord) {
    struct Case { std::uint32_t word; qint64 at; };
    for (const Case c : {Case{64, 77}, Case{65, 65}, Case{0x12340050, 0x50}, Case{0x7FFF0004, 4}}) {
        Scratch s;
        cadrgtest::Frame f = sampleFrame();
        f.offsetWord = c.word;
        f.codebookAt = c.at;
        PixelArray px;
        ASSERT_TRUE(ReadCadrgFrame(s.write(f), box(45.1f, 7.1f, 45.2f, 7.2f), px)) << std::hex << c.word;
        EXPECT_EQ(px(300, 300), rgb(f.table[7])) << std::hex << c.word;
    }
}

TEST(CadrgFrame, OverlapIsStrict) {
    Scratch s;
    const QString p = s.write(sampleFrame());
    struct Case { GeoBox b; bool used; };
    const Case cases[] = {
        {box(45.5f, 7.1f, 46.0f, 7.2f), false},   // touches the north edge
        {box(44.0f, 7.1f, 45.0f, 7.2f), false},   // touches the south edge
        {box(45.1f, 7.5f, 45.2f, 8.0f), false},   // touches the east edge
        {box(45.1f, 6.0f, 45.2f, 7.0f), false},   // touches the west edge
        {box(45.4f, 7.4f, 46.0f, 8.0f), true},    // overlaps a corner
        {box(44.0f, 6.0f, 47.0f, 8.0f), true},    // holds the frame
    };
    for (const Case& c : cases) {
        PixelArray px;
        QString problem;
        EXPECT_EQ(ReadCadrgFrame(p, c.b, px, nullptr, &problem), c.used) << c.b.minLat_deg << " " << c.b.minLon_deg;
        if (!c.used) {
            EXPECT_TRUE(problem.isEmpty());
        }
    }
}

TEST(CadrgFrame, BadFramesAreRefusedNamingTheFile) {
    const cadrgtest::Frame good = sampleFrame();
    const qint64 start = cadrgtest::dataStart(good);
    struct Case { const char* name; std::function<void(cadrgtest::Frame&)> spoil; };
    const Case cases[] = {
        {"numi0", [](cadrgtest::Frame& f) { f.numi = "000"; }},
        {"icords", [](cadrgtest::Frame& f) { f.icords = "U"; }},
        {"nluts", [](cadrgtest::Frame& f) { f.nlutsText = "4"; }},
        {"nelut0", [](cadrgtest::Frame& f) { f.nelutText = "00000"; }},
        {"nelut9999", [](cadrgtest::Frame& f) { f.nelutText = "09999"; }},
        {"otherCompression", [](cadrgtest::Frame& f) { f.ic = "NC"; }},
        {"cutInHeader", [](cadrgtest::Frame& f) { f.truncateAt = 300; }},
        {"cutInCodebook", [start](cadrgtest::Frame& f) { f.truncateAt = start + 30000; }},
        {"codebookPastData", [start](cadrgtest::Frame& f) { f.offsetWord = 0xFFFF; f.codebookAt = 4; f.truncateAt = start + 70000; }},
    };
    for (const Case& c : cases) {
        Scratch s;
        cadrgtest::Frame f = good;
        c.spoil(f);
        const QString p = s.write(f, QStringLiteral("%1.i21").arg(QLatin1String(c.name)));
        PixelArray px;
        QString problem;
        EXPECT_FALSE(ReadCadrgFrame(p, box(45.1f, 7.1f, 45.2f, 7.2f), px, nullptr, &problem)) << c.name;
        EXPECT_TRUE(problem.startsWith(p)) << c.name << ": " << problem.toStdString();
    }
}

TEST(CadrgFrame, SubframesCutOffStayWhite) {
    Scratch s;
    cadrgtest::Frame f = sampleFrame();
    // Inside the eighth subframe: seven whole ones remain.
    f.truncateAt = cadrgtest::dataStart(f) + 4 + 65536 + 7 * 6144 + 100;
    PixelArray px;
    ASSERT_TRUE(ReadCadrgFrame(s.write(f), box(45.1f, 7.1f, 45.2f, 7.2f), px));
    EXPECT_EQ(px(100, 256 + 100), rgb(f.table[6]));   // the seventh block: row 1, column 0
    EXPECT_EQ(px(256 + 100, 256 + 100), kWhite);      // the eighth is cut
    EXPECT_EQ(px(2 * 256 + 100, 256 + 100), kWhite);
    EXPECT_EQ(px(5 * 256 + 100, 5 * 256 + 100), kWhite);
}

TEST(CadrgFrame, RandomBytesAreNoFrame) {
    Scratch s;
    QByteArray junk(5000, '\0');
    for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 7919 + 13) % 251);
    const QString p = s.dir.filePath(QStringLiteral("junk.abc"));
    QFile out(p);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(junk);
    out.close();
    PixelArray px;
    EXPECT_FALSE(ReadCadrgFrame(p, box(-90, -180, 90, 180), px));
}

TEST(CadrgFrame, BigEndianNumbers) {
    QByteArray bytes = QByteArray::fromHex("0102030480000000FF");
    QBuffer b(&bytes);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadBigEndianInt(4, b), 0x01020304);
    EXPECT_FALSE(ReadBigEndianInt(4, b).has_value());   // 2^31 does not fit
    EXPECT_EQ(ReadBigEndianInt(1, b), 255);
    EXPECT_FALSE(ReadBigEndianInt(1, b).has_value());   // past the end
}

// A NITF written by GDAL: the header offsets and the corners agree with what
// gdalinfo reports.
TEST(CadrgFrame, GdalNitfHeaderAndCorners) {
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("src.raw"));
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64 * 48, 'x'));
    f.close();
    QFile hdr(dir.filePath(QStringLiteral("src.hdr")));
    ASSERT_TRUE(hdr.open(QIODevice::WriteOnly));
    hdr.write("ENVI\nsamples = 64\nlines = 48\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
              "data type = 1\ninterleave = bsq\nbyte order = 0\n"
              "map info = {Geographic Lat/Lon, 1, 1, 7.25, 46.5, 0.0125, 0.0125, WGS-84}\n");
    hdr.close();
    const QString ntf = dir.filePath(QStringLiteral("g.ntf"));
    QProcess p;
    p.start(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("NITF"),
                                               QStringLiteral("-co"), QStringLiteral("ICORDS=G"), raw, ntf});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile n(ntf);
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    const QByteArray all = n.readAll();
    const int hl = all.mid(354, 6).toInt();
    EXPECT_GT(all.mid(360, 3).toInt(), 0);
    ASSERT_GT(all.size(), hl + 433);
    EXPECT_EQ(all[hl + 371], 'G');
    // The field as gdalinfo reports it, and the corners it holds: the
    // centres of the corner pixels, half a pixel inside 46.5 N 7.25 E to
    // 45.9 N 8.05 E, to the second.
    QProcess info;
    info.start(QStringLiteral("gdalinfo"), {ntf});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(info.readAllStandardOutput().contains("NITF_IGEOLO=" + all.mid(hl + 372, 60)));
    const GeoBox b = CadrgCornerBox(all.mid(hl + 372, 60));
    const double half = 0.0125 / 2, second = 1.0 / 3600;
    EXPECT_NEAR(b.maxLat_deg, 46.5 - half, second);
    EXPECT_NEAR(b.minLat_deg, 46.5 - 48 * 0.0125 + half, second);
    EXPECT_NEAR(b.minLon_deg, 7.25 + half, second);
    EXPECT_NEAR(b.maxLon_deg, 7.25 + 64 * 0.0125 - half, second);
    // Uncompressed: refused as a frame.
    PixelArray px;
    QString problem;
    EXPECT_FALSE(ReadCadrgFrame(ntf, box(45, 7, 47, 9), px, nullptr, &problem));
    EXPECT_TRUE(problem.contains(QLatin1String("C4"))) << problem.toStdString();
}

// ---- Frames found in a folder tree and merged into a picture ----

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "internet/FolderListing.h"
#include "pictures/PictureState.h"
#include "imagery/RasterMapImport.h"
#include "pictures/frmPic.h"
#include "tests/imagery/BlankPicture.h"
#include "tests/imagery/MergeFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

class CadrgPictureTest : public mergetest::MergePictureTest {};

} // namespace

// Two frames side by side, deep in a tree with a link loop and a folder
// named like a file; the picture spans both. The frame inside the folder
// named like a file would paint over the west frame if it were found: that
// folder is offered to the reader as a file and not searched.
TEST_F(CadrgPictureTest, FramesInATreeAreMerged) {
    QTemporaryDir maps;
    QDir().mkpath(maps.filePath(QStringLiteral("a/b/c")));
    QDir().mkpath(maps.filePath(QStringLiteral("x.abc")));
    QFile::link(maps.path(), maps.filePath(QStringLiteral("a/loop")));
    cadrgtest::Frame west = sampleFrame(), east = sampleFrame();
    east.igeolo = cadrgtest::igeolo(45.0, 7.5, 45.5, 8.0);
    east.code = [](int, int, int, int) { return 40; };   // one colour: table entry 40 % 36 = 4
    cadrgtest::Frame hidden = sampleFrame();
    hidden.code = east.code;
    ASSERT_TRUE(cadrgtest::write(maps.filePath(QStringLiteral("a/b/c/west.i21")), west));
    ASSERT_TRUE(cadrgtest::write(maps.filePath(QStringLiteral("a/east.i21")), east));
    ASSERT_TRUE(cadrgtest::write(maps.filePath(QStringLiteral("x.abc/hidden.i21")), hidden));
    QStringList listed;
    ASSERT_TRUE(internet::ListFilesBelow(maps.path(), listed, [] { return true; }));
    EXPECT_EQ(listed, (QStringList{maps.filePath(QStringLiteral("x.abc")), maps.filePath(QStringLiteral("a/east.i21")),
                                   maps.filePath(QStringLiteral("a/b/c/west.i21"))}));
    programSettings().imagery.AdrgDrive = maps.path();
    frmPic* w = picturetest::OpenSizedPicture({7.25f, 45.0f, 7.75f, 45.5f, 200, 100}, 2);
    pictures::state().SilentKeep = true;
    MergeCadrgFrames(0, w);
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(TaskGoesOn());
    const QImage& image = w->Picture1->image();
    if (const QString shots = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !shots.isEmpty())
        image.save(QDir(shots).filePath(QStringLiteral("cadrg-merged.png")));
    // Picture x 40 -> lon 7.3505, west frame column 0.3505 / 0.5 * 1535 = 1076: subframe column 4;
    // y 60 -> lat 45.197, frame row 0.303 / 0.5 * 1535 = 930: subframe row 3.
    EXPECT_EQ(image.pixel(40, 60) & 0xFFFFFF, rgb(west.table[3 * 6 + 4]));
    EXPECT_EQ(image.pixel(150, 60) & 0xFFFFFF, rgb(east.table[4]));
}

// ---- Through the merge dialog: "Compressed (CADRG)" checked ----

#include "core/Settings.h"
#include "tests/imagery/MergeDialogDriver.h"

#include <QCheckBox>
#include <QLineEdit>

TEST_F(CadrgPictureTest, MergeDialogWithCompressedCheckedMergesFrames) {
    QTemporaryDir maps;
    ASSERT_TRUE(QDir().mkpath(maps.filePath(QStringLiteral("frames"))));
    ASSERT_TRUE(cadrgtest::write(maps.filePath(QStringLiteral("frames/west.i21")), sampleFrame()));
    programSettings().imagery.AdrgDrive = QStringLiteral("/no/such/folder");
    WriteSettingInt(QStringLiteral("CADRG"), 0);
    frmPic* w = picturetest::OpenSizedPicture({7.0f, 45.0f, 7.5f, 45.5f, 100, 100}, 1);
    std::shared_ptr<QString> keepCaption;
    mergetest::mergeWithDialog(main, w, [&](frmMerge* d) {
        d->sources[MergeSource::Adrg]->click();
        EXPECT_FALSE(d->Check2->isChecked());
        d->Check2->click();
        d->Text6->setText(QStringLiteral(" ") + maps.path() + QStringLiteral(" "));
        keepCaption = mergetest::keepAndNote();
        mergetest::clickDraw(d);
    });
    ASSERT_TRUE(keepCaption);
    EXPECT_EQ(*keepCaption, QStringLiteral("Keep CADRG in picture ?"));
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(programSettings().imagery.AdrgDrive, maps.path());
    EXPECT_EQ(ReadSetting(QStringLiteral("CADRG"), QString()), QStringLiteral("1"));
    // Picture pixel (58, 30): about 0.29 degree east and 0.15 south of the
    // frame's north-west corner, so frame column ~890 (subframe column 3)
    // and row ~460 (subframe row 1); subframes are 256 pixels.
    const cadrgtest::Frame f = sampleFrame();
    EXPECT_EQ(w->Picture1->Picture().pixel(58, 30) & 0xFFFFFF, rgb(f.table[1 * 6 + 3]));
}
