// The list of equal rows against a plain list view set up as the city picker
// set up its list before: the same rows, the same clicks and keys, the same
// selection, current row and rows in sight.
#include "overlays/UniformRowList.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct Pair {
    QStringListModel model;
    QListView plain;
    UniformRowList uniform;

    explicit Pair(const QStringList& rows) : model(rows) {
        plain.setUniformItemSizes(true);
        plain.setWordWrap(false);
        for (QAbstractItemView* view : views()) {
            view->setModel(&model);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->setTextElideMode(Qt::ElideRight);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->resize(240, 200);
        }
    }
    std::array<QAbstractItemView*, 2> views() { return {&plain, &uniform}; }
};

// Shown alone and active, the view holding the focus, as the picker shows
// its list; false when the window never came up.
bool showAlone(QAbstractItemView* view) {
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != view) other->hide();
    view->show();
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view)) return false;
    view->setFocus();
    QApplication::processEvents();
    return view->hasFocus();
}

QString describe(QAbstractItemView* view) {
    QStringList selected;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        selected << QString::number(index.row());
    return QStringLiteral("current %1 selected [%2]").arg(view->currentIndex().row()).arg(selected.join(u','));
}

} // namespace

// Clicks with and without Ctrl and Shift, on a row and past the last row,
// leave the same selection and current row in both views.
TEST(UniformRowList, ClicksSelectAsAPlainListDoes) {
    const QStringList rows{QStringLiteral("Aarau"), QStringLiteral("Bern"), QStringLiteral("Chur")};
    enum Where { Row0, Row2, PastLast };
    const struct {
        const char* name;
        std::vector<std::pair<Where, Qt::KeyboardModifiers>> clicks;
    } cases[] = {
        {"click", {{Row2, {}}}},
        {"click then past the last row", {{Row2, {}}, {PastLast, {}}}},
        {"Ctrl+click the selected row", {{Row2, {}}, {Row2, Qt::ControlModifier}}},
        {"Ctrl+click another row", {{Row0, {}}, {Row2, Qt::ControlModifier}}},
        {"Shift+click another row", {{Row0, {}}, {Row2, Qt::ShiftModifier}}},
        {"past the last row alone", {{PastLast, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(rows);
        QStringList seen;
        for (QAbstractItemView* view : pair.views()) {
            ASSERT_TRUE(showAlone(view));
            for (const auto& [where, modifiers] : c.clicks) {
                const QPoint at = where == PastLast ? QPoint(10, view->viewport()->height() - 5)
                                                    : view->visualRect(pair.model.index(where == Row0 ? 0 : 2)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
            }
            seen << describe(view);
        }
        EXPECT_EQ(seen[1], seen[0]);
    }
}

// Typed letters find a row as in a plain list: the letter case does not
// matter, a second letter goes on from the row found, a letter of no name
// moves nothing; a letter with an accent finds the name that starts with it.
TEST(UniformRowList, TypedLettersFindTheRowsAPlainListFinds) {
    const QStringList rows{QStringLiteral("Aarau"), QStringLiteral("Basel"), QStringLiteral("Bern"),
                           QStringLiteral("Évian"), QStringLiteral("Zürich"), QStringLiteral("Ürümqi"),
                           QStringLiteral("東京"), QStringLiteral("تل أبيب")};
    const char* typed[] = {"b", "B", "be", "z", "q", "é", "É", "ü", "東", "ت"};
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        Pair pair(rows);
        QStringList seen;
        for (QAbstractItemView* view : pair.views()) {
            ASSERT_TRUE(showAlone(view));
            view->keyboardSearch(QString::fromUtf8(text));
            seen << describe(view);
        }
        EXPECT_EQ(seen[1], seen[0]);
    }
}

// The keys that move (arrows, Home, End) come to the rows they come to in a
// plain list, also from the row made current as the list took the focus, and in a list of no rows.
TEST(UniformRowList, ArrowsPagesHomeAndEndMoveAsInAPlainList) {
    QStringList many;
    for (int i = 0; i < 40; ++i) many << QStringLiteral("Place %1").arg(i, 2, 10, QLatin1Char('0'));
    const struct {
        const char* name;
        QStringList rows;
        int from;   // -1: the row the focus made current
        Qt::Key key;
    } cases[] = {
        {"down from none", many, -1, Qt::Key_Down},
        {"up from none", many, -1, Qt::Key_Up},
        {"end from none", many, -1, Qt::Key_End},
        {"down", many, 5, Qt::Key_Down},
        {"up at the top", many, 0, Qt::Key_Up},
        {"down at the bottom", many, 39, Qt::Key_Down},
        {"home", many, 30, Qt::Key_Home},
        {"end", many, 3, Qt::Key_End},
        {"down in no rows", {}, -1, Qt::Key_Down},
        {"one row, end", {QStringLiteral("Sion")}, -1, Qt::Key_End},
        {"page down from the top", many, 0, Qt::Key_PageDown},
        {"page down from the middle", many, 12, Qt::Key_PageDown},
        {"page down near the bottom", many, 35, Qt::Key_PageDown},
        {"page up from the bottom", many, 39, Qt::Key_PageUp},
        {"page up from the middle", many, 20, Qt::Key_PageUp},
        {"page up near the top", many, 3, Qt::Key_PageUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(c.rows);
        QStringList seen;
        for (QAbstractItemView* view : pair.views()) {
            ASSERT_TRUE(showAlone(view));
            if (c.from >= 0) view->setCurrentIndex(pair.model.index(c.from));
            QTest::keyClick(view, c.key);
            seen << describe(view);
            if (view->currentIndex().isValid()) {
                EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
            }
        }
        EXPECT_EQ(seen[1], seen[0]);
    }
}

// A long list is filled while the picker already shows, its list holding
// the focus: the rows that come then are shown and moved through as a plain
// list shows them, the first key going to the first row.
TEST(UniformRowList, RowsFilledUnderTheFocusActAsInAPlainList) {
    QStringList rows;
    for (int i = 0; i < 30; ++i) rows << QStringLiteral("Town %1").arg(i, 2, 10, QLatin1Char('0'));
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown}) {
        SCOPED_TRACE(key);
        Pair pair({});
        QStringList seen;
        for (QAbstractItemView* view : pair.views()) {
            pair.model.setStringList({});
            ASSERT_TRUE(showAlone(view));
            pair.model.setStringList(rows);
            seen << describe(view);
            QTest::keyClick(view, key);
            seen << describe(view) + QStringLiteral(" top %1").arg(view->indexAt(QPoint(1, 1)).row());
        }
        ASSERT_EQ(seen.size(), 4);
        EXPECT_EQ(seen[2], seen[0]);
        EXPECT_EQ(seen[3], seen[1]);
    }
}

// Drawn as a plain list draws the same rows: the selected row, the current
// row of a list holding the focus, a name too long for the row cut with an
// ellipsis, names in other scripts, and the list scrolled by the bar.
TEST(UniformRowList, PaintsTheRowsAPlainListPaints) {
    QStringList rows{QStringLiteral("Aarau"), QStringLiteral("Évian les Bains"), QStringLiteral("東京"),
                     QStringLiteral("תל אביב"), QStringLiteral("Llanfair") + QStringLiteral("pwllgwyngyll").repeated(20)};
    for (int i = 0; i < 40; ++i) rows << QStringLiteral("Town %1").arg(i, 2, 10, QLatin1Char('0'));
    const struct {
        const char* name;
        int selected, current, scrolled;   // -1: none
    } cases[] = {
        {"selected and current", 1, 1, 0},
        {"current alone", -1, 3, 0},
        {"selected, current elsewhere", 4, 2, 0},
        {"scrolled", 20, 21, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(rows);
        std::vector<QImage> pictures;
        for (QAbstractItemView* view : pair.views()) {
            QFont font(QStringLiteral("System"));
            font.setPointSizeF(9.75);
            font.setBold(true);
            view->setFont(font);
            ASSERT_TRUE(showAlone(view));
            if (c.current >= 0) view->selectionModel()->setCurrentIndex(pair.model.index(c.current), QItemSelectionModel::NoUpdate);
            view->selectionModel()->clearSelection();
            if (c.selected >= 0) view->selectionModel()->select(pair.model.index(c.selected), QItemSelectionModel::Select);
            view->verticalScrollBar()->setValue(c.scrolled);
            QApplication::processEvents();
            pictures.push_back(view->grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
        ASSERT_EQ(pictures[1].size(), pictures[0].size());
        if (pictures[1] != pictures[0]) {
            const QString dir = qEnvironmentVariable("VLT_KEEP_PICTURES");
            if (!dir.isEmpty()) {
                pictures[0].save(dir + QStringLiteral("/%1-plain.png").arg(QString::fromLatin1(c.name)));
                pictures[1].save(dir + QStringLiteral("/%1-uniform.png").arg(QString::fromLatin1(c.name)));
            }
        }
        EXPECT_TRUE(pictures[1] == pictures[0]);
    }
}

// Assistive tools see a list of the rows, as in a plain list: each row by
// its name, the selected one selected, the current one focused while the
// list holds the focus, the row under a point found; a list refilled with
// fewer rows has no more of them.
TEST(UniformRowList, AssistiveToolsSeeTheRowsAPlainListShows) {
    QAccessible::setActive(true);
    const QStringList rows{QStringLiteral("Aarau"), QStringLiteral("Évian les Bains"), QStringLiteral("東京"),
                           QStringLiteral("תל אביב")};
    Pair pair(rows);
    QStringList seen;
    for (QAbstractItemView* view : pair.views()) {
        ASSERT_TRUE(showAlone(view));
        QTest::keyClick(view, Qt::Key_Down);   // row 0 current with the focus, row 1 selected
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(list, nullptr);
        QString tree = QStringLiteral("role %1 rows %2:").arg(int(list->role())).arg(list->childCount());
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* row = list->child(i);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(list->indexOfChild(row), i);
            EXPECT_EQ(row->parent(), list);
            tree += QStringLiteral(" [%1 role %2%3%4]")
                        .arg(row->text(QAccessible::Name))
                        .arg(int(row->role()))
                        .arg(row->state().selected ? QStringLiteral(" selected") : QString())
                        .arg(row->state().focused ? QStringLiteral(" focused") : QString());
        }
        const QRect second = view->visualRect(pair.model.index(2));
        QAccessibleInterface* under = list->childAt(view->viewport()->mapToGlobal(second.center()).x(),
                                                    view->viewport()->mapToGlobal(second.center()).y());
        tree += QStringLiteral(" under the third row: %1").arg(under ? under->text(QAccessible::Name) : QString());
        seen << tree;
    }
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_TRUE(seen[1].contains(QStringLiteral("[Évian les Bains role 34 selected focused]"))) << seen[1].toStdString();

    pair.model.setStringList({QStringLiteral("Sion")});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&pair.uniform);
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(3), nullptr);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Sion"));
}
