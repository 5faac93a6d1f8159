/*
 * Saves and opens whole networks in a temporary folder and checks the global network, map, picture
 * and task state afterwards. The calls to the rest of the program go through hooks in
 * neighbours(), which the fixture replaces with recorders, while MessageCapture collects the
 * messages and gives the answers. Setup installs the hooks, starts a new network and then clears
 * the records, so a test sees only its own calls. The tests of failed opens build on this with a
 * copy of the loaded network that must still match after the attempt.
 */
#include "core/PathText.h"
#include "core/Settings.h"
#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/UserMessages.h"
#include "network/BinaryNetworkFile.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "network/NewNetwork.h"
#include "pictures/frmPic.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureConnections.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapFile.h"
#include "terrain/MapState.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <stdexcept>
#include <vector>

using namespace network;
using testsupport::MessageCapture;

namespace {

// Everything the open and save steps ask of the rest of the program.
struct Calls {
    // The lists keep every call in order, so a hook called twice shows up; objectDrive holds only
    // the last value.
    QStringList mru;
    std::vector<int> drawModes;
    QStringList landHeightFiles;
    std::vector<std::int32_t> coverageColors;
    QString objectDrive;
};

// Runs each test on a new network in its own temporary folder, with the hooks recording into
// calls.
class NetworkFiles : public networktest::FreshNetwork {
protected:
    // The base class goes first. The hooks must be in place before NewNetwork, and calls is
    // emptied after it, so that nothing the new network triggers is counted in a test.
    void SetUp() override {
        FreshNetwork::SetUp();
        // The picture windows a network file names, as the program connects them.
        pictures::ConnectPicturesToNetwork();
        // Opening a network makes its folder the current one, so the old folder is kept for
        // TearDown.
        savedDir = QDir::currentPath();
        folder = dir.path();
        Neighbours& h = neighbours();
        h.updateMruList = [this](const QString& p) { calls.mru << p; };
        h.drawNetwork = [this](std::int16_t mode) {
            calls.drawModes.push_back(mode);
            EndTask();   // as the drawing does
        };
        h.useLandHeightFile = [this](const QString& p) { calls.landHeightFiles << p; };
        h.setCombinedCoverageColor = [this](std::int32_t c) { calls.coverageColors.push_back(c); };
        h.setObjectDrive = [this](const QString& d) { calls.objectDrive = d; };
        h.landHeightFile = [this] { return landHeightName; };
        NewNetwork(false);
        calls = Calls{};
        // A marker value: a test of a failed save or open finds it unchanged when the setting was
        // not touched.
        WriteSetting(QStringLiteral("LastProject"), QStringLiteral("before.net"));
    }
    // Leaves the temporary folder before it is removed with the fixture, and ends a task that a
    // failed test left running, so that the next test does not start inside it.
    void TearDown() override {
        closePictures();
        QDir::setCurrent(savedDir);
        if (TaskGoesOn()) EndTask();
        FreshNetwork::TearDown();
    }

    QString file(const QString& name) const { return QDir(folder).filePath(name); }

    // A real picture file in the test folder, opened in a picture window.
    frmPic* openPicture(const QString& name) {
        // QImage picks the file format from the ending of the name, so the tests can ask for .png
        // or .bmp.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(file(name)));
        return pictures::LoadPictureFile(file(name), 0);
    }
    static void closePictures() {
        for (frmPic* window : pictures::PictureWindows()) delete window;
    }
    // Gives the names in window order, so a comparison also checks the order in which pictures
    // were reopened.
    static QStringList pictureFiles() {
        QStringList names;
        for (const frmPic* window : pictures::PictureWindows()) names << window->filename;
        return names;
    }

