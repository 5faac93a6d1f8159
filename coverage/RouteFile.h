#pragma once
// Route files: the travelled route of the route coverage job, recognised by
// content and never by name.
//  - track-point files (".plt" line files: "OZI..." first line, five more
//    header lines, the sixth giving the point count; then latitude,
//    longitude, segment flag, altitude per line);
//  - NMEA 0183 logs read from their RMC or GGA sentences (talker "GP", or
//    "GN" as multi-constellation receivers write);
//  - TAB separated text of latitude, longitude and elevation.
// The reader gives the kind, the number of record lines the job reads at
// most, and then one RouteRecord per line.
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace coverage {

enum class RouteFileKind : int { Text = 0, TrackPoints = 1, NmeaRmc = 2, NmeaGga = 3 };

// The values handed to the job after each line. A line that sets nothing
// leaves the previous values (other NMEA sentences, sentences without a fix).
struct RouteRecord {
    float latitude_deg = 0;
    float longitude_deg = 0;
    float elevation_m = 0;      // after the feet conversion; 0 in NMEA logs
    bool segmentStart = false;  // pending until the job applies or clears it
};

// A track file that gives no count (0) is read up to its first blank line.
inline constexpr std::int32_t kRouteCountNotGiven = 99999;
// Largest record count the job accepts.
inline constexpr std::int32_t kRouteCountMaximum = 99999;
// Feet to metres.
inline constexpr float kFeetToMetres = 0.3048f;

class RouteFileReader {
public:
    // Opens the route file, decides its kind and reads its header or counts
    // its record lines; afterwards the file stands at the first record line.
    // keepGoing is asked about once a second while lines are counted; its
    // false ends the opening (stopped() then tells so). False with
    // "<file>: <reason>" in error() when the file cannot be used.
    bool open(const QString& path, const std::function<bool()>& keepGoing = {});

    RouteFileKind kind() const { return m_kind; }
    float feetFactor() const { return m_feetFactor; }
    // Record lines the job reads at most; may lie outside 1..99999 (the job
    // refuses such a file).
    std::int32_t recordCount() const { return m_count; }
    bool stopped() const { return m_stopped; }
    QString error() const { return m_error; }

    // Reads the next line into `record`. False at the end of the route: a
    // line whose first field is empty (a blank line) or the end of the file.
    bool next(RouteRecord& record);

    void close() { m_file.close(); }

private:
    bool fail(const QString& reason);
    QFile m_file;
    QString m_path;
    QString m_error;
    RouteFileKind m_kind = RouteFileKind::Text;
    float m_feetFactor = 1;
    std::int32_t m_count = 0;
    bool m_stopped = false;
    QStringList m_fields;
};

// A record the job can use: finite, latitude within -90..90 and longitude
// within -360..360 (pictures across the 180th meridian go beyond 180), and
// not at latitude 0 and longitude 0, which files write for "no position".
bool IsRoutePosition(const RouteRecord& record);

// The kind a sentence name stands for ("$GPRMC", "$gngga" ...), or Text when
// it is none of the route sentences.
RouteFileKind NmeaSentenceKind(const QString& firstField);

// An NMEA position "ddmm.mmm" / "dddmm.mmm" with its hemisphere letter, in
// degrees (negative unless the letter is N or E, in any case). False when the
// field is too short to hold the degree digits (no fix).
bool NmeaDegrees(const QString& field, const QString& hemisphere, int degreeDigits, QChar positive, double& degrees);

} // namespace coverage
