// The profile cursor (see ProfileCursor.h).
#include "pathviewer/ProfileCursor.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace pathviewer {

namespace {

// The last point whose distance does not exceed the target; the scan stops
// at the first point with distance 0 (the end of the loaded points).
int pointAtDistance(const PathViewerProfile& p, double target_km) {
    // Starting at 2 makes the result at least 1, even for a negative target. With points at 0, 1
    // and 3 km, a target of 2 km stops at the third point and gives 2.
    for (int i = 2; i <= kMaxPathPoints; ++i) {
        const float d = p.PointDistance[std::size_t(i)];
        if (d == 0 || d > target_km) return i - 1;
    }
    return kMaxPathPoints;
}

} // namespace

int MoveCursorPoint(int current, float value, CursorMode mode, const PathViewerProfile& p, const ProfilePlot& plot,
                    int scaleWidth) {
    switch (mode) {
    case CursorMode::StepPoints: {
        if (!std::isfinite(value)) return current;
        // Rounded and clamped as a double, because converting an out-of-range value to int is
        // undefined. A step back from 0 or 1 lands on point 1.
        const double wanted = std::nearbyint(double(current) + value);
        const int candidate = int(std::clamp(wanted, 1.0, double(kMaxPathPoints)));
        // Point 1 is exempt from the distance test because it normally lies at 0 km. For other
        // points 0 means unused, so a step past the last one leaves the cursor where it was.
        if (candidate == 1 || p.PointDistance[std::size_t(candidate)] > 0) return candidate;
        return current;
    }
    case CursorMode::PixelColumn: {
        // Column 1 maps to 0 and column scaleWidth - 3 to the full span: at width 504 and a span
        // of 10 km, column 251 gives 250 / 500 * 10 = 5 km.
        const double target = (double(value) - 1) / (scaleWidth - 4) * (double(plot.DistanceMax) - plot.DistanceMin);
        return pointAtDistance(p, target);
    }
    case CursorMode::Distance:
        return pointAtDistance(p, value);
    }
    return current;
}

CursorReadout CursorReadoutAt(int point, const PathViewerProfile& p, const ProfilePlot& plot, bool landCover,
                              int scaleWidth, int scaleHeight) {
    CursorReadout r;
    // Written as a negated comparison so that a NaN range also leaves the read-out invisible, as
    // does a plot with no range yet.
    if (!(plot.DistanceMax > 0) || point < 1 || point > kMaxPathPoints) return r;
    const auto k = std::size_t(point);
    const float d = p.PointDistance[k];
    const float xf = DistanceToX(plot, scaleWidth, d);
    if (!std::isfinite(xf)) return r;
    r.x = int(std::nearbyint(std::clamp(xf, -1.0e6f, 1.0e6f)));
    const float h = p.PointElevation[k] + (landCover ? p.PointLandHeight[k] : 0.0f);
    // The bulge only moves the label to where the raised ground is drawn; the text below keeps the
    // height without it.
    r.labelTop = HeightToY(plot, scaleHeight, plot.GroundCurvature ? h + plot.EarthBulge[k] : h);
    // The height is named as on the site labels: a bare "254.0 m" under the
    // distance does not say what it measures.
    r.text = FormatNumber(d, QStringLiteral("0.0 km")) + kLineBreak + QStringLiteral("Alt ") +
             FormatSigned(h, QStringLiteral("0.0 m")) + (p.PointNoData[k] ? QStringLiteral(" bridged") : QString()) +
             kLineBreak +
             (plot.HasFrequency ? FormatSigned(plot.ClearanceRatio[k], QStringLiteral("0.0F1"))
                                : QStringLiteral("Clearance ") + FormatSigned(plot.Clearance[k], QStringLiteral("0.0 m")));
    r.visible = true;
    return r;
}

CursorLabelPlace PlaceCursorLabel(const CursorReadout& r, int labelWidth, int labelHeight, int scaleWidth,
                                  int scaleHeight) {
    CursorLabelPlace place;
    place.rightAligned = r.x > scaleWidth / 2.0;
    const int left = place.rightAligned ? r.x - labelWidth : r.x;
    float top = std::isfinite(r.labelTop) ? std::clamp(r.labelTop, -1.0e6f, 1.0e6f) : 0.0f;
    // Moves the label up by its own height: in a picture 300 high, a label of 40 at row 280 would
    // end at 320, so it starts at 240.
    if (top + labelHeight > scaleHeight) top -= float(labelHeight);
    place.rect = QRect(left, int(std::lround(top)), labelWidth, labelHeight);
    return place;
}

} // namespace pathviewer
