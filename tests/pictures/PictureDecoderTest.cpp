// Pictures from outside are decoded in the decoder program, apart from the
// program: a decoder that crashes, runs out of time or memory, or answers
// another size than the header's is a refusal naming the file, the
// program's pictures stay as they were, and the next picture decodes.
#include "vltdecode/PictureDecoder.h"

#include "core/TaskControl.h"
#include "mainwindow/frmMain.h"
#include "pictures/frmPic.h"
#include "pictures/ImageLibrary.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureClipboard.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

using namespace pictures;

namespace {

QString testDecoder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vlt_test_decoder"); }

// Puts the test decoder in place, and the program's own back afterwards.
struct WithTestDecoder {
    WithTestDecoder() {
        SetPictureDecoderProgram(testDecoder());
        SetPictureDecoderTimeLimit(2);
    }
    ~WithTestDecoder() {
        SetPictureDecoderProgram(testsupport::ProgramDir() + QStringLiteral("/vltdecode"));
        SetPictureDecoderTimeLimit(0);
    }
};

QString writePicture(const QString& path, int width, int height, QRgb colour, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // TIFF through the image library: Qt reads and writes no TIFF here.
    const bool written = qstrcmp(format, "TIFF") == 0 ? SaveImageWithLibrary(image, path) : image.save(path, format);
    if (!written) ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

bool allPixels(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != (colour & 0xFFFFFFu)) return false;
    return true;
}

// Until the process has ended (a zombie, not yet waited for), at most 10 s.
bool waitUntilEnded(qint64 pid) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QByteArray stat = testsupport::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (stat.isEmpty() || (close > 0 && stat.mid(close + 2, 1) == "Z")) return true;
        QThread::msleep(10);
    }
    return false;
}

// Every road to a picture file's pixels (the library's, the loader's, the
// pixel array's) takes a failing decoder's answer as a refusal.
TEST(PictureDecoder, AFailingDecoderIsARefusalNamingTheFileAndWhy) {
    QTemporaryDir dir;
    const WithTestDecoder decoder;
    struct Case {
        const char* file;
        const char* format;
        QString reason;
    };
    const std::vector<Case> cases{
        {"crash.png", "PNG", QStringLiteral("it ended with a fault")},
        {"crash.bmp", "BMP", QStringLiteral("it ended with a fault")},
        {"crash.tif", "TIFF", QStringLiteral("it ended with a fault")},
        {"spin.png", "PNG", QStringLiteral("it took longer than 2 seconds")},
        {"spin.jpg", "JPEG", QStringLiteral("it took longer than 2 seconds")},
        {"exit.tif", "TIFF", QStringLiteral("it ended with exit code 3")},
        {"size.png", "PNG", QStringLiteral("it gave 16 x 16 pixels where the PNG header gives 40 x 30")},
        {"size.bmp", "BMP", QStringLiteral("it gave 16 x 16 pixels where the BMP header gives 40 x 30")},
        // Pixels the decoder could still cut under the program's map of them.
        {"unsealed.png", "PNG", QStringLiteral("it handed the pixels over in a memory file not sealed against resizing")},
        {"short.png", "PNG", QStringLiteral("it handed over 512 bytes of pixels for a picture of 16 x 16")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = writePicture(dir.filePath(QLatin1String(c.file)), 40, 30, qRgb(1, 2, 3), c.format);
        // A fault is the file's to the user: damaged, or of a form not read.
        const QString expected = c.reason == QLatin1String("it ended with a fault")
                                     ? QStringLiteral("the picture %1 is damaged or in a form the picture decoder cannot read (%2)").arg(path, c.reason)
                                     : QStringLiteral("the picture's decoder failed on %1 (%2)").arg(path, c.reason);
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(qRgb(9, 9, 9));
        QString error;
        EXPECT_FALSE(ReadPictureFile(path, image, QColor(128, 128, 128), &error));
        EXPECT_EQ(error, expected);
        EXPECT_EQ(image.size(), QSize(5, 5));
        EXPECT_TRUE(allPixels(image, qRgb(9, 9, 9)));
        PixelArray pixels;
        error.clear();
        EXPECT_FALSE(LoadImageToPixelsQuietly(path, pixels, &error));
        EXPECT_EQ(error, expected);
        EXPECT_EQ(pixels.width(), 0);
    }
}

// A decoder that takes memory without end is stopped by its address-space
// limit, far below what it asks for.
TEST(PictureDecoder, ADecoderTakingMemoryMeetsItsLimit) {
    QTemporaryDir dir;
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);   // filling its memory takes a while on a busy machine
    const QString path = writePicture(dir.filePath(QStringLiteral("grow.png")), 40, 30, qRgb(1, 2, 3), "PNG");
    QImage image;
    QString error;
    ASSERT_FALSE(ReadImageWithLibrary(path, image, &error));
    const QString prefix = path + QStringLiteral(": got ");
    ASSERT_TRUE(error.startsWith(prefix) && error.endsWith(QLatin1String(" MB"))) << error.toStdString();
    const qint64 got_MB = error.mid(prefix.size()).chopped(3).toLongLong();
    EXPECT_GT(got_MB, 100);   // it ran, and got memory
    EXPECT_LT(got_MB * 1'000'000, kDecoderAddressSpace);
}

