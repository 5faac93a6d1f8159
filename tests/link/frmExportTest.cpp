// The export dialog and Edit > Copy / Edit > Export to... of the radio link
// window, offscreen: the record count typed, the proposed names, the path
// handed to a stand-in path viewer as one argument, a viewer that cannot
// start, the desktop opener, and the clipboard.
#include "LinkFixture.h"

#include "core/ComputationLibrary.h"
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "link/LinkLine.h"
#include "link/frmExport.h"
#include "link/frmLink.h"
#include "platform/ProgramFolder.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <optional>

using namespace linktest;

// Stands in for the desktop's opener of files.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

namespace {

class LinkExportWindow : public LinkTest {
protected:
    testsupport::MessageCapture messages;
    QString programFolder;

    void SetUp() override {
        LinkTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        programSettings() = ProgramSettings{};
        radiolink::linkWindowState() = radiolink::LinkWindowState{};
        radiolink::linkLineHooks().showLinkLine = [](std::int16_t, std::int16_t, QRgb) {};
        radiolink::linkLineHooks().hideLinkLine = [] {};
        programFolder = platform::ProgramFolder();
        // The tests move the program folder; the library stays the build's.
        complib::SetLibraryPath(programFolder + QStringLiteral("/libvltdlx32.so"));

        makeExactMap(101, 101, 100.0, [](int c, int) { return c; });
        placeOnExactMap(1, 20, 20, 20);
        placeOnExactMap(2, 35, 21, 35);
        network::NetworkState& s = network::state();
        s.units[1].name.set(QStringLiteral("Alpha"));
        s.units[2].name.set(QStringLiteral("Bravo"));
        s.nets[1].name.set(QStringLiteral("North"));
        network::SystemRecord& r = s.systems[1];
        r.name.set(QStringLiteral("Base"));
        join(1, 1);
        join(1, 2);
        s.NetworkModified = false;
    }

