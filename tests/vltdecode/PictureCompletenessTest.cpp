// Picture files cut short: found out before they are decoded, on every road
// a picture comes in by (the opening of a picture window, the image
// library's readers of tiles and merged pictures). Whole files, also with
// bytes after their end, still open.
#include "vltdecode/PictureCompleteness.h"

#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PixelArray.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pictures;
using namespace picturetest;

namespace {

const QColor kGrey(128, 128, 128);

// A 4 x 2 run-length coded 8-bit BMP: a row of 4, a row of 3 (the last
// pixel left to colour 0), then end of bitmap. A file whose runs set every
// pixel needs no end mark: the one pixel left unset here makes every cut,
// the last byte's too, a file cut short.
QByteArray rle8Bmp() {
    constexpr int kPalette = 2 * 4;
    const QByteArray runs = QByteArray::fromHex("0401" "0000" "0300" "0001");
    QByteArray b(54 + kPalette, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    auto put16 = [&b](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, quint32(b.size() + runs.size()));
    put32(10, quint32(b.size()));
    put32(14, 40);
    put32(18, 4);
    put32(22, 2);
    put16(26, 1);
    put16(28, 8);
    put32(30, 1);   // RLE8
    put32(34, quint32(runs.size()));
    put32(46, 2);   // colours used
    b[54 + 2] = char(0xFF);   // colour 0: red (blue, green, red, 0)
    b[58 + 0] = char(0xFF);   // colour 1: blue
    return b + runs;
}

struct Fixture {
    const char* name;
    const char* file;
};

class CutPictures : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        REQUIRE_TOOL("convert");
        // Written by ImageMagick, so that the check is not held against our own writer.
        m_whole = m_dir.filePath(QString::fromLatin1(GetParam().file));
        if (QString::fromLatin1(GetParam().file).endsWith(".rle.bmp")) {
            testsupport::WriteFile(m_whole, rle8Bmp());
        } else {
            // BMP in the 40-byte header layout: the image library reads no
            // other, whatever the length of the file.
            const bool bmp = m_whole.endsWith(QLatin1String(".bmp"));
            ASSERT_TRUE(convertWithImageMagick(blocks(96, 64, 16), m_whole, {},
                                               bmp ? QStringLiteral("BMP3") : QString()));
        }
        m_bytes = testsupport::ReadFile(m_whole);
        ASSERT_GT(m_bytes.size(), 40);
    }
    QTemporaryDir m_dir;
    QString m_whole;
    QByteArray m_bytes;
};

TEST_P(CutPictures, WholeFilesOpenAlsoWithBytesAfterTheirEnd) {
    EXPECT_EQ(PictureBytesCutShort(m_bytes), QString());
    const QString padded = m_dir.filePath(QStringLiteral("padded-") + QString::fromLatin1(GetParam().file));
    testsupport::WriteFile(padded, m_bytes + QByteArray(64, 'x'));
    for (const QString& file : {m_whole, padded}) {
        QImage image;
        QString error;
        EXPECT_TRUE(ReadPictureFile(file, image, kGrey, &error)) << error.toStdString();
        PixelArray pixels;
        EXPECT_TRUE(LoadImageToPixelsQuietly(file, pixels, &error)) << error.toStdString();
    }
}

