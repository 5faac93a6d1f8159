#pragma once
// A walk through the program as a user would take it: every item of the
// main window's menus is chosen in the started program, and every window or
// dialog the command opens is handed to a visitor while it stands (a modal
// one inside its own loop), then closed. Windows that no menu item opens
// (they are offered by a button of another window) are opened as that
// window would. The walk knows every form of the source tree (the files
// named frm*.h): a test asks it which forms it never reached.
#include "mainwindow/MenuTree.h"
#include "mainwindow/frmMain.h"
#include "tests/app/PdfPrinter.h"
#include "tests/support/TestSupport.h"

#include "antenna/frmAntenna.h"
#include "coordinates/frmDMS.h"
#include "core/frmSplash.h"
#include "link/frmExport.h"
#include "live/frmDebug.h"
#include "mainwindow/frmMenu.h"
#include "mainwindow/frmSaveNet.h"
#include "network/frmCSV.h"
#include "network/frmIcon.h"
#include "network/frmNewNet.h"
#include "network/frmUnitEx.h"
#include "network/frmUnitTag.h"
#include "overlays/frmCity.h"
#include "pathviewer/frmPath.h"
#include "pictures/frmColors.h"
#include "pictures/frmCustom.h"
#include "pictures/frmFull.h"
#include "pictures/frmGrid.h"
#include "pictures/frmKeep.h"
#include "pictures/frmPng.h"
#include "pictures/PictureState.h"
#include "pictures/frmPic.h"
#include "pictures/frmPrint.h"
#include "views/frm3Dpic.h"
#include "views/frmAnimate.h"
#include "views/frmObs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFocusEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <typeinfo>
#include <set>

namespace programwalk {

// The form's class without its namespace ("coverage::frmRoute" -> "frmRoute").
// A form without its own meta-object is named by its C++ type.
inline QString FormClass(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!name.contains(QLatin1String("frm"))) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
        if (status == 0 && demangled) name = QString::fromLatin1(demangled);
        std::free(demangled);
    }
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// The dialogs of the toolkit itself (files, colours, fonts, questions):
// not windows of the program, they are answered "Cancel".
inline bool IsToolkitDialog(const QWidget* w) {
    return qobject_cast<const QFileDialog*>(w) || qobject_cast<const QMessageBox*>(w) ||
           qobject_cast<const QColorDialog*>(w) || qobject_cast<const QFontDialog*>(w) ||
           qobject_cast<const QInputDialog*>(w) || qobject_cast<const QProgressDialog*>(w) ||
           QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("QPrint")) ||
           QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("QPageSetup"));
}

// Every form class of the source tree: the files named frm*.h outside the
// tests and the build folders.
inline QStringList SourceForms() {
    QStringList forms;
    const QString root = testsupport::SourceDir();
    QDirIterator it(root, {QStringLiteral("frm*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/")) ||
            relative.count(QLatin1Char('/')) != 1)
            continue;
        forms << QFileInfo(path).completeBaseName();
    }
    forms.sort();
    forms.removeDuplicates();
    return forms;
}

// The menu items of the main window that run a command: "mnuCov(3)" keys
// with the name and index to run them by.
struct MenuCommand {
    QString name;
    int index;
    QString key;
};
inline std::vector<MenuCommand> MenuCommands() {
    std::vector<MenuCommand> commands;
    for (const mainwindow::MenuRows& menu : mainwindow::MenuTable())
        for (const mainwindow::MenuItemRow& row : menu.items) {
            if (row.flags & (mainwindow::kSeparator | mainwindow::kOpensSubmenu | mainwindow::kEndsSubmenu)) continue;
            if (QLatin1String(row.caption) == QLatin1String("-")) continue;
            const QString name = QString::fromLatin1(row.name);
            commands.push_back({name, row.index, mainwindow::MenuItemKey(name, row.index)});
        }
    return commands;
}

// The box as the user types into it: it gets the focus, the text is
// replaced at once (as a paste would) and the focus moves on.
inline void TypeInto(QLineEdit* box, const QString& text) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    box->selectAll();
    box->insert(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
    QApplication::processEvents();
}

using Visitor = std::function<void(QWidget* window, const QString& how)>;

