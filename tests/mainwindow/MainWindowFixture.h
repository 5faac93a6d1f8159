#pragma once
// A real main window, offscreen, with the program-wide state it touches
// reset around each test.
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/StatusLights.h"
#include "mainwindow/ToolbarStrip.h"
#include "mainwindow/ToolbarTable.h"

#include <QAction>
#include <QApplication>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Runs `act` on the modal dialog as soon as it shows.
inline void onModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget()) act(modal);
    });
}

// Receives the URLs the program hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing the test's main window must not end the application: every
        // later modal dialog would then return at once.
        QApplication::setQuitOnLastWindowClosed(false);
        resetProgramState();
    }
    void TearDown() override {
        window.reset();
        resetProgramState();
    }

    frmMain& make() {
        window = std::make_unique<frmMain>();
        window->show();
        QApplication::processEvents();
        return *window;
    }

    mainwindow::ToolbarStrip* strip() const { return window->toolbarStrip(); }
    mainwindow::StatusBar* status() const { return window->statusPanel(); }
    const mainwindow::ToolbarLayout& buttons() const { return strip()->buttonLayout(); }
    QPoint buttonCentre(int k) const { return buttons().imageRect(k).center(); }

    void clickButton(int k, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(strip(), b, {}, buttonCentre(k));
    }
    QAction* item(const char* key) const { return window->menuItem(QString::fromLatin1(key)); }
    QAction* item(const QString& key) const { return window->menuItem(key); }

    static void resetProgramState() {
        mainwindow::hooks() = {};
        mainwindow::pollHooks() = {};
        mainwindow::pollState() = {};
        mainwindow::RecentFiles::instance().clear();
        mainwindow::ToolbarShown() =
            mainwindow::ToolbarFlagsFromActBut(QString::fromLatin1(mainwindow::kActButDefault));
        for (int i = 0; i < mainwindow::kStatusLightCount; ++i) {
            mainwindow::StatusLights::instance().setColor(i, mainwindow::kLightOff);
            mainwindow::StatusLights::instance().setShown(i, true);
        }
        for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight", "ActBut", "NetAutoRedraw",
                                "UseLandCover"})
            WriteSetting(QString::fromLatin1(key), QString());
        SetTaskCodeForTests(0);
        taskState().percentLastDrawn = -1;   // each test draws its progress afresh
        taskState().nextRedrawTime = 0;
        mainwindow::SetPollClock({});
    }

    std::unique_ptr<frmMain> window;
};