// The program's own decoder: reused from picture to picture, started anew
// after one ended.
TEST(PictureDecoder, TheDecoderIsReusedAndStartedAnewAfterItEnded) {
    QTemporaryDir dir;
    const QString a = writePicture(dir.filePath(QStringLiteral("a.png")), 40, 30, qRgb(200, 10, 20), "PNG");
    const QString b = writePicture(dir.filePath(QStringLiteral("b.bmp")), 30, 20, qRgb(10, 200, 20), "BMP");
    QImage image;
    QString error;
    ASSERT_TRUE(ReadPictureFile(a, image, QColor(128, 128, 128), &error)) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_TRUE(allPixels(image, qRgb(200, 10, 20)));
    const qint64 first = PictureDecoderProcessId();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(ReadPictureFile(b, image, QColor(128, 128, 128), &error)) << error.toStdString();
    EXPECT_TRUE(allPixels(image, qRgb(10, 200, 20)));
    EXPECT_EQ(PictureDecoderProcessId(), first);
    // Ended from outside while idle: the next picture gets a fresh one.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(waitUntilEnded(first));
    ASSERT_TRUE(ReadPictureFile(a, image, QColor(128, 128, 128), &error)) << error.toStdString();
    EXPECT_TRUE(allPixels(image, qRgb(200, 10, 20)));
    EXPECT_NE(PictureDecoderProcessId(), first);
}

// --- The open road, with the program's windows --------------------------

class DecoderOpenRoad : public ::testing::Test {
protected:
    void SetUp() override {
        main = new frmMain();
        main->show();
        state().CurrentPicture = nullptr;
    }
    void TearDown() override {
        delete main;
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    frmMain* main = nullptr;
    testsupport::MessageCapture messages;
};

TEST_F(DecoderOpenRoad, AFailingDecoderLeavesTheOpenPicturesAsTheyWere) {
    const QString good = writePicture(dir.filePath(QStringLiteral("good.png")), 40, 30, qRgb(30, 60, 90), "PNG");
    frmPic* open = LoadPictureFile(good, 0);
    ASSERT_NE(open, nullptr);
    const QImage before = open->Picture1->persistentImage().copy();
    const std::size_t windows = PictureWindows().size();
    {
        const WithTestDecoder decoder;
        const QString crash = writePicture(dir.filePath(QStringLiteral("crash.png")), 40, 30, qRgb(1, 2, 3), "PNG");
        EXPECT_EQ(LoadPictureFile(crash, 0), nullptr);
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text.toStdString(),
                  (crash + QStringLiteral("\r\nThe picture crash.png is damaged or in a form the picture decoder cannot read (it ended with a fault)")).toStdString());
    }
    EXPECT_EQ(PictureWindows().size(), windows);
    EXPECT_EQ(state().CurrentPicture, open);
    EXPECT_EQ(open->Picture1->persistentImage(), before);
    // The next picture opens with the program's own decoder.
    const QString next = writePicture(dir.filePath(QStringLiteral("next.bmp")), 20, 10, qRgb(90, 60, 30), "BMP");
    frmPic* second = LoadPictureFile(next, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Picture1->persistentImage().size(), QSize(20, 10));
    EXPECT_TRUE(allPixels(second->Picture1->persistentImage(), qRgb(90, 60, 30)));
}

// Bytes on the clipboard that decode to no picture are named, and no
// window is made for them.
TEST_F(DecoderOpenRoad, ClipboardBytesThatAreNoPictureAreNamed) {
    // A TIFF offered as image/png: its header is read, the loader finds no PNG.
    QTemporaryDir tiffDir;
    const QString tiff = writePicture(tiffDir.filePath(QStringLiteral("t.tif")), 16, 16, qRgb(1, 2, 3), "TIFF");
    struct Case {
        QByteArray bytes;
        QString start;
    };
    QByteArray cutPng = testsupport::ReadFile(writePicture(dir.filePath(QStringLiteral("c.png")), 16, 16, qRgb(1, 2, 3), "PNG"));
    cutPng.chop(cutPng.size() / 2);
    const std::vector<Case> cases{
        {testsupport::ReadFile(tiff), QStringLiteral("The clipboard holds an image/png the program cannot read: ")},
        {QByteArray("not a picture at all"), QStringLiteral("The clipboard holds an image/png the program cannot read: ")},
        {cutPng, QStringLiteral("The clipboard holds an image/png the program cannot read: ")},
    };
    for (const Case& c : cases) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        const std::size_t windows = PictureWindows().size();
        const int number = state().NewPictureNumber;
        const std::size_t before = messages.messages().size();
        EXPECT_EQ(PasteAsNewPicture(), nullptr);
        EXPECT_EQ(PictureWindows().size(), windows);
        EXPECT_EQ(state().NewPictureNumber, number);
        ASSERT_EQ(messages.messages().size(), before + 1);
        EXPECT_TRUE(messages.messages().back().text.startsWith(c.start)) << messages.messages().back().text.toStdString();
    }
    // A whole PNG pastes.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"),
                  testsupport::ReadFile(writePicture(dir.filePath(QStringLiteral("p.png")), 24, 12, qRgb(5, 6, 7), "PNG")));
    QGuiApplication::clipboard()->setMimeData(data);
    frmPic* pasted = PasteAsNewPicture();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Picture1->persistentImage().size(), QSize(24, 12));
    EXPECT_TRUE(allPixels(pasted->Picture1->persistentImage(), qRgb(5, 6, 7)));
}

