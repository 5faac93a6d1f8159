#pragma once
// What visual coverage keeps for itself besides the line-of-sight fields of
// the network's coverage settings: the target mode and the elevation-angle
// window. They live in memory only and a new network resets them.
namespace views {

struct VisualSettings {
    // True: the target height counts above the terrain top; false: it is an
    // altitude above sea level.
    bool TargetNapOfEarth = true;
    float VisualElevMin = -89;   // degrees: lowest target elevation angle painted
    float VisualElevMax = 89;    // highest
};

inline constexpr float kVisualElevLimit_deg = 89;

VisualSettings& visualSettings();

} // namespace views
