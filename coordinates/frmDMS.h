#pragma once
// frmDMS ("Coordinates"): one position typed in any of three notations at
// once: degrees, minutes and seconds with hemisphere buttons, decimal
// degrees, and a grid reference in the selected second coordinate system.
// Whatever is typed in one notation is converted at once and shown in the
// other two; the notation being typed in is never rewritten by its own
// reading.
//
// Use: put the position into the centre of the pending map header
// (terrain::state().pendingMapHeader.lon and .lat), run the dialog modally,
// then test TaskCode: 1 means OK and the position is back in the pending
// centre; set TaskCode to 0 again.
#include "coordinates/GeoPoint.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class frmDMS : public QDialog {
    Q_OBJECT
public:
    // Edits the position held in lon_deg and lat_deg: they are read when the
    // dialog opens and written when the user confirms.
    frmDMS(float& lon_deg, float& lat_deg, QWidget* parent = nullptr);

    // Fill one notation from the working position.
    void UpdateDms();
    void UpdateDec();
    void UpdateQra();
    // Read one notation into the working position and refresh the other two.
    void EnterDms();
    void EnterDec();
    void EnterQra();

    GeoPoint workingPosition() const { return m_working; }
    // The user confirmed with OK: the position was written back.
    bool confirmed() const { return m_confirmed; }

    // Longitude degrees, minutes, seconds (0..2); latitude (3..5).
    std::array<QLineEdit*, 6> Text1{};
    QLineEdit* Text2 = nullptr;               // grid reference
    std::array<QLineEdit*, 2> Text3{};        // decimal longitude (0), latitude (1)
    QPushButton* Command1 = nullptr;          // longitude hemisphere, E or W
    QPushButton* Command2 = nullptr;          // latitude hemisphere, N or S
    QPushButton* Command3 = nullptr;          // OK
    QPushButton* Command4 = nullptr;          // Cancel
    QLabel* Label9 = nullptr;                 // name of the selected grid system

private:
    void toggleHemisphere(QPushButton* button, int first, int second);
    void accepted();

    float& m_lon_deg;
    float& m_lat_deg;
    GeoPoint m_working;
    bool m_guard = false;   // set while the dialog writes its own boxes
    bool m_confirmed = false;
};
