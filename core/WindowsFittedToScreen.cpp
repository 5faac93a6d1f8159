#include "core/FrameMargins.h"
#include "core/WindowEndButtons.h"
#include "core/WindowsFittedToScreen.h"


#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

#include <vector>

namespace {

// Set on a window whose content was put in a scrolling area.
constexpr char kContentScrollsProperty[] = "vltContentScrolls";

// A button box, a push button, or a row or column of them (spacers
// between): what ends or steers the window, kept out of the scrolling area.
bool IsButtonGroup(QLayoutItem* item) {
    if (QWidget* w = item->widget())
        return qobject_cast<QDialogButtonBox*>(w) || qobject_cast<QAbstractButton*>(w);
    QLayout* layout = item->layout();
    if (!layout) return false;
    bool any_button = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* inner = layout->itemAt(i);
        if (inner->spacerItem()) continue;
        if (!IsButtonGroup(inner)) return false;
        any_button = true;
    }
    return any_button;
}

// The least size the window's controls need: what its layout asks, or for
// controls placed by hand, the room they cover.
QSize LeastSize(const QWidget* window) {
    // A fixed size (of the window or its layout) pins the window at its
    // size hint; what the controls need is the layout's minimum.
    if (QLayout* layout = window->layout()) return layout->totalMinimumSize();
    const QRect children = window->childrenRect();
    return window->minimumSize().expandedTo(QSize(children.right() + 1, children.bottom() + 1));
}

