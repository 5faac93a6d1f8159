// The whole menu bar of the started program: every item reaches a command,
// the items the program starts greyed are the only greyed ones, and a running
// task leaves only Stop.
#include "tests/app/ProgramRun.h"
#include "tests/core/ModalDriver.h"

#include "mainwindow/MenuTree.h"

#include "core/TaskControl.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

using programrun::ProgramRun;

namespace {

using mainwindow::MenuItemKey;
using mainwindow::MenuTable;

// Every item of the menu table that holds a command of its own (no
// separators, no submenu titles, no recent-file or language slots).
std::vector<QString> commandItems() {
    std::vector<QString> keys;
    for (const mainwindow::MenuRows& menu : MenuTable())
        for (const mainwindow::MenuItemRow& row : menu.items) {
            if (!row.name || (row.flags & (mainwindow::kSeparator | mainwindow::kOpensSubmenu))) continue;
            if (QLatin1String(row.name) == QLatin1String(mainwindow::kMruItemName)) continue;
            keys.push_back(MenuItemKey(QString::fromLatin1(row.name), row.index));
        }
    return keys;
}

using MenuCommands = ProgramRun;

TEST_F(MenuCommands, EveryItemOfTheStartedProgramReachesItsCommand) {
    testsupport::MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    const QSet<QString> greyedAtStart = {"mnuFileMapPrev", "mnuFileMapNext", "mnuSwapWmap"};
    for (const QString& key : commandItems()) {
        QAction* item = main->menuItem(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        EXPECT_EQ(item->isEnabled(), !greyedAtStart.contains(key)) << key.toStdString();
    }
}

// Runs a command and closes whatever modal window it opens; the names of
// the windows it opened.
QStringList modalWindowsOpenedBy(frmMain* main, const QString& name, int index = -1) {
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            modal->close();
        }
    });
    closer.start(20);
    main->runCommand(name, index);
    return opened;
}

TEST_F(MenuCommands, WithNoWindowOpenThePictureCommandsDoNothingSilently) {
    testsupport::MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {{"mnuCov", 1}, {"mnuCov", 2}, {"mnuCov", 5}, {"mnuCov", 6}, {"mnuFox", -1},
                          {"mnuLegend", -1}, {"mnuEditMerge", -1}, {"mnuRot", -1}, {"mnuGrey", -1},
                          {"mnuFitpic", -1}};
    const std::size_t messagesBefore = answers.messages().size();
    for (const Case& c : cases) {
        if (main->activeChild()) GTEST_SKIP() << "a window is open at start-up";
        EXPECT_TRUE(modalWindowsOpenedBy(main, QString::fromLatin1(c.name), c.index).isEmpty())
            << c.name << "(" << c.index << ")";
    }
    EXPECT_EQ(answers.messages().size(), messagesBefore);
}

TEST_F(MenuCommands, DuringATaskOnlyStopIsOffered) {
    testsupport::MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    QAction* stop = main->menuItem(QString::fromLatin1(mainwindow::kStopItemName));
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isEnabled());

    BeginTask(1);
    for (int m = 1; m <= mainwindow::kMenuCount; ++m)
        EXPECT_FALSE(main->topMenu(m)->menuAction()->isEnabled()) << "menu(" << m << ")";
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(main->runCommand(QStringLiteral("mnuRadioLink")));   // refused while the task runs
    EndTask();

    for (int m = 1; m <= mainwindow::kMenuCount; ++m)
        EXPECT_TRUE(main->topMenu(m)->menuAction()->isEnabled()) << "menu(" << m << ")";
    EXPECT_FALSE(stop->isEnabled());
}

} // namespace
