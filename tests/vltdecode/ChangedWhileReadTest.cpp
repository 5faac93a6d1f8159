// A picture file that another program shortens while the program reads it
// (a save that truncates before it writes, a failing USB stick) is refused,
// naming the file and why, by every reader that looks at it before a
// decoder does: the header check, the completeness check, the run-length
// BMP reader, and the picture windows' road through them. The program goes
// on, its pictures as they were.
#include "mainwindow/frmMain.h"
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/PixelArray.h"
#include "pictures/frmPic.h"
#include "platform/BlockFileReader.h"
#include "tests/support/TestSupport.h"
#include "tests/vltdecode/JpegFixtures.h"
#include "vltdecode/PictureCompleteness.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"
#include "vltdecode/BmpReader.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>

using namespace pictures;

namespace {

const QColor kGrey(128, 128, 128);

// A run-length coded 8-bit BMP of `width` x `height` in absolute runs of 250
// pixels (so its pixel data is as large as its picture), with its end mark.
QByteArray largeRleBmp(int width, int height) {
    QByteArray codes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 250) {
            const int run = std::min(250, width - x);
            codes += char(0);
            codes += char(run);
            for (int k = 0; k < run; ++k) codes += char((x + k + y) % 2);
            if (run % 2) codes += char(0);
        }
        codes += QByteArray("\x00\x00", 2);
    }
    codes += QByteArray("\x00\x01", 2);
    QByteArray b(54 + 8, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, quint32(b.size() + codes.size()));
    put32(10, quint32(b.size()));
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(8, b.data() + 28);
    put32(30, 1);
    put32(46, 2);
    b[60] = char(255);   // colour 1 red; colour 0 black
    return b + codes;
}

// Cuts the file to `keep` bytes when a read of it first reaches `from`, as
// another program rewriting it in place would.
class CutWhileRead {
public:
    CutWhileRead(const QString& path, qint64 from, qint64 keep) : m_cut(std::make_shared<bool>(false)) {
        platform::BlockFileReader::SetBlockReadHook([=, cut = m_cut](const QString& read, qint64 offset) {
            if (*cut || read != path || offset < from) return;
            *cut = true;
            ::truncate(QFile::encodeName(path).constData(), off_t(keep));
        });
    }
    ~CutWhileRead() { platform::BlockFileReader::SetBlockReadHook({}); }
    bool cut() const { return *m_cut; }

private:
    std::shared_ptr<bool> m_cut;
};

