#pragma once
// Options > Elevation data ("Data options"): where profiles take their
// elevations (the map in memory or the elevation files directly), the five
// elevation layers with their folders and the fill elevation, the longest
// profile handed to the propagation model, the land-cover file, and the
// clutter height and density of each land-cover class with the override
// file landheight.dat. It also times the propagation model on this computer.
#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace radiolink {

inline constexpr int kDataLayerRows = 5;
inline constexpr int kClutterRows = 14;   // the named land-cover classes 0..13

class frmData : public QDialog {
    Q_OBJECT
public:
    explicit frmData(QWidget* owner = nullptr);

    // Fills the class rows from the clutter table.
    void updatelh();

    // The buttons' work once a file is chosen (the buttons ask for it).
    // Load: the file becomes LandHeightFile and the table is the built-in
    // values and then the file's. False (nothing changed) when it does not
    // exist.
    bool loadHeights(const QString& path);
    // Save: every row is checked first; a box that is not a number is named
    // in *error and nothing is written. Then the file is written through a
    // temporary file and becomes LandHeightFile.
    bool saveHeights(const QString& path, QString* error = nullptr);

    // The timing report of the propagation model (the Performance test's
    // text); empty when a task runs or the model cannot be called.
    static QString PerformanceReport(double budget_s = 10.0);

    // Controls, named as the window has always named them.
    std::array<QPushButton*, 2> Command5{};       // panel buttons
    QPushButton* Command1 = nullptr;              // OK
    QPushButton* Command2 = nullptr;              // Cancel
    std::array<QGroupBox*, 2> Frame4{};           // the two panels
    std::array<QRadioButton*, 2> Option1{};       // map in memory / files directly
    QGroupBox* Frame2 = nullptr;                  // layer rules
    std::array<QComboBox*, kDataLayerRows> Combo1{};
    std::array<QLineEdit*, kDataLayerRows> Text7{};
    std::array<QPushButton*, kDataLayerRows> Command7{};
    QCheckBox* Check1 = nullptr;                  // skip links without data
    QLineEdit* Text8 = nullptr;                   // fill elevation
    QLineEdit* Text3 = nullptr;                   // profile records
    QPushButton* Command3 = nullptr;              // Performance test
    QCheckBox* Check2 = nullptr;                  // include land cover
    std::array<QLabel*, kClutterRows> Label1{};
    std::array<QLineEdit*, kClutterRows> Text1{}; // heights
    std::array<QLineEdit*, kClutterRows> Text2{}; // densities, %
    QPushButton* Command6 = nullptr;              // Default
    QPushButton* Command8 = nullptr;              // Load
    QPushButton* Command9 = nullptr;              // Save
    std::array<QRadioButton*, 2> Option2{};       // LCV / IMG
    QLineEdit* Text24 = nullptr;                  // land-cover file
    QPushButton* Command4 = nullptr;              // Browse

    // Which panel is shown (kept for the next opening during the run).
    int shownPanel() const;
    void showPanel(int index);

    // The land-cover file when the dialog opened (the command refreshes the
    // land-cover grid when OK changed it).
    QString landCoverFileAtOpen() const { return m_landCoverFileAtOpen; }

private:
    QStackedWidget* m_panels = nullptr;   // holds Frame4, one panel shown
    void buildControls();
    void load();
    void accept() override;
    void browseLayer(int i);
    void browseLandCover();
    void chooseLandCoverKind(int kind);
    void defaults();
    void runPerformanceTest();

    QString m_tileChoice;   // LandcoverLCV
    QString m_gridChoice;   // LandcoverIMG
    QString m_landCoverFileAtOpen;
};

// Opens the dialog modally; afterwards refreshes the land-cover grid (forced
// when the land-cover file changed).
void ShowDataOptions(QWidget* owner);

} // namespace radiolink
