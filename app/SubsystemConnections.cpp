#include "app/SubsystemConnections.h"
#include "terrain/MapGridLookup.h"

#include "app/LiveConnections.h"
#include "app/StartupNeighbours.h"
#include "app/UnitEditorConnections.h"
#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "coordinates/DataFileReaders.h"
#include "coordinates/frmDMS.h"
#include "coordinates/GeoTransforms.h"
#include "core/ProgramSettings.h"
#include "core/StartupState.h"
#include "coverage/CombinedNetworkHooks.h"
#include "core/TaskControl.h"
#include "core/WorkFiles.h"
#include "link/LinkLineOnMaps.h"
#include "link/LinkParameters.h"
#include "coverage/RouteCoverage.h"
#include "internet/WebVersionCheck.h"
#include "internet/frmPreferences.h"
#include "link/LinkState.h"
#include "link/NetworkLinks.h"
#include "live/LivePositions.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/ObjectCommands.h"
#include "mainwindow/PictureCommands.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/Shutdown.h"
#include "network/NetworkModel.h"
#include "network/NetworkNeighbours.h"
#include "network/frmCSV.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/frmPic.h"
#include "pictures/MapOverlays.h"
#include "pictures/PictureConnections.h"
#include "pictures/UnitOverlayHooks.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/LandCover.h"
#include "terrain/LandCoverFiles.h"
#include "terrain/LandCoverLoader.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "views/View3D.h"
#include "views/frmAnimate.h"
#include "views/ViewConnections.h"

#include <QAction>

#include <algorithm>

