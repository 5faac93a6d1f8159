// The views of the radio link window's View menu other than the profile:
// Details (the four lines describing the link), Range (the margin a
// receiver would see at every profile point), Distribution (the received
// signal's spread, SignalStatistics.h) and Large window (the profile in a
// new path picture window, after which the radio link window closes). They
// redraw what the last Profile refresh computed; only the Large window
// computes the link again.
#include "link/frmLink.h"

#include "antenna/AntennaAiming.h"
#include "core/ArgText.h"
#include "core/FormTranslation.h"
#include "core/Settings.h"
#include "link/LinkDetails.h"
#include "link/LinkProfileDrawing.h"
#include "link/LinkProfilePicture.h"
#include "link/LinkReadout.h"
#include "link/LinkState.h"
#include "link/LinkViewFrames.h"
#include "link/LinkViews.h"
#include "link/ProfileElevationAngle.h"
#include "link/SignalStatistics.h"
#include "pictures/GdiLine.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "pictures/frmPic.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using namespace radiolink;

namespace {

// Back colour of a large path picture.
const QColor kLargePictureBack(160, 190, 205);
constexpr QRgb kLargeCursorColour = qRgb(0, 0, 255);
// The names stand this far from the top and the side edges, pixels.
constexpr int kNameInset_px = 5;
// A large picture takes this part of the screen's width.
constexpr double kLargeScreenPart = 0.95;
constexpr int kRangePen_px = 2;
constexpr int kThresholdBits = 127;
constexpr int kThresholdOffset_dB = 50;

void useScale(const ViewFrame& frame) {
    LinkProfileState& scale = state().linkProfileState;
    scale.UserScaleLeft = float(frame.left);
    scale.UserScaleWidth = float(frame.width);
}

} // namespace

bool frmLink::viewLinkChosen(int entry) const {
    return entry >= 0 && entry < int(NetChoices.size()) && TxUnit > 0 && RxUnit > 0 && TxUnit != RxUnit;
}

