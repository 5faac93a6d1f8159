// The pattern figure drawn on an image: pixels scanned along rays from the
// centre.
#include "tests/antenna/AntennaFixture.h"

#include "antenna/AntennaDrawing.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr QRgb kGround = qRgb(40, 120, 60);   // the picture below
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);
constexpr int kSide = 301;
constexpr int kCentre = 150;
// The centre dot and its border reach this far.
constexpr double kDot_px = 3;

class PatternFigure : public ::testing::Test {
protected:
    antennatest::AntennaFolder antennas;

    static QImage ground() {
        QImage image(kSide, kSide, QImage::Format_RGB32);
        image.fill(kGround);
        return image;
    }
    static QImage draw(const QString& pattern, float azimuth_deg, bool big, bool background = false,
                       QImage image = ground()) {
        coverage::AntennaPatternFigure figure;
        figure.centre = QPointF(kCentre, kCentre);
        figure.patternName = pattern;
        figure.antennaAzimuth_deg = azimuth_deg;
        figure.big = big;
        figure.background = background;
        QPainter painter(&image);
        coverage::DrawAntennaPatternFigure(painter, figure);
        painter.end();
        return image;
    }
    // Pixel offset from the centre along the compass direction, t pixels out.
    static QPoint along(double azimuth_deg, double t) {
        const double a = azimuth_deg * 3.14159265358979323846 / 180;
        return {kCentre + int(std::lround(t * std::sin(a))), kCentre - int(std::lround(t * std::cos(a)))};
    }
    // The yellow curve follows radiusAt_px (pixels, by compass direction
    // from the centre) both ways: every yellow pixel beyond the centre dot
    // lies within `tolerance_px` of the ideal curve, and every point of the
    // ideal curve beyond the dot has a yellow pixel that near.
    static void expectCurve(const QImage& image, const std::function<double(double)>& radiusAt_px,
                            double tolerance_px = 1.0) {
        std::vector<QPointF> ideal;
        for (double a = 0; a < 360; a += 0.25) {
            const double r = radiusAt_px(a), rad = a * 3.14159265358979323846 / 180;
            ideal.emplace_back(kCentre + r * std::sin(rad), kCentre - r * std::cos(rad));
        }
        std::vector<QPoint> yellow;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (image.pixel(x, y) == kYellow && std::hypot(x - kCentre, y - kCentre) >= kDot_px)
                    yellow.emplace_back(x, y);
        const auto nearest = [](const QPointF& p, const auto& points) {
            double best = 1e9;
            for (const auto& q : points) best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
            return best;
        };
        for (const QPoint& p : yellow) EXPECT_LE(nearest(QPointF(p), ideal), tolerance_px) << "pixel " << p.x() << ", " << p.y();
        for (const QPointF& p : ideal) {
            if (std::hypot(p.x() - kCentre, p.y() - kCentre) < kDot_px + 1) continue;
            EXPECT_LE(nearest(p, yellow), tolerance_px) << "curve point " << p.x() << ", " << p.y();
        }
    }
    // Distance from the centre of the farthest pixel of `colour` on the ray;
    // -1 when there is none.
    static double farthest(const QImage& image, double azimuth_deg, QRgb colour) {
        double best = -1;
        for (double t = 0; t < kCentre; t += 0.25) {
            const QPoint p = along(azimuth_deg, t);
            if (image.pixel(p) == colour) best = std::hypot(p.x() - kCentre, p.y() - kCentre);
        }
        return best;
    }
};

// 0 dB everywhere: the yellow curve is the circle of radius R, inside a
// black border one pixel to each side.
TEST_F(PatternFigure, AnIsotropicAntennaIsACircleOfRadiusR) {
    for (const bool big : {true, false}) {
        const double r = big ? 60 : 30;
        for (const char* name : {"", "omni.ant"}) {
            const QImage image = draw(QString::fromLatin1(name), 37, big);
            // On the axes the circle lies exactly R pixels out.
            for (const double a : {0.0, 90.0, 180.0, 270.0}) {
                EXPECT_EQ(farthest(image, a, kYellow), r) << name << " " << r << " at " << a;
                EXPECT_EQ(image.pixel(along(a, r + 1)), kBlack) << a;
                EXPECT_EQ(image.pixel(along(a, r - 1)), kBlack) << a;
                EXPECT_EQ(image.pixel(along(a, r + 2)), kGround) << a;
                EXPECT_EQ(image.pixel(along(a, r - 2)), kGround) << a;
            }
            // Between them the 361 chords stay within a pixel of the circle
            // and close it.
            expectCurve(image, [r](double) { return r; });
            // The centre dot.
            EXPECT_NE(image.pixel(kCentre, kCentre), kGround);
            EXPECT_EQ(image.pixel(along(0, 3)), kGround);
        }
    }
}

