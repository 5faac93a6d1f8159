#pragma once
// The path viewer's data: the profile of one radio path file and the options
// (the Options menu's check marks and the colours) that every drawing reads.
//
// Points are numbered from 1. There is no stored point count: the points in
// use are found from their distances (a load sets every point to zero first).
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>

namespace pathviewer {

// The exporter writes at most 2000 intervals, that is 2001 records with the
// receiver's end; the viewer keeps all of them.
inline constexpr int kMaxPathPoints = 2001;
inline constexpr double kDefaultFrequency_GHz = 0.3;
// The frequency of a file that gives none (the export of a link outside any
// net writes 0): its path is drawn without a Fresnel zone.
inline constexpr double kNoFrequency = 0;
inline constexpr float kDefaultKFactor = 4.0f / 3.0f;

struct PathViewerProfile {
    std::array<QString, 2> SiteName;              // 0 left, 1 right; whole lines as read
    std::array<float, 2> AntennaHeight{0, 0};     // m above ground
    double FrequencyGHz = kDefaultFrequency_GHz;   // kNoFrequency: the file gives none
    float KFactor = kDefaultKFactor;
    // Index 0 unused, points 1..kMaxPathPoints.
    std::array<float, kMaxPathPoints + 1> PointDistance{};    // km from the left end
    std::array<float, kMaxPathPoints + 1> PointElevation{};   // m
    std::array<std::uint8_t, kMaxPathPoints + 1> PointLandClass{};
    std::array<float, kMaxPathPoints + 1> PointLandHeight{};  // m, clutter height
    // The file gave "NODATA" for the point: its elevation is the ground
    // bridged from the points with data on either side (BridgeNoDataRuns).
    std::array<bool, kMaxPathPoints + 1> PointNoData{};
    QString LastPathFile;

    void clearPoints();
};

// Lays the ground of every run of "NODATA" points 1..n on the straight line,
// by distance, between the points with data on either side of it (a run at
// an end takes its one neighbour's ground), as the main program's link
// window bridges voids. False, leaving every elevation as it is, when no
// point of 1..n has data.
bool BridgeNoDataRuns(PathViewerProfile& profile, int n);

// Exchanges the two ends: names, antenna heights, and the points 1..n (n
// counted while distances are positive) reversed with mirrored distances.
void SwapPathEnds(PathViewerProfile& profile);

// The Options menu's state and the colours, as one drawing reads them.
struct ViewerOptions {
    // 0.6F1, 1F1, 1.41F1, Clearance.
    std::array<bool, 4> fresnel{true, false, false, true};
    // "Ground": the earth bulge raises the ground; false ("Beam"): it lowers the beam.
    bool groundCurvature = true;
    // The first ticked Vertical scale item: 1 Automatic, 2 1:1, 3 10:1, 4 20:1,
    // 5 50:1, 6 100:1; 0 when none is ticked (drawn as 1:1).
    int verticalScale = 1;
    // 0 Automatic, 1 "1 km", 2 "5 km", 3 "10km".
    int horizontalScale = 0;
    // System, Propagation, height scale.
    std::array<bool, 3> labels{true, true, true};
    bool landCover = false;
    // Earth, Ground, Sky, Scale text.
    std::array<QRgb, 4> colors{qRgb(100, 50, 20), qRgb(170, 110, 40), qRgb(110, 210, 255), qRgb(80, 80, 80)};
};

enum ViewerColor { kEarthColor = 0, kGroundColor = 1, kSkyColor = 2, kScaleColor = 3 };

// Lines of the labels are joined by this.
inline const QString kLineBreak = QStringLiteral("\n");

} // namespace pathviewer
