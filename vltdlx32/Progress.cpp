#include "vltdlx32/Progress.h"

#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

namespace {
// The library runs on the caller's single thread; one registration at a time.
vlt_progress_fn g_progress = nullptr;
} // namespace

namespace vltdlx32 {
bool ReportProgress(std::int32_t count) {
    if (g_progress == nullptr) return true;
    const bool goOn = g_progress(count) != 0;
    // The program's progress function runs its events (Qt) through task
    // control, which clears the state after them; the loop goes on clean.
    ExpectUpperVectorsClear("the library's next step after a progress report");
    return goOn;
}
} // namespace vltdlx32

extern "C" VLTDLX32_API int32_t callback(intptr_t x) {
    if (x == 0) {
        g_progress = nullptr;
        return VLTDLX32_INTERFACE_VERSION;
    }
    g_progress = reinterpret_cast<vlt_progress_fn>(x);
    return VLTDLX32_INTERFACE_VERSION;
}

extern "C" VLTDLX32_API int32_t progressloop(int32_t count) {
    vltdlx32::ClearUpperVectors();
    for (int32_t i = 0; i < count; ++i)
        if (!vltdlx32::ReportProgress(i)) return i + 1;
    return count;
}
