/*
 * Shows the first column of a model as rows of equal height and finds every position by
 * arithmetic, keeping no geometry per row. The value of the vertical scroll bar is the number of
 * the top row, and rowRect, indexAt, selection and painting all combine it with rowHeight. That
 * height is measured on row 0 and kept in m_rowHeight until an event that may change it sets it
 * back to 0. A change of the row count, the height or the viewport has to be followed by
 * fitScrollBar, or the bar's range no longer matches. Two accessibility classes describe the list
 * and its rows to assistive tools.
 */
#include "overlays/UniformRowList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// A row as assistive tools see it: made only for the rows they ask for, and
// read from the model each time, so that it needs nothing when the list is
// filled or emptied.
class RowItem : public QAccessibleInterface {
public:
    RowItem(UniformRowList* list, int row) : m_list(list), m_row(row) {}
    // False once the list or its model is gone or the model has shrunk below this row. The methods
    // that call index() test this first, because index() uses the list and the model unchecked.
    bool isValid() const override {
        return m_list && m_list->model() && m_row < m_list->model()->rowCount(m_list->rootIndex());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value)) return QString();
        return t == QAccessible::Name ? index().data(Qt::DisplayRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Screen coordinates of the part in sight; a row scrolled out of the viewport gives an empty
    // rectangle.
    QRect rect() const override {
        if (!isValid()) return QRect();
        const QRect r = m_list->visualRect(index()).intersected(m_list->viewport()->rect());
        return r.isEmpty() ? QRect() : QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        const QModelIndex at = index();
        st.selectable = true;
        st.focusable = true;
        st.selected = m_list->selectionModel() && m_list->selectionModel()->isSelected(at);
        st.focused = m_list->hasFocus() && m_list->currentIndex() == at;
        // A row partly in sight still intersects the viewport and counts as visible.
        if (!m_list->viewport()->rect().intersects(m_list->visualRect(at))) st.invisible = st.offscreen = true;
        return st;
    }

private:
    // Only to be called while isValid() holds.
    QModelIndex index() const { return m_list->model()->index(m_row, 0, m_list->rootIndex()); }
    // Becomes null when the list is destroyed, so a row object that outlives it reports itself
    // invalid instead of using a dead pointer.
    QPointer<UniformRowList> m_list;
    // A position, not an identity: after an insertion above, the same object describes whichever
    // row now has this number.
    int m_row;
};

// The list as assistive tools see it: a list of its rows, as a plain list
// view is.
class RowListAccess : public QAccessibleWidget {
public:
    explicit RowListAccess(QWidget* list) : QAccessibleWidget(list, QAccessible::List) {}
    // The row objects are registered with QAccessible, which owns them, so they are deleted
    // through their ids.
    ~RowListAccess() override {
        for (const QAccessible::Id id : std::as_const(m_items)) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return rows(); }
    // Makes the object for a row at the first request and finds it again by its id later, so
    // repeated requests give the same interface. The range test comes first, so an entry left from
    // a longer list is not handed out.
    QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= rows()) return nullptr;
        if (const auto found = m_items.constFind(row); found != m_items.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* item = new RowItem(list(), row);
        m_items.insert(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    // Searches only the rows already made; an interface that did not come from child() gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    // The point arrives in screen coordinates, while indexAt expects those of the viewport.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        return current.isValid() && list()->hasFocus() ? child(current.row()) : nullptr;
    }

private:
    // The cast holds because accessFor makes this class only for a UniformRowList.
    UniformRowList* list() const { return static_cast<UniformRowList*>(widget()); }
    int rows() const {
        const QAbstractItemModel* m = list()->model();
        return m ? m->rowCount(list()->rootIndex()) : 0;
    }
    // From row number to registered id; mutable because child() is const but fills it on demand.
    mutable QHash<int, QAccessible::Id> m_items;
};

