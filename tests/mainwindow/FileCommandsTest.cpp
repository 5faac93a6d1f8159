// The File menu's network, map and picture commands on the real main window.
#include "tests/mainwindow/FileCommandsFixture.h"

#include "mainwindow/frmSaveNet.h"
#include "mainwindow/RecentFiles.h"
#include "network/frmNewNet.h"
#include "terrain/MapRecords.h"

#include <QCloseEvent>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

using testsupport::MessageCapture;

namespace {

// Runs File menu commands by name on the main window and checks what they leave in the network,
// the map, the picture windows and the work folder. Commands block while a dialog is open, so a
// test prepares its replies first: MessageCapture answers and records message boxes, while
// WhenModal and chooseInFileDialog act on the next dialog of their type. Only then does it call
// runCommand, and the checks follow once the command has returned.
constexpr int kYes = 6;
constexpr int kNo = 7;

TEST_F(FileCommandsTest, NewNetworksWithAnUnsavedNetworkShowsTheSaveDialogAndCancelKeepsEverything) {
    // The modified flag is what brings up the save dialog after the question is answered Yes.
    network::state().NetworkModified = true;
    network::state().units[1].name.set(QStringLiteral("Keep me"));
    const QString projectBefore = network::state().ProjectFile;
    // An open picture is there to show that cancelling comes before the clean-up: had windows been
    // closed, it would be gone.
    frmPic* picture = newPicture();
    ASSERT_NE(picture, nullptr);

    MessageCapture answers(kYes);   // "Erase all data in memory ...?"
    bool saveDialogShown = false;
    // Registered before runCommand, which does not return until the dialog is closed. Command3 is
    // the button that cancels.
    testsupport::WhenModal<frmSaveNet>([&](frmSaveNet* d) {
        saveDialogShown = true;
        d->Command3->click();
    });
    ASSERT_TRUE(main->runCommand("mnuFileNewNet"));
    EXPECT_TRUE(saveDialogShown);
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text, "Erase all data in memory for network \r\n" + projectBefore + "?");
    EXPECT_EQ(answers.messages()[0].style, 36);
    // Nothing was replaced and no window closed.
    EXPECT_EQ(network::state().ProjectFile, projectBefore);
    EXPECT_EQ(network::state().units[1].name.trimmed(), "Keep me");
    EXPECT_TRUE(network::state().NetworkModified);
    ASSERT_EQ(pictures::PictureWindows().size(), 1u);
    EXPECT_EQ(pictures::PictureWindows()[0], picture);
    // Cancelling also leaves the task stopped.
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(FileCommandsTest, NewNetworksAnsweredNoChangesNothing) {
    // The name exists only in memory, so a new network would have lost it.
    network::state().units[1].name.set(QStringLiteral("Keep me"));
    MessageCapture answers(kNo);
    main->runCommand("mnuFileNewNet");
    EXPECT_EQ(network::state().units[1].name.trimmed(), "Keep me");
}

TEST_F(FileCommandsTest, NewNetworksWithNothingChangedClosesThePicturesAndAsksForTheSizes) {
    // With PicIsNew cleared the picture counts as saved, so it closes without a save dialog.
    newPicture()->PicIsNew = false;
    MessageCapture answers(kYes);
    bool sizesAsked = false;
    testsupport::WhenModal<frmNewNet>([&](frmNewNet* d) {
        sizesAsked = true;
        EXPECT_TRUE(pictures::PictureWindows().empty());   // closed before the dialog
        // Accepting the dialog as it stands lets the command go on and create the network.
        d->accept();
    });
    main->runCommand("mnuFileNewNet");
    programrun::flushDeletes();
    EXPECT_TRUE(sizesAsked);
    EXPECT_EQ(answers.messages().size(), 1u);   // no save dialog, only the question
    // The new network gets the name net1.net in the current folder, which the fixture has set to
    // the work folder.
    EXPECT_EQ(network::state().ProjectFile, work.filePath("net1.net"));
    EXPECT_FALSE(network::state().NetworkModified);
}

TEST_F(FileCommandsTest, OpenNetworksWithAnUnsavedPictureOffersToSaveAndCancelKeepsTheNetwork) {
    const QString other = saveNetworkAs("other.net");
    // Renamed after the save, so loading other.net would visibly replace this name. The modified
    // flag is cleared next, which leaves the picture as the only unsaved work.
    network::state().units[1].name.set(QStringLiteral("Current"));
    network::state().NetworkModified = false;
    newPicture();

    // Two dialogs follow one another here, the file dialog and then the save dialog, and each has
    // its own handler waiting before the command starts.
    chooseInFileDialog(other);
    bool saveDialogShown = false;
    testsupport::WhenModal<frmSaveNet>([&](frmSaveNet* d) {
        saveDialogShown = true;
        EXPECT_EQ(d->List1->count(), 3);   // network, map, the picture
        d->Command3->click();
    });
    main->runCommand("mnuFileOpenNet");
    EXPECT_TRUE(saveDialogShown);
    // The file was already chosen when the save dialog was cancelled, yet it has not been loaded.
    EXPECT_EQ(network::state().units[1].name.trimmed(), "Current");
    EXPECT_TRUE(network::state().NetworkModified);   // the unsaved picture counts
    EXPECT_EQ(pictures::PictureWindows().size(), 1u);
}

// A network file that cannot be read is found out before anything closes:
// one message naming it, the open picture stays, no save offer, and the
// network in memory is the one it was.
TEST_F(FileCommandsTest, OpenNetworksOfACorruptFileLeavesThePicturesOpen) {
    const QString good = saveNetworkAs("good.net");
    const QByteArray bytes = testsupport::ReadFile(good);
    const QString corrupt = work.filePath("corrupt.net");
    // The first third of a good file begins correctly and then breaks off, so the fault shows only
    // once reading is under way.
    testsupport::WriteFile(corrupt, bytes.left(bytes.size() / 3));
    network::state().units[1].name.set(QStringLiteral("Current"));
    frmPic* picture = newPicture();
    ASSERT_NE(picture, nullptr);
    picture->PicIsNew = true;   // would bring the save offer, were anything closed

    MessageCapture answers(1);
    chooseInFileDialog(corrupt);
    main->runCommand("mnuFileOpenNet");
    programrun::flushDeletes();
    ASSERT_EQ(answers.messages().size(), 1u);
    // The message opens with the file name without its folder, followed by the byte position.
    EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("corrupt.net: byte ")))
        << answers.messages()[0].text.toStdString();
    ASSERT_EQ(pictures::PictureWindows().size(), 1u);
    EXPECT_EQ(pictures::PictureWindows()[0], picture);
    EXPECT_EQ(network::state().units[1].name.trimmed(), "Current");
    // Saving good.net made it the project file, and the failed open must not put corrupt.net in
    // its place.
    EXPECT_EQ(network::state().ProjectFile, good);
}

