/*
 * Reads a track or labels file line by line and paints it onto the target's image in the same
 * pass. Both entry points open the file, let the shared parsers judge the lines, turn positions
 * into pixels through place and gather complaints in the outcome. Tracks go on to TrackDrawer,
 * which strokes lines at once but holds an area's corners until its segment ends; labels are drawn
 * inside their own loop. The target's callbacks are asked between points or lines, so a stop
 * leaves on the image what is already painted.
 */
#include "overlays/ObjectFileDrawing.h"

#include "core/DelimitedText.h"
#include "core/LineNotes.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "pictures/GdiLine.h"
#include "overlays/ObjectFiles.h"
#include "platform/OpenForReading.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace overlays {

namespace {

// Points far off the picture are pulled to this margin around it, so that
// what reaches the line and polygon code stays small.
constexpr int kOffPictureMargin_px = 100;
// Used as a mask: it cuts a colour to its low 24 bits, so 0xFF123456 becomes 0x123456.
constexpr std::int64_t kMaxColour = kMaxTrackColour;
// Pixels per point of the picture fonts.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

QString shownNameOf(const QString& path, const ObjectDrawTarget& t) {
    return t.shownName.isEmpty() ? QFileInfo(path).fileName() : t.shownName;
}

QString problemText(const QString& path, const ObjectDrawTarget& t, qint64 line, const QString& what) {
    return ObjectLineProblem(shownNameOf(path, t), line, what);
}

int limitCoordinate(float v, int high) {
    // The test is negated because a comparison with NaN is false: NaN ends here and does not reach
    // the rounding. For a picture 800 wide, high is 899 and the results run from -100 to 899.
    if (!(v >= -kOffPictureMargin_px)) return -kOffPictureMargin_px;   // NaN too
    if (v > high) return high;
    return pictures::RoundPixel(v);
}

// The pixel is already pulled to the margin, so the answer of GeoToPicture is kept beside it; the
// drawing code decides by inside, not by the pixel.
struct PlacedPoint {
    QPoint pixel;
    bool inside = false;
};

PlacedPoint place(const ObjectDrawTarget& t, double lat_deg, double lon_deg) {
    float x = 0, y = 0;
    PlacedPoint p;
    // Longitude goes first here, the reverse of place's own order. Both are plain numbers, so a
    // swap would still compile.
    p.inside = GeoToPicture(t.geo, static_cast<float>(lon_deg), static_cast<float>(lat_deg), x, y);
    p.pixel = QPoint(limitCoordinate(x, int(t.geo.ScaleWidth) + kOffPictureMargin_px - 1),
                     limitCoordinate(y, int(t.geo.ScaleHeight) + kOffPictureMargin_px - 1));
    return p;
}

// A line drawn with the mask pen: every pixel the pen covers is ANDed with
// the colour, so a light colour keeps dark detail below it.
void maskLine(QImage& image, const pictures::GdiPen& pen, QPoint from, QPoint to) {
    const int width = pen.width_px < 1 ? 1 : pen.width_px;
    // The pen spreads around the line, and an even width puts its extra pixel right and below:
    // width 3 covers -1 to 1, width 4 covers -1 to 2.
    const int low = -(width - 1) / 2, high = width / 2;
    // The top byte is all ones, so the AND leaves that byte of the image's pixel as it was.
    const QRgb mask = pen.colour | 0xFF000000u;
    // Wide pens overlap; a pixel ANDed twice is the same, so no bookkeeping.
    for (const QPoint& p : pictures::GdiLinePixels(from, to))
        for (int oy = low; oy <= high; ++oy) {
            const int y = p.y() + oy;
            if (y < 0 || y >= image.height()) continue;
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int ox = low; ox <= high; ++ox) {
                const int x = p.x() + ox;
                if (x >= 0 && x < image.width()) row[x] &= mask;
            }
        }
}

// Holds the target by reference, so the target must outlive the drawer. The painter is begun for
// areas alone; lines are written to the image without it.
class TrackDrawer {
public:
    TrackDrawer(const ObjectDrawTarget& t, bool filled, bool mask, QRgb colour, int width)
        : m_t(t), m_filled(filled), m_mask(mask) {
        m_pen.colour = colour;
        m_pen.width_px = width;
        if (filled) {
            m_painter.begin(t.image);
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(QColor(colour));
            m_painter.setRenderHint(QPainter::Antialiasing, false);
            if (mask) m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            // A vertex lies on the centre of its pixel; the fill takes the
            // pixels whose centres are inside.
            m_painter.translate(0.5, 0.5);
        }
    }