// Returning null for other classes lets Qt go on to its other factories.
QAccessibleInterface* accessFor(const QString& className, QObject* object) {
    if (className == QLatin1String("UniformRowList") && object && object->isWidgetType())
        return new RowListAccess(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

UniformRowList::UniformRowList(QWidget* parent) : QAbstractItemView(parent) {
    // A static local is initialised once, so the factory is installed with the first list and not
    // again for later ones. The comma expression only supplies a value to store.
    static const bool accessInstalled = (QAccessible::installFactory(accessFor), true);
    Q_UNUSED(accessInstalled);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Also 0 when the model has no column, so a count above 0 means that index(0, 0) exists.
int UniformRowList::rows() const {
    const QAbstractItemModel* m = model();
    return m && m->columnCount(rootIndex()) > 0 ? m->rowCount(rootIndex()) : 0;
}

// At least 1 on every path, because callers divide by it. An empty list answers with the font
// height but does not store it, so that the first real row is still measured.
int UniformRowList::rowHeight() const {
    if (m_rowHeight > 0) return m_rowHeight;
    if (rows() == 0) return std::max(1, fontMetrics().height());
    // One row measured stands for all of them.
    const QModelIndex first = model()->index(0, 0, rootIndex());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    m_rowHeight = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
    return m_rowHeight;
}

int UniformRowList::topRow() const { return verticalScrollBar()->value(); }

// The base class works in pixels, so the top row is converted: row 10 at height 20 gives 200.
int UniformRowList::verticalOffset() const { return topRow() * rowHeight(); }

// Rows that fit whole: a viewport of 105 with rows of 20 gives 5. A viewport lower than one row
// still counts as 1, so that paging moves.
int UniformRowList::pageRows() const { return std::max(1, viewport()->height() / rowHeight()); }

// Viewport coordinates: with top row 10 and height 20, row 12 starts at 40 and row 9 at -20, which
// is out of sight.
QRect UniformRowList::rowRect(int row) const {
    const int height = rowHeight();
    return QRect(0, (row - topRow()) * height, viewport()->width(), height);
}

void UniformRowList::fitScrollBar() {
    // The scroll bar counts rows: its value is the top row, its page the
    // rows that fit whole, so the last row can come to the bottom edge.
    const int page = pageRows();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(page);
    // With 100 rows and a page of 5 the range is 0 to 95, and at 95 the rows 95 to 99 fill the
    // view. When all rows fit, the range is 0 to 0.
    bar->setRange(0, std::max(0, rows() - page));
    horizontalScrollBar()->setRange(0, 0);
}

// An index of another model, parent or column is not shown here and gets an empty rectangle.
QRect UniformRowList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != 0)
        return QRect();
    return rowRect(index.row());
}

// With top row 10 and height 20, a point at y 45 is in row 10 + 2 = 12. The space below the last
// row belongs to no index.
QModelIndex UniformRowList::indexAt(const QPoint& point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return QModelIndex();
    const qint64 row = qint64(topRow()) + point.y() / rowHeight();
    if (row >= rows()) return QModelIndex();
    return model()->index(int(row), 0, rootIndex());
}

void UniformRowList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return;
    // The range is brought up to date first, because setValue would otherwise cut the new top row
    // to an old range.
    fitScrollBar();
    const int row = index.row(), page = pageRows(), top = topRow();
    int newTop = top;
    switch (hint) {
    // Moves as little as needed: with top 10 and a page of 5, row 17 makes 13 the top and comes to
    // the bottom edge, while row 12 moves nothing.
    case EnsureVisible:
        if (row < top) newTop = row;
        else if (row >= top + page) newTop = row - page + 1;
        break;
    case PositionAtTop: newTop = row; break;
    case PositionAtBottom: newTop = row - page + 1; break;
    case PositionAtCenter: newTop = row - page / 2; break;
    }
    verticalScrollBar()->setValue(newTop);   // kept within the bar's range
}

// The base class goes first, since it drops the old root index and with it the old row count. The
// height is cleared because row 0 may now be different.
void UniformRowList::reset() {
    QAbstractItemView::reset();
    m_rowHeight = 0;
    verticalScrollBar()->setValue(0);
    fitScrollBar();
    viewport()->update();
}

void UniformRowList::setModel(QAbstractItemModel* newModel) {
    // Cuts the link to the previous model, whose removals must no longer act on this view.
    disconnect(m_rowsRemoved);
    QAbstractItemView::setModel(newModel);
    if (newModel) {
        // The base class has a hook for rows about to be removed, when the count is still the old
        // one. This signal comes after the removal, when the scroll range can be computed.
        m_rowsRemoved = connect(newModel, &QAbstractItemModel::rowsRemoved, this, [this] {
            fitScrollBar();
            viewport()->update();
        });
    }
    m_rowHeight = 0;
    fitScrollBar();
}

