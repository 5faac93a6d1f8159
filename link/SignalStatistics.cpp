// DrawSignalStatistics: the "Distribution" view drawn into a picture box.
#include "link/SignalStatistics.h"

#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "pictures/GdiLine.h"
#include "pictures/PictureBox.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace radiolink {

namespace {

// The vertical axis: -0.1 at the bottom, 2 at the top.
constexpr double kAxisTop = 2.0;
constexpr double kAxisBottom = -0.1;

// Heights of the plot's parts, in the units of the vertical axis.
constexpr double kGridTop = 1.0;
constexpr double kLabelRow = 1.45;          // "Received signal", "10 dB/div"; the margin line
constexpr double kScaleWordRow = 1.2;       // "Weak", "Strong"
constexpr double kReceiverLineRow = 1.9;    // receiver threshold line and its text above it
constexpr double kReceiverTextRow = 2.0;
constexpr double kStatisticalLineRow = 1.7;
constexpr double kStatisticalTextRow = 1.8;
constexpr double kMedianLineRow = 1.2;
constexpr double kMedianTextRow = 1.3;
constexpr double kVerdictRow = 1.55;
// Labels and the grid keep 1 dB inside the edges; threshold marks run 5 dB
// towards the strong side.
constexpr double kInset_dB = 1.0;
constexpr double kMarkLength_dB = 5.0;
constexpr double kHalfBar_dB = 0.5;
constexpr int kMarginPen_px = 3;

constexpr QRgb kTextColour = qRgb(0, 0, 0);

class Plotter {
public:
    Plotter(PictureBox* picture, const DistributionScale& scale)
        : m_image(picture->image()), m_font(picture->DrawFont()), m_scale(scale) {}

    void line(QRgb colour, int width_px, double x1_dB, double y1, double x2_dB, double y2) {
        pictures::DrawGdiLine(m_image, pictures::GdiPen{colour, width_px, pictures::GdiLineStyle::Solid},
                              m_scale.x(x1_dB), m_scale.y(y1), m_scale.x(x2_dB), m_scale.y(y2));
    }

    // A filled box between two corners, both corner pixels included.
    void box(QRgb colour, double x1_dB, double y1, double x2_dB, double y2) {
        const int xa = pictures::RoundPixel(m_scale.x(x1_dB)), xb = pictures::RoundPixel(m_scale.x(x2_dB));
        const int ya = pictures::RoundPixel(m_scale.y(y1)), yb = pictures::RoundPixel(m_scale.y(y2));
        const QRect r = QRect(QPoint(std::min(xa, xb), std::min(ya, yb)), QPoint(std::max(xa, xb), std::max(ya, yb)))
                            .intersected(m_image.rect());
        if (r.isEmpty()) return;
        QPainter painter(&m_image);
        painter.fillRect(r, QColor::fromRgb(colour));
    }

    // Text whose top lies at the height, starting at the loss (or ending
    // there with endsAt).
    void print(QRgb colour, double x_dB, double top, const QString& text, bool endsAt = false) {
        const QFontMetrics metrics(m_font, &m_image);
        const int w = metrics.horizontalAdvance(text), h = metrics.height();
        const int x = pictures::RoundPixel(m_scale.x(x_dB)) - (endsAt ? w : 0);
        const int y = pictures::RoundPixel(m_scale.y(top));
        QPainter painter(&m_image);
        painter.setFont(m_font);
        painter.setPen(QColor::fromRgb(colour));
        painter.drawText(QRect(x, y, w + 1, h), int(Qt::AlignLeft | Qt::AlignTop), text);
    }

private:
    QImage& m_image;
    QFont m_font;
    DistributionScale m_scale;
};

} // namespace

double DistributionScale::y(double height) const {
    return (height - kAxisTop) / (kAxisBottom - kAxisTop) * height_px;
}

DistributionScale DistributionScaleOf(const DistributionPlot& plot, int width_px, int height_px) {
    DistributionScale s;
    s.left_dB = plot.leftEdge_dB;
    s.width_dB = double(plot.rightEdge_dB) - double(plot.leftEdge_dB);
    s.width_px = width_px;
    s.height_px = height_px;
    return s;
}

