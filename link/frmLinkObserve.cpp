// The Observe submenu of the radio link window: the terrain seen from the
// link pair's centre unit toward its mobile unit, in the window's own
// picture with a chosen field of view, in a new picture window (plain or
// stereo), and the flights. The rendering belongs to the terrain views
// (ObservationHooks.h); this file does what the window does around it.
#include "link/frmLink.h"

#include "core/LoopGate.h"
#include "link/LinkLine.h"
#include "link/LinkState.h"
#include "link/ObservationHooks.h"
#include "link/SUnitScale.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

using namespace radiolink;

namespace radiolink {

ObservationHooks& observationHooks() {
    static ObservationHooks hooks;
    return hooks;
}

} // namespace radiolink

namespace {

// Field of view of every observation until one is chosen, degrees.
constexpr float kDefaultObserveAngle_deg = 40;
// The link on the maps while an observation view is shown.
constexpr QRgb kObservedLinkColour = qRgb(200, 200, 200);
// The caption box: this much wider than its text, and this many text rows high.
constexpr int kCaptionExtra_px = 2;
constexpr double kCaptionRows = 1.2;
constexpr int kViewFlightRate = 3;   // frames per second

} // namespace

bool frmLink::observeEntryAvailable(int index) {
    const ObservationHooks& hooks = observationHooks();
    if (index >= 1 && index <= kObserveStereo) return bool(hooks.drawObservationView);
    if (index == kObserveNormalFlight || index == kObserveStereoFlight) return bool(hooks.createFlight);
    if (index == kObserveViewFlight) return bool(hooks.playFlight);
    if (index == kObserveOptions) return bool(hooks.showOptions);
    return false;
}

void frmLink::menu21_Click(int index) {
    // Options is a dialog of this window and the views yield to events as
    // they draw: the window is not closed under them (core/LoopGate.h).
    const OwnedLoop running(this);
    if (!observeEntryAvailable(index)) return;
    for (int k = 1; k <= kViewCount; ++k)
        if (QAction* item = menu2.count(k) ? menu2[k] : nullptr) item->setChecked(false);
    for (int k = 1; k <= kObserveAngles; ++k)
        if (QAction* item = menu21.count(k) ? menu21[k] : nullptr) item->setChecked(k == index);
    LinkWindowState& w = linkWindowState();
    if (w.ObserveAngle <= 0) w.ObserveAngle = kDefaultObserveAngle_deg;

    LinkPair& pair = state().linkPair;
    const ObservationHooks& hooks = observationHooks();
    if (index >= 1 && index <= kObserveAngles) {
        Line1.setVisible(false);
        Picture3->hide();
        smeter(radiolink::kSMeterNoReading, 0);
        smeter(radiolink::kSMeterNoReading, 1);
        pair.CentreUnit = std::max<std::int16_t>(pair.CentreUnit, 1);
        pair.MobileUnit = std::max<std::int16_t>(pair.MobileUnit, 1);
        // The caption without its degree sign.
        QString angle = menu21[index]->text();
        angle.chop(1);
        w.ObserveAngle = float(std::nearbyint(angle.toDouble()));

        // The view asks the window's own result for the link: an eye or a
        // target without ground under it stands nowhere, two units at one
        // place give no direction to look in. Refused with the window's
        // reason, in the picture the view would have taken.
        const QString refusal = linkAnswer(LinkAsker::View);
        if (!refusal.isEmpty()) {
            Picture1->Cls();
            showReasonRows(Picture1, refusal);
            SetStatusText(QString(refusal).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            activateWindow();
            return;
        }

        for (QComboBox* list : Combo1) list->setEnabled(false);
        UpdateLinkControls(-2);
        hooks.drawObservationView(Picture1, pair.Net, pair.CentreUnit, pair.MobileUnit, w.ObserveAngle, false);

        const network::NetworkState& s = network::state();
        auto name = [&](std::int16_t unit) { return s.units.contains(unit) ? s.units[unit].name.trimmed() : QString(); };
        const QString caption =
            QStringLiteral(" %1 as seen from %2 ").arg(name(pair.MobileUnit), name(pair.CentreUnit));
        const QFontMetrics metrics(Picture3->DrawFont());
        const int width_px = metrics.horizontalAdvance(caption) + kCaptionExtra_px;
        const int height_px = int(std::lround(kCaptionRows * metrics.height()));
        Picture3->setGeometry((Picture1->ScaleWidth() - width_px) / 2, 0, width_px, height_px);
        Picture3->setPictureSize(width_px, height_px);
        Picture3->Cls();
        Picture3->draw([&](QPainter& p) {
            p.fillRect(QRect(0, 0, width_px, height_px), Picture3->BackColor());
            p.setFont(Picture3->DrawFont());
            p.setPen(Qt::black);
            p.drawText(QPointF(0, metrics.ascent()), caption);
        });

        for (QComboBox* list : Combo1) list->setEnabled(true);
        UpdateLinkControls(-1);
        Picture3->show();
        ShowLinkLine(pair.CentreUnit, pair.MobileUnit, kObservedLinkColour);
    } else if (index == kObserveLargeWindow || index == kObserveStereo) {
        // Refused before the window goes: the user stays on the pair and
        // can change the end the message names.
        const QString refusal = linkAnswer(LinkAsker::View);
        if (!refusal.isEmpty()) {
            // The status line says it too: an earlier refusal there would
            // otherwise stand beside this one.
            SetStatusText(QString(refusal).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            ShowMessage(refusal, MsgStyle::Exclamation);
            activateWindow();
            return;
        }
        // The window goes first; the view opens a picture window of its own.
        const LinkPair observed = pair;
        const float angle_deg = w.ObserveAngle;
        close();
        hooks.drawObservationView(nullptr, observed.Net, observed.CentreUnit, observed.MobileUnit, angle_deg,
                                  index == kObserveStereo);
        return;
    } else if (index == kObserveNormalFlight || index == kObserveStereoFlight) {
        const QString refusal = linkAnswer(LinkAsker::Flight);
        if (!refusal.isEmpty()) {
            // The status line says it too: an earlier refusal there would
            // otherwise stand beside this one.
            SetStatusText(QString(refusal).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            ShowMessage(refusal, MsgStyle::Exclamation);
            activateWindow();
            return;
        }
        hooks.createFlight(w.ObserveAngle, pair.CentreUnit, pair.MobileUnit, pair.Net,
                           index == kObserveStereoFlight);
    } else if (index == kObserveViewFlight) {
        hooks.playFlight(kViewFlightRate);
    } else if (index == kObserveOptions) {
        hooks.showOptions(this);
    }
    activateWindow();
}