// A GIF on the clipboard is read as a GIF file is on the other roads: its
// first picture alone, at its own size. ImageMagick's GIF whose first
// frame of 120 x 80 lies at 50, 40 on a logical screen of 300 x 200 pastes
// at 120 x 80 with the pixels ImageMagick and Open picture give, not on the
// screen's background; one of 600 x 400 on a screen of 11000 x 10000 pastes
// at 600 x 400. A GIF whose first picture asks for 65535 x 65535 pixels is
// refused as before, and no window is made for it.
TEST_F(DecoderOpenRoad, AGifOnTheClipboardPastesItsFirstPictureAlone) {
    REQUIRE_TOOL("convert");
    const struct {
        const char* name;
        QSize size;
        const char* page;
    } cases[] = {
        {"offset_frame.gif", {120, 80}, "300x200+50+40"},
        {"large_screen.gif", {600, 400}, "11000x10000+0+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(picturetest::convertWithImageMagick(picturetest::pattern(c.size.width(), c.size.height()), path,
                                                        {QStringLiteral("-repage"), QLatin1String(c.page)}));
        const QImage magick = picturetest::readWithImageMagick(path);
        ASSERT_EQ(magick.size(), c.size);
        QImage opened;
        QString error;
        ASSERT_TRUE(ReadPictureFile(path, opened, QColor(255, 255, 0), &error)) << error.toStdString();
        ASSERT_EQ(opened.size(), c.size);

        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/gif"), testsupport::ReadFile(path));
        QGuiApplication::clipboard()->setMimeData(data);
        const std::size_t before = messages.messages().size();
        frmPic* pasted = PasteAsNewPicture();
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(messages.messages().size(), before);
        const QImage shown = pasted->Picture1->persistentImage();
        ASSERT_EQ(shown.size(), c.size);
        EXPECT_EQ(picturetest::maxComponentDifference(shown, magick), 0);
        EXPECT_EQ(picturetest::maxComponentDifference(shown, opened), 0);
    }

    // A screen of 10 x 10 without a colour table, a first picture of 65535 x
    // 65535 whose LZW data (2-bit codes) is a clear code and the end code.
    QByteArray bomb("GIF89a");
    bomb += QByteArray("\x0A\x00\x0A\x00\x00\x00\x00", 7);
    bomb += QByteArray("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00", 10);
    bomb += QByteArray("\x02\x01\x2C\x00\x3B", 5);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/gif"), bomb);
    QGuiApplication::clipboard()->setMimeData(data);
    const std::size_t windows = PictureWindows().size();
    const std::size_t before = messages.messages().size();
    EXPECT_EQ(PasteAsNewPicture(), nullptr);
    EXPECT_EQ(PictureWindows().size(), windows);
    ASSERT_EQ(messages.messages().size(), before + 1);
    EXPECT_EQ(messages.messages().back().text,
              QStringLiteral("The picture on the clipboard (image/gif): its GIF header asks for 65535 x 65535 pixels of 8 bits, "
                             "17180 MB at the 32 bits a pixel decoders hold; pictures of at most 100 million pixels and 800 MB "
                             "are opened"));
}

// --- The program answers while a picture decodes ------------------------

// Runs `onShown` from the event loop once the status line names the picture
// being decoded, and keeps every status text.
struct WhileDecoding {
    explicit WhileDecoding(const QString& shown, std::function<void()> onShown) {
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, &context,
                         [this, shown, onShown](const QString& text) {
                             statuses << text;
                             if (text != shown || seen) return;
                             seen = true;
                             // Queued: it runs only if the event loop does.
                             QTimer::singleShot(0, &context, [this, onShown] {
                                 ranInLoop = true;
                                 lockedDuring = TaskGoesOn();
                                 onShown();
                             });
                         });
    }
    QObject context;
    QStringList statuses;
    bool seen = false;
    bool ranInLoop = false;
    bool lockedDuring = false;
};

// Until the process has gone (ended and waited for), at most 10 s.
bool waitUntilGone(qint64 pid) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
        QThread::msleep(10);
    }
    return false;
}

