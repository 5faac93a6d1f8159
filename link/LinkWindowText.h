#pragma once
// The values of the radio link window as it shows them, and the height
// steps of its buttons and keys: plain functions of numbers, so that the
// window's rules can be checked without a window.
//
// Numbers the window shows "as they are" (a power of 1.5 kW, a threshold of
// 1 microvolt) are rounded half to even at a fixed number of decimals and
// then written in their shortest decimal form with the user's decimal point,
// without group separators: 1500 W reads "1.5 kW", 1000 W reads "1000 W".
#include <QString>

#include <cstdint>
#include <optional>

namespace radiolink {

// x rounded at `decimals` places, a half to the even neighbour.
double RoundHalfEven(double x, int decimals);

// The shortest decimal text of x (up to 15 significant digits) with the
// user's decimal point: 0.61, 1000, -107.
QString ShortNumberText(double x);
// The same for a single-precision value (up to 7 significant digits), so
// that 0.1f reads 0.1.
QString ShortNumberText(float x);

// ---- The transmitter's budget ----

// Tx power: above 1000 W in kW ("1.5 kW"), above 1 mW in W ("1000 W"), 4
// decimals; anything smaller as it is, directly followed by "W" ("0W").
QString TxPowerText(float power_W);
// The same power in dBm, 2 decimals ("40 dBm"); none for a power of 0 or less.
std::optional<QString> TxPowerLevelText(float power_W);

// Effective radiated power: EIRP = P x 10^((G - L) / 10) with G the Tx
// antenna's gain toward the receiver (dBi, pattern included) and L the Tx
// line loss; ERP = EIRP x 0.60976 (the 2.15 dB of a half-wave dipole). Both
// in kW when the EIRP is 1000 W or more, else in W, 2 decimals.
struct RadiatedPowerTexts {
    QString eirp;   // "EIRP=1 kW"
    QString erp;    // "ERP=0.61 kW"
};
std::optional<RadiatedPowerTexts> RadiatedPowerText(float power_W, double gainTowardReceiver_dBi,
                                                    double lineLoss_dB);

// Line loss of one end: the system's loss S (2 decimals), followed by
// " + " or " - " and the part X = unit loss - S (3 decimals) that an antenna
// height override adds or removes, then " dB": "0.5 + 0.25 dB".
QString LineLossText(float systemLoss_dB, float unitLoss_dB);

// ---- The receiver's budget ----

// The receiver threshold in microvolts over 50 ohms, 4 decimals, directly
// followed by the microvolt unit: -107 dBm reads "1µV".
QString ThresholdMicrovoltText(float threshold_dBm);
// The threshold in dBm, 2 decimals: "-107 dBm".
QString ThresholdLevelText(float threshold_dBm);

// Field strength the receiver needs at its threshold, dBµV/m: threshold +
// line loss - antenna gain toward the transmitter (dBi, pattern included)
// + 77.21 + 20 log10(f) (the conversion of a level at an isotropic antenna's
// 50 ohm terminals into field strength).
float RequiredEField_dBuVpm(float threshold_dBm, float lineLoss_dB, double antennaGain_dBi, double frequency_MHz);
// "18.5 dBµV/m", 2 decimals.
QString RequiredEFieldText(float eField_dBuVpm);

// An antenna's gain toward the cursor point: the system's gain plus the
// pattern's, in dBi and (2.15 dB less) in dBd, 1 decimal: "4.2 dBi", "2.1 dBd".
struct AntennaGainTexts {
    QString dBi;
    QString dBd;
};
AntennaGainTexts AntennaGainText(double systemGain_dBi, double patternGain_dB);

// ---- Antenna heights ----

// Limits of an antenna height box, m.
inline constexpr double kMinAntennaHeight_m = 0.5;
inline constexpr double kMaxAntennaHeight_m = 99999;

// The "-" and "+" buttons: the multiple of 0.5 m nearest to v - 0.5 or
// v + 0.5 (a tie to the even multiple), kept within the limits.
double HalfMetreStep_m(double height_m, bool up);

// Page Up and Page Down: the step is 0.1 m with Shift alone, 10 m with Ctrl
// alone, 1 m otherwise (shift state bits: 1 Shift, 2 Ctrl, 4 Alt).
double PageStepSize_m(int shift);
// The multiple of the step nearest to v + step or v - step (a tie to the
// even multiple), kept within the limits.
double PageStep_m(double height_m, double step_m, bool up);

// The antenna height override a typed height leaves in the tables: 0 (the
// system's height applies) when it equals the system's height to 3
// decimals, else the height itself.
float HeightOverride_m(double typedHeight_m, float systemHeight_m);

// The height kept for Undo: the height to 3 decimals.
float UndoHeight_m(double height_m);

} // namespace radiolink
