// Run-length coded BMPs: the pixels the coding skips are colour index 0 on
// every road a picture comes in by, the same in every process that opens the
// file; files cut short are refused naming the file. ImageMagick's own RLE8
// writer is the oracle for whole files; TIFFs cut inside their strips
// (written by GDAL and ImageMagick) are refused the same way.
#include "vltdecode/BmpReader.h"

#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "vltdecode/PictureCompleteness.h"
#include "pictures/PixelArray.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);
// Colour 0 is not black, so that a skipped pixel shows it is index 0 and
// not cleared memory.
const QRgb kPalette[4] = {qRgb(10, 200, 30), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(250, 250, 0)};

// A run-length coded BMP of `width` x `height` with the four colours above.
QByteArray rleBmp(int width, int height, bool fourBits, const QByteArray& codes) {
    constexpr int kColours = 4;
    QByteArray b(54 + 4 * kColours, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    auto put16 = [&b](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, quint32(b.size() + codes.size()));
    put32(10, quint32(b.size()));
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, fourBits ? 4 : 8);
    put32(30, fourBits ? 2 : 1);
    put32(34, quint32(codes.size()));
    put32(46, kColours);
    for (int i = 0; i < kColours; ++i) {
        b[54 + 4 * i] = char(qBlue(kPalette[i]));
        b[54 + 4 * i + 1] = char(qGreen(kPalette[i]));
        b[54 + 4 * i + 2] = char(qRed(kPalette[i]));
    }
    return b + codes;
}

struct RleCase {
    const char* name;
    int width, height;
    bool fourBits;
    const char* codesHex;
    // Colour indices, top row first; "" when the file is refused.
    const char* rows;
};

// Rows are written bottom-up: the first row coded is the last one listed.
const RleCase kCases[] = {
    // Row 0 (the bottom) filled, then the end of the bitmap: rows above are index 0.
    {"early_end_of_bitmap", 4, 3, false, "0401" "0001", "0000" "0000" "1111"},
    // A delta over two whole rows: they are index 0, the top row is drawn.
    {"delta_over_whole_rows", 4, 4, false, "0402" "0000" "00020002" "0403" "0001", "3333" "0000" "0000" "2222"},
    // A delta inside a row: the pixels it jumps over are index 0.
    {"delta_inside_a_row", 5, 1, false, "0101" "00020300" "0102" "0001", "10002"},
    // An empty bitmap: the end at once.
    {"empty_bitmap", 3, 2, false, "0001", "000" "000"},
    // An end of row before its end: the rest of the row is index 0.
    {"short_rows", 4, 2, false, "0201" "0000" "0302" "0001", "2220" "1100"},
    // Absolute mode with an odd count, padded to a word.
    {"absolute_odd_count", 3, 1, false, "0003" "01020300" "0001", "123"},
    // RLE4: runs alternate the two nibbles, absolute mode packs two pixels a byte.
    {"rle4_runs_and_absolute", 5, 2, true, "0512" "0000" "0005" "32131000" "0001", "32131" "12121"},
    // Runs past the right edge are dropped, not wrapped to the next row.
    {"run_past_the_edge", 2, 2, false, "0501" "0000" "0202" "0001", "22" "11"},
    // Every pixel set, then no end-of-bitmap mark: nothing is missing.
    {"all_set_without_end", 4, 2, false, "0401" "0000" "0402", "2222" "1111"},
    {"all_set_then_end_of_row", 4, 2, false, "0401" "0000" "0402" "0000", "2222" "1111"},
    // Cut short: no end-of-bitmap mark with pixels unset, or inside an
    // escape's own bytes.
    {"cut_without_end", 4, 2, false, "0401" "0000" "0302", ""},
    {"cut_after_a_delta", 4, 2, false, "0401" "00020100" "0302", ""},
    {"cut_inside_delta", 4, 2, false, "0401" "000200", ""},
    {"cut_inside_absolute", 4, 2, false, "0004" "0102", ""},
    {"no_pixel_data", 4, 2, false, "", ""},
};

QImage expectedImage(const RleCase& c) {
    QImage image(c.width, c.height, QImage::Format_RGB32);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) image.setPixel(x, y, kPalette[c.rows[y * c.width + x] - '0']);
    return image;
}

