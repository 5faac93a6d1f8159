#include "views/Picture3DCells.h"

#include "vltdlx32/VectorState.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace views {

namespace {

constexpr float kSectorWidth_deg = 45.0f;
constexpr float kFullTurn_deg = 360.0f;

} // namespace

CellOrder Cell3DOrder(float theta_deg) {
    CellOrder o;
    if (!(theta_deg >= 0.0f) || theta_deg > kFullTurn_deg) return o;
    const int sector = std::min(7, int(theta_deg / kSectorWidth_deg));
    o.valid = true;
    // Looking north (sector 0) the far line is the north row; each sector
    // turns the far side by 45 degrees clockwise.
    static constexpr CellOrder kSectors[8] = {
        {true, true, true, true},    // 0..45: rows from the north, columns from the east
        {true, false, true, true},   // 45..90: columns from the east, rows from the north
        {true, false, true, false},  // 90..135: columns from the east, rows from the south
        {true, true, false, true},   // 135..180: rows from the south, columns from the east
        {true, true, false, false},  // 180..225: rows from the south, columns from the west
        {true, false, false, false}, // 225..270: columns from the west, rows from the south
        {true, false, false, true},  // 270..315: columns from the west, rows from the north
        {true, true, true, false},   // 315..360: rows from the north, columns from the west
    };
    return kSectors[sector];
}

double Cell3DProgress(const CellOrder& o, int index, int W, int H) {
    if (o.outerRows) return o.outerDown ? double(W) * (H - index) : double(W) * index;
    return o.outerDown ? double(W - index) * H : double(index) * H;
}

bool Render3DCells(QImage& target, const terrain::ElevationGrid& grid, const PixelArray& source,
                   const ViewTerms& terms, float theta_deg, const AfterCellLine& afterLine) {
    const CellOrder order = Cell3DOrder(theta_deg);
    const int W = grid.columns() - 1, H = grid.rows() - 1;
    if (!order.valid || W < 1 || H < 1) return true;
    const bool haveSource = source.width() >= 1 && source.height() >= 1;
    auto colourOf = [&](int c, int r) -> QColor {
        if (!haveSource) return Qt::black;
        // The cell's south-west grid point in a picture with the north row on
        // top; a smaller picture lends its nearest edge pixel.
        const int column = std::clamp(c + 1, 1, source.width());
        const int row = std::clamp(H - r + 1, 1, source.height());
        return QColor::fromRgb(source(column, row) & 0x00FFFFFFu);
    };
    const int outerLast = order.outerRows ? H - 1 : W - 1;
    const int innerLast = order.outerRows ? W - 1 : H - 1;
    for (int k = 0; k <= outerLast; ++k) {
        const int outer = order.outerDown ? outerLast - k : k;
        // Each line of cells follows the painting and events of the last.
        vltdlx32::ClearUpperVectors();
        {
            QPainter p(&target);
            p.setPen(Qt::NoPen);
            p.setRenderHint(QPainter::Antialiasing, false);
            QPoint corner[4];
            for (int j = 0; j <= innerLast; ++j) {
                const int inner = order.innerDown ? innerLast - j : j;
                const int c = order.outerRows ? inner : outer;
                const int r = order.outerRows ? outer : inner;
                // All four projections are made; the cell shows only when all succeed.
                const bool a = Project3DPoint(terms, float(c), float(r), grid(c, r), corner[0]);
                const bool b = Project3DPoint(terms, float(c + 1), float(r), grid(c + 1, r), corner[1]);
                const bool d = Project3DPoint(terms, float(c + 1), float(r + 1), grid(c + 1, r + 1), corner[2]);
                const bool e = Project3DPoint(terms, float(c), float(r + 1), grid(c, r + 1), corner[3]);
                if (!(a && b && d && e)) continue;
                p.setBrush(colourOf(c, r));
                p.drawPolygon(corner, 4, Qt::OddEvenFill);
            }
        }
        if (afterLine && !afterLine(outer, Cell3DProgress(order, outer, W, H))) return false;
    }
    return true;
}

} // namespace views
