#pragma once
// frmRoute ("Route radio coverage"): the signal between a fixed centre unit
// and a mobile unit travelling along a route file.
//
// Options view: the units and a net they share, the link direction, the
// centre's antenna pattern, the route file, the maximum step and the display
// choices; "Draw" runs the route job (ProcessJob). Result view: a read-out
// strip of the selected point, the strip chart of the relative level with
// its cursor line, and the profile of the selected point; the route is drawn
// in colour on the current map picture.
//
// The window runs on the program's one thread; a small window state keeps
// its handlers from running into each other: 0 idle, 1 a read-out runs,
// 2 closing. A close request while the job runs only stops the job; the
// window closes once the job has returned.
#include "coverage/RouteDrawing.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class OverlayLine;
class PictureBox;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class frmPic;

namespace coverage {

class frmRoute : public QDialog {
    Q_OBJECT
public:
    explicit frmRoute(QWidget* parent = nullptr);
    ~frmRoute() override;

    enum WindowState { Idle = 0, ReadingOut = 1, Closing = 2 };
    int windowState() const { return m_state; }

    // The route job: computes (and, with a path, writes the data file),
    // draws and shows the results.
    void ProcessJob(const QString& dataFile);
    // Chart and map from the last results.
    void drawRoute();
    // The profile strip of the point the cursor line marks.
    void DrawP();

    // Handlers, by the control and event they serve.
    void chartMouseDown(int button, int shift, double x);   // x in chart units
    void centreChart();
    void swap();
    void radioLink();
    void copyChart();
    void saveData();
    void showOptions();
    void stop();
    void keyDown(int keyCode, int shift);
    void browse();
    void viewPattern();

    // The selected point (1-based) and the chart's scale.
    int selectedIndex() const;
    double cursorX() const;
    const RouteChartScale& chartScale() const { return m_chartScale; }
    // The eight read-out texts as last printed; the last one's colour.
    const std::array<QString, 8>& readoutTexts() const { return m_readout; }
    bool readoutRelativeRed() const { return m_readoutRed; }
    const std::vector<std::int16_t>& netMap() const { return m_netMap; }

    // How the radio link window is shown for Radio Link: modally over this
    // window, returning when it closes (tests may replace it).
    static std::function<void(QWidget* owner)>& radioLinkShower();

    // Options view.
    QGroupBox* Frame1 = nullptr;
    std::array<QComboBox*, 2> Combo2{};       // centre, mobile
    QComboBox* Combo3 = nullptr;              // common nets
    std::array<QRadioButton*, 3> Option2{};   // link direction
    QCheckBox* Check8 = nullptr;              // "Use network antenna settings"
    QComboBox* Combo1 = nullptr;              // pattern files
    QLabel* LabelAzimuth = nullptr;
    QLineEdit* Text4 = nullptr;               // azimuth
    QLabel* LabelElevation = nullptr;
    QLineEdit* Text3 = nullptr;               // elevation angle
    QPushButton* Command5 = nullptr;          // "View pattern"
    QCheckBox* Check4 = nullptr;              // "Draw pattern"
    QLineEdit* Text1 = nullptr;               // route file
    QPushButton* Command2 = nullptr;          // "Browse..."
    QLineEdit* Text2 = nullptr;               // maximum step
    QCheckBox* Check1 = nullptr;              // "Use elevation in file"
    QCheckBox* Check2 = nullptr;              // "Black outline"
    QCheckBox* Check3 = nullptr;              // "Show waypoints"
    QCheckBox* Check5 = nullptr;              // "Show elevation"
    QCheckBox* Check6 = nullptr;              // "Complete.wav"
    QPushButton* Command1 = nullptr;          // "Draw"
    QPushButton* Command3 = nullptr;          // "Cancel"

    // Result view.
    PictureBox* Picture2 = nullptr;           // read-out strip
    QWidget* ChartFrame = nullptr;            // clips the chart when it is wider
    PictureBox* Picture1 = nullptr;           // strip chart
    OverlayLine* Line1 = nullptr;             // cursor of the selected point
    QScrollBar* HScroll1 = nullptr;
    PictureBox* Picture3 = nullptr;           // profile strip

    // Menus.
    QMenu* mnuEdit = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuOptions = nullptr;
    QAction* mnuSwap = nullptr;
    QAction* mnuLink = nullptr;
    QAction* mnuStop = nullptr;

    // Maximum step as kept from its box, m.
    float maximumStep_m() const { return m_step_m; }
    bool resultsShown() const;
    // The window closed with results shown: the route drawn on the picture
    // is offered for keeping.
    bool offersKeep() const { return m_offersKeep; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void load();
    void fitToContents();
    // The read-out strip's width at which each of its four columns holds
    // the widest texts it shows.
    int ReadoutWidthNeeded() const;
    void unitsChanged();
    void RouteLoadAntennaSettings();
    void patternChosen();
    void networkAntennaToggled();
    void layOutResults();
    void showReadout(int index);
    void setCursor(double x);
    int innerWidth() const;

    int m_state = Idle;
    bool m_loading = false;
    bool m_jobRunning = false;
    bool m_offersKeep = false;
    bool m_closeAfterJob = false;
    float m_step_m = 100;
    QString m_routeFile;
    std::vector<std::int16_t> m_netMap;
    std::array<QString, 8> m_readout;
    bool m_readoutRed = false;
    double m_cursorX = 0;
    bool m_scrollFocus = false;
    QPointer<frmPic> m_picture;
    RouteChartScale m_chartScale;
};

// Tools > Radio coverage > Route: over a map or calibrated picture, opens
// the window modally, then asks whether to keep the route in the picture.
void OpenRouteCoverage(QWidget* owner);
// Whether the active window is a picture the route and fox-hunt windows
// can draw on (a north-up map or a calibrated picture).
bool ActiveMapPictureForRoute();

} // namespace coverage