class Walker {
public:
    Walker(frmMain* main, Visitor visit) : m_main(main), m_visit(std::move(visit)) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { pollModal(); });
    }

    // Runs the menu command; every window it opens is visited and closed.
    void runCommand(const MenuCommand& c) {
        m_visited.clear();   // every window of the last command is closed
        m_how = c.key;
        const std::set<QWidget*> before = openWindows();
        m_poll.start();
        m_main->runCommand(c.name, c.index);
        QApplication::processEvents();
        visitNewWindows(before);
        m_poll.stop();
    }

    // Triggers the action of a standing window (a window it opens is
    // visited and closed as a command's is).
    void trigger(QAction* action, const QString& how) {
        m_visited.clear();
        m_how = how;
        const std::set<QWidget*> before = openWindows();
        m_poll.start();
        action->trigger();
        QApplication::processEvents();
        visitNewWindows(before);
        m_poll.stop();
    }

    // Clicks the button of a standing window (a window it opens is visited
    // and closed as a command's is).
    void click(QAbstractButton* button, const QString& how) {
        const QString saved = m_how;
        m_how = how;
        const std::set<QWidget*> before = openWindows();
        const bool polling = m_poll.isActive();
        m_poll.start();
        button->click();
        QApplication::processEvents();
        visitNewWindows(before);
        if (!polling) m_poll.stop();
        m_how = saved;
    }

    // A window opened by the test as the window that offers it would.
    void open(const QString& how, const std::function<QWidget*()>& opener) {
        m_visited.clear();
        m_how = how;
        const std::set<QWidget*> before = openWindows();
        m_poll.start();
        QWidget* w = opener();
        QApplication::processEvents();
        if (w && !m_visited.count(w)) {
            m_visited.insert(w);
            handle(w);
        }
        visitNewWindows(before);
        m_poll.stop();
    }

    // A window that stands for the whole walk (the main window, the map
    // picture): visited, left open.
    void look(QWidget* w, const QString& how) {
        m_reached.insert(FormClass(w));
        m_visit(w, how);
    }

    // The form classes visited so far.
    const QSet<QString>& reached() const { return m_reached; }

private:
    // Windows standing now: top-level windows and the main window's children.
    std::set<QWidget*> openWindows() const {
        std::set<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windows.insert(w);
        if (m_main && m_main->mdiArea())
            for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList())
                if (sub->widget()) windows.insert(sub->widget());
        return windows;
    }

    void visitNewWindows(const std::set<QWidget*>& before) {
        for (QWidget* w : openWindows()) {
            if (before.count(w) || m_visited.count(w) || w == m_main || qobject_cast<QMenu*>(w)) continue;
            if (w->inherits("QMdiSubWindow") || (!w->isWindow() && !isMdiChild(w))) continue;
            m_visited.insert(w);
            handle(w);
        }
        programrunFlush();
    }

    bool isMdiChild(const QWidget* w) const {
        return m_main && m_main->mdiArea() && qobject_cast<QMdiSubWindow*>(w->parentWidget());
    }

    // A modal window: the program's own is visited inside its loop, the
    // toolkit's is cancelled.
    void pollModal() {
        if (m_inModal) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_visited.count(modal)) return;
        m_visited.insert(modal);
        m_inModal = true;
        if (IsToolkitDialog(modal)) close(modal);
        else handle(modal);
        m_inModal = false;
    }

    void handle(QWidget* w) {
        QPointer<QWidget> guard(w);
        if (!IsToolkitDialog(w)) {
            m_reached.insert(FormClass(w));
            m_visit(w, m_how);
        }
        if (guard) close(guard);
    }

    void close(QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            if (dialog->isVisible()) dialog->reject();
            else dialog->close();
        } else if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->close();
        } else {
            w->close();
        }
        QApplication::processEvents();
    }

    static void programrunFlush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    frmMain* m_main;
    Visitor m_visit;
    QTimer m_poll;
    QString m_how;
    bool m_inModal = false;
    std::set<QWidget*> m_visited;
    QSet<QString> m_reached;
};

// Menu items the walk leaves alone: the end of the program, the help and
// web commands that hand over to programs outside, and the flight, which
// plays until the user stops it (its window is opened as offered).
inline bool NotChosen(const QString& name) {
    static const QSet<QString> names = {QStringLiteral("mnuFileExit"), QStringLiteral("mnuHelpContents"),
                                        QStringLiteral("mnuHelpSearch"), QStringLiteral("mnuHelpCheck"),
                                        QStringLiteral("mnuViewFlight")};
    return names.contains(name);
}

// Menu items that replace the map or the networks the other windows work
// on: chosen after the rest.
inline bool ChosenLast(const QString& name) {
    static const QSet<QString> names = {QStringLiteral("mnuFileNewNet"), QStringLiteral("mnuFileOpenNet"),
                                        QStringLiteral("mnuFileOpenMap"), QStringLiteral("mnuViewWorld"),
                                        QStringLiteral("mnuFixmap"),      QStringLiteral("mnuFitMapUnits"),
                                        QStringLiteral("mnuOrtho"),       QStringLiteral("mnuProject")};
    return names.contains(name);
}

