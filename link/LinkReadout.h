#pragma once
// The profile cursor read-out of the radio link window: what a receiver
// would meet at one point of the link last drawn (distance, elevation,
// clearance and Fresnel ratio, elevation angle, path loss, received level in
// dBm and microvolts, level over the receiver threshold, field strength),
// the antenna gains of both ends toward that point, both S-meter readings
// and the point's position on the maps.
//
// ComputeReadout works on the link state as the last link drawing left it
// (profile, per-point losses and drawing heights, record, summary) and on
// the network tables; the window shows the result (frmLink).
#include <QString>

#include <array>
#include <cstdint>

namespace radiolink {

// The shift state with Shift alone, and the left button.
inline constexpr std::int16_t kReadoutShiftOnly = 1;
inline constexpr std::int16_t kReadoutLeftButton = 1;

// The profile point a request goes to: with Shift alone the transmitter end
// (left button, point 0) or the receiver end (any other button, point n);
// otherwise x (a position in points) kept within 0..n and rounded, a half to
// the even point. 0 when there is no profile (n < 1).
int ReadoutPoint(std::int16_t button, std::int16_t shift, double x, int intervals);

// Cell colours of the read-out box: the cells alternate like a chess board.
inline constexpr unsigned kReadoutCellEven = 0xA0FFA0;   // RGB(160, 255, 160), column + row even
inline constexpr unsigned kReadoutCellOdd = 0xDCFFA0;    // RGB(220, 255, 160)
inline constexpr int kReadoutColumns = 5;
inline constexpr int kReadoutMaxRows = 3;

// One cell of the box: black text followed by red text (either may be empty).
struct ReadoutCell {
    QString text;
    QString redText;
};

struct ReadoutInput {
    int point = 0;                     // 0..n, as ReadoutPoint gives it
    std::int16_t net = 0;              // the link's net; 0 without one
    std::int16_t txUnit = 0;
    std::int16_t rxUnit = 0;
    double txTop_m = 0;                // antenna tops above sea level of the last drawing
    double rxTop_m = 0;
    float requiredEField_dBuVpm = 0;   // what the receiver needs at its threshold
    std::array<QString, 5> lossParts;  // "Free Space = 100.0 dB", ... of the last link details
    bool useLandCover = false;
};

struct ReadoutResult {
    // 3 when the link has a city or forest loss or land cover is on, else 2.
    int rows = 2;
    std::array<std::array<ReadoutCell, kReadoutColumns>, kReadoutMaxRows> cells;

    // Past the transmitter end of a computed link (the path loss of the
    // point is above 0): the levels below are filled; else the window keeps
    // its antenna-gain labels and S-meters and the status line stays.
    bool levels = false;
    QString txGain_dBi, txGain_dBd;    // system gain + pattern gain toward the point
    QString rxGain_dBi, rxGain_dBd;
    float rxSUnits = 0;                // S-meter readings, receiver and reverse direction
    float txSUnits = 0;
    QString statusText;                // "Rx Relative=..."; empty when no levels

    // The point on the maps: the two units' positions interpolated, the
    // longitudes first brought to the side of the date line the map lies on.
    float lon_deg = 0;
    float lat_deg = 0;
};

ReadoutResult ComputeReadout(const ReadoutInput& in);

// Texts of single values, as the read-out writes them.
// "Clearance=1.23km", "Obstruction=12.00m": no sign, km from 1000 m.
QString ClearanceText(const QString& label, float clearance_m);
// Microvolts: "9999.90" below 10000, "1.23E+4" from there on.
QString MicrovoltValueText(double microvolts);
// "0.00E+0": a mantissa of 1..9.99 with 2 decimals (the user's decimal
// point), "E", the exponent's sign and its digits.
QString ScientificText(double x);

} // namespace radiolink
