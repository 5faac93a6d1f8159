#pragma once
// The HAAT report: the height above average terrain of an antenna, that is
// its elevation above sea level minus the average ground elevation sampled
// along radials around it, per radial and over all radials, as the text
// file Haat.txt in the program folder.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace views {

struct HaatParameters {
    float latitude_deg = 0;
    float longitude_deg = 0;
    float ground_m = 0;            // ground elevation at the centre
    float antennaHeight_m = 0;     // above the ground
    float aztStep_deg = 45;
    float distanceStep_km = 3.218688f;
    std::int16_t points = 5;       // per radial
    float start_km = 3.218688f;
};

// Ground elevation at a point; nothing where there is no data.
using HaatElevation = std::function<std::optional<float>(double lat_deg, double lon_deg)>;

// Kilometres per degree of latitude the sample points are placed with.
inline constexpr double kHaatKmPerDegree = 111.0;
// The overall average needs at least this many points with data.
inline constexpr int kHaatMinimumPoints = 6;

// The report text, lines ended by CR LF. Points beyond a pole or at a
// longitude that is not a number (a centre on a pole) are "?" and are not
// looked up.
QString HaatReportText(const HaatParameters& p, const HaatElevation& elevationAt, const QDateTime& generated);

// The ground elevation the report uses: the elevation files when SRTMuse is
// not 0, else the map in memory.
std::optional<float> HaatGroundElevation(double lat_deg, double lon_deg);

// Program folder + "/Haat.txt".
QString HaatReportPath();

// Writes the report (code page text) safely over HaatReportPath(). On
// failure returns "<path>: <reason>".
std::optional<QString> WriteHaatReport(const HaatParameters& p, const QDateTime& generated);

} // namespace views
