#pragma once
// The path profile picture: earth, ground and sky as filled polygons, one
// coloured column per land-cover point, the dotted height grid, the radio
// beam between the antenna tips with its Fresnel zones and the worst
// clearance line, the masts and the distance strip. The site and
// propagation labels are texts the window shows over the picture.
//
// Sources:
//  [FSL]  free-space loss, 92.4 + 20 log10(f/GHz) + 20 log10(d/km) dB
//  [F1]   first Fresnel zone radius, 17.32 sqrt(d1 d2 / (f D)) m with d in km
//         and f in GHz (written here as sqrt(d1 d2 / (1000 f D)) / 0.001827906)
//  [BUL]  earth bulge, d1 d2 / (12.75 k) m with d in km
#include "core/PictureText.h"
#include "pathviewer/PathViewerData.h"

#include <QFont>
#include <QImage>
#include <QRgb>
#include <QString>

#include <array>

namespace pathviewer {

struct ProfilePlot {
    bool GroundCurvature = true;
    std::array<bool, 4> FresnelOptions{};
    std::array<float, 2> EndElevation{0, 0};
    std::array<float, kMaxPathPoints + 1> EarthBulge{};      // m, interior points
    std::array<float, kMaxPathPoints + 1> FresnelRadius{};   // m, interior points
    std::array<float, kMaxPathPoints + 1> ClearanceRatio{};  // in F1, interior points
    std::array<float, kMaxPathPoints + 1> Clearance{};       // m from the beam down to the terrain, interior points
    // The file gives a frequency: without one there is no Fresnel zone, and
    // the worst clearance is the smallest in metres.
    bool HasFrequency = true;
    double MinClearance = 1e20;        // in F1; stays 1e20 without a frequency
    double MinClearanceDistance = 0;   // km, of the worst clearance
    float HeightMin = 0, HeightMax = 0;        // m at the bottom and top of the plot
    float DistanceMin = 0, DistanceMax = 0;    // km at the left and right
};

// Rows and columns of the plot area of a picture of the given size.
float HeightToY(const ProfilePlot& plot, int scaleHeight, float h_m);
float DistanceToX(const ProfilePlot& plot, int scaleWidth, float d_km);

// The display colour of a land-cover class.
QRgb LandCoverColor(std::uint8_t landClass);

inline constexpr double kEarthBulgeDivisor = 12.75;        // [BUL]
inline constexpr double kFresnelDivisor = 0.001827906;     // [F1]
inline constexpr double kFreeSpaceLossAt1GHz1km_dB = 92.4; // [FSL]
inline constexpr QRgb kBeamColor = qRgb(20, 20, 255);
inline constexpr QRgb kStripColor = qRgb(128, 128, 128);
inline constexpr int kStripHeight_px = 16;

double EarthBulge_m(double d_km, double pathLength_km, double kFactor);
double FresnelRadius_m(double d_km, double pathLength_km, double frequency_GHz);
double FreeSpaceLoss_dB(double pathLength_km, double frequency_GHz);

// The last point of the drawn profile: points 1..n while distances grow.
int DrawnPointCount(const PathViewerProfile& profile);

struct ProfileDrawing {
    bool drawn = false;   // false: fewer than 3 points, only the grey picture
    std::array<QString, 2> siteLabel;   // empty when "System" is off
    QString propagationLabel;           // empty when "Propagation" is off
    PictureTexts texts;                 // the scale labels drawn into the picture
};

// Redraws the whole picture (its size stays) and rebuilds `plot`. The scale
// font measures and writes the grid and distance texts.
ProfileDrawing DrawPathProfile(QImage& picture, const QFont& scaleFont, const PathViewerProfile& profile,
                               const ViewerOptions& options, ProfilePlot& plot);

// The line a path without a frequency shows in its picture.
inline const QString kNoFrequencyNote =
    QStringLiteral("The file gives no frequency (a link outside any net): no Fresnel zone is drawn");

// The line a path with "NODATA" points shows in its picture, empty when
// every point of 1..n has data: "The profile crosses ground without data
// from 3.2 to 4.4 km (hatched)", or, when no point has data, that the
// ground is drawn at 0 m.
QString BridgedGroundNote(const PathViewerProfile& profile, int n);

// Ground bridged across "NODATA" points: a pale band hatched with diagonal
// lines, as the main program's link window draws it.
inline constexpr QRgb kBridgedGroundColor = qRgb(236, 222, 196);
inline constexpr QRgb kBridgedHatchColor = qRgb(110, 70, 40);

// The picture's background before anything is drawn.
inline constexpr QRgb kPictureBackground = qRgb(128, 128, 128);

} // namespace pathviewer