TEST_F(DecoderOpenRoad, TheWindowAnswersWhileAPictureDecodesAndNamesIt) {
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);
    const QString slow = writePicture(dir.filePath(QStringLiteral("slow.png")), 16, 16, qRgb(1, 2, 3), "PNG");
    // The decoder answers once the program has run its events: the file it
    // waits for is made from the event loop.
    WhileDecoding watch(QStringLiteral("Decoding slow.png..."),
                        [&] { testsupport::WriteFile(slow + QStringLiteral(".go"), "go"); });
    frmPic* w = LoadPictureFile(slow, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(watch.ranInLoop);
    EXPECT_TRUE(watch.lockedDuring);   // a task: the menus down to Stop
    EXPECT_EQ(w->Picture1->persistentImage().size(), QSize(16, 16));
    // The task ended (the new window's own text may follow on the line).
    EXPECT_TRUE(watch.statuses.contains(TaskCompletedText())) << watch.statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_TRUE(messages.messages().empty());
}

// Stop ends the decoder at once; nothing is opened, nothing said but the
// status line's "Stopped by user.", and the next picture gets a fresh one.
TEST_F(DecoderOpenRoad, StopEndsTheDecoderAndLeavesEverythingAsItWas) {
    const QString good = writePicture(dir.filePath(QStringLiteral("good.png")), 40, 30, qRgb(30, 60, 90), "PNG");
    frmPic* open = LoadPictureFile(good, 0);
    ASSERT_NE(open, nullptr);
    const QImage before = open->Picture1->persistentImage().copy();
    const std::size_t windows = PictureWindows().size();
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);
    const QString busy = writePicture(dir.filePath(QStringLiteral("busy.png")), 40, 30, qRgb(1, 2, 3), "PNG");
    qint64 pid = 0;
    WhileDecoding watch(QStringLiteral("Decoding busy.png..."), [&] {
        pid = PictureDecoderProcessId();
        ASSERT_TRUE(main->runCommand(QStringLiteral("mnuStop")));
    });
    EXPECT_EQ(LoadPictureFile(busy, 0), nullptr);
    EXPECT_TRUE(watch.ranInLoop);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitUntilGone(pid));
    EXPECT_EQ(PictureDecoderProcessId(), 0);
    EXPECT_EQ(PictureWindows().size(), windows);
    EXPECT_EQ(state().CurrentPicture, open);
    EXPECT_EQ(open->Picture1->persistentImage(), before);
    // A fresh decoder for the next picture.
    const QString slow = writePicture(dir.filePath(QStringLiteral("slow.png")), 16, 16, qRgb(1, 2, 3), "PNG");
    testsupport::WriteFile(slow + QStringLiteral(".go"), "go");
    frmPic* next = LoadPictureFile(slow, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(PictureDecoderProcessId(), pid);
    EXPECT_GT(PictureDecoderProcessId(), 0);
}

