#pragma once
// Values read at start-up and written at exit for the parts of the program
// that do not keep them in a state of their own yet (imagery and raster maps,
// land cover, overlays, link tools, coverage, terrain views, the unit and
// network editors), plus the home position. Each group names its owner; an
// owner that grows a state of its own takes its group over, and the start-up
// and the exit then fill and write that state instead.
//
// The start-up fills these (Main); the exit writes them back; the owners read
// and change them in between.
#include <QString>

#include <array>
#include <cstdint>

// The home position and map size new networks start from (HomeLat, HomeLon,
// HomeSize); the new-network dialog's "Use map" changes them.
struct HomePosition {
    float HomeLat_deg = 45.5f;
    float HomeLon_deg = -73.5f;
    float HomeSize_km = 50.0f;
};

// Internet imagery sources and raster maps.
namespace ImagerySource {
inline constexpr int Landsat = 0;
inline constexpr int OpenStreetMap = 1;
inline constexpr int Terraserver = 2;
inline constexpr int Toporama = 3;
inline constexpr int VirtualEarth = 4;
inline constexpr int GoogleMap = 5;
inline constexpr int YahooMap = 6;
inline constexpr int Count = 7;
} // namespace ImagerySource

// The setting keys of each source's cache folder and download mode, by
// ImagerySource index: "<name>Path" and "<name>Save".
extern const std::array<const char*, ImagerySource::Count> kImagerySourceNames;

struct ImagerySettings {
    QString AdrgDrive;                               // folder of ADRG raster maps; "" sets none
    // Local cache folder and download mode (0 temporary file, 1 keep a local
    // copy, 2 local files only) of each source.
    std::array<QString, ImagerySource::Count> cachePath;
    std::array<std::int16_t, ImagerySource::Count> saveMode{};
    std::int16_t ToporamaGrid = 0;                    // sheet index option, 0..1
    bool WWWsite1 = true;                             // version check: first web site
    bool WWWsite2 = true;                             // second web site
    bool WWWstart = false;                            // check for a new version at start-up
    QString Proxyname;                                // "host:port", "" the system's proxy
    std::int16_t ProxyFlag = 3;                       // 1 passive FTP, 2 direct FTP
    // Map_Link.txt: entry 1 the MapPoint host, 2 the Virtual Earth domain or
    // a local folder, 3 the MapQuest host, 4 the Google domain, 5 the Yahoo
    // host; an empty entry hides that source. Entry 0 is not used.
    std::array<QString, 6> MapLinkHosts;
    float MergeContrast = 1.0f;                       // factors of picture merging
    float MergeBrightness = 1.0f;
};

// Land cover: its files and where its tiles come from.
struct LandCoverFiles {
    QString LandCoverFile;                            // a global .img grid or one .lcv tile
    QString LandHeightFile;                           // clutter heights, default landheight.dat
    QString LCVinternetPath;                          // internet source of land-cover tiles
    QString LCVlocalPath;                             // their local folder
    std::int16_t LCVinternet = 1;                     // download mode 0..2
};

// Overlays drawn on pictures: objects, unit labels, the world map.
struct OverlaySettings {
    QString ObjectDrive;                             // folder searched first for object files; "" sets none
    std::int16_t UnitFontSize = 0;                    // 0 small unit label font, else normal
    std::int16_t WmapMode = 1;                        // which world-map picture, 1 or 2
    bool DrawTransparent = true;                      // text drawn without a background box
    bool DrawObject = true;                           // object files drawn on map pictures
};

// Radio link tools (the profile size MaxPflPts lives in radiolink::state()).
struct LinkToolSettings {
    float Def_h1_m = 2;                               // antenna heights of links not taken
    float Def_h2_m = 2;                               //   from the network
    std::int16_t ExportRecordCount = 158;             // records of a radio path export
    float SU1_uV = 0;                                 // S9 below 30 MHz, 0 = from the threshold
    float SU2_dB = 6;                                 // dB per S-unit below 30 MHz
    float SU3_uV = 0;                                 // S9 from 30 MHz
    float SU4_dB = 3;                                 // dB per S-unit from 30 MHz
};

// Coverage plots.
struct CoverageToolSettings {
    std::int16_t CombSize_px = 5;                     // block size of cartesian plots
    std::int16_t CombSav = 32;                        // coverage option bits
    QString AntennaFolder;                            // folder of the antenna pattern files, with "/"
};

// Terrain views.
struct ViewSettings {
    float NetHeight_m = 2000;                         // networks elevation on 3D pictures
};

// Network and unit editors.
struct EditorSettings {
    bool SetSlave = false;                            // slaves point directional antennas at a master
    std::int16_t UnitShowIfMember = 0;                // list only members of a visible net
};

struct ProgramSettings {
    HomePosition home;
    ImagerySettings imagery;
    LandCoverFiles landCover;
    OverlaySettings overlays;
    LinkToolSettings link;
    CoverageToolSettings coverage;
    ViewSettings views;
    EditorSettings editors;
};

ProgramSettings& programSettings();
