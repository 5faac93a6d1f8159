#pragma once
// frmCombine ("Combined cartesian Radio coverage"): the modal dialog in
// which the user sets up a combined cartesian coverage plot: the mobile and
// its net, the fixed units with their own coverage antennas, the option
// bits, the link direction, the plot area and the signal range with its
// colours. It previews the net's antenna patterns, loads and saves the
// set-up as a .cov file and replays a coverage data file.
//
// Edits reach the combined-coverage state as they are typed, and "Cancel"
// keeps them there; only the fixed-unit checks and the chosen mobile and net
// wait for "Draw", "Preview" or "Save settings". The two values typed here
// that the network saves with its file (the net's antenna height overrides
// and the units' back colours) are put back by "Cancel".
#include "network/NetworkModel.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace coverage {

class frmCombine : public QDialog {
    Q_OBJECT
public:
    explicit frmCombine(QWidget* parent = nullptr);

    // What the dialog was closed for; the opener runs it.
    enum class Outcome { None, Draw, LoadData };
    Outcome outcome() const { return m_outcome; }
    QString dataFile() const { return m_dataFile; }

    // Fills the lists and sets every control from the state.
    void FillCombineDialog();
    // "Draw" is enabled for a mobile that is a member of the net chosen and
    // at least one other checked member.
    void UpdateCombineDrawEnabled();
    // The coverage antenna of every unit from its settings in the net chosen.
    void LoadNetAntennaSettings();
    // The 11 signal thresholds between "From" and "To" as typed.
    void SetRainbowScale();
    // The list's checks into bit 0 of each unit's coverage option value.
    void commitListChecks();

    QComboBox* Combo1 = nullptr;              // "Mobile unit"
    QComboBox* Combo2 = nullptr;              // "In network"
    QComboBox* Combo3 = nullptr;              // the current unit's pattern file
    QListWidget* List1 = nullptr;             // fixed units, item i-1 = unit i
    QGroupBox* Frame4 = nullptr;              // unit panel, titled with the unit's name
    QGroupBox* Frame5 = nullptr;              // "Antenna pattern"
    QLineEdit* Text1From = nullptr;           // "From ( >= )"
    QLineEdit* Text1To = nullptr;             // "To ( < )"
    QLineEdit* Text2 = nullptr;               // "Draw size (pixels)"
    QLineEdit* Text3 = nullptr;               // "Azimuth"
    QLineEdit* Text4 = nullptr;               // "Antenna height (m)"
    QLineEdit* Text5 = nullptr;               // maximum range, km
    QLineEdit* Text6 = nullptr;               // "Elevation angle"
    QLineEdit* Text7 = nullptr;               // "Minimum S/I (dB)"
    QLabel* Label1 = nullptr;                 // "Azimuth"
    QLabel* Label4 = nullptr;                 // "Elevation angle"
    QLabel* Label5 = nullptr;                 // "To ( < )"
    QLabel* Label8 = nullptr;                 // "Minimum S/I (dB)"
    QLabel* Label11 = nullptr;                // "From ( >= )"
    QCheckBox* Check1 = nullptr;              // "Rainbow"
    QCheckBox* Check2 = nullptr;              // "Save raster data to file (TXT)"
    QCheckBox* Check3 = nullptr;              // "Draw pattern"
    QCheckBox* Check4 = nullptr;              // frames
    QCheckBox* Check5 = nullptr;              // "Save also units not selected"
    QCheckBox* Check6 = nullptr;              // "Draw background"
    QCheckBox* Check7 = nullptr;              // "Small"
    QCheckBox* Check8 = nullptr;              // "Use network antenna settings"
    QCheckBox* Check9 = nullptr;              // "Maximum range (km)"
    QCheckBox* Check10 = nullptr;             // "Solid"
    QCheckBox* Check11 = nullptr;             // "Complete.wav"
    QCheckBox* Check12 = nullptr;             // "Best unit"
    QCheckBox* Check13 = nullptr;             // the upper bound applies
    QPushButton* Check14 = nullptr;           // amplitude sum (a push-like box with an icon)
    QCheckBox* Check15 = nullptr;             // "Save raster data to file (SIG)"
    QCheckBox* Check16 = nullptr;             // "Network style"
    QCheckBox* Check17 = nullptr;             // "PNG"
    QPushButton* Command1 = nullptr;          // "Color"
    QPushButton* Command2 = nullptr;          // "Draw"
    QPushButton* Command3 = nullptr;          // "Cancel"
    QPushButton* Command4 = nullptr;          // "Load settings"
    QPushButton* Command5 = nullptr;          // "Save settings"
    QPushButton* Command6 = nullptr;          // "View pattern"
    QPushButton* Command7 = nullptr;          // "Load data"
    QPushButton* Command8 = nullptr;          // "Preview"
    QPushButton* Command9 = nullptr;          // "Backcolor"
    QFrame* Shape1 = nullptr;                 // plot colour swatch
    QFrame* Shape2 = nullptr;                 // back colour swatch
    std::array<QRadioButton*, 4> Option1{};   // signal unit
    std::array<QRadioButton*, 2> Option2{};   // "Mobile Rx", "Mobile Tx"
    std::array<QRadioButton*, 2> Option3{};   // "All picture", "Selection"

    // Button handlers, callable from tests as a click would.
    void colorClicked();
    void backcolorClicked();
    void viewPatternClicked();
    void previewClicked();
    void drawClicked();
    void loadDataClicked();
    void loadSettingsClicked();
    void saveSettingsClicked();

protected:
    void done(int result) override;
    // Cancel, Esc and the close box: asked first when anything Cancel
    // throws away was changed.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildUnitFrame();
    QWidget* buildOptionColumn();
    QWidget* buildSignalFrame();
    void connectHandlers();
    void load();
    void unitListClicked();
    void netListClicked();
    void patternClicked();
    void signalUnitClicked(int k);
    void optionBoxClicked(QAbstractButton* box);
    void updateRangeControls();
    void toggleAllChecks();
    int currentUnit() const;   // 1-based; 0 for none
    int chosenNet() const;
    int chosenMobile() const;
    network::UnitExtra* currentExtra();

    // What "Cancel" puts back.
    network::NetUnitTable<float> m_savedHeights;
    std::vector<std::int32_t> m_savedBackColors;
    // What Cancel throws away, as the dialog showed it once opened: the
    // antenna heights, the back colours, the fixed-unit ticks, the mobile
    // and the net.
    struct Shown {
        network::NetUnitTable<float> heights;
        std::vector<std::int32_t> backColors;
        std::vector<bool> ticks;
        int mobile = 0;
        int net = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    Shown m_shown;

    // The option boxes and their bits, in the order of the bit table.
    struct OptionBox {
        QAbstractButton* box;
        std::uint16_t bit;
        bool setWhenChecked;
    };
    std::vector<OptionBox> m_optionBoxes;

    Outcome m_outcome = Outcome::None;
    QString m_dataFile;
    bool m_filling = false;
};

// Tools > Radio coverage > Combined cartesian: on a picture window of type
// 1 or 2, opens the dialog over `owner` and runs what it was closed for.
void OpenCombinedCoverage(QWidget* owner);

} // namespace coverage
