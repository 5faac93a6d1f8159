#pragma once
// Steps of the start-up that other parts of the program supply; each is
// skipped while unset. The parts are joined in app/SubsystemConnections.cpp,
// the steps run from Main (app/Startup.h).
#include <functional>

// Steps of other parts that are not built yet; each is skipped while unset.
struct StartupNeighbours {
    // Land cover: the geometry of LandCoverFile, the class colours, and the
    // clutter heights reset and reloaded from LandHeightFile.
    std::function<void()> setLandCoverGrid;
    std::function<void()> initLandCoverColors;
    std::function<void()> resetClutterHeights;
};
StartupNeighbours& startupNeighbours();
