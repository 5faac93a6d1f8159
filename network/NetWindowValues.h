#pragma once
// The values behind the networks window, without the window: the ranges of
// its boxes, the conversions of its paired boxes, the snapshot that Cancel
// writes back with the net clipboard in its net 0, the membership rules, the
// style page's coding into NetworkStyle and what "View pattern" hands to the
// antenna pattern viewer.
#include "network/NetworkModel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace network {

struct BoxRange {
    double min = 0;
    double max = 0;
};

// Parameters and Topology pages.
inline constexpr BoxRange kFrequencyRange_MHz{0.1, 100000};
inline constexpr BoxRange kFrequencyTrusted_MHz{20, 20000};   // the model's range: outside it the box turns yellow
inline constexpr BoxRange kPercentRange{0.001, 99.999};
inline constexpr BoxRange kRefractivityRange_N{250, 400};
inline constexpr BoxRange kGroundConstantRange{0.0001, 10000};
inline constexpr BoxRange kAdditionalLossRange_pct{0, 100};
inline constexpr BoxRange kRebroadcastRange{0, 20};
// Membership page.
inline constexpr BoxRange kHeightRange_m{0.5, 99999};
inline constexpr BoxRange kAzimuthRange_deg{0, 359.9};
inline constexpr BoxRange kElevationRange_deg{-90, 90};
// Systems page.
inline constexpr BoxRange kTxPowerRange_W{1e-12, 1e6};
inline constexpr BoxRange kThresholdRange_uV{0.0001, 2000};
inline constexpr BoxRange kLineLossRange_dB{0, 500};
inline constexpr BoxRange kAntennaGainRange_dBi{-50, 100};
inline constexpr BoxRange kCableLossRange_dBpm{0, 1000};
// Style page: link thresholds relative to the receiver threshold.
inline constexpr BoxRange kStyleThresholdRange_dB{-49, 49};

inline constexpr int kNameLength = 30;                   // net and system names
inline constexpr int kLossKindHundreds = 100;            // statistics mode = variability + 100 x kind
inline constexpr double kDipoleGain_dBi = 2.15;          // dBd = dBi - 2.15
inline constexpr int kTenthsPerDegree = 10;              // stored azimuths and elevations
inline constexpr int kDirectionLimit = 3600;             // fixed azimuths are below it

// Rounds to `decimals` decimals, halves to the even digit.
double RoundHalfEven(double value, int decimals);

double WattsToDbm(double power_W);
double DbmToWatts(double power_dBm);
double MicrovoltsToDbm(double level_uV);
double DbmToMicrovolts(double level_dBm);

// True while a frequency lies outside the range the model is made for.
bool FrequencyNeedsWarning(double frequency_MHz);

// Numbers shown in the window's boxes: the shortest text that reads back as
// the same single-precision value, in the user's decimal separator.
QString FloatText(float value);
QString DoubleText(double value);

// ---- Snapshot and net clipboard -------------------------------------------

// Copies of every table the window edits. Net 0 of each net table is the
// net clipboard ("Copy Net", "Paste Net"), never a copy of a real net.
struct NetWindowSnapshot {
    Table<NetRecord> nets;
    Table<double> additionalLossPercent;
    NetUnitTable<std::uint8_t> membership;
    NetUnitTable<std::int16_t> systemNumber;
    NetUnitTable<float> antennaHeight_m;
    NetUnitTable<std::int16_t> antennaAzimuth;
    NetUnitTable<std::int16_t> antennaElevation;
    Table<SystemRecord> systems;
    Table<SystemExtra> systemExtras;
};

NetWindowSnapshot TakeNetWindowSnapshot(const NetworkTables& tables);
// Writes every net 1..N and every system back; the clipboard stays out.
void RestoreNetWindowSnapshot(const NetWindowSnapshot& snapshot, NetworkTables& tables);
// True when writing the snapshot back would change the tables: something
// the window edits was changed since the snapshot was taken.
bool DiffersFromSnapshot(const NetWindowSnapshot& snapshot, const NetworkTables& tables);
// The net's record, additional loss and its five values for every unit into
// the clipboard, or back from it. A net outside the tables does nothing.
void CopyNetToClipboard(NetWindowSnapshot& snapshot, const NetworkTables& tables, int net);
void PasteNetFromClipboard(const NetWindowSnapshot& snapshot, NetworkTables& tables, int net);

// ---- Membership -------------------------------------------------------------

// A tick or untick of the unit in the net: a member keeps its role, a role
// beyond the topology's `roleCount` roles becomes 0; an untick keeps the
// role. Returns the role shown. Nothing outside the tables.
int ApplyMemberTick(NetworkTables& tables, int net, int unit, bool ticked, int roleCount);
// The role chosen for the unit: it becomes a member with that role; with
// `setMaster`, a Master of a star net makes every other unit a Slave.
void ChooseMemberRole(NetworkTables& tables, int net, int unit, int role, bool setMaster);

// What the antenna pattern viewer is asked to show.
struct AntennaViewValues {
    QString patternFile;           // "" for the isotropic pattern
    float viewMode = -2;           // -1 free viewer, -2 fixed without cursor, >= 0 cursor azimuth
    float cursorElevation_deg = 0;
    float antennaAzimuth_deg = 0;
    float antennaElevation_deg = 0;
    double antennaGain_dBi = 0;

    bool operator==(const AntennaViewValues&) const = default;
};
inline constexpr float kFreeViewer = -1;
inline constexpr float kFixedWithoutCursor = -2;

// Bearing from unit a to unit b in degrees (negative when none), and the
// elevation angle in the net from a toward b.
struct AimingGeometry {
    std::function<double(int a, int b)> bearing_deg;
    std::function<double(int net, int a, int b)> elevation_deg;
};

// "View pattern" of the Membership page for the unit in the net. A unit
// aimed at a place whose bearing cannot be computed gets the fixed viewer
// without cursor, never the free viewer. Nothing for indexes outside the
// tables.
std::optional<AntennaViewValues> MemberAntennaView(const NetworkTables& tables, int net, int unit,
                                                   const AimingGeometry& geometry);

// ---- Style page ---------------------------------------------------------------

struct StylePageValues {
    double yellow_dB = 0;
    double green_dB = 0;
    bool drawRed = false;      // Check3(1)
    bool drawYellow = false;   // Check3(2)
    bool drawGreen = false;    // Check3(3)
    bool darkBackground = false;
    bool twoRays = true;       // Check5
    int twoRayMode = 0;        // Option6: 0 normal, 1 interference

    bool operator==(const StylePageValues&) const = default;
};
StylePageValues StylePageFromStyle(const NetworkStyle& style);
// OK of the window. A threshold that is no number (nullopt) keeps its
// threshold from `previous`.
NetworkStyle StyleFromStylePage(const NetworkStyle& previous, std::optional<double> yellow_dB,
                                std::optional<double> green_dB, const StylePageValues& page);

} // namespace network
