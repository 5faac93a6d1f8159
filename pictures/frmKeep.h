#pragma once
// frmKeep: the keep-or-undo question after a drawing. Four options in a
// column, "OK"; a click on an option sets KeepChoice at once, and closing the
// window in any way keeps the option last clicked. Its caption is set by
// KeepPictureChange ("Keep <drawing> in picture ?").
#include <QDialog>

#include <array>

class QPushButton;
class QRadioButton;

class frmKeep : public QDialog {
    Q_OBJECT
public:
    explicit frmKeep(QWidget* parent = nullptr);

    // "Keep in actual picture", "Keep in a new picture", "Keep volatile",
    // "Do not keep": KeepChoice 0..3.
    std::array<QRadioButton*, 4> Option1{};
    QPushButton* Command1 = nullptr;   // "OK"

protected:
    void changeEvent(QEvent* event) override;

private:
    // Fixed at the options' size, wide enough for the whole caption where
    // the screen allows.
    void fitToCaption();
};
