#include "network/NetworkFileRecords.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace network::file {
namespace {

template <std::size_t N>
void putName(char (&dst)[N], const FixedText<N>& name) {
    const std::array<char, N> bytes = name.bytes();
    std::copy(bytes.begin(), bytes.end(), dst);
}

template <std::size_t N>
FixedText<N> takeName(const char (&src)[N]) {
    FixedText<N> name;
    name.setBytes(src, N);
    return name;
}

} // namespace

UnitImage toImage(const UnitRecord& r) {
    UnitImage i{};
    i.longitude = r.longitude_deg;
    i.latitude = r.latitude_deg;
    i.elevation = r.elevation_m;
    i.flags = r.flags;
    i.labelStyle = r.labelStyle;
    i.locked = r.locked;
    i.foreColor = r.foreColor;
    i.backColor = r.backColor;
    putName(i.name, r.name);
    return i;
}

UnitRecord fromImage(const UnitImage& i) {
    UnitRecord r;
    r.longitude_deg = i.longitude;
    r.latitude_deg = i.latitude;
    r.elevation_m = i.elevation;
    r.flags = i.flags;
    r.labelStyle = i.labelStyle;
    r.locked = i.locked;
    r.foreColor = i.foreColor;
    r.backColor = i.backColor;
    r.name = takeName(i.name);
    return r;
}

SystemImage toImage(const SystemRecord& r) {
    SystemImage i{};
    i.txPower = r.txPower_W;
    i.rxThreshold = r.rxThreshold_dBm;
    i.lineLoss = r.lineLoss_dB;
    i.antennaGain = r.antennaGain_dBi;
    i.antennaHeight = r.antennaHeight_m;
    putName(i.name, r.name);
    return i;
}

SystemRecord fromImage(const SystemImage& i) {
    SystemRecord r;
    r.txPower_W = i.txPower;
    r.rxThreshold_dBm = i.rxThreshold;
    r.lineLoss_dB = i.lineLoss;
    r.antennaGain_dBi = i.antennaGain;
    r.antennaHeight_m = i.antennaHeight;
    r.name = takeName(i.name);
    return r;
}

NetImage toImage(const NetRecord& r) {
    NetImage i{};
    i.minFrequency = r.minFrequency_MHz;
    i.maxFrequency = r.maxFrequency_MHz;
    i.polarization = r.polarization;
    i.permittivity = r.permittivity;
    i.conductivity = r.conductivity_Spm;
    i.refractivity = r.refractivity_N;
    i.climate = r.climate;
    i.statisticsMode = r.statisticsMode;
    i.timePercent = r.timePercent;
    i.locationPercent = r.locationPercent;
    i.situationPercent = r.situationPercent;
    i.maxRebroadcasts = r.maxRebroadcasts;
    i.topology = r.topology;
    putName(i.name, r.name);
    return i;
}

NetRecord fromImage(const NetImage& i) {
    NetRecord r;
    r.minFrequency_MHz = i.minFrequency;
    r.maxFrequency_MHz = i.maxFrequency;
    r.polarization = i.polarization;
    r.permittivity = i.permittivity;
    r.conductivity_Spm = i.conductivity;
    r.refractivity_N = i.refractivity;
    r.climate = i.climate;
    r.statisticsMode = i.statisticsMode;
    r.timePercent = i.timePercent;
    r.locationPercent = i.locationPercent;
    r.situationPercent = i.situationPercent;
    r.maxRebroadcasts = i.maxRebroadcasts;
    r.topology = i.topology;
    r.name = takeName(i.name);
    return r;
}

CoverageImage toImage(const CoverageSettings& c) {
    CoverageImage i{};
    i.dMax = c.DMax;
    i.aztMin = c.AztMin;
    i.aztMax = c.AztMax;
    i.aztInc = c.AztInc;
    i.antennaAzimuth = c.AntennaAzimuth;
    putName(i.reserved, c.Reserved);
    i.thresholdMode = c.ThresholdMode;
    i.level = c.Level;
    i.area = c.Area;
    i.colorArea = c.ColorArea;
    i.contour = c.Contour;
    i.colorContour = c.ColorContour;
    i.sensorH = c.SensorH;
    i.targetH = c.TargetH;
    i.dMin = c.DMin;
    i.visualColor = c.VisualColor;
    return i;
}

CoverageSettings fromImage(const CoverageImage& i) {
    CoverageSettings c;
    c.DMax = i.dMax;
    c.AztMin = i.aztMin;
    c.AztMax = i.aztMax;
    c.AztInc = i.aztInc;
    c.AntennaAzimuth = i.antennaAzimuth;
    c.Reserved = takeName(i.reserved);
    c.ThresholdMode = i.thresholdMode;
    c.Level = i.level;
    c.Area = i.area;
    c.ColorArea = i.colorArea;
    c.Contour = i.contour;
    c.ColorContour = i.colorContour;
    c.SensorH = i.sensorH;
    c.TargetH = i.targetH;
    c.DMin = i.dMin;
    c.VisualColor = i.visualColor;
    return c;
}

} // namespace network::file
