#pragma once
// Text object files: polylines, symbols and notes given by latitude and
// longitude in sections, drawn onto a picture's image. The format is only
// read here:
//   BEGIN STYLE   colour, pen width, box flag, box colour   (colours R + 256 G + 65536 B)
//   BEGIN LINE    lat, lon                                   (one polyline per section)
//   BEGIN SYMBOL  lat, lon, text
//   BEGIN NOTE    lat, lon, text
//   END
// Keywords match in any case with blanks around them; lines outside a
// section are ignored.
#include "coordinates/GeoTransforms.h"

#include <QImage>
#include <QString>

#include <functional>

namespace overlays {

struct TextImportOutcome {
    bool stopped = false;   // keepGoing answered false
    QString problem;        // "" or "<file>: line N: <what was wrong>"; the drawing ends there
};

// Draws the file; keepGoing is asked after every line (false stops).
TextImportOutcome DrawTextObjectFile(const QString& path, QImage& image, const PictureGeoRef& geo,
                                     const std::function<bool()>& keepGoing);

} // namespace overlays
