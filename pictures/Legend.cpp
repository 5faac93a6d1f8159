#include "pictures/Legend.h"

#include "core/Language.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "pictures/PictureState.h"
#include "pictures/SideFileText.h"
#include "terrain/MapState.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

constexpr int kScaleCells = 12;
constexpr int kStyleCells = 3;
constexpr int kMargin_px = 3;          // between the picture's edge and the legend, and inside a cell
constexpr int kRightMargin_px = 6;
constexpr int kCellPadding_px = 6;     // added to the widest label
constexpr int kLegendPixelSize = 10;   // the legend font's height in pixels
const QColor kTextColour(32, 32, 32);
const QColor kFillColour(200, 200, 200);
const QColor kStyleColours[kStyleCells] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 233, 0)};
// Ramp of the signal and stratified bars: from about a third of the colour.
constexpr double kLowestRamp = 0.1;
// Brightness of blended elevation bars, as the map renderer uses it.
constexpr double kBrightnessPerPercent = 1.2 / 100.0;
constexpr double kLowestBrightness = 0.4;
constexpr double kHighestBrightness = 1.0;
constexpr int kStyleThresholdMask = 127;
constexpr int kStyleThresholdOffset = 50;

int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int cellsOf(std::int16_t kind) { return kind >= ScaleKind::NetworkStyle ? kStyleCells : kScaleCells; }

QColor scaled(std::int32_t colour, double f) {
    return QColor(roundEven(RedOf(colour) * f), roundEven(GreenOf(colour) * f), roundEven(BlueOf(colour) * f));
}

QString thresholdUnit(std::int16_t mode) {
    switch (mode) {
    case 1: return QStringLiteral("(dBm)");
    case 2: return QStringLiteral("(") + MicrovoltUnit() + QStringLiteral(")");
    case 3: return QStringLiteral("(dB") + MicrovoltUnit() + QStringLiteral("/m)");
    case 4: return QStringLiteral("(dB)");
    default: return QStringLiteral("(S-Unit)");
    }
}

int styleThreshold(std::uint8_t byte) { return (byte & kStyleThresholdMask) - kStyleThresholdOffset; }

} // namespace

QFont LegendFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kLegendPixelSize);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

QString LegendTitle(const LegendInput& in) {
    switch (in.kind) {
    case ScaleKind::Elevation: return QStringLiteral("Elevation (m)");
    case ScaleKind::Signal: return QStringLiteral("Signal ") + thresholdUnit(in.thresholdMode);
    case ScaleKind::CoveragePercent: return QStringLiteral("Coverage (%)");
    default: return QStringLiteral("Signal (dB)");
    }
}

QStringList LegendLabels(const LegendInput& in) {
    if (in.kind >= ScaleKind::NetworkStyle)
        return {QStringLiteral("<") + QString::number(styleThreshold(in.networkStyle[0])), QString(),
                QStringLiteral(">=") + QString::number(styleThreshold(in.networkStyle[1]))};
    QStringList labels{QStringLiteral("<")};
    for (int i = 0; i < kScaleThresholdCount; ++i) {
        labels << (in.kind == ScaleKind::Elevation
                       ? QString::number(in.scales.ElevationThresholds[std::size_t(i)])
                       : WriteFormNumber(in.scales.SignalThresholds[std::size_t(i)]));
    }
    return labels;
}

LegendLayout ComputeLegendLayout(const LegendInput& in, const QFontMetricsF& metrics, int scaleWidth,
                                 int scaleHeight) {
    LegendLayout l;
    l.cells = cellsOf(in.kind);
    l.title = LegendTitle(in);
    l.labels = LegendLabels(in);
    l.h = roundEven(metrics.height());
    double widest = 0;
    if (in.kind >= ScaleKind::NetworkStyle) {
        // Twice the widest label, no padding.
        for (const QString& label : l.labels) widest = std::max(widest, 2 * metrics.horizontalAdvance(label));
        l.w = roundEven(widest);
    } else {
        for (const QString& label : l.labels) widest = std::max(widest, metrics.horizontalAdvance(label));
        l.w = roundEven(widest + kCellPadding_px);
    }
    const int right = scaleWidth - kRightMargin_px - l.cells * l.w;
    const int bottom = scaleHeight - kMargin_px - 3 * l.h;
    switch (in.scales.LegendPlace) {
    case LegendCorner::TopRight: l.x0 = right; l.y0 = kMargin_px; break;
    case LegendCorner::BottomLeft: l.x0 = kMargin_px; l.y0 = bottom; break;
    case LegendCorner::BottomRight: l.x0 = right; l.y0 = bottom; break;
    default: l.x0 = kMargin_px; l.y0 = kMargin_px; break;
    }
    return l;
}