// The whole walk: every enabled item of the main program's menus (those
// that replace the map or the networks last), the windows other windows
// offer by a button, opened as that window would, then the radio path
// viewer, every item of its menus and the window itself. `picture` is the
// map picture the commands work on (a command may close it); the print
// window prints into a PDF file at `pdf_path`. The caller restores the
// printer service afterwards.
inline void WalkBothPrograms(Walker& walk, frmMain* main, QPointer<frmPic>& picture, const QString& pdf_path) {
    std::vector<MenuCommand> commands;
    for (const MenuCommand& c : MenuCommands())
        if (!ChosenLast(c.name)) commands.push_back(c);
    for (const MenuCommand& c : MenuCommands())
        if (ChosenLast(c.name)) commands.push_back(c);
    walk.look(main, QStringLiteral("the program started"));
    if (picture) walk.look(picture, QStringLiteral("the map picture"));
    for (const MenuCommand& c : commands) {
        if (NotChosen(c.name)) continue;
        QAction* item = main->menuItem(c.key);
        if (!item || !item->isEnabled()) continue;
        walk.runCommand(c);
        // A command that drew into a new picture leaves the walk on the map picture.
        if (!picture) continue;
        pictures::state().CurrentPicture = picture;
        if (picture->parentWidget())
            main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(picture->parentWidget()));
    }

    // Windows a button of another window offers.
    static float lon = 7.5f, lat = 45.5f;
    static mainwindow::ToolbarFlags toolbar{};
    const std::pair<const char*, std::function<QWidget*()>> offered[] = {
        {"frmDMS", [main] { return new frmDMS(lon, lat, main); }},
        {"frmCSV", [main] { return new frmCSV(main); }},
        {"frmIcon", [main] { return new frmIcon(main); }},
        {"frmUnitEx", [main] { return new frmUnitEx(main); }},
        {"frmUnitTag", [main] { return new frmUnitTag(main); }},
        {"frmNewNet", [main] { return new frmNewNet(main); }},
        {"frmSaveNet", [main] { return new frmSaveNet(main); }},
        {"frmKeep", [main] { return new frmKeep(main); }},
        {"frmPng", [main] { return new frmPng(main); }},
        {"frmColors", [main] { return new frmColors(main); }},
        {"frmCustom", [main, &picture] { return new pictures::frmCustom(picture, main); }},
        {"frmFull",
         [main, &picture] {
             return new pictures::frmFull(picture ? picture->Picture1->image() : QImage(8, 8, QImage::Format_RGB32),
                                          main);
         }},
        {"frmExport", [main] { return new frmExport(main, 101); }},
        {"frmDebug", [main] { return new live::frmDebug(3, main); }},
        {"frmMenu", [main] { return new mainwindow::frmMenu(toolbar, QStringLiteral("Toolbar"), main); }},
        {"frm3Dpic", [main] { return new frm3Dpic(nullptr, main); }},
        {"frmAnimate", [main] { return frmAnimate::instance(main); }},
        {"frmObs", [main] { return new frmObs(main); }},
        {"frmSplash", [] { return new frmSplash; }},
        {"frmAntenna", [main] { return new coverage::frmAntenna(main, coverage::AntennaViewerRequest{}); }},
        {"frmCity", [main] { return new frmCity(main); }},
        {"frmGrid", [main] { return terrain::frmGrid::instance(main); }},
        {"frmPrint",
         [main, &picture, pdf_path]() -> QWidget* {
             UsePdfPrinter(pdf_path);
             return new pictures::frmPrint(picture, main);
         }},
    };
    for (const auto& [form, open] : offered) {
        if (walk.reached().contains(QLatin1String(form))) continue;
        walk.open(QStringLiteral("opened as its window offers it"), [&open = open] {
            QWidget* w = open();
            w->show();
            return w;
        });
    }
    // The radio path viewer, its own program: every item of its menus, then
    // the window itself.
    auto* viewer = new frmPath;
    // Deleted at the end of the walk unless the walk closed it for good.
    const auto deleteViewer = qScopeGuard([guarded = QPointer<frmPath>(viewer)] { delete guarded.data(); });
    viewer->show();
    QApplication::processEvents();
    for (QMenu* menu : viewer->findChildren<QMenu*>())
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu() || !action->isEnabled()) continue;
            if (action->text().remove(u'&').compare(QLatin1String("Exit"), Qt::CaseInsensitive) == 0) continue;
            walk.trigger(action, QStringLiteral("path viewer: ") + action->text().remove(u'&'));
        }
    walk.open(QStringLiteral("the path viewer"), [viewer] { return viewer; });
}

} // namespace programwalk
