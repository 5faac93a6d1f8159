#pragma once
// The records of the last radio link computed: the terrain profile between
// the two ends, the geometry and budget summary, the points of a resampled
// export path, the link quality of every unit pair and the current pair.
//
// Every link computation of the program (the radio link window, the network
// links, coverage, route and best-site searches) runs in this order:
//   1. build the profile (ExtractGridProfile or ExtractProfile),
//   2. set its two end elevations to the units' ground elevations,
//   3. SetLinkParameters, 4. ComputeLinkLoss.
// These records exist once and describe the link computed last, so every
// window that shows a link computes it again before it reads them.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace radiolink {

// The profile arrays have 1006 entries, index 0..1005: index 1 holds the
// interval count n, index 2 the spacing, index 3 + i point i = 0..n. This is
// the layout the Longley-Rice call of the computation library reads.
inline constexpr int kProfileEntries = 1006;
inline constexpr int kFirstPointIndex = 3;
// The largest n whose last point (index 3 + n) still lies in the arrays.
inline constexpr int kMaxProfileIntervals = kProfileEntries - 1 - kFirstPointIndex;   // 1002

struct PathProfile {
    // [1] n (a whole number held as a float), [2] spacing m, [3 + i] ground
    // elevation of point i in m; point 0 is end A (the transmitter end).
    std::array<double, kProfileEntries> elevations{};
    // [3 + i] land-cover class of point i (0..13, 15 no class known).
    std::array<std::uint8_t, kProfileEntries> landCoverClasses{};
    // [3 + i] propagation loss from end A to point i, dB; written by the
    // Longley-Rice call when the loss of every point was asked for.
    std::array<double, kProfileEntries> pathLosses{};
    // [3 + i] heights the link profile picture computes for its drawing.
    std::array<double, kProfileEntries> drawingHeights{};
    // Spacing of the points as the elevation angles toward them measure it,
    // m: the builders find the path's length their own way (across the
    // map's grid, on the mean of two local radii), while the aim toward the
    // far end is taken over its length on the ellipsoid; this is that length
    // over n, so that the angle toward the last point is the aim and the
    // points before run into it without a step. 0: the spacing above serves.
    double angleSpacing_m = 0;

    // n rounded to a whole number (halves to even) and kept within the
    // arrays: 0 means there is no profile.
    int intervals() const {
        const double n = std::nearbyint(elevations[1]);
        if (!(n > 0)) return 0;
        return n > kMaxProfileIntervals ? kMaxProfileIntervals : int(n);
    }
    double spacing_m() const { return elevations[2]; }
    // Point i = 0..kMaxProfileIntervals.
    double& elevation_m(int point) { return elevations[std::size_t(kFirstPointIndex + point)]; }
    double elevation_m(int point) const { return elevations[std::size_t(kFirstPointIndex + point)]; }
    std::uint8_t& landCover(int point) { return landCoverClasses[std::size_t(kFirstPointIndex + point)]; }
    std::uint8_t landCover(int point) const { return landCoverClasses[std::size_t(kFirstPointIndex + point)]; }
    double pathLoss_dB(int point) const { return pathLosses[std::size_t(kFirstPointIndex + point)]; }
};

// Terrain extremes of the summary before a builder's first point: any ground
// elevation replaces them.
inline constexpr float kTerrainMaximumStart_m = -1000;
inline constexpr float kTerrainMinimumStart_m = 9999;

// Geometry and budget of the last link. Angles in degrees, azimuths 0..360
// clockwise from north; "forward" is A to B, "reverse" B to A.
struct LinkSummary {
    float TerrainMinimum = 0;          // m, lowest ground of the profile
    float TerrainMaximum = 0;          // m, highest ground (grid profile: plus its clutter)
    double Distance = 0;               // km
    double SystemGainForward = 0;      // dB, with the antenna patterns
    double SystemGainReverse = 0;      // dB
    double ForwardAzimuth = 0;         // degrees
    double ReverseAzimuth = 0;         // degrees
    double ElevationAngleForward = 0;  // degrees, at A's antenna toward B's
    double ElevationAngleReverse = 0;  // degrees, at B's antenna toward A's
    double AntennaGainForward = 0;     // dBi, A's antenna toward B
    double AntennaGainReverse = 0;     // dBi, B's antenna toward A
    float WorstClearance = 0;          // multiple of the first Fresnel radius
    float WorstClearanceDistance = 0;  // km from A
    double NominalGainForward = 0;     // dB, system antenna gains only
    double NominalGainReverse = 0;     // dB
};

