#pragma once
// A program as the start-up leaves it, offscreen: the real main window with
// every part joined, the start-up network, settings in a file of the test's
// own and a temporary current folder. Questions are answered by a
// MessageCapture the test sets up; dialogs are driven with WhenModal.
#include "app/Startup.h"
#include "app/SubsystemConnections.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/WorkFiles.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/Shutdown.h"
#include "network/NetworkFiles.h"
#include "network/NetworkModel.h"
#include "network/NewNetwork.h"
#include "pictures/frmPic.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapFile.h"
#include "terrain/MapState.h"
#include "tests/app/ProgramRun.h"
#include "tests/core/AnswerFileDialog.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        programrun::resetProgramState();
        ASSERT_TRUE(work.isValid());
        savedCurrent = QDir::currentPath();
        QDir::setCurrent(work.path());
        testsupport::WriteFile(work.filePath("vlt.ini"), QByteArray());
        SetSettingsFilePath(work.filePath("vlt.ini"));

        main = new frmMain;
        main->setAttribute(Qt::WA_DeleteOnClose);
        ConnectSubsystems(main);
        main->show();
        network::NewNetwork(false);
        startupState().StartupDone = true;
        mainwindow::ExitGraceSeconds() = 0;
        QApplication::processEvents();
    }

    void TearDown() override {
        if (main) {
            mainwindow::hooks().queryUnload = {};
            for (frmPic* w : pictures::PictureWindows()) w->PicIsNew = false;
            delete main.data();
        }
        programrun::flushDeletes();
        programrun::resetProgramState();
        SetSettingsFilePath(QString());
        QDir::setCurrent(savedCurrent);
    }

    // A blank picture window, changed and not saved.
    frmPic* newPicture(const QString& caption = QString()) {
        frmPic* w = pictures::LoadPictureFile(QString(), -1);
        if (w) {
            w->PicIsNew = true;
            if (!caption.isEmpty()) w->setWindowTitle(caption);
        }
        return w;
    }

    // The current network saved to a file of the work folder (a file that
    // holds the work, as after a real save).
    QString saveNetworkAs(const QString& name) {
        const QString path = work.filePath(name);
        EXPECT_TRUE(network::SaveNetwork(path));
        return path;
    }

    // Chooses `path` in the next file dialog; records its name filters.
    void chooseInFileDialog(const QString& path, QStringList* filters = nullptr, QString* initial = nullptr) {
        testsupport::WhenModal<QFileDialog>([path, filters, initial](QFileDialog* d) {
            if (filters) *filters = d->nameFilters();
            if (initial) *initial = d->selectedFiles().value(0);
            if (path.isEmpty()) {
                d->reject();
                return;
            }
            // A question the dialog asks (the file exists) is the test's to answer.
            testsupport::AnswerFileDialog(d, path, 5000);
        });
    }

    QTemporaryDir work;
    QPointer<frmMain> main;

private:
    QString savedCurrent;
};
