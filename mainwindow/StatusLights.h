#pragma once
// The three live-link lights of the status bar (GPS, Tx, Rx). The live
// position sources light one when a fix arrives, a position is sent or
// received; the poll timer dims it again once its on-time is over; closing a
// source paints it "off" and may hide it. The status bar follows `changed`.
#include <QColor>
#include <QObject>

#include <array>

namespace mainwindow {

enum StatusLight : int { kGpsLight = 0, kTxLight = 1, kRxLight = 2 };
inline constexpr int kStatusLightCount = 3;

inline const QColor kLightOff(160, 0, 0);    // source closed (the colour at creation)
inline const QColor kLightDim(0, 96, 0);     // source open, nothing recent
inline const QColor kLightLit(0, 255, 0);    // activity within the on-time

class StatusLights : public QObject {
    Q_OBJECT
public:
    static StatusLights& instance();

    QColor color(int light) const;
    bool isShown(int light) const;
    void setColor(int light, const QColor& color);
    void setShown(int light, bool shown);

signals:
    void changed(int light);

private:
    std::array<QColor, kStatusLightCount> m_color{kLightOff, kLightOff, kLightOff};
    std::array<bool, kStatusLightCount> m_shown{true, true, true};
};

// Lights a lamp until offTime_s (seconds on PollClock, the clock of the
// poll timer), when the poll timer dims it: the call the live sources make on
// every fix, datagram or packet (LedOffTime).
void LightStatusLamp(int light, double offTime_s);

// Paints a lamp "off" (its source closed or failed) and drops the dimming
// still pending from the source's last activity, so that the next ticks do
// not turn a dead source's lamp green again.
void DarkenStatusLamp(int light);

} // namespace mainwindow
