#pragma once
// Finding elevation tile files. The program builds tile names itself
// (N45W074.hgt, W074/N45.dt1, ...) and looks them up without regard to
// letter case, so tiles unpacked or copied by any tool are found. Folder
// listings are remembered while the folder is unchanged, because a profile
// asks for the same missing tile hundreds of times in a row.
#include <QString>
#include <QStringList>

namespace terrain {

// The folder a layer setting (DRV) names, with a final "/". "\" counts as
// "/". A single letter or a drive prefix ("C", "c:", "c:\srtm") comes from
// the settings of a system with drive letters: it names the file-system
// root. An empty setting, the default of a layer nobody edited, names no
// folder and gives "".
QString LayerFolderPath(const QString& drv);

// True when the layer setting names a folder. A layer without one is not
// used: nothing is looked for, neither in the file-system root nor in the
// working folder.
bool LayerFolderSet(const QString& drv);

// `folder` with a final "/" ("" stays "").
QString WithFinalSlash(const QString& folder);

// The look-ups below find nothing in the folder "": no folder is set, and
// the working folder is never searched in its place.

// The file `relativePath` ("N45W074.hgt", "N45/N45W074.hgt") under `folder`,
// each of its components matched without regard to letter case; "" when
// there is none. The folder's own path is taken as it is written.
QString FindTileFile(const QString& folder, const QString& relativePath);

// The sub-folder `name` of `folder` matched without regard to letter case,
// with a final "/"; "" when there is none.
QString FindTileFolder(const QString& folder, const QString& name);

// Files directly in `folder` whose names match the wildcard ("*T??.hgt",
// "N45W074*.hgt"), letter case ignored, with the folder in front.
QStringList TileFilesMatching(const QString& folder, const QString& wildcard);

// True when `folder` is a folder holding at least one file.
bool FolderHoldsFiles(const QString& folder);

// Forgets the remembered listings (tests that rewrite folders within one
// clock tick).
void ForgetTileFolderListings();

// What stands under a tile's name that no tile can be read from, nor kept
// in place of: a link that leads nowhere or round in a loop, a folder, a
// pipe, a socket or a device, or a link to one; in words that follow the
// path and a colon. "" for nothing there and for a regular file (whether it
// holds a tile is the reader's to say).
QString WhatBlocksTileName(const QString& path);

} // namespace terrain