// Cut at every tenth of its length and one byte short of it: refused, with a
// message naming the file, by the window's reader and the library's alike.
// A GIF cut inside its first picture's coded data is refused by the decoder
// program's walk of its codes, not by the check here; one that lacks only
// its trailer byte is whole, and opens.
TEST_P(CutPictures, CutFilesAreRefusedNamingTheFile) {
    const bool gif = QString::fromLatin1(GetParam().file).endsWith(QLatin1String(".gif"));
    std::vector<qsizetype> cuts;
    for (int tenth = 1; tenth <= 9; ++tenth) cuts.push_back(m_bytes.size() * tenth / 10);
    cuts.push_back(m_bytes.size() - 1);
    for (const qsizetype cut : cuts) {
        const QString file = m_dir.filePath(QStringLiteral("cut-%1-").arg(cut) + QString::fromLatin1(GetParam().file));
        testsupport::WriteFile(file, m_bytes.left(cut));
        if (gif && cut == m_bytes.size() - 1) {
            QImage image;
            QString error;
            EXPECT_TRUE(ReadPictureFile(file, image, kGrey, &error)) << error.toStdString();
            PixelArray pixels;
            EXPECT_TRUE(LoadImageToPixelsQuietly(file, pixels, &error)) << error.toStdString();
            continue;
        }
        if (!gif) {
            EXPECT_NE(PictureBytesCutShort(m_bytes.left(cut)), QString()) << cut;
        }
        QImage image;
        QString error;
        EXPECT_FALSE(ReadPictureFile(file, image, kGrey, &error)) << cut;
        EXPECT_TRUE(error.startsWith(file)) << cut << ": " << error.toStdString();
        PixelArray pixels;
        error.clear();
        EXPECT_FALSE(LoadImageToPixelsQuietly(file, pixels, &error)) << cut;
        EXPECT_TRUE(error.startsWith(file)) << cut << ": " << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CutPictures,
                         ::testing::Values(Fixture{"Bmp", "map.bmp"}, Fixture{"BmpRle8", "map.rle.bmp"},
                                           Fixture{"Jpeg", "map.jpg"}, Fixture{"Png", "map.png"},
                                           Fixture{"Gif", "map.gif"}, Fixture{"Pcx", "map.pcx"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureCompleteness, TheMessageSaysHowMuchOfABmpIsThere) {
    QImage image = blocks(100, 10, 5);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rows.bmp"));
    ASSERT_TRUE(image.save(file, "BMP"));
    QByteArray bytes = testsupport::ReadFile(file);
    const int bits = qFromLittleEndian<quint16>(bytes.constData() + 28);
    const qsizetype rowBytes = (100 * bits + 31) / 32 * 4;
    const qsizetype pixelsAt = qFromLittleEndian<quint32>(bytes.constData() + 10);
    testsupport::WriteFile(file, bytes.left(pixelsAt + 3 * rowBytes + 7));
    const QString cut = PictureFileCutShort(file);
    EXPECT_TRUE(cut.startsWith(file + QStringLiteral(": the file is cut short: "))) << cut.toStdString();
    EXPECT_TRUE(cut.contains(QStringLiteral("(3 of 10 rows)"))) << cut.toStdString();
}

// BMP headers whose sizes no file could meet: each is named (or left to the
// decoder, which refuses a depth no BMP has) without the sizes overflowing.
// The first is what a fuzzer found: 0x5000000 x 0x2000000 pixels of 0xe8e8 bits.
TEST(PictureCompleteness, BmpHeadersAskingForMoreThanAnyFileAreHandled) {
    const QByteArray found = QByteArray::fromHex(
        "424d4a00000000002d4d4200003e0000002800000005000000020000e8e80000000000000000020000000000"
        "0000008000000000ff00051200000005100110000001");
    EXPECT_EQ(PictureBytesCutShort(found), QString()) << "a depth of 59624 bits is no BMP";

    // A 40-byte header with the given size and depth, and a few pixel bytes.
    const auto bmp = [](std::int32_t width, std::int32_t height, std::uint16_t bits) {
        QByteArray b(54 + 8, '\0');
        b[0] = 'B';
        b[1] = 'M';
        qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
        qToLittleEndian<quint32>(54, b.data() + 10);
        qToLittleEndian<quint32>(40, b.data() + 14);
        qToLittleEndian<qint32>(width, b.data() + 18);
        qToLittleEndian<qint32>(height, b.data() + 22);
        qToLittleEndian<quint16>(1, b.data() + 26);
        qToLittleEndian<quint16>(bits, b.data() + 28);
        return b;
    };
    struct Case {
        std::int32_t width, height;
        std::uint16_t bits;
        const char* says;   // empty: left to the decoder
    };
    const Case cases[] = {
        {0x7fffffff, 0x7fffffff, 32, "more than any file holds"},
        {0x7fffffff, -0x7fffffff, 24, "more than any file holds"},
        {65536, 65536, 32, "the pixel rows end after 8 of"},
        {0x7fffffff, 0x7fffffff, 0xffff, ""},
        {1, 1, 24, ""},
    };
    for (const Case& c : cases) {
        const QString said = PictureBytesCutShort(bmp(c.width, c.height, c.bits));
        if (*c.says == '\0')
            EXPECT_EQ(said, QString()) << c.width << " x " << c.height << " x " << c.bits;
        else
            EXPECT_TRUE(said.contains(QLatin1String(c.says)))
                << c.width << " x " << c.height << " x " << c.bits << ": " << said.toStdString();
    }
}

// A BMP of 8 bits a pixel or fewer whose colour table (or a bit-field
// picture whose colour masks) the file ends inside: refused before a
// decoder takes the memory after the file as colours.
TEST(PictureCompleteness, ABmpCutInsideItsColourTableIsRefused) {
    // A 2 x 2 picture with a 40-byte header, `colours` colours used, and
    // `table` bytes of colour table and masks after the header, then its pixels.
    const auto bmp = [](std::uint16_t bits, std::uint32_t compression, std::uint32_t colours, int table) {
        const int rowBytes = (2 * bits + 31) / 32 * 4;
        QByteArray b(54 + table + 2 * rowBytes, '\x11');
        b[0] = 'B';
        b[1] = 'M';
        qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
        qToLittleEndian<quint32>(quint32(54 + table), b.data() + 10);
        qToLittleEndian<quint32>(40, b.data() + 14);
        qToLittleEndian<qint32>(2, b.data() + 18);
        qToLittleEndian<qint32>(2, b.data() + 22);
        qToLittleEndian<quint16>(1, b.data() + 26);
        qToLittleEndian<quint16>(bits, b.data() + 28);
        qToLittleEndian<quint32>(compression, b.data() + 30);
        qToLittleEndian<quint32>(colours, b.data() + 46);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    const Case cases[] = {
        {"8 bits, the whole table of 256", bmp(8, 0, 0, 1024), false},
        {"8 bits, 2 colours used and given", bmp(8, 0, 2, 8), false},
        {"8 bits, no colours used said, 2 given", bmp(8, 0, 0, 8).left(54 + 8), true},
        {"4 bits, the table cut", bmp(4, 0, 0, 64).left(54 + 40), true},
        {"1 bit, both colours", bmp(1, 0, 0, 8), false},
        {"24 bits, no table", bmp(24, 0, 0, 0), false},
        {"16-bit fields with their masks", bmp(16, 3, 0, 12), false},
        {"16-bit fields, the masks cut", bmp(16, 3, 0, 12).left(54 + 6), true},
    };
    for (const Case& c : cases) {
        const QString said = PictureBytesCutShort(c.bytes);
        EXPECT_EQ(!said.isEmpty(), c.refused) << c.name << ": " << said.toStdString();
    }
}

// What the picture fuzz harness found: a PCX of 9 x 7 pixels in three planes
// whose runs add up to enough bytes only when a run may cross the end of a
// row; the image library ends each run there, so its last rows came from
// memory the file never filled.
TEST(PictureCompleteness, APcxWhoseRowsRunShortIsRefused) {
    const QByteArray found = QByteArray::fromHex(
        "0a0501080000000008000600000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000003090000000000000000000000f7ff0000000000000000000000aa2b2ac52b"
        "2a2bc900c1d4c1d5c5d4c1d5002301000000000000000000000000000000f7ff00000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000c9ffc900c900c9d5c900000000000000000000000000"
        "f7ff0000000000000000000000aa2b2ac52b2a2bc900c1d4c1d5c5d4c1d5c1d4c900c900c9ff");
    EXPECT_TRUE(PictureBytesCutShort(found).contains(QStringLiteral("run-length coded rows end")))
        << PictureBytesCutShort(found).toStdString();
}

// Types the check does not know, and files that are not pictures, are left
// to the decoders.
TEST(PictureCompleteness, OtherBytesAreLeftToTheDecoder) {
    EXPECT_EQ(PictureBytesCutShort(QByteArray()), QString());
    EXPECT_EQ(PictureBytesCutShort("<html><body>No tile here</body></html>"), QString());
    EXPECT_EQ(PictureBytesCutShort("II*\0rest of a TIFF"), QString());
}

} // namespace

namespace {

QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// The CRC-32 of PNG chunks (ISO/IEC 15948, annex D), bit by bit.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + typed + be32(crc32(typed));
}

// A deflate (zlib) stream of `bytes`.
QByteArray zlibStream(const QByteArray& bytes) { return qCompress(bytes, 9).mid(4); }   // qCompress puts the size first

// A PNG of RGBA, 8 bits a sample, with one IDAT of `data`.
QByteArray png(quint32 width, quint32 height, const QByteArray& data) {
    QByteArray header = be32(width) + be32(height);
    header += char(8);
    header += char(6);
    header += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) + pngChunk("IEND", {});
}

// A little-endian grey TIFF of 8 bits a pixel, one strip of `strip` coded
// with `compression` (1 stored, 8 deflate, 32773 PackBits).
QByteArray tiff(quint32 width, quint32 height, quint16 compression, const QByteArray& strip) {
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, compression}, {262, 3, 1},
                             {273, 4, 0}, {277, 3, 1}, {278, 4, height}, {279, 4, quint32(strip.size())}};
    const int count = int(std::size(entries));
    const quint32 dataAt = 8 + 2 + 12 * count + 4;
    QByteArray b("II*\0", 4);
    QByteArray word(4, '\0');
    auto put16 = [&](quint16 v) {
        qToLittleEndian(v, word.data());
        b += word.left(2);
    };
    auto put32 = [&](quint32 v) {
        qToLittleEndian(v, word.data());
        b += word;
    };
    put32(8);
    put16(quint16(count));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == 3) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.tag == 273 ? dataAt : e.value);
        }
    }
    put32(0);
    return b + strip;
}

