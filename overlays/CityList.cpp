#include "overlays/CityList.h"

#include "core/DelimitedText.h"
#include "core/Settings.h"
#include "overlays/ObjectFiles.h"

#include <QFile>
#include <QFileInfo>

namespace overlays {

namespace {
constexpr int kCityFields = 6;
constexpr int kRowPadding = 100;
} // namespace

CityList ReadCityList(const QString& path) {
    CityList list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        list.problem = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return list;
    }
    double lonSign = -1;
    QStringList f;
    f.resize(kCityFields);
    while (!file.atEnd()) {
        const int n = ReadDelimitedLine(file, f, kDelimComma);
        if (list.entries.empty() && StartsLikeLabelsHeader(f[0])) lonSign = 1;
        if (n < 4) continue;
        CityEntry e;
        e.name = f[3].trimmed();
        e.latText = f[1].trimmed();
        e.lat_deg = LeadingNumber(f[1]);
        e.lon_deg = lonSign * LeadingNumber(f[2]);
        if (e.lon_deg == 0) e.lon_deg = 0;   // no "-0" in the list
        list.entries.push_back(e);
    }
    return list;
}

QString CityRowText(const CityEntry& e) {
    const QString lon = QString::number(e.lon_deg, 'g', 7);
    return e.name + QString(kRowPadding, QLatin1Char(' ')) + QLatin1Char('\t') + e.latText + QLatin1Char('\t') +
           (e.lon_deg < 0 ? lon : QLatin1Char(' ') + lon);
}

} // namespace overlays
