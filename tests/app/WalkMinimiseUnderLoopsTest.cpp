// The walk through both programs, and wherever a modal window comes up (a
// dialog, a file or colour dialog, the antenna pattern viewer of the radio
// link window) the user minimises the main window, clicks a main
// menu title, restores the main window, then answers. Nothing is freed
// under the loop (the sanitizer build stops on any use after free): the
// modal window and every window that owns it still stand, shown as they
// were, to take the answer; the tool windows the menu click closes go once
// the loop has ended.
#include "tests/app/WalkedWorld.h"

#include "core/LoopGate.h"
#include "core/WindowCloseGate.h"

#include <QMenu>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

class MinimiseUnderLoops : public WalkedWorld {
protected:
    // Minimised, a menu title clicked, restored: each change let through
    // the window system before the next, as a user's clicks are.
    void disturb() {
        main->setWindowState(main->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        emit main->topMenu(1)->aboutToShow();
        QCoreApplication::processEvents();
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        QCoreApplication::processEvents();
    }

    void lookUnder(QWidget* modal, const QString& how) {
        const QString form = programwalk::FormClass(modal);
        const std::string where = form.toStdString() + " (" + how.toStdString() + ")";
        if (qEnvironmentVariableIsSet("VLT_WALK_TRACE")) std::fprintf(stderr, "walk: minimised under %s\n", where.c_str());
        // The modal window, the windows that own it, and the tool windows
        // standing now.
        struct Standing {
            QPointer<QWidget> window;
            QString name;
        };
        std::vector<Standing> standing;
        for (QWidget* w = modal; w; w = w->parentWidget())
            if (w->isVisible()) standing.push_back({w, programwalk::FormClass(w)});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main && w->isVisible() && !w->isAncestorOf(modal) && w != modal)
                standing.push_back({w, programwalk::FormClass(w)});
        // The gate knows of the loop by itself.
        EXPECT_TRUE(WindowClosesWait()) << where;
        disturb();
        for (const Standing& s : standing) {
            EXPECT_TRUE(s.window && s.window->isVisible()) << where << ": " << s.name.toStdString() << " went under the loop";
        }
        EXPECT_FALSE(main->isMinimized()) << where;
        // A modal window is named with the window that owns it ("frmAntenna
        // of frmLink").
        QString owner;
        for (QWidget* w = modal->parentWidget(); w && owner.isEmpty(); w = w->parentWidget())
            if (w->isWindow()) owner = programwalk::FormClass(w);
        lookedUnder.insert(form);
        lookedUnder.insert(form + QStringLiteral(" of ") + owner);
    }

    QSet<QString> lookedUnder;
};

TEST_F(MinimiseUnderLoops, NothingGoesUnderAModalWindowAndItTakesItsAnswer) {
    programwalk::Walker walk(main, [](QWidget*, const QString&) {});
    walk.setModalVisitor([this](QWidget* modal, const QString& how) { lookUnder(modal, how); });
    programwalk::WalkBothPrograms(walk, main, picture, work.filePath(QStringLiteral("page.pdf")));
    programrun::flushDeletes();
    EXPECT_FALSE(AnyCloseHeld());
    // The radio link window's "+" beside an antenna gain, among the rest.
    EXPECT_TRUE(lookedUnder.contains(QStringLiteral("frmAntenna of frmLink")))
        << lookedUnder.values().join(QStringLiteral(", ")).toStdString();
    // The toolkit's own dialogs too (the walk's world answers the
    // program's messages itself).
    for (const char* toolkit : {"QFileDialog", "QColorDialog"})
        EXPECT_TRUE(lookedUnder.contains(QString::fromLatin1(toolkit)))
            << toolkit << ": " << lookedUnder.values().join(QStringLiteral(", ")).toStdString();
}

} // namespace
