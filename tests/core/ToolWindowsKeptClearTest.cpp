// A tool window the program opens by itself never covers the buttons of the
// window the user works in: shown over them, or lying over them when that
// window shows, it is moved where it covers none, whole on the screen.
#include "core/ToolWindowsKeptClear.h"
#include "core/WindowsKeptOnScreen.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A work window at the screen's lower right with "+" and "Undo" buttons at
// its bottom, owned by `owner`.
struct WorkWindow {
    explicit WorkWindow(QWidget* owner) : dialog(owner, Qt::Tool) {
        auto* layout = new QVBoxLayout(&dialog);
        auto* body = new QLabel(QStringLiteral("profile"), &dialog);
        body->setFixedSize(360, 200);
        layout->addWidget(body);
        auto* row = new QHBoxLayout;
        for (const char* caption : {"+", "Undo"}) {
            buttons.push_back(new QPushButton(QString::fromLatin1(caption), &dialog));
            row->addWidget(buttons.back());
        }
        layout->addLayout(row);
    }
    void showAtLowerRight() {
        dialog.adjustSize();
        dialog.move(FreeArea().right() - dialog.width() - 20, FreeArea().bottom() - dialog.height() - 40);
        dialog.show();
    }
    bool buttonCoveredBy(const QWidget* tool) const {
        for (const QPushButton* b : buttons)
            if (tool->frameGeometry().intersects(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) return true;
        return false;
    }
    QDialog dialog;
    std::vector<QPushButton*> buttons;
};

// The tool window at the screen's lower right, where the grid opens.
void PlaceToolAtLowerRight(QWidget& tool) {
    tool.resize(220, 160);
    tool.move(FreeArea().right() - 240, FreeArea().bottom() - 180);
}

void Settle() {
    QApplication::processEvents();
    QTest::qWait(300);   // the second look, once a manager has framed the window
}

struct ClearCase {
    const char* name;
    bool toolFirst;    // the tool stands before the work window shows
    bool marked;       // the tool is one the program opens by itself
};

class ToolWindow : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ToolWindow, GivesWayToTheButtonsOfTheWindowWorkedIn) {
    KeepWindowsOnScreen();
    const ClearCase& c = GetParam();
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    QWidget tool(&owner, Qt::Tool);
    if (c.marked) MarkToolOpenedByItself(&tool);
    WorkWindow work(&owner);
    PlaceToolAtLowerRight(tool);
    if (c.toolFirst) {
        tool.show();
        Settle();
        work.showAtLowerRight();
    } else {
        work.showAtLowerRight();
        work.dialog.activateWindow();
        QApplication::setActiveWindow(&work.dialog);
        Settle();
        tool.show();
    }
    Settle();
    ASSERT_TRUE(tool.isVisible());
    if (!c.marked) {
        // A window the user opened is where the user put it.
        EXPECT_TRUE(work.buttonCoveredBy(&tool)) << c.name << ": moved though not opened by itself";
        return;
    }
    EXPECT_FALSE(work.buttonCoveredBy(&tool)) << c.name << ": the tool lies at " << tool.frameGeometry().x() << ", "
                                              << tool.frameGeometry().y();
    EXPECT_TRUE(FreeArea().contains(tool.frameGeometry())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolWindow,
                         ::testing::Values(ClearCase{"StandingWhenTheWindowShows", true, true},
                                           ClearCase{"ShownOverTheActiveWindow", false, true},
                                           ClearCase{"OpenedByTheUserIsLetBe", true, false}),
                         [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

} // namespace