TEST_F(FileCommandsTest, TheWorldMapNeverAsksToBeSaved) {
    // newPicture marks the window as unsaved, so it is only the caption that keeps this picture
    // out of the save offer.
    newPicture(QStringLiteral("World Map"));
    MessageCapture answers(kYes);
    testsupport::WhenModal<frmNewNet>([](frmNewNet* d) { d->accept(); });
    main->runCommand("mnuFileNewNet");   // a save dialog here would fail the modal driver
    EXPECT_FALSE(network::state().NetworkModified);
}

TEST_F(FileCommandsTest, OpenNetworksOpensTheChosenFile) {
    network::state().units[1].name.set(QStringLiteral("Saved"));
    const QString path = saveNetworkAs("hills.net");
    // Resets the network in memory, so the name "Saved" can only come back from the file.
    network::NewNetwork(false);
    chooseInFileDialog(path);
    main->runCommand("mnuFileOpenNet");
    EXPECT_EQ(network::state().ProjectFile, path);
    EXPECT_EQ(network::state().units[1].name.trimmed(), "Saved");
    EXPECT_TRUE(IsWorkFile(path));
}

TEST_F(FileCommandsTest, ARecentFileEqualToTheOpenNetworkOrEmptyDoesNothing) {
    const QString path = saveNetworkAs("a.net");
    // Changed in memory but not on disk: if one of the calls below reloaded a.net, the old name
    // would return.
    network::state().units[1].name.set(QStringLiteral("Changed"));
    mainwindow::loadprevious(0);   // entry 0 is the open network
    mainwindow::loadprevious(5);   // empty
    mainwindow::loadprevious(9);   // outside the list
    EXPECT_EQ(network::state().units[1].name.trimmed(), "Changed");
    EXPECT_EQ(network::state().ProjectFile, path);
}

