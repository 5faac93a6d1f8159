// Copy and paste of pictures through the real system clipboard: the test
// runs itself again under a virtual X server (xvfb-run, Qt's xcb platform)
// and checks what xclip, as another program, reads and puts there.
#include "pictures/PictureClipboard.h"

#include "core/TaskControl.h"
#include "mainwindow/frmMain.h"
#include "pictures/frmPic.h"
#include "pictures/PictureClipboardText.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "tests/support/TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace pictures;

namespace {

// Reads the clipboard through xclip, as another program, while the event
// loop serves it. xclip waits without limit for the owner's answer; the test
// fails instead, after a deadline that only a fault reaches (a loaded machine
// stretches a start of xclip to seconds).
QByteArray xclipRead(const QStringList& args) {
    QStringList all{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    all += args;
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("xclip"), all);
    QDeadlineTimer deadline(60000);
    while (!p.waitForFinished(10)) {
        QCoreApplication::processEvents();
        if (p.state() == QProcess::NotRunning || deadline.hasExpired()) {
            const QString why = p.state() == QProcess::NotRunning ? p.errorString() : QStringLiteral("no answer in 60 s");
            p.kill();
            p.waitForFinished(1000);
            ADD_FAILURE() << "xclip " << all.join(QLatin1Char(' ')).toStdString() << ": " << why.toStdString()
                          << "; it said: " << p.readAllStandardError().toStdString();
            return {};
        }
    }
    return p.readAllStandardOutput();
}

// Puts something on the clipboard from another program: xclip, kept in the
// foreground (-quiet), owns the clipboard until something else takes it and
// then ends by itself. The test waits for what it offered to show on the
// clipboard, never for xclip to fork into the background: whether and when
// a backgrounding xclip's first half ends says nothing about the clipboard.
// What xclip offers comes from a file, never through its standard input (a
// pipe whose end had not reached xclip yet left it waiting for more).
class XclipOffers {
public:
    ~XclipOffers() {
        for (auto& offer : m_offers) {
            offer.process->kill();
            offer.process->waitForFinished(5000);
        }
    }

    void offer(const QStringList& args, const QByteArray& text = {}) {
        Offer offer;
        offer.process = std::make_unique<QProcess>();
        offer.text = std::make_unique<QTemporaryFile>();
        QStringList all{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
        all += args;
        if (!text.isNull()) {
            if (!offer.text->open() || offer.text->write(text) != text.size() || !offer.text->flush()) {
                ADD_FAILURE() << "cannot write the text for xclip";
                return;
            }
            all << offer.text->fileName();
        }
        offer.process->setStandardInputFile(QProcess::nullDevice());
        offer.process->start(QStringLiteral("xclip"), all);
        if (!offer.process->waitForStarted(60000))
            ADD_FAILURE() << "xclip " << all.join(QLatin1Char(' ')).toStdString()
                          << " did not start: " << offer.process->errorString().toStdString();
        m_offers.push_back(std::move(offer));
    }

    // What the last xclip said, for a failure's message.
    std::string lastWords() const {
        if (m_offers.empty()) return {};
        QProcess& p = *m_offers.back().process;
        return (p.state() == QProcess::NotRunning ? "it ended: " : "it runs: ") + p.readAllStandardError().toStdString();
    }

private:
    struct Offer {
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTemporaryFile> text;
    };
    std::vector<Offer> m_offers;
};

// Lets the events of the clipboard run.
void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Waits until the clipboard shows what another program put there: xclip
// takes the clipboard from a process of its own, a moment later (seconds on
// a loaded machine; the deadline is one only a fault reaches).
bool waitForClipboard(const std::function<bool(const QMimeData*)>& ready) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data && ready(data)) return true;
        QThread::msleep(20);
    }
    return false;
}

// Sees the X property changes of one window as they come in, before the
// platform handles them.
class PropertyChangeWatch : public QAbstractNativeEventFilter {
public:
    explicit PropertyChangeWatch(std::uint32_t window) : m_window(window) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        // An X event: its type in the first byte (the top bit marks a sent
        // one); a PropertyNotify (28) names its window in bytes 4 to 7.
        const auto* bytes = static_cast<const unsigned char*>(message);
        constexpr unsigned char kPropertyNotify = 28;
        std::uint32_t window = 0;
        std::memcpy(&window, bytes + 4, sizeof window);
        if ((bytes[0] & 0x7F) == kPropertyNotify && window == m_window) seen = true;
        return false;
    }
    bool seen = false;

private:
    std::uint32_t m_window;
};

// The platform takes the clipboard with the X server time of the last event
// it handled. After another program took the clipboard, that time can be
// older than the other program's claim (the platform may not have handled
// the news of it yet; a loaded machine makes that likely), and the server
// then refuses the claim ("Cannot set X11 selection owner"). A property
// changed on one of our windows comes back as an event stamped with the
// server's present time: once the platform has handled it, its next claim
// is younger than any made before.
void takeFreshXTime(QWidget* window) {
    PropertyChangeWatch watch(std::uint32_t(window->winId()));
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    static int changes = 0;
    window->setWindowTitle(QStringLiteral("Clipboard test %1").arg(++changes));
    QDeadlineTimer deadline(10000);
    while (!watch.seen && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The event handled to its end, past the filter.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    EXPECT_TRUE(watch.seen) << "no property change came back from the X server";
}

QString imageSize(const QString& dir, const QByteArray& png) {
    const QString path = dir + QStringLiteral("/clip.png");
    testsupport::WriteFile(path, png);
    QByteArray out;
    testsupport::RunProgram(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), path}, &out);
    return QString::fromLatin1(out).trimmed();
}

