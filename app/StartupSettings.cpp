/*
 * Loads the stored settings into the state objects that the parts of the program share, one group
 * per function. Each read names a setting, its default text and the variable to fill, and settings
 * with limits also pass a range. The reads go straight into the live state, so the few values that
 * need correcting or deriving are handled right after their own read: the cursor fields, the
 * export record count and the GPS status. The signal colour ramp at the end is computed and
 * depends on no setting.
 */
#include "app/StartupSettings.h"

#include "app/SettingConversions.h"
#include "coordinates/CoordinateState.h"
#include "core/DrawFont.h"
#include "core/ProgramSettings.h"
#include "core/ValueHelpers.h"
#include "link/LinkState.h"
#include "live/LivePositions.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/CursorReadout.h"
#include "pictures/PictureState.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapRecords.h"
#include "terrain/MapState.h"

#include <cmath>

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }
QString text(const char* defaultText) { return QString::fromLatin1(defaultText); }

// Cursor fields written before the marker bit existed show elevation and
// land cover too.
constexpr std::int16_t kCursLabelAddedFields =
    CursorField::Elevation | CursorField::LandCover | CursorField::Marker;

// Shared by the Save setting of each imagery source and by LCVinternet, so widening it changes
// both.
constexpr NumRange kDownloadModes{0, 2};
constexpr NumRange kToporamaGridOptions{0, 1};
constexpr NumRange kPngOpacities{1, 255};
// The ranges the option windows keep these settings in; a hand-edited
// value outside reads as the default (a port of 70000 would wrap to 4464).
constexpr NumRange kPorts{1, 65535};
constexpr NumRange kSerialPorts{1, 256};
constexpr NumRange kTtls{0, 31};
// Bounds both GPStx and GPSdraw; their defaults, 60 and 10, must stay inside it.
constexpr NumRange kGpsIntervals_s{2, 3600};
constexpr NumRange kPlayIntervals_s{0.2, 10};
constexpr NumRange kBlockSizes_px{1, 50};
// The home map is one the map properties window could ask for: its ranges,
// so that the window never opens with a home it shows red (a HomeSize of
// -50 is no map of 0.5 km).
constexpr NumRange kHomeLats_deg{terrain::kMinAskedLat_deg, terrain::kMaxAskedLat_deg};
constexpr NumRange kHomeLons_deg{terrain::kMinAskedLon_deg, terrain::kMaxAskedLon_deg};
constexpr NumRange kHomeSizes_km{terrain::kMinAskedSize_km, terrain::kMaxAskedSize_km};

// Profiles have at least 2 intervals; exports at most 2000 records.
constexpr std::int64_t kExportRecordsMin = 3;
// The limits count records, which are one more than the intervals: 2 intervals make 3 records, and
// 1999 intervals reach the upper limit.
constexpr std::int64_t kExportRecordsMax = 2000;

} // namespace

void ReadHomeAndCursorSettings() {
    HomePosition& home = programSettings().home;
    ReadRangedSetting(key("HomeLat"), DefaultSettingText(45.5), home.HomeLat_deg, kHomeLats_deg);
    ReadRangedSetting(key("HomeLon"), DefaultSettingText(-73.5), home.HomeLon_deg, kHomeLons_deg);
    ReadRangedSetting(key("HomeSize"), DefaultSettingText(50.0), home.HomeSize_km, kHomeSizes_km);

    // A reference, so the read and the correction below both act on the shared state.
    std::int16_t& fields = coordinateState().CursLabel;
    ReadLocaleSetting(key("CursLabel"), DefaultSettingText(double(kCursLabelDefault)), fields);
    // The marker bit tells the two generations of stored values apart. A value without it gains
    // all three added fields and keeps its other bits; a value with it is taken as stored, so
    // elevation or land cover switched off there stays off. Either way the marker bit is set when
    // this step ends.
    if (!(fields & CursorField::Marker)) fields |= kCursLabelAddedFields;
}