// The same as a BigTIFF: 64-bit counts and offsets, 20-byte entries.
QByteArray bigTiff(quint32 width, quint32 height, quint16 compression, const QByteArray& strip) {
    struct Entry {
        quint16 tag, type;
        quint64 value;
    };
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, compression}, {262, 3, 1},
                             {273, 16, 0}, {277, 3, 1}, {278, 4, height}, {279, 16, quint64(strip.size())}};
    const int count = int(std::size(entries));
    const quint64 dataAt = 16 + 8 + 20 * count + 8;
    QByteArray b("II+\0\x08\0\0\0", 8);
    QByteArray word(8, '\0');
    auto put = [&](quint64 v, int bytes) {
        qToLittleEndian(v, word.data());
        b += word.left(bytes);
    };
    put(16, 8);
    put(quint64(count), 8);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 8);
        put(e.tag == 273 ? dataAt : e.value, 8);
    }
    put(0, 8);
    return b + strip;
}

// TIFF's LZW (TIFF 6.0, section 13) coding each byte as a code of its own,
// packed from the highest bit: a clear code every 250 codes keeps them at
// 9 bits; the end code closes them.
QByteArray literalLzw(const QByteArray& bytes) {
    QByteArray out;
    quint32 bits = 0;
    int held = 0;
    auto put = [&](int code) {
        bits = (bits << 9) | quint32(code);
        held += 9;
        while (held >= 8) {
            out += char((bits >> (held - 8)) & 0xFF);
            held -= 8;
        }
    };
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        if (k % 250 == 0) put(256);
        put(quint8(bytes[k]));
    }
    put(257);
    if (held > 0) out += char((bits << (8 - held)) & 0xFF);
    return out;
}

} // namespace

