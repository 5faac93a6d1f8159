#pragma once
// Profiles and records for the Longley-Rice tests, laid out as the program hands them to
// LRnew: 1006-entry arrays with n at [1], spacing at [2] and point i at [3 + i].
// The record is packed: its doubles sit at addresses that are not multiples of 8, and the
// comparison macros take their arguments by reference, so the tests compare copies
// (double(r.totalLoss_dB)); vltdlx32/PropagationCall.h says more.
#include "vltdlx32/vltdlx32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace linkfixtures {

inline constexpr std::size_t kArraySize = 1006;

struct Profile {
    std::string name;
    double spacing_m = 0;
    std::vector<double> ground_m;         // points 0..n
    std::vector<std::uint8_t> classes;    // empty: class 0 everywhere

    int intervals() const { return static_cast<int>(ground_m.size()) - 1; }
    // The elevations array of the call.
    std::vector<double> elevations() const;
    // The land-cover array of the call.
    std::vector<std::uint8_t> landCover() const;
    // Points 0..m only.
    Profile firstPoints(int m) const;
};

// Shapes used across the tests, n intervals of spacing_m.
Profile flatProfile(int n, double spacing_m, double elevation_m);
Profile ridgeProfile(int n, double spacing_m);          // a 300 m ridge in the middle of 100 m ground
Profile seaProfile(int n, double spacing_m);            // all points at sea level
Profile roughProfile(int n, double spacing_m, unsigned seed);   // hills and valleys, repeatable

// The example profile of the published point-to-point example (142 intervals of 25.6 m).
Profile itsExampleProfile();

// The reference profiles of the published point-to-point test vectors (file under
// tests/vltdlx32/data), in file order.
std::vector<Profile> referenceProfiles();

// The record is packed: tests compare its double fields as values (double(r.field)),
// since the comparison macros would bind a reference to a misaligned double.
// A record with the published example's values: 3500 MHz, 15 m and 3 m, climate 5, N0 301,
// vertical, permittivity 15, conductivity 0.005, accidental, 50/50/50, two-ray normal.
PropagationRecord exampleRecord();

// The default clutter table of the program (classes 0..13; 14 and 15 at 0).
struct ClutterTables {
    double heights_m[16];
    double densities[16];
};
ClutterTables defaultClutter();

struct CallResult {
    PropagationRecord record;
    std::vector<double> losses;   // the path-loss array after the call
    int32_t answer = 0;
};
// Calls LRnew with the profile and record (point count as in the record).
CallResult callLRnew(const Profile& profile, PropagationRecord record, const ClutterTables* clutter = nullptr);

} // namespace linkfixtures
