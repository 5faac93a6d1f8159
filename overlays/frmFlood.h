#pragma once
// "Flood image": the height above the cursor's elevation (or "Flat at
// cursor") and the colour of the flood. Draw stores the typed height and the
// colour (FloodHeight, FloodCol), closes and floods the map picture from the
// cursor.
#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace overlays {

class frmFlood : public QDialog {
    Q_OBJECT
public:
    explicit frmFlood(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed: DrawFlood unless a test
    // sets another.
    std::function<void(std::int32_t colour, float height_m)> runDraw;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;   // height above the cursor
    QCheckBox* Check1 = nullptr;  // "Flat at cursor"
    QFrame* Shape1 = nullptr;
    QPushButton* Command1 = nullptr;   // "Color"
    QPushButton* Command2 = nullptr;   // "Draw"

    std::int32_t swatchColour() const { return m_colour; }
    void setSwatchColour(std::int32_t colour);
    void draw();

private:
    std::int32_t m_colour = 0;
};

// Edit > Flood: the dialog, modal; the flood finds its picture itself.
void OpenFlood(QWidget* owner);

} // namespace overlays