void clipboardChecks(const QString& dir) {
    XclipOffers offers;
    auto* main = new frmMain();
    main->show();
    frmPic* w = CreatePictureWindow();
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    w->Picture1->setAutoSize(true);
    w->Picture1->setPicture(image);
    w->Picture1->setAutoSize(false);
    w->Pictype = 1;
    w->lon1 = w->lon4 = -74;
    w->lon2 = w->lon3 = -73;
    w->lat1 = w->lat2 = 46;
    w->lat3 = w->lat4 = 45;
    w->Source = QStringLiteral("map1");
    w->show();
    QApplication::processEvents();

    // The whole picture.
    takeFreshXTime(main);
    CopyPicture(w);
    settle();
    EXPECT_EQ(QString::fromUtf8(xclipRead({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("text/plain")})),
              "-74.00000\t46.00000\t-73.00000\t46.00000\t-73.00000\t45.00000\t-74.00000\t45.00000\t1\tmap1\t");
    EXPECT_EQ(imageSize(dir, xclipRead({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("image/png")})),
              "400x200");

    // A selection of 100 x 50 at 10, 20.
    w->Shape2.setGeometry(10, 20, 100, 50);
    w->Shape2.setVisible(true);
    takeFreshXTime(main);
    CopyPicture(w);
    settle();
    EXPECT_FALSE(w->Shape2.Visible());
    const ClipboardPicture sel = ParseClipboardText(
        QString::fromUtf8(xclipRead({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("text/plain")})));
    EXPECT_EQ(sel.pictype, 2);
    EXPECT_EQ(sel.source, "Selection");
    // Single-precision corners written with five decimals.
    EXPECT_NEAR(sel.corners.lon[1], -74 + 109.0 / 399, 2e-5);
    EXPECT_NEAR(sel.corners.lat[2], 46 - 69.0 / 199, 2e-5);
    EXPECT_EQ(imageSize(dir, xclipRead({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("image/png")})),
              "100x50");

    // A PNG from another program pastes as a new, uncalibrated picture.
    QImage other(60, 40, QImage::Format_RGB32);
    other.fill(qRgb(200, 0, 0));
    const QString png = dir + QStringLiteral("/other.png");
    ASSERT_TRUE(other.save(png));
    offers.offer({QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i"), png});
    ASSERT_TRUE(waitForClipboard([](const QMimeData* d) { return d->hasImage() && !d->hasText(); }))
        << offers.lastWords();
    frmPic* pasted = PasteAsNewPicture();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Pictype, 2);
    EXPECT_EQ(pasted->Source, "Pasted picture");
    EXPECT_EQ(pasted->lon1, 0);
    EXPECT_EQ(pasted->lat3, 0);
    EXPECT_EQ(pasted->Picture1->ScaleWidth(), 60);
    EXPECT_EQ(pasted->Picture1->ScaleHeight(), 40);
    EXPECT_EQ(pasted->Picture1->image().pixel(5, 5) & 0xFFFFFF, 0xC80000u);

    // Text only: Paste does nothing.
    offers.offer({QStringLiteral("-i")}, "just words");
    ASSERT_TRUE(waitForClipboard([](const QMimeData* d) { return d->text() == "just words"; })) << offers.lastWords();
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    w->Pictype = 1;
    PastePicture(w);
    EXPECT_EQ(w->Pictype, 1);
    EXPECT_EQ(w->Source, "map1");

    // A copy made under a comma-decimal locale pastes calibrated.
    auto* data = new QMimeData;
    data->setImageData(other);
    data->setText(QStringLiteral("-74,50000\t46,00000\t-73,00000\t46,00000\t-73,00000\t45,25000\t-74,50000\t45,25000\t2\tKomma\t"));
    takeFreshXTime(main);
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(waitForClipboard([](const QMimeData* d) { return d->text().endsWith("Komma\t"); }));
    frmPic* comma = PasteAsNewPicture();
    ASSERT_NE(comma, nullptr);
    EXPECT_EQ(comma->lon1, -74.5f);
    EXPECT_EQ(comma->lat3, 45.25f);
    EXPECT_EQ(comma->Source, "Komma");

    // Copy without a picture window keeps what another program put there.
    offers.offer({QStringLiteral("-i")}, "earlier text");
    ASSERT_TRUE(waitForClipboard([](const QMimeData* d) { return d->text() == "earlier text"; }))
        << offers.lastWords();
    takeFreshXTime(main);
    CopyPicture(nullptr);
    CopyPicture(main);
    settle();
    EXPECT_EQ(QString::fromUtf8(xclipRead({QStringLiteral("-o")})), "earlier text");
    delete main;
    QApplication::processEvents();
}

TEST(PictureClipboard, CopyAndPasteThroughTheSystemClipboardUnderX) {
    REQUIRE_TOOL(QStringLiteral("xclip"));
    REQUIRE_TOOL(QStringLiteral("xvfb-run"));
    REQUIRE_TOOL(QStringLiteral("identify"));
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("VLT_X_CLIPBOARD_RUN")) {
        clipboardChecks(dir.path());
        return;
    }
    const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
        QStringLiteral("PictureClipboard.CopyAndPasteThroughTheSystemClipboardUnderX"), "VLT_X_CLIPBOARD_RUN",
        dir.path(), 120000);
    EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
}

} // namespace
