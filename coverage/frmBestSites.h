#pragma once
// "Find best potential sites for centre unit": the centre unit, the targets
// (the members of a net, or the waypoints of a file that the mobile unit
// stands in for), the net, the coverage window in percent, the block size,
// the link direction, all the picture or its selection, frames per target
// and the colours. Draw stores them (link pair, settings, area colour),
// closes and runs the best-site search; "Draw route" draws the waypoint
// file on the picture and comes back.
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class RangeBoxPair;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace coverage {

class frmBestSites : public QDialog {
    Q_OBJECT
public:
    // exec()'s answer when "Draw route" was clicked: the opener draws the
    // route and shows the dialog again.
    static constexpr int DrawRouteResult = 2;

    explicit frmBestSites(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed: the best-site search with
    // the dialog's choices, unless a caller (a test) sets another.
    std::function<void(const QString& source, float minPercent, float maxPercent, bool frames, bool fileElevation)>
        runSearch;

    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> Option1{};   // within a network, with waypoints
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    std::array<QComboBox*, 2> Combo2{};       // centre, mobile
    QLabel* Label6 = nullptr;
    QComboBox* Combo3 = nullptr;              // net
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;               // minimum coverage
    QLabel* Label7 = nullptr;
    QLineEdit* Text4 = nullptr;               // maximum coverage
    QPushButton* Command2 = nullptr;          // result scale colours
    QLabel* Label2 = nullptr;
    QLineEdit* Text3 = nullptr;               // draw size
    QPushButton* Command5 = nullptr;          // frame colour
    QFrame* Shape1 = nullptr;                 // shows the frame colour
    QGroupBox* Frame6 = nullptr;
    std::array<QRadioButton*, 3> Option2{};   // centre Tx, centre Rx, worst case
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 2> Option3{};   // all picture, selection
    QCheckBox* Check1 = nullptr;              // frames
    QCheckBox* Check6 = nullptr;              // complete.wav
    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check2 = nullptr;              // file elevations
    QPushButton* Command6 = nullptr;          // draw route
    QPushButton* Command1 = nullptr;          // browse
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;               // waypoint file
    QPushButton* Command3 = nullptr;          // Draw
    QPushButton* Command4 = nullptr;          // Cancel

    // The dialog's variables.
    int CentreChoice = 0;
    int MobileChoice = 0;
    std::vector<int> NetChoiceList;   // net of each entry of Combo3 (0 for "No net")
    QString RouteFilePath;
    float MinCoverage = 90;
    float MaxCoverage = 100;
    RangeBoxPair* m_coverageBoxes = nullptr;   // Text2 and Text4
    int ElevationChoice = 0;
    int FramesChoice = 0;
    int WaypointChoice = 0;

    std::int32_t frameColour() const { return m_frameColour; }
    void setFrameColour(std::int32_t colour);

    void rebuildNetList();
    void browse();
    void chooseScaleColours();
    void draw();
    void drawRoute();
    // What a Draw would miss: "" when the choice is complete.
    QString missingChoice() const;

private:
    void showMode();
    void fileChanged();
    std::int32_t m_frameColour = 0xFFFFFF;
};

// Draws the waypoint file as an object file on CurrentPicture, as task 1,
// with the keep question.
void DrawWaypointRoute(const QString& path);

// Runs the dialog modally until it closes, drawing the route and showing it
// again (modal) each time "Draw route" is clicked. Returns exec()'s last
// answer.
int RunBestSitesDialog(frmBestSites& dialog);

// Tools > Radio coverage > Find best sites: over the active picture window
// when it is geo-referenced (Pictype 1 or 2), which becomes CurrentPicture;
// nothing otherwise.
void OpenBestSites(QWidget* owner);

} // namespace coverage
