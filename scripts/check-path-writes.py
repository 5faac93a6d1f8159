#!/usr/bin/env python3
"""Keeps every path the program writes down on the one door to the real path.

A file whose name is not UTF-8 is reached, while the program runs, through
an alias folder of this run (platform/NativeNames.h). Such a path names
nothing once the run ends: every file, setting or message that keeps a path
keeps the real one, which platform::NativePath gives (the path's own bytes,
whatever encoding its folders and name are in). The settings store takes a
path through that door itself (WriteSetting), and so do the writers of the
network files and the picture side files (the set's LineWriter::path, the
binary file's putPath, SideFilePathLine). What this check can tell:

  - a setting written around the store: platform::RegistryWrite called
    outside core/Settings.cpp, or QSettings anywhere;
  - a path field the network files and side files keep (the map file, the
    pictures, the clutter-height file, a listed file, a picture's Source or
    object folder, the network file itself) handed to a writer of text or
    bytes that is not the door: quoted({...}), putText(...), toCp1252(...),
    quotedItem(...), QFile::encodeName(...) or .toUtf8(), .toLatin1(),
    .toLocal8Bit() on it.
The files allowed one of these, each for its reason, are in ALLOWED below.

Usage: check-path-writes.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

# file -> the kinds of fault it may hold, and why.
ALLOWED = {
    # The store itself: its writes are the door's.
    'core/Settings.cpp': {'registry write'},
    'platform/RegistryStore.h': {'registry write'},
    'platform/RegistryStore.cpp': {'registry write'},
    # The language index lives in the per-user store whatever the mode, as
    # a number: no path goes through it.
    'mainwindow/frmMainCommands.cpp': {'registry write'},
    # The toolkit's file dialog keeps the folders it showed in its own
    # store; the dialogs' wrapper takes this run's alias folders out of it.
    'core/CommonDialogs.cpp': {'registry write'},
    # The calibration file's lines as text, for reading back and comparing;
    # its one writer (WriteCalibrationFile) puts Source and the object
    # folder through SideFilePathLine.
    'pictures/CalibrationFile.cpp': {'path text'},
}

# The path fields the program's files keep.
PATH_FIELD = (r'(?:mapFile|MapFile|CurrentMapFile\(\)|landHeightFile|pictures?|listed|Source|ObjDrive|'
              r'ProjectFile|filename)')
# A reference to one: the field alone or reached through an object.
PATH_VALUE = r'(?:\w+(?:\(\s*\))?(?:\.|->))*' + PATH_FIELD + r'\b'
# The same as a whole argument, trimmed or not ("picture.trimmed()").
PATH_ARGUMENT = PATH_VALUE + r'(?:\s*\.\s*(?:trimmed|simplified)\s*\(\s*\))*\s*[,})]'

RULES = [
    # (kind, pattern, message)
    ('registry write', re.compile(r'\bRegistryWrite\s*\('),
     'a setting written around the settings store: write it with WriteSetting, which stores a path by '
     'its real bytes'),
    ('registry write', re.compile(r'\bQSettings\b'),
     'QSettings writes settings around the settings store: use ReadSetting and WriteSetting'),
    ('path text', re.compile(r'\b(?:quoted|putText|toCp1252|quotedItem|encodeName)\s*\(\s*\{?\s*' + PATH_ARGUMENT),
     'a path written as text: an alias path of this run would be kept; write it through the path door '
     '(platform::NativePath)'),
    ('path text', re.compile(r'(?<![\w.>])' + PATH_VALUE + r'\s*\.\s*(?:toUtf8|toLatin1|toLocal8Bit)\s*\('),
     'a path turned into bytes as text: an alias path of this run would be kept; take its bytes from '
     'platform::NativePath'),
]


def faults_in(rel, text):
    text = without_comments(text, strings=True)
    allowed = ALLOWED.get(rel, set())
    found = []
    for kind, pattern, what in RULES:
        if kind in allowed:
            continue
        for m in pattern.finditer(text):
            found.append((line_of(text, m.start()), what))
    return ['%s:%d: %s' % (rel, line, what) for line, what in sorted(found)]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_in, skipped={'platform/NativeNames.cpp'}))
