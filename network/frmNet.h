#pragma once
// frmNet ("Networks properties"): the nets, memberships, radio systems and
// link style of the network. Edits go into the network tables at once; a
// snapshot taken at opening is written back by Cancel, and the Style page is
// stored by OK only.
//
// The pages live in their own files: frmNetParameters.cpp (Parameters,
// Topology and Style), frmNetMembership.cpp and frmNetSystems.cpp; this file
// holds the frame, the nets list and the window's own commands.
#include "network/NetWindowValues.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class frmNet : public QDialog {
    Q_OBJECT
public:
    enum Page { kParameters = 0, kTopology = 1, kMembership = 2, kSystems = 3, kStyle = 4, kPages = 5 };

    explicit frmNet(QWidget* parent = nullptr);

    // Shows CurrentNet on the pages.
    void updatefields();
    // Stores the member's system and shows its height and direction controls.
    void updateheight();
    // Chooses radio-system library n (0..99).
    void SetRadioSysDat(int n);
    // Shows the unit of List2's entry in the member panel, applying its tick.
    void UpdateMemberPanel(int entry);
    // Page buttons.
    void switchPage(int index);

    const network::NetWindowSnapshot& snapshot() const { return m_snapshot; }
    bool SystemBoxesBusy() const { return m_systemBoxesBusy; }

    // Frame.
    QLabel* Label13 = nullptr;
    QListWidget* List1 = nullptr;   // nets
    QWidget* leftColumn = nullptr;   // the lists and their captions
    QLabel* Label12 = nullptr;
    QListWidget* List5 = nullptr;   // systems
    QPushButton* Command2 = nullptr;   // Default parameters
    QPushButton* Command5 = nullptr;   // Copy Net
    QPushButton* Command6 = nullptr;   // Paste Net
    QPushButton* Command3 = nullptr;   // Cancel
    QPushButton* Command1 = nullptr;   // OK
    std::array<QPushButton*, kPages> Command4{};
    QStackedWidget* Shape1 = nullptr;
    std::array<QWidget*, kPages> tabframe{};

    // Parameters.
    QLineEdit* Text1 = nullptr;   // name
    QLineEdit* Text2 = nullptr;   // minimum frequency
    QLineEdit* Text3 = nullptr;   // maximum frequency
    std::array<QRadioButton*, 2> Option1{};   // polarization
    std::array<QRadioButton*, 4> Option2{};   // mode of variability
    QLineEdit* Text4 = nullptr;   // % of time
    QLineEdit* Text5 = nullptr;   // % of locations
    QLineEdit* Text6 = nullptr;   // % of situations
    QLineEdit* Text7 = nullptr;   // refractivity
    QLineEdit* Text8 = nullptr;   // conductivity
    QLineEdit* Text9 = nullptr;   // permittivity
    std::array<QRadioButton*, 8> Option3{};   // climate 1..7 (entry 0 unused)
    QGroupBox* Frame7 = nullptr;  // additional loss
    QLineEdit* Text20 = nullptr;
    std::array<QRadioButton*, 3> Option7{};   // 1 City, 2 Forest (entry 0 unused)

    // Topology.
    QCheckBox* Check1 = nullptr;  // visible
    std::array<QRadioButton*, 3> Option4{};
    QLabel* Label14 = nullptr;
    QLineEdit* Text11 = nullptr;  // maximum rebroadcasts
    QCheckBox* Check2 = nullptr;  // set all others as slave
    QCheckBox* Check6 = nullptr;  // slaves aim at a master

    // Membership.
    QLabel* Label7 = nullptr;
    QListWidget* List2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* Combo2 = nullptr;  // role
    QComboBox* Combo3 = nullptr;  // system
    std::array<QRadioButton*, 2> Option5{};   // System, Other
    QLabel* Label20 = nullptr;
    QLineEdit* Text17 = nullptr;  // height override
    QComboBox* Combo5 = nullptr;  // Fixed or aimed at unit n
    QLabel* Label30 = nullptr;
    QLineEdit* Text24 = nullptr;  // azimuth
    QLabel* Label34 = nullptr;
    QLineEdit* Text25 = nullptr;  // elevation
    QPushButton* Command10 = nullptr;   // View pattern

    // Systems.
    QLineEdit* Text10 = nullptr;  // name
    QLineEdit* Text12 = nullptr;  // W
    QLineEdit* Text21 = nullptr;  // dBm
    QLabel* Label18 = nullptr;
    QLineEdit* Text13 = nullptr;  // microvolts
    QLineEdit* Text22 = nullptr;  // dBm
    QLineEdit* Text14 = nullptr;  // line loss
    QLineEdit* Text15 = nullptr;  // dBi
    QLineEdit* Text23 = nullptr;  // dBd
    QComboBox* Combo4 = nullptr;  // antenna type
    QPushButton* Command9 = nullptr;    // View
    QLineEdit* Text16 = nullptr;  // antenna height
    QLineEdit* Text19 = nullptr;  // additional cable loss
    QComboBox* Combo6 = nullptr;  // library number
    QComboBox* Combo1 = nullptr;  // library systems
    QPushButton* Command7 = nullptr;    // Add to radiosys.dat
    QPushButton* Command8 = nullptr;    // Remove from radiosys.dat

    // Style.
    QCheckBox* Check5 = nullptr;  // two rays
    std::array<QRadioButton*, 2> Option6{};
    std::array<QCheckBox*, 4> Check3{};   // 1 red, 2 yellow, 3 green (entry 0 unused)
    std::array<QLineEdit*, 3> Text18{};   // 1 yellow, 2 green (entry 0 unused)
    QCheckBox* Check4 = nullptr;  // dark background
    QLabel* Label21 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (one function per page).
    QWidget* buildParametersPage();
    QWidget* buildTopologyPage();
    QWidget* buildMembershipPage();
    QWidget* buildSystemsPage();
    QWidget* buildStylePage();
    void open();

    // Frame commands.
    void chooseNet(int row);
    void acceptWindow();
    void cancelWindow();
    void defaultParameters();
    void copyNet();
    void pasteNet();
    void tickAllMembers();
    void saveOnClosing();
    bool netsListShown() const;

    // Parameters and Topology.
    network::NetRecord* net();
    void onNameText();
    void onFrequencyText(QLineEdit* box, float network::NetRecord::*field);
    void onNetFloatText(QLineEdit* box, const network::BoxRange& range, float network::NetRecord::*field);
    void onPolarization(int index);
    void onVariability(int index);
    void onClimate(int index);
    void onAdditionalLossText();
    void onLossKind(int index);
    void onVisible(bool ticked);
    void onTopology(int index);
    void onRebroadcastsText();
    void fillStylePage();
    void storeStylePage();
    network::NetworkStyle styleOfStylePage() const;
    bool changesMade() const;

    // Membership.
    int memberUnit() const;
    void onMemberTick(QListWidgetItem* item);
    void onRole(int entry);
    void onHeightOption(int index);
    void onHeightText();
    void onDirection(int entry);
    void onDirectionText(QLineEdit* box, const network::BoxRange& range, bool azimuth);
    void viewMemberPattern();

    // Systems.
    network::SystemRecord* shownSystem();
    void showSystem(int row);
    void onSystemName();
    void onPowerWatts();
    void onPowerDbm();
    void onThresholdMicrovolts();
    void onThresholdDbm();
    void onGainDbi();
    void onGainDbd();
    void onLineLoss();
    void onSystemHeight();
    void onCableLoss();
    void onAntennaType(int entry);
    void viewSystemPattern();
    void loadLibrarySystem(int entry);
    void addToLibrary();
    void removeFromLibrary();
    QString libraryPath() const;

    // Showing a net, a member or a system fills boxes whose handlers store
    // what they show (a value clamped into the box's range, or the box's
    // last number for a text that is none): while something is only shown,
    // what the handlers stored is put back when the showing ends, so that
    // looking changes nothing. Nested showings put back once, at the end of
    // the outermost.
    struct Look {
        explicit Look(frmNet& window) : w(window) { w.beginLook(); }
        ~Look() { w.endLook(); }
        Look(const Look&) = delete;
        Look& operator=(const Look&) = delete;
        frmNet& w;
    };
    void beginLook();
    void endLook();
    int m_looking = 0;
    network::NetWindowSnapshot m_beforeLook;

    network::NetWindowSnapshot m_snapshot;
    // The tables and the Style page as the window showed them once opened
    // (names trimmed, values clamped): Cancel asks before throwing away
    // anything changed since.
    network::NetWindowSnapshot m_shown;
    network::NetworkStyle m_shownStyle;
    bool m_closed = false;
    bool m_tickingAll = false;   // Ctrl+A is ticking every entry
    bool m_showingSystem = false;       // a system is being shown, not typed
    bool m_showingNet = false;          // a net is being shown, not typed
    bool m_fillingMembers = false;      // the member ticks are being set, not clicked
    bool m_systemBoxesBusy = false;     // SystemBoxesBusy
    std::array<QString, 2> m_libraryCaptions;   // LibraryButtonCaptions
    QString m_libraryFileName;                   // LibraryFileName
};

// Shows the networks window modally over the owner.
void ShowNetworksWindow(QWidget* owner);
