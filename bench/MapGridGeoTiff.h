#pragma once
// The map's elevation grid written for the GDAL tools the benchmarks run
// beside the engine: an ESRI ASCII grid of `side` x `side` cells of
// `cell_m` metres, turned into the GeoTIFF `tif` by gdal_translate.
#include "terrain/MapState.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

namespace bench {

// False when gdal_translate fails.
inline bool WriteMapGridGeoTiff(const QString& asc, const QString& tif, int side, double cell_m) {
    const terrain::MapState& map = terrain::state();
    {
        QFile f(asc);
        f.open(QIODevice::WriteOnly);
        QByteArray text = "ncols " + QByteArray::number(side) + "\nnrows " + QByteArray::number(side) +
                          "\nxllcorner 0\nyllcorner 0\ncellsize " + QByteArray::number(cell_m, 'f', 6) + "\n";
        for (int r = side - 1; r >= 0; --r) {
            for (int c = 0; c < side; ++c) text += QByteArray::number(map.elevationGrid(c, r)) + ' ';
            text += '\n';
        }
        f.write(text);
    }
    return QProcess::execute(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), asc, tif}) == 0;
}

} // namespace bench
