/*
 * Paints the toolbar pictures and the program icon as vector drawings, so no image files are read.
 * A request for a button looks up its drawing in the table behind painters(), runs it on a
 * transparent pixmap in paintPixmap and hands the result to DrawnFor, which lightens weak shades
 * when the strip is dark. Drawings use a canvas of 16 by 16 units with y growing downwards, and
 * later strokes cover earlier ones, so statement order decides what is in front. Helpers other
 * than pencil leave their last pen and brush on the painter; a drawing must set what it needs
 * after calling one.
 */
#include "mainwindow/ToolbarIcons.h"

#include "mainwindow/ToolbarTable.h"

#include "core/ReadableText.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace mainwindow {

namespace {

// One palette for every picture, so the strip reads as one set.
constexpr double kPi = std::numbers::pi;
// Outlines and shaded faces are mostly derived from these with darker() and lighter(), whose
// argument is a percentage: darker(130) divides the brightness by 1.3, lighter(140) multiplies it
// by 1.4. Changing one colour here therefore shifts many pictures at once.
const QColor kInk(45, 45, 50);
const QColor kPaper(255, 255, 255);
const QColor kBlue(38, 104, 200);
const QColor kSky(160, 200, 240);
const QColor kGreen(52, 150, 70);
const QColor kLeaf(150, 210, 120);
const QColor kRed(205, 45, 40);
const QColor kYellow(245, 200, 50);
const QColor kBrown(150, 100, 55);
const QColor kOrange(235, 140, 40);
const QColor kGrey(130, 130, 135);

using Painter = std::function<void(QPainter&)>;

// Round caps extend a line by half its width at both ends. The dotted route of button 48 needs
// them, while dashedFrame has to switch them off.
QPen pen(const QColor& c, qreal w = 1.0) {
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// Sheet with its top right corner folded over by 3 units. The corners sit on half units, so at 16
// pixels a one unit pen fills whole pixels and straight edges stay sharp under antialiasing.
void page(QPainter& p, const QRectF& r = QRectF(3.5, 1.5, 9, 13)) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3, r.top() + 3));
    p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right(), r.top() + 3));
}

// The count alone decides how far down the lines go, 2 units apart; the height of r is not
// consulted, so the caller must pick a count that fits. Odd lines end 2 units early to look like
// ragged text.
void textLines(QPainter& p, const QRectF& r, int count) {
    p.setPen(pen(kGrey));
    for (int i = 0; i < count; ++i) {
        const qreal y = r.top() + i * 2.0;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right() - (i % 2) * 2, y));
    }
}

void folder(QPainter& p) {
    p.setPen(pen(kBrown.darker(130)));
    p.setBrush(kYellow.darker(110));
    p.drawRect(QRectF(0.5, 4.5, 13, 10));
    p.drawRect(QRectF(0.5, 3.5, 5, 2));
    // The front flap is drawn last and leans to the right, covering most of the back panel, so the
    // folder looks open.
    p.setBrush(kYellow);
    QPolygonF front;
    front << QPointF(2.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 14.5) << QPointF(0.5, 14.5);
    p.drawPolygon(front);
}

// The outline and the shutter slot are derived from the body colour, so one drawing serves the
// save buttons in blue, green and orange.
void disk(QPainter& p, const QColor& body) {
    p.setPen(pen(body.darker(160)));
    p.setBrush(body);
    QPainterPath path;
    path.moveTo(1.5, 1.5);
    path.lineTo(12.5, 1.5);
    path.lineTo(14.5, 3.5);
    path.lineTo(14.5, 14.5);
    path.lineTo(1.5, 14.5);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(8.5, 2.5, 2, 3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

// Three stations and their links.
void network(QPainter& p, const QPointF& o = QPointF(0, 0), qreal s = 1.0,
             const QColor& link = kBlue, bool withLinks = true) {
    // Positions and disc radius scale with s, but pen widths do not, so small networks keep
    // visible lines. With o = (4, 4) and s = 0.6, a lands on (5.8, 11.2) and the radius becomes
    // 1.32.
    const QPointF a = o + QPointF(3, 12) * s, b = o + QPointF(13, 11) * s, c = o + QPointF(8, 3) * s;
    // Links go down before the discs, which then hide the line ends.
    if (withLinks) {
        p.setPen(pen(link, 1.4));
        p.drawLine(a, b);
        p.drawLine(b, c);
        p.drawLine(c, a);
    }
    p.setPen(pen(kInk));
    p.setBrush(kRed);
    const qreal r = 2.2 * s;
    p.drawEllipse(a, r, r);
    p.drawEllipse(b, r, r);
    p.setBrush(kGreen);
    p.drawEllipse(c, r, r);
}

// A lattice mast standing on `base`, with its aerial at the top.
void mast(QPainter& p, qreal x, qreal base, qreal height, const QColor& c = kInk) {
    // y grows downwards, so the top is base minus height: a base of 15 and a height of 12 put the
    // aerial at y = 3.
    const qreal top = base - height;
    p.setPen(pen(c, 1.2));
    p.drawLine(QPointF(x - height * 0.28, base), QPointF(x, top));
    p.drawLine(QPointF(x + height * 0.28, base), QPointF(x, top));
    // Halfway up, the legs have closed in from 0.28 to 0.14 of the height on either side, so this
    // crossbar ends exactly on them.
    p.drawLine(QPointF(x - height * 0.14, base - height * 0.5), QPointF(x + height * 0.14, base - height * 0.5));
    p.setBrush(kRed);
    p.setPen(pen(kRed.darker(140)));
    p.drawEllipse(QPointF(x, top), 1.3, 1.3);
}

// Angles are in degrees, with 0 at three o'clock and positive values running anticlockwise. A
// start of -40 and a span of 80 thus open to the right, and a start of 140 opens to the left.
void waves(QPainter& p, const QPointF& c, int count, qreal startDeg, qreal spanDeg, const QColor& col = kBlue) {
    p.setPen(pen(col, 1.1));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= count; ++i) {
        const qreal r = 2.0 + 2.2 * i;
        // Radii run 4.2, 6.4, 8.6 and so on. drawArc takes sixteenths of a degree, hence the
        // factor 16.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(startDeg * 16), int(spanDeg * 16));
    }
}

void terrain(QPainter& p, const QRectF& r) {
    p.setPen(pen(kInk));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kLeaf);
    g.setColorAt(0.6, QColor(215, 200, 140));
    g.setColorAt(1, kBrown.lighter(140));
    p.setBrush(g);
    p.drawRect(r);
    p.setPen(pen(kBrown, 0.9));
    p.setBrush(Qt::NoBrush);
    // Contours and river are placed as fractions of r, so the same map works at 9 by 7 as well as
    // at 13 by 13 units.
    const QPointF c = r.center() + QPointF(1.5, 0.5);
    p.drawEllipse(c, r.width() * 0.28, r.height() * 0.22);
    p.drawEllipse(c, r.width() * 0.14, r.height() * 0.1);
    p.setPen(pen(kBlue, 1.1));
    p.drawLine(QPointF(r.left() + 1, r.bottom() - 2), QPointF(r.left() + r.width() * 0.45, r.top() + 1));
}

