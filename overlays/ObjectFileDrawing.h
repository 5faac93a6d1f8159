#pragma once
// Drawing track files (lines and filled areas) and labels files onto a
// picture's image. The readers distrust their input: a track whose header is
// not a track header, a style or count that is no number or a width below 1
// ends that file with one problem text naming the file, the line and what
// was wrong; what was drawn before stays. A track line that is no point and
// a labels line that is no label (ObjectFileReader's reading, which the
// object editor's Load shares) are passed over and named; blank lines are
// passed over quietly, and so is a labels file's header line.
#include "coordinates/GeoTransforms.h"
#include "overlays/ObjectFileReader.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

namespace overlays {

struct ObjectDrawTarget {
    QImage* image = nullptr;    // the picture's image (Format_RGB32)
    PictureGeoRef geo;          // its corners, type and size
    QFont labelFont;            // font of label texts
    bool drawTransparent = true;   // cities (and labels without a back field) get no box
    // Called about every tenth of a track file with (points read, count);
    // false stops the drawing.
    std::function<bool(double done, double total)> progress;
    // False once the running task was stopped.
    std::function<bool()> running;
    // The name messages give the file; "" for the drawn file's own name (a
    // temporary copy of the user's file is named as the user's file).
    QString shownName;
};

struct ObjectDrawOutcome {
    bool drawn = false;   // the file was read as a file of its kind
    QString problem;      // "" or "<file>: line N: <what was wrong>"
    // "<file>: line N: <why>" for each line passed over, the first
    // kLineNotesKept of them; the others are counted in skippedMore.
    QStringList skipped;
    qint64 skippedMore = 0;
    QString note;         // "" or that a labels file has no header (LabelsHeaderMissingNote)
};

// A track file as lines (filled false) or filled areas, with the mask pen
// when the file name's third character is "m".
ObjectDrawOutcome DrawTrackFile(const QString& path, bool filled, const ObjectDrawTarget& target);

// A labels file or cities.dat (cities: the sixth field is ignored and every
// name gets a box in the contrast of its colour unless drawTransparent).
ObjectDrawOutcome DrawLabelsFile(const QString& path, bool cities, const ObjectDrawTarget& target);

// The label font of the settings (name, points, bold, italic) at the
// picture's 96 pixels per inch.
QFont LabelFont(const QString& name, double size_pt, bool bold, bool italic);

} // namespace overlays
