#pragma once
// frmReport ("Performance report"): the network report of one net drawn in
// colour below the controls, the net chosen from a list and the quality
// option ("Direct paths only (dB)" or "With rebroadcast"). "Print" prints the
// report of every net on the current printer, "File" writes it to report.txt
// in the program folder and opens that in the desktop's text editor. Esc
// closes the window.
//
// Opened modally over the main window by Tools > Network report
// (ShowNetworkReport), which computes the link matrix of every net first.
#include "link/NetworkReport.h"

#include <QDialog>
#include <QFont>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;

class frmReport : public QDialog {
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);

    radiolink::ReportQuality quality() const { return m_quality; }
    // The report drawn below the controls.
    const radiolink::NetworkReport& shownReport() const { return m_shown; }

    // The report of every net on the printer; false (and a message naming
    // the printer) when it could not be printed.
    bool printTo(QPrinter& printer);
    // The report of every net into report.txt, then opened in the text
    // editor; false (and a message naming report.txt) when it could not be
    // written, and then nothing is opened.
    bool writeFile();

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;                   // "Net"
    QComboBox* Combo1 = nullptr;                // the net names
    std::array<QRadioButton*, 2> Option1{};     // direct paths (0), with rebroadcast (1)
    QPushButton* Command1 = nullptr;            // Print
    QPushButton* Command2 = nullptr;            // File
    // The report below the controls; it scrolls when a wide net's columns
    // or a long net's lines pass the window's edges.
    QScrollArea* reportArea = nullptr;
    QWidget* reportView = nullptr;

private:
    void netChosen(int index);
    void qualityChosen(int option);
    void showNet();
    radiolink::NetworkReport wholeReport(radiolink::ReportDestination destination) const;

    radiolink::ReportQuality m_quality = radiolink::ReportQuality::WithRebroadcast;
    radiolink::NetworkReport m_shown;
};

// The font of the printed report: "Courier New" at 12 points, or the
// system's fixed-pitch font where that is missing.
QFont ReportPrinterFont();

// Prints the report's lines in ReportPrinterFont, a column one character
// wide, pages following as they fill. False with the reason in *error when
// the printer could not start or finish the document.
bool PrintNetworkReportLines(const radiolink::NetworkReport& report, QPrinter& printer, QString* error);

// Tools > Network report: the link matrix of every net, then the report
// window; the matrix is freed when the window closes.
void ShowNetworkReport(QWidget* owner);
