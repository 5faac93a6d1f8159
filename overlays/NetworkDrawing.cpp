#include "overlays/NetworkDrawing.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "overlays/LinkClasses.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "overlays/UnitMarkerRules.h"
#include "overlays/UnitMarkers.h"
#include "pictures/UnitOverlayHooks.h"
#include "platform/MachineInfo.h"
#include "terrain/MapState.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace overlays {

namespace {

// Working-list type of a stereo picture, which gets nothing.
constexpr int kStereoType = 10;
constexpr int kMastWidth_px = 3;
// The name box of a 3D picture stands this share of (NetHeight - lowest
// map elevation) above the mast top.
constexpr double kLabelStickShare = 0.25;
constexpr std::int32_t kInterferenceMode = 1;

std::function<double()>& clockOverride() {
    static std::function<double()> clock;
    return clock;
}

double clock_s() { return clockOverride() ? clockOverride()() : platform::MonotonicSeconds(); }

// One picture window of the drawing with its type and, per unit, where the
// unit's link lines end on it (nothing where the unit does not show).
struct WorkPicture {
    QPointer<frmPic> window;
    int type = 0;
    std::vector<std::optional<QPointF>> linkEnds;   // by unit index
};

bool project3D(const frmPic& w, const network::UnitRecord& unit, float height_m, QPointF& point) {
    const Project3DFunction& project = pictures::unitOverlayHooks().project3D;
    float x = 0, y = 0;
    if (!project || !project(w, unit.longitude_deg, unit.latitude_deg, height_m, x, y)) return false;
    point = QPointF(x, y);
    return true;
}

// The working list: every picture window in form order, stereo pictures as
// type 10, each with solid lines and the copy pen.
std::vector<WorkPicture> workingList() {
    std::vector<WorkPicture> list;
    for (frmPic* w : pictures::PictureWindows()) {
        WorkPicture p;
        p.window = w;
        p.type = IsStereoSource(w->Source) ? kStereoType : w->Pictype;
        w->Picture1->Pen().style = pictures::GdiLineStyle::Solid;
        list.push_back(std::move(p));
    }
    return list;
}

// Where each unit's lines end on each picture: at NetHeight on 3D pictures,
// on the picture itself on the others (types 0 and 4 never place a point).
// Units without a position get no lines.
void placeLinkEnds(std::vector<WorkPicture>& list, float netHeight_m) {
    const network::NetworkState& net = network::state();
    for (WorkPicture& p : list) {
        p.linkEnds.assign(std::size_t(net.units.count()) + 1, std::nullopt);
        if (!p.window || p.type == kStereoType) continue;
        for (int u = 1; u <= net.units.count(); ++u) {
            const network::UnitRecord& unit = net.units[u];
            if (!UnitEnabled(unit) || !UnitHasPosition(unit)) continue;
            QPointF at;
            float x = 0, y = 0;
            if (p.type == PicType::View3D) {
                if (project3D(*p.window, unit, netHeight_m, at)) p.linkEnds[std::size_t(u)] = at;
            } else if (GeoToPicture(*p.window, unit.longitude_deg, unit.latitude_deg, x, y)) {
                p.linkEnds[std::size_t(u)] = QPointF(x, y);
            }
        }
    }
}

// Masts on 3D pictures: from each shown unit's ground up to NetHeight, in
// its back colour.
void drawMasts(const std::vector<WorkPicture>& list, const std::vector<char>& shown, float netHeight_m) {
    const network::NetworkState& net = network::state();
    for (const WorkPicture& p : list) {
        if (!p.window || p.type != PicType::View3D) continue;
        PictureBox* box = p.window->Picture1;
        box->Pen().width_px = kMastWidth_px;
        for (int u = 1; u <= net.units.count(); ++u) {
            const network::UnitRecord& unit = net.units[u];
            if (!shown[std::size_t(u)] || !UnitHasPosition(unit)) continue;
            QPointF ground;
            if (!project3D(*p.window, unit, unit.elevation_m, ground)) continue;
            QPointF top = ground;   // kept where the top does not project
            project3D(*p.window, unit, netHeight_m, top);
            DrawLineGdi(box, ground.x(), ground.y(), top.x(), top.y(), unit.backColor);
        }
        box->Pen().width_px = 1;
    }
}

void drawLinkLine(PictureBox* box, int linkClass, bool darkBackground, QPointF a, QPointF b) {
    const LinkClassLook& look = LinkClassLookOf(linkClass);
    pictures::GdiPen& pen = box->Pen();
    pen.style = pictures::GdiLineStyle::Solid;
    if (darkBackground) {
        pen.width_px = look.darkWidth_px;
        pictures::DrawGdiLine(box->image(), pictures::GdiPen{look.darkColour, pen.width_px, pen.style}, a.x(), a.y(),
                              b.x(), b.y());
    }
    pen.width_px = look.width_px;
    pen.style = look.style;
    pictures::DrawGdiLine(box->image(), pictures::GdiPen{look.colour, pen.width_px, pen.style}, a.x(), a.y(), b.x(),
                          b.y());
}

// The pair loop. False when the user stopped the drawing.
bool drawLinks(std::vector<WorkPicture>& list, double& lastProgress_s) {
    const network::NetworkState& net = network::state();
    const pictures::UnitOverlayHooks& hooks = pictures::unitOverlayHooks();
    const LinkStyle style = LinkStyleOf(net.style);
    const LinkEntryFunction entry = hooks.linkEntry;
    const int units = net.units.count();
    int pairs = 0;
    for (int a = 1; a < units; ++a) {
        if (!UnitEnabled(net.units[a])) continue;
        for (int b = a + 1; b <= units; ++b) {
            if (!UnitEnabled(net.units[b])) continue;
            ++pairs;
            const double now_s = clock_s();
            if (std::fabs(now_s - lastProgress_s) > kNetworkProgressInterval_s) {
                lastProgress_s = now_s;
                SetProgress(double(taskState().ProgressTotal) / 2 + pairs);
                JobYield(false);
                if (StopAsked()) return false;
            }
            const int linkClass = PairLinkClass(net, style, entry, a, b);
            if (linkClass <= 0) continue;
            for (WorkPicture& p : list) {
                if (!p.window || p.type == kStereoType) continue;
                const std::optional<QPointF>& endA = p.linkEnds[std::size_t(a)];
                const std::optional<QPointF>& endB = p.linkEnds[std::size_t(b)];
                if (endA && endB) drawLinkLine(p.window->Picture1, linkClass, style.darkBackground, *endA, *endB);
            }
        }
    }
    return true;
}

// Names on 3D pictures: a stick from the mast top up to a box in the unit's
// back colour holding its name in its fore colour.
void draw3DLabels(const std::vector<WorkPicture>& list, const std::vector<char>& shown, float netHeight_m) {
    const network::NetworkState& net = network::state();
    const float labelHeight_m =
        netHeight_m + float((netHeight_m - terrain::state().mapHeader.hmin) * kLabelStickShare);
    for (const WorkPicture& p : list) {
        if (!p.window || p.type != PicType::View3D) continue;
        PictureBox* box = p.window->Picture1;
        box->Pen().style = pictures::GdiLineStyle::Solid;
        box->Pen().width_px = kMastWidth_px;
        const QFont font = box->DrawFont();
        for (int u = 1; u <= net.units.count(); ++u) {
            const network::UnitRecord& unit = net.units[u];
            if (!shown[std::size_t(u)] || !UnitHasPosition(unit)) continue;
            QPointF top;
            if (!project3D(*p.window, unit, netHeight_m, top)) continue;
            QPointF label = top;
            project3D(*p.window, unit, labelHeight_m, label);
            DrawLineGdi(box, top.x(), top.y(), label.x(), label.y(), unit.backColor);

            const QString caption = unit.name.trimmed();
            box->image().bits();   // own pixels before the painter (see DrawLineGdi)
            QPainter painter(&box->image());
            painter.setFont(font);
            const QFontMetrics metrics(font, &box->image());
            const int w = metrics.horizontalAdvance(caption), h = metrics.height();
            const int left = pictures::RoundPixel(label.x() - w * 0.5), topEdge = pictures::RoundPixel(label.y() - h);
            // The box spans (left, top) to (left + w, top + h - 1), both included.
            painter.fillRect(QRect(left, topEdge, w + 1, h),
                             QColor::fromRgb(pictures::RgbOfProgramColour(unit.backColor)));
            painter.setPen(QColor::fromRgb(pictures::RgbOfProgramColour(unit.foreColor)));
            painter.drawText(QRect(left, topEdge, w + 1, h), int(Qt::AlignLeft | Qt::AlignTop), caption);
        }
        box->Pen().width_px = 1;
    }
}

// Steps 3 to 11 of the drawing; returns early when stopped.
void drawNetworkBody(int what, double& lastProgress_s) {
    if (StopAsked()) return;   // stopped during the link computation
    const network::NetworkState& net = network::state();
    const int units = net.units.count();
    float& netHeight_m = programSettings().views.NetHeight_m;

    std::vector<char> shown(std::size_t(units) + 1, 0);
    if (what != NetworkDrawMode::Lines) {
        const bool single = UnitRangeFor(0, units).single();
        const bool showIfMember = programSettings().editors.UnitShowIfMember != 0;
        for (int u = 1; u <= units; ++u) {
            shown[std::size_t(u)] = UnitShown(net, u, single, showIfMember) ? 1 : 0;
            // The network floats at least as high as the highest shown ground.
            if (shown[std::size_t(u)] && net.units[u].elevation_m > netHeight_m)
                netHeight_m = net.units[u].elevation_m;
        }
    }

    std::vector<WorkPicture> list = workingList();
    if (what != NetworkDrawMode::Lines) drawMasts(list, shown, netHeight_m);

    if (what != NetworkDrawMode::Units && pictures::unitOverlayHooks().linkEntry) {
        placeLinkEnds(list, netHeight_m);
        if (!drawLinks(list, lastProgress_s)) return;
    }
    SetProgress(taskState().ProgressTotal);
    JobYield(false);

    if (what != NetworkDrawMode::Lines) {
        draw3DLabels(list, shown, netHeight_m);
        DrawUnits(0, UnitDrawMode::Paint);
    }
    for (const WorkPicture& p : list)
        if (p.window) p.window->Picture1->update();
}

} // namespace

