#pragma once
// "Stratification of image": the elevation band, its colour and whether it
// is painted solid or as a tint. Draw stores the values (Strath1, Strath2,
// Stratcol), closes and paints the band on the map picture.
#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace overlays {

class frmStrat : public QDialog {
    Q_OBJECT
public:
    explicit frmStrat(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed: DrawStrata unless a test
    // sets another.
    std::function<void(float minimum_m, float maximum_m, std::int32_t colour)> runDraw;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;   // minimum elevation
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;   // maximum elevation
    QCheckBox* Check1 = nullptr;  // "Solid"
    QFrame* Shape1 = nullptr;     // colour swatch
    QPushButton* Command1 = nullptr;   // "Color"
    QPushButton* Command2 = nullptr;   // "Draw"

    std::int32_t swatchColour() const { return m_colour; }
    void setSwatchColour(std::int32_t colour);
    void draw();

private:
    std::int32_t m_colour = 0;
};

// Edit > Stratification: finds (or offers to draw) the map picture and opens
// the dialog modally when there is one.
void OpenStratification(QWidget* owner);

} // namespace overlays
