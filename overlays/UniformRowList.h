#pragma once
// A list of rows of one height over a flat model, for lists of millions of
// rows: where each row is follows from its number alone, so the view keeps
// nothing per row. Showing, resetting or dropping a list of five million
// rows costs what a list of ten does; a general list view instead works out
// and stores a position for every row whenever its model is reset, in time
// and memory that grow with the rows.
//
// It behaves as a plain single-column list: a click or the keys select and
// move (arrows, Page Up/Down, Home, End), typed letters find a row, the wheel
// and the scroll bar move a row at a time; assistive tools (screen readers)
// see a list of its rows by name, as in a plain list. Row height is the item
// delegate's height for the first row; rows span the view's width.
#include <QAbstractItemView>

class UniformRowList : public QAbstractItemView {
    Q_OBJECT
public:
    explicit UniformRowList(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void setModel(QAbstractItemModel* model) override;

    // The height of every row, in pixels (at least 1).
    int rowHeight() const;
    // The first row shown at the top of the view.
    int topRow() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    int rows() const;
    // Rows wholly inside the viewport (at least 1).
    int pageRows() const;
    QRect rowRect(int row) const;   // in viewport coordinates
    void fitScrollBar();

    mutable int m_rowHeight = 0;   // 0: to be measured
    QMetaObject::Connection m_rowsRemoved;
};
