#pragma once
// "Shadow": the light's elevation angle and how much the shadows darken the
// picture. Draw stores both (LightElevation, LightReduction), closes and
// shades the map picture; Cancel (or Esc) closes.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace overlays {

class frmShadow : public QDialog {
    Q_OBJECT
public:
    explicit frmShadow(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed: ShadePicture unless a test
    // sets another.
    std::function<void(double elevation_deg, double reduction_pct)> runDraw;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;   // light elevation angle
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;   // light reduction factor
    QPushButton* Command1 = nullptr;   // "Draw"
    QPushButton* Command2 = nullptr;   // "Cancel"

    void draw();
};

// Edit > Shadow: the dialog, modal; the shading finds its picture itself.
void OpenShadow(QWidget* owner);

} // namespace overlays
