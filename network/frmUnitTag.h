#pragma once
// frmUnitTag ("Detailed description of ..."): the free description text of
// CurrentUnit. OK stores the text as typed; Cancel and Esc leave it. Enter
// starts a new line.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmUnitTag : public QDialog {
    Q_OBJECT
public:
    explicit frmUnitTag(QWidget* parent = nullptr);

    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;   // OK
    QPushButton* Command2 = nullptr;   // Cancel
};