// A small file whose header announces a large picture its data cannot fill
// is refused before any decoder allocates the picture (the decoders spent
// half a minute and 800 MB to show such a TIFF black), naming the file and
// the bytes; a whole picture of each kind opens. The refusal follows from
// the coding's largest ratio (deflate 1032 : 1, PackBits 64 : 1, stored
// 1 : 1; LZW's n codes at most 1 + 2 + ... + n bytes, 4096 a code once its
// table is full), so that a file that might hold its picture is never
// refused. A 195-byte LZW TIFF announcing 10000 x 10000 took the decoder to
// 800 MB before its data ran out.
TEST(PictureCompleteness, DataThatCannotFillItsPictureIsRefusedBeforeDecoding) {
    QTemporaryDir dir;
    const QByteArray thousandZeros(1000, '\0');
    const struct {
        const char* name;
        QByteArray bytes;
        const char* said;   // "" when the picture opens
    } cases[] = {
        {"deflate.tif", tiff(10000, 10000, 8, zlibStream(thousandZeros)),
         "data cannot fill its picture of 10000 x 10000 pixels (100000000 bytes)"},
        {"stored.tif", tiff(10000, 10000, 1, thousandZeros),
         "its 1000 bytes of uncompressed data cannot fill its picture of 10000 x 10000 pixels"},
        {"packbits.tif", tiff(10000, 100, 32773, QByteArray(1000, '\x81')), "bytes of PackBits data cannot fill"},
        {"lzw.tif", tiff(10000, 10000, 5, literalLzw(QByteArray(100, '\0'))),
         "its 115 bytes of LZW data cannot fill its picture of 10000 x 10000 pixels (100000000 bytes)"},
        {"lzw_bigtiff.tif", bigTiff(10000, 10000, 5, literalLzw(QByteArray(100, '\0'))),
         "its 115 bytes of LZW data cannot fill its picture of 10000 x 10000 pixels (100000000 bytes)"},
        {"deflate_bigtiff.tif", bigTiff(10000, 10000, 8, zlibStream(thousandZeros)), "bytes of deflate data cannot fill"},
        {"short_idat.png", png(10000, 10000, zlibStream(thousandZeros)), "bytes of deflate data cannot fill its picture"},
        // Whole pictures of the same kinds; a flat grey deflates near the
        // coding's limit and still opens.
        {"whole_deflate.tif", tiff(300, 200, 8, zlibStream(QByteArray(300 * 200, '\x40'))), ""},
        {"whole_stored.tif", tiff(300, 200, 1, QByteArray(300 * 200, '\x40')), ""},
        {"whole_lzw.tif", tiff(300, 200, 5, literalLzw(QByteArray(300 * 200, '\x40'))), ""},
        {"whole_lzw_bigtiff.tif", bigTiff(300, 200, 5, literalLzw(QByteArray(300 * 200, '\x40'))), ""},
        {"whole.png", png(300, 200, zlibStream(QByteArray(200 * (1 + 4 * 300), '\0'))), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        const QString said = QLatin1String(c.said);
        const QString found = PictureBytesCutShort(c.bytes);
        if (said.isEmpty()) EXPECT_EQ(found, QString());
        else EXPECT_TRUE(found.contains(said)) << found.toStdString();
        QImage image;
        QString error;
        PixelArray pixels;
        if (said.isEmpty()) {
            EXPECT_TRUE(ReadPictureFile(path, image, kGrey, &error)) << error.toStdString();
            EXPECT_TRUE(LoadImageToPixelsQuietly(path, pixels, &error)) << error.toStdString();
            EXPECT_EQ(image.size(), QSize(300, 200));
            continue;
        }
        EXPECT_FALSE(ReadPictureFile(path, image, kGrey, &error));
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": the file is cut short: its "))) << error.toStdString();
        EXPECT_TRUE(error.contains(said)) << error.toStdString();
        EXPECT_FALSE(LoadImageToPixelsQuietly(path, pixels, &error));
        EXPECT_EQ(pixels.width(), 0);
    }
}

