// The worker count of the cartesian coverage plots.
#include "coverage/OrderedRows.h"

namespace coverage {

namespace {
int threadSetting = 0;
} // namespace

void SetCoverageThreadCount(int threads) { threadSetting = threads < 0 ? 0 : threads; }
int CoverageThreadCount() { return threadSetting; }

int CoverageWorkerCount() {
    if (threadSetting > 0) return threadSetting;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

} // namespace coverage
