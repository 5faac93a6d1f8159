/*
 * Keeps the single StartupState, built on first call, shared by reference.
 */
#include "core/StartupState.h"

StartupState& startupState() {
    static StartupState state;
    return state;
}
