#pragma once
// frmCoverage ("Single polar Radio coverage"): the modal dialog in which the
// user sets up a single polar coverage plot: centre and mobile unit and
// their common net, the link direction, the radial and azimuth ranges, the
// plot style and its colours (with a small preview), the display thresholds
// and their unit, and the centre unit's antenna.
//
// Edits go to the shared state as the user types where they are the
// antenna's or an option bit; the rest is stored by "Draw", which closes
// the dialog with Accepted: the opener then runs DrawPolarCoverage. Closing
// the dialog in any way writes the settings CovLow, CovHigh, CovDir,
// CovAntDraw, CovIndex and CovAutoset.
#include <QDialog>
#include <QRandomGenerator>

#include <array>
#include <cstdint>
#include <vector>

class PictureBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RangeBoxPair;

class frmCoverage : public QDialog {
    Q_OBJECT
public:
    explicit frmCoverage(QWidget* parent = nullptr);

    // The preview of the plot style: twelve irregular bands around the
    // centre, coloured as the plot would colour them, and the contour.
    void DrawCov();
    // Enables the sub-options that make sense with the current choices.
    void UpdateCoverageControls();
    // The centre unit's antenna, from the net or from the dialog.
    void LoadCentreAntenna();
    // The "Draw" button's work; true when the dialog closed to plot.
    bool drawClicked();

    // The preview's random shapes start from this seed (tests).
    void setPreviewSeed(quint32 seed) { m_random.seed(seed); }
    // The 13 rings of 73 points of the last preview, ring 0 outermost.
    const std::array<std::array<QPoint, 73>, 13>& previewRings() const { return m_rings; }

    std::array<QComboBox*, 2> Combo2{};        // centre unit, mobile unit
    QComboBox* Combo3 = nullptr;               // "Network"
    QComboBox* Combo1 = nullptr;               // pattern files
    QPushButton* Command1 = nullptr;           // "Draw"
    QPushButton* Command3 = nullptr;           // "Cancel"
    QPushButton* Command5 = nullptr;           // "View pattern"
    std::array<QPushButton*, 3> Command2{};    // [1] contour "Color", [2] fill "Color"
    std::array<QRadioButton*, 3> Option2{};    // link direction
    std::array<QRadioButton*, 4> Option1{};    // threshold unit
    // [1] "Contour line", [2] "Fill area", [3] "Solid", [4] "Blur".
    std::array<QCheckBox*, 5> Check1{};
    QCheckBox* Check2 = nullptr;               // beside "To": the upper threshold applies
    QCheckBox* Check3 = nullptr;               // "Rainbow"
    QCheckBox* Check4 = nullptr;               // pattern "Draw"
    QCheckBox* Check5 = nullptr;               // "Auto set"
    QCheckBox* Check6 = nullptr;               // "Draw background"
    QCheckBox* Check7 = nullptr;               // "Small"
    QCheckBox* Check8 = nullptr;               // "Use network antenna settings"
    QCheckBox* Check9 = nullptr;               // "Complete.wav"
    QCheckBox* Check10 = nullptr;              // "Network style"
    QLineEdit* Text1 = nullptr;                // azimuth "Minimum"
    QLineEdit* Text2 = nullptr;                // azimuth "Maximum"
    QLineEdit* Text3 = nullptr;                // azimuth "Step"
    QLineEdit* Text4 = nullptr;                // antenna "Azimuth"
    QLineEdit* Text5 = nullptr;                // radial "Maximum"
    QLineEdit* Text6 = nullptr;                // "From"
    QLineEdit* Text7 = nullptr;                // "To"
    QLineEdit* Text8 = nullptr;                // radial "Minimum"
    QLineEdit* Text9 = nullptr;                // antenna "Elevation angle"
    QLabel* LabelAzimuth = nullptr;
    QLabel* LabelElevation = nullptr;
    QGroupBox* FrameThreshold = nullptr;
    QGroupBox* FrameAzimuth = nullptr;
    PictureBox* Picture1 = nullptr;            // the preview, 73 x 73 pixels

    // Net number at each position of the "Network" list.
    std::vector<std::int16_t> NetList;
    std::int32_t ContourColor = 0;
    std::int32_t AreaColor = 0;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void load();
    void unitsChanged();
    void patternChosen();
    void networkAntennaToggled();
    void unitChosen();
    void validateAzimuthRange();
    // The thresholds' limits and least gap for the selected unit.
    void setThresholdLimits();
    void contourColourClicked();
    void fillColourClicked();
    void setOptionBit(std::uint16_t bit, bool on);
    int selectedUnit() const;
    int selectedDirection() const;
    double number(QLineEdit* box, double fallback) const;

    QRandomGenerator m_random;
    std::array<std::array<QPoint, 73>, 13> m_rings{};
    bool m_loading = false;
    RangeBoxPair* m_radial = nullptr;       // Text8 and Text5
    RangeBoxPair* m_thresholds = nullptr;   // Text6 and Text7
};

// Tools > Radio coverage > Single polar: finds the 2D map picture of the
// current map, opens the dialog over `owner` and plots when it closes with
// "Draw".
void OpenSinglePolarCoverage(QWidget* owner);