// The scales and antenna tops of the last link profile drawing
// (DrawLinkProfile), read by the scale functions and the cursor read-out.
// Elevations map to rows, point indices to columns:
//   y = (0.98 - (e - ElevMin) / (ElevMax - ElevMin) / 1.04) * PicHeight
//   x = ((d - DistMin) / (DistMax - DistMin) / 1.01 + 0.005) * PicWidth
struct LinkProfileState {
    float ElevMin = 0;     // m, drawn at 98 % of the picture height
    float ElevMax = 0;     // m, top of the scale
    float PicHeight = 0;   // px, height of the picture drawn into
    float DistMin = 0;     // first point index of the horizontal scale, always 0
    float DistMax = 0;     // last point index, n
    float PicWidth = 0;    // px, width of the picture drawn into
    double TxTop = 0;      // m above sea level, top of the transmitter's antenna
    double RxTop = 0;      // m above sea level, top of the receiver's antenna
    // The profile point of the worst Fresnel clearance the drawing found
    // (LinkSummary.WorstClearance), -1 when none: the read-out and the
    // details mark it when its ground is bridged.
    int WorstClearancePoint = -1;
    // The horizontal user scale ComputeLinkDetails gives the radio link
    // window's picture, in point indices: the left edge reads UserScaleLeft,
    // the right edge UserScaleLeft + UserScaleWidth (ProfilePointAtX). Width
    // 0 while no details were computed. The window's other views leave
    // their own scale here (the distribution view: path loss in dB, hi' at
    // the left edge, the width negative).
    float UserScaleLeft = 0;
    float UserScaleWidth = 0;
};

// One point of a resampled path (KML export), five doubles in this order.
struct KmlPathPoint {
    double lat_deg = 0;
    double lon_deg = 0;
    double beam_m = 0;            // radio beam above sea level
    double fresnelRadius_m = 0;   // first Fresnel zone, 0 at the ends and without a net
    double ground_m = 0;          // ground elevation; the units' own at the two ends
};
static_assert(sizeof(KmlPathPoint) == 5 * sizeof(double));

// The link, coverage and route computations work on this pair in this net;
// a net below 1 means the link has no net.
struct LinkPair {
    std::int16_t CentreUnit = 1;
    std::int16_t MobileUnit = 2;
    std::int16_t Net = 1;
};

// Link quality of every unit pair of every net, one byte per (net, unit,
// unit), the net index varying fastest. For units p < q of net k:
//   direct entry (k, q, p): 0 not computed, else 50 + the link margin in
//     whole dB, kept within 1..99;
//   relay entry (k, p, q): 0 unreachable, 50 the direct link works, 50 - h
//     reachable with h resends through rebroadcasting members.
class LinkMatrix {
public:
    // Entries of a working direct link, and of "not computed".
    static constexpr std::uint8_t kDirectLink = 50;
    static constexpr std::uint8_t kNone = 0;

    LinkMatrix() = default;
    // Nets 0..nets and units 0..units, all 0.
    void reset(int nets, int units) {
        m_nets = nets < 0 ? 0 : nets;
        m_units = units < 0 ? 0 : units;
        m_cells.assign(std::size_t(m_nets + 1) * std::size_t(m_units + 1) * std::size_t(m_units + 1), 0);
    }
    int nets() const { return m_nets; }
    int units() const { return m_units; }
    bool contains(int net, int unit1, int unit2) const {
        return net >= 0 && net <= m_nets && unit1 >= 0 && unit1 <= m_units && unit2 >= 0 &&
               unit2 <= m_units;
    }
    // Unchecked: callers stay within contains().
    std::uint8_t& operator()(int net, int unit1, int unit2) { return m_cells[index(net, unit1, unit2)]; }
    std::uint8_t operator()(int net, int unit1, int unit2) const { return m_cells[index(net, unit1, unit2)]; }
    // 0 outside the table.
    std::uint8_t at(int net, int unit1, int unit2) const {
        return contains(net, unit1, unit2) ? m_cells[index(net, unit1, unit2)] : kNone;
    }

    // After the network report: one entry per dimension, to free the memory.
    void shrink() { reset(0, 0); }

    // Direct and relay entries of the pair (a, b), in either order.
    std::uint8_t direct(int net, int a, int b) const { return a < b ? at(net, b, a) : at(net, a, b); }
    std::uint8_t relay(int net, int a, int b) const { return a < b ? at(net, a, b) : at(net, b, a); }

private:
    std::size_t index(int net, int unit1, int unit2) const {
        const std::size_t n = std::size_t(m_nets + 1);
        const std::size_t u = std::size_t(m_units + 1);
        return std::size_t(net) + n * (std::size_t(unit1) + u * std::size_t(unit2));
    }
    int m_nets = 0;
    int m_units = 0;
    std::vector<std::uint8_t> m_cells = std::vector<std::uint8_t>(1, 0);
};

} // namespace radiolink