    void add(const PlacedPoint& p, bool startsSegment) {
        if (m_filled) {
            // A new segment closes the area before it. The last area has no successor, so the
            // caller must flush it.
            if (startsSegment) flushPolygon();
            m_polygon << p.pixel;
            m_polygonSeen = m_polygonSeen || p.inside;
            return;
        }
        // The first point of a segment only sets where the next line begins. Later points draw
        // when either end is inside, unless the point falls on the pixel where the last drawn line
        // ended, as when two close points round to one pixel.
        if (startsSegment) {
            m_haveLastEnd = false;
        } else if ((p.inside || m_prev.inside) && !(m_haveLastEnd && p.pixel == m_lastEnd)) {
            if (m_mask)
                maskLine(*m_t.image, m_pen, m_prev.pixel, p.pixel);
            else
                pictures::DrawGdiLine(*m_t.image, m_pen, m_prev.pixel.x(), m_prev.pixel.y(), p.pixel.x(), p.pixel.y());
            m_lastEnd = p.pixel;
            m_haveLastEnd = true;
        }
        m_prev = p;
    }

    void flushPolygon() {
        // Fewer than three corners enclose nothing, and an area with no corner inside the picture
        // is left out. The corners are cleared either way, so the next segment starts empty.
        if (m_polygon.size() >= 3 && m_polygonSeen) m_painter.drawPolygon(m_polygon, Qt::OddEvenFill);
        m_polygon.clear();
        m_polygonSeen = false;
    }

private:
    const ObjectDrawTarget& m_t;
    bool m_filled;
    bool m_mask;
    pictures::GdiPen m_pen;
    QPainter m_painter;
    QPolygon m_polygon;
    bool m_polygonSeen = false;
    PlacedPoint m_prev;
    QPoint m_lastEnd;
    bool m_haveLastEnd = false;
};

// A target without a running callback cannot be stopped this way.
bool keepGoing(const ObjectDrawTarget& t) { return !t.running || t.running(); }

} // namespace

QFont LabelFont(const QString& name, double size_pt, bool bold, bool italic) {
    QFont font(name);
    // Sized in pixels, so the screen's resolution plays no part: 9 points give 12 pixels, 10
    // points give 13. Tiny sizes still get one pixel.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size_pt * kPixelsPerPoint))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

ObjectDrawOutcome DrawTrackFile(const QString& path, bool filled, const ObjectDrawTarget& t) {
    ObjectDrawOutcome out;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        out.problem = QStringLiteral("%1: %2").arg(shownNameOf(path, t), refused);
        return out;
    }
    QStringList header;
    for (int line = 1; line <= kTrackHeaderLines && TextLinesLeft(file); ++line) header << ReadTextLine(file);
    TrackHeader h;
    const QString headerProblem = CheckTrackHeader(header, !filled, h);
    if (!headerProblem.isEmpty()) {
        out.problem = shownNameOf(path, t) + QStringLiteral(": ") + headerProblem;
        return out;
    }
    const std::int64_t count = h.count == 0 ? kTrackCountForZero : h.count;

    out.drawn = true;
    // The mask pen follows the name in path, not shownName, so a temporary copy must keep the part
    // of the name that decides it.
    TrackDrawer drawer(t, filled, IsMaskPenFileName(QFileInfo(path).fileName()), pictures::RgbOfProgramColour(h.colour),
                       h.width_px);
    double threshold = 0;
    bool stopped = false;
    qint64 lineNumber = kTrackHeaderLines;
    TrackPoint point;
    for (std::int64_t i = 1; i <= count; ++i) {
        // With 32 points this reports at points 1, 5 and 9: after point 1 the threshold is
        // 0.13125, which 4/32 does not pass and 5/32 does.
        if (double(i) / double(count) > threshold) {
            threshold = double(i) / double(count) + 0.1;
            if (t.progress && !t.progress(double(i), double(count))) {
                stopped = true;
                break;
            }
        }
        if (!keepGoing(t)) {
            stopped = true;
            break;
        }
        // The next point: blank lines carry nothing, other lines that are
        // no point are named and passed over, so that one bad line does not
        // silently end the drawing.
        bool found = false;
        // Lines passed over do not use up the count: a count of 3 with one bad line among them
        // reads four lines. A file that ends before the count is reached simply ends the drawing.
        while (!found && TextLinesLeft(file)) {
            const QString line = ReadTextLine(file);
            ++lineNumber;
            if (IsBlankObjectLine(line)) continue;
            const QString why = ParseTrackPoint(line, point);
            if (why.isEmpty()) found = true;
            else AddLineNote(out.skipped, out.skippedMore,
                             problemText(path, t, lineNumber, why + QStringLiteral("; the line is passed over")));
        }
        if (!found) break;
        // The first point starts a segment whatever its code says, as there is no earlier point to
        // join it to.
        drawer.add(place(t, point.lat_deg, point.lon_deg), i == 1 || point.startsSegment);
    }
    // After a stop the last area may lack corners, so it is not filled.
    if (filled && !stopped && keepGoing(t)) drawer.flushPolygon();
    return out;
}

