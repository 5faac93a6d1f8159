#pragma once
// frmPrint ("Printer selection"): prints the picture of one picture window on
// one page. The user picks the printer, sees a small preview, and edits or
// switches off the two caption lines printed under the picture; whether each
// line is printed is kept (PrintL1, PrintL2) however the dialog closes.
#include "platform/PrintQueue.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class PictureBox;
class frmPic;

namespace pictures {

class frmPrint : public QDialog {
    Q_OBJECT
public:
    frmPrint(frmPic* picture, QWidget* owner);

    // False when no printer is installed: the user was told and the dialog
    // is closing.
    bool hasPrinters() const { return m_hasPrinters; }

    QComboBox* Combo1 = nullptr;      // printers
    PictureBox* Picture1 = nullptr;   // preview
    QCheckBox* Check1 = nullptr;
    QLineEdit* Text1 = nullptr;       // caption line 1
    QCheckBox* Check2 = nullptr;
    QLineEdit* Text2 = nullptr;       // caption line 2
    QPushButton* Command1 = nullptr;  // Print
    QPushButton* Command2 = nullptr;  // Cancel

    void Command1_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void sizePreview();
    void drawPreview();

    QPointer<frmPic> m_picture;
    double m_aspect = 1;
    bool m_hasPrinters = false;
    bool m_previewDrawn = false;
    bool m_settingsWritten = false;
};

// The status line (and for a page not printed, a message naming the
// printer) once a print job ended.
void ReportPrintEnd(const QString& printerName, const platform::PrintJobEnd& end);

// File > Print: the print dialog for the picture window `active`, modal over
// `owner`. Nothing when `active` is no picture window.
void ShowPrintDialog(QWidget* active, QWidget* owner);

} // namespace pictures
