#pragma once
// List and combo box items by index from 0; out-of-range indices are no error.
#include <QString>

class QComboBox;
class QListWidget;

void ListAddItem(QListWidget* list, const QString& text);
void ListAddItem(QComboBox* list, const QString& text);
QString ListGetItem(const QListWidget* list, int index);
QString ListGetItem(const QComboBox* list, int index);
void ListSetItem(QListWidget* list, int index, const QString& text);
void ListSetItem(QComboBox* list, int index, const QString& text);
