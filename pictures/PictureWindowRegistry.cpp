#include "pictures/PictureWindowRegistry.h"

#include <algorithm>

namespace pictures {

namespace {
std::vector<frmPic*>& registry() {
    static std::vector<frmPic*> windows;
    return windows;
}
} // namespace

namespace detail {
void RegisterPictureWindow(frmPic* window) { registry().push_back(window); }

void UnregisterPictureWindow(frmPic* window) {
    auto& windows = registry();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}
} // namespace detail

std::vector<frmPic*> PictureWindows() { return registry(); }

} // namespace pictures