    // A small network with something in every kind of table.
    void makeNetwork() {
        // 2 nets, 12 units and 10 systems. The round trip later shrinks the tables to other sizes,
        // so the counts too must come from the file.
        ReDimNetwork(2, 12, 10);
        NetworkState& s = state();
        s.units[1].name.set(QStringLiteral("Summit"));
        // Three placed units: longitudes 10 to 11, latitudes 45 to 46, with unit 3 in the middle
        // at 10.5 and 45.5. The test that fits the map to the units relies on these numbers.
        s.units[1].longitude_deg = 10, s.units[1].latitude_deg = 45;
        s.units[2].longitude_deg = 11, s.units[2].latitude_deg = 46;
        s.units[3].longitude_deg = 10.5f, s.units[3].latitude_deg = 45.5f;
        s.membership(2, 3) = 0x81;
        s.systemNumber(2, 3) = 4;
        s.systems[4].txPower_W = 25;
        s.nets[2].minFrequency_MHz = 450;
        s.unitExtras[3].description = QStringLiteral("tower");
        s.systemExtras[4].antennaType = QStringLiteral("Yagi.ant");
        s.coverage.ColorArea = 0x00FF00;
        s.coverage.DMax = 80;
        s.style.bytes = {0x2D, 0xB5, 0x81};
        // A bare file name without a folder; opening has to look for it beside the network file.
        CurrentMapFile() = QStringLiteral("Area.map");
        s.RadioSysIndex = 5;
    }

