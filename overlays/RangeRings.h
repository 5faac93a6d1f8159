#pragma once
// Range rings: circles of equal ground distance around a point, with radials
// every 22.5 degrees and distance labels north, east, south and west of the
// centre. Every point is a destination on the program's sphere
// (DestinationPoint) placed with the picture's own geo-reference, so rings
// follow whatever projection the picture has. Traces lift the pen where the
// longitude jumps by more than 180 degrees (the 180th meridian) and where a
// destination cannot be computed (a pole).
#include "coordinates/GeoTransforms.h"
#include "pictures/GdiLine.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace overlays {

// A unit of measure of the ring dialog (option 1..5).
struct RingMeasure {
    double metresPerUnit = 1;
    QString suffix;   // written right after the number: "km", "NM", ...
};
// Options 1 "Metre", 2 "Kilometer", 3 "Nautical mile", 4 "Foot", 5 "Mile"
// (1609 m, as the program has always counted it); any other index is metres
// without a suffix.
RingMeasure RingMeasureOf(int unitIndex);

// Bits of the option word.
namespace RingOption {
inline constexpr int Labels = 1;
inline constexpr int Transparent = 2;
inline constexpr int Radials = 4;
inline constexpr int Rings = 8;
} // namespace RingOption

// The ring number is counted in 16 bits: the ring that would pass this
// number is not drawn and ends the drawing.
inline constexpr int kMaxRingCount = 32766;
// No ring reaches beyond half the earth's circumference, in round figures.
inline constexpr double kMaxRingReach_m = 20'000'000.0;
// Radials sample their distance at least this finely (fractions of the reach).
inline constexpr int kRadialSamplesPerReach = 100;
// ... and never more finely than this, so that a step of a metre on a
// continental picture does not sample each radial millions of times.
inline constexpr int kMaxRadialSamples = 100'000;
// The azimuth step of the radials, degrees.
inline constexpr double kRadialStep_deg = 22.5;

// Ground distance (m) from the centre to the farthest corner of the bounding
// box of the picture's four corners, on the sphere of 6367 km.
double FarthestDistance_m(const PictureGeoRef& picture, double lon_deg, double lat_deg);

// How far the rings reach (m): the farthest corner, limited by a maximum above
// 0 (in units; never below one step) and by kMaxRingReach_m.
double RingReach_m(double farthest_m, double step_m, double maximum_units, double metresPerUnit);

// Distances (m) of the rings from one step up to the reach; empty for a step
// that is not a number above 0. At most kMaxRingCount + 1 entries: one more
// than may be drawn tells the caller that the counter ran out.
std::vector<double> RingDistances_m(double step_m, double reach_m);

// "30km", "2.5NM": ring number times the step, single precision, up to seven
// significant digits in the user's decimal point, then the suffix.
QString RingLabelText(int ringNumber, double step_units, const QString& suffix);

// The text colour over a box of the given colour: each of red, green and blue
// 0 where the colour's channel is above 127, else 255. Program colours (red
// in the low byte).
std::int32_t ContrastColour(std::int32_t colour);

// A centre and its colours (program colours).
struct RingCentre {
    double lon_deg = 0, lat_deg = 0;
    std::int32_t ringColour = 0;
    std::int32_t textColour = 0;
};

// What the user chose.
struct RingRequest {
    int unitIndex = 2;          // RingMeasureOf
    double step_units = 10;     // in the unit of measure
    double maximum_units = 0;   // 0: to the picture's extent
    int options = RingOption::Labels | RingOption::Rings;
};

// One line of a trace drawn with the pen down, or a single pixel where the
// pen went down; picture pixels.
class GeoTrace {
public:
    GeoTrace(QImage& image, const PictureGeoRef& picture, QRgb colour);
    // The next sample: the destination from the centre; nothing is drawn and
    // the pen lifts where it cannot be computed.
    void sample(double centreLat_deg, double centreLon_deg, double distance_m, double azimuth_deg);

private:
    QImage& m_image;
    const PictureGeoRef& m_picture;
    pictures::GdiPen m_pen;
    bool m_penDown = false;
    double m_lastLon_deg = -10000;
    float m_x = 0, m_y = 0;
};

enum class RingOutcome { Drawn, Stopped, CounterRanOut, OffPicture };

// Draws the rings (and radials, labels, the centre dot) of one centre into the
// image. keepGoing is asked after each radial and each ring; false stops at
// once. A centre off the picture draws nothing (OffPicture).
RingOutcome DrawRingsAround(QImage& image, const PictureGeoRef& picture, const RingCentre& centre,
                            const RingRequest& request, const QFont& labelFont,
                            const std::function<bool()>& keepGoing);

// The centres of a drawing: a unit index n (in the table) gives unit n alone,
// -1 every ticked unit in index order, 0 or an index outside the table the
// cursor. Units come from the network tables, the cursor and the cursor
// centre's colour from the arguments.
struct RingUnit {
    double lon_deg = 0, lat_deg = 0;
    std::int32_t foreColour = 0, backColour = 0;
    bool ticked = false;
};
std::vector<RingCentre> RingCentres(int currentUnit, const std::vector<RingUnit>& units, double cursorLon_deg,
                                    double cursorLat_deg, std::int32_t cursorColour, bool transparentLabels);

} // namespace overlays
