// Windows larger than the screen they open on are fitted to it as they
// show: a window that can be squeezed is made smaller, one whose controls
// need more room than the screen has lets its content scroll, its end
// buttons kept outside the scrolling area and on the screen. Real windows
// on the offscreen platform's screen.
#include "core/WindowsFittedToScreen.h"
#include "core/FrameMargins.h"
#include "core/WindowsKeptOnScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A label as tall or as wide as asked, standing for a control of that size.
QLabel* Block(QWidget* parent, const QString& name, QSize size) {
    auto* label = new QLabel(name, parent);
    label->setObjectName(name);
    label->setFixedSize(size);
    return label;
}

// The window a case builds, with the buttons that must stay in sight and
// the control that must be reachable by scrolling.
struct Built {
    std::unique_ptr<QWidget> window;
    std::vector<QWidget*> buttons;
    QWidget* last = nullptr;
    // Controls that keep their place in the scrolling content (a button
    // that works on the box beside it).
    std::vector<QWidget*> scrolled;
    // End buttons hidden by their window: kept out of the scrolling area
    // and still hidden.
    std::vector<QWidget*> hidden;
};

// True when `w` lies inside a scrolling area of its window.
bool Scrolls(const QWidget* w) {
    for (const QWidget* h = w->parentWidget(); h; h = h->parentWidget())
        if (qobject_cast<const QScrollArea*>(h)) return true;
    return false;
}

QPushButton* Button(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(caption);
    return button;
}

// The shape of a window with its unit pickers in a grid and Draw (its
// default) and Cancel one above the other in the grid's last column, its
// option groups below: all in one column of layouts.
Built GridWithButtonColumn(bool side_by_side) {
    Built b;
    auto* dialog = new QDialog;
    b.window.reset(dialog);
    auto* top = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        top->addWidget(new QLabel(QStringLiteral("Unit %1").arg(i), dialog), i, 0);
        top->addWidget(new QComboBox(dialog), i, 1);
    }
    QPushButton* draw = Button(dialog, QStringLiteral("Draw"));
    draw->setDefault(true);
    QPushButton* cancel = Button(dialog, QStringLiteral("Cancel"));
    top->addWidget(draw, 0, 2);
    top->addWidget(cancel, 1, 2);
    b.buttons = {draw, cancel};
    // A group with a button of its own that works on the group's choice.
    auto* group = new QGroupBox(QStringLiteral("Antenna"), dialog);
    auto* inner = new QGridLayout(group);
    inner->addWidget(new QComboBox(group), 0, 0);
    QPushButton* view = Button(group, QStringLiteral("View pattern"));
    inner->addWidget(view, 0, 1);
    b.scrolled.push_back(view);
    b.last = Block(dialog, QStringLiteral("Options"), side_by_side ? QSize(1500, 200) : QSize(300, 900));
    QBoxLayout* all = side_by_side ? static_cast<QBoxLayout*>(new QHBoxLayout(dialog)) : new QVBoxLayout(dialog);
    all->addLayout(top);
    all->addWidget(group);
    all->addWidget(b.last);
    return b;
}

// Ten blocks of `block` size, one under the other, then OK and Cancel in a
// row (or a button box).
Built TallDialog(QSize block, bool fixed_layout, bool button_box) {
    Built b;
    auto* dialog = new QDialog;
    b.window.reset(dialog);
    auto* layout = new QVBoxLayout(dialog);
    for (int i = 0; i < 10; ++i) {
        b.last = Block(dialog, QStringLiteral("Block%1").arg(i), block);
        layout->addWidget(b.last);
    }
    if (button_box) {
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
        layout->addWidget(box);
        for (QAbstractButton* button : box->buttons()) b.buttons.push_back(button);
    } else {
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (const char* caption : {"OK", "Cancel"}) {
            auto* button = new QPushButton(QString::fromLatin1(caption), dialog);
            row->addWidget(button);
            b.buttons.push_back(button);
        }
        layout->addLayout(row);
    }
    if (fixed_layout) layout->setSizeConstraint(QLayout::SetFixedSize);
    return b;
}

struct FitCase {
    const char* name;
    std::function<Built()> build;
    bool scrolls;   // its content is expected to scroll
};

class FittedWindow : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedWindow, LiesWholeOnTheScreenWithItsButtonsInSight) {
    KeepWindowsOnScreen();
    const FitCase& c = GetParam();
    Built b = c.build();
    QWidget& window = *b.window;
    window.show();
    QApplication::processEvents();