// A file changed in place while the decoder reads it, its size kept and
// its modification time put back (by `touch -r` from a copy kept with `cp
// -p`, or by `cp -p` of a changed copy over it), is refused: its change
// time moved, and no call sets that back. Such a file was shown as if
// nothing had changed. A file left alone opens.
TEST_F(DecoderOpenRoad, AFileChangedWithItsTimePutBackIsRefused) {
    REQUIRE_TOOL("touch");
    REQUIRE_TOOL("cp");
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);
    // One byte in the middle, another value: the same size.
    auto flipped = [](const QString& path) {
        QByteArray bytes = testsupport::ReadFile(path);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        return bytes;
    };
    auto inPlace = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));   // neither cut nor replaced
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        bool refused;
    } cases[] = {
        {"slow_left_alone.png", [](const QString&) {}, false},
        {"slow_touch_r.png",
         [&](const QString& path) {
             const QString kept = path + QStringLiteral(".kept");
             ASSERT_EQ(testsupport::RunProgram(QStringLiteral("cp"), {QStringLiteral("-p"), path, kept}), 0);
             inPlace(path, flipped(path));
             ASSERT_EQ(testsupport::RunProgram(QStringLiteral("touch"), {QStringLiteral("-r"), kept, path}), 0);
         },
         true},
        {"slow_cp_p.png",
         [&](const QString& path) {
             const QString other = path + QStringLiteral(".other");
             testsupport::WriteFile(other, flipped(path));
             ASSERT_EQ(testsupport::RunProgram(QStringLiteral("touch"), {QStringLiteral("-r"), path, other}), 0);
             ASSERT_EQ(testsupport::RunProgram(QStringLiteral("cp"), {QStringLiteral("-p"), other, path}), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writePicture(dir.filePath(QLatin1String(c.name)), 16, 16, qRgb(1, 2, 3), "PNG");
        struct stat before {}, after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        WhileDecoding watch(QStringLiteral("Decoding %1...").arg(QLatin1String(c.name)), [&] {
            // The clock moves on between the look and the change, as it
            // does for any other program's.
            QThread::msleep(20);
            c.change(path);
            testsupport::WriteFile(path + QStringLiteral(".go"), "go");
        });
        const std::size_t said = messages.messages().size();
        frmPic* opened = LoadPictureFile(path, 0);
        ASSERT_TRUE(watch.ranInLoop);
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        // What the old look compared: all as it was.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (!c.refused) {
            EXPECT_NE(opened, nullptr);
            EXPECT_EQ(messages.messages().size(), said);
            continue;
        }
        EXPECT_EQ(opened, nullptr);
        ASSERT_EQ(messages.messages().size(), said + 1);
        EXPECT_EQ(messages.messages().back().text.toStdString(), (path + QStringLiteral("\r\nChanged while it was read")).toStdString());
    }
}

// A run-length coded BMP of 16 x 16 pixels in runs of one colour, with its
// end mark.
QByteArray runLengthBmp() {
    QByteArray codes;
    for (int row = 0; row < 16; ++row) codes += QByteArray("\x10\x01\x00\x00", 4);   // 16 of colour 1, end of row
    codes += QByteArray("\x00\x01", 2);
    QByteArray b(54 + 8, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, quint32(b.size() + codes.size()));
    put32(10, quint32(b.size()));
    put32(14, 40);
    put32(18, 16);
    put32(22, 16);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(8, b.data() + 28);
    put32(30, 1);   // RLE8
    put32(34, quint32(codes.size()));
    put32(46, 2);
    b[58] = char(200);   // colour 1 blue
    return b + codes;
}

// A run-length BMP is decoded by the decoder like every picture (it was
// decoded in the program, which held the window for 12 s on a large one):
// while it decodes the window runs, names it, and Stop ends it.
TEST_F(DecoderOpenRoad, ARunLengthBmpDecodesApartAndStopEndsIt) {
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);
    const QString busy = dir.filePath(QStringLiteral("busy.bmp"));
    testsupport::WriteFile(busy, runLengthBmp());
    const std::size_t windows = PictureWindows().size();
    WhileDecoding watch(QStringLiteral("Decoding busy.bmp..."), [&] { ASSERT_TRUE(main->runCommand(QStringLiteral("mnuStop"))); });
    EXPECT_EQ(LoadPictureFile(busy, 0), nullptr);
    EXPECT_TRUE(watch.ranInLoop);
    EXPECT_TRUE(watch.lockedDuring);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
    EXPECT_EQ(PictureWindows().size(), windows);
    // With the program's own decoder the same file opens, blue.
    SetPictureDecoderProgram(testsupport::ProgramDir() + QStringLiteral("/vltdecode"));
    frmPic* w = LoadPictureFile(busy, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(allPixels(w->Picture1->persistentImage(), qRgb(0, 0, 200)));
}

// After a decode that failed, the status line says why, never
// "Completed."; while it decoded no progress figure stood still (its
// progress is not known); the message names the path once.
TEST_F(DecoderOpenRoad, AFailedDecodeLeavesItsWordsAndNamesThePathOnce) {
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);
    // The test decoder answers 16 x 16 where the header says 40 x 30.
    const QString slow = writePicture(dir.filePath(QStringLiteral("slow.png")), 40, 30, qRgb(1, 2, 3), "PNG");
    QObject context;
    QString figure = QStringLiteral("none yet");
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::progressLabelChanged, &context,
                     [&figure](const QString& text) { figure = text; });
    QString figureWhileDecoding;
    WhileDecoding watch(QStringLiteral("Decoding slow.png..."), [&] {
        figureWhileDecoding = figure;
        testsupport::WriteFile(slow + QStringLiteral(".go"), "go");
    });
    EXPECT_EQ(LoadPictureFile(slow, 0), nullptr);
    EXPECT_TRUE(watch.ranInLoop);
    EXPECT_EQ(figureWhileDecoding, QString());
    const QString why = QStringLiteral("it gave 16 x 16 pixels where the PNG header gives 40 x 30");
    EXPECT_EQ(taskState().StatusText, QStringLiteral("the picture's decoder failed on %1 (%2)").arg(slow, why));
    EXPECT_FALSE(watch.statuses.contains(TaskCompletedText())) << watch.statuses.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text.toStdString(),
              (slow + QStringLiteral("\r\nThe picture's decoder failed on slow.png (%1)").arg(why)).toStdString());
    EXPECT_FALSE(TaskGoesOn());
}

// A decoder stopped from outside uses no processor time and answers
// nothing: after its idle limit it is ended and named.
TEST_F(DecoderOpenRoad, AStoppedDecoderIsEndedAfterItsIdleLimitAndNamed) {
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);
    SetPictureDecoderIdleLimit(2);
    const QString busy = writePicture(dir.filePath(QStringLiteral("busy.png")), 40, 30, qRgb(1, 2, 3), "PNG");
    qint64 pid = 0;
    WhileDecoding watch(QStringLiteral("Decoding busy.png..."), [&] {
        pid = PictureDecoderProcessId();
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    });
    EXPECT_EQ(LoadPictureFile(busy, 0), nullptr);
    SetPictureDecoderIdleLimit(0);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text.toStdString(),
              (busy + QStringLiteral("\r\nThe picture's decoder failed on busy.png (it answered nothing and used no processor time for 2 seconds)"))
                  .toStdString());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitUntilGone(pid));
    EXPECT_FALSE(TaskGoesOn());
}