void ReadLandCoverAndTerrainSettings() {
    LandCoverFiles& landCover = programSettings().landCover;
    ReadTextSetting(key("LandCoverFile"), QString(), landCover.LandCoverFile);
    terrain::ReadElevationSettings();
    ReadTextSetting(key("LandHeightFile"), platform::ProgramFile(QStringLiteral("landheight.dat")),
                    landCover.LandHeightFile);
}

// Serves as the default of LastProject below, so a start with no stored network leaves this name
// in ProjectFile.
QString NetworkNameWithoutLastNetwork() { return text("Default.net"); }

// Fills the program settings and also the network, link, font, colour and picture states. The
// reads do not depend on each other, except that ExportRecordCount is worked out from MaxPflPts
// and must follow it.
void ReadFileAndDrawingSettings() {
    ProgramSettings& p = programSettings();
    ImagerySettings& imagery = p.imagery;
    OverlaySettings& overlays = p.overlays;
    LinkToolSettings& link = p.link;

    ReadTextSetting(key("LastProject"), NetworkNameWithoutLastNetwork(), network::state().ProjectFile);
    ReadTextSetting(key("AdrgDrive"), QString(), imagery.AdrgDrive);   // unset: no folder
    ReadTextSetting(key("ObjectDrive"), QString(), overlays.ObjectDrive);
    for (int i = 0; i < ImagerySource::Count; ++i) {
        // The source's name is the stem of its two setting names: a source called X is read from
        // XPath and XSave. Changing an entry of kImagerySourceNames therefore loses the values
        // stored under the old name, and the index must mean the same source in the names,
        // cachePath and saveMode.
        const QString name = QString::fromLatin1(kImagerySourceNames[std::size_t(i)]);
        ReadTextSetting(name + QStringLiteral("Path"), QString(), imagery.cachePath[std::size_t(i)]);
        ReadNumSetting(name + QStringLiteral("Save"), text("0"), imagery.saveMode[std::size_t(i)], kDownloadModes);
    }
    ReadNumSetting(key("ToporamaGrid"), text("0"), imagery.ToporamaGrid, kToporamaGridOptions);
    ReadLocaleSetting(key("UnitFontSize"), text("0"), overlays.UnitFontSize);
    // The SRTM layer reads SRTMinternetPath, SRTMlocalPath and SRTMinternet
    // itself whenever it runs.
    LandCoverFiles& landCover = p.landCover;
    ReadTextSetting(key("LCVinternetPath"), QString(), landCover.LCVinternetPath);
    ReadTextSetting(key("LCVlocalPath"), QString(), landCover.LCVlocalPath);
    // Land-cover tiles start in mode 1, while the imagery sources above start in mode 0; both
    // accept 0 to 2.
    ReadNumSetting(key("LCVinternet"), text("1"), landCover.LCVinternet, kDownloadModes);
    ReadLocaleSetting(key("WmapMode"), text("1"), overlays.WmapMode);

    DrawFontState& font = drawFont();
    ReadTextSetting(key("DrawFontName"), text("MS Sans Serif"), font.DrawFontName);
    ReadLocaleSetting(key("DrawFontSize"), DefaultSettingText(8.0), font.DrawFontSize);
    ReadLocaleSetting(key("DrawFontbold"), DefaultSettingText(true), font.DrawFontBold);
    ReadLocaleSetting(key("DrawFontItalic"), DefaultSettingText(false), font.DrawFontItalic);
    ReadLocaleSetting(key("DrawTransparent"), DefaultSettingText(true), overlays.DrawTransparent);
    ReadLocaleSetting(key("DrawObject"), DefaultSettingText(true), overlays.DrawObject);

    ReadLocaleSetting(key("Def_h1"), DefaultSettingText(2.0), link.Def_h1_m);
    ReadLocaleSetting(key("Def_h2"), DefaultSettingText(2.0), link.Def_h2_m);
    std::int32_t& maxProfilePoints = radiolink::state().MaxPflPts;
    ReadLocaleSetting(key("MaxPflPts"), DefaultSettingText(double(radiolink::kMaxPflPtsDefault)), maxProfilePoints);
    // A profile of n intervals has n + 1 points: 500 gives 501 records, 5000 is held at 2000, and
    // 0 is raised to 3. The sum is made in 64 bits so that the largest 32-bit value cannot
    // overflow, and the clamp comes before the cast so that the result fits 16 bits.
    link.ExportRecordCount = static_cast<std::int16_t>(
        ClampVar(kExportRecordsMin, kExportRecordsMax, std::int64_t(maxProfilePoints) + 1));

    // One file is the default for both the elevation and the signal scale; each can be pointed
    // elsewhere by its own setting.
    const QString colorFile = platform::ProgramFile(QStringLiteral("colors.dat"));
    pictures::ColorScales& scales = pictures::colorScales();
    ReadTextSetting(key("ColorFile"), colorFile, scales.ElevationColorFile);
    ReadTextSetting(key("ColorFile2"), colorFile, scales.SignalColorFile);

    pictures::PictureState& pictureState = pictures::state();
    // The setting is named for transparency, but its value is kept as an opacity. A stored 0 lies
    // outside 1 to 255 and so reads as 255.
    ReadRangedSetting(key("PngTransparency"), text("255"), pictureState.PngOpacity, kPngOpacities);
    ReadLocaleSetting(key("PngWhiteTrans"), DefaultSettingText(true), pictureState.PngWhiteTransparent);
    ReadLocaleSetting(key("PngOptPallette"), DefaultSettingText(false), pictureState.PngOptimizePalette);

    ReadLocaleSetting(key("WWWsite1"), DefaultSettingText(true), imagery.WWWsite1);
    ReadLocaleSetting(key("WWWsite2"), DefaultSettingText(true), imagery.WWWsite2);
    ReadLocaleSetting(key("WWWstart"), DefaultSettingText(false), imagery.WWWstart);
    // SRTMuse and mapNoData belong to the terrain switches read with land cover.
    ReadTextSetting(key("Proxyname"), QString(), imagery.Proxyname);
    ReadLocaleSetting(key("ProxyFlag"), DefaultSettingText(3.0), imagery.ProxyFlag);
    ReadNumSetting(key("RadioSysIndex"), text("0"), network::state().RadioSysIndex);
    ReadLocaleSetting(key("SetSlave"), DefaultSettingText(false), p.editors.SetSlave);
}

