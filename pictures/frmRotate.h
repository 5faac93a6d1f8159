#pragma once
// "Rotate/Stretch (into a new picture)": the angle by which the active
// picture is turned clockwise and the factor its size in pixels is multiplied
// by. Draw closes the dialog and makes the new picture (nothing for angle 0
// with factor 1); Cancel or Esc closes it.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pictures {

class frmRotate : public QDialog {
    Q_OBJECT
public:
    explicit frmRotate(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed: RotateStretchPicture unless
    // a test sets another.
    std::function<void(float angle_deg, float stretch)> runDraw;

    QLabel* Label1 = nullptr;          // "Rotation (clockwise)" + " (degrees)"
    QLineEdit* Text1 = nullptr;        // angle, degrees
    QLabel* Label2 = nullptr;          // "Stretch factor"
    QLineEdit* Text2 = nullptr;        // stretch factor
    QPushButton* Command1 = nullptr;   // "Draw"
    QPushButton* Command2 = nullptr;   // "Cancel"

    void draw();
};

// Shows the rotate and stretch dialog (frmRotate) modally over `owner` when
// the active child is a picture window.
void OpenRotateStretch(QWidget* owner);

} // namespace pictures
