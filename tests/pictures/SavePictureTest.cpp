// Saving pictures: every format saved and opened again with its side files,
// the questions of a save, and what a failed or declined save leaves.
#include "pictures/PictureSaving.h"

#include "core/ReadableText.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/CalibrationFile.h"
#include "pictures/frmPic.h"
#include "pictures/frmPng.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/SideFileText.h"
#include "tests/core/ModalDriver.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/pictures/RenderFixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pictures;
using namespace picturetest;

namespace {

constexpr int kBlock = 8;

class SavePicture : public rendertest::PictureWindowTest {
protected:
    // A north-up map picture of blocks of colour with a signal layer.
    frmPic* mapPicture() {
        frmPic* w = LoadPictureFile(QString(), -1);
        EXPECT_NE(w, nullptr);
        w->Picture1->setAutoSize(true);
        w->Picture1->setPicture(blocks(48, 32, kBlock));
        w->Picture1->setAutoSize(false);
        w->Pictype = PicType::NorthUpMap;
        w->lon1 = w->lon4 = 7.25f;
        w->lon2 = w->lon3 = 7.75f;
        w->lat1 = w->lat2 = 46.75f;
        w->lat3 = w->lat4 = 46.25f;
        w->Source = QStringLiteral("/maps/alps.map");
        w->Mapmode = 5;
        w->maxx = 2500;
        w->minx = 200;
        w->light = 315;
        w->bri = 70;
        w->con = 30;
        w->hmoy = 900;
        w->ObjDrive = QStringLiteral("/obj/");
        w->PicIsNew = true;
        rendertest::GiveTestSignalLayer(w, 8, 5, 3, 2, 1);
        return w;
    }
    // Answers the PNG options with OK whenever they come.
    void acceptPngOptions() {
        testsupport::WhenModal<frmPng>([this](frmPng* d) {
            ++pngOptionsShown;
            d->Command1->click();
        });
    }
    int pngOptionsShown = 0;
};

struct FormatCase {
    const char* name;
    int tolerance;   // largest difference of a component at block centres
};

class SaveAndOpen : public SavePicture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SaveAndOpen, EveryFormatComesBackWithItsGeoReferenceAndSignalLayer) {
    const QString file = path(QString::fromLatin1(GetParam().name));
    frmPic* w = mapPicture();
    const QImage original = w->Picture1->Picture().copy();
    const QString ext = PictureExtension(file).toLower();
    if (ext == "png" || ext == "gif") acceptPngOptions();
    EXPECT_EQ(SavePictureFileWithStatus(w, file, false), SaveStatus::Saved);
    EXPECT_FALSE(w->PicIsNew);
    EXPECT_EQ(w->filename, file);
    EXPECT_EQ(w->windowTitle(), QFileInfo(file).fileName());
    EXPECT_EQ(taskState().StatusText, QFileInfo(file).fileName() + " has been saved");
    for (const char* side : {"dat", "sig", "inf", "geo", "kml"})
        EXPECT_TRUE(QFileInfo::exists(SideFilePath(file, side))) << side;
    EXPECT_EQ(pngOptionsShown, (ext == "png" || ext == "gif") ? 1 : 0);

    w->close();
    QApplication::processEvents();
    frmPic* again = LoadPictureFile(file, 2);
    ASSERT_NE(again, nullptr);
    const QImage read = again->Picture1->Picture();
    ASSERT_EQ(read.size(), original.size());
    EXPECT_LE(maxDifferenceAtBlockCentres(read, original, kBlock), GetParam().tolerance);
    EXPECT_EQ(again->Pictype, PicType::NorthUpMap);
    EXPECT_EQ(again->lon1, 7.25f);
    EXPECT_EQ(again->lat3, 46.25f);
    EXPECT_EQ(again->Source, "/maps/alps.map");
    EXPECT_EQ(again->Mapmode, 5);
    EXPECT_EQ(again->maxx, 2500.0f);
    EXPECT_EQ(again->ObjDrive, "/obj/");
    EXPECT_EQ(again->CurSig(17, 9), "-97.0dBm");
    EXPECT_TRUE(messages.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveAndOpen,
                         ::testing::Values(FormatCase{"map.bmp", 0}, FormatCase{"map.png", 2},
                                           FormatCase{"map.gif", 2}, FormatCase{"map.tif", 0},
                                           FormatCase{"Map.TIFF", 0}, FormatCase{"map.jpg", 12},
                                           FormatCase{"map.jpeg", 12}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '.') ch = '_';
                             return n;
                         });

