/*
 * Holds the colour and visibility of the lights in one shared object and announces real changes;
 * the two free functions pair a colour change with the light's entry in the poll state.
 */
#include "mainwindow/StatusLights.h"

#include "mainwindow/PollState.h"

namespace mainwindow {

namespace {
bool validLight(int light) { return light >= 0 && light < kStatusLightCount; }
} // namespace

StatusLights& StatusLights::instance() {
    static StatusLights lights;
    return lights;
}

QColor StatusLights::color(int light) const { return validLight(light) ? m_color[light] : QColor(); }

bool StatusLights::isShown(int light) const { return validLight(light) && m_shown[light]; }

void StatusLights::setColor(int light, const QColor& color) {
    // Setting the same colour again emits nothing, so repeated activity does not make the
    // listeners run.
    if (!validLight(light) || m_color[light] == color) return;
    m_color[light] = color;
    emit changed(light);
}

void StatusLights::setShown(int light, bool shown) {
    if (!validLight(light) || m_shown[light] == shown) return;
    m_shown[light] = shown;
    emit changed(light);
}

void DarkenStatusLamp(int light) {
    if (!validLight(light)) return;
    StatusLights::instance().setColor(light, kLightOff);
    pollState().LedOffTime[light] = 0;
}

void LightStatusLamp(int light, double offTime_s) {
    if (!validLight(light)) return;
    StatusLights::instance().setColor(light, kLightLit);
    // Written even when the lamp is already lit, so new activity moves its off time.
    pollState().LedOffTime[light] = offTime_s;
}

} // namespace mainwindow