TEST_F(FileCommandsTest, ARecentFileOpensFromItsMenuItem) {
    network::state().units[1].name.set(QStringLiteral("First"));
    const QString first = saveNetworkAs("first.net");
    network::state().units[1].name.set(QStringLiteral("Second"));
    // Each save puts its file at the head of the recent list, so second.net becomes entry 0 and
    // first.net moves to entry 1, the index given to mnuFileMRU.
    saveNetworkAs("second.net");
    ASSERT_EQ(mainwindow::RecentFiles::instance().entry(1), first);
    ASSERT_TRUE(main->runCommand("mnuFileMRU", 1));
    EXPECT_EQ(network::state().ProjectFile, first);
    EXPECT_EQ(network::state().units[1].name.trimmed(), "First");
}

TEST_F(FileCommandsTest, OpenMapReportsTheGridSize) {
    ASSERT_TRUE(terrain::ReallocateMapGrids(400, 300));
    const QString path = work.filePath("area.map");
    ASSERT_TRUE(terrain::SaveMapFile(path));
    // The grid in memory is shrunk to 10 by 10 after saving, so the 400 and 300 in the message
    // must come from the file.
    ASSERT_TRUE(terrain::ReallocateMapGrids(10, 10));

    MessageCapture answers(1);
    chooseInFileDialog(path);
    main->runCommand("mnuFileOpenMap");
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].text,
              path + "\r\nWidth= 400\r\nHeight= 300\r\nElevation data was successfully loaded");
    EXPECT_EQ(answers.messages()[0].style, 64);
    EXPECT_TRUE(IsWorkFile(path));
}

// A map that cannot be read: one message naming the file and the reason,
// and the status line says the same, not "Stopped by user.".
TEST_F(FileCommandsTest, OpenMapOfAFileThatCannotBeReadSaysWhyOnce) {
    ASSERT_TRUE(terrain::ReallocateMapGrids(40, 30));
    const QString whole = work.filePath("whole.map");
    // Saving also makes whole.map the current map file; each failed open below must leave it so.
    ASSERT_TRUE(terrain::SaveMapFile(whole));
    const QByteArray map = testsupport::ReadFile(whole);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The cases are a text that is no map, the first half of a real map, and a name for which no
    // file is written because its bytes are empty.
    const Case cases[] = {{"notes.map", "shopping list\n", "not a map file"},
                          {"cut.map", map.left(map.size() / 2), ""},
                          {"gone.map", QByteArray(), "does not exist"}};
    for (const Case& c : cases) {
        const QString path = work.filePath(c.name);
        if (!c.bytes.isEmpty()) testsupport::WriteFile(path, c.bytes);
        // A new capture for each case starts with no messages, so the count of one holds for every
        // file by itself.
        MessageCapture answers(1);
        chooseInFileDialog(path);
        main->runCommand("mnuFileOpenMap");
        ASSERT_EQ(answers.messages().size(), 1u) << c.name;
        const QString text = answers.messages()[0].text;
        EXPECT_TRUE(text.startsWith("Failure in loading \r\n" + path + ": ")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_EQ(answers.messages()[0].style, 48);
        // The status line carries the path and the reason without the "Failure in loading" heading
        // of the message box.
        EXPECT_TRUE(taskState().StatusText.startsWith(path + ": ")) << taskState().StatusText.toStdString();
        EXPECT_EQ(terrain::state().MapFile, whole) << c.name;
    }
}

TEST_F(FileCommandsTest, SaveMapAsWritesTheChosenFile) {
    const QString path = work.filePath("saved.map");
    QStringList filters;
    // The helper copies the name filters while the dialog is open, so they can be checked after it
    // has closed.
    chooseInFileDialog(path, &filters);
    main->runCommand("mnuFileSaveMap");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(terrain::state().MapFile, path);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters[0].startsWith("Map File (MAP)"));
}

