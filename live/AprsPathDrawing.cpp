/*
 * Draws the path of one packet over the open pictures that can show it. The points arrive already
 * placed, with the station at index 0, and are converted anew for each picture through that
 * picture's own georeference. A picture is cleared only once a point is found to lie inside it, so
 * one that the path misses keeps what it showed before.
 */
#include "live/AprsPathDrawing.h"

#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"

#include <QLabel>
#include <QPainter>

#include <optional>

namespace live {

namespace {

constexpr int kRadius = 25;
const QColor kRepeated(128, 255, 128);
const QColor kHeard(255, 255, 128);

// The source is tested as well as the type: a stereo picture is left out even when its type would
// qualify.
bool drawnOn(const frmPic& w) {
    return !w.Source.startsWith(QStringLiteral("stereo"), Qt::CaseInsensitive) &&
           (w.Pictype == PicType::NorthUpMap || w.Pictype == PicType::Calibrated);
}

} // namespace

void DrawAprsPath(const AprsPath& points) {
    for (frmPic* w : pictures::PictureWindows()) {
        if (!w || !w->Picture1 || !drawnOn(*w)) continue;
        PictureBox* box = w->Picture1;
        bool cleared = false;
        std::optional<QPointF> previous;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const AprsPathPoint& p = points[i];
            float x = 0, y = 0;
            // 0,0 stands for a point without a position: FillAprsPath leaves it there for unused
            // elements and for names it finds neither as a unit nor as a station.
            const bool inside = (p.longitude_deg != 0 || p.latitude_deg != 0) &&
                                GeoToPicture(*w, p.longitude_deg, p.latitude_deg, x, y) && x >= 0 && y >= 0 &&
                                x < box->ScaleWidth() && y < box->ScaleHeight();
            // With points 0, 1 and 3 inside and 2 not, 0 is joined to 1 and 3 gets a circle
            // without a line.
            if (!inside) {
                previous.reset();   // the chain breaks here
                continue;
            }
            if (!cleared) {
                box->Cls();
                cleared = true;
            }
            const QPointF at(x, y);
            const bool station = i == 0;
            box->draw([&](QPainter& g) {
                g.setRenderHint(QPainter::Antialiasing, false);
                g.setBrush(Qt::NoBrush);
                if (previous) {
                    // The wide black stroke goes first, so the thin dotted one on top has a dark
                    // edge and dark gaps on a map of any colour. The circles are built the same
                    // way, with wider pens for the station.
                    g.setPen(QPen(Qt::black, 3, Qt::SolidLine));
                    g.drawLine(*previous, at);
                    g.setPen(QPen(kHeard, 1, Qt::DotLine));
                    g.drawLine(*previous, at);
                }
                g.setPen(QPen(Qt::black, station ? 4 : 3, Qt::SolidLine));
                g.drawEllipse(at, kRadius, kRadius);
                g.setPen(QPen(p.digipeated ? kRepeated : kHeard, station ? 2 : 1,
                              station ? Qt::SolidLine : Qt::DotLine));
                g.drawEllipse(at, kRadius, kRadius);
                // FillAprsPath sets a name only for points found in the station table; points that
                // are units come without one.
                if (!p.name.isEmpty()) {
                    g.setFont(box->DrawFont());
                    const QRectF text = g.fontMetrics().boundingRect(p.name);
                    // Only the size of the measured rectangle is used, because its origin is
                    // relative to the text's baseline. The label starts at the circle's centre and
                    // extends right and down.
                    const QRectF boxRect(at, text.size());
                    g.fillRect(boxRect, Qt::black);
                    g.setPen(Qt::white);
                    g.drawText(boxRect, Qt::AlignLeft | Qt::AlignTop, p.name);
                }
            });
            previous = at;
        }
        if (w->Label1 && w->Label1->isVisible()) w->Label1->raise();
    }
}

} // namespace live
