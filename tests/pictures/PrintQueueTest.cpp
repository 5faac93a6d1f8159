// Printing through a real print queue of the test's own: a private print
// server (cupsd with its own configuration, spool and logs, listening on a
// loopback port) with a PDF queue (printer-driver-cups-pdf). A queue that
// rejects jobs, a stopped queue and a server that went away are each named
// in one message with the status "Not printed."; an accepted job comes out
// of the queue as a PDF whose page pdftoppm shows.
//
// The PDF backend runs as root and reads its settings from /etc/cups only:
// the test adds a settings file of its own there (named after its process)
// that sends the queue's files to its temporary folder, and removes it.
#include "core/TaskControl.h"
#include "pictures/PictureBox.h"
#include "pictures/PrintPage.h"
#include "pictures/frmPic.h"
#include "pictures/frmPrint.h"
#include "tests/support/LoopbackPorts.h"
#include "tests/support/TestSupport.h"

#include <cups/cups.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>

using namespace pictures;

namespace {

const QString kSbin = QStringLiteral("/usr/sbin/");
const QString kPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kPdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString kQueue = QStringLiteral("VltPdf");
constexpr int kServerStart_ms = 10000;   // bounds, not waits: each loop ends as soon as it can
constexpr int kJobOut_ms = 30000;

bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// Runs `check` with the event loop turning until it holds or `bound_ms` pass.
template <class Check>
bool within(int bound_ms, Check check) {
    for (int waited = 0; waited < bound_ms; waited += 50) {
        QCoreApplication::processEvents();
        if (check()) return true;
        QThread::msleep(50);
    }
    return check();
}

// A print server with one PDF queue, all of it in a temporary folder.
class PrivatePrintServer {
public:
    ~PrivatePrintServer() { stop(); }

