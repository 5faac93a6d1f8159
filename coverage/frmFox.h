#pragma once
// frmFox ("Fox hunt"): up to six bearings taken at units of the network,
// each drawn on the current map picture as a tinted wedge (FoxHunt.h).
// The rows of the last Draw come back at the next opening in the same run.
#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace coverage {

class frmFox : public QDialog {
    Q_OBJECT
public:
    explicit frmFox(QWidget* parent = nullptr);

    // Draws the enabled rows on CurrentPicture; nothing while a task runs.
    void draw();
    bool drawn() const { return m_drawn; }

    // Row i (0..5): From, Bearing, Width, Max. distance, Enabled.
    std::array<QComboBox*, 6> Combo1{};
    std::array<QLineEdit*, 6> Text1{};
    std::array<QLineEdit*, 6> Text2{};
    std::array<QLineEdit*, 6> Text3{};
    std::array<QCheckBox*, 6> Check1{};
    QLabel* LabelBearing = nullptr;
    QLabel* LabelWidth = nullptr;
    QPushButton* Command1 = nullptr;   // "Draw"
    QPushButton* Command2 = nullptr;   // "Cancel"

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void load();
    bool m_drawn = false;
};

// Tools > Fox hunt: over a map or calibrated picture, opens the window
// modally, then asks whether to keep the bearings in the picture.
void OpenFoxHunt(QWidget* owner);

} // namespace coverage
