/*
 * Gives list widgets and combo boxes the same access by index; reads and writes check the index
 * before touching the widget.
 */
#include "core/ListItems.h"

#include <QComboBox>
#include <QListWidget>

void ListAddItem(QListWidget* list, const QString& text) {
    list->addItem(text);
    if (list->isSortingEnabled()) list->sortItems();
}

void ListAddItem(QComboBox* list, const QString& text) { list->addItem(text); }

QString ListGetItem(const QListWidget* list, int index) {
    // item() yields null out of range, so this must precede the dereference.
    if (index < 0 || index >= list->count()) return QString();
    return list->item(index)->text();
}

QString ListGetItem(const QComboBox* list, int index) {
    if (index < 0 || index >= list->count()) return QString();
    return list->itemText(index);
}

void ListSetItem(QListWidget* list, int index, const QString& text) {
    if (index < 0 || index >= list->count()) return;
    // With sorting enabled, the new text can move the item to another row, leaving index stale.
    list->item(index)->setText(text);
}

void ListSetItem(QComboBox* list, int index, const QString& text) {
    if (index < 0 || index >= list->count()) return;
    list->setItemText(index, text);
}
