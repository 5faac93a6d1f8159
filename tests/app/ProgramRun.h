#pragma once
// Runs the real start-up and exit of the program in the test process, in a
// world of its own: a temporary home and per-user settings folder, and a
// temporary program folder holding a copy of the build's program folder
// (computation library and data files). The program's shared state is reset
// around each test.
#include "app/Startup.h"
#include "coordinates/CoordinateState.h"
#include "core/ComputationLibrary.h"
#include "core/LoopGate.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "core/WorkFiles.h"
#include "link/LinkState.h"
#include "live/LivePositions.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/Shutdown.h"
#include "network/NetworkModel.h"
#include "network/NetworkFiles.h"
#include "network/NetworkNeighbours.h"
#include "network/NewNetwork.h"
#include "pictures/ColorScales.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace programrun {

// Lets the closes held while a loop ran take their turn: the gate runs
// them on its poll once the test is back at its top, where the program's
// main loop would be. Bounded, so that a close held for good (a modal
// window left open) fails the test's own checks instead of hanging it.
inline void runHeldCloses() {
    QElapsedTimer waited;
    waited.start();
    while ((AnyCloseHeld() || WorkWaiting()) && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Deletes what deleteLater left behind (closed windows), once the closes
// held meanwhile have run.
inline void flushDeletes() {
    runHeldCloses();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

inline void resetProgramState() {
    network::state() = network::NetworkState{};
    network::neighbours() = network::Neighbours{};
    network::NewNetworkFolder().clear();
    network::NewNetworkCount() = 0;
    terrain::state() = terrain::MapState{};
    terrain::state().mapHeader = terrain::DefaultMapHeader();
    terrain::neighbours() = terrain::MapNeighbours{};
    mainwindow::hooks() = {};
    mainwindow::pollHooks() = {};
    mainwindow::pollState() = {};
    mainwindow::RecentFiles::instance().clear();
    startupState() = StartupState{};
    programSettings() = ProgramSettings{};
    live::settings() = live::LiveSettings{};
    live::PositionsChanged() = false;
    radiolink::state() = radiolink::LinkState{};
    pictures::colorScales() = pictures::ColorScales{};
    coordinateState() = CoordinateState{};
    ForgetWorkFiles();
    SetTaskCodeForTests(0);
    taskState().taskOpen = false;
    taskState().stoppedByUser = false;
}

// A network file with one named unit, written by the program itself; the
// program's state is reset afterwards.
inline void writeNetwork(const QString& path, const QString& unitName) {
    network::NewNetwork(false);
    network::state().units[1].name.set(unitName);
    ASSERT_TRUE(network::SaveNetwork(path));
    resetProgramState();
}

// The name of a unit of the open network, as the unit table shows it.
inline QString unitName(int unit) { return network::state().units[unit].name.trimmed(); }

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(home.isValid() && program.isValid() && work.isValid());
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        savedHome = qgetenv("HOME");
        savedStateHome = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        // The recovery copy of a network, the user's own too.
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
        qputenv("HOME", QFile::encodeName(home.path()));
        savedCurrent = QDir::currentPath();
        QDir::setCurrent(work.path());

        copyProgramFolder();
        platform::SetProgramFolder(program.path());
        complib::SetLibraryPath(QString());   // the copy's library
        SetSettingsFilePath(QString());
        startupWaits() = StartupWaits{0.3, 0.05};
        mainwindow::ExitGraceSeconds() = 0.05;
        resetProgramState();
    }

    void TearDown() override {
        if (frmMain* main = MainForm()) {
            mainwindow::hooks().queryUnload = {};
            main->close();
        }
        flushDeletes();
        resetProgramState();
        QDir::setCurrent(savedCurrent);
        platform::SetProgramFolder(testsupport::ProgramDir());
        complib::SetLibraryPath(QString());
        SetSettingsFilePath(QString());
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        qputenv("HOME", savedHome);
        if (savedStateHome.isNull()) qunsetenv("XDG_STATE_HOME");
        else qputenv("XDG_STATE_HOME", savedStateHome);
    }

    // The build's program folder without the two programs themselves.
    void copyProgramFolder() {
        const QDir from(testsupport::ProgramDir());
        for (const QFileInfo& f : from.entryInfoList(QDir::Files)) {
            if (f.fileName() == QLatin1String("vlteng") || f.fileName() == QLatin1String("vlpatheng")) continue;
            QFile::copy(f.filePath(), program.filePath(f.fileName()));
        }
    }

    // Closes the main window as the close box does; the answers to the
    // questions come from `answers`. True when the program ended.
    bool closeProgram() {
        frmMain* main = MainForm();
        if (!main) return true;
        main->close();
        flushDeletes();
        return MainForm() == nullptr;
    }

    // The per-user settings file and its value of a key.
    QString userSetting(const QString& key) const {
        QFile file(home.filePath(QStringLiteral("config/Velatra/Velatra.ini")));
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<no file>");
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int tab = line.indexOf('\t');
            if (tab > 0 && QString::fromUtf8(line.left(tab)).compare(key, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(line.mid(tab + 1)).trimmed();
        }
        return QStringLiteral("<absent>");
    }
    bool userSettingsFileExists() const {
        return QFileInfo::exists(home.filePath(QStringLiteral("config/Velatra/Velatra.ini")));
    }

    QTemporaryDir home;
    QTemporaryDir program;
    QTemporaryDir work;   // the current folder while the program runs

private:
    QByteArray savedConfigHome;
    QByteArray savedHome;
    QByteArray savedStateHome;
    QString savedCurrent;
};

} // namespace programrun
