// The status line and the progress figure around a picture's decode, in the
// started program's main window: while a network's picture decodes inside
// the network's task, no figure and no bar stand still (how far a decoder
// has come is not known); a refused File > Open picture, a picture the
// start-up could not open and a refused paste leave their own words on the
// line, not what the start-up or an earlier task said ("Completed.").
#include "tests/app/ProgramRun.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/core/ModalDriver.h"

#include "mainwindow/StatusBar.h"
#include "network/NetworkFiles.h"
#include "pictures/PictureWindows.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>

using programrun::ProgramRun;
using testsupport::MessageCapture;

namespace {

QString testDecoder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vlt_test_decoder"); }

bool showsAFigure(const QString& label) { return QRegularExpression(QStringLiteral("\\d+%")).match(label).hasMatch(); }

QString writeNetworkWithPictures(const QString& netPath, const QStringList& pictureFiles) {
    network::NewNetwork(false);
    network::state().units[1].name.set(QStringLiteral("Ridge"));
    network::neighbours().networkPictureFiles = [pictureFiles] { return pictureFiles; };
    EXPECT_TRUE(network::SaveNetwork(netPath));
    network::neighbours().networkPictureFiles = nullptr;
    return netPath;
}

class DecodeStatus : public ProgramRun {
protected:
    void TearDown() override {
        pictures::SetPictureDecoderProgram(QString());
        pictures::SetPictureDecoderTimeLimit(0);
        ProgramRun::TearDown();
    }
    QObject context;
};

// The test decoder works on "slow.png" until the test, having looked at the
// status bar while "Decoding slow.png..." shows, lets it answer.
TEST_F(DecodeStatus, ANetworksPictureDecodesWithNoFigureStandingStill) {
    const QString slow = work.filePath(QStringLiteral("slow.png"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(slow, "PNG"));
    const QString net = writeNetworkWithPictures(work.filePath(QStringLiteral("ridge.net")), {slow});
    const QString plain = writeNetworkWithPictures(work.filePath(QStringLiteral("plain.net")), {});
    programrun::resetProgramState();
    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    ASSERT_EQ(network::state().ProjectFile, plain);
    pictures::SetPictureDecoderProgram(testDecoder());
    pictures::SetPictureDecoderTimeLimit(120);

    bool seen = false;
    QString labelWhileDecoding;
    bool barWhileDecoding = true;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::statusTextChanged, &context, [&](const QString& text) {
        if (text != QStringLiteral("Decoding slow.png...") || seen) return;
        seen = true;
        QTimer::singleShot(0, &context, [&] {
            labelWhileDecoding = MainForm()->statusPanel()->progressLabel();
            barWhileDecoding = MainForm()->statusPanel()->progressVisible();
            testsupport::WriteFile(slow + QStringLiteral(".go"), "go");
        });
    });
    testsupport::WhenModal<QFileDialog>([net](QFileDialog* d) { testsupport::AnswerFileDialog(d, net, 5000); });
    ASSERT_TRUE(MainForm()->runCommand(QStringLiteral("mnuFileOpenNet")));
    ASSERT_TRUE(seen) << "the status line never named the picture";
    EXPECT_FALSE(showsAFigure(labelWhileDecoding)) << "a progress figure stood: " << labelWhileDecoding.toStdString();
    EXPECT_FALSE(barWhileDecoding);
    EXPECT_EQ(pictures::PictureWindows().size(), 1u);
    EXPECT_TRUE(answers.messages().empty()) << answers.messages()[0].text.toStdString();
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_FALSE(MainForm()->statusPanel()->progressVisible());
    EXPECT_FALSE(showsAFigure(MainForm()->statusPanel()->progressLabel()));
}

// Refused by the program's own checks before any decoder (not a picture),
// and by the decoder program (a GIF whose coded data stops part way): the
// message names the file, and so does the status line.
TEST_F(DecodeStatus, ARefusedOpenPictureLeavesItsOwnWordOnTheStatusLine) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* said;   // a part of the status line
    } cases[] = {
        {"notes.png", "these are words, not a picture\n", "not a picture type"},
        // 8 x 8 of 4 colours whose codes end after 16 pixels.
        {"cut short.gif",
         QByteArray("\x47\x49\x46\x38\x39\x61\x08\x00\x08\x00\x81\x00\x00\x00\x00\x00"
                    "\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x2C\x00\x00\x00\x00\x08\x00"
                    "\x08\x00\x00\x02\x09\x44\x18\x51\xE3\x40\x84\x11\x35\x0E\x00\x3B",
                    48),
         "ends after 16 of its 64 pixels"},
    };
    programrun::resetProgramState();
    MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    ASSERT_EQ(taskState().StatusText, TaskCompletedText());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = work.filePath(QLatin1String(c.name));
        testsupport::WriteFile(path, c.bytes);
        const std::size_t before = answers.messages().size();
        SetStatusText(TaskCompletedText());
        testsupport::WhenModal<QFileDialog>([path](QFileDialog* d) { testsupport::AnswerFileDialog(d, path, 5000); });
        ASSERT_TRUE(MainForm()->runCommand(QStringLiteral("mnuFileOpenPic")));
        ASSERT_EQ(answers.messages().size(), before + 1);
        EXPECT_TRUE(answers.messages()[before].text.startsWith(path)) << answers.messages()[before].text.toStdString();
        EXPECT_TRUE(pictures::PictureWindows().empty());
        const QString line = MainForm()->statusPanel()->statusText();
        EXPECT_NE(line, TaskCompletedText());
        EXPECT_TRUE(line.startsWith(path + QStringLiteral(": "))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.said))) << line.toStdString();
    }
}

