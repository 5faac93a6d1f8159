#pragma once
// "Custom elevation countour": the contour interval, the colour and how it
// is blended ("Add" or "Multiply"). Draw checks the interval, stores the
// values (Contour, ContourCol, ContourMod), closes and draws the contours on
// the map picture.
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace overlays {

// The default contour colour, RGB(200, 180, 160).
inline constexpr std::int32_t kDefaultContourColour = 200 | (180 << 8) | (160 << 16);

class frmContour : public QDialog {
    Q_OBJECT
public:
    explicit frmContour(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed: DrawContours unless a test
    // sets another.
    std::function<void(float interval_m, std::int32_t colour, bool add)> runDraw;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;   // interval
    QFrame* Shape1 = nullptr;
    QPushButton* Command2 = nullptr;   // "Color"
    std::array<QRadioButton*, 2> Option1{};   // "Add", "Multiply"
    QPushButton* Command3 = nullptr;   // "Default"
    QPushButton* Command1 = nullptr;   // "Draw"

    std::int32_t swatchColour() const { return m_colour; }
    void setSwatchColour(std::int32_t colour);
    void draw();
    void setDefaults();

private:
    std::int32_t m_colour = kDefaultContourColour;
};

// The message that refuses an interval that is not a number above 0.
QString ContourIntervalRefusal();

// Edit > Elevation contour: finds (or offers to draw) the map picture and
// opens the dialog modally when there is one.
void OpenContours(QWidget* owner);

} // namespace overlays