// The pixels each reader makes of a file, as bytes, or "refused: <message>".
QByteArray readEveryWay(const QString& path) {
    QByteArray out;
    QImage opened, library;
    QString error;
    out += ReadPictureFile(path, opened, kGrey, &error) ? QByteArray(reinterpret_cast<const char*>(opened.constBits()),
                                                                     opened.sizeInBytes())
                                                        : "refused: " + error.toUtf8();
    out += "|";
    error.clear();
    out += ReadImageWithLibrary(path, library, &error)
               ? QByteArray(reinterpret_cast<const char*>(library.constBits()), library.sizeInBytes())
               : "refused: " + error.toUtf8();
    out += "|";
    PixelArray pixels;
    error.clear();
    out += LoadImageToPixelsQuietly(path, pixels, &error)
               ? QByteArray(reinterpret_cast<const char*>(pixels.row(1)),
                            qsizetype(sizeof(std::uint32_t)) * pixels.width() * pixels.height())
               : "refused: " + error.toUtf8();
    return out;
}

QString fixturePath(const QTemporaryDir& dir, const RleCase& c) {
    return dir.filePath(QLatin1String(c.name) + QStringLiteral(".bmp"));
}

} // namespace

TEST(RunLengthBmp, SkippedPixelsAreColourZeroAndCutFilesAreRefused) {
    QTemporaryDir dir;
    for (const RleCase& c : kCases) {
        const QString path = fixturePath(dir, c);
        testsupport::WriteFile(path, rleBmp(c.width, c.height, c.fourBits, QByteArray::fromHex(c.codesHex)));
        const bool refused = *c.rows == '\0';
        // The opening road of the picture windows, the library's image and
        // its pixel array all agree.
        QImage opened, library;
        QString error;
        EXPECT_EQ(ReadPictureFile(path, opened, kGrey, &error), !refused) << c.name << " " << error.toStdString();
        if (refused) {
            EXPECT_TRUE(error.startsWith(path + QStringLiteral(": the file is cut short"))) << c.name << " " << error.toStdString();
        }
        error.clear();
        EXPECT_EQ(ReadImageWithLibrary(path, library, &error), !refused) << c.name;
        if (refused) {
            EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << c.name;
        }
        PixelArray pixels;
        error.clear();
        EXPECT_EQ(LoadImageToPixelsQuietly(path, pixels, &error), !refused) << c.name;
        if (refused) {
            EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << c.name;
            EXPECT_NE(PictureFileCutShort(path), QString()) << c.name;
            continue;
        }
        const QImage expected = expectedImage(c);
        EXPECT_EQ(opened, expected) << c.name;
        EXPECT_EQ(library, expected) << c.name;
        ASSERT_EQ(pixels.width(), c.width) << c.name;
        ASSERT_EQ(pixels.height(), c.height) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(pixels(x + 1, y + 1), expected.pixel(x, y) & 0xFFFFFFu) << c.name << " " << x << "," << y;
    }
}

// What the picture fuzz harness found slow: a run-length file announcing
// 16777222 x 4 pixels (67 million, within the limits) in a few bytes.
// Ending before its end-of-bitmap mark, it is refused as cut short without
// the picture being allocated first; with the mark, it opens at its size,
// the pixels the coding skipped being colour 0.
TEST(RunLengthBmp, AWidePictureInAFewBytesIsReadAtItsSize) {
    constexpr int kWidth = 16777222, kHeight = 4;
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("wide_cut.bmp"));
    testsupport::WriteFile(cut, rleBmp(kWidth, kHeight, false, QByteArray::fromHex("0601" "0000" "00020101")));
    QImage image;
    QString error;
    EXPECT_FALSE(ReadPictureFile(cut, image, kGrey, &error));
    EXPECT_EQ(error, cut + QStringLiteral(": the file is cut short: the run-length coded rows end before their end-of-bitmap mark"));
    EXPECT_TRUE(image.isNull());

    const QString whole = dir.filePath(QStringLiteral("wide.bmp"));
    testsupport::WriteFile(whole, rleBmp(kWidth, kHeight, false, QByteArray::fromHex("0601" "0000" "00020101" "0003" "02000200" "0001")));
    error.clear();
    ASSERT_TRUE(ReadPictureFile(whole, image, kGrey, &error)) << error.toStdString();
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    // Rows bottom-up: six pixels of colour 1 at the bottom; row 2 from the
    // bottom, after a delta of one right and one up, has 2, 0, 2.
    EXPECT_EQ(image.pixel(5, 3), kPalette[1]);
    EXPECT_EQ(image.pixel(6, 3), kPalette[0]);
    EXPECT_EQ(image.pixel(0, 1), kPalette[0]);
    EXPECT_EQ(image.pixel(1, 1), kPalette[2]);
    EXPECT_EQ(image.pixel(2, 1), kPalette[0]);
    EXPECT_EQ(image.pixel(3, 1), kPalette[2]);
    EXPECT_EQ(image.pixel(kWidth - 1, 0), kPalette[0]);
}