namespace {

// Latitude and longitude with tenths of seconds, separated by a blank.
QString latLonTenths(float lat_deg, float lon_deg) {
    FormatLatDms(lat_deg);
    FormatLonDms(lon_deg);
    const CoordinateState& c = coordinateState();
    return c.LatDmsTenths + QLatin1Char(' ') + c.LonDmsTenths;
}

void connectNetwork() {
    network::Neighbours& n = network::neighbours();
    // Every network file opened or saved goes first in the recent files and
    // counts as the file that holds the network.
    n.updateMruList = [](const QString& path) {
        QString entry = path;
        mainwindow::UpdateMruList(entry);
        NoteWorkFile(path);
    };
    n.showNetworkName = [](const QString& path) {
        if (frmMain* main = MainForm())
            main->setWindowTitle(mainwindow::NetworkWindowCaption(path));
    };
    n.home = [] {
        const HomePosition& h = programSettings().home;
        return network::MapArea{h.HomeLon_deg, h.HomeLat_deg, h.HomeSize_km};
    };
    n.setHome = [](const network::MapArea& area) {
        HomePosition& h = programSettings().home;
        h.HomeLon_deg = area.centreLon_deg;
        h.HomeLat_deg = area.centreLat_deg;
        h.HomeSize_km = area.size_km;
    };
    n.setObjectDrive = [](const QString& folder) { programSettings().overlays.ObjectDrive = folder; };
    n.landHeightFile = [] { return programSettings().landCover.LandHeightFile; };
    n.useLandHeightFile = [](const QString& path) {
        programSettings().landCover.LandHeightFile = path;
        if (const auto& reload = startupNeighbours().resetClutterHeights) reload();
    };
    n.formatLatLonTenths = latLonTenths;
    network::ConnectTextNetworkWindows();
}

void connectMap() {
    terrain::MapNeighbours& m = terrain::neighbours();
    m.formatLatDms = [](float lat_deg) { return FormatLatDms(lat_deg); };
    m.formatLonDms = [](float lon_deg) { return FormatLonDms(lon_deg); };
    m.formatLatLonTenths = latLonTenths;
    m.formatGridRef = [](float lon_deg, float lat_deg) { return FormatGridRef(lon_deg, lat_deg); };
    m.gridSystemName = [] { return coordinateState().GridSystem; };
    m.cursorPosition = [](float& lon_deg, float& lat_deg) {
        const CoordinateState& c = coordinateState();
        lon_deg = c.CursorLon;
        lat_deg = c.CursorLat;
        return true;
    };
    // The coordinate entry dialog works on the pending header's centre and
    // answers whether the user confirmed it.
    m.enterCoordinates = [](QWidget* parent) {
        terrain::PendingMapHeader& pending = terrain::state().pendingMapHeader;
        frmDMS dialog(pending.lon, pending.lat, parent);
        dialog.exec();
        return dialog.confirmed();
    };
    m.autoRedrawOn = [] {
        const frmMain* main = MainForm();
        const QAction* item = main ? main->menuItem(QStringLiteral("mnuViewAutoRedraw")) : nullptr;
        return item && item->isChecked();
    };
    ConnectMapElevationHook();
}

// Land cover: the start-up steps, the loader of the map's land-cover grid,
// the status-bar label's refresh and the cursor read-out's file reader.
void connectLandCover() {
    StartupNeighbours& s = startupNeighbours();
    s.setLandCoverGrid = [] { terrain::SetLandCoverGrid(); };
    s.initLandCoverColors = terrain::InitLandCoverColors;
    s.resetClutterHeights = [] { terrain::GetLandHeight(-2); };
    terrain::neighbours().loadLandCover = terrain::LoadLandCover;
    terrain::landCoverLoaderHooks().clearMapOverlays = pictures::ClearMapOverlays;
    mainwindow::hooks().refreshLandCover = terrain::RefreshLandCover;
    DataFileReaders& readers = dataFileReaders();
    readers.GetLandCover = terrain::GetLandCover;
    readers.LandCoverClassName = terrain::LandCoverClassName;
}

void connectMainWindow() {
    mainwindow::MainWindowHooks& h = mainwindow::hooks();
    h.projectFile = [] { return network::state().ProjectFile; };
    // Help > Check for web update (-1) and the start-up check (0).
    h.checkWebVersion = [](int mode) { internet::CheckWebVersion(mode != 0); };
    h.useLandCover = [] { return terrain::state().UseLandCover; };
    h.setUseLandCover = [](bool on) { terrain::state().UseLandCover = on; };
    h.queryUnload = mainwindow::QueryUnload;
    // View > Flight plays the frames of the last flight.
    h.playFlight = [](int rate) { views::PlayFlight(rate); };

    pictures::neighbourLinks().worldMapCaption = [] { return startupState().WorldMapCaption; };
}

// The longest any open tile file of the elevation readers has been idle, in
// seconds; 0 when none is open.
double longestReaderIdle_s() {
    const double now_s = terrain::ReaderClock_s();
    double idle_s = 0;
    for (const terrain::ReaderFile& f : terrain::elevationReaderCache().files)
        if (f.isOpen()) idle_s = std::max(idle_s, now_s - f.lastAccess_s);
    return idle_s;
}

bool anyReaderFileOpen() {
    const auto& files = terrain::elevationReaderCache().files;
    return std::any_of(files.begin(), files.end(), [](const terrain::ReaderFile& f) { return f.isOpen(); });
}

// The poll timer reads the live settings and closes the tile files of the
// elevation readers once idle. The readers keep more files than the timer
// has slots (one per elevation format) and their own steady clock, so they
// take part as one entry: due as soon as any file is idle long enough, and
// closing only the files that are.
void connectPollTimer() {
    mainwindow::PollHooks& p = mainwindow::pollHooks();
    p.liveSettings = [] {
        const live::LiveSettings& s = live::settings();
        mainwindow::LiveTimerSettings t;
        t.GPSstatus = s.GPSstatus;
        t.GPSunit = s.GPSunit;
        t.GPStx_s = s.GPStx_s;
        t.GPSdraw_s = s.GPSdraw_s;
        t.GPSplay_s = s.GPSplay_s;
        t.AprsMode = s.AprsMode;
        return t;
    };
    mainwindow::CachedTileFile& readers = p.tileFiles[mainwindow::kSrtmTileFile];
    readers.isOpen = anyReaderFileOpen;
    readers.lastAccess_s = [] { return mainwindow::PollClock() - longestReaderIdle_s(); };
    readers.close = terrain::CloseIdleElevationFiles;
    p.positionsChanged = [] { return live::PositionsChanged(); };
    p.clearPositionsChanged = [] { live::PositionsChanged() = false; };
}

// The route coverage job stops a GPS log play-back, which would move the
// units under it; a recording goes on.
void connectRouteJob() {
    coverage::routeJobHooks().stopGpsPlayback = [] {
        live::LiveSettings& s = live::settings();
        if (!(s.GPSstatus & live::kGpsPlaybackBit)) return;
        s.GPSstatus &= ~live::kGpsPlaybackBit;
        if (mainwindow::pollHooks().endPlayback) mainwindow::pollHooks().endPlayback();
    };
}

// The units and links drawn on the pictures: the link matrix of the radio
// link analysis, the live positions and the projection onto 3D pictures.
void connectUnitOverlays() {
    pictures::UnitOverlayHooks& o = pictures::unitOverlayHooks();
    o.computeNetworkLinks = [](bool forced) { radiolink::ComputeNetworkLinks(forced ? 1 : 0); };
    o.linkEntry = [](int net, int unit1, int unit2) { return radiolink::state().linkMatrix.at(net, unit1, unit2); };
    o.shrinkLinkMatrix = [] { radiolink::state().linkMatrix.shrink(); };
    o.reportLinkFailures = [] { radiolink::ReportPropagationFailure(); };
    o.gpsStatus = [] { return live::settings().GPSstatus; };
    o.aprsDisplayMode = [] {
        const live::LiveSettings& s = live::settings();
        return (s.AprsMode & 1) != 0 && s.AprsLog != 0;
    };
    o.markPositionsChanged = [] { live::PositionsChanged() = true; };
    // Masts, link lines and name boxes on 3D pictures, from each picture's own view.
    o.project3D = [](const frmPic& view, float lon_deg, float lat_deg, float height_m, float& x, float& y) {
        return views::ProjectGeoTo3DPicture(view, lon_deg, lat_deg, height_m, x, y);
    };
}

} // namespace

void ConnectSubsystems(frmMain* main) {
    connectNetwork();
    radiolink::ConnectLinkToNeighbours();
    // A new or loaded network resets the combined-coverage choices.
    coverage::ConnectCombinedCoverageToNetwork();
    // The link line of the radio link window on every picture window.
    radiolink::ConnectLinkLineToMaps();
    connectMap();
    connectLandCover();
    connectMainWindow();
    connectPollTimer();
    connectRouteJob();
    connectUnitOverlays();
    app::ConnectLiveSources(main);
    if (main)
        main->connectCommand(QStringLiteral("mnuPreferences"), [main] {
            internet::frmPreferences dialog(main);
            dialog.exec();
        });
    ConnectUnitEditors();
    mainwindow::ConnectFileCommands(main);
    // The picture windows: the map's picture hooks, the size of a new
    // network's map and the picture commands.
    mainwindow::ConnectPictureCommands(main);
    // The user's object files: drawing, import, the editor, the city picker.
    mainwindow::ConnectObjectCommands(main);
    // The terrain views: the cursor cross on 3D pictures, the reset of the
    // view by a new network.
    views::ConnectViewsToProgram();
}
