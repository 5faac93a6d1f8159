// LRnew, the Longley-Rice call of the computation library, on any record and
// profile: every output is finite, the answer is the record's warning code
// (0..4), the flags are 0 or 1, and the per-point losses are written exactly
// when the record asks for them.
//
// Input: the 208-byte record, a flags byte, then the profile: with flag 1
// the elevations array's entries [1], [2], [3...] as raw doubles (any value,
// NaN and infinities included), else a 16-bit interval count, a 16-bit
// spacing in decimetres and 16-bit elevations in metres.
#include "fuzz/FuzzSupport.h"
#include "vltdlx32/vltdlx32.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kArray = 1006;
constexpr double kUntouched = -12345.0;

enum Flags : std::uint8_t { RawDoubles = 1, Clutter = 2, LandCover = 4, NoElevations = 8 };

PropagationRecord exampleRecord() {
    PropagationRecord r{};
    r.frequency_MHz = 446;
    r.refractivity_N = 301;
    r.permittivity = 15;
    r.conductivity_Spm = 0.005;
    r.polarization = 1;
    r.climate = 5;
    r.variabilityMode = 1;
    r.txHeight_m = 15;
    r.rxHeight_m = 3;
    r.timePercent = r.locationPercent = r.situationPercent = 50;
    r.propagationMode = 0;
    r.pointCount = 0;
    return r;
}

QByteArray recordBytes(const PropagationRecord& r) { return QByteArray(reinterpret_cast<const char*>(&r), sizeof r); }

void writeSeeds(const QString& folder) {
    // A hilly path of 60 intervals of 250 m, in both profile forms.
    QByteArray compact = recordBytes(exampleRecord()) + char(Clutter | LandCover);
    auto u16 = [](QByteArray& b, int v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    u16(compact, 60);
    u16(compact, 2500);
    for (int i = 0; i <= 60; ++i) u16(compact, 120 + int(80 * std::sin(i / 6.0)));
    fuzz::WriteSeed(folder, QStringLiteral("compact.bin"), compact);

    PropagationRecord city = exampleRecord();
    city.variabilityMode = 101;
    city.city = 40;
    city.propagationMode = 1;
    QByteArray raw = recordBytes(city) + char(RawDoubles);
    const double head[] = {20, 500};
    raw += QByteArray(reinterpret_cast<const char*>(head), sizeof head);
    for (int i = 0; i <= 20; ++i) {
        const double e = 50 + 30.0 * (i % 5);
        raw += QByteArray(reinterpret_cast<const char*>(&e), sizeof e);
    }
    fuzz::WriteSeed(folder, QStringLiteral("raw.bin"), raw);
}

bool isFinite(double v) { return std::isfinite(v); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"lrnew", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PropagationRecord record = exampleRecord();
    std::memcpy(&record, data, std::min(size, sizeof record));
    const std::size_t used = std::min(size, sizeof record);
    const std::uint8_t flags = size > used ? data[used] : 0;
    const std::uint8_t* p = data + std::min(size, used + 1);
    const std::uint8_t* end = data + size;

    std::vector<double> elevations(kArray, 0.0);
    if (flags & RawDoubles) {
        for (std::size_t i = 1; i < kArray && p + 8 <= end; ++i, p += 8) std::memcpy(&elevations[i], p, 8);
    } else {
        auto u16 = [&]() -> int {
            if (p + 2 > end) return 0;
            const int v = p[0] | p[1] << 8;
            p += 2;
            return v;
        };
        elevations[1] = u16() % 1100;   // beyond the limit too
        elevations[2] = u16() / 10.0;
        for (std::size_t i = 3; i < kArray && p + 2 <= end; ++i) elevations[i] = std::int16_t(u16());
    }
    double heights[16], densities[16];
    std::uint8_t classes[kArray];
    for (int i = 0; i < 16; ++i) heights[i] = 2.0 * i, densities[i] = (i % 4) / 3.0;
    for (std::size_t i = 0; i < kArray; ++i) classes[i] = std::uint8_t(i * 7 % 17);
    std::vector<double> losses(kArray, kUntouched);

    const PropagationRecord input = record;
    const std::int32_t answer = LRnew((flags & NoElevations) ? nullptr : elevations.data(), losses.data(),
                                      (flags & Clutter) ? heights : nullptr, (flags & Clutter) ? densities : nullptr,
                                      (flags & LandCover) ? classes : nullptr, &record);

    fuzz::Check(answer == record.warningCode, "LRnew answers another code than the record's");
    fuzz::Check(answer >= 0 && answer <= 4, "a warning code outside 0..4", QString::number(answer));
    const double outputs[] = {record.totalLoss_dB,       record.terrainIrregularity_m, record.distance_m,
                              record.horizonDistanceA_m, record.horizonDistanceB_m,    record.horizonAngleA_rad,
                              record.horizonAngleB_rad,  record.earthCurvature_perm,   record.freeSpaceLoss_dB,
                              record.obstructionLoss_dB, record.surfaceRefractivity_N};
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        fuzz::Check(isFinite(outputs[i]), "an output of LRnew is no number", QStringLiteral("output %1").arg(i));
    fuzz::Check(record.lineOfSight == 0 || record.lineOfSight == 1, "line of sight is not 0 or 1");
    fuzz::Check(record.scatter == 0 || record.scatter == 1, "the scatter flag is not 0 or 1");
    const int extra = input.variabilityMode / 100;
    if (extra == 1) fuzz::Check(isFinite(record.city), "the city loss is no number");
    if (extra == 2) fuzz::Check(isFinite(record.forest), "the forest loss is no number");

    // Per-point losses: only with point count 0, and then finite at every point.
    const double n = elevations[1];
    if (input.pointCount != 0) {
        for (double v : losses) fuzz::Check(v == kUntouched, "LRnew wrote point losses it was not asked for");
    } else if (!(flags & NoElevations) && n >= 1 && n <= VLT_PROFILE_MAX_INTERVALS && n == std::floor(n)) {
        for (int i = 0; i <= int(n); ++i)
            fuzz::Check(isFinite(losses[std::size_t(3 + i)]) && losses[std::size_t(3 + i)] >= 0,
                        "a point loss is no number", QStringLiteral("point %1: %2").arg(i).arg(losses[std::size_t(3 + i)]));
    }
    return 0;
}