void pictureFrame(QPainter& p, const QRectF& r) {
    p.setPen(pen(kInk));
    p.setBrush(kSky);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(r.right() - 3, r.top() + 3), 1.6, 1.6);
    QPolygonF hill;
    hill << QPointF(r.left() + 0.5, r.bottom() - 0.5) << QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.35)
         << QPointF(r.left() + r.width() * 0.65, r.top() + r.height() * 0.65)
         << QPointF(r.left() + r.width() * 0.8, r.top() + r.height() * 0.5) << QPointF(r.right() - 0.5, r.bottom() - 0.5);
    p.setBrush(kGreen);
    p.drawPolygon(hill);
    // The border is drawn a second time without a fill, so that it stays whole whatever the sun
    // and hill painted next to it.
    p.setPen(pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& c = kGreen) {
    p.setPen(pen(c, 2.0));
    p.drawLine(from, to);
    // Direction of travel in radians, from which both barbs are built. atan2 copes with vertical
    // arrows, where dx is 0.
    const qreal a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const qreal len = 3.5;
    // The barbs lie 3.5 units back from the tip, turned 0.6 radians to either side. For an arrow
    // from (9, 12.5) to (1.5, 12.5) the angle is pi, and they land at x = 4.4, about 2 units above
    // and below the shaft.
    const QPointF l(to.x() - len * std::cos(a - 0.6), to.y() - len * std::sin(a - 0.6));
    const QPointF r(to.x() - len * std::cos(a + 0.6), to.y() - len * std::sin(a + 0.6));
    p.setBrush(c);
    // The head gets a thinner pen than the shaft, since a 2 unit outline would blunt the small
    // triangle.
    p.setPen(pen(c, 1.0));
    p.drawPolygon(QPolygonF() << to << l << r);
}

// A small yellow star: "new".
void sparkle(QPainter& p, const QPointF& c) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2) ? 1.5 : 4.0;
        // Ten points, 36 degrees apart, alternate between radius 4 and 1.5. Starting at -90
        // degrees puts the first one straight up, at (c.x, c.y - 4).
        const qreal a = -kPi / 2 + i * kPi / 5;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    p.setPen(pen(kOrange.darker(130), 0.8));
    p.setBrush(kYellow);
    p.drawPolygon(star);
}

void pencil(QPainter& p, const QPointF& tip = QPointF(2.5, 13.5)) {
    // The saved state covers the transform as well as pen and brush, so whatever is drawn after
    // the pencil is neither moved nor rotated.
    p.save();
    p.translate(tip);
    // The pencil is described lying along the x axis with its point at the origin. Turning by -45
    // degrees lifts the far end up and to the right: local (13, 0) comes out about 9.2 units right
    // of and above the tip.
    p.rotate(-45);
    p.setPen(pen(kInk));
    p.setBrush(kYellow);
    p.drawRect(QRectF(3, -1.8, 10, 3.6));
    p.setBrush(QColor(240, 210, 170));
    p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(3, -1.8) << QPointF(3, 1.8));
    p.setBrush(kRed);
    p.drawRect(QRectF(11, -1.8, 2, 3.6));
    p.restore();
}

void clipboard(QPainter& p) {
    p.setPen(pen(kBrown.darker(140)));
    p.setBrush(kBrown.lighter(130));
    p.drawRoundedRect(QRectF(1.5, 2.5, 11, 12.5), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 4.5, 7, 9));
    p.setBrush(kGrey);
    p.drawRect(QRectF(4.5, 1.5, 5, 2.5));
    // Three lines at y = 7, 9 and 11 stay inside the paper, which ends at 13.5.
    textLines(p, QRectF(5, 7, 4.5, 5), 3);
}

