// A dialog closes and the window manager gives the keyboard to another
// window of the program: the window the dialog came from has it again,
// whichever window the manager chose (the main window under it, or the
// flight's animation window standing open beside it), unless the user
// clicked a window meanwhile or the window was opened after the close.
// Real windows offscreen; the manager's choice is made as a manager makes
// it, by activating the window right after the close.
#include "core/DialogOwnerKeys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

enum class Choice {
    TheMainWindow,         // the window under the dialog's own
    TheFlightWindow,       // a dialog of the main window standing open
    AWindowOpenedAfter,    // the dialog's answer opened it: it keeps the keys
    AWindowTheUserClicked, // the user's own choice stands
};

struct Case {
    const char* name;
    Choice choice;
    bool keysBack;   // the link window has the keyboard in the end
};

// The main window, the radio link window owned by it, and the flight's
// animation window standing open beside them; the link window has the keys.
class LinkWindowBesideAFlight : public ::testing::Test {
protected:
    void SetUp() override {
        GiveKeysBackToDialogOwners();
        main = std::make_unique<QWidget>();
        main->setWindowTitle(QStringLiteral("main"));
        main->resize(600, 400);
        main->show();
        // The radio link window: a window of its own, owned by the main window.
        link = new QWidget(main.get(), Qt::Window);
        link->setWindowTitle(QStringLiteral("link"));
        link->resize(300, 200);
        link->show();
        // The flight's animation window: a dialog of the main window, left open.
        flight = new QDialog(main.get());
        flight->setWindowTitle(QStringLiteral("flight"));
        auto* layout = new QVBoxLayout(flight);
        layout->addWidget(new QPushButton(QStringLiteral("Play"), flight));
        flight->resize(200, 150);
        flight->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(flight));
        link->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == link; }, 5000));
    }
    void TearDown() override { main.reset(); }

    std::unique_ptr<QWidget> main;
    QPointer<QWidget> link;
    QPointer<QDialog> flight;
};

class DialogOwnerKeys : public LinkWindowBesideAFlight, public ::testing::WithParamInterface<Case> {};

TEST_P(DialogOwnerKeys, TheKeysGoBackToTheWindowTheDialogCameFrom) {
    const Case& c = GetParam();
    QPointer<QWidget> later;
    QDialog dialog(link);   // the antenna viewer, Export: dialogs of the link window
    dialog.setWindowTitle(QStringLiteral("dialog"));
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 5000));
        dialog.reject();
        // The manager's choice, made at once.
        switch (c.choice) {
        case Choice::TheMainWindow: main->activateWindow(); break;
        case Choice::TheFlightWindow: flight->activateWindow(); break;
        case Choice::AWindowOpenedAfter:
            later = new QWidget(main.get(), Qt::Window);
            later->setWindowTitle(QStringLiteral("later"));
            later->show();
            later->activateWindow();
            break;
        case Choice::AWindowTheUserClicked:
            QTest::mouseClick(flight->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
            flight->activateWindow();
            break;
        }
    });
    dialog.exec();
    QWidget* expected = c.keysBack ? link.data()
                        : c.choice == Choice::AWindowOpenedAfter ? later.data()
                                                                  : static_cast<QWidget*>(flight.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == expected; }, 5000));
    // Held a while: no later turn takes the keys elsewhere.
    QTest::qWait(200);
    const QWidget* active = QApplication::activeWindow();
    EXPECT_EQ(active, expected) << "the keyboard is with " << (active ? active->windowTitle().toStdString() : "none");
    EXPECT_TRUE(flight && flight->isVisible());
}

INSTANTIATE_TEST_SUITE_P(, DialogOwnerKeys,
                         ::testing::Values(Case{"ManagerChoseTheMainWindow", Choice::TheMainWindow, true},
                                           Case{"ManagerChoseTheFlightWindow", Choice::TheFlightWindow, true},
                                           Case{"AWindowOpenedAfterTheClose", Choice::AWindowOpenedAfter, false},
                                           Case{"AWindowTheUserClicked", Choice::AWindowTheUserClicked, false}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Keys typed in the window the manager chose, before its answer to the
// request for the keyboard comes (a quick Escape, then Page Up): they reach
// the window the dialog came from, and no shortcut or key of the chosen
// window runs on them; Escape no longer closes the flight.
class KeyRecorder : public QWidget {
public:
    using QWidget::QWidget;
    QList<int> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override { pressed.append(event->key()); }
};

struct EarlyKeys {
    const char* name;
    QList<int> keys;
};

class KeysTypedBeforeTheOwnerHasThemAgain : public LinkWindowBesideAFlight, public ::testing::WithParamInterface<EarlyKeys> {};

TEST_P(KeysTypedBeforeTheOwnerHasThemAgain, ReachTheWindowTheDialogCameFrom) {
    const EarlyKeys& c = GetParam();
    auto* recorder = new KeyRecorder(link);
    recorder->setFocusPolicy(Qt::StrongFocus);
    recorder->resize(100, 50);
    recorder->show();
    recorder->setFocus();
    // The manager's choice reaches the program; the user's keys come on its
    // heels, before the link window's own activation is answered.
    struct TypeAtOnce : QObject {
        QList<int> keys;
        QPointer<QDialog> flight;
        bool typed = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == flight && e->type() == QEvent::WindowActivate && !typed) {
                typed = true;
                QWidget* target = flight->focusWidget() ? flight->focusWidget() : flight.data();
                for (int key : keys) QTest::keyClick(target, Qt::Key(key));
            }
            return false;
        }
    } typing;
    typing.keys = c.keys;
    typing.flight = flight;
    flight->installEventFilter(&typing);

    QDialog dialog(link);
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 5000));
        dialog.reject();
        flight->activateWindow();
    });
    dialog.exec();
    ASSERT_TRUE(QTest::qWaitFor([&] { return typing.typed && QApplication::activeWindow() == link; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->pressed.size() >= c.keys.size(); }, 5000));
    EXPECT_EQ(recorder->pressed, c.keys);
    EXPECT_TRUE(flight && flight->isVisible()) << "a key typed meanwhile closed the flight's window";
}

INSTANTIATE_TEST_SUITE_P(, KeysTypedBeforeTheOwnerHasThemAgain,
                         ::testing::Values(EarlyKeys{"PageUp", {Qt::Key_PageUp}},
                                           EarlyKeys{"Escape", {Qt::Key_Escape}},
                                           EarlyKeys{"PageUpTwiceThenEscape", {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_Escape}}),
                         [](const ::testing::TestParamInfo<EarlyKeys>& p) { return std::string(p.param.name); });

} // namespace