TEST_F(SavePicture, AUsersSaveLeavesOutUnkeptDrawingsAndAQuietOneKeepsThem) {
    frmPic* w = mapPicture();
    w->Picture1->draw([](QPainter& p) { p.fillRect(0, 0, 8, 8, Qt::red); });
    const QString user = path("user.bmp");
    const QString quiet = path("quiet.bmp");
    ASSERT_EQ(SavePictureFileWithStatus(w, user, false), SaveStatus::Saved);
    ASSERT_EQ(SavePictureFileWithStatus(w, quiet, true), SaveStatus::Saved);
    EXPECT_EQ(QImage(user).pixel(2, 2), blocks(48, 32, kBlock).pixel(2, 2));
    EXPECT_EQ(QImage(quiet).pixel(2, 2), qRgb(255, 0, 0));
    // A quiet save keeps the window's file name and shows no options.
    EXPECT_EQ(w->filename, user);
    state().PngOpacity = 200;
    ASSERT_EQ(SavePictureFileWithStatus(w, path("frame.png"), true), SaveStatus::Saved);
    EXPECT_EQ(w->filename, user);
}

TEST_F(SavePicture, TheSideFilesOfADatSaveNameThePictureAndItKeepsItsName) {
    frmPic* w = mapPicture();
    w->filename = path("valley.jpg");
    ASSERT_EQ(SavePictureFileWithStatus(w, path("valley.dat"), false), SaveStatus::Saved);
    EXPECT_EQ(w->filename, path("valley.jpg"));
    EXPECT_TRUE(QFileInfo::exists(path("valley.dat")));
    EXPECT_TRUE(QFileInfo::exists(path("valley.sig")));
    EXPECT_FALSE(QFileInfo::exists(path("valley.jpg")));
    EXPECT_TRUE(testsupport::ReadFile(path("valley.kml")).contains("<href>valley.jpg</href>"));
    EXPECT_EQ(taskState().StatusText, "valley.dat has been saved");
    // The picture itself was not written: it stays unsaved.
    EXPECT_TRUE(w->PicIsNew);
}

TEST_F(SavePicture, AnUnknownTypeAsksAndWritesOnlyTheSideFilesWhenTheUserAgrees) {
    frmPic* w = mapPicture();
    messages.setAnswer(MsgResult::No);
    EXPECT_EQ(SavePictureFileWithStatus(w, path("map.pcx"), false), SaveStatus::Declined);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, path("map.pcx") + " picture is not recognized\r\nSave .dat file anyway?");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    messages.setAnswer(MsgResult::Yes);
    EXPECT_EQ(SavePictureFileWithStatus(w, path("map.pcx"), false), SaveStatus::DatOnly);
    EXPECT_FALSE(QFileInfo::exists(path("map.pcx")));
    EXPECT_TRUE(QFileInfo::exists(path("map.dat")));
    // The status names the file written, and the picture stays unsaved.
    EXPECT_EQ(taskState().StatusText, "map.dat has been saved");
    EXPECT_TRUE(w->PicIsNew);
    EXPECT_NE(w->filename, path("map.pcx"));
}

// Declining to overwrite the .dat keeps every side file as it was, the
// signal layer's .sig included.
TEST_F(SavePicture, NoToTheOverwriteQuestionKeepsEverySideFile) {
    frmPic* w = mapPicture();
    testsupport::WriteFile(path("old.dat"), crlfLines({"2", "1,2", "3,4", "5,6", "7,8", "calibrated by hand"}));
    testsupport::WriteFile(path("old.sig"), QByteArray("old layer"));
    messages.setAnswer(MsgResult::No);
    EXPECT_EQ(SavePictureFileWithStatus(w, path("old.jpg"), false), SaveStatus::SideFilesKept);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Overwrite " + path("old.dat") + "?");
    EXPECT_TRUE(QFileInfo::exists(path("old.jpg")));
    EXPECT_EQ(testsupport::ReadFile(path("old.sig")), QByteArray("old layer"));
    EXPECT_TRUE(testsupport::ReadFile(path("old.dat")).contains("calibrated by hand"));
    for (const char* side : {"inf", "geo", "kml"}) EXPECT_FALSE(QFileInfo::exists(path(QString("old.") + side)));
    EXPECT_FALSE(w->PicIsNew);   // the picture itself is saved

    messages.setAnswer(MsgResult::Yes);
    EXPECT_EQ(SavePictureFileWithStatus(w, path("old.jpg"), false), SaveStatus::Saved);
    EXPECT_NE(testsupport::ReadFile(path("old.sig")), QByteArray("old layer"));
    EXPECT_FALSE(testsupport::ReadFile(path("old.dat")).contains("calibrated by hand"));
}