TEST(ChangedWhileRead, EachReaderRefusesAFileCutWhileItReadsIt) {
    QTemporaryDir dir;
    const QByteArray rle = largeRleBmp(2000, 1000);
    const QByteArray jpeg = jpegtest::plainGreyJpeg(4000, 4000, jpegtest::plainGreyCodedBytes(4000, 4000));
    struct Case {
        const char* name;
        QByteArray bytes;
        // The reader; its refusal, "" when it took the file.
        std::function<QString(const QString&)> read;
    };
    const std::vector<Case> cases{
        {"header.jpg", jpeg, [](const QString& path) { return PictureFileRefusal(path); }},
        {"whole.bmp", rle, [](const QString& path) { return PictureFileCutShort(path); }},
        {"run_length.bmp", rle,
         [](const QString& path) {
             QImage image(3, 3, QImage::Format_RGB32);
             image.fill(qRgb(1, 2, 3));
             QString error;
             const BmpRead read = ReadBmpFile(path, image, &error);
             // Refused, and the picture given as it was.
             EXPECT_EQ(read, BmpRead::Refused);
             EXPECT_EQ(image.size(), QSize(3, 3));
             EXPECT_EQ(image.pixel(1, 1), qRgb(1, 2, 3));
             return error;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        // The whole file is taken.
        if (QLatin1String(c.name) != QLatin1String("run_length.bmp")) {
            EXPECT_EQ(c.read(path), QString());
        }
        const CutWhileRead cut(path, c.bytes.size() * 3 / 4, c.bytes.size() / 3);
        EXPECT_EQ(c.read(path), path + QStringLiteral(": changed while it was read"));
        EXPECT_TRUE(cut.cut());
    }
}

// On the picture windows' road: the header is read whole, then the file is
// cut while the run-length reader reads it. No window, the current picture
// and the open ones as they were; the next picture opens.
TEST(ChangedWhileRead, OpeningAPictureCutWhileItIsReadChangesNothing) {
    QTemporaryDir dir;
    testsupport::MessageCapture messages;
    auto* main = new frmMain();
    main->show();
    const QString kept = dir.filePath(QStringLiteral("kept.bmp"));
    QImage keptImage(40, 30, QImage::Format_RGB32);
    keptImage.fill(qRgb(30, 60, 90));
    ASSERT_TRUE(keptImage.save(kept, "BMP"));
    frmPic* open = LoadPictureFile(kept, 0);
    ASSERT_NE(open, nullptr);
    const QImage before = open->Picture1->persistentImage().copy();
    const std::size_t windows = PictureWindows().size();

    const QString path = dir.filePath(QStringLiteral("big.bmp"));
    const QByteArray rle = largeRleBmp(2000, 1000);
    testsupport::WriteFile(path, rle);
    {
        // The header check reads the headers only; the run-length reader
        // reaches the last quarter.
        const CutWhileRead cut(path, rle.size() * 3 / 4, rle.size() / 3);
        EXPECT_EQ(LoadPictureFile(path, 0), nullptr);
        EXPECT_TRUE(cut.cut());
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, path + QStringLiteral("\r\nChanged while it was read"))
        << messages.messages()[0].text.toStdString();
    EXPECT_EQ(PictureWindows().size(), windows);
    EXPECT_EQ(state().CurrentPicture, open);
    EXPECT_EQ(open->Picture1->persistentImage(), before);

    // Written whole again, it opens.
    testsupport::WriteFile(path, rle);
    frmPic* reopened = LoadPictureFile(path, 0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Picture1->persistentImage().size(), QSize(2000, 1000));
    delete main;
    QApplication::processEvents();
}

// Every road to a picture file's pixels: the file cut while it is read is
// refused, naming it.
TEST(ChangedWhileRead, EveryRoadToPixelsRefusesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merge.bmp"));
    const QByteArray rle = largeRleBmp(1500, 800);
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        testsupport::WriteFile(path, rle);
        const CutWhileRead cut(path, rle.size() / 2, rle.size() / 4);
        QString error;
        bool read = true;
        QImage image;
        PixelArray pixels;
        if (road == 0) read = ReadPictureFile(path, image, kGrey, &error);
        if (road == 1) read = ReadImageWithLibrary(path, image, &error);
        if (road == 2) read = LoadImageToPixelsQuietly(path, pixels, &error);
        EXPECT_FALSE(read);
        EXPECT_TRUE(cut.cut());
        EXPECT_EQ(error, path + QStringLiteral(": changed while it was read"));
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(pixels.width(), 0);
    }
}

// Changes the file once the decoder has handed its picture back, before
// the program looks at the file again: as another program rewriting it in
// place while the decoder read it, or saving a new file over it.
class ChangeAfterDecoding {
public:
    enum Kind { Truncate, Replace };
    ChangeAfterDecoding(const QString& path, Kind kind, const QByteArray& other)
        : m_changed(std::make_shared<bool>(false)) {
        SetPictureDecodedHook([=, changed = m_changed](const QString& decoded) {
            if (*changed || decoded != path) return;
            *changed = true;
            if (kind == Truncate) {
                ::truncate(QFile::encodeName(path).constData(), off_t(other.size()));
            } else {
                // The same size as the file it replaces, and its time to the
                // millisecond: which file it is tells them apart.
                const QString fresh = path + QStringLiteral(".new");
                testsupport::WriteFile(fresh, other);
                QFile opened(fresh);
                if (opened.open(QIODevice::ReadWrite))
                    opened.setFileTime(QFileInfo(path).lastModified(), QFileDevice::FileModificationTime);
                opened.close();
                ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData());
            }
        });
    }
    ~ChangeAfterDecoding() { SetPictureDecodedHook({}); }
    bool changed() const { return *m_changed; }

private:
    std::shared_ptr<bool> m_changed;
};