// Gains of -20 dB and less put every point on the centre: only the dot.
TEST_F(PatternFigure, GainsOfMinus20dBLeaveOnlyTheCentreDot) {
    antennas.write(QStringLiteral("deaf.ant"),
                   antennatest::PatternFileBytes([](int a) { return a % 2 ? -20.0 : -35.5; }, [](int) { return 0.0; }));
    const QImage image = draw(QStringLiteral("deaf.ant"), 0, true);
    int drawn = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (image.pixel(x, y) == kGround) continue;
            ++drawn;
            EXPECT_LE(std::hypot(x - kCentre, y - kCentre), 2.9) << x << ", " << y;
        }
    }
    EXPECT_GT(drawn, 0);
}

// The cardioid (0 dB ahead, -5.19 dB abeam, -20 dB behind) turned to the
// antenna azimuth: R ahead, R (1 - 5.19 / 20) abeam, the centre behind.
TEST_F(PatternFigure, TheLobePointsToTheAntennaAzimuth) {
    antennas.write(QStringLiteral("cardioid.ant"), antennatest::CardioidFile());
    const double abeam_px = 60 * (1 + antennatest::CardioidGain_dB(90) / 20);
    ASSERT_NEAR(abeam_px, 44.4, 0.1);
    for (const float antenna_deg : {90.0f, 0.0f, 225.0f, 301.5f}) {
        const QImage image = draw(QStringLiteral("cardioid.ant"), antenna_deg, true);
        expectCurve(
            image,
            [antenna_deg](double a) { return 60 * (1 + antennatest::CardioidGain_dB(a - antenna_deg) / 20); },
            1.5);
    }
    // Azimuth 90: the lobe to the right, nothing to the left.
    const QImage image = draw(QStringLiteral("cardioid.ant"), 90, true);
    EXPECT_EQ(farthest(image, 90, kYellow), 60);
    EXPECT_NEAR(farthest(image, 0, kYellow), abeam_px, 1);
    EXPECT_NEAR(farthest(image, 180, kYellow), abeam_px, 1);
    EXPECT_LT(farthest(image, 270, kYellow), kDot_px);
    // The figure reaches 60 pixels (and its border) to the right, 16.1 to the
    // left (the cardioid's widest point behind the centre line).
    int left = kSide, right = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (image.pixel(x, y) != kGround) left = std::min(left, x), right = std::max(right, x);
    EXPECT_EQ(right, kCentre + 61);
    EXPECT_GE(left, kCentre - 18);
    EXPECT_LE(left, kCentre - 16);
}

// The background disc darkens the picture by AND with grey 128 and ends at
// R; the figure is drawn over it.
TEST_F(PatternFigure, TheBackgroundDiscIsAndedWithThePicture) {
    QImage below = ground();
    below.fill(qRgb(200, 100, 250));
    const QImage image = draw(QString(), 0, false, true, below);
    const QRgb anded = qRgb(200 & 128, 100 & 128, 250 & 128);
    EXPECT_EQ(image.pixel(along(90, 15)), anded);
    EXPECT_EQ(image.pixel(along(200, 25)), anded);
    EXPECT_EQ(image.pixel(along(90, 30)), kYellow);
    EXPECT_EQ(image.pixel(along(90, 40)), qRgb(200, 100, 250));
    // Without it the picture stays as it was inside the circle.
    const QImage plain = draw(QString(), 0, false, false, below);
    EXPECT_EQ(plain.pixel(along(90, 15)), qRgb(200, 100, 250));
}

} // namespace
