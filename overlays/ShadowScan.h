#pragma once
// The inner scan of the relief shadow sweep: the light line heights of a
// block of samples along one sweep line, and which of them lie in shadow.
// Two forms give the same answers to the bit: four lanes (SSE2, on every
// x86-64 processor) and eight (AVX2, where the processor has it). Neither
// fuses a multiply with an add, so each sample's arithmetic is the same
// operations in the same order as one sample worked alone.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace overlays::shadowscan {

// The parts of a sample's position and light line height that depend only on
// its place u along the sweep line: the same for every line, since every
// line sums its u step by step from the same start. kPadding zeros pad the
// end so that a block of lanes may read past the last sample.
struct AlongLine {
    static constexpr std::size_t kPadding = 7;
    std::vector<double> x;   // -u sin(azimuth)
    std::vector<double> y;   // u cos(azimuth)
    std::vector<double> h;   // u sin(elevation) cell size
    std::size_t count = 0;
};

// What a sweep line and the grid give every sample on it.
struct SweepConstants {
    double vc = 0, vs = 0;   // v cos(azimuth), v sin(azimuth) of the line
    int C = 0, R = 0;        // last column and row
    std::uint32_t columns = 0;
    double halfC = 0, halfR = 0, k = 0, ce = 0;
};

// Samples go through in blocks, and the shadowed ones are marked after each
// block. The arithmetic is the sample's own: x and y in double, the bilinear
// in float, curvature and height in double.
constexpr std::size_t kBlock = 128;

// The light line heights of samples [block, block + samples) of the line,
// all on the grid, and the scan for shadow over them: a sample lower than the
// highest light line before it on its line (top) is in shadow. Returns how
// many are, their places (from block) in shadowedSample.
using ScanBlockFunction = std::size_t (*)(double& top, std::uint32_t* shadowedSample, const AlongLine& along,
                                          const std::int16_t* cells, std::size_t block, std::size_t samples,
                                          const SweepConstants& c);
std::size_t ScanBlockFourLanes(double& top, std::uint32_t* shadowedSample, const AlongLine& along,
                               const std::int16_t* cells, std::size_t block, std::size_t samples,
                               const SweepConstants& c);
std::size_t ScanBlockEightLanes(double& top, std::uint32_t* shadowedSample, const AlongLine& along,
                                const std::int16_t* cells, std::size_t block, std::size_t samples,
                                const SweepConstants& c);
// True when this processor runs ScanBlockEightLanes.
bool HaveEightLanes();

} // namespace overlays::shadowscan