// The decoder has read the whole file and handed a whole picture back; the
// file is cut, or another of the same size put in its place, before the
// program looks again. Every road refuses it, naming the file, and gives
// nothing: the pixels are no longer those of the file.
TEST(ChangedWhileRead, AFileChangedWhileTheDecoderReadItIsRefusedOnEveryRoad) {
    QTemporaryDir dir;
    QImage drawn(300, 200, QImage::Format_RGB32);
    drawn.fill(qRgb(10, 120, 200));
    QImage other = drawn.copy();
    other.fill(qRgb(250, 5, 5));
    struct Kind {
        const char* name;
        const char* format;   // the library's road (PNG) and the loader's (BMP)
    };
    const Kind kinds[] = {{"picture.png", "PNG"}, {"picture.bmp", "BMP"}};
    const char* roads[] = {"open", "library", "pixels"};
    for (const Kind& k : kinds) {
        for (const ChangeAfterDecoding::Kind change : {ChangeAfterDecoding::Truncate, ChangeAfterDecoding::Replace}) {
            for (const char* road : roads) {
                SCOPED_TRACE(std::string(k.name) + (change == ChangeAfterDecoding::Truncate ? " cut " : " replaced ") + road);
                const QString path = dir.filePath(QLatin1String(k.name));
                QFile::remove(path);
                ASSERT_TRUE(drawn.save(path, k.format));
                const QByteArray whole = testsupport::ReadFile(path);
                // The same size, another picture: the replacing file.
                QByteArray replacement = whole;
                replacement[replacement.size() - 1] = char(replacement.at(replacement.size() - 1) ^ 0x55);
                const ChangeAfterDecoding changer(path, change,
                                                  change == ChangeAfterDecoding::Truncate ? whole.left(whole.size() / 3) : replacement);
                QString error;
                QImage image;
                PixelArray pixels;
                bool read = true;
                if (qstrcmp(road, "open") == 0) read = ReadPictureFile(path, image, kGrey, &error);
                if (qstrcmp(road, "library") == 0) read = ReadImageWithLibrary(path, image, &error);
                if (qstrcmp(road, "pixels") == 0) read = LoadImageToPixelsQuietly(path, pixels, &error);
                EXPECT_TRUE(changer.changed());
                EXPECT_FALSE(read);
                EXPECT_EQ(error, path + QStringLiteral(": changed while it was read"));
                EXPECT_TRUE(image.isNull());
                EXPECT_EQ(pixels.width(), 0);
            }
        }
        // Left alone, the file opens.
        const QString path = dir.filePath(QLatin1String(k.name));
        QFile::remove(path);
        ASSERT_TRUE(drawn.save(path, k.format));
        QImage image;
        QString error;
        EXPECT_TRUE(ReadPictureFile(path, image, kGrey, &error)) << error.toStdString();
        EXPECT_EQ(image.size(), QSize(300, 200));
    }
}

// On the picture windows' road: nothing is shown, the path named once.
TEST(ChangedWhileRead, APictureChangedWhileTheDecoderReadItOpensNoWindow) {
    QTemporaryDir dir;
    testsupport::MessageCapture messages;
    auto* main = new frmMain();
    main->show();
    const std::size_t windows = PictureWindows().size();
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QImage drawn(400, 300, QImage::Format_RGB32);
    drawn.fill(qRgb(10, 120, 200));
    ASSERT_TRUE(drawn.save(path, "PNG"));
    {
        const ChangeAfterDecoding changer(path, ChangeAfterDecoding::Truncate, QByteArray(100, 'x'));
        EXPECT_EQ(LoadPictureFile(path, 0), nullptr);
        EXPECT_TRUE(changer.changed());
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, path + QStringLiteral("\r\nChanged while it was read"));
    EXPECT_EQ(PictureWindows().size(), windows);
    delete main;
    QApplication::processEvents();
}

} // namespace

