#include "views/VisualCoverage.h"

#include "core/GroundBridge.h"
#include "core/ValueHelpers.h"
#include "coverage/OrderedRows.h"
#include "vltdlx32/VectorState.h"
#include "pictures/GdiLine.h"
#include "terrain/LandCover.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "views/LineOfSight.h"

#include <cmath>

namespace views {

namespace {

constexpr double kDegToRad = M_PI / 180.0;
// Below every terrain angle: the first step always raises the maximum.
constexpr double kNoTerrainTan = -1e99;

QColor qColour(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

VisualGeometry VisualGeometryFor(const VisualCoverageInput& in) {
    VisualGeometry g;
    const float span = in.aztMax_deg >= in.aztMin_deg ? in.aztMax_deg - in.aztMin_deg
                                                       : in.aztMax_deg + 360 - in.aztMin_deg;
    g.N = Near(span / in.aztInc_deg);
    const float W = float(in.lastColumn), H = float(in.lastRow);
    const float dx = W / 2 + std::fabs(in.x0_px - W / 2);
    const float dy = H / 2 + std::fabs(in.y0_px - H / 2);
    const int far = Near(std::sqrt(dx * dx + dy * dy));
    g.farKm = float(far) * in.mapSize_km / H;
    const float rMax = MaxVar(0.01f, MinVar(in.dMax_km, g.farKm));
    const float rMin = MaxVar(0.001f, MinVar(rMax, in.dMin_km));
    g.n = Near(MaxVar(2.0f, rMax * H / in.mapSize_km));
    g.f = Near(MaxVar(1.0f, rMin * H / in.mapSize_km));
    g.step_m = rMax / float(g.n) * 1000.0f;
    return g;
}

VisualSteps::VisualSteps(const VisualGeometry& g) : drop_m(std::size_t(g.n) + 1, 0), distance_m(std::size_t(g.n) + 1, 0) {
    for (int j = 1; j <= g.n; ++j) {
        distance_m[std::size_t(j)] = float(j) * g.step_m;
        drop_m[std::size_t(j)] = float(EarthDrop_m(distance_m[std::size_t(j)]));
    }
    const terrain::MapState& s = terrain::state();
    useLandCover = s.UseLandCover && s.landCoverGrid.rows() == s.elevationGrid.rows();
    for (int c = 0; c < int(landHeight_m.size()); ++c) landHeight_m[std::size_t(c)] = terrain::GetLandHeight(std::int16_t(c));
}

std::optional<float> VisualSteps::groundAt(int column, int row) {
    // The value at a cell's own position is the cell's value, to the bit.
    return MapGroundAtGrid(float(column), float(row));
}

float VisualSteps::clutterAt(int column, int row) const {
    const terrain::MapState& s = terrain::state();
    const std::uint8_t landCover =
        useLandCover && s.landCoverGrid.contains(column, row) ? s.landCoverGrid(column, row) : 0;
    return landHeight_m[landCover];
}

VisualRadial ComputeVisualRadial(const VisualCoverageInput& in, const VisualGeometry& g, float azimuth_deg) {
    return ComputeVisualRadial(in, g, VisualSteps(g), azimuth_deg);
}

VisualRadial ComputeVisualRadial(const VisualCoverageInput& in, const VisualGeometry& g, const VisualSteps& steps,
                                 float azimuth_deg) {
    VisualRadial r;
    r.visible.assign(std::size_t(g.n) + 1, 0);
    const double a = (azimuth_deg - 90.0) * kDegToRad;
    const double dx = std::cos(a), dy = std::sin(a);
    const float tanMin = float(std::tan(in.elevMin_deg * kDegToRad));
    const float tanMax = float(std::tan(in.elevMax_deg * kDegToRad));
    // The ground of every step on the grid first: a cell without data takes
    // the straight line between the ground on either side along the radial,
    // as the radio link window bridges a profile, the observer's own ground
    // before the first step.
    std::vector<float> ground(std::size_t(g.n) + 1, 0.0f);
    std::vector<std::uint8_t> noGround(std::size_t(g.n) + 1, 0);
    std::vector<QPoint> cells(std::size_t(g.n) + 1);
    ground[0] = in.observerGround_m;
    for (int j = 1; j <= g.n; ++j) {
        const int col = Near(j * dx + in.x0_px);
        const int row = in.lastRow - Near(j * dy + in.y0_px);
        if (col < 0 || col > in.lastColumn || row < 0 || row > in.lastRow) break;
        const std::optional<float> e = VisualSteps::groundAt(col, row);
        ground[std::size_t(j)] = e.value_or(0.0f);
        noGround[std::size_t(j)] = e ? 0 : 1;
        cells[std::size_t(j)] = QPoint(col, row);
        r.count = j;
    }
    BridgeGroundRuns(
        0, r.count, [&noGround](int j) { return noGround[std::size_t(j)] != 0; },
        [&ground](int j) -> float& { return ground[std::size_t(j)]; }, [](int j) { return double(j); });

    double maxTan = kNoTerrainTan;
    for (int j = 1; j <= r.count; ++j) {
        const float d_m = steps.distance_m[std::size_t(j)];
        const float drop_m = steps.drop_m[std::size_t(j)];
        const QPoint cell = cells[std::size_t(j)];
        const float top_m = ground[std::size_t(j)] + steps.clutterAt(cell.x(), cell.y());
        const float rel_m = top_m - drop_m - in.eye_m;
        // The terrain of the step itself is part of the maximum.
        const double t = double(rel_m) / d_m;
        if (t > maxTan) maxTan = t;
        const float rt_m = in.napOfEarth ? rel_m + in.targetH_m : in.targetH_m - drop_m - in.eye_m;
        const float tt = rt_m / d_m;
        // A target exactly on the highest terrain line counts as seen; one
        // on ground without data is not painted at all.
        const bool withoutGround = noGround[std::size_t(j)] != 0;
        const bool seen = !(float(maxTan) > tt) && j >= g.f && tt >= tanMin && tt <= tanMax && !withoutGround;
        if (withoutGround && j >= g.f) ++r.cellsWithoutGround;
        r.visible[std::size_t(j)] = seen ? 1 : 0;
    }
    return r;
}

VisualRadialEdges::VisualRadialEdges(float x0_px, float y0_px, float azimuth_deg, float halfStep_deg)
    : m_x0(x0_px), m_y0(y0_px) {
    const double left = (azimuth_deg - 90.0 - halfStep_deg) * kDegToRad;
    const double right = (azimuth_deg - 90.0 + halfStep_deg) * kDegToRad;
    m_cosLeft = std::cos(left), m_sinLeft = std::sin(left);
    m_cosRight = std::cos(right), m_sinRight = std::sin(right);
}

std::array<QPoint, 4> VisualRadialEdges::corners(int j) const {
    const double r1 = j - 0.5, r2 = j + 0.5;
    return {left(r1), left(r2), right(r2), right(r1)};
}

std::array<QPoint, 4> VisualCellCorners(float x0_px, float y0_px, float azimuth_deg, float halfStep_deg, int j) {
    return VisualRadialEdges(x0_px, y0_px, azimuth_deg, halfStep_deg).corners(j);
}

VisualPainter::VisualPainter(const VisualCoverageInput& in, const VisualGeometry& g, const VisualStyle& style)
    : m_in(in), m_g(g), m_style(style), m_stepState(std::size_t(g.n) + 1, 0) {}

void VisualPainter::paintRadial(QImage& image, int radial, float azimuth_deg, const VisualRadial& r) {
    const float half = m_in.aztInc_deg / 2;
    m_cellsWithoutGround += r.cellsWithoutGround;
    struct Edge {
        QPoint from, to;
    };
    std::vector<Edge> edges;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(m_style.fillMode);
        p.setPen(Qt::NoPen);
        p.setBrush(qColour(m_style.fillColour));
        std::uint8_t previous = 0;
        // Neighbouring cells share their corners: the points of the two
        // edges at radius j - 1/2 are worked out once for steps j - 1 and j.
        const VisualRadialEdges cell(m_in.x0_px, m_in.y0_px, azimuth_deg, half);
        m_left.resize(std::size_t(r.count) + 2);
        m_right.resize(std::size_t(r.count) + 2);
        for (int j = 1; j <= r.count + 1; ++j) {
            m_left[std::size_t(j)] = cell.left(j - 0.5);
            m_right[std::size_t(j)] = cell.right(j - 0.5);
        }
        for (int j = 1; j <= r.count; ++j) {
            const std::uint8_t seen = r.visible[std::size_t(j)];
            const std::array<QPoint, 4> k{m_left[std::size_t(j)], m_left[std::size_t(j) + 1],
                                          m_right[std::size_t(j) + 1], m_right[std::size_t(j)]};
            if (seen) {
                ++m_visibleCells;
                if (m_style.fillArea) p.drawConvexPolygon(k.data(), 4);
            }
            if (m_style.contour) {
                // The inner arc where the visibility changes along the
                // radial, the edge shared with the previous radial where it
                // changes across.
                if (seen != previous && j > m_g.f) edges.push_back({k[0], k[3]});
                if (radial > 0 && seen != m_stepState[std::size_t(j)]) edges.push_back({k[0], k[1]});
            }
            m_stepState[std::size_t(j)] = seen;
            previous = seen;
        }
    }
    // The whole outline in the copy pen, over what the fill left.
    pictures::GdiPen pen;
    pen.colour = pictures::RgbOfProgramColour(m_style.contourColour);
    for (const Edge& e : edges) pictures::DrawGdiLine(image, pen, e.from.x(), e.from.y(), e.to.x(), e.to.y());
}

int RunVisualRadials(const VisualCoverageInput& in, const VisualGeometry& g, VisualPainter& painter, QImage& image,
                     const std::function<void(int radial)>& radialDone,
                     const std::function<bool(int radial)>& checkpoint) {
    if (g.N < 0) return 0;
    // The azimuths summed in single precision, as the radials are taken.
    std::vector<float> azimuths(std::size_t(g.N) + 1);
    float a = in.aztMin_deg;
    for (float& azimuth : azimuths) {
        azimuth = a;
        a += in.aztInc_deg;
    }
    // Radials are computed ahead on every core and painted here in order, so
    // the picture does not depend on the number of threads.
    const VisualSteps steps(g);
    struct NoWorkspace {};
    std::vector<NoWorkspace> workers(static_cast<std::size_t>(coverage::CoverageWorkerCount()));
    coverage::OrderedRows<VisualRadial, NoWorkspace> radials(
        g.N + 1, workers,
        [&](int i, NoWorkspace&) { return ComputeVisualRadial(in, g, steps, azimuths[std::size_t(i)]); });
    int drawn = 0;
    for (int i = 0; i <= g.N; ++i) {
        painter.paintRadial(image, i, azimuths[std::size_t(i)], radials.take(i));
        // The next radial is taken without a yield between: it starts clean
        // of the painting (vltdlx32/VectorState.h).
        vltdlx32::ClearUpperVectors();
        drawn = i + 1;
        if (radialDone) radialDone(i);
        if (i % kVisualCheckpointEvery == 0 && checkpoint && !checkpoint(i)) break;
    }
    return drawn;
}

} // namespace views
