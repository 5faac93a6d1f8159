// The orderly exit: when a close is refused, what it writes, and that a
// cancelled save leaves the program running.
#include "tests/mainwindow/FileCommandsFixture.h"

#include "live/LivePositions.h"
#include "mainwindow/frmSaveNet.h"
#include "mainwindow/WindowPlacement.h"

#include <QLocale>
#include <QPushButton>
#include <QTimer>

using testsupport::MessageCapture;

namespace {

constexpr int kYes = 6;
constexpr int kNo = 7;

QString exitValue(const QString& key) {
    for (const auto& [k, v] : mainwindow::ExitSettingValues())
        if (k == key) return v;
    return QStringLiteral("<absent>");
}

using Shutdown = FileCommandsTest;

TEST_F(Shutdown, ClosingDuringATaskStopsTheTaskWithoutAQuestion) {
    MessageCapture answers(kYes);
    BeginTask(Task::ExtractSrtm);
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->ExitCancelled);
    EXPECT_FALSE(TaskGoesOn());   // told to stop
    EXPECT_TRUE(answers.messages().empty());
    EndTask();
}

TEST_F(Shutdown, ClosingBeforeTheStartupEndedIsRefusedSilently) {
    MessageCapture answers(kYes);
    startupState().StartupDone = false;
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(answers.messages().empty());
}

TEST_F(Shutdown, AnsweringNoLeavesTheTimerRunningAndWritesNothing) {
    main->setTimer1Interval(200);
    MessageCapture answers(kNo);
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->Timer1()->isActive());
    EXPECT_EQ(ReadSetting("GPSspeed", "<absent>"), "<absent>");
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_EQ(answers.messages()[0].style, 36);   // question, Yes and No
}

TEST_F(Shutdown, YesWritesTheSettingsAndEnds) {
    MessageCapture answers(kYes);
    QPointer<frmMain> window = main;
    main->close();
    programrun::flushDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ReadSetting("GPSport", "<absent>"), "3500");
    EXPECT_EQ(ReadSetting("AprsHost", "<absent>"), "127.0.0.1");
    EXPECT_EQ(ReadSetting("UseLandCover", "<absent>"), "1");
}

TEST_F(Shutdown, CancelInTheSaveDialogKeepsTheProgramRunningWithItsTimer) {
    main->setTimer1Interval(200);
    network::state().NetworkModified = true;
    frmPic* picture = newPicture();
    MessageCapture answers(kYes);
    testsupport::WhenModal<frmSaveNet>([](frmSaveNet* d) { d->Command3->click(); });
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->ExitCancelled);
    EXPECT_TRUE(main->Timer1()->isActive());
    EXPECT_EQ(main->Timer1()->interval(), 200);
    EXPECT_EQ(pictures::PictureWindows().size(), 1u);
    EXPECT_EQ(pictures::PictureWindows()[0], picture);
    EXPECT_EQ(ReadSetting("GPSport", "<absent>"), "3500");   // written before the save dialog
}

TEST_F(Shutdown, AMaximisedWindowWritesZeroBoundsSoTheNextStartIsMaximised) {
    main->showMaximized();
    QApplication::processEvents();
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"}) EXPECT_EQ(exitValue(key), "0") << key;
    main->showNormal();
    main->resize(mainwindow::TwipsToPixelsX(9000), mainwindow::TwipsToPixelsY(6000));
    QApplication::processEvents();
    EXPECT_EQ(exitValue("MainWidth"), "9000");
}

TEST_F(Shutdown, SinglesAreWrittenInTheirShortestFormWithAPointInEveryLanguage) {
    const QLocale saved;
    for (const QLocale& language : {QLocale::c(), QLocale(QLocale::French, QLocale::France),
                                    QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(language);
        programSettings().home.HomeLat_deg = 0.1f;
        EXPECT_EQ(exitValue("HomeLat"), "0.1") << language.name().toStdString();
        live::settings().GPStx_s = 30.5f;
        EXPECT_EQ(exitValue("GPStx"), "30.5") << language.name().toStdString();
    }
    QLocale::setDefault(saved);
}

} // namespace
