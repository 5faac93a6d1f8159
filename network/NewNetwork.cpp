#include "network/NewNetwork.h"

#include "core/PathText.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"
#include "network/NetworkModel.h"
#include "platform/NativeNames.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapRecords.h"
#include "terrain/MapState.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace network {
namespace {

// Grid of the start-up network: 514 by 514 cells.
constexpr int kStartupGridSide = 514;
// Smallest usable map area of a new network, in pixels.
constexpr int kMinMapAreaWidth = 400;
constexpr int kMinMapAreaHeight = 200;

// Rendering values of the map header of a new network.
constexpr std::int16_t kNewMapmode = 5;
constexpr float kNewContrast = 30;
constexpr float kNewBrightness = 70;
constexpr float kNewLight = 335;

// Home defaults of the settings store.
constexpr double kHomeLatDefault_deg = 45.5;
constexpr double kHomeLonDefault_deg = -73.5;
constexpr double kHomeSizeDefault_km = 50;

// The first free name net<k>.net in the folder: the numbering goes on past
// files that already exist, so that a new network is never named over one.
QString nextNewNetworkPath() {
    const QDir folder(NewNetworkFolder());
    QString path;
    do {
        ++NewNetworkCount();
        path = folder.filePath(QStringLiteral("net%1.net").arg(NewNetworkCount()));
    } while (QFileInfo::exists(path) && NewNetworkCount() < INT16_MAX);
    return path;
}

void resetCoverageSettings(CoverageSettings& c, float homeSize_km) {
    // Threshold unit, reserved text and contour colour keep their values.
    c.AztMin = 0;
    c.AztMax = 360;
    c.AztInc = 1;
    c.AntennaAzimuth = 0;
    c.DMin = 0.01f;
    c.Area = 1;
    c.Contour = 0;
    c.Level = -107;
    c.ColorArea = kYellowRgb;
    c.SensorH = 2;
    c.TargetH = 2;
    c.VisualColor = 65535;
    c.DMax = CoverageMaxDistance_km(homeSize_km);
}

// The object folder of a new network: its own folder, or the program's
// "object" folder when the network lies in the program folder.
QString newNetworkObjectDrive(const QString& covFile) {
    QString drive = DirectoryOf(covFile);
    const QString programFolder = platform::ProgramFolder();
    const QString objectFolder = QDir(programFolder).filePath(QStringLiteral("object"));
    // Folders are told apart by letter case here, and "/opt/vlt-nets" does
    // not lie in "/opt/vlt": the comparison is by whole folder names.
    const QString inside = QDir::cleanPath(programFolder) + QLatin1Char('/');
    const QString folder = QDir::cleanPath(drive.trimmed()) + QLatin1Char('/');
    if (!programFolder.isEmpty() && folder.startsWith(inside) && QFileInfo(objectFolder).isDir())
        drive += QStringLiteral("object/");
    return drive;
}

template <class F, class... Args>
void call(const F& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

} // namespace

QString& NewNetworkFolder() {
    static QString folder;
    return folder;
}

std::int16_t& NewNetworkCount() {
    static std::int16_t count = 0;
    return count;
}

MapArea HomeArea() {
    if (neighbours().home) return neighbours().home();
    // A hand-edited home the map properties window could not ask for reads
    // as the default, as at start-up.
    return MapArea{float(ReadSettingDouble(QStringLiteral("HomeLon"), kHomeLonDefault_deg, terrain::kMinAskedLon_deg,
                                           terrain::kMaxAskedLon_deg)),
                   float(ReadSettingDouble(QStringLiteral("HomeLat"), kHomeLatDefault_deg, terrain::kMinAskedLat_deg,
                                           terrain::kMaxAskedLat_deg)),
                   float(ReadSettingDouble(QStringLiteral("HomeSize"), kHomeSizeDefault_km, terrain::kMinAskedSize_km,
                                           terrain::kMaxAskedSize_km))};
}

void SetHomeArea(const MapArea& home) {
    if (neighbours().setHome) {
        neighbours().setHome(home);
        return;
    }
    WriteSettingDouble(QStringLiteral("HomeLon"), home.centreLon_deg);
    WriteSettingDouble(QStringLiteral("HomeLat"), home.centreLat_deg);
    WriteSettingDouble(QStringLiteral("HomeSize"), home.size_km);
}

float CoverageMaxDistance_km(float homeSize_km) {
    const float q = std::nearbyint(homeSize_km / 10.0f);   // halves to even
    if (std::isnan(q)) return 50;
    return float(MaxVar(50.0, MinVar(1000.0, 10.0 * double(q))));
}

std::int32_t NewNetMemoryEstimate(std::int32_t nets, std::int32_t units, std::int32_t systems) {
    return units * 77 + systems * 84 + nets * (units * (units + 7) + 104);
}

NetworkFileNames DeriveNetworkFileNames(const QString& projectFile) {
    const QString stem = projectFile.left(MaxVar(0, int(projectFile.size()) - 3));
    NetworkFileNames names;
    names.covFile = stem + QStringLiteral("cov");
    names.covDataFile = stem + QStringLiteral("txt");
    // A network reached through an alias folder of this run has the real
    // folder as its object folder where Qt can spell that folder's path,
    // else the path Qt opens it by; the setting stores the real folder by
    // its bytes either way (WriteSetting), which outlive the run.
    names.objectDrive = DirectoryOf(names.covFile);
    if (!names.objectDrive.isEmpty() && platform::IsInAliasFolder(names.objectDrive)) {
        const QString opened = platform::SpellablePath(platform::NativePath(names.objectDrive));
        if (!opened.isEmpty()) names.objectDrive = opened.endsWith(QLatin1Char('/')) ? opened : opened + QLatin1Char('/');
    }
    return names;
}

void ApplyNetworkFileNames(const NetworkFileNames& names) {
    state().CovFile = names.covFile;
    state().CovDataFile = names.covDataFile;
    call(neighbours().setObjectDrive, names.objectDrive);
}

void NewNetwork(bool newByUser) {
    NetworkState& s = state();
    const Neighbours& hooks = neighbours();

    if (NewNetworkFolder().isEmpty()) NewNetworkFolder() = QDir::currentPath();

    // The grids are reallocated all zero: land cover in the elevation grid's
    // shape while it is in use, else one cell.
    if (newByUser) {
        const QSize area = hooks.mapAreaPixels ? hooks.mapAreaPixels() : QSize();
        terrain::MakeBlankMapGrids(MaxVar(kMinMapAreaWidth, area.width()) + 1,
                                   MaxVar(kMinMapAreaHeight, area.height()) + 1);
        s.ProjectFile = nextNewNetworkPath();
        QDir::setCurrent(NewNetworkFolder());
        call(hooks.updateMruList, s.ProjectFile);
        // The tables were sized by the new-network dialog.
    } else {
        ConnectNetworkToNeighbours();
        terrain::MakeBlankMapGrids(kStartupGridSide, kStartupGridSide);
        ReDimNetwork(kDefaultNets, kDefaultUnits, kDefaultSystems);
        s.ProjectFile = QStringLiteral("default.net");
    }

    call(hooks.resetViewsForNewNetwork);

    const MapArea home = HomeArea();
    terrain::MapHeader& header = terrain::state().mapHeader;
    header.Mapmode = kNewMapmode;
    header.con = kNewContrast;
    header.bri = kNewBrightness;
    header.light = kNewLight;
    header.lon = home.centreLon_deg;
    header.lat = home.centreLat_deg;
    header.size = MaxVar(terrain::kMinMapSize_km, home.size_km);

    resetCoverageSettings(s.coverage, home.size_km);
    call(hooks.resetCoverageForNewNetwork, s.coverage.ColorArea);

    const QString fileName = FileNameOf(s.ProjectFile);
    CurrentMapFile() = fileName.left(MaxVar(0, int(fileName.size()) - 3)) + QStringLiteral("map");

    s.style = NetworkStyle{};
    s.CurrentNet = 1;
    call(hooks.resetLinkPair);
    s.NetworkModified = false;

    // Until it is saved, a network's coverage settings and data files carry
    // bare names, as the start-up network's do ("default.cov"): its outputs
    // then go to the program folder, not to whatever folder the shell
    // started the program in. Saving names them beside the network file.
    NetworkFileNames names = DeriveNetworkFileNames(fileName);
    names.objectDrive = newNetworkObjectDrive(DeriveNetworkFileNames(s.ProjectFile).covFile);
    ApplyNetworkFileNames(names);
}

} // namespace network