// Headers that describe no picture are refused, not decoded into a guess.
TEST(RunLengthBmp, HeadersThatDescribeNoPictureAreRefused) {
    const QByteArray end = QByteArray::fromHex("0001");
    QByteArray topDown = rleBmp(4, 2, false, end);
    qToLittleEndian<qint32>(-2, topDown.data() + 22);
    QByteArray wrongBits = rleBmp(4, 2, false, end);
    qToLittleEndian<quint16>(24, wrongBits.data() + 28);
    QByteArray huge = rleBmp(4, 2, false, end);
    qToLittleEndian<qint32>(60000, huge.data() + 18);
    qToLittleEndian<qint32>(60000, huge.data() + 22);
    QByteArray noPalette = rleBmp(4, 2, false, end).left(60);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* problem;
    } cases[] = {
        {"top_down", topDown, "top-down"},
        {"wrong_bits", wrongBits, "announced with 24 bits"},
        {"huge", huge, "60000 x 60000"},
        {"no_palette", noPalette, "colour table"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(IsRunLengthBmp(c.bytes)) << c.name;
        const BmpPicture p = DecodeBmp(c.bytes);
        EXPECT_TRUE(p.image.isNull()) << c.name;
        EXPECT_TRUE(p.problem.contains(QLatin1String(c.problem))) << c.name << " " << p.problem.toStdString();
    }
}

// Run by the test below in a child process: writes what every reader makes
// of each file listed in VLT_RLE_DUMP_IN (one a line) to VLT_RLE_DUMP_OUT.
TEST(RunLengthBmp, ChildProcessDump) {
    const QString in = qEnvironmentVariable("VLT_RLE_DUMP_IN");
    const QString out = qEnvironmentVariable("VLT_RLE_DUMP_OUT");
    if (in.isEmpty() || out.isEmpty()) GTEST_SKIP() << "only run as the child of TwoProcessesSeeTheSamePixels";
    QByteArray dump;
    for (const QByteArray& file : testsupport::ReadFile(in).split('\n'))
        if (!file.isEmpty()) dump += file + "\n" + readEveryWay(QString::fromUtf8(file)) + "\n";
    testsupport::WriteFile(out, dump);
}

// Two processes open each fixture, and a whole file that skips rows 150 to
// 249 with delta escapes: their pixels are byte for byte the same (memory a
// decoder never wrote differs between processes).
TEST(RunLengthBmp, TwoProcessesSeeTheSamePixels) {
    QTemporaryDir dir;
    QStringList files;
    for (const RleCase& c : kCases) {
        files << fixturePath(dir, c);
        testsupport::WriteFile(files.back(), rleBmp(c.width, c.height, c.fourBits, QByteArray::fromHex(c.codesHex)));
    }
    // 300 x 300: rows 0..149 runs of colour 1, a delta up 100 rows, rows
    // 250..299 runs of colour 2.
    QByteArray codes;
    const QByteArray row1 = QByteArray::fromHex("FF01" "2D01" "0000");   // 255 + 45 pixels, end of row
    const QByteArray row2 = QByteArray::fromHex("FF02" "2D02" "0000");
    for (int r = 0; r < 150; ++r) codes += row1;
    codes += QByteArray::fromHex("00020064");   // delta: 0 right, 100 up
    for (int r = 250; r < 300; ++r) codes += row2;
    codes += QByteArray::fromHex("0001");
    files << dir.filePath(QStringLiteral("skips_rows_150_to_249.bmp"));
    testsupport::WriteFile(files.back(), rleBmp(300, 300, false, codes));
    const QString list = dir.filePath(QStringLiteral("files.txt"));
    testsupport::WriteFile(list, files.join(QLatin1Char('\n')).toUtf8());

    QByteArray dumps[2];
    for (int run = 0; run < 2; ++run) {
        const QString out = dir.filePath(QStringLiteral("dump-%1").arg(run));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VLT_RLE_DUMP_IN"), list);
        env.insert(QStringLiteral("VLT_RLE_DUMP_OUT"), out);
        // Different heap contents in the two runs.
        env.insert(QStringLiteral("MALLOC_PERTURB_"), QString::number(run == 0 ? 85 : 170));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RunLengthBmp.ChildProcessDump")});
        const bool ended = child.waitForFinished(120000);
        if (!ended) child.kill(), child.waitForFinished();
        ASSERT_TRUE(ended);
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        dumps[run] = testsupport::ReadFile(out);
    }
    ASSERT_FALSE(dumps[0].isEmpty());
    for (const QString& file : files) EXPECT_TRUE(dumps[0].contains(file.toUtf8())) << file.toStdString();
    EXPECT_TRUE(dumps[0] == dumps[1]);
    // The band the deltas skipped is colour 0.
    QImage image;
    ASSERT_TRUE(ReadPictureFile(files.back(), image, kGrey));
    EXPECT_EQ(image.pixel(10, 300 - 1 - 200), kPalette[0]);
    EXPECT_EQ(image.pixel(299, 300 - 1 - 100), kPalette[1]);
    EXPECT_EQ(image.pixel(0, 300 - 1 - 260), kPalette[2]);
}