void DrawSignalDistribution(PictureBox* picture, const DistributionPlot& plot) {
    if (!picture) return;
    picture->image().bits();   // own pixels before any painter (see DrawLineGdi)
    const DistributionScale scale = DistributionScaleOf(plot, picture->ScaleWidth(), picture->ScaleHeight());
    Plotter p(picture, scale);
    const double G = plot.systemGain_dB, L0 = plot.loss_dB, L50 = plot.median_dB;
    const double left = plot.leftEdge_dB, right = plot.rightEdge_dB;

    for (float x : DistributionGridLines(plot)) p.line(kDistributionLabelColour, 1, x, 0, x, kGridTop);
    for (const DistributionBar& bar : DistributionBars(plot))
        p.box(bar.withinGain ? kDistributionBearable : kDistributionUnbearable, bar.loss_dB + kHalfBar_dB, 0,
              bar.loss_dB - kHalfBar_dB, bar.height);

    p.print(kDistributionLabelColour, left - kInset_dB, kLabelRow, QStringLiteral("Received signal"));
    p.print(kDistributionLabelColour, right + kInset_dB, kLabelRow, QStringLiteral("10 dB/div"), true);
    p.print(kDistributionLabelColour, left - kInset_dB, kScaleWordRow, QStringLiteral("Weak"));
    p.print(kDistributionLabelColour, right + kInset_dB, kScaleWordRow, QStringLiteral("Strong"), true);

    // The receiver threshold at G, the statistical threshold at L0: each a
    // vertical line with a mark towards the strong side carrying its name.
    p.line(kDistributionThresholdColour, 1, G, kAxisBottom, G, kReceiverLineRow);
    p.line(kDistributionThresholdColour, 1, L0, kAxisBottom, L0, kStatisticalLineRow);
    p.line(kDistributionThresholdColour, 1, G, kReceiverLineRow, G - kMarkLength_dB, kReceiverLineRow);
    p.print(kTextColour, G - kMarkLength_dB, kReceiverTextRow, QStringLiteral("Receiver threshold"));
    p.line(kDistributionThresholdColour, 1, L0, kStatisticalLineRow, L0 - kMarkLength_dB, kStatisticalLineRow);
    p.print(kTextColour, L0 - kMarkLength_dB, kStatisticalTextRow, QStringLiteral("Required statistical threshold"));

    p.line(kDistributionMedianColour, 1, L50, kAxisBottom, L50, kMedianLineRow);
    p.line(kDistributionMedianColour, 1, L50, kMedianLineRow, L50 - kMarkLength_dB, kMedianLineRow);
    p.print(kTextColour, L50 - kMarkLength_dB, kMedianTextRow, QStringLiteral("Average signal"));

    p.line(plot.success ? kDistributionBearable : kDistributionUnbearable, kMarginPen_px, plot.marginFrom_dB,
           kLabelRow, plot.marginTo_dB, kLabelRow);
    p.print(kTextColour, plot.marginTo_dB, kVerdictRow, plot.verdict);

    picture->Pen() = pictures::GdiPen{kTextColour, 1, pictures::GdiLineStyle::Solid};
    picture->update();
}

void DrawSignalStatistics(PictureBox* picture, std::int16_t net, std::int16_t unitA, std::int16_t unitB) {
    LinkState& link = state();
    if (!picture || net == 0 || link.linkDetailLines[2].isEmpty()) return;
    picture->Cls();

    DistributionInput in;
    in.systemGain_dB = float(link.linkSummary.SystemGainForward);
    in.losses = ComputeDistributionLosses(unitA, unitB, net);
    const DistributionPlot plot = PlanSignalDistribution(in);

    // The picture reads in the plot's losses from now on.
    LinkProfileState& scale = link.linkProfileState;
    scale.UserScaleLeft = plot.leftEdge_dB;
    scale.UserScaleWidth = plot.rightEdge_dB - plot.leftEdge_dB;

    DrawSignalDistribution(picture, plot);
    ReportPropagationFailure();
}

} // namespace radiolink
