// Inputs the published model refuses (surface refractivity outside 250..400 N-units, a
// polarisation other than 0 or 1, a ground conductivity of 0 or less, a percentage of 0, 100
// or beyond): LRnew still computes them as it always did and grades them with warning 4.
// Nothing but the warning code may depend on that grading: every other field of the record
// and every per-point loss is compared bit for bit with fingerprints taken from the engine
// before it flagged these inputs (Debian's gcc on x86-64, RelWithDebInfo; another compiler or
// processor may round differently and then needs fingerprints of its own, taken from the
// commit before the grading).
#include "tests/vltdlx32/LinkFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace linkfixtures;

namespace {

// FNV-1a over raw bytes: any change of any bit of any output changes it.
std::uint64_t fingerprint(const void* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The record's bytes without its warning code, and the per-point losses after them.
std::uint64_t outputFingerprint(const CallResult& call) {
    PropagationRecord r = call.record;
    r.warningCode = 0;
    const std::uint64_t record = fingerprint(&r, sizeof r);
    return fingerprint(call.losses.data(), call.losses.size() * sizeof(double), record);
}

struct RefusedCase {
    const char* name;
    void (*change)(PropagationRecord&);
    bool flagged;                 // the model refuses the input: warning 4
    std::uint64_t outputs;        // outputFingerprint before the grading existed
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

// Over 20 km of sea, 300 MHz, the loss at every point asked for; the example record is
// otherwise clean (warning 0) and the path at sea level, where the surface refractivity the
// model checks is the one handed in; so a 4 comes from the input under test alone.
CallResult call(const RefusedCase& c) {
    const Profile p = seaProfile(200, 100);
    PropagationRecord r = exampleRecord();
    r.frequency_MHz = 300;
    r.pointCount = 0;
    c.change(r);
    return callLRnew(p, r);
}

class RefusedInput : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInput, IsGradedFourWithEveryOtherOutputUnchanged) {
    const RefusedCase& c = GetParam();
    const CallResult result = call(c);
    if (c.flagged) {
        EXPECT_EQ(result.record.warningCode, 4);
        EXPECT_EQ(result.answer, 4);
    } else {
        EXPECT_LT(result.record.warningCode, 4);
    }
    EXPECT_LT(double(result.record.totalLoss_dB), VLT_LOSS_NOT_COMPUTED);
    EXPECT_EQ(outputFingerprint(result), c.outputs) << std::hex << outputFingerprint(result);
}

using R = PropagationRecord;
INSTANTIATE_TEST_SUITE_P(
    Record, RefusedInput,
    ::testing::Values(
        RefusedCase{"Refractivity250", [](R& r) { r.refractivity_N = 250; }, false, 0x43bb4ce732c22afeull},
        RefusedCase{"Refractivity400", [](R& r) { r.refractivity_N = 400; }, false, 0x7dacce690438cb0dull},
        RefusedCase{"Refractivity249_9", [](R& r) { r.refractivity_N = 249.9; }, true, 0x1cc443e53ab17788ull},
        RefusedCase{"Refractivity400_1", [](R& r) { r.refractivity_N = 400.1; }, true, 0x89e7cd8343f0a8a7ull},
        RefusedCase{"PolarisationHorizontal", [](R& r) { r.polarization = 0; }, false, 0x3f5a443662fb2061ull},
        RefusedCase{"PolarisationVertical", [](R& r) { r.polarization = 1; }, false, 0xfe6df93b379b61a7ull},
        RefusedCase{"PolarisationTwo", [](R& r) { r.polarization = 2; }, true, 0xc9b3c1b7c74e1ce4ull},
        RefusedCase{"ConductivityZero", [](R& r) { r.conductivity_Spm = 0; }, true, 0x2db87cdf5103c298ull},
        RefusedCase{"ConductivityMinusOne", [](R& r) { r.conductivity_Spm = -1; }, true, 0x83b2537296b81eb4ull},
        RefusedCase{"Conductivity0_005", [](R& r) { r.conductivity_Spm = 0.005; }, false, 0xfe6df93b379b61a7ull},
        RefusedCase{"Time0", [](R& r) { r.timePercent = 0; }, true, 0x40afdf6ff0465c61ull},
        RefusedCase{"Time100", [](R& r) { r.timePercent = 100; }, true, 0x6634c4e179e178efull},
        RefusedCase{"Time120", [](R& r) { r.timePercent = 120; }, true, 0xf7d831ce2fce1d64ull},
        RefusedCase{"Time0_01", [](R& r) { r.timePercent = 0.01; }, false, 0x33dbc5c3bde61ebaull},
        RefusedCase{"Time99_99", [](R& r) { r.timePercent = 99.99; }, false, 0xa740887e40bce7b5ull},
        RefusedCase{"Location0", [](R& r) { r.locationPercent = 0; }, true, 0xf195260e1b382e0eull},
        RefusedCase{"Location100", [](R& r) { r.locationPercent = 100; }, true, 0xb6b6ec0fdec73737ull},
        RefusedCase{"Location120", [](R& r) { r.locationPercent = 120; }, true, 0xf9e3bad1640502d0ull},
        RefusedCase{"Location0_01", [](R& r) { r.locationPercent = 0.01; }, false, 0x0f32daee2c2458e8ull},
        RefusedCase{"Location99_99", [](R& r) { r.locationPercent = 99.99; }, false, 0x4ca2990c0122af47ull},
        RefusedCase{"Situation0", [](R& r) { r.situationPercent = 0; }, true, 0x619218b0c83282f8ull},
        RefusedCase{"Situation100", [](R& r) { r.situationPercent = 100; }, true, 0x6220383b2e5ac29eull},
        RefusedCase{"Situation120", [](R& r) { r.situationPercent = 120; }, true, 0xee4644c12a27f78dull},
        RefusedCase{"Situation0_01", [](R& r) { r.situationPercent = 0.01; }, false, 0xe3f47a67e5f78d81ull},
        RefusedCase{"Situation99_99", [](R& r) { r.situationPercent = 99.99; }, false, 0x69d4ce5d8e7a05d5ull}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