// ImageMagick's RLE8 writer as the oracle: its whole files decode to the
// picture it was given.
TEST(RunLengthBmp, ImageMagickRunLengthFilesDecodeToTheirPicture) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    // Few colours and long runs, so the writer has something to compress.
    const QImage source = blocks(61, 37, 6);
    const QString file = dir.filePath(QStringLiteral("magick.bmp"));
    ASSERT_TRUE(convertWithImageMagick(source, file, {QStringLiteral("-type"), QStringLiteral("Palette"),
                                                      QStringLiteral("-compress"), QStringLiteral("RLE")},
                                       QStringLiteral("BMP3")));
    const QByteArray bytes = testsupport::ReadFile(file);
    ASSERT_TRUE(IsRunLengthBmp(bytes)) << "ImageMagick wrote no RLE8 file";
    const BmpPicture p = DecodeBmp(bytes);
    ASSERT_FALSE(p.image.isNull()) << p.problem.toStdString();
    EXPECT_EQ(maxComponentDifference(p.image, source), 0);
    QImage opened;
    ASSERT_TRUE(ReadPictureFile(file, opened, kGrey));
    EXPECT_EQ(opened, p.image);
}

// A TIFF cut inside its strips: the decoder would repeat the last whole row
// down to the bottom; refused instead, naming the file, on every road.
TEST(RunLengthBmp, TiffsCutInsideTheirStripsAreRefused) {
    const QImage source = pattern(120, 90);
    QTemporaryDir dir;
    const QString ppm = dir.filePath(QStringLiteral("source.ppm"));
    testsupport::WriteFile(ppm, ppmBytes(source));
    struct Writer {
        const char* name;
        const char* tool;
        QStringList args;   // the source and the target are added
    };
    const Writer writers[] = {
        {"gdal", "gdal_translate", {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GTiff"),
                                    QStringLiteral("-co"), QStringLiteral("BLOCKYSIZE=8")}},
        {"magick", "convert", {QStringLiteral("-define"), QStringLiteral("tiff:rows-per-strip=8")}},
    };
    int written = 0;
    for (const Writer& w : writers) {
        if (!testsupport::ToolAvailable(QLatin1String(w.tool))) continue;
        const QString whole = dir.filePath(QLatin1String(w.name) + QStringLiteral(".tif"));
        QByteArray output;
        ASSERT_EQ(testsupport::RunProgram(QLatin1String(w.tool), QStringList(w.args) << ppm << whole, &output), 0)
            << output.toStdString();
        ++written;
        const QByteArray bytes = testsupport::ReadFile(whole);
        EXPECT_EQ(PictureBytesCutShort(bytes), QString()) << w.name;
        QImage image;
        ASSERT_TRUE(ReadImageWithLibrary(whole, image)) << w.name;
        EXPECT_EQ(maxComponentDifference(image, source), 0) << w.name;
        for (const int percent : {30, 50, 60}) {
            const QString cut = dir.filePath(QStringLiteral("%1-cut-%2.tif").arg(QLatin1String(w.name)).arg(percent));
            testsupport::WriteFile(cut, bytes.left(bytes.size() * percent / 100));
            const std::string label = std::string(w.name) + " " + std::to_string(percent) + "%";
            // GDAL writes the directory before the strips: the cut leaves it
            // whole and only the strip check can tell.
            if (std::string(w.name) == "gdal") {
                EXPECT_NE(PictureBytesCutShort(bytes.left(bytes.size() * percent / 100)), QString()) << label;
            }
            QString error;
            QImage opened;
            EXPECT_FALSE(ReadPictureFile(cut, opened, kGrey, &error)) << label;
            EXPECT_TRUE(error.startsWith(cut + QStringLiteral(": "))) << label << " " << error.toStdString();
            PixelArray pixels;
            error.clear();
            EXPECT_FALSE(LoadImageToPixelsQuietly(cut, pixels, &error)) << label;
            EXPECT_TRUE(error.startsWith(cut + QStringLiteral(": "))) << label;
            error.clear();
            EXPECT_FALSE(ConvertTiffToJpeg(cut, dir.filePath(QStringLiteral("out.jpg")), &error)) << label;
            EXPECT_TRUE(error.startsWith(cut + QStringLiteral(": "))) << label;
        }
    }
    if (written == 0) GTEST_SKIP() << "neither gdal_translate nor convert is installed";
}