void redCross(QPainter& p, const QRectF& r) {
    p.setPen(pen(kRed, 2.2));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void globe(QPainter& p, const QPointF& c, qreal r) {
    // The highlight sits up and to the left of the centre. The farthest rim point is about 1.57 r
    // away from it, so a gradient radius of 1.6 r reaches nearly full blue just at the lower right
    // edge.
    QRadialGradient g(c - QPointF(r * 0.4, r * 0.4), r * 1.6);
    g.setColorAt(0, kSky.lighter(115));
    g.setColorAt(1, kBlue);
    p.setPen(pen(kBlue.darker(150)));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(c + QPointF(-r * 0.35, -r * 0.2), r * 0.35, r * 0.45);
    p.drawEllipse(c + QPointF(r * 0.4, r * 0.35), r * 0.3, r * 0.25);
    p.setPen(pen(kPaper, 0.6));
    p.setBrush(Qt::NoBrush);
    // A narrow ellipse of full height reads as two meridians; the line after it is the equator.
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
}

// The main peak is at x = 6, 9 units above baseY, which is (6, 5.5) for the default. The drawings
// of buttons 35 and 47 stand a flag and a mast on that point with fixed numbers, so moving the
// peak means moving those too.
void mountain(QPainter& p, qreal baseY = 14.5) {
    QPolygonF m;
    m << QPointF(0.5, baseY) << QPointF(6, baseY - 9) << QPointF(8.5, baseY - 6) << QPointF(10.5, baseY - 8)
      << QPointF(15.5, baseY);
    p.setPen(pen(kBrown.darker(130)));
    p.setBrush(kBrown.lighter(120));
    p.drawPolygon(m);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    // The lower corners of the snow cap lie close to the two slopes, so it follows the outline of
    // the peak.
    p.drawPolygon(QPolygonF() << QPointF(6, baseY - 9) << QPointF(4.6, baseY - 6.8) << QPointF(7.2, baseY - 7.3));
}

void ruler(QPainter& p, const QRectF& r) {
    p.setPen(pen(kInk));
    p.setBrush(kYellow.lighter(120));
    p.drawRect(r);
    // Ticks hang from the top edge every 2 units and stop before the right edge. For a left edge
    // of 0.5 and a width of 15 they stand at 2.5 to 14.5.
    for (qreal x = r.left() + 2; x < r.right(); x += 2)
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.top() + ((int(x) % 4 == 1) ? r.height() * 0.6 : r.height() * 0.35)));
}