    QTemporaryDir dir;
    QString folder;
    QString savedDir;
    Calls calls;
    // What the landHeightFile hook answers; empty unless a test sets it.
    QString landHeightName;
};

TEST_F(NetworkFiles, SaveThenOpenBringsTheNetworkBackWithItsMapAndPictures) {
    // A real map file beside the network, named by its file name only.
    ASSERT_TRUE(terrain::ReallocateMapGrids(20, 10));
    // One marked cell, which proves after the open that the elevations came from this file and not
    // from a new grid.
    terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(3, 4) = 1234;
    ASSERT_TRUE(terrain::SaveMapFile(file(QStringLiteral("Area.map"))));
    makeNetwork();
    // Two pictures, a window without a file and the world map: only the two
    // pictures belong to the network.
    ASSERT_NE(openPicture(QStringLiteral("One.png")), nullptr);
    frmPic* unnamed = pictures::CreatePictureWindow();
    unnamed->filename.clear();
    frmPic* worldMap = pictures::CreatePictureWindow();
    worldMap->filename = file(QStringLiteral("wmap.bmp"));
    worldMap->setWindowTitle(QStringLiteral("World Map"));
    ASSERT_NE(openPicture(QStringLiteral("two.bmp")), nullptr);
    // Copies only the NetworkTables part of the state. Coverage, style and the other fields
    // outside the tables are checked one by one below.
    const NetworkTables saved = state();
    const QString path = file(QStringLiteral("Demo.NET"));
    MessageCapture messages;

    ASSERT_TRUE(SaveNetwork(path));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(state().ProjectFile, path);   // letter case kept
    EXPECT_EQ(ReadSetting(QStringLiteral("LastProject"), QString()), path);
    EXPECT_EQ(calls.mru, QStringList{path});
    // The coverage names come from the project path with its ending replaced: Demo.NET gives
    // Demo.cov and Demo.txt in the same folder.
    EXPECT_EQ(state().CovFile, file(QStringLiteral("Demo.cov")));
    EXPECT_EQ(state().CovDataFile, file(QStringLiteral("Demo.txt")));
    EXPECT_EQ(calls.objectDrive, folder + QLatin1Char('/'));
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Demo.NET has been saved"));

    // Everything the file should bring back is first set to something else, including the map
    // size, the current folder and the modified flag. Without this the checks after the open could
    // pass on values left over from the save.
    ReDimNetwork(1, 10, 10);
    state().coverage = CoverageSettings{};
    state().RadioSysIndex = 0;
    state().NetworkModified = true;
    ASSERT_TRUE(terrain::ReallocateMapGrids(5, 5));
    CurrentMapFile() = QStringLiteral("other.map");
    closePictures();
    // Emptied so that the later checks count the calls of the open alone: one drawing, one colour
    // and one entry in the recent files.
    calls = Calls{};
    QDir::setCurrent(savedDir);
    LoadNetwork(path);

    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(static_cast<NetworkTables&>(state()) == saved);
    EXPECT_EQ(state().coverage.DMax, 80);
    EXPECT_EQ(state().style.bytes[0], 0x2D);
    EXPECT_EQ(state().RadioSysIndex, 5);
    EXPECT_FALSE(state().NetworkModified);
    // The map it names was opened from the network's folder.
    EXPECT_EQ(FileNameOf(CurrentMapFile()), QStringLiteral("Area.map"));
    EXPECT_EQ(terrain::state().elevationGrid.columns(), 20);
    EXPECT_EQ(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(3, 4), 1234);
    EXPECT_FALSE(terrain::state().MapModified);
    EXPECT_EQ(pictureFiles(), (QStringList{file(QStringLiteral("One.png")), file(QStringLiteral("two.bmp"))}));
    EXPECT_EQ(calls.drawModes, std::vector<int>{0});
    EXPECT_EQ(calls.coverageColors, std::vector<std::int32_t>{0x00FF00});
    // The drawing hook ended the task, so nothing may have started another one after it.
    EXPECT_FALSE(TaskGoesOn());
    // The temporary folder may be reached through a link, while the current path comes back
    // resolved, hence the canonical path.
    EXPECT_EQ(QDir::currentPath(), QDir(folder).canonicalPath());
    EXPECT_EQ(calls.mru, QStringList{path});
}

TEST_F(NetworkFiles, OpeningFitsTheMapToThePlacedUnitsWhenItsMapIsMissing) {
    makeNetwork();   // names Area.map, which does not exist
    const QString path = file(QStringLiteral("fit.net"));
    ASSERT_TRUE(SaveNetwork(path));
    MessageCapture messages;
    LoadNetwork(path);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(TaskGoesOn());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The grid gets one cell for each physical pixel. The screen size is in logical pixels and has
    // to be multiplied by the pixel ratio.
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    const terrain::MapState& map = terrain::state();
    EXPECT_EQ(map.elevationGrid.columns(), pixels.width());
    EXPECT_EQ(map.elevationGrid.rows(), pixels.height());
    // The centre lies midway between the outermost units: (10 + 11) / 2 = 10.5 and (45 + 46) / 2 =
    // 45.5.
    EXPECT_FLOAT_EQ(map.mapHeader.lon, 10.5f);
    EXPECT_FLOAT_EQ(map.mapHeader.lat, 45.5f);
    // The latitude span (1 degree) is the larger one at any usual aspect.
    if (pixels.height() <= pixels.width()) {
        // At 45.5 degrees a degree of longitude is only about 0.7 as long as one of latitude, so
        // on a screen at least as wide as high the latitude span decides the size. On an upright
        // screen the width could decide, and the check is skipped.
        EXPECT_NEAR(map.mapHeader.size, 120, 1e-3);
    }
}

TEST_F(NetworkFiles, WithoutAPlacedUnitTheMapAreaIsLeftAlone) {
    ReDimNetwork(1, 10, 10);
    // A unit counts as placed only with both coordinates, so a longitude alone must not move the
    // map.
    state().units[2].longitude_deg = 7;   // latitude 0: not placed
    // Markers for the map area: an open that fitted the map to the units would replace 3 and 44.
    terrain::state().mapHeader.lon = 3;
    terrain::state().mapHeader.size = 44;
    const QString path = file(QStringLiteral("empty.net"));
    ASSERT_TRUE(SaveNetwork(path));
    LoadNetwork(path);
    EXPECT_EQ(terrain::state().mapHeader.lon, 3);
    EXPECT_EQ(terrain::state().mapHeader.size, 44);
}

TEST_F(NetworkFiles, SavingWritesAWholeNewFileNeverAPartOfOne) {
    const QString path = file(QStringLiteral("long.net"));
    // Longer than the network that replaces it, so a save that wrote over the start only would
    // leave a tail and the size below would be wrong.
    testsupport::WriteFile(path, QByteArray(50000, 'z'));   // an older, longer file
    ASSERT_TRUE(SaveNetwork(path));
    const QByteArray bytes = testsupport::ReadFile(path);
    // The map name is stored at its own length. 19620 bytes is the size with a name of 11
    // characters, so those are taken off and the current name's length is added.
    EXPECT_EQ(bytes.size(), 19620 - 11 + CurrentMapFile().size());
}

// Save networks as onto a network linked from another folder: the link stays a link and
// the file it leads to gets the network, keeping its permissions.
TEST_F(NetworkFiles, SavingOntoALinkWritesTheFileItLeadsTo) {
    QTemporaryDir shared;
    const QString real = QDir(shared.path()).filePath(QStringLiteral("team.net"));
    testsupport::WriteFile(real, "an older network");
    // Group access differs from what a newly created file often gets, so the check below shows
    // that the old permissions were carried over.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const QString link = file(QStringLiteral("linked.net"));
    ASSERT_TRUE(QFile::link(real, link));
    makeNetwork();
    const NetworkTables saved = state();
    MessageCapture messages;

    ASSERT_TRUE(SaveNetwork(link));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    // The mask also takes in reading by others, which was not granted and must not appear.
    EXPECT_EQ(QFileInfo(real).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
              QFile::ReadGroup | QFile::WriteGroup);
    NetworkFileContent content;
    QString error;
    // Decodes the target itself, not the link, to show that the network reached the file in the
    // other folder.
    ASSERT_TRUE(DecodeNetworkFile(testsupport::ReadFile(real), real, content, error)) << qPrintable(error);
    EXPECT_TRUE(content.tables.units == saved.units);
    // No temporary file may stay beside the link. Hidden files are listed too, since a name
    // starting with a dot would otherwise be left out.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp-")), QStringList());
}

TEST_F(NetworkFiles, AFailedSaveKeepsTheOldFileAndTheCurrentNames) {
    const QString path = file(QStringLiteral("keep.net"));
    testsupport::WriteFile(path, "the old network");
    // A description of 40000 characters cannot be stored, so the save fails and its message names
    // unit 3.
    state().unitExtras[3].description = QString(40000, QLatin1Char('d'));
    state().NetworkModified = true;
    const QString project = state().ProjectFile;
    MessageCapture messages;

    EXPECT_FALSE(SaveNetwork(path));
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("the old network"));
    // One failure, one message: what was not saved, then why.
    ASSERT_EQ(messages.messages().size(), 1u);
    // The first line says what was not saved, the second starts with the path again and gives the
    // reason.
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Unable to save ") + path + "\r\n" + path));
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("unit 3")));
    EXPECT_EQ(messages.messages()[0].style, MsgStyle::Critical);
    // A failed save must not look like a finished one: project name, modified flag, last project
    // and recent files stay as they were, so the changes still count as unsaved.
    EXPECT_EQ(state().ProjectFile, project);
    EXPECT_TRUE(state().NetworkModified);
    EXPECT_EQ(ReadSetting(QStringLiteral("LastProject"), QString()), QStringLiteral("before.net"));
    EXPECT_TRUE(calls.mru.isEmpty());
}

