#pragma once
// What the coverage dialogs and engines share between runs: the thresholds
// and drawing choices of the polar plot, the combined plot's mobile, net,
// signal ranges and colour, the interference and Fresnel inputs, and the
// request the antenna pattern viewer reads when a dialog opens it.
//
// The block size and the option word live in the program settings
// (CoverageOptions.h); the network's own coverage fields live in its
// CoverageSettings. Each group below belongs to one dialog and engine pair;
// the others only read it.
#include <QString>

#include <array>
#include <cstdint>

namespace coverage {

// Signal units of the coverage dialogs, in the order of their option buttons.
enum SignalUnitIndex : int { kSUnits = 0, kDbm = 1, kMicrovolt = 2, kDbMicrovoltPerMetre = 3 };

// What the antenna pattern viewer is asked to show. Its azimuth is the
// network's CoverageSettings::AntennaAzimuth; its gain is the link summary's
// antenna gain of A toward B.
struct AntennaViewRequest {
    QString file;              // pattern file name, lower case
    float mode = 0;            // -2 opened from a dialog, -1 file list enabled
    float elevation_deg = 0;
};

struct CoverageState {
    // Single polar plot (settings CovLow, CovHigh, CovDir, CovAntDraw,
    // CovIndex, CovAutoset).
    float CoverageLowThreshold = -107;   // in the unit of the network's ThresholdMode
    float CoverageHighThreshold = -67;
    std::int16_t CoverageDirection = 2;
    std::int16_t CoverageAntennaDraw = 0;
    std::int16_t CoverageAntennaIndex = 0;
    std::int16_t CoverageAutoset = 1;
    bool CentreReceives = false;

    // Combined cartesian plot. CombinedSignalRange[unit][0] is "From",
    // [unit][1] "To", for each SignalUnitIndex.
    int CombinedMobile = 0;
    int CombinedNet = 0;
    int CombinedSignalUnit = kDbm;
    std::array<std::array<float, 2>, 4> CombinedSignalRange{{{1, 40}, {-107, -67}, {1, 100}, {50, 200}}};
    std::int32_t CoverageColor = 0x00FFFF;   // yellow; red in the low byte, as every colour setting
    int CombinedLinkDirection = 0;           // 0 the fixed units transmit, 1 the mobile
    bool PlotInSelection = false;
    float MinimumSI = 10;                    // dB, setting IntfSI; also the interference S/I
    bool CombinedRainbow = false;

    // Interference plot (settings IntfUnit, IntfAD, IntfTO1, IntfTO2,
    // IntfColor, IntfADcol).
    int InterfererUnit = 3;
    float AcceptableDelay = 0;               // seconds; 0 = S/I test
    float WantedTakeOffTime = 0;             // seconds
    float InterfererTakeOffTime = 0;
    std::int32_t InterferenceColor = 255;
    std::int32_t DelayColor = 65535;

    // Fresnel clearance plot (settings FresnelMin, FresnelMax).
    float FresnelMinRatio = 0.55f;
    float FresnelMaxRatio = 1.05f;

    AntennaViewRequest antennaView;
};

// The one state of the running program.
CoverageState& coverageState();

} // namespace coverage