void SetNetworkDrawingClock(std::function<double()> clock) { clockOverride() = std::move(clock); }

void DrawNetwork(int what) {
    const double start_s = clock_s();
    double lastProgress_s = start_s;
    pictures::ClearMapOverlays();
    const pictures::UnitOverlayHooks& hooks = pictures::unitOverlayHooks();
    const bool computeLinks = what != NetworkDrawMode::Units && hooks.computeNetworkLinks;
    if (computeLinks) hooks.computeNetworkLinks(false);
    else BeginTask(Task::NetworkLinks);

    try {
        drawNetworkBody(what, lastProgress_s);
    } catch (const std::out_of_range&) {
        // A network table changed while window events ran: the drawing ends
        // here like any other failure, with what was drawn so far.
    }
    const bool interference =
        what != NetworkDrawMode::Units && network::state().style.propagationMode == kInterferenceMode;

    if (computeLinks && hooks.shrinkLinkMatrix) hooks.shrinkLinkMatrix();
    if (clock_s() - start_s > kSlowNetworkDrawing_s && hooks.uncheckAutoRedraw) hooks.uncheckAutoRedraw();
    const bool stopped = StopAsked() || TaskStoppedByUser();
    EndTask();
    // Said after the task's own end text, which would otherwise replace it at once.
    if (interference && !stopped) SetStatusText(QStringLiteral("Interference propagation mode"));
    if (computeLinks && hooks.reportLinkFailures) hooks.reportLinkFailures();
}

} // namespace overlays
