// The worker count of the cartesian coverage plots.
#include "coverage/OrderedRows.h"

#include "platform/MachineInfo.h"

namespace coverage {

namespace {
int threadSetting = 0;
} // namespace

void SetCoverageThreadCount(int threads) { threadSetting = threads < 0 ? 0 : threads; }
int CoverageThreadCount() { return threadSetting; }

int CoverageWorkerCount() {
    if (threadSetting > 0) return threadSetting;
    return int(platform::UsableCores());
}

} // namespace coverage
