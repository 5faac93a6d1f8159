// frmCoverage: which sub-options are enabled, and the preview of the plot
// style.
#include "coverage/frmCoverage.h"

#include "pictures/ColorScales.h"
#include "pictures/PictureBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

constexpr int kRings = 13;
constexpr int kDirections = 72;
constexpr double kDegreesPerDirection = 5;
// Ring i lies at (13 - i) / 24 of a direction's random radius.
constexpr double kRingDivisions = 24;

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
// The low byte is red, the next green, the third blue: 0xFF8000 gives red 0, green 128 and blue
// 255.
QColor programColour(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

// The order of the lines matters, as each option builds on the ones set before it: fill frees
// Check1[3], that frees Check10 and Check3, and Check3 frees Check1[4]. A disabled box keeps its
// tick, which is why Check1[4] asks that Check3 be both ticked and enabled.
void frmCoverage::UpdateCoverageControls() {
    const bool contour = Check1[1]->isChecked();
    const bool fill = Check1[2]->isChecked();
    Command2[1]->setEnabled(contour);
    Command2[2]->setEnabled(fill);
    // DrawCov() decides on fill and contour by whether the two colour buttons are enabled, so it
    // has to come after the two lines above.
    DrawCov();
    Check1[3]->setEnabled(fill);
    Check10->setEnabled(Check1[3]->isEnabled());
    Check3->setEnabled(Check1[3]->isEnabled() && !Check10->isChecked());
    Check1[4]->setEnabled(Check3->isChecked() && Check1[3]->isEnabled() && Check3->isEnabled());
    Check5->setEnabled(Option1[1]->isChecked() || Option1[2]->isChecked());
    Text6->setEnabled((contour || fill) && !Check5->isChecked());
    Text7->setEnabled(Text6->isEnabled() && !Check5->isChecked() && (Check2->isChecked() || Check3->isChecked()));
    Check6->setEnabled(Check4->isChecked());
    Check7->setEnabled(Check6->isEnabled());
    FrameThreshold->setVisible(!Check10->isChecked());
}

void frmCoverage::DrawCov() {
    if (!Picture1) return;
    Picture1->Cls();
    const int W = Picture1->ScaleWidth();
    const double c = W / 2.0;

    for (int b = 0; b < kDirections; ++b) {
        const double angle = b * kDegreesPerDirection * M_PI / 180;
        // The random factor lies in [1, 2), so r runs from W/2 to just under W. With W = 73, ring
        // 0 at 13/24 of r falls about 19.8 to 39.5 pixels from the centre, so its tips can pass
        // the edge at 36.5.
        const double r = (m_random.generateDouble() + 1) * W / 2;
        for (int i = 0; i < kRings; ++i) {
            const double d = (kRings - i) * r / kRingDivisions;
            m_rings[std::size_t(i)][std::size_t(b)] =
                QPoint(int(std::nearbyint(c + d * std::cos(angle))), int(std::nearbyint(c + d * std::sin(angle))));
        }
    }
    // The extra point repeats the first, so the quads below can use b + 1 at b = 71 and the circle
    // closes.
    for (auto& ring : m_rings) ring[kDirections] = ring[0];

    QImage& image = Picture1->image();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        if (Command2[2]->isEnabled()) {
            // Without Check1[3] the colours are ANDed bitwise with the picture, so a white band
            // leaves what is beneath it unchanged.
            p.setCompositionMode(Check1[3]->isChecked() ? QPainter::CompositionMode_Source
                                                        : QPainter::RasterOp_SourceAndDestination);
            const pictures::ColorTable& table = pictures::colorScales().SignalColorTable;
            for (int k = 0; k < kRings - 1; ++k) {
                QColor colour;
                // Check10 wins over Check3: band 0 red, bands 1 to 5 yellow, 6 to 11 green.
                if (Check10->isChecked()) colour = k == 0 ? rgb(255, 0, 0) : k <= 5 ? rgb(255, 255, 0) : rgb(0, 255, 0);
                else if (Check3->isChecked()) colour = programColour(table[std::size_t(k)]);
                else colour = k == 0 ? rgb(255, 255, 255) : programColour(AreaColor);
                p.setBrush(colour);
                for (int b = 0; b < kDirections; ++b) {
                    const QPoint quad[4] = {m_rings[std::size_t(k)][std::size_t(b)],
                                            m_rings[std::size_t(k)][std::size_t(b + 1)],
                                            m_rings[std::size_t(k + 1)][std::size_t(b + 1)],
                                            m_rings[std::size_t(k + 1)][std::size_t(b)]};
                    p.drawPolygon(quad, 4);
                }
            }
        }
        // Back to normal painting, or the contour would be combined with the bands in the fill's
        // mode.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(programColour(ContourColor), 1));
        // Ring 1 is the border between band 0 and the bands inside it.
        if (Command2[1]->isEnabled()) p.drawPolygon(m_rings[1].data(), kDirections + 1);
    }
    Picture1->update();
}