    // "" when the server runs with its queue, else why not.
    QString start() {
        if (!m_dir.isValid()) return QStringLiteral("no temporary folder");
        // The server's filters run as the user lp: the folders must be open to it.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(m_dir.path(), open);
        for (const char* sub : {"root/ppd", "spool/tmp", "cache", "state", "log", "out"}) {
            const QString path = m_dir.filePath(QLatin1String(sub));
            QDir().mkpath(path);
            QFile::setPermissions(path, open);
            QFile::setPermissions(QFileInfo(path).path(), open);
        }
        m_port = testsupport::ReserveLoopbackPort();
        const QString d = m_dir.path();
        if (!writeText(d + QStringLiteral("/root/cupsd.conf"),
                       QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nBrowsing Off\nWebInterface No\n"
                                      "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                      "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n"
                                      "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                      "  </Limit>\n</Policy>\n")
                           .arg(m_port)) ||
            !writeText(d + QStringLiteral("/root/cups-files.conf"),
                       QStringLiteral("ServerRoot %1/root\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                      "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                                      "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n")
                           .arg(d)))
            return QStringLiteral("the server's configuration cannot be written");
        m_instance = QStringLiteral("vlttest%1").arg(::getpid());

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(kSbin + QStringLiteral("cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"),
                                                         d + QStringLiteral("/root/cupsd.conf"), QStringLiteral("-s"),
                                                         d + QStringLiteral("/root/cups-files.conf")});
        if (!m_cupsd.waitForStarted(kServerStart_ms)) return QStringLiteral("cupsd does not start");
        const bool listening = within(kServerStart_ms, [this] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            return s.waitForConnected(200);
        });
        if (!listening) return QStringLiteral("cupsd does not listen: ") + QString::fromLocal8Bit(m_cupsd.readAll());
        // Everything this process asks the print system goes to this server.
        cupsSetServer(server().toLatin1().constData());
        return addQueue(kQueue, outFolder());
    }

    // A PDF queue `name` writing into `out`, with further lpadmin options.
    // "" when it was made, else why not.
    QString addQueue(const QString& name, const QString& out, const QStringList& options = {}) {
        const QString instance = m_instance + name;
        const QString config = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(instance);
        m_pdfConfigs << config;
        if (!writeText(config,
                       QStringLiteral("Out %1\nAnonDirName %1\nLog %2/log\n").arg(out, m_dir.path())))
            return QStringLiteral("%1 cannot be written").arg(config);
        QByteArray said;
        QStringList args{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("cups-pdf:/") + instance, QStringLiteral("-P"), kPdfDriver};
        args << options;
        if (admin(QStringLiteral("lpadmin"), args, &said) != 0)
            return QStringLiteral("lpadmin: ") + QString::fromLocal8Bit(said);
        return QString();
    }

    void stop() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(5000);
            }
        }
        for (const QString& config : std::as_const(m_pdfConfigs)) QFile::remove(config);
        m_pdfConfigs.clear();
        cupsSetServer(nullptr);
    }

    // One of the server's administration programs, aimed at this server.
    int admin(const QString& program, QStringList args, QByteArray* out = nullptr) {
        args.prepend(server());
        args.prepend(QStringLiteral("-h"));
        return testsupport::RunProgram(kSbin + program, args, out, 20000);
    }

    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString outFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    QString folder() const { return m_dir.path(); }
    QString log() const {
        QFile f(m_dir.filePath(QStringLiteral("log/error_log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(3000)) : QString();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    quint16 m_port = 0;
    QString m_instance;
    QStringList m_pdfConfigs;
};

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COUNTERPART(QFileInfo::exists(kSbin + QStringLiteral("cupsd")), QStringLiteral("cupsd (cups-daemon)"));
        REQUIRE_COUNTERPART(QFileInfo::exists(kSbin + QStringLiteral("lpadmin")), QStringLiteral("lpadmin (cups-client)"));
        REQUIRE_COUNTERPART(QFileInfo::exists(kPdfBackend) && QFileInfo::exists(kPdfDriver),
                            QStringLiteral("printer-driver-cups-pdf"));
        // The PDF backend runs only as root and reads its settings only from
        // /etc/cups.
        if (::geteuid() != 0) GTEST_SKIP() << "the PDF queue's backend runs only for root";
        const QString why = server.start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString() << "\n" << server.log().toStdString();
        // The page files of the system's printers land in a folder of the test's own.
        savedTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(pageFiles.path()));
        qputenv("TMPDIR", pageFiles.path().toLocal8Bit());
        saved = printerService();
        SetCurrentPrinterName(kQueue);
        window.Picture1->setPictureSize(300, 100);
        window.Picture1->image().fill(qRgb(220, 20, 20));
        window.filename = QStringLiteral("/maps/alps/valley.bmp");
        window.Source = QStringLiteral("north sheet");
    }
    void TearDown() override {
        taskState().statusHolds = 0;   // a job a failed test left followed holds nothing later
        printerService() = saved;
        server.stop();
        if (savedTmp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmp);
    }

    // The print dialog as the user drives it: the queue chosen, Print.
    void print(const QString& queue = kQueue) {
        frmPrint dialog(&window, nullptr);
        ASSERT_TRUE(dialog.hasPrinters());
        const int index = dialog.Combo1->findText(queue);
        ASSERT_GE(index, 0);
        dialog.Combo1->setCurrentIndex(index);
        dialog.show();
        dialog.Command1_Click();
    }

    // Lets the job be followed until the status line no longer says it is printing.
    bool printingEnds() {
        return within(kJobOut_ms, [] { return taskState().StatusText != QLatin1String("Printing..."); });
    }

    // The state the server gives the queue's most recent job, and its number.
    static ipp_jstate_t lastJobState(const QString& queue, int* id = nullptr) {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        ipp_jstate_t state = ipp_jstate_t(0);
        int newest = 0;
        for (int i = 0; i < count; ++i)
            if (jobs[i].id > newest) {
                newest = jobs[i].id;
                state = jobs[i].state;
            }
        cupsFreeJobs(count, jobs);
        if (id) *id = newest;
        return state;
    }

    // A queue that holds every job until it is released.
    QString addHoldingQueue() {
        const QString holding = QStringLiteral("VltHolding");
        const QString why = server.addQueue(holding, server.outFolder(),
                                            {QStringLiteral("-o"), QStringLiteral("job-hold-until-default=indefinite")});
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        return holding;
    }

    QStringList pdfsOut() const {
        return QDir(server.outFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

    PrivatePrintServer server;
    QTemporaryDir pageFiles;
    QByteArray savedTmp;
    PrinterService saved;
    frmPic window;
};

TEST_F(PrintQueue, ARejectingOrStoppedQueueIsNamedWithItsReasonAndNothingSaysDone) {
    struct Case {
        const char* name;
        const char* refuse;
        const char* restore;
        const char* reason;
        const char* given;   // the reason the administrator gave, "" for none
    };
    for (const Case c : {Case{"rejecting", "cupsreject", "cupsaccept", "does not accept jobs", ""},
                         Case{"rejecting with a reason", "cupsreject", "cupsaccept", "does not accept jobs",
                              "audit says no"},
                         Case{"stopped", "cupsdisable", "cupsenable", "is stopped", "paper jam in tray 2"}}) {
        SCOPED_TRACE(c.name);
        QStringList args{kQueue};
        if (*c.given) args = QStringList{QStringLiteral("-r"), QLatin1String(c.given), kQueue};
        ASSERT_EQ(server.admin(QLatin1String(c.refuse), args), 0);
        testsupport::MessageCapture messages;
        print();
        EXPECT_EQ(taskState().StatusText, QStringLiteral("Not printed."));
        ASSERT_EQ(messages.messages().size(), 1u);
        const QString text = messages.messages()[0].text;
        EXPECT_TRUE(text.contains(kQueue)) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.given))) << text.toStdString();
        ASSERT_EQ(server.admin(QLatin1String(c.restore), {kQueue}), 0);
    }
    // Nothing was queued: no page came out, and no page file was left behind.
    QThread::msleep(200);
    EXPECT_TRUE(pdfsOut().isEmpty());
    EXPECT_TRUE(QDir(pageFiles.path()).isEmpty());
}

