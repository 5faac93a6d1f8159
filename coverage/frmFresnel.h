#pragma once
// "Fresnel Zone Coverage": the centre and mobile units, a net both belong
// to, the band of first-Fresnel-zone clearance ratios to paint, the azimuth
// and radial ranges and the colour of the plot. Draw stores them (link
// pair, FresnelMin / FresnelMax, the network's coverage settings), closes
// and runs the Fresnel plot.
#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class RangeBoxPair;
class QPushButton;

namespace coverage {

class frmFresnel : public QDialog {
    Q_OBJECT
public:
    explicit frmFresnel(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed; the Fresnel plot unless a
    // caller (a test) sets another.
    std::function<void()> runPlot;

    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    std::array<QComboBox*, 2> Combo2{};   // centre, mobile
    QComboBox* Combo3 = nullptr;          // common nets
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Text2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* Command2 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Text6 = nullptr;
    QPushButton* Command1 = nullptr;   // Draw
    QPushButton* Command3 = nullptr;   // Cancel

    // The net of each entry of the net list; 0 for "No common net".
    const std::vector<int>& netMap() const { return m_netMap; }
    // The swatch's colour, red in the low byte.
    std::int32_t swatchColour() const { return m_colour; }
    void setSwatchColour(std::int32_t colour);

    void draw();

private:
    void chooseUnits();
    void chooseColour();

    int m_centre = 0;
    int m_mobile = 0;
    std::vector<int> m_netMap;
    std::int32_t m_colour = 0;
    RangeBoxPair* m_ratios = nullptr;   // Text1 and Text2
    RangeBoxPair* m_radial = nullptr;   // Text3 and Text4
};

// Opens the dialog modally over `owner` (after the 2D map picture was found).
void ShowFresnelDialog(QWidget* owner);
// Tools > Radio coverage > Fresnel: finds (or offers to draw) the 2D map
// picture of the map in memory, brings it to the front and opens the dialog.
void OpenFresnelCoverage(QWidget* owner);

} // namespace coverage
