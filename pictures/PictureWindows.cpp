#include "pictures/PictureWindows.h"

#include "pictures/frmPic.h"
#include "pictures/NeighbourLinks.h"

#include <QApplication>
#include <QMdiArea>
#include <algorithm>

namespace pictures {

namespace {
const QSize kDefaultWindowSize(640, 480);
constexpr int kCascadeStep_px = 24;
constexpr int kCascadeSteps = 10;
} // namespace

frmPic* AsPictureWindow(QObject* object) {
    frmPic* window = qobject_cast<frmPic*>(object);
    if (!window) return nullptr;
    const std::vector<frmPic*> windows = PictureWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end() ? window : nullptr;
}

QMdiArea* PictureHostArea() {
    const auto& area = neighbourLinks().documentArea;
    return area ? area() : nullptr;
}

frmPic* CreatePictureWindow() {
    auto* window = new frmPic();
    // A new child window takes three quarters of the main window's area, as
    // child windows usually do; the picture's creator may fit it afterwards.
    if (QMdiArea* area = PictureHostArea()) {
        area->addSubWindow(window);
        window->hide();
        window->resize(area->viewport()->size() * 3 / 4);
        // Each new window a step down and right of the one before, so that
        // none hides another's title bar.
        const int step = static_cast<int>(PictureWindows().size() - 1) % kCascadeSteps;
        window->move(step * kCascadeStep_px, step * kCascadeStep_px);
    } else {
        window->resize(kDefaultWindowSize);
    }
    if (MainChildState() == WindowStateCode::Maximised)
        window->setWindowStateCode(WindowStateCode::Maximised);
    ArrangePictureForm(window);
    return window;
}

} // namespace pictures