// A queue whose backend cannot write (its output folder is a file) and that
// aborts the job on a backend error: the queue takes the job and drops it a
// moment later. The program follows the job and says so, in the print
// system's words, instead of "Done".
TEST_F(PrintQueue, AJobTheBackendFailsIsNotPrintedWithTheReason) {
    const QString blocked = server.folder() + QStringLiteral("/not-a-folder");
    ASSERT_TRUE(writeText(blocked, QStringLiteral("a file where the output folder should be")));
    const QString broken = QStringLiteral("VltBroken");
    const QString why = server.addQueue(broken, blocked + QStringLiteral("/out"),
                                        {QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    testsupport::MessageCapture messages;
    print(broken);
    // Handed over, not yet done: the window is free while the job is followed.
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Printing..."));
    EXPECT_TRUE(messages.messages().empty());
    ASSERT_TRUE(printingEnds()) << server.log().toStdString();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Not printed.")) << server.log().toStdString();
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(broken)) << text.toStdString();
    // The job's fate and the print system's reason for it: in words, each
    // followed by the print system's keyword.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("cancelled|aborted")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[a-z] \\([a-z]+(-[a-z]+)+\\)")))) << text.toStdString();
    const ipp_jstate_t state = lastJobState(broken);
    EXPECT_TRUE(state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED) << state;
}

// A job the queue holds is followed only so long; then it is left to the
// queue and the status line says where it stands, never "Done".
TEST_F(PrintQueue, AHeldJobIsLeftToTheQueueAfterTheBound) {
    const QString holding = addHoldingQueue();
    printerService().jobFollowing.poll_ms = 100;
    printerService().jobFollowing.bound_ms = 1500;
    testsupport::MessageCapture messages;
    print(holding);
    ASSERT_TRUE(printingEnds());
    const QString status = taskState().StatusText;
    EXPECT_TRUE(status.contains(holding) && status.contains(QStringLiteral("still in the queue"))) << status.toStdString();
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(lastJobState(holding), IPP_JSTATE_HELD);
}

// The printer list is the server's list at the time the dialog opens: an
// empty list (the server could not be reached) is not kept, and a queue
// added since is there.
TEST_F(PrintQueue, ThePrinterListIsReadAfreshEachTime) {
    const QString nowhere = QStringLiteral("127.0.0.1:%1").arg(testsupport::ReserveLoopbackPort());
    cupsSetServer(nowhere.toLatin1().constData());
    {
        // A server that cannot be reached is named as such.
        testsupport::MessageCapture messages;
        frmPrint dialog(&window, nullptr);
        EXPECT_FALSE(dialog.hasPrinters());
        ASSERT_EQ(messages.messages().size(), 1u);
        const QString text = messages.messages()[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("The print server ") + nowhere + QStringLiteral(" cannot be reached")))
            << text.toStdString();
    }
    cupsSetServer(server.server().toLatin1().constData());
    {
        frmPrint dialog(&window, nullptr);
        EXPECT_TRUE(dialog.hasPrinters());
        EXPECT_GE(dialog.Combo1->findText(kQueue), 0);
        EXPECT_LT(dialog.Combo1->findText(QStringLiteral("VltLater")), 0);
    }
    ASSERT_TRUE(server.addQueue(QStringLiteral("VltLater"), server.outFolder()).isEmpty());
    frmPrint dialog(&window, nullptr);
    EXPECT_GE(dialog.Combo1->findText(QStringLiteral("VltLater")), 0);
}

