#pragma once
// "Export path profile": how many records the export of the radio link
// window writes (the profile's own points or a resampled count of 3..2000)
// and where the file goes (the path viewer, a text editor, a globe viewer).
// The record count lives in programSettings().link.ExportRecordCount for the
// run; the destination in the setting pflExport.
#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmExport : public QDialog {
    Q_OBJECT
public:
    // Destinations, as destination() gives them after OK.
    enum Destination { kCancelled = 0, kPathViewer = 1, kTextEditor = 2, kGlobeViewer = 3 };

    // `profilePoints`: the points of the current profile (intervals + 1).
    frmExport(QWidget* owner, int profilePoints);

    // What OK chose; kCancelled after Esc or the close box.
    int destination() const { return m_destination; }

    // The record count OK stores for a text in "Nb of records": its leading
    // number (with "."), within 3..2000, rounded half to even.
    static std::optional<std::int16_t> RecordCountFromText(const QString& text);

    QGroupBox* Frame2 = nullptr;                 // "Resolution"
    std::array<QRadioButton*, 2> Option2{};      // Original, Custom
    QLabel* Label1 = nullptr;                    // "Nb of records"
    QLineEdit* Text1 = nullptr;
    QGroupBox* Frame1 = nullptr;                 // "Destination"
    std::array<QRadioButton*, 3> Option1{};      // VlPath, Notepad, Google Earth
    QPushButton* Command1 = nullptr;             // OK

    void Option1_Click(int i);
    void Option2_Click();
    void Command1_Click();

private:
    int m_chosen = kPathViewer;
    int m_destination = kCancelled;
};

// The name an export proposes: beside the coverage file `coverageFile`,
// "profile" and the first number N for which no "profileN.*" exists there,
// with ".txt"; without a coverage file the setting "profile" (default the
// program folder's profile.txt). The caller puts its own extension on it.
QString ProposedExportName(const QString& coverageFile);