// The window's size no longer pinned: a fixed-size window may be made
// smaller than it was laid out.
void Unpin(QWidget* window) {
    if (QLayout* layout = window->layout(); layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QScrollArea* NewScrollArea(QWidget* window) {
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("ContentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

// Moves one item of a box layout into another, its widgets with it.
void MoveItem(QLayoutItem* item, QBoxLayout* to, int stretch) {
    if (QWidget* w = item->widget()) {
        to->addWidget(w, stretch, item->alignment());
        delete item;
    } else if (QLayout* layout = item->layout()) {
        layout->setParent(nullptr);
        to->addLayout(layout, stretch);
    } else {
        to->addItem(item);
        to->setStretch(to->count() - 1, stretch);
    }
}

// The window's content, all but the buttons at the end of its layout, put
// in `scroll`'s widget.
void WrapLaidOutContent(QWidget* window, QScrollArea* scroll) {
    QLayout* top = window->layout();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrolledContent"));
    if (auto* box = qobject_cast<QBoxLayout*>(top)) {
        // The button groups at either end (page buttons above, OK and
        // Cancel below) stay outside; what lies between them scrolls.
        int first = 0, end = box->count();
        while (end > 0 && IsButtonGroup(box->itemAt(end - 1))) --end;
        while (first < end && IsButtonGroup(box->itemAt(first))) ++first;
        if (first == end) {   // nothing but buttons: they scroll too
            first = 0;
            end = box->count();
        }
        auto* inner = new QBoxLayout(box->direction(), content);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(box->spacing());
        for (int i = first; i < end; ++i) {
            const int stretch = box->stretch(first);
            MoveItem(box->takeAt(first), inner, stretch);
        }
        scroll->setWidget(content);
        box->insertWidget(first, scroll, 1);
        return;
    }
    // Another kind of layout (a grid): the whole of it scrolls. The content
    // takes the layout over, with its widgets.
    content->setLayout(top);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

// Controls placed by hand: moved as they are onto a content widget as
// large as they cover, which scrolls.
void WrapPlacedContent(QWidget* window, QScrollArea* scroll) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrolledContent"));
    const QRect children = window->childrenRect();
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == scroll || child->isWindow()) continue;
        const QPoint at = child->pos();
        child->setParent(content);
        child->move(at);
    }
    content->setMinimumSize(children.right() + 1, children.bottom() + 1);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// The widgets `window` holds directly that show with it.
std::vector<QPointer<QWidget>> ShownChildren(QWidget* window) {
    std::vector<QPointer<QWidget>> shown;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->isHidden()) shown.emplace_back(child);
    return shown;
}

// An end button and whether it was hidden before its window was fitted.
struct EndButton {
    QPointer<QWidget> button;
    bool hidden = false;
};

std::vector<EndButton> EndButtonsOf(QWidget* window) {
    const std::vector<QWidget*> found =
        window->layout() ? EndButtonsLaidOutIn(window->layout()) : EndButtonsPlacedOn(window);
    std::vector<EndButton> ends;
    for (QWidget* button : found) ends.push_back({button, button->isHidden()});
    return ends;
}

// The end buttons that went into the scrolling area with the controls
// around them (in a grid's cells, among controls placed by hand, inside a
// group) lifted out of it into a row of their own under it (a column at its
// right where the window lays its parts side by side), in the order the
// window held them: Draw and Cancel in a grid's last column would otherwise
// scroll off the screen with the rest.
void LiftEndButtons(QWidget* window, QScrollArea* scroll, const std::vector<EndButton>& ends) {
    auto* outer = qobject_cast<QBoxLayout*>(window->layout());
    if (!outer) return;
    std::vector<EndButton> lifted;
    for (const EndButton& end : ends)
        if (end.button && scroll->isAncestorOf(end.button)) lifted.push_back(end);
    if (lifted.empty()) return;
    const bool side_by_side =
        outer->direction() == QBoxLayout::LeftToRight || outer->direction() == QBoxLayout::RightToLeft;
    QBoxLayout* row = side_by_side ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    if (!side_by_side) row->addStretch();
    for (const EndButton& end : lifted) {
        // Taken from its new holder, a widget leaves the layout that held it.
        end.button->setParent(window);
        row->addWidget(end.button);
    }
    if (side_by_side) row->addStretch();
    outer->insertLayout(outer->indexOf(scroll) + 1, row);
    for (const EndButton& end : lifted)
        if (!end.hidden) end.button->show();
}

// Puts the window's content in a scrolling area, its end buttons outside.
void ScrollContent(QWidget* window) {
    // A widget moved to a new holder hides; those shown before are shown again.
    const std::vector<QPointer<QWidget>> shown = ShownChildren(window);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        QWidget* central = main->takeCentralWidget();
        if (!central) return;
        QScrollArea* scroll = NewScrollArea(window);
        scroll->setWidget(central);
        main->setCentralWidget(scroll);
    } else {
        const std::vector<EndButton> ends = EndButtonsOf(window);
        QScrollArea* scroll = NewScrollArea(window);
        if (window->layout()) WrapLaidOutContent(window, scroll);
        else WrapPlacedContent(window, scroll);
        LiftEndButtons(window, scroll, ends);
    }
    for (const QPointer<QWidget>& child : shown)
        if (child) child->show();
    for (QScrollArea* scroll : window->findChildren<QScrollArea*>(QStringLiteral("ContentScroll"))) {
        if (scroll->widget()) scroll->widget()->show();
        scroll->show();
    }
    window->setProperty(kContentScrollsProperty, true);
}

} // namespace

QSize ClientRoomOnScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return {};
    return screen->availableGeometry().size().shrunkBy(ExpectedFrameMargins(window));
}

bool ContentScrolls(const QWidget* window) { return window->property(kContentScrollsProperty).toBool(); }

bool FitWindowToScreen(QWidget* window) {
    if (!window || !window->isWindow()) return false;
    const QSize room = ClientRoomOnScreen(window);
    if (room.isEmpty()) return false;
    QSize wanted = window->size();
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) return false;
    const QSize least = LeastSize(window);
    const bool squeezes = least.width() <= room.width() && least.height() <= room.height();
    if (!squeezes && !ContentScrolls(window)) {
        ScrollContent(window);
        // Room for the scroll bar beside (or below) content that scrolls
        // the other way, so that only one way scrolls.
        const int bar_px = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
        if (wanted.height() > room.height()) wanted.rwidth() += bar_px;
        if (wanted.width() > room.width()) wanted.rheight() += bar_px;
    }
    Unpin(window);
    if (QLayout* layout = window->layout()) layout->activate();
    window->resize(wanted.boundedTo(room).expandedTo(window->minimumSize()));
    return true;
}