    void TearDown() override {
        if (frmLink* w = frmLink::current()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        radiolink::linkLineHooks() = {};
        platform::SetProgramFolder(programFolder);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        LinkTest::TearDown();
    }

    frmLink& open() {
        link().linkPair = radiolink::LinkPair{1, 2, 1};
        ShowRadioLinkWindow(nullptr);
        frmLink* w = frmLink::current();
        EXPECT_NE(w, nullptr);
        return *w;
    }

    // Answers the export dialog with destination `destination` (0..2) and
    // the save dialog with `path`, then runs Edit > Export to....
    void exportTo(frmLink& w, int destination, const QString& path) {
        testsupport::WhenModal<frmExport>([destination](frmExport* d) {
            d->Option1[std::size_t(destination)]->click();
            d->Command1->click();
        });
        testsupport::WhenModal<QFileDialog>([this, path](QFileDialog* d) {
            saveDialogTitles << d->windowTitle();
            d->selectFile(path);
            static_cast<QDialog*>(d)->accept();
        });
        w.menu1_Click(3);
    }

    // The titles of the save dialogs exportTo answered.
    QStringList saveDialogTitles;

    // A program folder holding a stand-in path viewer that writes the number
    // of its arguments and each argument on a line of args.txt.
    QString standInViewer() {
        const QString folder = dir.filePath(QStringLiteral("program folder"));
        QDir().mkpath(folder);
        QFile script(folder + QStringLiteral("/vlpatheng"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                     "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::SetProgramFolder(folder);
        return folder;
    }
};

// "Nb of records": the whole text as a number within 3..2000, halves to
// even, "." or "," as the point; any other text gives no count (the stored
// one stays), never its leading number or a clamped one.
TEST_F(LinkExportWindow, RecordCountOfTheTypedText) {
    constexpr int kNone = -1;
    const struct {
        const char* text;
        int count;
    } cases[] = {{"1", kNone},   {"5000", kNone},       {"158", 158}, {"157.5", kNone}, {"157,5", kNone},
                 {"abc", kNone}, {"12 records", kNone}, {"", kNone},  {"nan", kNone},   {"1e400", kNone}};
    for (const auto& c : cases) {
        const std::optional<std::int16_t> count = frmExport::RecordCountFromText(QLatin1String(c.text));
        EXPECT_EQ(count ? int(*count) : kNone, c.count) << c.text;
    }
}

// Loading shows the stored destination and the count; OK stores them, Esc
// changes nothing.
TEST_F(LinkExportWindow, TheDialogKeepsDestinationAndCount) {
    WriteSetting(QStringLiteral("pflExport"), QStringLiteral("1"));
    programSettings().link.ExportRecordCount = 0;
    {
        frmExport d(nullptr, 101);
        EXPECT_TRUE(d.Option1[1]->isChecked());
        EXPECT_EQ(d.Option2[0]->text(), QStringLiteral("Original (101)"));
        EXPECT_TRUE(d.Option2[0]->isChecked());
        EXPECT_FALSE(d.Text1->isEnabled());
        EXPECT_EQ(d.Text1->text(), QStringLiteral("101"));
        d.Option2[1]->click();
        EXPECT_TRUE(d.Text1->isEnabled());
        d.Text1->setText(QStringLiteral("158"));
        d.Option1[2]->click();
        EXPECT_EQ(ReadSetting(QStringLiteral("pflExport"), QString()), QStringLiteral("2"));
        d.Command1->click();
        EXPECT_EQ(d.destination(), frmExport::kGlobeViewer);
    }
    EXPECT_EQ(programSettings().link.ExportRecordCount, 158);
    {
        frmExport d(nullptr, 101);
        EXPECT_TRUE(d.Option2[1]->isChecked());
        EXPECT_EQ(d.Text1->text(), QStringLiteral("158"));
        d.Text1->setText(QStringLiteral("5"));
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.destination(), frmExport::kCancelled);
    }
    EXPECT_EQ(programSettings().link.ExportRecordCount, 158);
}

// Beside the coverage file the first free profileN; else the setting.
TEST_F(LinkExportWindow, ProposedNames) {
    const QString folder = dir.filePath(QStringLiteral("nets"));
    QDir().mkpath(folder);
    for (const char* name : {"profile0.txt", "profile1.kml"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ProposedExportName(folder + QStringLiteral("/net1.cov")), folder + QStringLiteral("/profile2.txt"));
    EXPECT_EQ(ProposedExportName(QString()), platform::ProgramFolder() + QStringLiteral("/profile.txt"));
    WriteSetting(QStringLiteral("profile"), QStringLiteral("/data/last.txt"));
    EXPECT_EQ(ProposedExportName(QString()), QStringLiteral("/data/last.txt"));
}

// The path viewer gets a path with blanks and ";" as its one argument.
TEST_F(LinkExportWindow, ThePathViewerGetsThePathAsOneArgument) {
    frmLink& w = open();
    const QString folder = standInViewer();
    const QString path = dir.filePath(QStringLiteral("my link; rm -rf $HOME & x.txt"));
    exportTo(w, 0, path);
    EXPECT_TRUE(messages.messages().empty()) << messages.messages().front().text.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(ProductLongTitle().toLatin1()));
    const QString args = folder + QStringLiteral("/args.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args), 20000);
    QFile written(args);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("1\n") + path + QLatin1Char('\n'));
    // The proposal is remembered, whatever was chosen.
    EXPECT_EQ(ReadSetting(QStringLiteral("profile"), QString()), platform::ProgramFolder() + QStringLiteral("/profile.txt"));
}

// A viewer that cannot start is named; the file is written all the same.
TEST_F(LinkExportWindow, AViewerThatCannotStartIsNamed) {
    frmLink& w = open();
    platform::SetProgramFolder(dir.filePath(QStringLiteral("empty")));
    const QString path = dir.filePath(QStringLiteral("p.txt"));
    exportTo(w, 0, path);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("vlpatheng")));
    EXPECT_TRUE(QFile::exists(path));
}

// Text editor and globe viewer: the desktop opens the file; a KML export
// for the globe viewer.
TEST_F(LinkExportWindow, TheDesktopOpensTextAndKml) {
    frmLink& w = open();
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    exportTo(w, 1, dir.filePath(QStringLiteral("a b.txt")));
    exportTo(w, 2, dir.filePath(QStringLiteral("a b.kml")));
    ASSERT_EQ(opened.urls.size(), 2);
    // The save dialog says what is saved, for text and KML alike.
    EXPECT_EQ(saveDialogTitles, QStringList({QStringLiteral("Save profile"), QStringLiteral("Save profile")}));
    EXPECT_EQ(opened.urls[0].toLocalFile(), dir.filePath(QStringLiteral("a b.txt")));
    EXPECT_EQ(opened.urls[1].toLocalFile(), dir.filePath(QStringLiteral("a b.kml")));
    QFile kml(dir.filePath(QStringLiteral("a b.kml")));
    ASSERT_TRUE(kml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kml.readAll().startsWith("\xEF\xBB\xBF<?xml"));
    EXPECT_TRUE(messages.messages().empty());
    // The link was computed again after the exports.
    EXPECT_GE(link().pathProfile.intervals(), 3);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// A write that fails says which file and why, and nothing is opened.
TEST_F(LinkExportWindow, AFailedWriteIsReportedAndOpensNothing) {
    frmLink& w = open();
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    // No file can be made in /proc, whoever runs the test.
    const QString path = QStringLiteral("/proc/velatra export.txt");
    exportTo(w, 1, path);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(path)) << messages.messages()[0].text.toStdString();
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Cancelling the dialog writes nothing; the same unit twice is refused.
TEST_F(LinkExportWindow, CancelAndNoValidData) {
    frmLink& w = open();
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    testsupport::WhenModal<frmExport>([](frmExport* d) { d->reject(); });
    w.menu1_Click(3);
    EXPECT_TRUE(messages.messages().empty());
    w.setUnitChoice(1, 0);   // the receiver becomes unit 1 as well
    testsupport::WhenModal<frmExport>([](frmExport* d) { d->Command1->click(); });
    w.menu1_Click(3);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("No valid data to export"));
    EXPECT_TRUE(opened.urls.isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// A link the window has no profile for is not exported with the ground of
// the link shown before: once a destination is chosen, Export to... says the
// window's own reason, for every destination and either record form, asks
// for no file and starts no viewer, editor or globe; the link shown before is
// forgotten, so that no other road takes its ground for this link's.
TEST_F(LinkExportWindow, ARefusedLinkIsNotExportedWithTheLastLinksGround) {
    // Charlie stands on cells the map holds no data for.
    placeOnExactMap(3, 60, 60, 60);
    network::state().units[3].name.set(QStringLiteral("Charlie"));
    join(1, 3);
    for (int c = 60; c <= 61; ++c)
        for (int r = 60; r <= 61; ++r) terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(c, r) = -32768;
    frmLink& w = open();
    w.menu2_Click(frmLink::kProfileView);
    ASSERT_TRUE(radiolink::ProfileIsOfLink(1, 2));
    ASSERT_TRUE(w.NoProfileReason.isEmpty());

    w.setUnitChoice(1, 2);   // the receiver becomes Charlie
    ASSERT_EQ(w.RxUnit, 3);
    w.menu2_Click(frmLink::kProfileView);
    const QString reason = QStringLiteral("No profile of this link, for want of ground at an end:\n"
                                          "Rx \"Charlie\": the map has no data there");
    EXPECT_EQ(w.NoProfileReason, reason);
    EXPECT_EQ(link().pathProfile.intervals(), 0);
    EXPECT_FALSE(radiolink::ProfileIsOfLink(1, 2));

    const QString viewerFolder = standInViewer();
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    for (const int destination : {0, 1, 2})
        for (const std::int32_t records : {0, 160}) {
            SCOPED_TRACE(std::to_string(destination) + " " + std::to_string(records));
            programSettings().link.ExportRecordCount = records;
            const std::size_t before = messages.messages().size();
            // Any window after the choice (a file dialog) is closed and named.
            std::optional<testsupport::CloseEveryModal> after;
            testsupport::WhenModal<frmExport>([destination, &after](frmExport* d) {
                d->Option1[std::size_t(destination)]->click();
                after.emplace();
                d->Command1->click();
            });
            w.menu1_Click(3);
            ASSERT_TRUE(after.has_value());
            EXPECT_TRUE(after->opened().isEmpty()) << after->opened().join(QLatin1Char(',')).toStdString();
            ASSERT_EQ(messages.messages().size(), before + 1);
            EXPECT_EQ(messages.messages().back().text, reason);
        }
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_FALSE(QFile::exists(viewerFolder + QStringLiteral("/args.txt")));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.txt"), QStringLiteral("*.kml")}, QDir::Files).isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // Back to Bravo: the link has its profile again.
    w.setUnitChoice(1, 1);
    ASSERT_EQ(w.RxUnit, 2);
    w.menu2_Click(frmLink::kProfileView);
    EXPECT_TRUE(w.NoProfileReason.isEmpty());
    EXPECT_TRUE(radiolink::ProfileIsOfLink(1, 2));

    // Charlie moved to Alpha's very place: the window refuses the pair, and
    // so does the export, with the same reason and no file asked for.
    network::state().units[3].latitude_deg = network::state().units[1].latitude_deg;
    network::state().units[3].longitude_deg = network::state().units[1].longitude_deg;
    w.setUnitChoice(1, 2);
    ASSERT_EQ(w.RxUnit, 3);
    const QString samePlace = QStringLiteral("No profile of this link: its two units stand at the same place.");
    EXPECT_EQ(w.NoProfileReason, samePlace);
    EXPECT_EQ(link().pathProfile.intervals(), 0);
    const std::size_t before = messages.messages().size();
    std::optional<testsupport::CloseEveryModal> after;
    testsupport::WhenModal<frmExport>([&after](frmExport* d) {
        d->Option1[0]->click();
        after.emplace();
        d->Command1->click();
    });
    w.menu1_Click(3);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->opened().isEmpty());
    ASSERT_EQ(messages.messages().size(), before + 1);
    EXPECT_EQ(messages.messages().back().text, samePlace);
}

// Copy: the profile picture and the four detail lines joined by CR LF.
TEST_F(LinkExportWindow, CopyPutsPictureAndDetails) {
    frmLink& w = open();
    w.menu1_Click(1);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const auto& lines = link().linkDetailLines;
    EXPECT_FALSE(lines[0].isEmpty());
    EXPECT_EQ(data->text(), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3]);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(image.size(), w.Picture1->image().size());
    EXPECT_EQ(image, w.Picture1->image().convertToFormat(image.format()));
}


// Copy as other programs see it: under a virtual X server, xclip reads the
// text and the picture (a PNG of the profile's size) from the clipboard.
// The test runs itself again under xvfb-run; that run owns the clipboard
// while it asks xclip.
TEST_F(LinkExportWindow, CopyReachesOtherProgramsUnderX) {
    REQUIRE_TOOL(QStringLiteral("xclip"));
    REQUIRE_TOOL(QStringLiteral("xvfb-run"));
    REQUIRE_TOOL(QStringLiteral("identify"));
    if (qEnvironmentVariableIsSet("VLT_X_CLIPBOARD_RUN")) {
        frmLink& w = open();
        w.menu1_Click(1);
        // Asks xclip while the event loop serves the clipboard.
        auto ask = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral("xclip"), args);
            while (!p.waitForFinished(10)) QCoreApplication::processEvents();
            return p.readAllStandardOutput();
        };
        const auto& lines = link().linkDetailLines;
        ASSERT_FALSE(lines[0].isEmpty());
        EXPECT_EQ(QString::fromUtf8(ask({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")})),
                  lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3]);
        const QByteArray png = ask({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                    QStringLiteral("image/png"), QStringLiteral("-o")});
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), QStringLiteral("-")});
        identify.write(png);
        identify.closeWriteChannel();
        ASSERT_TRUE(identify.waitForFinished(60000));
        EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()),
                  QStringLiteral("%1 %2").arg(w.Picture1->image().width()).arg(w.Picture1->image().height()));
        return;
    }
    const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
        QStringLiteral("LinkExportWindow.CopyReachesOtherProgramsUnderX"), "VLT_X_CLIPBOARD_RUN", dir.path(), 120000);
    EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
}

} // namespace

#include "frmExportTest.moc"
#include "terrain/RawCellReaders.h"
