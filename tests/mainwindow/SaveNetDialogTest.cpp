// The save-before-continuing dialog: its rows and ticks, what "Yes" writes
// and asks, and what "No", "Cancel", Escape and Enter report.
#include "tests/mainwindow/FileCommandsFixture.h"

#include "mainwindow/frmSaveNet.h"
#include "network/BinaryNetworkFile.h"
#include "network/SaveBeforeContinuing.h"
#include "network/frmCSV.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using testsupport::MessageCapture;

namespace {

// Rows come in a fixed order: the network is row 0, the map row 1, and pictures follow from row 2.
QStringList rowTexts(const frmSaveNet& d) {
    QStringList texts;
    for (int i = 0; i < d.List1->count(); ++i) texts << d.List1->item(i)->text();
    return texts;
}

QList<bool> ticks(const frmSaveNet& d) {
    QList<bool> t;
    for (int i = 0; i < d.List1->count(); ++i) t << (d.List1->item(i)->checkState() == Qt::Checked);
    return t;
}

using SaveNetDialog = FileCommandsTest;

TEST_F(SaveNetDialog, AnExistingNetworkAndAnUnchangedMapTickOnlyTheNetwork) {
    const QString net = saveNetworkAs("hills.net");
    ASSERT_TRUE(terrain::SaveMapFile(work.filePath("hills.map")));
    NoteWorkFile(work.filePath("hills.map"));
    // A map name without a folder is looked for beside the network file. It is found there, which
    // is why its row starts unticked.
    network::CurrentMapFile() = "hills.map";
    const QByteArray before = testsupport::ReadFile(net);
    // The change makes the newly written file differ from the bytes read before. Without it the
    // last check could not tell a rewrite from no write at all.
    network::state().units[2].name.set(QStringLiteral("New name"));

    frmSaveNet dialog(main);
    EXPECT_EQ(dialog.windowTitle(), "Save Networks");
    EXPECT_EQ(rowTexts(dialog), (QStringList{"hills.net", "hills.map"}));
    EXPECT_EQ(ticks(dialog), (QList<bool>{true, false}));
    EXPECT_EQ(dialog.Label1->text(), "Save the following files related to hills.net");
    EXPECT_EQ(dialog.List1->currentRow(), -1);

    dialog.Command1->click();   // no file dialog: the file holds this network
    EXPECT_TRUE(dialog.goOn());
    EXPECT_NE(testsupport::ReadFile(net), before);
}

TEST_F(SaveNetDialog, ANewNetworkAsksForItsNameWithTheBinaryTypeFirst) {
    network::state().ProjectFile = "default.net";
    frmSaveNet dialog(main);
    QStringList filters;
    QString initial;
    const QString chosen = work.filePath("club.net");
    // The answer is arranged before the click because a modal file dialog holds up click() until
    // it is closed. The filters and the initial name are filled in meanwhile and checked
    // afterwards.
    chooseInFileDialog(chosen, &filters, &initial);
    // With the map unticked, the network's name is the only one asked for.
    dialog.List1->item(network::kMapRow)->setCheckState(Qt::Unchecked);
    dialog.Command1->click();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith("Network File (NET)"));
    EXPECT_TRUE(filters[1].startsWith("Network File (CSV)"));
    EXPECT_EQ(initial, work.filePath("default.net"));   // the name without its type, shown with the chosen one
    EXPECT_TRUE(QFileInfo::exists(chosen));
    // The network takes the chosen path as its own, in place of the bare default.net.
    EXPECT_EQ(network::state().ProjectFile, chosen);
}

TEST_F(SaveNetDialog, AnExistingFileThatDoesNotHoldThisNetworkIsNeverOverwrittenUnasked) {
    // The last network could not be read: its name stands, its file is not
    // the network in memory.
    const QString foreign = work.filePath("foreign.net");
    testsupport::WriteFile(foreign, "a newer network format\n");
    // Only the name is set here; nothing was loaded from or saved to this file. A matching name on
    // an existing file is not enough for "Yes" to write over it, so the dialog has to ask.
    network::state().ProjectFile = foreign;

    frmSaveNet dialog(main);
    EXPECT_EQ(ticks(dialog)[network::kNetworkRow], true);
    dialog.List1->item(network::kMapRow)->setCheckState(Qt::Unchecked);
    // Records that the file dialog really came up. Without it, a dialog that silently wrote
    // nothing would pass the check on the file's bytes too.
    bool asked = false;
    testsupport::WhenModal<QFileDialog>([&](QFileDialog* d) {
        asked = true;
        d->reject();
    });
    dialog.Command1->click();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(dialog.goOn());   // the caller does not go on
    EXPECT_EQ(testsupport::ReadFile(foreign), "a newer network format\n");
}