// A picture named on the command line that cannot be opened: its message
// names it, and once the start-up has ended the status line still says
// what became of it (the start-up's end once put "Completed." there).
TEST_F(DecodeStatus, APictureTheStartUpCouldNotOpenIsNamedOnTheStatusLineAfterIt) {
    const struct {
        const char* name;
        const char* bytes;   // nullptr: no such file
        const char* said;    // the status line after the path
    } cases[] = {
        {"gone.png", nullptr, ": File not found"},
        {"notes.png", "these are words, not a picture\n", ": not a picture type the image library knows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = work.filePath(QLatin1String(c.name));
        if (c.bytes) testsupport::WriteFile(path, c.bytes);
        programrun::resetProgramState();
        MessageCapture answers(6);   // Yes to the exit's question
        ASSERT_TRUE(Main(path));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.startsWith(path + QStringLiteral("\r\n")))
            << answers.messages()[0].text.toStdString();
        EXPECT_TRUE(pictures::PictureWindows().empty());
        QApplication::processEvents();
        EXPECT_EQ(MainForm()->statusPanel()->statusText(), path + QLatin1String(c.said));
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(TaskOpen());
        ASSERT_TRUE(closeProgram());
    }
}

// Edit > Paste as new picture of clipboard bytes that are no picture, and
// of a picture whose header asks for more than is opened: the message and
// the status line say why, the line in the message's words; what it said
// before ("Completed.") goes.
TEST_F(DecodeStatus, ARefusedPasteLeavesItsOwnWordOnTheStatusLine) {
    // A PNG of 100 000 x 100 000 pixels, as far as its header goes.
    QByteArray huge("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x02\x00\x00\x00", 29);
    huge += QByteArray(4, '\0');   // the header's check sum, which the size does not need
    const QString hugeRefused = pictures::PictureHeaderRefusal(pictures::ReadPictureHeader(huge));
    ASSERT_FALSE(hugeRefused.isEmpty()) << "the test's picture is not refused";
    const struct {
        const char* what;
        QByteArray bytes;
        QString said;
    } cases[] = {
        {"words", "these are words, not a picture\n",
         QStringLiteral("The clipboard holds an image/png the program cannot read: its bytes are of no picture type "
                        "read here")},
        {"a picture too large", huge, QStringLiteral("The picture on the clipboard (image/png): ") + hugeRefused},
    };
    programrun::resetProgramState();
    MessageCapture answers(1);
    ASSERT_TRUE(Main(QString()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        SetStatusText(TaskCompletedText());
        const std::size_t before = answers.messages().size();
        ASSERT_TRUE(MainForm()->runCommand(QStringLiteral("mnuEditPasteNew")));
        ASSERT_EQ(answers.messages().size(), before + 1);
        EXPECT_EQ(answers.messages()[before].text, c.said);
        EXPECT_TRUE(pictures::PictureWindows().empty());
        EXPECT_EQ(MainForm()->statusPanel()->statusText(), c.said);
        EXPECT_FALSE(TaskGoesOn());
    }
    QGuiApplication::clipboard()->clear();
}

} // namespace