TEST_F(NetworkFiles, SavingIntoAMissingFolderSaysWhy) {
    const QString path = file(QStringLiteral("no/such/folder/x.net"));
    MessageCapture messages;
    // The missing folders are not created. The save fails, and the system's reason follows the
    // path on the second line.
    EXPECT_FALSE(SaveNetwork(path));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Unable to save ") + path + "\r\n" + path +
                                                       QStringLiteral(": ")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A full disk (here the file-size limit, which fails the write the same way
// without a file system of its own): the one message says what was not
// saved and why, and the old file stays whole.
TEST_F(NetworkFiles, ASaveOntoAFullDiskSaysSoOnce) {
    makeNetwork();
    const QString path = file(QStringLiteral("q.net"));
    testsupport::WriteFile(path, "the old network");
    state().NetworkModified = true;
    MessageCapture messages;
    // Starts as true, so the false checked below can only come from SaveNetwork.
    bool saved = true;
    // The limit of 100 bytes is far below the size of a network but above the 15 bytes of the old
    // file, which can therefore stay whole.
    testsupport::WithFileSizeLimit(100, [&] { saved = SaveNetwork(path); });
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Unable to save ") + path + "\r\n" + path + QStringLiteral(": ")))
        << qPrintable(text);
    // The path appears once in what was not saved and once in the reason. A third time would mean
    // that one message had been wrapped in another.
    EXPECT_EQ(text.count(path), 2) << qPrintable(text);
    EXPECT_EQ(messages.messages()[0].style, MsgStyle::Critical);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("the old network"));
    EXPECT_TRUE(state().NetworkModified);

    // The text set says its failure the same way, once.
    neighbours().saveTextNetwork = [&](const QString& p, QString& error) {
        error = p + QStringLiteral(": No space left on device");
        return SaveOutcome::Failed;
    };
    const QString set = file(QStringLiteral("q.csv"));
    EXPECT_FALSE(SaveNetwork(set));
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text,
              QStringLiteral("Unable to save ") + set + "\r\n" + set + QStringLiteral(": No space left on device"));
}