void ReadGpsSettings() {
    live::LiveSettings& s = live::settings();
    ReadNumSetting(key("GPSstatus"), text("0"), s.GPSstatus);
    // This must follow the read, which would otherwise bring the bit back. The other status bits
    // keep their stored values.
    s.GPSstatus &= ~live::kGpsPlaybackBit;   // a play-back never resumes by itself
    ReadRangedSetting(key("GPSserial"), text("1"), s.GPSserial, kSerialPorts);
    ReadTextSetting(key("GPSdevice"), text(""), s.GPSdevice);
    ReadTextSetting(key("GPSaccept"), text(""), s.GPSaccept);
    ReadNumSetting(key("GPSspeed"), text("4800"), s.GPSspeed);
    ReadNumSetting(key("GPSunit"), text("0"), s.GPSunit);
    ReadTextSetting(key("GPSlog"), text("GPS.TXT"), s.GPSlog);
    ReadTextSetting(key("GPSudp"), text("231.31.31.31"), s.GPSudp);
    ReadRangedSetting(key("GPSport"), text("3500"), s.GPSport, kPorts);
    ReadRangedSetting(key("GPSTTL"), text("1"), s.GPSTTL, kTtls);
    // A stored 1 is below the 2 second minimum and reads as the default of 60. GPSplay has a range
    // of its own because it allows fractions of a second, down to 0.2.
    ReadRangedSetting(key("GPStx"), text("60"), s.GPStx_s, kGpsIntervals_s);
    ReadRangedSetting(key("GPSdraw"), text("10"), s.GPSdraw_s, kGpsIntervals_s);
    ReadRangedSetting(key("GPSplay"), text("2"), s.GPSplay_s, kPlayIntervals_s);
    ReadTextSetting(key("LocalGPSHost"), text("127.0.0.1"), s.LocalGPSHost);
    ReadRangedSetting(key("LocalGPSport"), text("2222"), s.LocalGPSport, kPorts);
}