// Inside a task already running (a merge reading its tiles) the decode
// yields within that task, and the task's Stop ends the decoder.
TEST(PictureDecoder, InsideATaskTheTasksStopEndsTheDecoder) {
    QTemporaryDir dir;
    const WithTestDecoder decoder;
    SetPictureDecoderTimeLimit(120);
    const QString busy = writePicture(dir.filePath(QStringLiteral("busy.png")), 40, 30, qRgb(1, 2, 3), "PNG");
    BeginTask(Task::MergePictures);
    qint64 pid = 0;
    WhileDecoding watch(QStringLiteral("Decoding busy.png..."), [&] {
        pid = PictureDecoderProcessId();
        StopTask();
    });
    PixelArray pixels;
    QString error;
    DecodeWatch ends;
    EXPECT_FALSE(LoadImageToPixelsQuietly(busy, pixels, &error));
    EXPECT_EQ(ends.end(), DecodeEnd::Stopped);
    EXPECT_EQ(pixels.width(), 0);
    EXPECT_FALSE(TaskGoesOn());   // the task's own loop ends it
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitUntilGone(pid));
    EndTask();
    EXPECT_EQ(taskState().StatusText, TaskStoppedText());
}

// A decoder that cannot be run is named for what it is.
TEST(PictureDecoder, ADecoderThatCannotRunIsNamedForWhatItIs) {
    QTemporaryDir dir;
    const QString picture = writePicture(dir.filePath(QStringLiteral("p.png")), 8, 8, qRgb(1, 2, 3), "PNG");
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(QFile::copy(testDecoder(), notExecutable));
    ASSERT_EQ(::chmod(QFile::encodeName(notExecutable).constData(), 0644), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString program;
        QString said;
    } cases[] = {
        {dir.filePath(QStringLiteral("none")), QStringLiteral("is missing")},
        {notExecutable, QStringLiteral("is not executable")},
        {folder, QStringLiteral("is a folder, not a program")},
    };
    const WithTestDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        SetPictureDecoderProgram(c.program);
        QImage image;
        QString error;
        DecodeWatch ends;
        EXPECT_FALSE(ReadImageWithLibrary(picture, image, &error));
        EXPECT_EQ(error, QStringLiteral("%1 cannot be decoded: the picture's decoder %2 %3").arg(picture, c.program, c.said));
        EXPECT_EQ(ends.end(), DecodeEnd::NoDecoder);
    }
}

// --- The decoder's log -----------------------------------------------------

// A grey TIFF of 8 x 8 stored pixels that also gives the private tags
// `unknown` (SHORT values), each of which libtiff warns of when it reads
// the file ("Unknown field with tag 65000 (0xfde8) encountered").
QByteArray tiffWithUnknownTags(const std::vector<quint16>& unknown) {
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    std::vector<Entry> entries{{256, 3, 8}, {257, 3, 8}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                               {273, 4, 0}, {277, 3, 1}, {278, 3, 8}, {279, 4, 64}};
    for (const quint16 tag : unknown) entries.push_back({tag, 3, 7});
    QByteArray b("II*\0", 4);
    auto put16 = [&b](quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&put16](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    put32(8);
    put16(quint16(entries.size()));
    const quint32 data = quint32(8 + 2 + 12 * entries.size() + 4);
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == 3) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.tag == 273 ? data : e.value);
        }
    }
    put32(0);
    return b + QByteArray(64, char(0x60));
}

// The child's side of the run below: decodes pictures, each with its
// program's decoders, in the cache folder the parent gave.
void decoderLogChecks(const QString& mode, const QString& dir) {
    if (mode == QLatin1String("cap")) SetPictureDecoderLogCap(2000);
    std::vector<QString> files;
    if (mode == QLatin1String("cap")) {
        // Forty different warnings a file, none heard twice.
        for (int f = 0; f < 10; ++f) {
            std::vector<quint16> tags;
            for (int t = 0; t < 40; ++t) tags.push_back(quint16(60000 + 40 * f + t));
            files.push_back(dir + QStringLiteral("/many%1.tif").arg(f));
            testsupport::WriteFile(files.back(), tiffWithUnknownTags(tags));
        }
    } else {
        // One warning, heard again with every file; and plain TIFFs, whose
        // reading gives the image library's look-ups of unknown tags.
        for (int f = 0; f < 6; ++f) {
            files.push_back(dir + QStringLiteral("/warned%1.tif").arg(f));
            testsupport::WriteFile(files.back(), tiffWithUnknownTags({65000}));
        }
        for (int f = 0; f < 10; ++f)
            files.push_back(writePicture(dir + QStringLiteral("/plain%1.tif").arg(f), 30, 20, qRgb(9, 8, 7), "TIFF"));
    }
    for (const QString& file : files) {
        QImage image;
        QString error;
        EXPECT_TRUE(ReadImageWithLibrary(file, image, &error)) << error.toStdString();
    }
    std::printf("log: %s\n", qPrintable(PictureDecoderLogPath()));
}