void frmLink::detailsView() {
    useScale(DetailsFrame(state().pathProfile.intervals()));
    Picture1->Cls();
    if (linkRefused()) {
        showRefusal(Picture1);
        return;
    }
    // The texts carry their own line breaks (line 1 two rows, line 4 the
    // budget row by row), which the painter would run into one row leaving
    // the picture on the right: each row is printed below the last.
    const QFontMetricsF metrics(Picture1->DrawFont());
    const QStringList rows =
        DetailRows(state().linkDetailLines, Picture1->ScaleWidth(),
                   [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    Picture1->draw([&](QPainter& p) {
        p.setFont(Picture1->DrawFont());
        p.setPen(Qt::black);
        double top = 0;
        for (const QString& row : rows) {
            p.drawText(QPointF(0, top + metrics.ascent()), row);
            top += metrics.height();
        }
    });
    // The meters read the link these lines describe, end to end: what the
    // profile's read-out shows with its cursor on the receiver.
    const int n = state().pathProfile.intervals();
    if (n >= 1 && activeNet() > 0) {
        const ReadoutResult r = ComputeReadout(readoutInputAt(n));
        if (r.levels) showLinkMeters(r.txSUnits, r.rxSUnits, n);
    }
}

void frmLink::rangeView(int entry) {
    if (!viewLinkChosen(entry)) return;
    // A refused link has no level at any point: its reason, not a blank.
    if (linkRefused()) {
        Picture1->Cls();
        showRefusal(Picture1);
        return;
    }
    if (NetChoices[std::size_t(entry)] <= 0) return;
    const std::int16_t netNumber = NetChoices[std::size_t(entry)];
    const PathProfile& profile = state().pathProfile;
    const int n = profile.intervals();
    Picture1->Cls();
    // A profile that was not computed has no loss at its points.
    if (n < 1 || profile.pathLoss_dB(2) == 0) return;
    Line1.setVisible(true);

    const LinkSummary& summary = state().linkSummary;
    const network::NetworkStyle& style = network::state().style;
    RangeInput in;
    in.systemGain_dB = summary.NominalGainForward;
    in.yellow_dB = (style.bytes[0] & kThresholdBits) - kThresholdOffset_dB;
    in.green_dB = (style.bytes[1] & kThresholdBits) - kThresholdOffset_dB;
    in.level_dB.assign(std::size_t(n) + 1, 0.0);
    for (int j = 1; j <= n; ++j)
        in.level_dB[std::size_t(j)] =
            summary.NominalGainForward +
            coverage::GetUnitAntennaGain(netNumber, TxUnit, float(summary.ForwardAzimuth),
                                         float(GetProfileElevationAngle(std::int16_t(j), false))) +
            coverage::GetUnitAntennaGain(netNumber, RxUnit, float(summary.ReverseAzimuth),
                                         float(GetProfileElevationAngle(std::int16_t(j), true))) -
            profile.pathLoss_dB(j);
    const RangePlot plot = ComputeRangePlot(in);
    DrawRangePlot(Picture1, plot, in);
    useScale(plot.frame);

    float x = float(plot.firstDrop);
    Picture1_MouseDown(0, 0, x, 0);
}

void frmLink::distributionView(int entry) {
    if (!viewLinkChosen(entry)) return;
    if (linkRefused()) {
        Picture1->Cls();
        showRefusal(Picture1);
        return;
    }
    DrawSignalStatistics(Picture1, NetChoices[std::size_t(entry)], TxUnit, RxUnit);
}

void frmLink::largeWindowView(int entry) {
    if (!viewLinkChosen(entry)) return;
    const std::int16_t netNumber = state().linkPair.Net;
    const network::NetworkState& s = network::state();
    if (!s.units.contains(TxUnit) || !s.units.contains(RxUnit)) return;
    const network::UnitRecord& tx = s.units[TxUnit];
    const network::UnitRecord& rx = s.units[RxUnit];

    frmPic* window = pictures::CreatePictureWindow();
    LinkWindowState& w = linkWindowState();
    ++w.LargeWindowCount;
    window->filename = QStringLiteral("Path%1.%2")
                           .arg(ArgText(w.LargeWindowCount),
                                ArgText(ReadSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"))));
    SetControlCaption(window, window->filename);
    window->Pictype = PicType::PathPicture;
    window->Source = QStringLiteral("Radio link from %1 to %2").arg(tx.name.trimmed(), rx.name.trimmed());
    window->lon1 = tx.longitude_deg;
    window->lat1 = tx.latitude_deg;
    window->lon2 = rx.longitude_deg;
    window->lat2 = rx.latitude_deg;

    PictureBox* large = window->Picture1;
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    const int width_px = int(kLargeScreenPart * (display ? display->geometry().width() : Picture1->ScaleWidth()));
    const int height_px = int(std::lround(double(width_px) * Picture1->ScaleHeight() / Picture1->ScaleWidth()));
    large->setPictureSize(width_px, height_px);
    window->show();
    pictures::ArrangePictureForm(window);

    // The cursor goes into the large picture unless it stands at the receiver.
    const int n = state().pathProfile.intervals();
    const bool withCursor = std::abs(n - w.CursorPoint) > 1;
    if (withCursor) Line1.setVisible(true);
    // The link is computed again as the Profile refresh computes it, with
    // its refusal: a link without ground at an end gets the window's
    // reason in the large picture, and no profile, read-out or figure.
    const LinkRefusal refusal = computeOrRefuse(netNumber);
    if (refusal.refused()) {
        Picture1->Cls();
        showNoProfile(refusal);
    } else {
        float x = float(w.CursorPoint);
        Picture1_MouseDown(0, 0, x, 0);
    }

    large->setBackColor(kLargePictureBack);
    if (!refusal.refused()) DrawLinkProfile(large, TxUnit, RxUnit, netNumber);
    const QFontMetrics metrics(large->DrawFont());
    const QString txName = tx.name.trimmed(), rxName = rx.name.trimmed();
    const double cursorX_px = Line1.X1() / Picture1->ScaleWidth() * large->ScaleWidth();
    large->draw([&](QPainter& p) {
        p.setFont(large->DrawFont());
        p.setPen(Qt::black);
        p.drawText(QPointF(kNameInset_px, kNameInset_px + metrics.ascent()), txName);
        p.drawText(QPointF(large->ScaleWidth() - kNameInset_px - metrics.horizontalAdvance(rxName),
                           kNameInset_px + metrics.ascent()),
                   rxName);
        if (!refusal.refused()) return;
        // The reason, a line of text each, below the names.
        double top = kNameInset_px + 2 * metrics.height();
        for (const QString& row : NoProfileReason.split(QLatin1Char('\n'))) {
            p.drawText(QPointF(kNameInset_px, top + metrics.ascent()), row);
            top += metrics.height();
        }
    });
    if (refusal.refused()) {
        pictures::MakePicturePersistent(large);
        close();
        return;
    }
    if (withCursor)
        pictures::DrawGdiLine(large->image(), {kLargeCursorColour, 1, pictures::GdiLineStyle::Dotted},
                              std::floor(cursorX_px), kNameInset_px + metrics.height(), std::floor(cursorX_px),
                              large->ScaleHeight());
    // The read-out box, unscaled, centred at the top.
    const QImage box = Picture3->image();
    large->draw([&](QPainter& p) { p.drawImage(QPointF((large->ScaleWidth() - box.width()) / 2, 0), box); });
    pictures::MakePicturePersistent(large);
    close();
}

namespace radiolink {

void DrawRangePlot(PictureBox* picture, const RangePlot& plot, const RangeInput& in) {
    const int width_px = picture->ScaleWidth(), height_px = picture->ScaleHeight();
    const ViewFrame& f = plot.frame;
    auto X = [&](double x) { return f.xPixel(x, width_px); };
    auto Y = [&](double y) { return f.yPixel(y, height_px); };
    const double n = double(in.level_dB.size()) - 1;
    QImage& image = picture->image();
    {
        QPainter p(&image);
        p.fillRect(QRectF(QPointF(X(0), Y(in.green_dB)), QPointF(X(n), Y(in.yellow_dB))).normalized(),
                   QColor::fromRgb(kRangeBandColour));
    }
    pictures::DrawGdiLine(image, {kRangeYellow, 1, pictures::GdiLineStyle::Solid}, X(n), Y(0), X(0), Y(0));
    {
        QPainter p(&image);
        p.setFont(picture->DrawFont());
        p.setPen(Qt::black);
        p.drawText(QPointF(X(0), Y(0) + QFontMetrics(p.font()).ascent()), QStringLiteral("Receiver threshold"));
    }
    for (const RangeSegment& s : plot.segments)
        pictures::DrawGdiLine(image, {s.colour, kRangePen_px, pictures::GdiLineStyle::Solid}, X(s.x1), Y(s.y1),
                              X(s.x2), Y(s.y2));
    picture->update();
}

} // namespace radiolink