ObjectDrawOutcome DrawLabelsFile(const QString& path, bool cities, const ObjectDrawTarget& t) {
    ObjectDrawOutcome out;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        out.problem = QStringLiteral("%1: %2").arg(shownNameOf(path, t), refused);
        return out;
    }
    out.drawn = true;
    QPainter painter(t.image);
    painter.setFont(t.labelFont);
    const QFontMetrics metrics(t.labelFont);
    double lonFactor = 1;
    pictures::GdiPen pen;
    qint64 lineNumber = 0;
    LabelRow label;
    while (TextLinesLeft(file) && keepGoing(t)) {
        QString line = ReadTextLine(file);
        ++lineNumber;
        // The header line decides the longitude sign, by the rule the
        // editor's Load and Save use too.
        if (lineNumber == 1) {
            if (IsLabelsHeaderLine(line)) continue;
            lonFactor = -1;
            out.note = LabelsHeaderMissingNote(shownNameOf(path, t));
        }
        if (IsBlankObjectLine(line)) continue;
        // The editor's Load reads the same way: what is drawn here is what
        // it keeps, and a line passed over here is named as Load names it.
        const QString why = ParseLabelLine(line, label);
        if (!why.isEmpty()) {
            AddLineNote(out.skipped, out.skippedMore,
                        problemText(path, t, lineNumber, why + QStringLiteral("; the line is passed over")));
            continue;
        }
        // Unlike a line passed over, a label with remarks is still drawn; its remarks share the
        // skipped list and its limit.
        for (const QString& remark : label.remarks)
            AddLineNote(out.skipped, out.skippedMore, problemText(path, t, lineNumber, remark));

        const PlacedPoint p = place(t, label.lat_deg, lonFactor * label.lon_deg);
        // The point decides for the whole label, even if its text would reach into the picture.
        if (!p.inside) continue;
        const std::int32_t colour = label.colour;
        pen.colour = pictures::RgbOfProgramColour(colour);
        const int style = label.style;
        const int x = p.pixel.x(), y = p.pixel.y();
        if (style != 4) {
            pictures::DrawGdiLine(*t.image, pen, x - 2, y, x + 3, y);
            pictures::DrawGdiLine(*t.image, pen, x, y - 2, x, y + 3);
        }
        const QString& text = label.text;
        const int w = metrics.horizontalAdvance(text), h = metrics.height();
        int cx = x, cy = y;
        // Style 0 keeps the text's top left corner at the point. For text 40 wide and 12 high at
        // (100, 50), style 2 starts at (60, 38) and style 4 at (80, 44).
        switch (style) {
        case 1: cy = y - h; break;
        case 2: cx = x - w; cy = y - h; break;
        case 3: cx = x - w; break;
        case 4: cx = pictures::RoundPixel(x - w / 2.0); cy = pictures::RoundPixel(y - h / 2.0); break;
        default: break;
        }
        const QString& back = label.back;
        // A back colour of the label's own is filled even when drawTransparent is set.
        // ParseLabelLine has turned unreadable ones into -1, so what reaches HexToInt is
        // hexadecimal.
        if (!back.isEmpty() && !cities) {
            if (back != QLatin1String("-1"))
                painter.fillRect(QRect(cx, cy, w + 1, h + 1),
                                 QColor(pictures::RgbOfProgramColour(HexToInt(back) & std::int32_t(kMaxColour))));
        } else if (!t.drawTransparent) {
            // The contrast is the colour with its 24 bits flipped: red, 0x0000FF, gets a box of
            // 0xFFFF00, which is cyan in this byte order.
            painter.fillRect(QRect(cx, cy, w + 1, h + 1), QColor(pictures::RgbOfProgramColour(~colour & std::int32_t(kMaxColour))));
        }
        painter.setPen(QColor(pen.colour));
        painter.drawText(QRect(cx, cy, w + 1, h + 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    return out;
}

} // namespace overlays
