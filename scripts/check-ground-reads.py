#!/usr/bin/env python3
"""Keeps every read of the map's ground for a link on one road.

The compiler is the first net: the map's grid (terrain::MapElevationGrid)
hands its cells out only for a RawCellsKey, which the ground road makes for
itself and the files listed below take from terrain/RawCellReaders.h. This
check is the second: it names every other file that takes the key, and the
raw reads below, in every C++ source (.h, .hpp, .hh, .hxx, .c, .cc, .cpp,
.cxx, .inl, .ipp).

A cell of the elevation grid may hold no ground: a void the tiles carried
(-32768) or a cell no source covered, which the extraction filled with the
fill elevation the user chose (0 by default) and recorded as filled. Read
raw, such a cell is a pit thousands of metres deep or a false sea level, and
a link computed over it gives a figure the radio link window refuses. The
road that knows the record is terrain/ElevationSampler.h (sampleGround and
holdsGround, the point by point rule) with the bridge of link/ProfileVoids.h,
and for one place terrain/MapGridLookup.h (GroundElevationAt, MapGroundAtGrid).
This check refuses every other way of reading the grid's cells, so that the
next engine cannot forget.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart):
  - a call of InterpolateElevation or GeoToGrid (both hand back the cell's
    blend as it is, void or filled);
  - a direct read of the elevation grid: elevationGrid(c, r), its cells(),
    the grid bound to a name or handed to a function (LibraryGrid included);
  - an ElevationSampler in a file that never asks it sampleGround or
    holdsGround: its sample() alone is the raw blend;
  - the key to the raw cells (RawCellReaders, RawCellsKey) taken or named.
Files that own the road, and files that read the cells for something else
than ground under a link (the map's own folder, which makes, keeps and edits
the grid; the pictures drawn from it; a position's place on the grid), are
listed below with the reason.

Usage: check-ground-reads.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

# Every extension a C++ source may have: a file of another one is compiled
# all the same.
CPP_EXTENSIONS = ('.h', '.hpp', '.hh', '.hxx', '.c', '.cc', '.cpp', '.cxx', '.inl', '.ipp')

# The road itself.
ROAD = {
    'terrain/ElevationSampler.h',     # the blend and the ground rule, point by point
    'terrain/MapGeometry.h',          # InterpolateElevation: the sampler for one point
    'terrain/MapGeometry.cpp',
    'terrain/MapGridLookup.h',        # GeoToGrid, IsNoDataCell, MapGroundAtGrid, GroundElevationAt
    'terrain/MapGridLookup.cpp',
    'link/GreatCircleProfile.cpp',    # the great-circle profile: GeoToGrid, then GridCellsHoldGround
}

# Folders whose files read the cells for something else than ground under a
# link.
OTHER_USE_FOLDERS = (
    'terrain/',   # the map's own folder: extraction, the .map file, layers, statistics, history
)

# Files that read the cells for something else than ground under a link.
OTHER_USE = {
    # Pictures of the grid: every cell drawn as it is, voids included.
    'overlays/TerrainColouring.cpp',
    'pictures/MapPicture.cpp',
    'views/View3D.cpp',
    'views/Picture3D.cpp',
    'views/StereoPicture.cpp',
    'views/ObservationView.cpp',
    # The grid editor shows and edits the cells themselves.
    'pictures/frmGrid.cpp',
    # The highest and lowest cell of an area, marked on the picture.
    'pictures/MapAreaCommands.cpp',
    # The cursor read-out and the mouse: the post under the pointer as it is,
    # where it lies on the grid, and its ground through MapGroundAtGrid.
    'pictures/CursorReadout.cpp',
    'pictures/PictureMouse.cpp',
    # Only the grid's shape: the picture of the grid's size, the map fitted
    # around the units, the loaded map's size.
    'pictures/NeighbourLinks.cpp',
    'mainwindow/FitMapToUnits.cpp',
    'mainwindow/FileCommands.cpp',
    # Whether a unit or a station lies on the map (the elevation handed back
    # is not used).
    'link/NetworkReport.cpp',
    'live/AprsStations.cpp',
    'live/AprsLogReplay.cpp',
    # Whether the observer's eye lies on the grid; its ground comes from
    # MapGroundWithReason.
    'views/frmHorizon.cpp',
    # Whether a cell lies on the grid and its land cover; its ground comes
    # from MapGroundAtGrid.
    'views/LineOfSight.cpp',
}

ADVICE = ('read ground through terrain/ElevationSampler.h (sampleGround, holdsGround) and bridge with '
          'link/ProfileVoids.h, or take GroundElevationAt for one place')

RAW_CALL = re.compile(r'(?<![\w.>])(?:terrain::|::)?(InterpolateElevation|GeoToGrid)\s*\(')
GRID = r'\belevationGrid\b'
GRID_CELL = re.compile(GRID + r'\s*(?:\(|\.\s*(?:cells|at)\s*\()')
GRID_BOUND = re.compile(r'=\s*[\w:.()>\-]*' + GRID + r'\s*;')
GRID_HANDED = re.compile(r'[(,]\s*[\w:.()>\-]*' + GRID + r'\s*[,)]')
SAMPLER = re.compile(r'\bElevationSampler\b')
GROUND_ASKED = re.compile(r'\b(?:sampleGround|holdsGround)\s*\(')
RAW_KEY = re.compile(r'\b(RawCellReaders|RawCellsKey)\b')


def exempt(rel):
    return (rel in ROAD or rel in OTHER_USE
            or rel.startswith(OTHER_USE_FOLDERS))


def faults_in(text):
    found = []

    def fault(at, what):
        found.append((line_of(text, at), what))

    for m in RAW_CALL.finditer(text):
        fault(m.start(), 'a raw read of the map\'s cells (%s): %s' % (m.group(1), ADVICE))
    taken = set()
    for pattern, what in ((GRID_CELL, 'a cell of the elevation grid read directly'),
                          (GRID_BOUND, 'the elevation grid bound to a name'),
                          (GRID_HANDED, 'the elevation grid handed to a function')):
        for m in pattern.finditer(text):
            at = text.index('elevationGrid', m.start())
            if at in taken:
                continue
            taken.add(at)
            fault(at, '%s: %s' % (what, ADVICE))
    for m in RAW_KEY.finditer(text):
        fault(m.start(), 'the key to the map\'s raw cells (%s) taken: %s' % (m.group(1), ADVICE))
    if not GROUND_ASKED.search(text):
        for m in SAMPLER.finditer(text):
            fault(m.start(), 'an ElevationSampler never asked sampleGround or holdsGround: ' + ADVICE)
    return sorted(found)


def faults_of_file(rel, text):
    if exempt(rel):
        return []
    return ['%s:%d: %s' % (rel, line, what) for line, what in faults_in(without_comments(text, strings=True))]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_of_file, CPP_EXTENSIONS))