// Data that could fill its picture but breaks off inside: the image
// library's TIFF reader reports it (libtiff's words) and leaves the rows
// black; the picture is refused with those words, naming the file.
TEST(PictureCompleteness, AnErrorTheTiffReaderReportsRefusesThePicture) {
    QTemporaryDir dir;
    // A deflate stream cut in half: enough bytes for the bound, not for the rows.
    QByteArray rows(300 * 200, '\0');
    for (int i = 0; i < rows.size(); ++i) rows[i] = char((i * 7919) >> 3);
    const QByteArray coded = zlibStream(rows);
    const QString path = dir.filePath(QStringLiteral("broken.tif"));
    testsupport::WriteFile(path, tiff(300, 200, 8, coded.left(coded.size() / 2)));
    EXPECT_EQ(PictureFileCutShort(path), QString());
    for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(road);
        QImage image;
        PixelArray pixels;
        QString error;
        const bool read = road == 0 ? ReadPictureFile(path, image, kGrey, &error) : LoadImageToPixelsQuietly(path, pixels, &error);
        EXPECT_FALSE(read);
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": the image library could not decode it: ZIPDecode: ")))
            << error.toStdString();
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(pixels.width(), 0);
    }
}

// A TIFF of two strips of a row, the first never written (at offset 0, as a
// sparse file leaves it) and the second cut a byte short: the bytes' checks
// name each fault, the file's message names both.
TEST(PictureCompleteness, ASparseTiffCutShortNamesBothFaults) {
    const QByteArray sparseCut = QByteArray::fromHex("49492A0008000000"
                                                     "0700"
                                                     "000103000100000002000000"   // width 2
                                                     "010103000100000002000000"   // height 2
                                                     "020103000100000008000000"   // 8 bits
                                                     "060103000100000001000000"   // black is zero
                                                     "110104000200000062000000"   // 2 strips, offsets at 98
                                                     "160103000100000001000000"   // 1 row a strip
                                                     "17010400020000006A000000"   // byte counts at 106
                                                     "00000000"
                                                     "0000000072000000"            // strip 1 absent, strip 2 at 114
                                                     "0200000002000000"
                                                     "10");
    const QString missing = QStringLiteral("1 of its 2 strips are missing: the file holds no data for them");
    const QString cut = QStringLiteral("the pixel blocks end after 1 of 2 bytes");
    EXPECT_EQ(PictureBytesMissingBlocks(sparseCut), missing);
    EXPECT_EQ(PictureBytesCutShort(sparseCut), cut);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse_cut.tif"));
    testsupport::WriteFile(path, sparseCut);
    EXPECT_EQ(PictureFileCutShort(path), path + QStringLiteral(": ") + missing + QStringLiteral(", and the file is cut short: ") + cut);
    // Whole, it is sparse only.
    testsupport::WriteFile(path, sparseCut + QByteArray::fromHex("20"));
    EXPECT_EQ(PictureFileCutShort(path), path + QStringLiteral(": ") + missing);
}
