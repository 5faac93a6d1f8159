// Tools > Radio coverage: each item opens its dialog over the main window.
// An item stays greyed until its dialog is set here.
#include "mainwindow/frmMain.h"

#include "coverage/frmCombine.h"
#include "antenna/frmAntenna.h"
#include "coverage/frmBestSites.h"
#include "coverage/frmCoverage.h"
#include "coverage/frmFresnel.h"
#include "coverage/frmFox.h"
#include "coverage/frmInterference.h"
#include "coverage/frmRoute.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

using namespace mainwindow;

void frmMain::registerCoverageCommands() {
    using Opener = std::function<void(QWidget* owner)>;
    auto open = std::make_shared<std::array<Opener, 7>>();

    // 0: Single polar (F3)
    (*open)[0] = OpenSinglePolarCoverage;

    // 1: Combined cartesian (F4)
    (*open)[1] = coverage::OpenCombinedCoverage;

    // 2: Interference
    (*open)[2] = coverage::OpenInterferenceCoverage;

    // 3: Fresnel
    (*open)[3] = coverage::OpenFresnelCoverage;

    // 5: Find best sites (F5)
    (*open)[5] = coverage::OpenBestSites;

    // 6: Route (F6). It goes on only over a map or calibrated picture; the
    // item stays enabled and does nothing elsewhere, like Fox hunt.
    (*open)[6] = coverage::OpenRouteCoverage;

    const auto has = [open](int i) {
        return i >= 0 && i < int(open->size()) && (*open)[size_t(i)] != nullptr;
    };
    m_commands.insert(QStringLiteral("mnuCov"),
                      Command{[this, open, has](int i) {
                                  if (has(i)) (*open)[size_t(i)](this);
                              },
                              {}, has});

    // Tools > Fox hunt: does nothing unless a map or calibrated picture is
    // active (the opener checks).
    m_commands.insert(QStringLiteral("mnuFox"),
                      Command{[this](int) { coverage::OpenFoxHunt(this); }, {}, [](int) { return true; }});

    // Tools > Antenna pattern viewer: the free viewer. It gets a request of
    // its own, so the network's antenna values stay as they are.
    m_commands.insert(QStringLiteral("mnuAntenna"),
                      Command{[this](int) {
                                  coverage::AntennaViewerRequest request;
                                  request.ViewMode = coverage::kFreeViewer;
                                  coverage::ShowAntennaViewer(this, request);
                              },
                              {}, [](int) { return true; }});
}
