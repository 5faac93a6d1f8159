#pragma once
// The HAAT dialog: centre (a unit or the cursor), antenna height and the
// sampling scheme, with the "USA default" and "Euro default" presets.
// "Compute" saves the scheme, closes the dialog and writes and shows the
// report.
#include "views/HaatReport.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmHaat : public QDialog {
    Q_OBJECT
public:
    explicit frmHaat(QWidget* owner = nullptr);

    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;   // antenna height, m
    QLineEdit* Text2 = nullptr;   // azimuth step, degrees
    QLineEdit* Text3 = nullptr;   // distance step, km
    QLineEdit* Text4 = nullptr;   // points per radial
    QLineEdit* Text5 = nullptr;   // start distance, km
    QPushButton* Command1 = nullptr;   // Compute
    QPushButton* Command2 = nullptr;   // Cancel
    QPushButton* Command3 = nullptr;   // USA default
    QPushButton* Command4 = nullptr;   // Euro default

    // Each scheme box gets its own text trimmed back, all selected.
    void tselect();
    // "Compute": the centre and the kept values, the settings saved, the
    // dialog accepted. The caller writes the report. A cursor centre where
    // no ground is known is refused with a message and the dialog stays.
    views::HaatParameters compute();

    const views::HaatParameters& kept() const { return m_kept; }

private:
    void boxChanged(QLineEdit* box);
    views::HaatParameters m_kept;
};

// Tools > HAAT: the dialog, then the report written and shown; a report that
// cannot be written or shown is named in a message.
void OpenHaat(QWidget* owner);
// Writes the report of `p` and shows it (the part of OpenHaat after the dialog).
void WriteAndShowHaatReport(const views::HaatParameters& p);