TEST_F(NetworkFiles, OnlyNetAndCsvEndingsAreSaved) {
    MessageCapture messages;
    const QString path = file(QStringLiteral("net.txt"));
    EXPECT_FALSE(SaveNetwork(path));
    ASSERT_EQ(messages.messages().size(), 1u);
    // An unknown ending has no further reason, so the message is the first line alone.
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Unable to save ") + path);
    EXPECT_FALSE(QFileInfo::exists(path));

    // A text set is written by its own writer; a cancelled separator dialog
    // says nothing, and the save is not a task: the task state stays as it was.
    neighbours().saveTextNetwork = [](const QString&, QString&) { return SaveOutcome::Cancelled; };
    EXPECT_FALSE(SaveNetwork(file(QStringLiteral("set.csv"))));
    EXPECT_FALSE(TaskOpen());
    EXPECT_FALSE(CommandsWait());
    // Still the one message from net.txt: the cancelled save returned false without adding
    // another.
    EXPECT_EQ(messages.messages().size(), 1u);
    neighbours().saveTextNetwork = [](const QString&, QString&) { return SaveOutcome::Saved; };
    EXPECT_TRUE(SaveNetwork(file(QStringLiteral("Set.CSV"))));
    // The ending is matched in any letter case, but .CSV is turned into .csv in the project name,
    // while "Set" keeps its capital.
    EXPECT_EQ(state().ProjectFile, file(QStringLiteral("Set.csv")));
}

// A network that stays loaded whatever a failed open tried.
class FailedOpen : public NetworkFiles {
protected:
    // The copy is taken last, after the network, the project name and the modified flag are set,
    // so that it describes exactly what a failed open must leave behind.
    void SetUp() override {
        NetworkFiles::SetUp();
        makeNetwork();
        state().ProjectFile = file(QStringLiteral("current.net"));
        state().NetworkModified = true;
        before = state();
        beforeMap = CurrentMapFile();
    }
    // Compares the tables, names and coverage with the copy, then checks the traces an open would
    // leave outside the network: the last project, the recent files, a drawing or a running task.
    void expectNothingChanged() {
        // The casts pick the comparison of the tables alone; fields outside them are compared one
        // by one.
        EXPECT_TRUE(static_cast<NetworkTables&>(state()) == static_cast<NetworkTables&>(before));
        EXPECT_EQ(state().ProjectFile, before.ProjectFile);
        EXPECT_EQ(CurrentMapFile(), beforeMap);
        EXPECT_EQ(state().coverage, before.coverage);
        EXPECT_TRUE(state().NetworkModified);
        EXPECT_EQ(ReadSetting(QStringLiteral("LastProject"), QString()), QStringLiteral("before.net"));
        EXPECT_TRUE(calls.mru.isEmpty());
        EXPECT_TRUE(calls.drawModes.empty());
        EXPECT_FALSE(TaskGoesOn());
    }
    NetworkState before;
    QString beforeMap;
};

TEST_F(FailedOpen, MissingFileIsReportedAndChangesNothing) {
    MessageCapture messages;
    const QString path = file(QStringLiteral("Gone.net"));
    LoadNetwork(path);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(path));
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("does not exist")));
    expectNothingChanged();

    // Asked to be quiet, the same open adds no message, so the count stays at 1.
    LoadNetwork(path, MissingFile::Quiet);
    EXPECT_EQ(messages.messages().size(), 1u);
    expectNothingChanged();
}

// A name that cannot be looked at is no missing file: a loop of links is
// named with the system's reason.
TEST_F(FailedOpen, ALoopOfLinksIsNamedWithTheSystemsReason) {
    const QString path = file(QStringLiteral("Loop.net"));
    // The link names itself. Its target is relative and is looked up in the link's own folder, so
    // following it never ends.
    ASSERT_TRUE(QFile::link(QStringLiteral("Loop.net"), path));
    MessageCapture messages;
    LoadNetwork(path);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.startsWith(path + QStringLiteral(": "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Too many levels of symbolic links"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("does not exist"))) << text.toStdString();
    expectNothingChanged();
}

TEST_F(FailedOpen, LowerCaseNameOfAMixedCaseFileIsNotTakenForIt) {
    testsupport::WriteFile(file(QStringLiteral("Mixed.net")), QByteArray());
    MessageCapture messages;
    LoadNetwork(file(QStringLiteral("mixed.net")));
    ASSERT_EQ(messages.messages().size(), 1u);
    // The search is case sensitive. A message about Mixed.net, had that file been opened instead,
    // would not match.
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("mixed.net")));
    expectNothingChanged();
}

