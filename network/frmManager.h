#pragma once
// "Network manager": the associations inside the network (for a net its
// units and their systems, for a unit its nets and systems, for a system the
// units that use it and where), and the enlargement of the network tables
// that keeps their contents ("Increase size and preserve data").
#include "network/NetworkManager.h"

#include <QDialog>

#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace network {

// What the enlargement needs of the windows above the network.
struct ManagerHooks {
    // Offers to save the network and the unsaved pictures before the
    // pictures close; false when the user cancelled.
    std::function<bool()> saveBeforeClosingPictures;
    // Closes the windows that hold table indices (elevation grid, radio
    // link, map properties, custom picture, channel monitor, object editor)
    // and every picture window, the world map included.
    std::function<void()> closeIndexWindowsAndPictures;
};
ManagerHooks& managerHooks();

// Shows the manager modally over `parent`.
void ShowNetworkManager(QWidget* parent);

} // namespace network

// The arrow between the two association lists.
class ManagerArrow;

class frmManager : public QDialog {
    Q_OBJECT
public:
    explicit frmManager(QWidget* parent = nullptr);

    // 0 hides the arrow, 1 points it from List1 toward List2, 2 back.
    void dArrow(int mode);
    int arrowMode() const;

    // The click of Apply.
    void GrowNetworkTables();

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    std::array<QRadioButton*, 3> Option1{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command1 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QListWidget* List3 = nullptr;

    network::SortMode SortMode = network::SortMode::Network;
    std::array<int, 3> LastSelection{};
    int RequestedNetCount = 0;
    int RequestedUnitCount = 0;
    int RequestedSystemCount = 0;

private:
    void onOption(int k);
    void onList3();
    void onList(bool fromList1);
    void onSizeChanged();

    network::Associations m_associations;
    bool SyncBusy = false;
    ManagerArrow* m_arrow = nullptr;
};
