#pragma once
// GeographicLib's command-line tools as the independent reference of the
// annotation and antenna-aiming tests: direct and inverse geodesics on the program's sphere
// (GeodSolve -e 6367000 0), UTM coordinates and the meridian convergence
// (GeoConvert). Many points go in one run, one per ";"-separated line.
#include "tests/support/TestSupport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace geolibtest {

inline const QString kSphereRadius_m = QStringLiteral("6367000");

// Runs the tool on the lines and returns its output lines split into numbers.
inline std::vector<std::vector<double>> runTool(const QString& tool, const QStringList& args,
                                                const QStringList& lines) {
    QByteArray out;
    const int rc = testsupport::RunProgram(tool, args + QStringList{QStringLiteral("--input-string"), lines.join(';')},
                                           &out);
    EXPECT_EQ(rc, 0) << tool.toStdString() << ": " << out.constData();
    std::vector<std::vector<double>> rows;
    for (const QString& line : QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        std::vector<double> row;
        for (const QString& field : line.simplified().split(QLatin1Char(' '))) row.push_back(field.toDouble());
        rows.push_back(row);
    }
    EXPECT_EQ(rows.size(), std::size_t(lines.size())) << tool.toStdString();
    return rows;
}

struct Direct {
    double lat_deg, lon_deg, azimuth_deg, distance_m;
};
// lat2 lon2 of each direct problem on the sphere.
inline std::vector<std::vector<double>> sphereDirect(const std::vector<Direct>& problems) {
    QStringList lines;
    for (const Direct& p : problems)
        lines << QStringLiteral("%1 %2 %3 %4").arg(p.lat_deg, 0, 'f', 9).arg(p.lon_deg, 0, 'f', 9)
                     .arg(p.azimuth_deg, 0, 'f', 9).arg(p.distance_m, 0, 'f', 4);
    return runTool(QStringLiteral("GeodSolve"), {QStringLiteral("-e"), kSphereRadius_m, QStringLiteral("0")}, lines);
}

// Distance (m) between two points on the sphere.
inline double sphereDistance_m(double lat1, double lon1, double lat2, double lon2) {
    const auto rows = runTool(QStringLiteral("GeodSolve"),
                              {QStringLiteral("-i"), QStringLiteral("-e"), kSphereRadius_m, QStringLiteral("0")},
                              {QStringLiteral("%1 %2 %3 %4").arg(lat1, 0, 'f', 9).arg(lon1, 0, 'f', 9)
                                   .arg(lat2, 0, 'f', 9).arg(lon2, 0, 'f', 9)});
    return rows.empty() || rows[0].size() < 3 ? -1 : rows[0][2];
}

} // namespace geolibtest
