/*
 * Opens pictures through LoadPictureFile under a live main window and checks the window that comes
 * back, the messages shown and the shared picture state. The fixture resets that state before each
 * test, keeps its files in a temporary folder and catches messages, so a refused picture shows up
 * as a null result plus a recorded text. Tests usually write a picture, perhaps put side files
 * with the same base name beside it, open it and read the window's fields. Reopening tests then
 * change the window or the side files and load the same path again.
 */
#include "pictures/OpenPicture.h"

#include "core/Settings.h"
#include "mainwindow/frmMain.h"
#include "pictures/CalibrationFile.h"
#include "pictures/frmPic.h"
#include "pictures/ImageLibrary.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/SignalLayer.h"
#include "terrain/MapState.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pictures;
using namespace picturetest;

namespace {

class OpenPicture : public ::testing::Test {
protected:
    // The C locale keeps the decimal point in texts such as "-97.0dBm" whatever the machine's
    // language is. KeepChoice starts at 3, a value no test expects afterwards, so one that finds 0
    // knows the opening reset it. The blank-picture tests rely on the 40 by 30 grid and on the
    // counter starting from 0.
    void SetUp() override {
        savedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        main = new frmMain();
        main->show();
        state().NewPictureNumber = 0;
        state().CurrentPicture = nullptr;
        state().KeepChoice = 3;
        WriteSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"));
        ASSERT_TRUE(terrain::ReallocateMapGrids(40, 30));
        // The function reads projectFile when it is called, so a test may set the path later in
        // its body. It holds a pointer to this fixture and must be cleared in TearDown, because
        // the fixture is destroyed after each test while the links stay.
        neighbourLinks().projectFile = [this] { return projectFile; };
    }
    // Tests that count PictureWindows() expect no window left from an earlier test, so the main
    // window goes first and pending events run before the next fixture is built.
    void TearDown() override {
        delete main;
        QApplication::processEvents();
        QLocale::setDefault(savedLocale);
        neighbourLinks().projectFile = nullptr;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A picture file written by ImageMagick.
    QString picture(const QString& name, const QImage& image) {
        // A failed conversion is recorded without ending the test, since googletest's fatal
        // assertions cannot be used in a function that returns a value. The path is returned
        // either way.
        const QString file = path(name);
        if (!convertWithImageMagick(image, file)) ADD_FAILURE() << "convert failed for " << name.toStdString();
        return file;
    }

    QTemporaryDir dir;
    frmMain* main = nullptr;
    QLocale savedLocale;
    QString projectFile;
    // Every message is answered and kept; a test that expects none checks it.
    testsupport::MessageCapture messages;
};

// Goes first in each test that calls picture(), which needs the convert program.
#define NEED_IMAGEMAGICK() REQUIRE_TOOL("convert")

TEST_F(OpenPicture, NewBlankPicturesAreNumberedAndTakeTheGridSize) {
    frmPic* first = LoadPictureFile(QString(), 2);
    frmPic* second = LoadPictureFile(QString(), 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The number comes from one counter in the shared state, and the extension from the PicExt
    // setting at each opening. Changing the setting to png therefore continues with Picture3.png
    // instead of starting again at 1.
    EXPECT_EQ(first->filename, "Picture1.bmp");
    EXPECT_EQ(second->filename, "Picture2.bmp");
    EXPECT_EQ(second->windowTitle(), "Picture2.bmp");
    for (frmPic* w : {first, second}) {
        EXPECT_EQ(w->Picture1->ScaleWidth(), 40);
        EXPECT_EQ(w->Picture1->ScaleHeight(), 30);
        EXPECT_EQ(w->Pictype, 2);
        EXPECT_EQ(w->Source, "Custom picture");
        EXPECT_EQ(w->lon1, 0.0f);
        EXPECT_EQ(w->lat3, 0.0f);
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(state().CurrentPicture.data(), second);
    EXPECT_EQ(state().KeepChoice, 0);
    WriteSetting(QStringLiteral("PicExt"), QStringLiteral("png"));
    EXPECT_EQ(LoadPictureFile(QString(), 2)->filename, "Picture3.png");
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(OpenPicture, BlankMapPictureKeepsTheNameOfAFileThatDoesNotExist) {
    // With type -1 a name that leads nowhere yields a blank picture of the grid's size and no
    // message, whereas type 2 with a missing file is an error. Only the last part of the path
    // becomes the window's filename.
    frmPic* w = LoadPictureFile(path("nowhere/Map Of Alps.bmp"), -1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->filename, "Map Of Alps.bmp");
    EXPECT_EQ(w->Pictype, PicType::NorthUpMap);
    EXPECT_EQ(w->Picture1->ScaleWidth(), 40);
    EXPECT_EQ(w->Picture1->ScaleHeight(), 30);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(OpenPicture, EveryFormatOpensWithItsSizeAndPixels) {
    NEED_IMAGEMAGICK();
    const QImage image = pattern(16, 15);   // 240 colours: a GIF holds them all
    for (const char* name : {"Plain.bmp", "Plain.png", "Plain.gif", "Plain.tif", "Plain.tiff"}) {
        const QString file = picture(QString::fromLatin1(name), image);
        frmPic* w = LoadPictureFile(file, 2);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->filename, file);   // letter case kept
        EXPECT_EQ(w->Pictype, PicType::Uncalibrated) << name;   // 2 without a side file
        EXPECT_EQ(w->Picture1->ScaleWidth(), 16) << name;
        EXPECT_EQ(w->Picture1->ScaleHeight(), 15) << name;
        EXPECT_EQ(maxComponentDifference(w->Picture1->persistentImage(), image), 0) << name;
    }
    // JPEG loses detail, so exact equality cannot be asked. The picture is made of 16-pixel blocks
    // and compared only at their centres, away from the edges where the loss shows most, with 4
    // steps allowed.
    const QImage photo = blocks(64, 48, 16);
    const QString jpeg = path("Photo.jpg");
    ASSERT_TRUE(convertWithImageMagick(photo, jpeg, {"-quality", "95"}));
    frmPic* w = LoadPictureFile(jpeg, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Picture1->persistentImage().size(), QSize(64, 48));
    EXPECT_LE(maxDifferenceAtBlockCentres(w->Picture1->persistentImage(), photo, 16), 4);
}

TEST_F(OpenPicture, SideFilesGiveTheGeoReferenceAndTheSignalLayer) {
    NEED_IMAGEMAGICK();
    const QString file = picture("Valley.jpeg", blocks(32, 32, 16));
    testsupport::WriteFile(path("Valley.dat"),
                           crlfLines({"1", "7,46", "8,46", "8,45", "7,45", "valley.map", "5", "2500", "200",
                                      "315", "40", "60", "2", "4", "1", "180", "2700", "900", "\"/obj/\""}));
    SignalLayerHeader header;
    header.unit = SignalUnit::dBm;
    header.refLevel = 20;
    header.threshold = -107;
    header.pix = 8;
    SignalGrid grid;
    grid.redim(3, 3);
    grid.at(1, 2) = 100;
    ASSERT_TRUE(SaveSigFile(path("Valley.sig"), header, grid));

    frmPic* w = LoadPictureFile(file, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Pictype, PicType::NorthUpMap);
    EXPECT_EQ(w->lon1, 7.0f);
    EXPECT_EQ(w->lat1, 46.0f);
    EXPECT_EQ(w->lon3, 8.0f);
    EXPECT_EQ(w->lat3, 45.0f);
    EXPECT_EQ(w->Source, "valley.map");
    EXPECT_EQ(w->Mapmode, 5);
    EXPECT_EQ(w->maxx, 2500.0f);
    EXPECT_EQ(w->c1, 2);
    EXPECT_EQ(w->adjust, 4);
    EXPECT_EQ(w->city, 1);
    EXPECT_EQ(w->hmoy, 900.0f);
    EXPECT_EQ(w->ObjDrive, "/obj/");
    // Cells are 8 pixels wide, so pixel (10, 20) falls in cell (10 / 8, 20 / 8) = (1, 2), the one
    // set to 100. Pixel (0, 0) falls in a cell that was never set and reads -87.0, which is 20 -
    // 107. The 100 lowers the reading by 10.0 to -97.0, so cells count tenths of a dB downwards.
    EXPECT_EQ(w->CurSig(10, 20), "-97.0dBm");
    EXPECT_EQ(w->CurSig(0, 0), "-87.0dBm");
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(OpenPicture, CalibrationFileWinsOverTheCornerFile) {
    NEED_IMAGEMAGICK();
    const QString file = picture("sheet.png", pattern(8, 8));
    // The corner file counts longitude positive to the west: its 12.5 arrives in the window as
    // -12.5. It gives two opposite corners only, and the fourth corner takes its latitude, 45.0,
    // from the second of them.
    testsupport::WriteFile(path("sheet.adr"), crlfLines({"Survey", "12.5,45.2", "12.3,45.0"}));
    frmPic* w = LoadPictureFile(file, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Pictype, PicType::Calibrated);
    EXPECT_EQ(w->Source, "Survey");
    EXPECT_EQ(w->lon1, -12.5f);
    EXPECT_EQ(w->lat4, 45.0f);

    // The .adr file stays in place, so both side files now exist and the values can only come from
    // the .dat. Its first corner 1,2 gives lon1 = 1 and its fourth 7,8 gives lat4 = 8.
    testsupport::WriteFile(path("sheet.dat"), crlfLines({"2", "1,2", "3,4", "5,6", "7,8", "from dat"}));
    w = LoadPictureFile(file, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Source, "from dat");
    EXPECT_EQ(w->lon1, 1.0f);
    EXPECT_EQ(w->lat4, 8.0f);
}

TEST_F(OpenPicture, ReopeningAFileReloadsItsWindow) {
    NEED_IMAGEMAGICK();
    const QString file = picture("again.png", pattern(9, 9));
    frmPic* first = LoadPictureFile(file, 2);
    ASSERT_NE(first, nullptr);
    // These values are planted in the window to tell what a reload overwrites from what it leaves
    // alone.
    first->Source = QStringLiteral("kept");
    first->lon1 = 99;
    state().KeepChoice = 2;
    // Spaces and quotes around the name must not hide that it is the same file, and neither must a
    // different type argument.
    frmPic* second = LoadPictureFile(QStringLiteral("  \"") + file + QStringLiteral("\""), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(PictureWindows().size(), 1u);
    EXPECT_EQ(first->Source, "kept");   // no side file sets it
    EXPECT_EQ(first->lon1, 0.0f);       // corners come from the side files, 0 without
    EXPECT_EQ(state().KeepChoice, 2);   // a reused window leaves it alone
    // A relative name of the same file finds the window too.
    const QString relative = QDir::current().relativeFilePath(file);
    EXPECT_EQ(LoadPictureFile(relative, 2), first);
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(OpenPicture, NamesDifferingInLetterCaseAreTwoFiles) {
    NEED_IMAGEMAGICK();
    // Needs a file system that tells letter case apart; otherwise the second picture would
    // overwrite the first. The sizes 5 and 6 show which file each window holds.
    const QString upper = picture("Map.png", pattern(5, 5));
    const QString lower = picture("map.png", pattern(6, 6));
    frmPic* a = LoadPictureFile(upper, 2);
    frmPic* b = LoadPictureFile(lower, 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->filename, upper);
    EXPECT_EQ(b->filename, lower);
    EXPECT_EQ(a->Picture1->ScaleWidth(), 5);
    EXPECT_EQ(b->Picture1->ScaleWidth(), 6);
}

TEST_F(OpenPicture, TheWorldMapWindowIsNeverReused) {
    NEED_IMAGEMAGICK();
    const QString file = picture("wmap.png", pattern(10, 5));
    frmPic* world = LoadPictureFile(file, 0);
    ASSERT_NE(world, nullptr);
    // The title alone sets this window apart: without the change, the second opening of the same
    // path would return the same window.
    world->setWindowTitle(QStringLiteral("World Map"));
    frmPic* other = LoadPictureFile(file, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, world);
}

TEST_F(OpenPicture, AMissingPictureSaysSo) {
    // An open picture is needed first, to show that the failed opening changes neither the current
    // picture nor the list of windows.
    frmPic* before = LoadPictureFile(QString(), 2);
    const QString missing = path("lost/Not There.png");
    EXPECT_EQ(LoadPictureFile(QStringLiteral("\"") + missing + QStringLiteral("\""), 2), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    // The message repeats the name as it was passed, quotes included.
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("\"") + missing + QStringLiteral("\"\r\nFile not found"));
    EXPECT_EQ(state().CurrentPicture.data(), before);
    EXPECT_EQ(PictureWindows().size(), 1u);
}

// A folder, a pipe or a device under a picture's name is named for what it
// is, on the open road and the image library's, and a pipe is never opened
// (that would wait for a writer).
TEST_F(OpenPicture, ANameThatIsNoRegularFileIsNamedForWhatItIs) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    const struct {
        QString file;
        QString said;
    } cases[] = {
        {path("x.png"), QStringLiteral("it is a folder, not a file")},
        {path("pipe.png"), QStringLiteral("it is not a regular file but a pipe (FIFO)")},
        {QStringLiteral("/dev/zero"), QStringLiteral("it is not a regular file but a character device")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const std::size_t before = messages.messages().size();
        EXPECT_EQ(LoadPictureFile(c.file, 2), nullptr);
        ASSERT_EQ(messages.messages().size(), before + 1);
        // The window's message puts the reason on its own line with a capital, "...x.png", then
        // "It is a folder, not a file". The library's error keeps it on one line after a colon, in
        // lower case.
        EXPECT_EQ(messages.messages().back().text, c.file + QStringLiteral("\r\n") + c.said.left(1).toUpper() + c.said.mid(1));
        QImage image;
        QString error;
        EXPECT_FALSE(ReadImageWithLibrary(c.file, image, &error));
        EXPECT_EQ(error, c.file + QStringLiteral(": ") + c.said);
        PixelArray pixels;
        EXPECT_FALSE(LoadImageToPixelsQuietly(c.file, pixels, &error));
        EXPECT_EQ(error, c.file + QStringLiteral(": ") + c.said);
    }
    EXPECT_TRUE(PictureWindows().empty());
}

// A BMP whose rows end early opened with the missing rows as leftover
// memory, which a save then kept; it is refused, naming the file, and the
// picture open before stays the current one.
TEST_F(OpenPicture, APictureCutShortIsRefusedNamingTheFile) {
    NEED_IMAGEMAGICK();
    frmPic* before = LoadPictureFile(QString(), 2);
    for (const char* name : {"cut.bmp", "cut.jpg", "cut.png"}) {
        const QString file = picture(QString::fromLatin1(name), blocks(64, 200, 8));
        const QByteArray whole = testsupport::ReadFile(file);
        // The header stays whole in the cut BMP and still promises 200 rows, so only a check
        // against the data really present can notice the loss.
        testsupport::WriteFile(file, whole.left(whole.size() / 3));
        const std::size_t before_count = messages.messages().size();
        EXPECT_EQ(LoadPictureFile(file, 2), nullptr) << name;
        ASSERT_EQ(messages.messages().size(), before_count + 1) << name;
        // The path once, then why.
        EXPECT_TRUE(messages.messages().back().text.startsWith(file + QStringLiteral("\r\nThe file is cut short")))
            << messages.messages().back().text.toStdString();
        EXPECT_EQ(state().CurrentPicture.data(), before);
        EXPECT_EQ(PictureWindows().size(), 1u);
    }
}

TEST_F(OpenPicture, AFileIsLookedForBesideTheNetworkThenInTheProgramFolder) {
    NEED_IMAGEMAGICK();
    QDir(dir.path()).mkpath("net");
    const QString besideNetwork = picture("net/Relay.png", pattern(4, 3));
    projectFile = path("net/Demo.net");
    // The folder "moved" does not exist. The last part of the name is looked for in the folder of
    // projectFile, and the window takes the path where the file was found, not the one asked for.
    frmPic* w = LoadPictureFile(path("moved/Relay.png"), 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->filename, besideNetwork);
    EXPECT_EQ(LocatePictureFile(path("elsewhere/none.png")), QString());
}

TEST_F(OpenPicture, APictureThatCannotBeReadLeavesNoWindowBehind) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first two begin with the genuine PNG and BMP opening bytes, so recognising the format is
    // not enough to reject them; the third has no picture signature at all.
    const Case cases[] = {{"broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\x01')},
                          {"broken.bmp", QByteArray("BM") + QByteArray(30, '\x7f')},
                          {"text.tif", QByteArray("just some text, no picture")}};
    for (const Case& c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        testsupport::WriteFile(file, c.bytes);
        EXPECT_EQ(LoadPictureFile(file, 2), nullptr) << c.name;
    }
    ASSERT_EQ(messages.messages().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(messages.messages()[i].text.startsWith(path(QString::fromLatin1(cases[i].name)) + "\r\n"))
            << messages.messages()[i].text.toStdString();
    EXPECT_TRUE(PictureWindows().empty());
}

TEST_F(OpenPicture, ACalibrationValueThatDoesNotFitEndsTheOpening) {
    NEED_IMAGEMAGICK();
    const QString file = picture("over.png", pattern(4, 4));
    testsupport::WriteFile(path("over.dat"), crlfLines({"1", "0,0", "0,0", "0,0", "0,0", "s", "1", "0", "0",
                                                        "0", "0", "0", "1", "999", "0", "0", "0", "0", "\"\""}));
    EXPECT_EQ(LoadPictureFile(file, 2), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains("over.dat")) << messages.messages()[0].text.toStdString();
    EXPECT_TRUE(messages.messages()[0].text.contains("adjust"));
    EXPECT_TRUE(PictureWindows().empty());
}

TEST_F(OpenPicture, ACornerNoMapCanHaveEndsTheOpening) {
    NEED_IMAGEMAGICK();
    const QString file = picture("off.png", pattern(4, 4));
    testsupport::WriteFile(path("off.dat"), crlfLines({"2", "7.25,1e30", "7.75,45.5", "7.75,45", "7.25,45", "s"}));
    EXPECT_EQ(LoadPictureFile(file, 2), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.contains(path("off.dat") + ": line 2: expected lat1 within -180..180 degrees, found 1e+30"))
        << text.toStdString();
    EXPECT_TRUE(PictureWindows().empty());
}

TEST_F(OpenPicture, ABadSignalFileIsReportedAndThePictureOpensWithoutALayer) {
    NEED_IMAGEMAGICK();
    const QString file = picture("cover.png", pattern(16, 16));
    SignalLayerHeader header;
    header.pix = 4;
    SignalGrid grid;
    // The arguments are the highest indices, counted from 0, so redim(3, 3) makes 4 x 4 cells, the
    // size the message reports.
    grid.redim(3, 3);
    ASSERT_TRUE(SaveSigFile(path("cover.sig"), header, grid));
    // Cut: the header still claims 4 x 4 cells.
    QByteArray bytes = testsupport::ReadFile(path("cover.sig"));
    testsupport::WriteFile(path("cover.sig"), bytes.left(bytes.size() - 6));
    // Unlike a bad calibration file, a bad signal file costs only the layer: the window opens, one
    // message is shown and CurSig answers with an empty text.
    frmPic* w = LoadPictureFile(file, 2);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(path("cover.sig")));
    EXPECT_TRUE(messages.messages()[0].text.contains("4 x 4 cells"));
    EXPECT_FALSE(w->signalLayer().present());
    EXPECT_EQ(w->CurSig(15, 15), "");
}

TEST_F(OpenPicture, ReloadingDropsALayerTheFileNoLongerHas) {
    NEED_IMAGEMAGICK();
    const QString file = picture("layered.png", pattern(8, 8));
    frmPic* w = LoadPictureFile(file, 2);
    ASSERT_NE(w, nullptr);
    // This layer exists in memory only, with no .sig file on disk, so reloading the same window
    // has to discard it.
    w->DimSig(1, 1, 4);
    EXPECT_TRUE(w->signalLayer().present());
    EXPECT_EQ(LoadPictureFile(file, 2), w);
    EXPECT_FALSE(w->signalLayer().present());
}

TEST_F(OpenPicture, TallPicturesOpenAndTheViewStartsInTheMiddle) {
    NEED_IMAGEMAGICK();
    const QString file = picture("tall.png", pattern(1000, 2100));
    frmPic* w = LoadPictureFile(file, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Picture1->ScaleHeight(), 2100);
    // The last pixel of the last row shows that nothing was clipped or scaled.
    EXPECT_EQ(w->Picture1->image().pixel(999, 2099), patternPixel(999, 2099));
    // Pending layout events must run before the scroll bar's visibility and range can be read.
    QApplication::processEvents();
    ASSERT_TRUE(w->VScroll1->isVisible());
    // nearbyint rounds halves to the even number by default: a maximum of 1347 gives 673.5 and so
    // 674, where integer division would give 673. The picture is moved up by the scroll value,
    // hence the negative y.
    EXPECT_EQ(w->VScroll1->value(), static_cast<int>(std::nearbyint(w->VScroll1->maximum() / 2.0)));
    EXPECT_EQ(w->Picture1->y(), -w->VScroll1->value());
}

} // namespace