void dashedFrame(QPainter& p, const QRectF& r) {
    QPen dash = pen(kInk);
    // Dash lengths are multiples of the pen width, which is 1 here, so dashes are 2 units long
    // with gaps of 1.5.
    dash.setDashPattern({2, 1.5});
    // Round caps would lengthen a dash by half a unit at both ends and shrink the gaps from 1.5 to
    // 0.5.
    dash.setCapStyle(Qt::FlatCap);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// The position in the table is the button number, so entries must stay in the order of the
// toolbar's buttons. One entry too many does not compile, but one too few does: it leaves an empty
// function at the end, which throws std::bad_function_call when called.
const std::array<Painter, kToolbarButtonCount>& painters() {
    // Built on the first call and kept for the rest of the run, so returning a reference is fine.
    static const std::array<Painter, kToolbarButtonCount> table = {{
        /* 0 New networks */ [](QPainter& p) { network(p); sparkle(p, QPointF(12, 4)); },
        /* 1 Open networks */ [](QPainter& p) { folder(p); network(p, QPointF(4, 4), 0.6); },
        /* 2 Save networks */ [](QPainter& p) { disk(p, kBlue); },
        /* 3 Save networks as */ [](QPainter& p) { disk(p, kBlue); pencil(p, QPointF(6.5, 15)); },
        /* 4 Networks properties */ [](QPainter& p) { page(p, QRectF(1.5, 1.5, 13, 13)); network(p, QPointF(1.5, 1.5), 0.8); },
        /* 5 Units properties */ [](QPainter& p) { mast(p, 8, 15, 12); waves(p, QPointF(8, 3), 2, -40, 80); waves(p, QPointF(8, 3), 2, 140, 80); },
        /* 6 Open map */ [](QPainter& p) { folder(p); terrain(p, QRectF(5.5, 0.5, 9, 7)); },
        /* 7 Save map as */ [](QPainter& p) { disk(p, kGreen); },
        /* 8 Map properties */ [](QPainter& p) {
            // The map square is centred on (8, 8), where the red cross hair meets.
            terrain(p, QRectF(1.5, 1.5, 13, 13));
            p.setPen(pen(kRed, 1.2));
            p.drawLine(QPointF(8, 4), QPointF(8, 12));
            p.drawLine(QPointF(4, 8), QPointF(12, 8));
        },
        /* 9 Previous map */ [](QPainter& p) { terrain(p, QRectF(5.5, 1.5, 10, 10)); arrow(p, QPointF(9, 12.5), QPointF(1.5, 12.5), kBlue); },
        /* 10 Next map */ [](QPainter& p) { terrain(p, QRectF(0.5, 1.5, 10, 10)); arrow(p, QPointF(6, 12.5), QPointF(14.5, 12.5), kBlue); },
        /* 11 New picture */ [](QPainter& p) { pictureFrame(p, QRectF(0.5, 3.5, 13, 11)); sparkle(p, QPointF(12, 4)); },
        /* 12 Open picture */ [](QPainter& p) { folder(p); pictureFrame(p, QRectF(5.5, 0.5, 9, 7)); },
        /* 13 Save picture as */ [](QPainter& p) { disk(p, kOrange); },
        /* 14 Picture properties */ [](QPainter& p) { pictureFrame(p, QRectF(0.5, 0.5, 11, 9)); page(p, QRectF(7.5, 6.5, 7, 9)); textLines(p, QRectF(9, 10.5, 4, 4), 3); },
        /* 15 Print */ [](QPainter& p) {
            page(p, QRectF(4.5, 0.5, 7, 6));
            p.setPen(pen(kInk));
            p.setBrush(kGrey.lighter(140));
            // The body overlaps the last unit of the sheet above, which therefore seems to feed
            // into it; the printed sheet is drawn afterwards and lies in front.
            p.drawRoundedRect(QRectF(0.5, 5.5, 15, 6), 1, 1);
            p.setBrush(kPaper);
            p.drawRect(QRectF(3.5, 9.5, 9, 5.5));
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(QPointF(13, 7.5), 0.9, 0.9);
        },
        /* 16 Copy */ [](QPainter& p) { page(p, QRectF(1.5, 0.5, 8, 10)); page(p, QRectF(6.5, 5.5, 8, 10)); },
        /* 17 Paste */ [](QPainter& p) { clipboard(p); },
        /* 18 Paste as new picture */ [](QPainter& p) { clipboard(p); pictureFrame(p, QRectF(7.5, 8.5, 8, 7)); },
        /* 19 Merge pictures */ [](QPainter& p) {
            pictureFrame(p, QRectF(0.5, 0.5, 10, 8));
            // At 75 percent the first picture shows through where the two overlap, from x = 5.5 to
            // 10.5 and y = 6.5 to 8.5.
            p.setOpacity(0.75);
            pictureFrame(p, QRectF(5.5, 6.5, 10, 8));
            p.setOpacity(1);
        },
        /* 20 Draw grid */ [](QPainter& p) {
            p.setPen(pen(kBlue));
            // Gives four lines in each direction, at 1.5, 6, 10.5 and 15.
            for (qreal v = 1.5; v < 16; v += 4.5) {
                p.drawLine(QPointF(v, 0.5), QPointF(v, 15.5));
                p.drawLine(QPointF(0.5, v), QPointF(15.5, v));
            }
        },
        /* 21 Draw rings */ [](QPainter& p) {
            // An ellipse is filled with the current brush, so with one set the larger rings would
            // cover the smaller ones drawn before them.
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(kRed, 1.1));
            for (qreal r : {2.0, 4.5, 7.0}) p.drawEllipse(QPointF(8, 8), r, r);
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawEllipse(QPointF(8, 8), 0.9, 0.9);
        },
        /* 22 Draw objects */ [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kLeaf);
            p.drawPolygon(QPolygonF() << QPointF(1.5, 14.5) << QPointF(5, 6.5) << QPointF(9.5, 14.5));
            p.setBrush(kSky);
            p.drawEllipse(QPointF(11, 5), 3.8, 3.8);
            p.setPen(pen(kRed, 1.4));
            // drawPolyline ignores the brush, so the sky blue still set from the disc does not
            // fill the space under this line.
            p.drawPolyline(QPolygonF() << QPointF(8, 12) << QPointF(11, 10) << QPointF(13, 13) << QPointF(15, 11));
        },
        /* 23 Rotate/Stretch */ [](QPainter& p) {
            p.setPen(pen(kBlue, 1.8));
            p.setBrush(Qt::NoBrush);
            // Runs anticlockwise from 60 to 330 degrees, leaving a quarter open at the right.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
            // Laid over the start of the arc near (10.8, 3.2), so the head points clockwise into
            // the gap.
            arrow(p, QPointF(8.5, 2.7), QPointF(12.5, 3.5), kBlue);
        },
        /* 24 Flood */ [](QPainter& p) {
            // A base of 11.5 instead of 14.5 lifts the summit to y = 2.5, well clear of the water
            // that starts at y = 9.
            mountain(p, 11.5);
            p.setPen(Qt::NoPen);
            // Slightly translucent, so the foot of the mountain still shows faintly under water.
            p.setBrush(QColor(60, 120, 220, 220));
            p.drawRect(QRectF(0, 9, 16, 7));
            p.setPen(pen(kPaper, 0.9));
            for (qreal y : {11.0, 13.5}) {
                QPainterPath w;
                w.moveTo(1, y);
                // One round adds a crest and a trough over 4 units. The rounds start at 1, 5, 9
                // and 13, so the last one runs to x = 17 and is cut off at the edge of the
                // picture.
                for (qreal x = 1; x < 15; x += 4) {
                    // The curve rises only half way to its control point, so an offset of 1.2
                    // gives a crest 0.6 high.
                    w.quadTo(x + 1, y - 1.2, x + 2, y);
                    w.quadTo(x + 3, y + 1.2, x + 4, y);
                }
                p.drawPath(w);
            }
        },
        /* 25 Stratification */ [](QPainter& p) {
            const QColor bands[] = {kBlue, kGreen, kYellow, kOrange, kBrown};
            for (int i = 0; i < 5; ++i) {
                p.setPen(Qt::NoPen);
                // Read from the end, which puts brown at the top and blue at the bottom. Five
                // bands of 2.8 fill the 14 units inside the frame.
                p.setBrush(bands[4 - i]);
                p.drawRect(QRectF(1, 1 + i * 2.8, 14, 2.8));
            }
            p.setPen(pen(kInk));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
        },
        /* 26 Elevation contour */ [](QPainter& p) {
            // drawPath fills open curves as if they were closed, so the contours need an empty
            // brush to stay lines.
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(kBrown, 1.1));
            QPainterPath a;
            a.moveTo(1, 12);
            a.cubicTo(3, 2, 11, 1, 15, 6);
            p.drawPath(a);
            QPainterPath b;
            b.moveTo(3, 13);
            b.cubicTo(5, 6, 10, 5, 13, 9);
            p.drawPath(b);
            p.drawEllipse(QPointF(8.5, 10.5), 2, 1.3);
        },
        /* 27 Force gray scale */ [](QPainter& p) {
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    // Grey rises along the diagonal from 40 in the top left cell to 40 + 6 * 30 =
                    // 220 in the bottom right one, staying within 0 to 255.
                    const int v = 40 + (i + j) * 30;
                    p.fillRect(QRectF(1 + i * 3.5, 1 + j * 3.5, 3.5, 3.5), QColor(v, v, v));
                }
            p.setPen(pen(kInk));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
        },
        /* 28 Shadow */ [](QPainter& p) {
            // The light spot is off the disc's centre, towards the top left. The far rim is about
            // 11.1 units away from it, so the radius of 11 spreads the shading over the whole
            // disc.
            QRadialGradient g(QPointF(5, 5), 11);
            g.setColorAt(0, kPaper);
            g.setColorAt(1, kGrey.darker(150));
            p.setPen(pen(kInk));
            p.setBrush(g);
            p.drawEllipse(QPointF(8, 8.5), 6.5, 6.5);
        },
        /* 29 Distance scale */ [](QPainter& p) {
            p.setPen(pen(kInk));
            for (int i = 0; i < 4; ++i) {
                p.setBrush(i % 2 ? kPaper : kInk);
                // Four boxes of 3.75 make 15 units, so the bar ends at 15.5, right under the
                // second end mark.
                p.drawRect(QRectF(0.5 + i * 3.75, 8.5, 3.75, 3));
            }
            p.drawLine(QPointF(0.5, 5.5), QPointF(0.5, 8.5));
            p.drawLine(QPointF(15.5, 5.5), QPointF(15.5, 8.5));
        },
        /* 30 Corners coordinates */ [](QPainter& p) {
            p.setPen(pen(kInk, 1.4));
            p.drawPolyline(QPolygonF() << QPointF(1.5, 6) << QPointF(1.5, 1.5) << QPointF(6, 1.5));
            p.drawPolyline(QPolygonF() << QPointF(10, 14.5) << QPointF(14.5, 14.5) << QPointF(14.5, 10));
            p.setPen(pen(kBlue));
            p.drawLine(QPointF(4, 4.5), QPointF(9, 4.5));
            p.drawLine(QPointF(7, 11.5), QPointF(12, 11.5));
        },
        /* 31 Fit map to picture/selection */ [](QPainter& p) { terrain(p, QRectF(3.5, 3.5, 9, 9)); dashedFrame(p, QRectF(0.5, 0.5, 15, 15)); },
        /* 32 Fit map to units */ [](QPainter& p) { dashedFrame(p, QRectF(0.5, 0.5, 15, 15)); network(p, QPointF(1, 1), 0.85, kBlue, false); },
        /* 33 Elevation grid */ [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kPaper);
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
            p.setPen(pen(kGrey));
            p.drawLine(QPointF(5.5, 0.5), QPointF(5.5, 15.5));
            p.drawLine(QPointF(10.5, 0.5), QPointF(10.5, 15.5));
            p.drawLine(QPointF(0.5, 5.5), QPointF(15.5, 5.5));
            p.drawLine(QPointF(0.5, 10.5), QPointF(15.5, 10.5));
            // fillRect ignores the current pen and brush, so the red cell gets no outline.
            p.fillRect(QRectF(6, 6, 4.5, 4.5), kRed);
            p.setPen(pen(kBlue, 1.2));
            for (QPointF c : {QPointF(3, 3), QPointF(13, 3), QPointF(3, 13), QPointF(13, 13), QPointF(8, 3), QPointF(3, 8)})
                p.drawLine(c - QPointF(1, 0), c + QPointF(1, 0));
        },
        /* 34 World map */ [](QPainter& p) { globe(p, QPointF(8, 8), 7); },
        /* 35 Find peak elevation */ [](QPainter& p) {
            mountain(p);
            p.setPen(pen(kRed, 1.2));
            // The pole stands on the summit that mountain() draws for its default base.
            p.drawLine(QPointF(6, 5.5), QPointF(6, 0.5));
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF() << QPointF(6, 0.5) << QPointF(10, 2) << QPointF(6, 3.5));
        },
        /* 36 Find lowest elevation */ [](QPainter& p) {
            p.setPen(pen(kBrown.darker(130)));
            p.setBrush(kBrown.lighter(120));
            p.drawPolygon(QPolygonF() << QPointF(0.5, 4) << QPointF(8, 14) << QPointF(15.5, 4) << QPointF(15.5, 15.5) << QPointF(0.5, 15.5));
            // Straight down, so the angle in arrow() is pi / 2; the tip stops in the notch above
            // its lowest point at y = 14.
            arrow(p, QPointF(8, 0.5), QPointF(8, 8.5), kRed);
        },
        /* 37 Show networks */ [](QPainter& p) { network(p); },
        /* 38 Show units */ [](QPainter& p) { network(p, QPointF(0, 0), 1.0, kBlue, false); },
        /* 39 Hide networks */ [](QPainter& p) { network(p); redCross(p, QRectF(3, 3, 10, 10)); },
        /* 40 Flight */ [](QPainter& p) {
            // An aircraft seen from above, heading north-east.
            QPolygonF plane;
            // Outlined around the origin with the nose up, the right half first and then its
            // mirror image in reverse order. A change on one side needs the same change with x
            // negated on the other.
            plane << QPointF(0, -7.5) << QPointF(1.1, -5.5) << QPointF(1.1, -1.8) << QPointF(7.2, 1.6)
                  << QPointF(7.2, 3) << QPointF(1.1, 1.2) << QPointF(1.1, 4.6) << QPointF(3.2, 6.2)
                  << QPointF(3.2, 7.3) << QPointF(0, 6.4) << QPointF(-3.2, 7.3) << QPointF(-3.2, 6.2)
                  << QPointF(-1.1, 4.6) << QPointF(-1.1, 1.2) << QPointF(-7.2, 3) << QPointF(-7.2, 1.6)
                  << QPointF(-1.1, -1.8) << QPointF(-1.1, -5.5);
            p.save();
            // Points are rotated first and moved afterwards, although the calls read the other way
            // round. The nose at (0, -7.5) turns to (5.3, -5.3) and ends at (13.3, 2.7).
            p.translate(8, 8);
            p.rotate(45);
            p.setPen(pen(kInk, 0.8));
            p.setBrush(kGrey.lighter(150));
            p.drawPolygon(plane);
            p.restore();
        },
        /* 41 Full screen */ [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kSky);
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
            const QColor c = kBlue.darker(120);
            // The tips lie 1 unit from the corners of the canvas, and the arrows start inside the
            // square, so they must follow it.
            arrow(p, QPointF(5, 5), QPointF(1, 1), c);
            arrow(p, QPointF(11, 5), QPointF(15, 1), c);
            arrow(p, QPointF(5, 11), QPointF(1, 15), c);
            arrow(p, QPointF(11, 11), QPointF(15, 15), c);
        },
        /* 42 Radio link */ [](QPainter& p) {
            // The feet spread 2.8 units to either side, from 0.2 to 5.8 here and from 10.2 to 15.8
            // for the other mast, so the pair just fits the canvas.
            mast(p, 3, 15.5, 10);
            mast(p, 13, 15.5, 10);
            p.setPen(pen(kRed, 1.2));
            p.drawPolyline(QPolygonF() << QPointF(4.5, 6) << QPointF(7, 4) << QPointF(8.5, 7) << QPointF(11.5, 5));
        },
        /* 43 Polar radio coverage */ [](QPainter& p) {
            const QColor ring[] = {QColor(80, 200, 80), kYellow, kOrange};
            // Largest disc first, with radii 7.5, 5 and 2.5; in the opposite order the orange one
            // would hide the other two.
            for (int i = 2; i >= 0; --i) {
                p.setPen(Qt::NoPen);
                p.setBrush(ring[i]);
                const qreal r = 2.5 + i * 2.5;
                p.drawEllipse(QPointF(8, 8), r, r);
            }
            p.setPen(pen(kInk, 0.7));
            for (int a = 0; a < 360; a += 45)
                p.drawLine(QPointF(8, 8), QPointF(8 + 7.5 * std::cos(a * kPi / 180), 8 + 7.5 * std::sin(a * kPi / 180)));
            mast(p, 8, 10, 5);
        },
        /* 44 Cartesian radio coverage */ [](QPainter& p) {
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) {
                    // Distance from the middle cell, counted in cells. The middle has 0 and turns
                    // green; its eight neighbours have 1 or 1.41 and turn yellow.
                    const qreal d = std::hypot(i - 2.0, j - 2.0);
                    const QColor c = d < 1 ? QColor(60, 190, 60) : d < 2 ? kYellow : d < 2.9 ? kOrange : QColor(235, 235, 235);
                    p.fillRect(QRectF(0.5 + i * 3, 0.5 + j * 3, 3, 3), c);
                }
            p.setPen(pen(kInk));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
        },
        /* 45 Interference radio coverage */ [](QPainter& p) {
            p.setPen(pen(kInk, 0.8));
            // Both discs are translucent, so the strip they share, from x = 5.5 to 10.5, shows a
            // mixture of the two colours.
            p.setBrush(QColor(60, 120, 220, 170));
            p.drawEllipse(QPointF(5.5, 8), 5, 5);
            p.setBrush(QColor(220, 50, 40, 170));
            p.drawEllipse(QPointF(10.5, 8), 5, 5);
        },
        /* 46 Fresnel radio coverage */ [](QPainter& p) {
            p.setPen(pen(kBlue, 1.0));
            // Translucent fill for the zone; the direct line is drawn after it along the long
            // axis, so it stays fully red.
            p.setBrush(QColor(160, 200, 240, 160));
            p.drawEllipse(QPointF(8, 8), 7, 3.6);
            p.setPen(pen(kRed, 1.0));
            p.drawLine(QPointF(1, 8), QPointF(15, 8));
            p.setPen(pen(kInk));
            p.setBrush(kInk);
            p.drawEllipse(QPointF(1.3, 8), 1.1, 1.1);
            p.drawEllipse(QPointF(14.7, 8), 1.1, 1.1);
        },
        /* 47 Find best sites */ [](QPainter& p) { mountain(p); mast(p, 6, 6, 5); sparkle(p, QPointF(12, 4)); },
        /* 48 Route radio coverage */ [](QPainter& p) {
            QPen dots = pen(kGreen, 2.0);
            // In pen widths of 2 units this is a dash of 0.2 and a gap of 4. The round caps set by
            // pen() turn such short dashes into dots; with flat caps they would be thin slivers.
            dots.setDashPattern({0.1, 2});
            p.setPen(dots);
            QPainterPath route;
            route.moveTo(1.5, 14);
            route.cubicTo(4, 4, 10, 14, 14, 2.5);
            p.drawPath(route);
            p.setPen(pen(kInk));
            p.setBrush(kRed);
            // Centred on the end point of the curve, so both must move together.
            p.drawEllipse(QPointF(14, 2.5), 1.8, 1.8);
        },
        /* 49 Visual coverage */ [](QPainter& p) {
            QPainterPath eye;
            eye.moveTo(0.5, 8);
            // The lids pass half way towards their control points, reaching y = 4 and y = 12, so
            // the iris of radius 3 fits between them.
            eye.quadTo(8, 0, 15.5, 8);
            eye.quadTo(8, 16, 0.5, 8);
            p.setPen(pen(kInk));
            p.setBrush(kPaper);
            p.drawPath(eye);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(8, 8), 3, 3);
            p.setBrush(kInk);
            p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
        },
        /* 50 Visual horizon */ [](QPainter& p) {
            p.fillRect(QRectF(0, 0, 16, 10), kSky);
            p.setPen(Qt::NoPen);
            p.setBrush(kYellow);
            p.drawEllipse(QPointF(8, 10), 4, 4);
            // Painted after the sun to hide its lower half: the disc is centred on y = 10, exactly
            // where the ground begins.
            p.fillRect(QRectF(0, 10, 16, 6), kGreen);
            p.setPen(pen(kInk));
            p.drawLine(QPointF(0, 10.5), QPointF(16, 10.5));
        },
        /* 51 Fox hunt */ [](QPainter& p) {
            p.setPen(pen(kRed, 0.9));
            p.setBrush(QColor(230, 80, 60, 110));
            // The rectangle gives a circle of radius 15 around (3, 15), and the wedge spans 30 to
            // 60 degrees. The second dot lies at about 46 degrees and 13.8 units from there,
            // inside the wedge.
            p.drawPie(QRectF(-12, 0, 30, 30), 30 * 16, 30 * 16);
            p.setPen(pen(kInk));
            p.setBrush(kOrange);
            p.drawEllipse(QPointF(3, 14.5), 1.6, 1.6);
            p.drawEllipse(QPointF(12.5, 5), 1.4, 1.4);
        },
        /* 52 HAAT */ [](QPainter& p) {
            p.fillRect(QRectF(0, 13, 16, 3), kBrown.lighter(130));
            // The foot goes half a unit into the ground strip, which begins at y = 13, so no gap
            // shows between them.
            mast(p, 5, 13.5, 11);
            arrow(p, QPointF(12, 13), QPointF(12, 1.5), kBlue);
        },
        /* 53 Network manager */ [](QPainter& p) {
            page(p, QRectF(0.5, 0.5, 10, 12));
            page(p, QRectF(5.5, 3.5, 10, 12));
            // Goes on the front page, which covers part of the one behind.
            network(p, QPointF(5.5, 5.5), 0.6);
        },
        /* 54 Object editor */ [](QPainter& p) {
            p.setPen(pen(kBlue, 1.2));
            p.drawPolyline(QPolygonF() << QPointF(1, 4) << QPointF(6, 2) << QPointF(9, 6));
            pencil(p, QPointF(2.5, 14.5));
        },
        /* 55 Antenna pattern viewer */ [](QPainter& p) {
            p.setPen(pen(kGrey, 0.7));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(8, 8), 7, 7);
            p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
            QPainterPath lobe;
            // Runs through 360 degrees inclusive, so the last point returns to the first and the
            // outline closes.
            for (int a = 0; a <= 360; a += 10) {
                const qreal t = a * kPi / 180;
                // A radius of 1.8 all round plus 6 times the squared cosine in front: 7.8 at 0
                // degrees, 3.3 at 60. Negative cosines are cut to 0 first, since squaring them
                // would grow an equal lobe at the back.
                const qreal r = 1 + 6 * std::pow(std::max(0.0, std::cos(t)), 2) + 0.8;
                // The shift by 2 to the left brings the front tip to x = 13.8, inside the outer
                // circle. The minus sign on y makes angles run anticlockwise.
                const QPointF pt(8 + r * std::cos(t) - 2, 8 - r * std::sin(t));
                if (a == 0) lobe.moveTo(pt); else lobe.lineTo(pt);
            }
            p.setPen(pen(kRed, 1.1));
            p.setBrush(QColor(220, 60, 50, 80));
            p.drawPath(lobe);
        },
        /* 56 Network report */ [](QPainter& p) { page(p, QRectF(2.5, 0.5, 11, 15)); textLines(p, QRectF(4.5, 5, 7, 10), 5); network(p, QPointF(3, 0.5), 0.4); },
        /* 57 Multicast monitor */ [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kInk.lighter(150));
            p.drawRoundedRect(QRectF(0.5, 1.5, 15, 10), 1, 1);
            p.fillRect(QRectF(2, 3, 12, 7), QColor(20, 40, 30));
            p.setPen(pen(QColor(90, 230, 120), 0.9));
            p.drawPolyline(QPolygonF() << QPointF(2.5, 7) << QPointF(5, 7) << QPointF(6.5, 4) << QPointF(8, 9) << QPointF(9.5, 6) << QPointF(13.5, 6));
            p.setPen(pen(kInk));
            p.drawLine(QPointF(8, 11.5), QPointF(8, 14));
            p.drawLine(QPointF(4.5, 14.5), QPointF(11.5, 14.5));
        },
        /* 58 Metric conversion */ [](QPainter& p) {
            ruler(p, QRectF(0.5, 9.5, 15, 5));
            arrow(p, QPointF(3, 4), QPointF(14.5, 4), kBlue);
            // Shares its row with the arrow before it, so the two shafts merge into one line with
            // a head at both ends.
            arrow(p, QPointF(13, 4), QPointF(1.5, 4), kBlue);
        },
        /* 59 GPS options */ [](QPainter& p) {
            p.save();
            p.translate(8, 8);
            // The satellite is laid out level around the origin, panels reaching 7.5 units to both
            // sides, and then tilted anticlockwise as one piece.
            p.rotate(-35);
            p.setPen(pen(kInk, 0.8));
            p.setBrush(kBlue);
            p.drawRect(QRectF(-7.5, -2, 4.5, 4));
            p.drawRect(QRectF(3, -2, 4.5, 4));
            p.setBrush(kGrey.lighter(140));
            p.drawRect(QRectF(-2.5, -3, 5, 6));
            // The signal arc after this uses plain canvas coordinates and would be tilted and
            // displaced without the restore.
            p.restore();
            // One arc of radius 4.2 over the lower left quarter, from 180 to 270 degrees.
            waves(p, QPointF(4, 12), 1, 180, 90, kRed);
        },
        /* 60 APRS options */ [](QPainter& p) {
            p.setPen(pen(kInk));
            p.setBrush(kGrey.darker(120));
            p.drawRoundedRect(QRectF(4.5, 5.5, 7, 10), 1.2, 1.2);
            p.fillRect(QRectF(6, 7, 4, 3), kLeaf);
            p.setPen(pen(kInk, 1.4));
            p.drawLine(QPointF(6, 5.5), QPointF(6, 0.5));
            waves(p, QPointF(6, 1.5), 2, -50, 100, kRed);
        },
        /* 61 Internet options */ [](QPainter& p) { globe(p, QPointF(8, 8), 7); arrow(p, QPointF(2, 15), QPointF(7, 10), kOrange); },
        /* 62 Data options */ [](QPainter& p) {
            const QColor layer[] = {kBrown.lighter(120), kGreen, kBlue};
            // Bottom layer first, so that the upper ones overlap it. The centres are at y = 11,
            // 7.5 and 4, and that spacing equals half the height of a diamond.
            for (int i = 2; i >= 0; --i) {
                QPolygonF d;
                const qreal y = 4 + i * 3.5;
                d << QPointF(8, y - 3.5) << QPointF(15.5, y) << QPointF(8, y + 3.5) << QPointF(0.5, y);
                p.setPen(pen(kInk, 0.8));
                p.setBrush(layer[i]);
                p.drawPolygon(d);
            }
        },
        /* 63 Stop */ [](QPainter& p) {
            QPolygonF oct;
            for (int i = 0; i < 8; ++i) {
                // Starting at 22.5 degrees rather than 0 gives the octagon flat sides at the top,
                // bottom, left and right instead of corners.
                const qreal a = (22.5 + i * 45) * kPi / 180;
                oct << QPointF(8 + 7.3 * std::cos(a), 8 + 7.3 * std::sin(a));
            }
            p.setPen(pen(kRed.darker(150)));
            p.setBrush(kRed);
            p.drawPolygon(oct);
            p.fillRect(QRectF(3.5, 6.8, 9, 2.6), kPaper);
        },
    }};
    return table;
}

