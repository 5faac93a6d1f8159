#pragma once
// Visual (line-of-sight) coverage: where a target would be seen from an
// observer's eye, on a polar grid of cells around the observer. Radials run
// over the azimuth range at a fixed step; along a radial each step is one
// grid cell. A cell is visible when the target there (at a height above the
// terrain top, or at a fixed altitude) is not below the highest terrain line
// met so far, lies beyond the minimum distance, and is seen within the
// elevation-angle window.
//
// Picture pixel x is grid column x; pixel y is grid row H - y (H the last
// row), so azimuth 0 points up the picture.
#include "views/LineOfSight.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace views {

// The settings of one run, as the dialog stored them.
struct VisualCoverageInput {
    float x0_px = 0, y0_px = 0;   // observer in picture pixels (fractional)
    int lastColumn = 0;           // W
    int lastRow = 0;              // H
    float mapSize_km = 0;         // north-south extent of the H cells
    float eye_m = 0;              // h0: ground elevation + sensor height, above sea level
    // The ground under the observer: where a run of cells without ground
    // starts at the observer, the radial's bridge starts from it.
    float observerGround_m = 0;
    float targetH_m = 2;          // above the terrain top, or above sea level
    bool napOfEarth = true;       // targetH_m counts above the terrain top
    float aztMin_deg = 0, aztMax_deg = 360, aztInc_deg = 1;
    float dMin_km = 0.01f, dMax_km = 50;
    float elevMin_deg = -89, elevMax_deg = 89;
};

// Where the radials run.
struct VisualGeometry {
    int N = 0;             // the last radial: radials 0..N
    int n = 0;             // steps per radial
    int f = 1;             // first step that may be painted
    float step_m = 0;      // s: metres per step
    float farKm = 0;       // distance to the farthest grid corner
};
VisualGeometry VisualGeometryFor(const VisualCoverageInput& in);

// Visibility of the steps of one radial: visible[j] for j = 1..count (index
// 0 unused); count < n when the radial left the grid.
struct VisualRadial {
    int count = 0;
    std::vector<std::uint8_t> visible;
    // Steps from the first paintable one on that stand on ground without
    // data: never painted, whatever the line of sight.
    int cellsWithoutGround = 0;
};
VisualRadial ComputeVisualRadial(const VisualCoverageInput& in, const VisualGeometry& g, float azimuth_deg);

// What every radial of a run shares: the distance and the earth's drop of
// each step, and the heights of the land-cover classes. Made once per run
// on the calling thread (it may load the land-height file); read-only after.
struct VisualSteps {
    explicit VisualSteps(const VisualGeometry& g);
    // The ground of a grid cell through the map's one road (MapGroundAtGrid):
    // nothing for a cell without data, whatever the fill holds there.
    static std::optional<float> groundAt(int column, int row);
    // The height of the cell's land cover.
    float clutterAt(int column, int row) const;

    std::vector<float> drop_m, distance_m;   // per step 1..n
    std::array<float, 256> landHeight_m{};   // per land-cover class
    bool useLandCover = false;
};
VisualRadial ComputeVisualRadial(const VisualCoverageInput& in, const VisualGeometry& g, const VisualSteps& steps,
                                 float azimuth_deg);

// The four corners of the cell of step j on a radial of azimuth a: P0, P1
// on the left edge (inner, outer), P2, P3 on the right edge (outer, inner).
std::array<QPoint, 4> VisualCellCorners(float x0_px, float y0_px, float azimuth_deg, float halfStep_deg, int j);

// The same corners for every step of one radial, with the sines and cosines
// of its two edges worked out once.
class VisualRadialEdges {
public:
    VisualRadialEdges(float x0_px, float y0_px, float azimuth_deg, float halfStep_deg);
    std::array<QPoint, 4> corners(int j) const;
    // The points of the left and right edges at radius r (cells).
    QPoint left(double r) const { return QPoint(Near(m_x0 + r * m_cosLeft), Near(m_y0 + r * m_sinLeft)); }
    QPoint right(double r) const { return QPoint(Near(m_x0 + r * m_cosRight), Near(m_y0 + r * m_sinRight)); }

private:
    double m_x0, m_y0;
    double m_cosLeft, m_sinLeft, m_cosRight, m_sinRight;
};

struct VisualStyle {
    bool fillArea = true;        // Area bit 0
    QPainter::CompositionMode fillMode = QPainter::RasterOp_SourceAndDestination;
    std::int32_t fillColour = 65535;      // program colour (red low byte)
    bool contour = false;
    std::int32_t contourColour = 0;
};

// Paints the radials one after the other, keeping the visibility each step
// last had for the outline between neighbouring radials.
class VisualPainter {
public:
    VisualPainter(const VisualCoverageInput& in, const VisualGeometry& g, const VisualStyle& style);
    void paintRadial(QImage& image, int radial, float azimuth_deg, const VisualRadial& r);
    // Visible cells painted so far.
    long long visibleCells() const { return m_visibleCells; }
    // Cells left unpainted so far for want of ground.
    long long cellsWithoutGround() const { return m_cellsWithoutGround; }

private:
    VisualCoverageInput m_in;
    VisualGeometry m_g;
    VisualStyle m_style;
    std::vector<std::uint8_t> m_stepState;   // per step 1..n, across radials
    std::vector<QPoint> m_left, m_right;     // a radial's edge points, by step
    long long m_visibleCells = 0;
    long long m_cellsWithoutGround = 0;
};

// The run over radials 0..N: radial i at azimuth aztMin + i x step (summed
// in single precision, no wrap at 360) is computed (ahead, on every core)
// and painted in order, then
// `radialDone`(i) is told; after every tenth radial (radial 0 included)
// `checkpoint`(i) reports progress and answers false once the user has
// stopped, which ends the run there. Answers the number of radials drawn.
inline constexpr int kVisualCheckpointEvery = 10;
int RunVisualRadials(const VisualCoverageInput& in, const VisualGeometry& g, VisualPainter& painter, QImage& image,
                     const std::function<void(int radial)>& radialDone,
                     const std::function<bool(int radial)>& checkpoint);

} // namespace views