// These values share the LiveSettings object with the GPS step, and each step writes only its own
// fields.
void ReadAprsSettings() {
    live::LiveSettings& s = live::settings();
    ReadTextSetting(key("AprsHost"), text("127.0.0.1"), s.AprsHost);
    // With the port range a stored 70000 reads as 8000.
    ReadRangedSetting(key("AprsPort"), text("8000"), s.AprsPort, kPorts);
    ReadNumSetting(key("AprsMode"), text("2"), s.AprsMode);
    ReadNumSetting(key("AprsMinUnit"), text("10"), s.AprsMinUnit);
    ReadNumSetting(key("AprsFilter"), text("1"), s.AprsFilter);
    ReadTextSetting(key("APRSserverFilter"), QString(), s.APRSserverFilter);
    ReadNumSetting(key("AprsLog"), text("0"), s.AprsLog);
}

void ReadLastSettings() {
    ProgramSettings& p = programSettings();
    ReadRangedSetting(key("CombSize"), text("5"), p.coverage.CombSize_px, kBlockSizes_px);
    ReadNumSetting(key("KeepChoice"), text("0"), pictures::state().KeepChoice);
    ReadNumSetting(key("UnitShowIfMember"), text("0"), p.editors.UnitShowIfMember);
    ReadNumSetting(key("NetHeight"), text("2000"), p.views.NetHeight_m);
    // The units alternate, as the field suffixes show: SU1 and SU3 are in microvolts, SU2 and SU4
    // in decibels.
    ReadNumSetting(key("SU1"), text("0"), p.link.SU1_uV);
    ReadNumSetting(key("SU2"), text("6"), p.link.SU2_dB);
    ReadNumSetting(key("SU3"), text("0"), p.link.SU3_uV);
    ReadNumSetting(key("SU4"), text("3"), p.link.SU4_dB);
    ReadNumSetting(key("CombSav"), text("32"), p.coverage.CombSav);
}

std::array<QRgb, 12> StartupSignalRamp() {
    std::array<QRgb, 12> ramp{};
    // Indices 0 and 11 are fixed colours outside the ramp; the loop below runs from 1 to 10 and
    // leaves them alone.
    ramp[0] = qRgb(255, 255, 255);
    ramp[11] = qRgb(255, 50, 90);
    // Holds a channel between 100 and 255, so negative products become 100 and the ramp colours
    // stay light. The rounding comes before the cast, which would cut off a fraction.
    const auto component = [](double value) {
        return int(MinVar(255.0, std::nearbyint(MaxVar(100.0, value))));
    };
    for (int i = 1; i <= 10; ++i) {
        // The middle, 5.5, lies between two indices, so the ramp is symmetric: i and 11 - i have
        // the same green, with red and blue swapped. Index 1 is 4.5 below the middle and gives
        // (100, 100, 255); indices 5 and 6 both give (100, 255, 100); index 8 gives (255, 255,
        // 100) and index 10 gives (255, 100, 100).
        const double fromMiddle = i - 5.5;
        ramp[std::size_t(i)] = qRgb(component(fromMiddle * 128), component((4.5 - std::fabs(fromMiddle)) * 220),
                                    component(-fromMiddle * 128));
    }
    return ramp;
}