// One damaged file: a name for the test, its bytes, and a piece of text the message must contain.
struct BadOpen {
    const char* name;
    QByteArray bytes;
    const char* expected;
};
// GoogleTest calls this to show a parameter, so a failure prints the short name instead of
// thousands of bytes.
void PrintTo(const BadOpen& b, std::ostream* os) { *os << b.name; }

class BadFileOpen : public FailedOpen, public ::testing::WithParamInterface<BadOpen> {};

TEST_P(BadFileOpen, IsReportedWithTheFileNameAndTheNetworkStays) {
    const QString path = file(QStringLiteral("Bad.net"));
    testsupport::WriteFile(path, GetParam().bytes);
    MessageCapture messages;
    LoadNetwork(path);
    ASSERT_EQ(messages.messages().size(), 1u);
    // The message gives the file name without its folder, then the position of the byte where
    // reading failed.
    EXPECT_TRUE(messages.messages()[0].text.startsWith(QStringLiteral("Bad.net: byte ")))
        << messages.messages()[0].text.toStdString();
    EXPECT_TRUE(messages.messages()[0].text.contains(QLatin1String(GetParam().expected)))
        << messages.messages()[0].text.toStdString();
    EXPECT_EQ(messages.messages()[0].style, MsgStyle::Critical);
    expectNothingChanged();
}

// Encodes a valid file from tables of its own and does not touch the global network: the test
// parameters are made when the tests are registered, before any SetUp has run.
QByteArray defaultNetworkFile() {
    NetworkTables t;
    ReDimNetwork(t, 25, 50, 25);
    NetworkFileSettings s;
    s.mapFile = QStringLiteral("default.map");
    QByteArray bytes;
    QString error;
    EncodeNetworkFile(t, s, bytes, error);
    return bytes;
}

// Two files cut short at different depths, one of another format (6 bytes repeated 2000 times, so
// it does not fail merely for being short), one with counts of 32767 and one with a bad map name.
// The lambda turns each case's name into the test's name, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileOpen,
    ::testing::Values(
        BadOpen{"truncated", defaultNetworkFile().left(3000), "ends inside"},
        BadOpen{"truncated_tail", defaultNetworkFile().left(15000), "ends inside"},
        BadOpen{"wrong_marker", QByteArray("GIF89a").repeated(2000), "unknown format marker"},
        BadOpen{"absurd_counts",
                QByteArray::fromHex("00007A45FF7FFF7FFF7F") + QByteArray(100, '\0'), "found 32767"},
        BadOpen{"map_file", QByteArray::fromHex("00409C45") + QByteArray(100, '\0'), "map file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A unit off the earth (a longitude pasted as its latitude by an older
// version) no longer refuses the file: the network opens, that unit is left
// unplaced and one message names it; saved again, the network opens clean.
TEST_F(NetworkFiles, AUnitOffTheEarthOpensUnplacedWithOneMessage) {
    const QString path = file(QStringLiteral("Offearth.net"));
    QByteArray bytes = defaultNetworkFile();
    const float latitude = -122.4f;
    // Unit 2's latitude is at byte 58: 10 bytes before the units, 44 for unit 1, and 4 for unit
    // 2's longitude. That is the position the message gives. The bytes are copied because 58 is
    // not a multiple of 4, so a float pointer there would be misaligned.
    std::memcpy(bytes.data() + 10 + 44 + 4, &latitude, sizeof latitude);   // unit 2's latitude
    testsupport::WriteFile(path, bytes);
    MessageCapture messages;
    LoadNetwork(path);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("Offearth.net: byte 58: unit 2")) && text.contains(QStringLiteral("-122.4")))
        << text.toStdString();
    EXPECT_EQ(state().ProjectFile, path);
    EXPECT_EQ(state().units.count(), 50);
    EXPECT_EQ(state().units[2].latitude_deg, 0.0f);
    // The longitude was valid but is cleared as well, since a unit is either placed or not.
    EXPECT_EQ(state().units[2].longitude_deg, 0.0f);

    // The new file holds zeros for that unit, so opening it again adds no message and the count
    // stays at 1.
    ASSERT_TRUE(SaveNetwork(path));
    LoadNetwork(path);
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(state().ProjectFile, path);
}

