// The link line placed on the overlay lines of the picture windows.
#include "link/LinkLineOnMaps.h"

#include "core/ProgramSettings.h"
#include "link/LinkLine.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "pictures/GdiLine.h"
#include "overlays/LinkClasses.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "overlays/UnitMarkerRules.h"
#include "overlays/UnitMarkers.h"
#include "pictures/UnitOverlayHooks.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <optional>

namespace radiolink {

namespace {

// The masts of 3D pictures reach 1.5 times the networks' height, 3 pixels wide.
constexpr double kMastTopShare = 1.5;
constexpr int kMastWidth_px = 3;
// Line4: (0) the line, (1) and (2) the head's sides; (3) to (5) their borders.
constexpr std::size_t kBorderOffset = 3;

std::optional<QPointF> project3D(const frmPic& window, const network::UnitRecord& unit, float height_m) {
    const Project3DFunction& project = pictures::unitOverlayHooks().project3D;
    float x = 0, y = 0;
    if (!project || !project(window, unit.longitude_deg, unit.latitude_deg, height_m, x, y)) return std::nullopt;
    return QPointF(x, y);
}

// Where the unit's end of the line lies on the picture, if it does.
std::optional<QPointF> lineEnd(const frmPic& window, const network::UnitRecord& unit) {
    if (window.Pictype == PicType::View3D) return project3D(window, unit, programSettings().views.NetHeight_m);
    float x = 0, y = 0;
    if (!GeoToPicture(window, unit.longitude_deg, unit.latitude_deg, x, y)) return std::nullopt;
    return QPointF(x, y);
}

// A mast from the unit's ground up to 1.5 times the networks' height in its
// back colour, and its name in a box of that colour standing on the top.
// A unit whose foot or top does not project gets none.
void drawMast(frmPic& window, const network::UnitRecord& unit) {
    const float top_m = float(kMastTopShare * programSettings().views.NetHeight_m);
    const std::optional<QPointF> foot = project3D(window, unit, unit.elevation_m);
    const std::optional<QPointF> top = project3D(window, unit, top_m);
    if (!foot || !top) return;
    PictureBox* box = window.Picture1;
    const QRgb back = pictures::RgbOfProgramColour(unit.backColor);
    box->Pen().style = pictures::GdiLineStyle::Solid;
    box->Pen().width_px = kMastWidth_px;
    pictures::DrawGdiLine(box->image(), pictures::GdiPen{back, kMastWidth_px, pictures::GdiLineStyle::Solid},
                          foot->x(), foot->y(), top->x(), top->y());

    const QString name = unit.name.trimmed();
    const QFont font = box->DrawFont();
    box->image().bits();   // own pixels before the painter (see DrawLineGdi)
    QPainter painter(&box->image());
    painter.setFont(font);
    const QFontMetrics metrics(font, &box->image());
    const int w = metrics.horizontalAdvance(name), h = metrics.height();
    const int left = pictures::RoundPixel(top->x() - w * 0.5), topEdge = pictures::RoundPixel(top->y() - h);
    // The box spans (left, top) to (left + w, top + h - 1), both included.
    painter.fillRect(QRect(left, topEdge, w + 1, h), QColor::fromRgb(back));
    painter.setPen(QColor::fromRgb(pictures::RgbOfProgramColour(unit.foreColor)));
    painter.drawText(QRect(left, topEdge, w + 1, h), int(Qt::AlignLeft | Qt::AlignTop), name);
}

} // namespace

void HideLinkLine(QObject* window) {
    frmPic* w = pictures::AsPictureWindow(window);
    if (!w) return;
    for (OverlayLine& line : w->Line4) line.setVisible(false);
}

void DrawLinkLineOnPic(QObject* window, std::int16_t unitA, std::int16_t unitB, QRgb colour) {
    frmPic* w = pictures::AsPictureWindow(window);
    if (!w) return;
    HideLinkLine(w);

    const network::NetworkState& net = network::state();
    if (!net.units.contains(unitA) || !net.units.contains(unitB)) return;
    const network::UnitRecord& a = net.units[unitA];
    const network::UnitRecord& b = net.units[unitB];
    const std::optional<QPointF> endA = lineEnd(*w, a);
    const std::optional<QPointF> endB = lineEnd(*w, b);
    if (!endA || !endB) return;

    const LinkLineStrokes strokes = LinkLineShape(*endA, *endB);
    const std::array<QLineF, 3> lines{strokes.line, strokes.headSide1, strokes.headSide2};
    const bool border = overlays::LinkStyleOf(net.style).darkBackground;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QLineF& l = lines[i];
        w->Line4[i].setEnds(l.x1(), l.y1(), l.x2(), l.y2());
        w->Line4[i + kBorderOffset].setEnds(l.x1(), l.y1(), l.x2(), l.y2());
        w->Line4[i + kBorderOffset].setVisible(border);
    }
    // The coloured lines lie above their borders: the window paints its
    // overlays in that order.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        w->Line4[i].setBorderColor(QColor::fromRgb(colour));
        w->Line4[i].setVisible(true);
    }

    if (w->Pictype == PicType::View3D) {
        drawMast(*w, a);
        drawMast(*w, b);
        w->Picture1->Pen().width_px = 1;
        w->Picture1->update();
    }
}

void ShowLinkLineOnMaps(std::int16_t unitA, std::int16_t unitB, QRgb colour) {
    for (frmPic* w : pictures::PictureWindows()) DrawLinkLineOnPic(w, unitA, unitB, colour);
    overlays::DrawUnits(unitA, overlays::UnitDrawMode::Move);
    overlays::DrawUnits(unitB, overlays::UnitDrawMode::Move);
}

void HideLinkLineOnMaps() {
    for (frmPic* w : pictures::PictureWindows()) HideLinkLine(w);
}

void ConnectLinkLineToMaps() {
    LinkLineHooks& hooks = linkLineHooks();
    hooks.showLinkLine = ShowLinkLineOnMaps;
    hooks.hideLinkLine = HideLinkLineOnMaps;
}

} // namespace radiolink
