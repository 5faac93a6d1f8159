#pragma once
// How an interference plot judges one block from the levels and path
// lengths of its two transmitters: the signal-to-interference test, or,
// for simulcast networks, the test of the arrival-time difference where
// neither transmitter dominates.
#include <optional>

namespace coverage {

inline constexpr double kSpeedOfLight_mps = 299792458.0;

// What one transmitter gives at the block: its level at the mobile in dB
// over the mobile's receiver threshold, and its delay distance (the straight
// distance between the antennas plus its take-off time as a distance), m.
struct TransmitterAtBlock {
    float level_dB = 0;
    double delayDistance_m = 0;
};

struct InterferenceTest {
    float lowMargin_dB = 0;        // the minimum signal as dB over the receiver threshold
    float minimumSI_dB = 10;
    double acceptableDelay_s = 0;  // 0 = the S/I test
};

enum class BlockVerdict {
    Unpainted,        // "Minimum signal is not met", or a transmitter without a profile
    SIMet,            // "Required S/I is met": the area colour
    SINotMet,         // "Required S/I is not met"
    AcceptableDelay,  // "S/I is not met, but with acceptable delay"
};

// The verdict of a block. A transmitter whose profile to the block could not
// be built (nullopt) leaves the block unpainted: judging it on another
// block's values would paint a result nobody computed.
BlockVerdict JudgeInterferenceBlock(const InterferenceTest& test, const std::optional<TransmitterAtBlock>& wanted,
                                    const std::optional<TransmitterAtBlock>& interferer);

// The straight distance between two antennas at radii rT and rM (m) from
// the earth's centre, seen from it at an angle of pathLength / earthRadius,
// plus the transmitter's take-off time as a distance (the chord of the
// delay test).
double DelayDistance_m(double transmitterRadius_m, double mobileRadius_m, double pathLength_m, double earthRadius_m,
                       double takeOffTime_s);

// Blocks of `block` pixels across `pixels`: the nearest whole number of
// pixels / block (halves to even), so the last block may reach past the edge.
int CartesianBlockCount(int pixels, int block);

// The earth's radius (m) at a latitude on the ellipsoid of semi-axes a and b:
// 1 / sqrt((sin(lat) / b)^2 + (cos(lat) / a)^2).
double LocalEarthRadius_m(double latitude_deg, double semiMajor_m, double semiMinor_m);

} // namespace coverage
