#pragma once
// The map properties dialog: where the user defines the next map (centre,
// north-south size, grid size, the five elevation layers, the fill elevation
// and three options) and starts its extraction. Modeless over the main
// window, one at a time.
#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace terrain {

class frmMapPro : public QDialog {
    Q_OBJECT
public:
    // The open dialog, made (and loaded from the current map) when there is
    // none; `owner` is the main window.
    static frmMapPro* instance(QWidget* owner);
    // The open dialog or nullptr.
    static frmMapPro* current();

    // Copies the pending values into the boxes, then updatesize().
    void updatefields();
    // Recomputes the derived width, the warning, the centre texts, the
    // pending corners and the corner and resolution text.
    void updatesize();

    // Shows history entry `index` (1-based): its centre, grid size and size
    // in the boxes, captioned with its number and file name.
    void showHistoryEntry(int index);

    // Writes a centre into the centre boxes (a double click on a picture):
    // the single-precision values as the boxes always show them.
    void takeCentre(float lon_deg, float lat_deg);

    // Controls other windows set by name (the boxes fire their change
    // handlers when written).
    QLineEdit* Text1 = nullptr;   // centre longitude
    QLineEdit* Text2 = nullptr;   // centre latitude
    QLineEdit* Text3 = nullptr;   // width, pixels
    QLineEdit* Text4 = nullptr;   // height, pixels
    QLineEdit* Text5 = nullptr;   // width, km (derived)
    QLineEdit* Text6 = nullptr;   // height, km
    QLineEdit* Text8 = nullptr;   // fill elevation, m
    std::array<QComboBox*, 5> Combo1{};    // layer types, 0 bottom .. 4 top
    std::array<QLineEdit*, 5> Text7{};     // layer folders
    std::array<QPushButton*, 5> Command7{};
    QComboBox* Combo2 = nullptr;  // units
    QCheckBox* Check1 = nullptr;  // adjust units elevation
    QCheckBox* Check2 = nullptr;  // ignore missing files
    QCheckBox* Check3 = nullptr;  // merge pictures
    QCheckBox* Check4 = nullptr;  // force gray scale
    QLabel* Label1 = nullptr;     // centre in degrees, minutes, seconds
    QLabel* Label2 = nullptr;     // centre as a grid reference
    QLabel* Label10 = nullptr;    // corners and resolution
    QLabel* Label14 = nullptr;    // "WARNING > 2000 !"
    QPushButton* Command1 = nullptr;   // World map
    QPushButton* Command2 = nullptr;   // Select a city name
    QPushButton* Command3 = nullptr;   // Use cursor position
    QPushButton* Command4 = nullptr;   // Enter LAT LON or
    QPushButton* Command5 = nullptr;   // Extract
    QPushButton* Command6 = nullptr;   // Cancel

    // The pending grid size, pixels.
    int pendingWidth() const { return m_width; }
    int pendingHeight() const { return m_height; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmMapPro(QWidget* owner);
    void buildControls();
    void load();
    void connectHandlers();
    void onExtract();
    void onCancel();
    void onUnitChosen(int index);
    void onCursorPosition();
    void onSelectCity();
    void onEnterCoordinates();
    void onBrowse(int layer);
    void centreChanged();

    int m_width = 0;
    int m_height = 0;
};

// Map properties (File menu): shows the dialog modeless over the main window.
void ShowMapProperties(QWidget* mainWindow);

// Previous map and Next map show their history entry in the dialog.
void ConnectMapHistoryToDialog(QWidget* mainWindow);

// Closes the dialog when it is open (the main window's menus do this).
void CloseMapProperties();

} // namespace terrain