TEST_F(SaveNetDialog, CancellingTheMapNameWritesNothingMore) {
    network::state().ProjectFile = work.filePath("trip.net");
    network::CurrentMapFile() = "trip.map";
    // A changed map is ticked, so "Yes" needs two names.
    terrain::state().MapModified = true;
    frmSaveNet dialog(main);
    EXPECT_EQ(ticks(dialog), (QList<bool>{true, true}));

    // The answers are queued in the order the names are asked for. Both are settled before
    // anything is written, so cancelling the second also leaves the accepted first one unwritten.
    chooseInFileDialog(work.filePath("trip.net"));   // the network's name
    chooseInFileDialog(QString());                   // the map's: cancelled
    dialog.Command1->click();
    EXPECT_FALSE(dialog.goOn());
    EXPECT_FALSE(QFileInfo::exists(work.filePath("trip.net")));   // written last, so not at all
    EXPECT_FALSE(QFileInfo::exists(work.filePath("trip.map")));
}

TEST_F(SaveNetDialog, AFailedSaveStopsAndReportsACancellation) {
    // The map was saved before and changed since; the disk then takes no
    // more than a few kilobytes (a full disk, a quota).
    const QString mapPath = work.filePath("area.map");
    // This first save, made while there is still room, gives the map a file of its own. "Yes" then
    // writes the map there without asking, and only the network's name needs an answer below.
    ASSERT_TRUE(terrain::SaveMapFile(mapPath));
    NoteWorkFile(mapPath);
    terrain::state().MapModified = true;
    network::state().ProjectFile = work.filePath("ok.net");

    MessageCapture answers(1);
    frmSaveNet dialog(main);
    chooseInFileDialog(work.filePath("ok.net"));
    // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, as it would on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialog.Command1->click();
    // The limit holds for the whole process, so it is lifted right after the click, before
    // anything else has to write a file.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(answers.messages().empty());   // the map's writer said why
    EXPECT_FALSE(dialog.goOn());                   // the caller does not go on
    // The flag must outlive a failed save: it is what ticks the map next time, and clearing it
    // would let the changes be passed over.
    EXPECT_TRUE(terrain::state().MapModified);
    // The network is written after the map, so a map that fails leaves no network file.
    EXPECT_FALSE(QFileInfo::exists(work.filePath("ok.net")));
}

TEST_F(SaveNetDialog, UnsavedPicturesAreTickedTheWorldMapIsNotListed) {
    network::state().ProjectFile = saveNetworkAs("n.net");
    frmPic* drawn = newPicture();
    frmPic* kept = newPicture();
    kept->PicIsNew = false;
    // Two bytes are enough, since the list only asks whether the file is there and does not read
    // it as a picture.
    testsupport::WriteFile(work.filePath("kept.bmp"), "BM");
    kept->filename = work.filePath("kept.bmp");   // an existing file
    newPicture(QStringLiteral("World Map"));

    frmSaveNet dialog(main);
    // The network, the map and two pictures make four rows; the World Map window, though open,
    // adds none.
    ASSERT_EQ(dialog.List1->count(), 4);
    EXPECT_EQ(ticks(dialog), (QList<bool>{true, true, true, false}));
    // SavePictures is indexed by list row, so the pictures start at 2, after the places of the
    // network and the map.
    EXPECT_EQ(dialog.SavePictures[2].data(), drawn);
    EXPECT_EQ(dialog.SavePictures[3].data(), kept);
    dialog.done(QDialog::Rejected);
}