QModelIndex UniformRowList::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0) return QModelIndex();
    const QModelIndex current = currentIndex();
    // Without a current row, any key action starts at the first row.
    if (!current.isValid()) return model()->index(0, 0, rootIndex());
    // A page moves by the rows wholly in sight less one, as a plain list
    // view does: the row on the far edge stays in sight.
    const int page = std::max(1, viewport()->height() / rowHeight() - 1);
    qint64 row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious: --row; break;
    case MoveDown:
    case MoveNext: ++row; break;
    case MovePageUp: row -= page; break;
    case MovePageDown: row += page; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = count - 1; break;
    case MoveLeft:
    case MoveRight: break;   // one column: nothing to either side
    }
    // Steps past an end stop at it: page up from row 2 with a page of 4 gives -2, which becomes
    // row 0.
    row = std::clamp<qint64>(row, 0, count - 1);
    return model()->index(int(row), 0, rootIndex());
}

// Turns a rectangle in the viewport into one run of rows: with top 10 and height 20, y from 25 to
// 65 selects rows 11 to 13. The rectangle is normalized because a drag may go upwards or to the
// left.
void UniformRowList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    if (!selectionModel()) return;
    QItemSelection selection;
    const QRect area = rect.normalized();
    const int count = rows();
    if (count > 0 && area.bottom() >= 0 && area.right() >= 0 && area.left() < viewport()->width()) {
        const int height = rowHeight();
        const qint64 first = qint64(topRow()) + std::max(0, area.top()) / height;
        const qint64 last = std::min<qint64>(count - 1, qint64(topRow()) + area.bottom() / height);
        // A rectangle wholly below the last row leaves the selection empty. It is still passed on,
        // so that flags which clear the old selection take effect.
        if (first <= last)
            selection.select(model()->index(int(first), 0, rootIndex()), model()->index(int(last), 0, rootIndex()));
    }
    selectionModel()->select(selection, flags);
}

QRegion UniformRowList::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = topRow(), bottom = top + pageRows();   // the row cut by the lower edge too
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > 0) continue;
        // Each range is cut to the rows in sight, so a long selection costs one rectangle and no
        // loop over its rows.
        const int first = std::max(range.top(), top), last = std::min(range.bottom(), bottom);
        if (first <= last) region += rowRect(first).united(rowRect(last));
    }
    return region;
}

void UniformRowList::paintEvent(QPaintEvent* event) {
    const int count = rows();
    if (count == 0) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Every row starts from this saved state, or the selected and focus marks of one row would
    // carry over to the next.
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    // The row under the mouse is worked out afresh at each paint from the cursor position.
    const QModelIndex hover =
        viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
    // Only the rows the paint touches are asked for.
    const QRect area = event->rect();
    const int height = rowHeight();
    const qint64 first = qint64(topRow()) + std::max(0, area.top()) / height;
    const qint64 last = std::min<qint64>(count - 1, qint64(topRow()) + std::max(0, area.bottom()) / height);
    for (qint64 row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(int(row), 0, rootIndex());
        option.rect = rowRect(int(row));
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        // In a disabled view the rows keep the view's own state and palette. Otherwise the colour
        // group is set for each row both ways, because the option is reused.
        if (enabled) {
            const bool itemEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            if (!itemEnabled) option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current) option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

// The page depends on the viewport height, so the range is recomputed whenever the geometry is
// updated.
void UniformRowList::updateGeometries() {
    fitScrollBar();
    QAbstractItemView::updateGeometries();
}

// Going from top row 10 to 13 arrives as dy -3, and with rows of 20 the content moves up by 60
// pixels.
void UniformRowList::scrollContentsBy(int dx, int dy) {
    // The bar counts rows; the picture moves by their height.
    viewport()->scroll(dx, dy * rowHeight());
}

// The measured height depends on font and style, so it is dropped before the range is fitted and
// gets measured again there.
void UniformRowList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeight = 0;
        fitScrollBar();
    }
    QAbstractItemView::changeEvent(event);
}

void UniformRowList::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // An insertion at the top puts a new row in the place of the one measured. Later insertions
    // leave the height as it is but still lengthen the range.
    if (start == 0) m_rowHeight = 0;
    fitScrollBar();
    viewport()->update();
}

void UniformRowList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // Cleared before the base class handles the change, so that a rectangle it asks for already
    // uses the new height.
    if (topLeft.row() == 0) m_rowHeight = 0;   // the row measured changed
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}
