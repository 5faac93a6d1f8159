#pragma once
// Variability of the received signal in time, location and situation [ALG §5]
// (keys in itm/Sources.h).
#include "vltdlx32/itm/ModelPath.h"

namespace vltdlx32::itm {

struct VariabilityRequest {
    int climate = 5;            // radio climate 1..7 (5 continental temperate)
    // Mode of variability: 0 single message, 1 accidental, 2 mobile, 3 broadcast; plus 10 to
    // leave out location variability, plus 20 to leave out situation variability.
    int mode = 1;
    double time_pct = 50;       // percentages of time, locations and situations
    double location_pct = 50;
    double situation_pct = 50;
};

// What the variability takes from the request and the wave number alone: the same for every
// path of a link, so worked out once for all the paths of a profile.
struct VariabilityOfLink {
    int climate = 5;              // 1..7, after substitution
    int mode = 0;                 // 0..3, after substitution
    bool noLocation = false;
    bool noSituation = false;
    Warnings warnings;            // raised for every path
    double zt = 0, zl = 0, zc = 0;   // standard normal deviates, tied as the mode says
    double belowFactor = 0;       // g-(f), g+(f)
    double aboveFactor = 0;
    double heightFreeDistance_m = 0;   // the wave-number part of the effective distance
};
VariabilityOfLink variabilityOfLink(const VariabilityRequest& request, double waveNumber_perm);

// The attenuation (dB, relative to free space) not exceeded at the requested percentages,
// for a path whose reference attenuation is reference_dB. An unknown climate or mode is
// replaced by climate 5 or mode 0 with a warning, as the model does.
double variabilityAttenuation_dB(double reference_dB, const ModelPath& path,
                                 const VariabilityRequest& request, Warnings& warnings);
// The same with the link's part worked out (for path.radio.waveNumber_perm).
double variabilityAttenuation_dB(double reference_dB, const ModelPath& path, const VariabilityOfLink& link,
                                 Warnings& warnings);

} // namespace vltdlx32::itm