TEST_F(FileCommandsTest, SaveNetworksAsOffersTheTextSetFirstForACsvNetwork) {
    ASSERT_TRUE(QDir(work.path()).mkdir("Radio.Data"));
    // The folder name has a dot of its own and the ending is in capitals: only the last ending may
    // be changed, from .CSV to .csv, and the folder must stay as it is.
    network::state().ProjectFile = work.filePath("Radio.Data/Net1.CSV");
    QStringList filters;
    QString initial;
    // The empty path makes the helper reject the dialog after noting its filters and proposed
    // name, so no file is chosen.
    chooseInFileDialog(QString(), &filters, &initial);
    main->runCommand("mnuFileSaveNet");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith("Network File (CSV)"));
    EXPECT_EQ(initial, work.filePath("Radio.Data/Net1.csv"));   // folder and letter case kept
}

TEST_F(FileCommandsTest, OpenAndSavePictureAs) {
    const QString source = work.filePath("valley.png");
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(source));
    chooseInFileDialog(source);
    main->runCommand("mnuFileOpenPic");
    ASSERT_EQ(pictures::PictureWindows().size(), 1u);
    frmPic* window = pictures::PictureWindows()[0];
    EXPECT_EQ(window->filename, source);
    EXPECT_TRUE(IsWorkFile(source));

    // Saved as BMP while the default type of new pictures is BMP: nothing asked.
    MessageCapture answers(kNo);
    const QString bmp = work.filePath("valley.bmp");
    QStringList filters;
    chooseInFileDialog(bmp, &filters);
    // Set by hand so that the check below can tell that a successful save clears it.
    window->PicIsNew = true;
    main->runCommand("mnuFileSavePic");
    ASSERT_FALSE(filters.isEmpty());
    // PNG is offered first for a picture opened from a PNG file, even though it is then saved as
    // BMP.
    EXPECT_TRUE(filters[0].startsWith("Picture File (PNG)"));
    EXPECT_TRUE(QFileInfo::exists(bmp));
    // A .dat file with the same base name is written beside the picture.
    EXPECT_TRUE(QFileInfo::exists(work.filePath("valley.dat")));
    EXPECT_FALSE(window->PicIsNew);
    EXPECT_EQ(window->filename, bmp);
    EXPECT_TRUE(answers.messages().empty());

    // Saved as JPG: offered as the default type; Yes stores it.
    answers.setAnswer(kYes);
    chooseInFileDialog(work.filePath("valley2.jpg"));
    main->runCommand("mnuFileSavePic");
    ASSERT_FALSE(answers.messages().empty());
    EXPECT_EQ(answers.messages().back().text, "Do you want to set type JPG as default type for new picture?");
    // ReadSetting would return "bmp" if nothing were stored, so "jpg" shows that the answer Yes
    // was written to the settings.
    EXPECT_EQ(ReadSetting("PicExt", "bmp"), "jpg");
}

TEST_F(FileCommandsTest, AWindowThatRefusesToCloseStopsTheCleanUp) {
    // A window with its own question answered No (as the object editor's).
    class Stubborn : public QWidget {
    protected:
        // Ignoring the event makes close() fail and leaves the window open, which is what CleanNet
        // has to notice.
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    auto* stubborn = new Stubborn;
    stubborn->setObjectName("stubborn");
    stubborn->show();
    frmPic* picture = newPicture();
    // Marked as saved, so that the picture cannot be the reason for the cancellation.
    picture->PicIsNew = false;
    EXPECT_TRUE(mainwindow::CleanNet());   // counted as a cancellation, returns at once
    EXPECT_TRUE(stubborn->isVisible());
    // The widget has no parent and refuses to close, so it is deleted here; otherwise it would
    // stay open and stop the clean-up in later tests.
    delete stubborn;
}

} // namespace