// At Exit the user saves the network and leaves two new pictures unticked:
// the saved .net and the saved text set name only the picture that is on
// disk, and opening either again opens it without a "File not found".
TEST_F(SaveNetDialog, UntickedNewPicturesAreNotNamedByTheSavedNetwork) {
    const QString keptPath = work.filePath("kept.bmp");
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(keptPath, "BMP"));

    for (const char* type : {"net", "csv"}) {
        SCOPED_TRACE(type);
        // Pictures left open by the pass before would show up as extra rows in the list checked
        // below, so they are closed first.
        for (frmPic* w : pictures::PictureWindows()) {
            w->PicIsNew = false;
            w->close();
        }
        QApplication::processEvents();
        if (QLatin1String(type) == QLatin1String("csv"))   // the separator, asked before each set is written
            testsupport::WhenModal<frmCSV>([](frmCSV* d) { d->Command1->click(); });
        const QString path = saveNetworkAs(QStringLiteral("exit.") + QLatin1String(type));
        frmPic* kept = pictures::LoadPictureFile(keptPath, 2);
        ASSERT_NE(kept, nullptr);
        frmPic* fresh = newPicture();
        frmPic* path1 = newPicture();
        // These names have no folder and no file stands behind them, so both rows start ticked,
        // while the picture loaded from disk does not.
        fresh->filename = QStringLiteral("New.bmp");
        path1->filename = QStringLiteral("Path1.bmp");

        frmSaveNet dialog(main);
        ASSERT_EQ(rowTexts(dialog).mid(2),
                  (QStringList{QStringLiteral("kept.bmp"), QStringLiteral("New.bmp"), QStringLiteral("Path1.bmp")}));
        EXPECT_EQ(ticks(dialog).mid(2), (QList<bool>{false, true, true}));
        // Starts at row 1 and so leaves the network ticked: "Yes" writes the network and nothing
        // else.
        for (int row = 1; row < dialog.List1->count(); ++row) dialog.List1->item(row)->setCheckState(Qt::Unchecked);
        if (QLatin1String(type) == QLatin1String("csv"))
            testsupport::WhenModal<frmCSV>([](frmCSV* d) { d->Command1->click(); });
        dialog.Command1->click();
        EXPECT_TRUE(dialog.goOn());
        EXPECT_FALSE(QFileInfo::exists(work.filePath("New.bmp")));
        EXPECT_FALSE(QFileInfo::exists(work.filePath("Path1.bmp")));

        if (QLatin1String(type) == QLatin1String("net")) {
            // The binary file is decoded so that its picture list can be compared as a whole: it
            // must hold the kept picture and no other.
            network::NetworkFileContent content;
            QString error;
            ASSERT_TRUE(network::DecodeNetworkFile(testsupport::ReadFile(path), path, content, error)) << qPrintable(error);
            EXPECT_EQ(content.settings.pictures, QStringList{keptPath});
        } else {
            const QByteArray main = testsupport::ReadFile(path);
            // The heading, the one name and the next heading must follow each other directly, so
            // another name between them would fail here. The path is compared in the file system's
            // encoding.
            EXPECT_TRUE(main.contains("\"$Picture\"\r\n\"" + QFile::encodeName(keptPath) + "\"\r\n\"$Land\"")) << main.constData();
            EXPECT_FALSE(main.contains("New.bmp"));
            EXPECT_FALSE(main.contains("Path1.bmp"));
        }

        // Opened again: the picture that is there opens, nothing is missing.
        for (frmPic* w : pictures::PictureWindows()) {
            w->PicIsNew = false;
            w->close();
        }
        QApplication::processEvents();
        MessageCapture answers;
        network::LoadNetwork(path);
        QApplication::processEvents();
        // Each message shown while loading counts as a failure and is reported with its own text.
        for (const auto& m : answers.messages()) ADD_FAILURE() << qPrintable(m.text);
        QStringList open;
        for (frmPic* w : pictures::PictureWindows()) open << QFileInfo(w->filename).fileName();
        EXPECT_TRUE(open.contains(QStringLiteral("kept.bmp"))) << qPrintable(open.join(','));
    }
}

// A network that names pictures no longer on disk says so once, naming each,
// and opens the rest.
TEST_F(SaveNetDialog, MissingPicturesOfAnOpenedNetworkAreNamedInOneMessage) {
    testsupport::WhenModal<frmCSV>([](frmCSV* d) { d->Command1->click(); });
    const QString path = saveNetworkAs(QStringLiteral("gone.csv"));
    QByteArray main = testsupport::ReadFile(path);
    // Replacing text that is not there changes nothing and gives no error. This check stops the
    // test here if the heading is written differently.
    ASSERT_TRUE(main.contains("\"$Picture\"\r\n"));
    // Puts two names under the heading, one without a folder and one with its full path. Neither
    // file exists.
    main.replace("\"$Picture\"\r\n", "\"$Picture\"\r\n\"New.bmp\"\r\n\"" + QFile::encodeName(work.filePath("Path1.bmp")) + "\"\r\n");
    testsupport::WriteFile(path, main);

    MessageCapture answers;
    network::LoadNetwork(path);
    QApplication::processEvents();
    // Two missing pictures must give one message, not one each.
    ASSERT_EQ(answers.messages().size(), 1u);
    const QString text = answers.messages()[0].text;
    // The message repeats each name as the network file has it: New.bmp bare, Path1.bmp with its
    // folder.
    EXPECT_EQ(text, path + QStringLiteral(" names pictures that are not on disk; they were not opened:\r\nNew.bmp\r\n") +
                        work.filePath("Path1.bmp"));
    EXPECT_FALSE(text.contains(QStringLiteral("File not found")));
}

