/*
 * Builds the shared coverage state on the first call, with its defaults.
 */
#include "coverage/CoverageState.h"

namespace coverage {

CoverageState& coverageState() {
    static CoverageState state;
    return state;
}

} // namespace coverage
