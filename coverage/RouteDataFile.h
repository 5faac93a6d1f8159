#pragma once
// The route data file (default name Route.txt): the link values at every
// record of a route file, for a spreadsheet. Text in the system's code page,
// CR LF, fields separated by TAB, numbers in the user's number format:
//   lines 1-8  "Route file", its path, "Centre unit", name TAB latitude TAB
//              longitude, "Mobile unit", name, "Network", net name;
//   line 9     the column header;
//   then       one line per route record not at 0/0, in file order;
//   last       "Number of records" TAB the count.
// The file is written beside the target and renamed over it at the end, so
// an existing file stays whole until the new one is complete.
#include "coverage/RouteFile.h"
#include "platform/SafeFileWrite.h"

#include <QString>

#include <functional>
#include <memory>

namespace coverage {

// The values of one line that come from the link at the record.
struct RouteDataLink {
    double distance_km = 0;
    double azimuth_deg = 0;
    double relativeLevel_dB = 0;
    double threshold_dBm = 0;   // of the receiving unit's system; 0 without profile
    double cityLoss_dB = 0;
    double forestLoss_dB = 0;
    // The mobile unit stood on no ground: the link values of the line read
    // "NODATA", as the link exports write a point without ground.
    bool noGround = false;
};

class RouteDataWriter {
public:
    // Makes the temporary file beside `path`. False with "<path>: <reason>"
    // when it cannot be written there.
    bool begin(const QString& path, QString* error);
    bool active() const { return bool(m_pending); }

    // Lines 1 to 9.
    void writeHeader(const QString& routeFile, const QString& centreName, float centreLat_deg, float centreLon_deg,
                     const QString& mobileName, const QString& netName);

    // The line of one record read; `computeLink` is asked only when the
    // record differs from the previous written one. Returns whether a line
    // was written (records at 0/0 write none).
    bool writeRecord(const RouteRecord& record, const std::function<RouteDataLink()>& computeLink);

    // The last line, then the file replaces the target. False with the
    // reason when it could not.
    bool finish(QString* error);

    int recordsWritten() const { return m_count; }

private:
    void line(const QString& text);
    std::unique_ptr<platform::PendingFile> m_pending;
    QString m_path;
    QString m_text;
    int m_count = 0;
    bool m_havePrevious = false;
    RouteRecord m_previous;
    RouteDataLink m_link;
    double m_odometer_km = 0;
};

// Distance travelled between two positions with their elevations, km: the
// straight line on a plane tangent at the mean latitude of the 6367 km
// sphere, with the climb.
double RouteOdometerStep_km(double lat1_deg, double lon1_deg, double elev1_m, double lat2_deg, double lon2_deg,
                            double elev2_m);

// The shortest decimal text of a single-precision value in the user's
// number format ("45.5", "-73.25", with "," where the locale says so).
QString ShortestDecimalText(float value);

} // namespace coverage