// As little is written as after a cancellation, but goOn() is true: choosing to save nothing is an
// answer, not a withdrawal.
TEST_F(SaveNetDialog, EverythingUntickedWritesNothingAndGoesOn) {
    network::state().ProjectFile = work.filePath("none.net");
    frmSaveNet dialog(main);
    for (int i = 0; i < dialog.List1->count(); ++i) dialog.List1->item(i)->setCheckState(Qt::Unchecked);
    dialog.Command1->click();
    EXPECT_TRUE(dialog.goOn());
    EXPECT_FALSE(QFileInfo::exists(work.filePath("none.net")));
}

// One way of leaving the dialog and what goOn() has to report after it. The name becomes part of
// the test's name, for which GoogleTest takes only letters, digits and underscores.
struct ButtonCase {
    const char* name;
    std::function<void(frmSaveNet&)> press;
    bool goOn;
};

class SaveNetButtons : public FileCommandsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SaveNetButtons, ReportWhetherTheCallerGoesOn) {
    network::state().ProjectFile = saveNetworkAs("b.net");
    frmSaveNet dialog(main);
    // Only the network stays ticked, and it already has its own file. A key that leads to saving
    // can therefore finish without a file dialog that nobody would answer.
    for (int i = 1; i < dialog.List1->count(); ++i) dialog.List1->item(i)->setCheckState(Qt::Unchecked);
    // The dialog has to be on screen first, or the later check that it is no longer visible would
    // hold from the start.
    dialog.show();
    QApplication::processEvents();
    GetParam().press(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.goOn(), GetParam().goOn);
}

// Escape and the close box differ: Escape cancels, while the close box lets the caller go on, as
// "No" does. QDialog by itself ends both in reject(), so the dialog has to tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Keys, SaveNetButtons,
    ::testing::Values(ButtonCase{"No", [](frmSaveNet& d) { d.Command2->click(); }, true},
                      ButtonCase{"Cancel", [](frmSaveNet& d) { d.Command3->click(); }, false},
                      ButtonCase{"Escape", [](frmSaveNet& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
                      ButtonCase{"Enter", [](frmSaveNet& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
                      ButtonCase{"CloseBox", [](frmSaveNet& d) { d.close(); }, true}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------- the engine's rows

TEST(SaveList, RowsWithoutAFolderAreLookedForBesideTheNetwork) {
    QTemporaryDir dir;
    testsupport::WriteFile(dir.filePath("there.map"), "x");
    const QString net = dir.filePath("n.net");
    const auto rows = network::BuildSaveList(net, "there.map", false, {{"missing.bmp", false, false}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[1].ticked);   // found beside the network
    EXPECT_TRUE(rows[2].ticked);    // not there yet
    // The bare name is joined to the folder of the network file, the same place the row was looked
    // for.
    EXPECT_EQ(network::RowTargetPath("there.map", net), dir.filePath("there.map"));
}

// Without a name there is no file to look for, so the changed flag alone decides. Index 1 is the
// map's row.
TEST(SaveList, AMapWithoutNameIsTickedOnlyWhenChanged) {
    EXPECT_FALSE(network::BuildSaveList("/x/n.net", "", false, {})[1].ticked);
    EXPECT_TRUE(network::BuildSaveList("/x/n.net", "", true, {})[1].ticked);
}

// A network path and the save dialog it should lead to. Only the start of the file type is
// compared, because the filter's text goes on after it.
struct OfferCase {
    const char* path;
    const char* initial;
    const char* firstType;
    const char* defaultExt;
};

class NetworkOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(NetworkOffer, KeepsTheFolderAndTheLetterCase) {
    const network::SaveDialogOffer offer = network::NetworkFileSaveOffer(QString::fromLatin1(GetParam().path));
    EXPECT_EQ(offer.initialName, QString::fromLatin1(GetParam().initial));
    EXPECT_TRUE(offer.filterName.startsWith(QString::fromLatin1(GetParam().firstType)));
    EXPECT_EQ(offer.defaultExt, QString::fromLatin1(GetParam().defaultExt));
}

// "/radio/Net1.CSV" is known as CSV in capitals too, and its name keeps the capital N. In
// "/radio/v2.1/hills" the only dot belongs to the folder; cutting at it would leave "/radio/v2",
// so the path must stay whole, and having no type it gets "net".
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkOffer,
    ::testing::Values(OfferCase{"/radio/Net1.CSV", "/radio/Net1", "Network File (CSV)", "csv"},
                      OfferCase{"/radio/net1.csv", "/radio/net1", "Network File (CSV)", "csv"},
                      OfferCase{"/radio/v2.1/hills.net", "/radio/v2.1/hills", "Network File (NET)", "net"},
                      OfferCase{"/radio/v2.1/hills", "/radio/v2.1/hills", "Network File (NET)", "net"},
                      OfferCase{"default.net", "default", "Network File (NET)", "net"}));

} // namespace
