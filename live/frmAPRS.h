#pragma once
// "APRS options": the link on or off, path drawing, the peer (with the five
// last used), "Record all", the map filter, the units stations may take,
// the stations heard, copying a station into a unit, Clear, and the replay
// of a record file (Read).
#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace live {

struct AprsPeer {
    QString host;
    int port = 0;
};

// The map range filter of the current map: "r/lat/lon/km".
QString AprsRangeFilter(float lat_deg, float lon_deg, float size_km);

class frmAPRS : public QDialog {
    Q_OBJECT
public:
    explicit frmAPRS(QWidget* parent = nullptr);

    // Both lists and the count again.
    void update();
    void LoadAprsHosts();

    void onApply();
    void onClear();
    void onCopyStation();
    // Asks for the record file and replays it (the dialog closes first).
    void onRead();
    // The replay of a chosen file, without the file dialog.
    void readLog(const QString& path);

    QCheckBox* Check1 = nullptr;   // Enable APRS
    QCheckBox* Check2 = nullptr;   // map filter
    QCheckBox* Check3 = nullptr;   // Record all
    QCheckBox* Check4 = nullptr;   // o-o-o
    QComboBox* Combo1 = nullptr;   // peer host
    QLineEdit* Text2 = nullptr;    // peer port
    QPushButton* Command1 = nullptr;   // Apply
    QPushButton* Command2 = nullptr;   // ->
    QPushButton* Command3 = nullptr;   // stations heard
    QPushButton* Command4 = nullptr;   // Clear
    QPushButton* Command5 = nullptr;   // Cancel
    QPushButton* Command6 = nullptr;   // Read
    QListWidget* List1 = nullptr;  // calls heard
    QListWidget* List2 = nullptr;  // units
    QLabel* Label5 = nullptr;

    std::array<AprsPeer, 5> peers;
    int firstUnit = 0;             // the chosen first unit

private:
    void enableLinkControls(bool on);
    void onUnitChecked(QListWidgetItem* item);
    void onStationClicked();
    void onHostChosen(int index);
    bool m_checking = false;
};

} // namespace live