    const QRect free = FreeArea();
    EXPECT_TRUE(free.contains(window.frameGeometry()))
        << c.name << ": the frame lies at " << window.frameGeometry().x() << ", " << window.frameGeometry().y()
        << " (" << window.frameGeometry().width() << " x " << window.frameGeometry().height() << ")";
    EXPECT_EQ(ContentScrolls(&window), c.scrolls) << c.name;
    for (QWidget* button : b.buttons) {
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible()) << c.name << ": " << button->objectName().toStdString();
        EXPECT_TRUE(free.contains(at)) << c.name << ": a button lies at " << at.y();
        EXPECT_FALSE(Scrolls(button)) << c.name << ": a button scrolls out of sight";
        EXPECT_EQ(button->window(), &window) << c.name;
    }
    // The end buttons keep the order the window gave them.
    for (std::size_t i = 1; i < b.buttons.size(); ++i) {
        const QPoint before = b.buttons[i - 1]->mapToGlobal(QPoint(0, 0));
        const QPoint after = b.buttons[i]->mapToGlobal(QPoint(0, 0));
        EXPECT_TRUE(before.x() < after.x() || before.y() < after.y())
            << c.name << ": " << b.buttons[i]->objectName().toStdString() << " comes before "
            << b.buttons[i - 1]->objectName().toStdString();
    }
    for (QWidget* kept : b.scrolled) {
        EXPECT_TRUE(Scrolls(kept)) << c.name << ": " << kept->objectName().toStdString() << " left its place";
        EXPECT_TRUE(kept->isVisible()) << c.name << ": " << kept->objectName().toStdString();
    }
    for (QWidget* button : b.hidden) {
        EXPECT_FALSE(Scrolls(button)) << c.name << ": " << button->objectName().toStdString();
        EXPECT_FALSE(button->isVisible()) << c.name << ": " << button->objectName().toStdString() << " shows";
        button->show();
        QApplication::processEvents();
        EXPECT_TRUE(free.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            << c.name << ": " << button->objectName().toStdString() << " shown off the screen";
    }
    if (!c.scrolls || !b.last) return;
    // The last control is there, reached by scrolling.
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("ContentScroll"));
    ASSERT_NE(scroll, nullptr) << c.name;
    EXPECT_TRUE(b.last->isVisible()) << c.name;
    scroll->ensureWidgetVisible(b.last, 0, 0);
    QApplication::processEvents();
    const QRect last(b.last->mapTo(scroll->viewport(), QPoint(0, 0)), b.last->size());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(last)) << c.name << ": the last control is out of reach";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedWindow,
    ::testing::Values(
        FitCase{"TallDialogScrolls", [] { return TallDialog(QSize(300, 90), false, false); }, true},
        FitCase{"FixedSizeDialogScrolls", [] { return TallDialog(QSize(300, 90), true, false); }, true},
        FitCase{"ButtonBoxStaysOutside", [] { return TallDialog(QSize(300, 90), false, true); }, true},
        FitCase{"WideDialogScrollsSideways", [] { return TallDialog(QSize(1500, 20), false, false); }, true},
        FitCase{"SmallDialogIsLetBe", [] { return TallDialog(QSize(300, 20), false, false); }, false},
        FitCase{"SqueezableDialogShrinks",
                [] {
                    Built b;
                    auto* dialog = new QDialog;
                    b.window.reset(dialog);
                    auto* layout = new QVBoxLayout(dialog);
                    layout->addWidget(new QTextEdit(dialog));
                    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
                    layout->addWidget(ok);
                    b.buttons.push_back(ok);
                    dialog->resize(2000, 1500);
                    return b;
                },
                false},
        FitCase{"GridDialogScrollsWhole",
                [] {
                    Built b;
                    auto* dialog = new QDialog;
                    b.window.reset(dialog);
                    auto* grid = new QGridLayout(dialog);
                    for (int i = 0; i < 12; ++i) {
                        b.last = Block(dialog, QStringLiteral("Cell%1").arg(i), QSize(200, 90));
                        grid->addWidget(b.last, i, 0);
                    }
                    return b;
                },
                true},
        FitCase{"GridButtonColumnStaysOutside", [] { return GridWithButtonColumn(false); }, true},
        FitCase{"SideBySideGridButtonColumnStaysOutside", [] { return GridWithButtonColumn(true); }, true},
        FitCase{"GridLastRowButtonsStayOutside",
                [] {
                    Built b;
                    auto* dialog = new QDialog;
                    b.window.reset(dialog);
                    auto* grid = new QGridLayout(dialog);
                    for (int i = 0; i < 10; ++i) {
                        b.last = Block(dialog, QStringLiteral("Cell%1").arg(i), QSize(200, 90));
                        grid->addWidget(b.last, i, 0, 1, 3);
                        // A button that belongs to its row's box stays with it.
                        if (i == 0) {
                            QPushButton* browse = Button(dialog, QStringLiteral("Browse"));
                            grid->addWidget(browse, i, 3);
                            b.scrolled.push_back(browse);
                        }
                    }
                    QPushButton* help = Button(dialog, QStringLiteral("Help"));
                    QPushButton* ok = Button(dialog, QStringLiteral("&OK"));
                    QPushButton* cancel = Button(dialog, QStringLiteral("Cancel"));
                    grid->addWidget(help, 10, 1);
                    grid->addWidget(ok, 10, 2);
                    grid->addWidget(cancel, 10, 3);
                    b.buttons = {help, ok, cancel};
                    return b;
                },
                true},
        FitCase{"ButtonBoxInGridAndHiddenApplyStayOutside",
                [] {
                    Built b;
                    auto* dialog = new QDialog;
                    b.window.reset(dialog);
                    auto* grid = new QGridLayout(dialog);
                    b.last = Block(dialog, QStringLiteral("Tall"), QSize(300, 1100));
                    grid->addWidget(b.last, 0, 0, 1, 2);
                    auto* group = new QGroupBox(QStringLiteral("Settings"), dialog);
                    auto* row = new QHBoxLayout(group);
                    row->addWidget(new QLabel(QStringLiteral("Level"), group));
                    QPushButton* apply = Button(group, QStringLiteral("Apply"));
                    apply->hide();
                    row->addWidget(apply);
                    b.hidden.push_back(apply);
                    grid->addWidget(group, 1, 0);
                    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
                    grid->addWidget(box, 1, 1);
                    for (QAbstractButton* button : box->buttons()) b.buttons.push_back(button);
                    return b;
                },
                true},
        FitCase{"PlacedButtonsStayOutside",
                [] {
                    Built b;
                    auto* dialog = new QDialog;
                    b.window.reset(dialog);
                    b.last = Block(dialog, QStringLiteral("Far"), QSize(300, 30));
                    b.last->move(20, 1300);
                    QPushButton* extract = Button(dialog, QStringLiteral("Extract"));
                    QPushButton* cancel = Button(dialog, QStringLiteral("Cancel"));
                    extract->setGeometry(20, 1360, 90, 30);
                    cancel->setGeometry(120, 1360, 90, 30);
                    b.buttons = {extract, cancel};
                    dialog->resize(400, 1400);
                    return b;
                },
                true},
        FitCase{"PlacedByHandScrolls",
                [] {
                    Built b;
                    auto* dialog = new QDialog;
                    b.window.reset(dialog);
                    b.last = Block(dialog, QStringLiteral("Far"), QSize(100, 30));
                    b.last->move(20, 1400);
                    dialog->resize(400, 1440);
                    return b;
                },
                true},
        FitCase{"MainWindowCentralScrolls",
                [] {
                    Built b;
                    auto* main = new QMainWindow;
                    b.window.reset(main);
                    main->menuBar()->addMenu(QStringLiteral("File"));
                    auto* central = new QWidget;
                    auto* layout = new QVBoxLayout(central);
                    for (int i = 0; i < 10; ++i) {
                        b.last = Block(central, QStringLiteral("Row%1").arg(i), QSize(300, 120));
                        layout->addWidget(b.last);
                    }
                    main->setCentralWidget(central);
                    return b;
                },
                true}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// A shown window that grows past the screen (a larger page shown by a
// click) is fitted again, its buttons kept in sight.
TEST(FittedWindowGrowing, IsFittedAgainOnceItGrowsPastTheScreen) {
    KeepWindowsOnScreen();
    Built b = TallDialog(QSize(300, 20), false, false);
    auto* dialog = static_cast<QDialog*>(b.window.get());
    QLabel* page = Block(dialog, QStringLiteral("LargePage"), QSize(300, 1200));
    page->hide();
    static_cast<QVBoxLayout*>(dialog->layout())->insertWidget(0, page);
    dialog->show();
    QApplication::processEvents();
    ASSERT_FALSE(ContentScrolls(dialog));

    page->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(ContentScrolls(dialog));
    EXPECT_TRUE(FreeArea().contains(dialog->frameGeometry()))
        << "the frame is " << dialog->frameGeometry().height() << " px high";
    for (QWidget* button : b.buttons)
        EXPECT_TRUE(FreeArea().contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
}

// Fitted twice (shown, hidden, shown again): one scrolling area.
TEST(FittedWindowShownAgain, KeepsOneScrollingArea) {
    KeepWindowsOnScreen();
    Built b = TallDialog(QSize(300, 90), false, false);
    b.window->show();
    QApplication::processEvents();
    b.window->hide();
    b.window->resize(400, 1200);
    b.window->show();
    QApplication::processEvents();
    EXPECT_EQ(b.window->findChildren<QScrollArea*>().size(), 1);
    EXPECT_TRUE(FreeArea().contains(b.window->frameGeometry()));
}

} // namespace