TEST_F(FailedOpen, PathsThatNameNoNetworkAreIgnored) {
    MessageCapture messages;
    const QString real = file(QStringLiteral("real.net"));
    // A valid network, so the quoted path is ignored for its form and not because the file is bad.
    testsupport::WriteFile(real, defaultNetworkFile());
    LoadNetwork(QLatin1Char('"') + real + QLatin1Char('"'));   // the dot test sees the quote
    LoadNetwork(QStringLiteral(".net"));
    LoadNetwork(file(QStringLiteral("magnet")));
    LoadNetwork(file(QStringLiteral("picture.bmp")));
    EXPECT_TRUE(messages.messages().empty());
    expectNothingChanged();
}

TEST_F(FailedOpen, TextSetsWithoutTheirReaderAreReported) {
    const QString path = file(QStringLiteral("set.csv"));
    // The fixture installs no reader for text sets, so the open has to report the file rather than
    // do nothing.
    testsupport::WriteFile(path, "\"Velatra\"\r\n");
    MessageCapture messages;
    LoadNetwork(path);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(path));
    expectNothingChanged();
}

TEST_F(NetworkFiles, AFailureAfterTheReadEndsTheTaskSoTheMenusComeBack) {
    // With a picture to reopen, a picture task runs when the drawing fails.
    openPicture(QStringLiteral("pic.png"));
    const QString path = file(QStringLiteral("pictures.net"));
    ASSERT_TRUE(SaveNetwork(path));
    closePictures();
    bool drawingInsideTask = false;
    // Throws before ending the task, unlike the usual hook, so LoadNetwork itself has to catch the
    // exception, report it and end the task.
    neighbours().drawNetwork = [&drawingInsideTask](std::int16_t) {
        drawingInsideTask = TaskRuns(Task::Draw2DMap);
        throw std::runtime_error("drawing failed");
    };
    std::vector<bool> locks;
    // Declared after locks and so destroyed before it, which cuts the connection while the list
    // still exists.
    QObject context;
    QObject::connect(&TaskNotifier::instance(), &TaskNotifier::commandsLocked, &context,
                     [&locks](bool locked) { locks.push_back(locked); });
    MessageCapture messages;
    LoadNetwork(path);
    EXPECT_TRUE(drawingInsideTask);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("drawing failed")));
    EXPECT_FALSE(TaskGoesOn());
    ASSERT_FALSE(locks.empty());
    // Only the last signal matters: however often the commands were locked on the way, they must
    // end up unlocked.
    EXPECT_FALSE(locks.back());
}

// Stop pressed while the first of the network's pictures opens: the
// pictures after it are not opened, the network is, and whether the drawing
// ends the task or nothing does, the line keeps the stop and the menus come
// back.
TEST_F(NetworkFiles, AStopWhileAPictureOpensEndsThePicturesAndStaysSaid) {
    openPicture(QStringLiteral("first.png"));
    openPicture(QStringLiteral("second.png"));
    const QString path = file(QStringLiteral("two.net"));
    ASSERT_TRUE(SaveNetwork(path));
    closePictures();
    // The second pass also removes the drawing hook, so there the open itself has to end the
    // stopped task.
    for (const bool withDrawing : {true, false}) {
        SCOPED_TRACE(withDrawing ? "the drawing ends the task" : "no drawing");
        // Clears what the first pass loaded, so the project name checked below comes from this
        // open.
        NewNetwork(false);
        QStringList opened;
        neighbours().openPicture = [&opened](const QString& picture) {
            opened << picture;
            StopTask();   // as Stop pressed while it decodes
        };
        if (!withDrawing) neighbours().drawNetwork = nullptr;
        std::vector<bool> locks;
        QObject context;
        QObject::connect(&TaskNotifier::instance(), &TaskNotifier::commandsLocked, &context,
                         [&locks](bool locked) { locks.push_back(locked); });
        LoadNetwork(path);
        EXPECT_EQ(opened, QStringList{file(QStringLiteral("first.png"))});
        EXPECT_EQ(state().ProjectFile, path);
        // The open finishes after the stop, but must not write its own status over the text that
        // says so.
        EXPECT_EQ(taskState().StatusText, TaskStoppedText());
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(TaskOpen());
        ASSERT_FALSE(locks.empty());
        EXPECT_FALSE(locks.back());
    }
}