QColor LegendBarColour(const LegendInput& in, int i, double t) {
    const ColorScales& s = in.scales;
    if (in.kind >= ScaleKind::NetworkStyle) {
        // From black to the full colour of the class.
        const QColor& c = kStyleColours[std::clamp(i, 0, kStyleCells - 1)];
        return QColor(roundEven(c.red() * t), roundEven(c.green() * t), roundEven(c.blue() * t));
    }
    const std::size_t cell = std::size_t(std::clamp(i, 0, kScaleCells - 1));
    const double ramp = std::sqrt(std::max(kLowestRamp, t));
    if (in.kind != ScaleKind::Elevation) return scaled(s.SignalColorTable[cell], ramp);
    if (s.StratifiedColors != 0) return scaled(s.ElevationColorTable[cell], ramp);
    const double k = std::clamp(double(in.brightness) * kBrightnessPerPercent, kLowestBrightness, kHighestBrightness);
    const std::int32_t start = s.ElevationColorTable[cell];
    const std::int32_t end = (cell >= 1 && cell <= 10) ? s.ElevationColorTable[cell + 1] : start;
    auto blend = [&](int a, int b) { return roundEven(a * k * (1 - t) + b * k * t); };
    return QColor(blend(RedOf(start), RedOf(end)), blend(GreenOf(start), GreenOf(end)),
                  blend(BlueOf(start), BlueOf(end)));
}

void PaintLegend(QImage& image, const LegendInput& in) {
    QPainter p(&image);
    const QFont font = LegendFont();
    p.setFont(font);
    const QFontMetricsF metrics(font, &image);
    const LegendLayout l = ComputeLegendLayout(in, metrics, image.width(), image.height());
    const int n = l.cells;

    // Frame: grey, black border, from (x0, y0) to (x0 + N w + 3, y0 + 3 h).
    const QRect frame(QPoint(l.x0, l.y0), QPoint(l.x0 + n * l.w + kMargin_px, l.y0 + 3 * l.h));
    p.fillRect(frame, kFillColour);
    p.setPen(Qt::black);
    p.drawRect(frame.adjusted(0, 0, -1, -1));

    p.setPen(kTextColour);
    const double ascent = metrics.ascent();
    p.drawText(QPointF(l.x0 + (n * l.w - metrics.horizontalAdvance(l.title)) / 2.0, l.y0 + ascent), l.title);
    for (int i = 0; i < n; ++i) {
        const int cellLeft = l.x0 + i * l.w;
        const QString label = l.labels.value(i);
        p.setPen(kTextColour);
        p.drawText(QPointF(cellLeft + kMargin_px + ((l.w - kMargin_px) - metrics.horizontalAdvance(label)) / 2.0,
                           l.y0 + l.h + ascent),
                   label);
        const int top = l.y0 + 2 * l.h;
        const int bottom = l.y0 + 3 * l.h - 2;
        for (int x = kMargin_px; x <= l.w; ++x) {
            const double t = std::clamp(double(x - kMargin_px) / std::max(1, l.w - kMargin_px), 0.0, 1.0);
            p.setPen(LegendBarColour(in, i, t));
            p.drawLine(cellLeft + x, top, cellLeft + x, bottom - 1);
        }
        if (in.kind < ScaleKind::NetworkStyle) {
            p.setPen(Qt::black);
            p.drawRect(QRect(QPoint(cellLeft + kMargin_px, top), QPoint(cellLeft + l.w, bottom)).adjusted(0, 0, -1, -1));
        }
    }
}

void DrawLegend(frmPic* window) {
    PictureState& st = state();
    st.LastLegendKind = static_cast<std::int16_t>(st.ColorScaleKind + 1);
    if (window) {
        LegendInput in;
        in.kind = st.ColorScaleKind;
        in.scales = colorScales();
        const network::NetworkState& net = network::state();
        in.thresholdMode = net.coverage.ThresholdMode;
        in.networkStyle = net.style.bytes;
        if (in.kind == ScaleKind::Elevation && in.scales.StratifiedColors == 0 && window->bri == 0)
            window->bri = terrain::state().mapHeader.bri;
        in.brightness = window->bri;
        PaintLegend(window->Picture1->image(), in);
        window->Picture1->update();
    }
    st.ColorScaleKind = ScaleKind::Elevation;
}

} // namespace pictures
