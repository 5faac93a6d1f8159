#include "network/NetWindowValues.h"

#include "core/ShownNumber.h"
#include "core/ValueHelpers.h"

#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>

namespace network {

namespace {

constexpr double kDbmOfOneWatt = 30;          // dBm = 10 log10(W) + 30
constexpr double kDbmOfOneMicrovolt = -107;   // across 50 ohms: dBm = 20 log10(uV) - 107
constexpr std::uint8_t kDrawBit = 0x80;
constexpr std::uint8_t kThresholdBits = 0x7F;
constexpr std::uint8_t kDarkBackgroundBit = 0x01;
constexpr int kThresholdOffset_dB = 50;       // the bytes hold the threshold + 50
constexpr int kMinThresholdByte = 1;
constexpr int kMaxThresholdByte = 99;
constexpr std::int32_t kNoTwoRays = 2;
constexpr std::int32_t kInterference = 1;
constexpr int kMasterRole = 0;
constexpr int kSlaveRole = 1;

// The shortest text of a number with "." replaced by the user's separator;
// digits and sign stay ASCII, as every box of the program shows them.
QString localised(QString text) {
    return text.replace(QLatin1Char('.'), UserDecimalMark());
}

template <class T>
void copyNetColumn(const NetUnitTable<T>& from, int fromNet, NetUnitTable<T>& to, int toNet) {
    for (int u = 1; u <= from.units() && u <= to.units(); ++u)
        if (const T* v = from.at(fromNet, u))
            if (T* w = to.at(toNet, u)) *w = *v;
}

template <class Tables>
bool netInside(const Tables& t, int net) {
    return net >= 0 && net <= t.nets.count();
}

std::uint8_t thresholdByte(double threshold_dB) {
    const double value = ClampVar(double(kMinThresholdByte), double(kMaxThresholdByte), threshold_dB + kThresholdOffset_dB);
    return static_cast<std::uint8_t>(std::nearbyint(value));   // the default rounding takes halves to even
}

} // namespace

double RoundHalfEven(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // nearbyint follows the default rounding mode, which takes halves to the even digit.
    return std::nearbyint(value * scale) / scale;
}

double WattsToDbm(double power_W) { return 10 * std::log10(power_W) + kDbmOfOneWatt; }
double DbmToWatts(double power_dBm) { return std::pow(10.0, (power_dBm - kDbmOfOneWatt) / 10); }
double MicrovoltsToDbm(double level_uV) { return 20 * std::log10(level_uV) + kDbmOfOneMicrovolt; }
double DbmToMicrovolts(double level_dBm) { return std::pow(10.0, (level_dBm - kDbmOfOneMicrovolt) / 20); }

bool FrequencyNeedsWarning(double frequency_MHz) {
    return frequency_MHz < kFrequencyTrusted_MHz.min || frequency_MHz > kFrequencyTrusted_MHz.max;
}

// std::to_chars gives the shortest text that reads back as the same value of
// the type it is given: 0.005f shows as 0.005, not as its double expansion.
template <class T>
QString shortestText(T value) {
    std::array<char, 64> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return localised(QString::fromLatin1(text.data(), end - text.data()));
}

QString FloatText(float value) { return shortestText(value); }
QString DoubleText(double value) { return shortestText(value); }

NetWindowSnapshot TakeNetWindowSnapshot(const NetworkTables& t) {
    return {t.nets,           t.additionalLossPercent, t.membership,       t.systemNumber, t.antennaHeight_m,
            t.antennaAzimuth, t.antennaElevation,      t.systems,          t.systemExtras};
}

void RestoreNetWindowSnapshot(const NetWindowSnapshot& s, NetworkTables& t) {
    for (int k = 1; k <= t.systems.count(); ++k) {
        if (const SystemRecord* r = s.systems.at(k)) t.systems[k] = *r;
        if (const SystemExtra* e = s.systemExtras.at(k)) t.systemExtras[k] = *e;
    }
    for (int n = 1; n <= t.nets.count(); ++n) {
        if (const NetRecord* r = s.nets.at(n)) t.nets[n] = *r;
        if (const double* p = s.additionalLossPercent.at(n))
            if (double* q = t.additionalLossPercent.at(n)) *q = *p;
        copyNetColumn(s.membership, n, t.membership, n);
        copyNetColumn(s.systemNumber, n, t.systemNumber, n);
        copyNetColumn(s.antennaHeight_m, n, t.antennaHeight_m, n);
        copyNetColumn(s.antennaAzimuth, n, t.antennaAzimuth, n);
        copyNetColumn(s.antennaElevation, n, t.antennaElevation, n);
    }
}

namespace {

// A field that is no number (a NaN a file brought) in both: made equal, so
// that a value kept as it was counts as no change (NaN never equals itself).
template <class T>
void sameWhenBothNaN(T& a, T& b) {
    if (std::isnan(a) && std::isnan(b)) a = b = T(0);
}

void matchNaNs(NetworkTables& a, NetworkTables& b) {
    static constexpr float NetRecord::*kNetFloats[] = {
        &NetRecord::minFrequency_MHz, &NetRecord::maxFrequency_MHz, &NetRecord::permittivity,
        &NetRecord::conductivity_Spm, &NetRecord::refractivity_N,   &NetRecord::timePercent,
        &NetRecord::locationPercent,  &NetRecord::situationPercent};
    for (int n = 1; n <= a.nets.count() && n <= b.nets.count(); ++n) {
        for (float NetRecord::*f : kNetFloats) sameWhenBothNaN(a.nets[n].*f, b.nets[n].*f);
        if (double* x = a.additionalLossPercent.at(n))
            if (double* y = b.additionalLossPercent.at(n)) sameWhenBothNaN(*x, *y);
        for (int u = 1; u <= a.units.count() && u <= b.units.count(); ++u)
            if (float* x = a.antennaHeight_m.at(n, u))
                if (float* y = b.antennaHeight_m.at(n, u)) sameWhenBothNaN(*x, *y);
    }
    static constexpr float SystemRecord::*kSystemFloats[] = {
        &SystemRecord::txPower_W, &SystemRecord::rxThreshold_dBm, &SystemRecord::lineLoss_dB,
        &SystemRecord::antennaGain_dBi, &SystemRecord::antennaHeight_m};
    for (int k = 1; k <= a.systems.count() && k <= b.systems.count(); ++k) {
        for (float SystemRecord::*f : kSystemFloats) sameWhenBothNaN(a.systems[k].*f, b.systems[k].*f);
        if (SystemExtra* x = a.systemExtras.at(k))
            if (SystemExtra* y = b.systemExtras.at(k)) sameWhenBothNaN(x->supplementalLoss_dBpm, y->supplementalLoss_dBpm);
    }
}

} // namespace

bool DiffersFromSnapshot(const NetWindowSnapshot& s, const NetworkTables& t) {
    NetworkTables restored = t;
    RestoreNetWindowSnapshot(s, restored);
    NetworkTables now = t;
    matchNaNs(restored, now);
    return !(restored == now);
}

void CopyNetToClipboard(NetWindowSnapshot& s, const NetworkTables& t, int net) {
    if (!t.nets.contains(net) || !netInside(s, 0)) return;
    s.nets[0] = t.nets[net];
    if (const double* p = t.additionalLossPercent.at(net))
        if (double* q = s.additionalLossPercent.at(0)) *q = *p;
    copyNetColumn(t.membership, net, s.membership, 0);
    copyNetColumn(t.systemNumber, net, s.systemNumber, 0);
    copyNetColumn(t.antennaHeight_m, net, s.antennaHeight_m, 0);
    copyNetColumn(t.antennaAzimuth, net, s.antennaAzimuth, 0);
    copyNetColumn(t.antennaElevation, net, s.antennaElevation, 0);
}

void PasteNetFromClipboard(const NetWindowSnapshot& s, NetworkTables& t, int net) {
    if (!t.nets.contains(net)) return;
    t.nets[net] = s.nets[0];
    if (const double* p = s.additionalLossPercent.at(0))
        if (double* q = t.additionalLossPercent.at(net)) *q = *p;
    copyNetColumn(s.membership, 0, t.membership, net);
    copyNetColumn(s.systemNumber, 0, t.systemNumber, net);
    copyNetColumn(s.antennaHeight_m, 0, t.antennaHeight_m, net);
    copyNetColumn(s.antennaAzimuth, 0, t.antennaAzimuth, net);
    copyNetColumn(s.antennaElevation, 0, t.antennaElevation, net);
}

int ApplyMemberTick(NetworkTables& t, int net, int unit, bool ticked, int roleCount) {
    std::uint8_t* byte = t.membership.contains(net, unit) ? t.membership.at(net, unit) : nullptr;
    if (!byte) return 0;
    int role = *byte & kRoleMask;
    if (role > roleCount - 1) role = 0;
    if (ticked)
        *byte = static_cast<std::uint8_t>(role | kMemberBit);
    else
        *byte = static_cast<std::uint8_t>(*byte & kRoleMask);
    return role;
}

void ChooseMemberRole(NetworkTables& t, int net, int unit, int role, bool setMaster) {
    if (!t.membership.contains(net, unit) || role < 0) return;
    t.membership(net, unit) = static_cast<std::uint8_t>(role | kMemberBit);
    const bool star = (t.nets[net].topology & 0xFF) == kStarNet;
    if (role != kMasterRole || !star || !setMaster) return;
    for (int u = 1; u <= t.units.count(); ++u) {
        if (u == unit || !t.membership.contains(net, u)) continue;
        std::uint8_t& other = t.membership(net, u);
        other = static_cast<std::uint8_t>((other & kMemberBit) | kSlaveRole);
    }
}

std::optional<AntennaViewValues> MemberAntennaView(const NetworkTables& t, int net, int unit,
                                                   const AimingGeometry& geometry) {
    if (!t.membership.contains(net, unit)) return std::nullopt;
    const int system = t.systemNumber(net, unit);
    if (!t.systems.contains(system)) return std::nullopt;
    AntennaViewValues v;
    v.patternFile = t.systemExtras[system].antennaType;
    v.antennaGain_dBi = t.systems[system].antennaGain_dBi;
    const int azimuth = t.antennaAzimuth(net, unit);
    if (azimuth >= kAimedAtUnit) {
        const int target = azimuth - kAimedAtUnit;
        const double bearing_deg = geometry.bearing_deg ? geometry.bearing_deg(unit, target) : -1;
        const double elevation_deg = geometry.elevation_deg ? geometry.elevation_deg(net, unit, target) : 0;
        v.antennaElevation_deg = float(elevation_deg);
        if (bearing_deg >= 0) {
            v.antennaAzimuth_deg = float(RoundHalfEven(bearing_deg, 1));
            v.viewMode = float(bearing_deg);
            v.cursorElevation_deg = float(elevation_deg);
        } else {
            // No bearing (both units at one place, a unit aimed at itself):
            // a bearing of -1 would ask for the free viewer.
            v.antennaAzimuth_deg = 0;
            v.viewMode = kFixedWithoutCursor;
        }
    } else {
        v.antennaAzimuth_deg = float(RoundHalfEven(azimuth / double(kTenthsPerDegree), 1));
        v.antennaElevation_deg = float(t.antennaElevation(net, unit) / double(kTenthsPerDegree));
        v.viewMode = kFixedWithoutCursor;
    }
    return v;
}

StylePageValues StylePageFromStyle(const NetworkStyle& style) {
    StylePageValues p;
    p.yellow_dB = (style.bytes[0] & kThresholdBits) - kThresholdOffset_dB;
    p.green_dB = (style.bytes[1] & kThresholdBits) - kThresholdOffset_dB;
    p.drawRed = style.bytes[0] & kDrawBit;
    p.drawYellow = style.bytes[1] & kDrawBit;
    p.drawGreen = style.bytes[2] & kDrawBit;
    p.darkBackground = style.bytes[2] & kDarkBackgroundBit;
    if (style.propagationMode >= kNoTwoRays) {
        p.twoRays = false;
        p.twoRayMode = 0;
    } else {
        p.twoRays = true;
        p.twoRayMode = ClampVar(0, 1, int(style.propagationMode));
    }
    return p;
}

NetworkStyle StyleFromStylePage(const NetworkStyle& previous, std::optional<double> yellow_dB,
                                std::optional<double> green_dB, const StylePageValues& page) {
    NetworkStyle style = previous;
    const std::uint8_t green = green_dB ? thresholdByte(*green_dB) : std::uint8_t(previous.bytes[1] & kThresholdBits);
    std::uint8_t yellow = yellow_dB ? thresholdByte(*yellow_dB) : std::uint8_t(previous.bytes[0] & kThresholdBits);
    yellow = MinVar(green, yellow);   // the yellow threshold never exceeds the green one
    style.bytes[0] = static_cast<std::uint8_t>(yellow | (page.drawRed ? kDrawBit : 0));
    style.bytes[1] = static_cast<std::uint8_t>(green | (page.drawYellow ? kDrawBit : 0));
    style.bytes[2] = static_cast<std::uint8_t>((page.drawGreen ? kDrawBit : 0) | (page.darkBackground ? kDarkBackgroundBit : 0));
    style.propagationMode = !page.twoRays ? kNoTwoRays : (page.twoRayMode == kInterference ? kInterference : 0);
    return style;
}

} // namespace network
