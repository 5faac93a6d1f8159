#pragma once
// "Draw grid": a latitude-longitude grid at one of six spacings, the locator
// grid or a UTM grid, its colour and labels. Draw stores the choice
// (GRDindex, ContourCol, and the label ticks while they are shown), closes
// and draws on the picture it was opened for.
#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmPic;

namespace overlays {

class frmDrawGrid : public QDialog {
    Q_OBJECT
public:
    explicit frmDrawGrid(QWidget* parent = nullptr, frmPic* target = nullptr);

    // What Draw runs after the dialog has closed: DrawCoordinateGrid or
    // DrawUtmGrid on the target picture unless a test sets others.
    std::function<void(int choice, std::int32_t colour, int options)> runCoordinateGrid;
    std::function<void(int option, std::int32_t colour, float other_m)> runUtmGrid;

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> Option1{};    // "Lat-Lon", "QRA", "UTM"
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 6> Option2{};    // spacings 0..5
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 12> Option3{};   // UTM spacings 8..11
    QLineEdit* Text1 = nullptr;                // "Other (m)"
    QCheckBox* Check1 = nullptr;               // "Show labels"
    QCheckBox* Check2 = nullptr;               // "Transparent"
    QFrame* Shape1 = nullptr;
    QPushButton* Command3 = nullptr;           // "Color"
    QPushButton* Command1 = nullptr;           // "Draw"
    QPushButton* Command2 = nullptr;           // "Cancel"

    std::int32_t swatchColour() const { return m_colour; }
    void draw();

private:
    void setSwatchColour(std::int32_t colour);
    void styleClicked();
    void utmSpacingClicked();

    QPointer<frmPic> m_target;
    std::int32_t m_colour = 0;
};

// Edit > Draw grid...: the dialog, modal, over the main window.
void OpenGridDialog(QWidget* owner, frmPic* activePicture);

} // namespace overlays