// A save that fails says why, keeps the picture marked unsaved and claims
// nothing was saved.
TEST_F(SavePicture, AFailedSaveKeepsThePictureUnsaved) {
    frmPic* w = mapPicture();
    for (const char* name : {"missing/folder/map.bmp", "missing/folder/map.png"}) {
        if (QString(name).endsWith("png")) acceptPngOptions();
        EXPECT_EQ(SavePictureFileWithStatus(w, path(name), false), SaveStatus::Failed) << name;
        EXPECT_TRUE(w->PicIsNew) << name;
        EXPECT_NE(w->filename, path(name)) << name;
        EXPECT_FALSE(taskState().StatusText.contains("has been saved")) << name;
    }
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.messages()[0].text.contains("map.bmp"));
    EXPECT_EQ(messages.messages()[0].style & 0xF0, MsgStyle::Critical);
}

// A save onto a disk that fills up part-way (the file-size limit stands in
// for it): every picture type fails with one message naming the file, and
// the good file it was to replace stays byte for byte.
TEST_F(SavePicture, ASaveCutShortKeepsTheOldFileWholeForEveryType) {
    frmPic* w = mapPicture();
    const QByteArray old = "a good picture saved earlier";
    for (const char* name : {"full.bmp", "full.png", "full.gif", "full.jpg", "full.tif"}) {
        const QString file = path(name);
        testsupport::WriteFile(file, old);
        const QString ext = PictureExtension(file).toLower();
        if (ext == "png" || ext == "gif") acceptPngOptions();
        const std::size_t before = messages.messages().size();
        SaveStatus status = SaveStatus::Saved;
        testsupport::WithFileSizeLimit(old.size() + 10, [&] { status = SavePictureFileWithStatus(w, file, false); });
        EXPECT_EQ(status, SaveStatus::Failed) << name;
        EXPECT_EQ(testsupport::ReadFile(file), old) << name;
        ASSERT_EQ(messages.messages().size(), before + 1) << name;
        EXPECT_TRUE(messages.messages().back().text.contains(file)) << messages.messages().back().text.toStdString();
        EXPECT_FALSE(taskState().StatusText.contains("has been saved")) << name;
        EXPECT_TRUE(w->PicIsNew) << name;
        EXPECT_FALSE(QFileInfo::exists(SideFilePath(file, "dat"))) << name;
    }
    EXPECT_TRUE(QDir(QFileInfo(path("full.bmp")).absolutePath()).entryList({"*.tmp-*"}, QDir::Files).isEmpty());
}

TEST_F(SavePicture, TheOptionsDialogEditsThePngOptionsAtOnce) {
    PictureState& st = state();
    st.PngOpacity = 255;
    st.PngWhiteTransparent = true;
    st.PngOptimizePalette = false;
    frmPng dialog(main);
    EXPECT_EQ(dialog.Text1->text(), "255");
    EXPECT_TRUE(dialog.Check1->isChecked());
    dialog.Text1->setText("300");
    EXPECT_EQ(st.PngOpacity, 255);   // held at 255, the box turns red
    EXPECT_EQ(dialog.Text1->palette().color(QPalette::Text), RefusedTextColour(dialog.Text1));
    dialog.Text1->setText("128");
    EXPECT_EQ(st.PngOpacity, 128);
    dialog.Check1->click();
    dialog.Check2->click();
    EXPECT_FALSE(st.PngWhiteTransparent);
    EXPECT_TRUE(st.PngOptimizePalette);
}

} // namespace
