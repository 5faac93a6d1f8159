/*
 * Keeps the shared live state in function-local statics, each built on its first call.
 */
#include "live/LivePositions.h"


namespace live {

LiveSettings& settings() {
    static LiveSettings s;
    return s;
}

bool& PositionsChanged() {
    static bool changed = false;
    return changed;
}

PollTimerSwitch& pollTimerSwitch() {
    static PollTimerSwitch s;
    return s;
}

void EnablePollTimer() {
    // Until run is set, the call does nothing.
    if (const auto& run = pollTimerSwitch().run) run(true);
}

void StopPollTimerAndWinsock() {
    if (const auto& run = pollTimerSwitch().run) run(false);
}

} // namespace live