// size_px is in logical units and the pixmap holds size_px times dpr real pixels: 16 at a ratio of
// 1.5 makes 24.
QPixmap paintPixmap(int size_px, qreal dpr, const Painter& paint) {
    QPixmap pm(QSize(size_px, size_px) * dpr);
    // Set before the painter is opened, so that painting already works in logical units and lands
    // on all the real pixels.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it must be cleared before anything is painted on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16 unit canvas to the requested size; for 48 the factor is 3, and pen widths grow
    // with it.
    p.scale(size_px / 16.0, size_px / 16.0);
    paint(p);
    return pm;
}

} // namespace

namespace {

// What a drawing's lines are asked to stand out from their ground by, as
// screen reading guidelines measure it (a text is asked for more).
constexpr double kGraphicContrast = 3.0;
// The pictures are drawn for a light strip: dark outlines, strong colours.
// On a dark strip (a dark desktop theme) the outlines would vanish into it
// and the darker colours hardly show, so each shade that does not stand out
// is made lighter, keeping its hue.
QPixmap DrawnFor(const QPixmap& drawn, const QColor& background) {
    // The ground counts as dark when white contrasts with it more than black does. On a light
    // ground, on a tie or without a valid colour the picture is returned as drawn.
    if (!background.isValid() || ContrastRatio(Qt::white, background) <= ContrastRatio(Qt::black, background))
        return drawn;
    // This format keeps colours unmultiplied by alpha, so a half covered edge pixel still holds
    // its true shade. It also gives the 32 bit pixels that the QRgb cast below relies on.
    QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32);
    // Keyed by the opaque colour, so edge pixels that differ only in alpha share one entry and the
    // shade search runs once per colour.
    QHash<QRgb, QRgb> lighter;   // the pictures use few colours
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // Fully transparent pixels have no visible colour; they are left alone and cost no
            // search.
            if (alpha == 0) continue;
            const QRgb rgb = line[x] | 0xff000000u;
            auto found = lighter.constFind(rgb);
            if (found == lighter.cend())
                found = lighter.insert(rgb, ShadeThatContrasts(QColor::fromRgb(rgb), background, kGraphicContrast).rgb());
            // The new shade takes the old alpha, which keeps antialiased edges soft and
            // translucent areas translucent.
            line[x] = (*found & 0x00ffffffu) | (QRgb(alpha) << 24);
        }
    }
    QPixmap shown = QPixmap::fromImage(image);
    // A picture of 32 pixels at ratio 2 must still show 16 units wide; at ratio 1 it would appear
    // twice as large.
    shown.setDevicePixelRatio(drawn.devicePixelRatio());
    return shown;
}

} // namespace

