// Until the antenna pattern cache is part of the build: the frame's report of
// pattern files that could not be read, with nothing to report. Weak, so the
// cache's own definition takes its place as soon as both are linked.
#include "antenna/AntennaPattern.h"

namespace coverage {

__attribute__((weak)) bool ReportAntennaPatternProblems() { return false; }

} // namespace coverage
