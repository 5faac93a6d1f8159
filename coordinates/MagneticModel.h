#pragma once
// A spherical-harmonic model of the earth's main magnetic field with its
// secular variation, as the World Magnetic Model publishes it, and the
// field it gives at a point: the reader of its coefficient file and the
// evaluation. The declination the rest of the program asks for is in
// coordinates/MagneticDeclination.h; this is what stands behind it.
//
// Coefficient file ("WMM.COF" layout), one record per line, blank-separated:
//   line 1          epoch (decimal year) and model name, then the release date
//   each next line  n m g h gdot hdot: degree n >= 1, order 0 <= m <= n, the
//                   Gauss coefficients g and h (nT) at the epoch and their
//                   rates (nT per year); every (n, m) up to the highest n once
//   last line       a line of 9s, which marks the file as complete
// Numbers use "." whatever the locale. Lines after the line of 9s are not read.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace coords {

struct MagneticModel {
    QString name;                       // "WMM-2025"
    double epoch_yr = 0;                // decimal year of g and h
    int maxDegree = 0;                  // highest degree n
    // Indexed by n (n + 1) / 2 + m; the (0, 0) entry is unused.
    std::vector<double> g_nT, h_nT;
    std::vector<double> gRate_nTPerYr, hRate_nTPerYr;

    static std::size_t index(int n, int m) { return std::size_t(n) * std::size_t(n + 1) / 2 + std::size_t(m); }
};

// The model, or why there is none: the file and line, what was expected and
// what was found ("/opt/vlt/WMM.COF: line 12: expected ...").
struct MagneticModelRead {
    std::optional<MagneticModel> model;
    QString error;
};

// Highest degree a file may hold (WMM uses 12; the limit keeps a damaged
// file from asking for a huge table).
inline constexpr int kMagneticModelMaxDegree = 100;
// Largest coefficient or rate accepted, nT (the dipole term is about 3e4).
inline constexpr double kMagneticCoefficientLimit_nT = 1.0e6;

MagneticModelRead ReadMagneticModel(const QString& path);
// The same on the file's bytes; `path` names the file in the error.
MagneticModelRead ParseMagneticModel(const QByteArray& text, const QString& path);

// A point and time: geodetic latitude and longitude on WGS 84, height above
// the ellipsoid, date as a decimal year.
struct MagneticPoint {
    double latitude_deg = 0;
    double longitude_deg = 0;
    double height_m = 0;
    double decimalYear = 0;
};

// The field there: north (X), east (Y) and down (Z) components and the
// angles derived from them, east and down positive.
struct MagneticField {
    double north_nT = 0;
    double east_nT = 0;
    double down_nT = 0;
    double horizontal_nT = 0;
    double total_nT = 0;
    double declination_deg = 0;    // from true north to the horizontal field, east positive
    double inclination_deg = 0;    // below the horizontal, down positive
};

// The field at the point. Dates outside the model's years are extrapolated
// with the secular variation (its rates); the caller decides whether that
// is still useful. At a geographic pole the components refer to the meridian
// of the given longitude.
MagneticField EvaluateMagneticField(const MagneticModel& model, const MagneticPoint& point);

// The date as a decimal year: the year plus the days before the date over
// the days of that year (1 July 2027 is 2027 + 181 / 365).
double DecimalYear(const QDate& date);

// The coefficient file the model is read from (in the program's data folder).
QString MagneticModelFile();

// The program folder's model (MagneticModelFile()), read at the first use
// and kept; ReloadMagneticModel reads it again (after the file or the
// program folder changed). MagneticModelProblem is the reason there is no
// model, "" when it loaded.
const MagneticModelRead& ProgramMagneticModel();
void ReloadMagneticModel();
QString MagneticModelProblem();

} // namespace coords