QPixmap ToolbarIconPixmap(int button, qreal dpr, const QColor& background) {
    // A number outside the table gives a null pixmap instead of reading past its end.
    if (button < 0 || button >= kToolbarButtonCount) return {};
    // Painted anew on each call, as nothing is cached here; a caller asks again when the ratio or
    // the background changes.
    return DrawnFor(paintPixmap(16, dpr, painters()[button]), background);
}

QIcon ProgramIcon() {
    const Painter paint = [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 16);
        g.setColorAt(0, kSky);
        g.setColorAt(1, kBlue);
        p.setPen(pen(kBlue.darker(150), 0.6));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawRect(QRectF(0.8, 12.5, 14.4, 2.7));
        // A base of 13.5 and a height of 10 put the aerial at y = 3.5, which is also the centre of
        // the waves. The feet stand in the green strip painted before.
        mast(p, 6, 13.5, 10, kPaper);
        waves(p, QPointF(6, 3.5), 3, -50, 100, kPaper);
    };
    QIcon icon;
    // Each size is painted from the vector drawing rather than enlarged from a smaller one, so the
    // big icons stay sharp. The picture brings its own background and is not adapted to a dark
    // theme.
    for (int size : {16, 32, 48, 64}) icon.addPixmap(paintPixmap(size, 1.0, paint));
    return icon;
}

} // namespace mainwindow
