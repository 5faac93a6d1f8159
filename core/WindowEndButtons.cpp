#include "core/WindowEndButtons.h"

#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace {

// The caption as read: no access-key marks, no trailing dots of a button
// that opens a question first.
QString PlainCaption(const QString& text) {
    QString caption = text;
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption = caption.trimmed();
    while (caption.endsWith(u'.') || caption.endsWith(QChar(0x2026))) caption.chop(1);
    return caption.trimmed();
}

void AddOnce(std::vector<QWidget*>& found, QWidget* w) {
    if (std::find(found.begin(), found.end(), w) == found.end()) found.push_back(w);
}

QPushButton* PushButtonOf(QLayoutItem* item) {
    return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
}

// The push buttons in unbroken line with the one at (`row`, `column`) of
// the grid: down its column when `down` is true, else along its row. A cell
// holding another control, or none, ends the line.
std::vector<QWidget*> ButtonLineThrough(QGridLayout* grid, int row, int column, bool down) {
    const auto at = [&](int step) -> QPushButton* {
        const int r = down ? row + step : row, c = down ? column : column + step;
        if (r < 0 || c < 0 || r >= grid->rowCount() || c >= grid->columnCount()) return nullptr;
        return PushButtonOf(grid->itemAtPosition(r, c));
    };
    int first = 0, last = 0;
    while (at(first - 1)) --first;
    while (at(last + 1)) ++last;
    std::vector<QWidget*> buttons;
    for (int step = first; step <= last; ++step)
        if (QPushButton* button = at(step); button && (buttons.empty() || buttons.back() != button))
            buttons.push_back(button);
    return buttons;
}

// Every push button of a layout made of push buttons and spacers alone;
// empty when it holds anything else.
std::vector<QWidget*> ButtonOnlyRun(QLayout* layout) {
    std::vector<QWidget*> buttons;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->spacerItem()) continue;
        QPushButton* button = PushButtonOf(item);
        if (!button) return {};
        buttons.push_back(button);
    }
    return buttons;
}

// A widget whose controls all show with the window: not the pages of a tab
// or a stack, not a scrolling area's content.
bool LooksInto(const QWidget* w) {
    return !qobject_cast<const QTabWidget*>(w) && !qobject_cast<const QStackedWidget*>(w) &&
           !qobject_cast<const QAbstractScrollArea*>(w) && !w->isWindow();
}

void CollectLaidOut(QLayout* layout, std::vector<QWidget*>& found) {
    if (!layout || qobject_cast<QStackedLayout*>(layout)) return;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            CollectLaidOut(inner, found);
            continue;
        }
        QWidget* w = item->widget();
        if (!w) continue;
        if (qobject_cast<QDialogButtonBox*>(w)) {
            AddOnce(found, w);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (!EndsItsWindow(button)) continue;
            // The run the button stands in: the buttons next to it in its
            // grid column, else in its grid row, else a row or column of
            // buttons alone.
            std::vector<QWidget*> run;
            if (grid) {
                int row = 0, col = 0, rows = 0, cols = 0;
                grid->getItemPosition(i, &row, &col, &rows, &cols);
                run = ButtonLineThrough(grid, row, col, true);
                if (run.size() < 2) run = ButtonLineThrough(grid, row, col, false);
            } else {
                run = ButtonOnlyRun(layout);
            }
            if (run.empty()) run.push_back(button);
            for (QWidget* peer : run) AddOnce(found, peer);
        } else if (LooksInto(w)) {
            CollectLaidOut(w->layout(), found);
        }
    }
}

void CollectPlaced(QWidget* holder, std::vector<QWidget*>& found) {
    for (QWidget* w : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QDialogButtonBox*>(w)) {
            AddOnce(found, w);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (EndsItsWindow(button)) AddOnce(found, button);
        } else if (LooksInto(w)) {
            if (w->layout()) CollectLaidOut(w->layout(), found);
            else CollectPlaced(w, found);
        }
    }
}

} // namespace

bool EndsItsWindow(const QPushButton* button) {
    if (!button) return false;
    if (button->isDefault()) return true;
    // The words of the buttons that close a window or start what it is for.
    static const QSet<QString> kEndingCaptions = {
        QStringLiteral("OK"),    QStringLiteral("Cancel"), QStringLiteral("Close"),   QStringLiteral("Apply"),
        QStringLiteral("Done"),  QStringLiteral("Yes"),    QStringLiteral("No"),      QStringLiteral("Draw"),
        QStringLiteral("Extract")};
    return kEndingCaptions.contains(PlainCaption(button->text()));
}

std::vector<QWidget*> EndButtonsLaidOutIn(QLayout* layout) {
    std::vector<QWidget*> found;
    CollectLaidOut(layout, found);
    return found;
}

std::vector<QWidget*> EndButtonsPlacedOn(QWidget* holder) {
    std::vector<QWidget*> found;
    if (holder) CollectPlaced(holder, found);
    return found;
}