// Each run of the program writes its decoder's words into a log of its own,
// named by its process id: a second program no longer truncates the first
// one's, and the logs of runs that have ended are removed, not those of a
// run still going (it holds its lock), nor anything a link leads to. What a
// log holds is bounded: a warning heard before is counted, not written;
// the image library's look-ups of tags libtiff does not know (4.5 kB for
// every TIFF) are not written; and the file stops at its cap with a note.
// A cache folder that is a link is not followed: the words are lost.
TEST(PictureDecoderLog, EachRunHasABoundedLogOfItsOwn) {
    if (qEnvironmentVariableIsSet("VLT_DECODER_LOG_RUN")) {
        decoderLogChecks(qEnvironmentVariable("VLT_DECODER_LOG_RUN"), qEnvironmentVariable("VLT_DECODER_LOG_DIR"));
        return;
    }
    QTemporaryDir dir;
    // Runs this test in a child with the cache folder given; the log it used.
    auto run = [&dir](const QString& mode, const QString& cache) {
        const QString work = dir.filePath(QStringLiteral("work_") + mode);
        QDir().mkpath(work);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VLT_DECODER_LOG_RUN"), mode);
        env.insert(QStringLiteral("VLT_DECODER_LOG_DIR"), work);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PictureDecoderLog.EachRunHasABoundedLogOfItsOwn")});
        if (!child.waitForFinished(120000)) child.kill();
        child.waitForFinished(5000);
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("log: (\\S+)")).match(output);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString logs = cache + QStringLiteral("/Velatra");
    ASSERT_TRUE(QDir().mkpath(logs));
    // A run that ended, one still going (this test, holding its log's lock),
    // a link to a file that is no log, and the old shared log.
    const QString ended = logs + QStringLiteral("/vltdecode-999999999.log");
    testsupport::WriteFile(ended, "an ended run's words\n");
    const QString going = logs + QStringLiteral("/vltdecode-%1.log").arg(QCoreApplication::applicationPid());
    testsupport::WriteFile(going, "a running program's words\n");
    const int held = ::open(QFile::encodeName(going).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    testsupport::WriteFile(target, "not a log\n");
    const QString link = logs + QStringLiteral("/vltdecode-424242424.log");
    ASSERT_TRUE(QFile::link(target, link));

    const QString own = run(QStringLiteral("own"), cache);
    EXPECT_TRUE(own.startsWith(logs + QStringLiteral("/vltdecode-"))) << own.toStdString();
    EXPECT_NE(own, going);
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_EQ(testsupport::ReadFile(going), "a running program's words\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::ReadFile(target), "not a log\n");
    const QByteArray words = testsupport::ReadFile(own);
    EXPECT_EQ(words.count("Unknown field with tag 65000"), 1) << words.toStdString();
    EXPECT_EQ(words.count("messages heard before were counted, not written"), 5) << words.toStdString();
    EXPECT_FALSE(words.contains("TIFFFieldWithTag")) << words.toStdString();
    EXPECT_FALSE(words.contains("plain")) << words.toStdString();
    EXPECT_LT(words.size(), 2000) << words.toStdString();
    // A second run: its own log; the first run's, now ended, goes.
    const QString second = run(QStringLiteral("own"), cache);
    EXPECT_NE(second, own);
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_EQ(testsupport::ReadFile(going), "a running program's words\n");
    ::close(held);

    // The cap: the file stops there, with a note.
    const QString capped = run(QStringLiteral("cap"), cache);
    const QByteArray cappedWords = testsupport::ReadFile(capped);
    EXPECT_LE(cappedWords.size(), 2000 + 100);
    EXPECT_TRUE(cappedWords.endsWith("vltdecode: the log has reached its cap of 2000 bytes; later messages are left out\n"))
        << cappedWords.toStdString();

    // A cache folder that is a link is not followed.
    const QString linkedCache = dir.filePath(QStringLiteral("linked_cache"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(linkedCache));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, linkedCache + QStringLiteral("/Velatra")));
    run(QStringLiteral("own"), linkedCache);
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

// --- Damaged files through the open road, the program under a limit ------

// A valid 16 x 16 JPEG whose frame header says 16000 x 16000, behind "FF 00
// len" fill bytes and a frame header of 16 x 16 that the decoder takes for
// part of an APP1 segment: the header read here sees 16 x 16.
QByteArray fillBytesJpeg(const QString& dir) {
    QByteArray jpeg = testsupport::ReadFile(writePicture(dir + QStringLiteral("/small.jpg"), 16, 16, qRgb(40, 80, 120), "JPEG"));
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0) return {};
    qToBigEndian<quint16>(16000, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(16000, jpeg.data() + sof + 7);
    const QByteArray fakeFrame = QByteArray("\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    QByteArray hidden("\xFF\x00\x00\x06\xFF\xE1", 6);
    hidden += char(0);
    hidden += char(2 + fakeFrame.size());
    hidden += fakeFrame;
    return jpeg.left(2) + hidden + jpeg.mid(2);
}

// A TIFF naming its width and height twice: 16000 first, 100 last.
QByteArray twiceNamedTiff() {
    QByteArray b("II*\0", 4);
    auto u16 = [&b](quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&b, &u16](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    u32(8);
    struct Entry { quint16 tag, type; quint32 value; };
    const quint32 data = 8 + 2 + 11 * 12 + 4;
    const std::vector<Entry> entries{{256, 4, 16000}, {257, 4, 16000}, {256, 4, 100}, {257, 4, 100},
                                     {258, 3, 8},     {259, 3, 1},     {262, 3, 1},   {273, 4, data},
                                     {277, 3, 1},     {278, 4, 16000}, {279, 4, 10000}};
    u16(quint16(entries.size()));
    for (const Entry& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(1);
        if (e.type == 3) {
            u16(quint16(e.value));
            u16(0);
        } else {
            u32(e.value);
        }
    }
    u32(0);
    b.append(QByteArray(10000, char(0x40)));
    return b;
}

// Kilobytes of the process's largest resident size so far.
qint64 peakResident_kB() {
    const QByteArray status = testsupport::ReadFile(QStringLiteral("/proc/self/status"));
    const qsizetype at = status.indexOf("VmHWM:");
    if (at < 0) return -1;
    return status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLongLong();
}

// The program's side of the run below.
void damagedFilesChecks(const QString& dir) {
    testsupport::MessageCapture messages;
    auto* main = new frmMain();
    main->show();
    const QString whole = dir + QStringLiteral("/whole.psd");
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("300x200"),
                                                             QStringLiteral("-seed"), QStringLiteral("1"),
                                                             QStringLiteral("plasma:fractal"), QStringLiteral("-compress"),
                                                             QStringLiteral("RLE"), whole}),
              0);
    const QString kept = writePicture(dir + QStringLiteral("/kept.png"), 40, 30, qRgb(30, 60, 90), "PNG");
    frmPic* open = LoadPictureFile(kept, 0);
    ASSERT_NE(open, nullptr);
    const QImage keptPixels = open->Picture1->persistentImage().copy();
    const qint64 peakBefore = peakResident_kB();

    // Refused, whichever check finds them: named, and nothing opened.
    std::vector<QString> refused;
    testsupport::WriteFile(dir + QStringLiteral("/fill.jfif"), fillBytesJpeg(dir));
    refused.push_back(dir + QStringLiteral("/fill.jfif"));
    testsupport::WriteFile(dir + QStringLiteral("/twice.tif"), twiceNamedTiff());
    refused.push_back(dir + QStringLiteral("/twice.tif"));
    for (const QString& file : refused) {
        SCOPED_TRACE(file.toStdString());
        const std::size_t before = messages.messages().size();
        EXPECT_EQ(LoadPictureFile(file, 0), nullptr);
        ASSERT_EQ(messages.messages().size(), before + 1);
        EXPECT_TRUE(messages.messages().back().text.contains(file)) << messages.messages().back().text.toStdString();
    }
    // The PSD cut at points through its length: the library crashed on
    // most of them. Each is refused (as cut short, or by its decoder's
    // fault) or opened, and a refusal names the file; a crash in the decoder
    // itself is shown by the test decoder's cases above.
    const QByteArray psd = testsupport::ReadFile(whole);
    for (int percent = 10; percent <= 95; percent += 15) {
        const QString cut = dir + QStringLiteral("/cut%1.psd").arg(percent);
        testsupport::WriteFile(cut, psd.left(psd.size() * percent / 100));
        const std::size_t before = messages.messages().size();
        if (LoadPictureFile(cut, 0) != nullptr) continue;
        ASSERT_EQ(messages.messages().size(), before + 1);
        const QString text = messages.messages().back().text;
        EXPECT_TRUE(text.contains(cut)) << text.toStdString();
    }
    // The program's picture as it was, and the program answering: the whole
    // PSD opens.
    EXPECT_EQ(open->Picture1->persistentImage(), keptPixels);
    frmPic* psdWindow = LoadPictureFile(whole, 0);
    ASSERT_NE(psdWindow, nullptr);
    EXPECT_EQ(psdWindow->Picture1->persistentImage().size(), QSize(300, 200));
    // None of the decoders' gigabytes reached the program.
    EXPECT_LT(peakResident_kB() - peakBefore, 300'000);
    delete main;
    QApplication::processEvents();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The program runs as a child of this test, under an address-space limit of
// 3 GB that any of these files decoded in the program would pass (the
// address sanitizer reserves terabytes of address space: under it, the
// peak of resident memory is checked alone).
TEST(PictureDecoderRun, DamagedPicturesAreRefusedAndTheProgramAnswers) {
    REQUIRE_TOOL(QStringLiteral("convert"));
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("VLT_DECODER_RUN")) {
        damagedFilesChecks(qEnvironmentVariable("VLT_DECODER_RUN"));
        return;
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VLT_DECODER_RUN"), dir.path());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList self{QCoreApplication::applicationFilePath(),
                           QStringLiteral("--gtest_filter=PictureDecoderRun.DamagedPicturesAreRefusedAndTheProgramAnswers")};
    if (kAddressSanitizer) run.start(self.first(), self.mid(1));
    else run.start(QStringLiteral("prlimit"), QStringList{QStringLiteral("--as=3000000000"), QStringLiteral("--")} + self);
    const bool finished = run.waitForFinished(240000);
    if (!finished) {
        run.kill();
        run.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