TEST_F(NetworkFiles, WithoutTheDrawingTheTaskStillEnds) {
    openPicture(QStringLiteral("a.png"));
    const QString path = file(QStringLiteral("bare.net"));
    ASSERT_TRUE(SaveNetwork(path));
    closePictures();
    // The fixture's drawing hook normally ends the task. Without one, LoadNetwork has to end it,
    // with the picture still reopened.
    neighbours().drawNetwork = nullptr;
    LoadNetwork(path);
    EXPECT_EQ(pictureFiles(), QStringList{file(QStringLiteral("a.png"))});
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(state().ProjectFile, path);
}

TEST_F(NetworkFiles, ClutterHeightFileIsTakenOnlyWhenItExists) {
    const QString existing = file(QStringLiteral("LandHeight.dat"));
    testsupport::WriteFile(existing, "1,50\r\n");
    landHeightName = existing;
    const QString path = file(QStringLiteral("land.net"));
    ASSERT_TRUE(SaveNetwork(path));
    LoadNetwork(path);
    EXPECT_EQ(calls.landHeightFiles, QStringList{existing});

    // The hook now names a file that does not exist. The network is saved again, and the records
    // are emptied so that the first open does not count.
    landHeightName = file(QStringLiteral("missing.dat"));
    ASSERT_TRUE(SaveNetwork(path));
    calls = Calls{};
    LoadNetwork(path);
    EXPECT_TRUE(calls.landHeightFiles.isEmpty());
}

TEST_F(NetworkFiles, RelativePathsAreKeptAbsoluteAcrossTheFolderChange) {
    QDir::setCurrent(folder);
    ASSERT_TRUE(SaveNetwork(QStringLiteral("rel.net")));
    // The project name is made absolute on saving. Kept as "rel.net", it would mean another file
    // as soon as the current folder changed.
    EXPECT_EQ(state().ProjectFile, file(QStringLiteral("rel.net")));
    QDir::setCurrent(savedDir);
    QDir::setCurrent(folder);
    // The spaces before the name are trimmed; otherwise they would become part of the path.
    LoadNetwork(QStringLiteral("  rel.net"));
    EXPECT_EQ(state().ProjectFile, QFileInfo(file(QStringLiteral("rel.net"))).absoluteFilePath());
}

} // namespace

// A .net file holds code page 1252 only: saving names every text that would
// lose a character, once, and Cancel writes nothing and keeps the texts.
TEST_F(NetworkFiles, SavingANetFileNamesCharactersItCannotHoldAndCanBeCancelled) {
    makeNetwork();
    // Code page 1252 has the middle letter but not the first and last. The literal is split before
    // "d" because d is a hex digit and would be read as part of the escape.
    state().units[1].name.set(QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));            // Łódź
    // The line break shows up as a single space in the message, so each text that loses characters
    // stays on one line.
    state().unitExtras[3].description = QString::fromUtf8("50 \xCE\xA9 load\r\nsecond line");   // Ω
    state().nets[1].name.set(QStringLiteral("Plain"));
    const QString path = file(QStringLiteral("Lossy.net"));
    {
        // Answers the question with Cancel. The block ends this capture before the next one, which
        // answers Ok, begins.
        MessageCapture messages(MsgResult::Cancel);
        EXPECT_FALSE(SaveNetwork(path));
        ASSERT_EQ(messages.messages().size(), 1u);
        const QString text = messages.messages()[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8("unit 1 name \"\xC5\x81\xC3\xB3" "d\xC5\xBA\": \"\xC5\x81\", \"\xC5\xBA\"")))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(QString::fromUtf8("unit 3 description \"50 \xCE\xA9 load second line\": \"\xCE\xA9\"")))
            << qPrintable(text);
        // A text that fits the code page is not listed.
        EXPECT_FALSE(text.contains(QStringLiteral("net 1 name")));
        EXPECT_FALSE(QFileInfo::exists(path));
        // Cancel leaves the original letters in memory, so the name can still be saved in full
        // elsewhere.
        EXPECT_EQ(state().units[1].name.trimmed(), QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    }
    MessageCapture messages(MsgResult::Ok);
    ASSERT_TRUE(SaveNetwork(path));
    ASSERT_EQ(messages.messages().size(), 1u);
    NetworkFileContent content;
    QString error;
    ASSERT_TRUE(DecodeNetworkFile(testsupport::ReadFile(path), path, content, error)) << qPrintable(error);
    // After Ok each character outside the code page is stored as a question mark, and the one it
    // does hold survives.
    EXPECT_EQ(content.tables.units[1].name.trimmed(), QString::fromUtf8("?\xC3\xB3" "d?"));
}
