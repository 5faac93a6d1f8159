#include "pictures/ImageLibrary.h"

#include "pictures/OpenPicture.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);

struct FormatCase {
    const char* name;
    const char* file;          // written by ImageMagick
    QStringList options;       // before the target
    int tolerance;             // largest component difference allowed
    bool usePattern;           // pixel pattern, else colour blocks (lossy formats)
    bool libraryReadsIt = true;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ReadsImageMagickPictures : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReadsImageMagickPictures, WithTheRightSizeAndPixels) {
    REQUIRE_TOOL("convert");
    const FormatCase& c = GetParam();
    QTemporaryDir dir;
    const QImage source = c.usePattern ? pattern(7, 5) : blocks(48, 32, 16);
    // A "WRITER:" prefix chooses ImageMagick's variant of the format.
    const QString file = QString::fromLatin1(c.file);
    const qsizetype colon = file.indexOf(QLatin1Char(':'));
    const QString written = dir.filePath(file.mid(colon + 1));
    ASSERT_TRUE(convertWithImageMagick(source, written, c.options, colon >= 0 ? file.left(colon) : QString()));

    // The opening road (plain types by the platform loader, the rest by the
    // library) and the library alone read the same picture.
    QImage opened;
    QString error;
    ASSERT_TRUE(ReadPictureFile(written, opened, kGrey, &error)) << error.toStdString();
    QImage library = opened;
    if (c.libraryReadsIt) {
        ASSERT_TRUE(ReadImageWithLibrary(written, library, &error)) << error.toStdString();
    }
    for (const QImage* image : {&opened, &library}) {
        ASSERT_EQ(image->size(), source.size());
        EXPECT_EQ(image->format(), QImage::Format_RGB32);
        EXPECT_LE(maxComponentDifference(*image, source), c.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadsImageMagickPictures,
    ::testing::Values(FormatCase{"bmp24", "BMP3:p.bmp", {}, 0, true},
                      // The image library knows no BMP with the 124-byte header; opening
                      // reads BMP files with the platform's loader.
                      FormatCase{"bmp_v5", "p2.bmp", {}, 0, true, false},
                      FormatCase{"png", "p.png", {}, 0, true},
                      FormatCase{"png_palette", "PNG8:p8.png", {}, 0, true},
                      FormatCase{"png_16_bits", "PNG48:p48.png", {}, 0, true},
                      FormatCase{"gif", "p.gif", {}, 0, true},
                      FormatCase{"tiff", "p.tif", {}, 0, true},
                      FormatCase{"tiff_16_bits", "p16.tiff", {"-depth", "16"}, 0, true},
                      FormatCase{"jpeg", "p.jpg", {"-quality", "95"}, 6, false},
                      FormatCase{"jpeg_long_extension", "p.jpeg", {"-quality", "95"}, 6, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageLibrary, GreyPicturesOpenAsGrey) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QString path = dir.filePath("grey.png");
    ASSERT_TRUE(convertWithImageMagick(pattern(6, 4), path, {"-colorspace", "Gray"}));
    QImage image;
    ASSERT_TRUE(ReadImageWithLibrary(path, image));
    ASSERT_EQ(image.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_EQ(qRed(p), qGreen(p));
            EXPECT_EQ(qGreen(p), qBlue(p));
        }
}

TEST(ImageLibrary, UnknownFileAnswersFalseWithoutAMessage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.png");
    testsupport::WriteFile(path, "these sixteen bytes are no picture at all");
    testsupport::MessageCapture messages;
    PictureBox box;
    QString error;
    EXPECT_FALSE(LoadPictureFromFile(&box, path, 0, 0, 0, 0, false, &error));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(ImageFileType(path), ImageFormat::Unknown);
}

TEST(ImageLibrary, TruncatedPictureIsRefusedNamingTheFile) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.png");
    ASSERT_TRUE(convertWithImageMagick(pattern(64, 64), path));
    QByteArray bytes = testsupport::ReadFile(path);
    testsupport::WriteFile(path, bytes.left(bytes.size() / 3));
    QImage image;
    QString error;
    EXPECT_FALSE(ReadImageWithLibrary(path, image, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

// An 8-bit PCX takes its colours from the palette at its end: whole, the
// picture opens in its colours; with the palette cut, anywhere, it is
// refused as cut short rather than shown grey.
TEST(ImageLibrary, APcxWhosePaletteIsCutIsRefused) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QImage source = blocks(40, 20, 5);   // 32 colours
    const QString path = dir.filePath("p.pcx");
    ASSERT_TRUE(convertWithImageMagick(source, path, {"-type", "Palette"}, QStringLiteral("PCX")));
    const QByteArray whole = testsupport::ReadFile(path);
    ASSERT_EQ(quint8(whole[3]), 8);    // bits a pixel
    ASSERT_EQ(quint8(whole[65]), 1);   // planes
    ASSERT_EQ(quint8(whole[whole.size() - 769]), 12);
    QImage image;
    QString error;
    ASSERT_TRUE(ReadPictureFile(path, image, kGrey, &error)) << error.toStdString();
    EXPECT_EQ(maxComponentDifference(image, source), 0);
    const QString cut = dir.filePath("cut.pcx");
    for (const int missing : {1, 300, 768, 769}) {
        SCOPED_TRACE(missing);
        testsupport::WriteFile(cut, whole.left(whole.size() - missing));
        EXPECT_FALSE(ReadPictureFile(cut, image, kGrey, &error));
        EXPECT_TRUE(error.startsWith(cut + QStringLiteral(": the file is cut short: the colour palette at its end")))
            << error.toStdString();
        PixelArray pixels;
        EXPECT_FALSE(LoadImageToPixelsQuietly(cut, pixels, &error));
    }
}

TEST(ImageLibrary, LoadsASubRectangleOrTheWholePicture) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QString path = dir.filePath("sub.png");
    const QImage source = pattern(9, 7);
    ASSERT_TRUE(convertWithImageMagick(source, path));

    PictureBox box;
    ASSERT_TRUE(LoadPictureFromFile(&box, path, 0, 0, 0, 0, false));
    EXPECT_EQ(box.ScaleWidth(), 9);
    EXPECT_EQ(box.ScaleHeight(), 7);
    EXPECT_EQ(maxComponentDifference(box.persistentImage(), source), 0);

    // (2, 3) to (5, 4): four columns, two rows, counted from the top.
    ASSERT_TRUE(LoadPictureFromFile(&box, path, 2, 3, 4, 2, false));
    ASSERT_EQ(box.ScaleWidth(), 4);
    ASSERT_EQ(box.ScaleHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(box.image().pixel(x, y), source.pixel(x + 2, y + 3));
}

TEST(ImageLibrary, VolatileLoadIsADrawingThatClsRemoves) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QString path = dir.filePath("v.tif");
    ASSERT_TRUE(convertWithImageMagick(pattern(5, 5), path));
    PictureBox box;
    box.setBackColor(Qt::white);
    ASSERT_TRUE(LoadPictureFromFile(&box, path, 0, 0, 0, 0, true));
    EXPECT_EQ(box.image().pixel(1, 1), patternPixel(1, 1));
    box.Cls();
    EXPECT_EQ(box.image().pixel(1, 1), qRgb(255, 255, 255));
}

// ----------------------------------------------------------------- saving

struct SaveCase {
    const char* file;
    const char* imageMagickFormat;
    bool exact;
};

TEST(ImageLibrary, SavesEachTypeChosenByItsExtensionInAnyLetterCase) {
    REQUIRE_TOOL("convert");
    const SaveCase cases[] = {
        {"a.gif", "GIF", true},   {"b.GIF", "GIF", true},   {"c.png", "PNG", true},
        {"d.Png", "PNG", true},   {"e.jpg", "JPEG", false}, {"f.jpeg", "JPEG", false},
        {"g.tif", "TIFF", true},  {"h.TIFF", "TIFF", true},
    };
    QTemporaryDir dir;
    PictureBox box;
    box.setPicture(pattern(11, 6));
    box.setPictureSize(11, 6);
    for (const SaveCase& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QString error;
        ASSERT_TRUE(SavePictureToFile(&box, path, false, &error)) << c.file << ": " << error.toStdString();
        QByteArray kind;
        testsupport::RunProgram("identify", {"-format", "%m %w %h", path}, &kind);
        EXPECT_EQ(kind.trimmed(), QByteArray(c.imageMagickFormat) + " 11 6") << c.file;
        if (c.exact) {
            QImage back;
            ASSERT_TRUE(ReadImageWithLibrary(path, back));
            EXPECT_EQ(maxComponentDifference(back, box.persistentImage()), 0) << c.file;
        }
    }
}

TEST(ImageLibrary, OtherExtensionsAreRefusedAtOnce) {
    QTemporaryDir dir;
    PictureBox box;
    testsupport::MessageCapture messages;
    for (const char* name : {"x.pcx", "x.bmp", "x.dat", "noextension"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(SavePictureToFile(&box, path, false)) << name;
        EXPECT_FALSE(QFile::exists(path)) << name;
    }
    EXPECT_TRUE(messages.messages().empty());
}

TEST(ImageLibrary, QuietSaveWritesTheDrawingsAndAUserSaveThePersistentPicture) {
    QTemporaryDir dir;
    PictureBox box;
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    box.setPicture(white);
    box.setPictureSize(8, 8);
    box.draw([](QPainter& p) { p.fillRect(0, 0, 4, 4, QColor(255, 0, 0)); });
    ASSERT_TRUE(SavePictureToFile(&box, dir.filePath("quiet.tif"), true));
    ASSERT_TRUE(SavePictureToFile(&box, dir.filePath("user.tif"), false));
    QImage quiet, user;
    ASSERT_TRUE(ReadImageWithLibrary(dir.filePath("quiet.tif"), quiet));
    ASSERT_TRUE(ReadImageWithLibrary(dir.filePath("user.tif"), user));
    EXPECT_EQ(quiet.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(user.pixel(1, 1), qRgb(255, 255, 255));
}

namespace {
// The chunks of a PNG file by type.
QByteArray pngChunk(const QByteArray& png, const char* type) {
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == type) return png.mid(at + 8, length);
        at += 12 + length;
    }
    return {};
}
} // namespace

TEST(ImageLibrary, PngHas256ColoursAndAnAlphaTableFromTheOptions) {
    QTemporaryDir dir;
    PictureBox box;
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(255, 255, 255));
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 16; ++y) picture.setPixel(x, y, qRgb(10 * x, 200, 30));
    picture.setPixel(15, 15, qRgb(254, 254, 255));
    box.setPicture(picture);
    box.setPictureSize(16, 16);

    struct OptionCase {
        std::uint8_t opacity;
        bool whiteTransparent;
        bool optimise;
    };
    for (const OptionCase& o : {OptionCase{255, true, false}, OptionCase{255, false, false},
                                OptionCase{128, true, true}}) {
        state().PngOpacity = o.opacity;
        state().PngWhiteTransparent = o.whiteTransparent;
        state().PngOptimizePalette = o.optimise;
        const QString path = dir.filePath(QStringLiteral("o%1%2%3.png").arg(o.opacity).arg(o.whiteTransparent).arg(o.optimise));
        ASSERT_TRUE(SavePictureToFile(&box, path, false));
        const QByteArray png = testsupport::ReadFile(path);
        const QByteArray header = pngChunk(png, "IHDR");
        ASSERT_EQ(header.size(), 13);
        EXPECT_EQ(int(header[8]), 8);   // bit depth
        EXPECT_EQ(int(header[9]), 3);   // palette colour
        const QByteArray palette = pngChunk(png, "PLTE");
        ASSERT_EQ(palette.size(), 3 * 256);
        const QByteArray alpha = pngChunk(png, "tRNS");
        // The writer may drop trailing entries of full opacity.
        bool sawWhite = false;
        for (int i = 0; i < 256; ++i) {
            const bool white = quint8(palette[3 * i]) >= 254 && quint8(palette[3 * i + 1]) >= 254 &&
                               quint8(palette[3 * i + 2]) >= 254;
            const int a = i < alpha.size() ? quint8(alpha[i]) : 255;
            const int expected = (o.whiteTransparent && white) ? 0 : o.opacity;
            EXPECT_EQ(a, expected) << "entry " << i;
            sawWhite = sawWhite || white;
        }
        EXPECT_TRUE(sawWhite);
    }
    state().PngOpacity = 255;
    state().PngWhiteTransparent = true;
    state().PngOptimizePalette = false;
}

TEST(ImageLibrary, JpegIsWrittenAtQuality75AndTiffAsThreeByteBands) {
    QTemporaryDir dir;
    PictureBox box;
    box.setPicture(blocks(64, 32, 16));
    box.setPictureSize(64, 32);
    ASSERT_TRUE(SavePictureToFile(&box, dir.filePath("q.jpg"), false));
    ASSERT_TRUE(SavePictureToFile(&box, dir.filePath("t.tif"), false));
    if (haveImageMagick()) {
        QByteArray quality;
        testsupport::RunProgram("identify", {"-format", "%Q", dir.filePath("q.jpg")}, &quality);
        EXPECT_EQ(quality.trimmed(), "75");
    }
    if (testsupport::ToolAvailable("gdalinfo")) {
        QByteArray info;
        ASSERT_EQ(testsupport::RunProgram("gdalinfo", {dir.filePath("t.tif")}, &info), 0);
        EXPECT_EQ(QString::fromUtf8(info).count(QStringLiteral("Type=Byte")), 3) << info.constData();
        EXPECT_FALSE(info.contains("Band 4"));
    }
}

TEST(ImageLibrary, SaveIntoAMissingFolderFailsNamingTheFile) {
    QTemporaryDir dir;
    PictureBox box;
    QString error;
    EXPECT_FALSE(SaveImageWithLibrary(pattern(4, 4), dir.filePath("no/such/x.png"), &error));
    EXPECT_TRUE(error.contains("x.png")) << error.toStdString();
}

TEST(ImageLibrary, ConvertsTiffTilesOfAnyDepthToJpeg) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QImage source = blocks(64, 48, 16);
    struct TiffCase {
        const char* name;
        QStringList options;
    };
    const TiffCase cases[] = {{"rgb8.tif", {}},
                              {"rgb16.tif", {"-depth", "16"}},
                              {"rgba.tif", {"-alpha", "set"}},
                              {"palette.tif", {"-type", "Palette"}}};
    for (const TiffCase& c : cases) {
        const QString tiff = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(convertWithImageMagick(source, tiff, c.options)) << c.name;
        const QString jpeg = tiff + QStringLiteral(".jpg");
        QString error;
        ASSERT_TRUE(ConvertTiffToJpeg(tiff, jpeg, &error)) << c.name << ": " << error.toStdString();
        QImage back;
        ASSERT_TRUE(ReadPictureFile(jpeg, back, kGrey));
        EXPECT_EQ(back.size(), source.size());
        EXPECT_LE(maxDifferenceAtBlockCentres(back, source, 16), 8) << c.name;
    }
    QString error;
    EXPECT_FALSE(ConvertTiffToJpeg(dir.filePath("none.tif"), dir.filePath("none.jpg"), &error));
    EXPECT_TRUE(error.contains("none.tif"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.jpg")));
}

TEST(ImageLibrary, PixelArrayHoldsBlueInTheLowestByteRowOneAtTheTop) {
    REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    const QString path = dir.filePath("two.png");
    QImage two(2, 2, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(0x12, 0x34, 0x56));
    two.setPixel(1, 0, qRgb(0xAB, 0xCD, 0xEF));
    two.setPixel(0, 1, qRgb(1, 2, 3));
    two.setPixel(1, 1, qRgb(4, 5, 6));
    ASSERT_TRUE(convertWithImageMagick(two, path));
    PixelArray pixels;
    ASSERT_TRUE(LoadImageToPixels(path, pixels));
    ASSERT_EQ(pixels.width(), 2);
    ASSERT_EQ(pixels.height(), 2);
    EXPECT_EQ(pixels(1, 1), 0x123456u);   // red highest, blue lowest
    EXPECT_EQ(pixels(2, 1), 0xABCDEFu);
    EXPECT_EQ(pixels(1, 2), 0x010203u);
    EXPECT_EQ(pixels(2, 2), 0x040506u);
}

TEST(ImageLibrary, UnreadablePixelFileSaysWhatIsWrongWithIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("junk.tif");
    testsupport::WriteFile(path, QByteArray(100, 'x'));
    testsupport::MessageCapture messages;
    PixelArray pixels;
    EXPECT_FALSE(LoadImageToPixels(path, pixels));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(path));
    EXPECT_NE(messages.messages()[0].text, ImageLibraryMissingText());
}

} // namespace
