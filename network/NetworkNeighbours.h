#pragma once
// What a new network and the network files need of the rest of the program:
// the clutter heights, the map area of the main window, the drawing of the
// network, the recent-files list, and the values of the coverage, view and
// link tools that a new network resets, and the picture windows a network
// file names. (The current map is reached directly: terrain/.) Each owner connects its hooks when it starts; a hook
// left unset is skipped, as a step that fails is skipped.
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace network {

// A map area: centre and north-south size (the home area of new maps).
struct MapArea {
    float centreLon_deg = 0;
    float centreLat_deg = 0;
    float size_km = 0;
};

enum class LoadOutcome { Loaded, QuietStop, Failed };
enum class SaveOutcome { Saved, Cancelled, Failed };

struct TextNetworkRead {
    LoadOutcome outcome = LoadOutcome::Failed;
    QStringList pictures;
    // Runs once the set's own map has been opened (or failed to open, with
    // why in mapProblem: "<path>: the file does not exist"): gives the units
    // whose elevation waited for it their ground and returns the message
    // after opening (empty when there is nothing to tell).
    std::function<QString(const QString& mapProblem)> afterMap;
};

struct Neighbours {
    // ---- Clutter heights ----
    // The clutter-height file (setting LandHeightFile), and its replacement
    // by a file named in a network file, with the clutter heights reloaded.
    std::function<QString()> landHeightFile;
    std::function<void(const QString& path)> useLandHeightFile;

    // ---- Picture windows and their drawing ----
    // Opens a picture a network file names, in a new picture window.
    std::function<void(const QString& path)> openPicture;
    // Where openPicture would find the file a network names ("" when it is
    // nowhere): the path itself, beside the network, in the program folder.
    std::function<QString(const QString& path)> findPictureFile;
    // The files of the open picture windows but the world map, first opened
    // first: the pictures a network file names. Only pictures on disk are
    // named (a new picture never saved, or one whose file has gone, would
    // be "not found" at the next opening).
    std::function<QStringList()> networkPictureFiles;
    // Brings the first picture window to the front after a network opens.
    std::function<void()> focusFirstPicture;
    // Usable size in pixels of the main window's area for a new map (at
    // least 400 x 200).
    std::function<QSize()> mapAreaPixels;
    // The folder searched first for object files.
    std::function<void(const QString& folder)> setObjectDrive;
    // Draws the networks on every map picture (0 units and links) and ends
    // the running task.
    std::function<void(std::int16_t mode)> drawNetwork;

    // ---- Main window ----
    // Puts the path first in the recent-files list and names it in the
    // main window's caption.
    std::function<void(const QString& path)> updateMruList;
    // Names the network file in the main window's caption alone (a file
    // reached through an alias folder stays out of the recent files).
    std::function<void(const QString& path)> showNetworkName;

    // ---- Home position (start-up values HomeLat, HomeLon, HomeSize) ----
    // Unset: read from and written to the settings store directly.
    std::function<MapArea()> home;
    std::function<void(const MapArea&)> setHome;

    // ---- Values that a new network resets in other tools ----
    // Coverage: antenna-view elevation angle 0; cartesian block size 5
    // pixels; combined-coverage plot colour := areaColor; combined signal
    // range by threshold unit: S-unit 1..40, dBm -107..-67, microvolts
    // 1..100, dB microvolts per metre 50..200.
    std::function<void(std::int32_t areaColor)> resetCoverageForNewNetwork;
    // Coverage: a network file's area colour above 0 becomes the
    // combined-coverage plot colour.
    std::function<void(std::int32_t areaColor)> setCombinedCoverageColor;
    // Views: 3D view parameters to their defaults; observation options 20 m
    // between the eyes, 3 frames per second, 500 m/s; visual coverage
    // elevation window -89..89 degrees, target mode nap-of-the-earth.
    std::function<void()> resetViewsForNewNetwork;
    // Link: centre unit 1, mobile unit 2, net 1.
    std::function<void()> resetLinkPair;

    // ---- Coordinates ----
    // Latitude and longitude as degrees, minutes and seconds with tenths
    // (LatDmsTenths, a blank, LonDmsTenths). Unset: decimal degrees.
    std::function<QString(float lat_deg, float lon_deg)> formatLatLonTenths;

    // ---- Text network file sets (".csv") ----
    // The reader fills the network state only when it returns Loaded, and
    // hands back the picture files the set names; a quiet stop and a failure
    // leave the network as it was (a failure reports itself). Its makeRoom,
    // when set, runs between reading and filling (see LoadNetwork); its
    // false is a quiet stop. The writer
    // says why it failed in `error` ("<file>: <reason>"), which the save
    // shows in its one message; Cancelled (its separator dialog) sets
    // TaskCode 0 and shows nothing.
    std::function<TextNetworkRead(const QString& path, const std::function<bool()>& makeRoom)> loadTextNetwork;
    std::function<SaveOutcome(const QString& path, QString& error)> saveTextNetwork;
};

Neighbours& neighbours();

} // namespace network
