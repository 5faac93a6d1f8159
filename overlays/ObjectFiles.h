#pragma once
// The user's object files and where they are looked for.
//
// Track files (.plt, a GPS track point layout) hold lines or filled areas:
// five header lines (identification, datum, altitude unit, reserved, style
// "0,width,colour,description"), the point count, then one point a line
// "latitude,longitude,code,altitude" (code 1 lifts the pen before the point).
// The file name says how a map draws it: "F" filled area or "L" line, the
// layer digit 0..9 (F0, L0, F1, ... L9, later on top), and a third character
// "m" (either case) for a mask pen that ANDs the colour into the picture.
//
// Labels files (.dat) begin with "Velatra Labels"; every row is
// "colour hex,lat,lon,text,style 0..4,back hex or -1". A file without that
// header (cities.dat from elsewhere) holds west-positive longitudes.
//
// Files and folders are matched in any letter case, as their names are read
// on the systems these collections come from.
#include "coordinates/GeoTransforms.h"

#include <QString>
#include <QStringList>

namespace overlays {

// The first line of every labels file written here.
inline constexpr char kLabelsHeader[] = "Velatra Labels";
// A labels file is recognised by this many leading letters of the header.
inline constexpr int kLabelsHeaderProbe = 5;

// The first five header rows and the count row of a new track file.
inline constexpr char kTrackIdentification[] = "OziExplorer Track Point File Version 2.1";
inline constexpr char kTrackDatum[] = "WGS 84";
inline constexpr char kTrackAltitudeMetres[] = "Altitude is in metre";
inline constexpr char kTrackReserved[] = "Reserved 3";

// A count line of 0 stands for this many points.
inline constexpr int kTrackCountForZero = 9999;

// True when the text begins, in any case, like the labels header.
bool StartsLikeLabelsHeader(const QString& text);

// Track file name codes.
bool IsMaskPenFileName(const QString& fileName);   // third character "m" or "M"

// Whether a name matches a pattern of "*" and "?" wildcards, in any case.
bool MatchesObjectPattern(const QString& fileName, const QString& pattern);

// The folder as it exists on disk when its parts below `base` differ only in
// letter case ("object/w074/n45" for "object/W074/N45"); the path unchanged
// when no such folder exists. `base` itself is taken as it is.
QString ResolveFolderAnyCase(const QString& base, const QString& relative);

// The files of the folder whose names match the pattern in any case, in the
// order the folder lists them (sorted by name here, so that a drawing is the
// same on every run), with the folder in front.
QStringList MatchingObjectFiles(const QString& folder, const QString& pattern);

// The folders searched for a picture, in search order: the program's object
// folder, the object folder setting, then one folder per 1-degree cell the
// picture's corners span ("<base>/object/W074/N45/"), longitude outer. A lone
// drive letter (or an empty setting) names no folder here: the setting's
// folder is skipped and the cells lie in the program's own object folder. A
// setting ending in "/object" keeps its cells inside that same folder. Every
// entry ends with "/".
QStringList ObjectSearchFolders(const PictureGeoRef& picture, const QString& programFolder,
                                const QString& objectFolder);

// The cell folder below the base: "object/E006/S12/" for the cell whose
// south-west corner is 6 E, 12 S; longitudes beyond +-180 are wrapped first.
QString CellFolderName(int cellLon_deg, int cellLat_deg);

} // namespace overlays