TEST_F(PrintQueue, AnAcceptedJobComesOutWithThePictureAcrossThePage) {
    REQUIRE_TOOL(QStringLiteral("pdftoppm"));
    REQUIRE_TOOL(QStringLiteral("pdfinfo"));
    testsupport::MessageCapture messages;
    print();
    // "Done" only once the queue finished the job: by then the page is out.
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Printing..."));
    ASSERT_TRUE(printingEnds()) << server.log().toStdString();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Done"));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(lastJobState(kQueue), IPP_JSTATE_COMPLETED);
    ASSERT_FALSE(pdfsOut().isEmpty()) << server.log().toStdString();
    const QString pdf = QDir(server.outFolder()).filePath(pdfsOut().front());
    EXPECT_TRUE(pdf.contains(QStringLiteral("valley"))) << pdf.toStdString();   // the job's title
    // The backend writes the file while the job ends: take it once whole.
    QByteArray info;
    ASSERT_TRUE(within(kJobOut_ms, [&] { return testsupport::RunProgram(QStringLiteral("pdfinfo"), {pdf}, &info) == 0; }));
    EXPECT_TRUE(QString::fromLatin1(info).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();
    const QString png = server.outFolder() + QStringLiteral("/page");
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf, png}),
              0);
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    if (const QString keep = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        page.save(QDir(keep).filePath(QStringLiteral("print-queue-page.png")));
    }
    // The red picture: three times as long as it is wide (the queue may
    // turn the landscape page onto its paper), taking the page's long way.
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80) red |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(red.isEmpty());
    const double longSide = std::max(red.width(), red.height()), shortSide = std::min(red.width(), red.height());
    EXPECT_NEAR(longSide / shortSide, 3.0, 0.15) << red.width() << " x " << red.height();
    const bool across = red.width() > red.height();
    EXPECT_GT(longSide, 0.8 * (across ? page.width() : page.height()))
        << red.width() << " x " << red.height() << " on " << page.width() << " x " << page.height();
    // The caption lines: ink right beside the picture (below it, or to its
    // side on a turned page), outside it.
    const QRect beside = red.adjusted(-30, -30, 30, 30);
    int ink = 0;
    for (int y = std::max(0, beside.top()); y <= std::min(page.height() - 1, beside.bottom()); ++y)
        for (int x = std::max(0, beside.left()); x <= std::min(page.width() - 1, beside.right()); ++x)
            if (!red.contains(x, y) && qGray(page.pixel(x, y)) < 128) ++ink;
    EXPECT_GT(ink, 20);
}

// While the queue holds the job, the picture window the dialog leaves
// active writes its own text: "Printing..." stays. Released, the job prints
// and the status line says "Done".
TEST_F(PrintQueue, PrintingStaysOnTheStatusLineWhileTheJobIsFollowed) {
    REQUIRE_TOOL(QStringLiteral("lp"));
    const QString holding = addHoldingQueue();
    printerService().jobFollowing.poll_ms = 100;
    testsupport::MessageCapture messages;
    print(holding);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Printing..."));
    QMdiArea area;
    area.show();
    auto* other = new frmPic;
    other->Source = QStringLiteral("south sheet");
    area.addSubWindow(other);
    bool activated = false;
    QObject::connect(other, &frmPic::activated, &area, [&activated] { activated = true; });
    other->show();
    area.setActiveSubWindow(other);
    ASSERT_TRUE(within(kServerStart_ms, [&activated] { return activated; }));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Printing..."));
    int id = 0;
    ASSERT_EQ(lastJobState(holding, &id), IPP_JSTATE_HELD);
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("lp"), {QStringLiteral("-h"), server.server(), QStringLiteral("-i"),
                                                             QString::number(id), QStringLiteral("-H"), QStringLiteral("resume")}),
              0);
    ASSERT_TRUE(printingEnds()) << server.log().toStdString();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Done"));
    EXPECT_TRUE(messages.messages().empty());
    // Once done, a window's own text shows again.
    SetStatusText(QStringLiteral("south sheet"));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("south sheet"));
}

// A job cancelled while the queue holds it: "Not printed." and the reason
// in words, the print system's keyword after it.
TEST_F(PrintQueue, ACancelledJobIsNamedInWords) {
    const QString holding = addHoldingQueue();
    printerService().jobFollowing.poll_ms = 100;
    testsupport::MessageCapture messages;
    print(holding);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Printing..."));
    int id = 0;
    ASSERT_EQ(lastJobState(holding, &id), IPP_JSTATE_HELD);
    ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, holding.toUtf8().constData(), id, 0), IPP_STATUS_OK)
        << cupsLastErrorString();
    ASSERT_TRUE(printingEnds()) << server.log().toStdString();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Not printed."));
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("job %1 was cancelled").arg(id))) << text.toStdString();
    // CUPS gives the keyword "processing-to-stop-point" (or one naming who
    // cancelled): words first, the keyword after them, never alone.
    const QRegularExpression wordsThenKeyword(QStringLiteral("cancelled: [a-z ]+ \\(([a-z]+(-[a-z]+)+)\\)"));
    const QRegularExpressionMatch match = wordsThenKeyword.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_EQ(text.count(match.captured(1)), 1) << text.toStdString();
}

TEST_F(PrintQueue, AServerThatWentAwayIsNamed) {
    frmPrint dialog(&window, nullptr);
    ASSERT_TRUE(dialog.hasPrinters());
    dialog.Combo1->setCurrentIndex(dialog.Combo1->findText(kQueue));
    dialog.show();
    server.stop();
    testsupport::MessageCapture messages;
    dialog.Command1_Click();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Not printed."));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(kQueue)) << messages.messages()[0].text.toStdString();
}

} // namespace
