#!/usr/bin/env python3
"""Keeps picture decoding out of the program: pictures from outside are
decoded by the decoder program (vltdecode), apart from the program's memory
and under its limits (vltdecode/PictureDecoder.h).

Decoders are third-party code fed with bytes from anywhere: one crashed on
a damaged file, others allocated gigabytes for a small header, and the
program's own run-length BMP reader (now its BMP reader), left in the program, held the window
for 12 s on a large file with Stop greyed out. A decoding call in the
program's own code is one more door beside the decoder's; this check
refuses it.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart),
outside the decoder program's own sources:
  - FreeImage_Load... (every loading call of the image library);
  - QImageReader, QImage/QPixmap ...fromData and loadFromData;
  - load( on a name the same file declares as a QImage or QPixmap;
  - the BMP reader's decoding calls (ReadBmpFile, DecodeBmp).
A few decodes of pictures that come from nowhere else are listed below,
each with why it stays.

Usage: check-decoding.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.c')
# The decoder program's sources, and the reader they run.
DECODER_SOURCES = {
    'vltdecode/DecoderMain.cpp',
    'vltdecode/PictureDecoding.cpp',
    'vltdecode/PictureDecoding.h',
    'vltdecode/JpegDataEnd.cpp',
    'vltdecode/TiffMessages.cpp',
    'vltdecode/BmpReader.cpp',
    'vltdecode/BmpReader.h',
    'vltdecode/TiffPlanes.cpp',
}
# Decodes that stay in the program, and why.
KEPT = {
    # The 2D map picture the computation library itself has just written
    # into a temporary file of the program's own.
    'pictures/MapPicture.cpp',
    # The 3D view's flight frames, BMPs of one fixed size checked whole
    # before they are decoded.
    'views/Observation.cpp',
}
CALLS = [
    (re.compile(r'\bFreeImage_Load\w*\s*\('), 'the image library loads a picture (FreeImage_Load)'),
    (re.compile(r'\bQImageReader\b'), 'the platform\'s picture loader (QImageReader)'),
    (re.compile(r'\b(?:QImage|QPixmap)\s*::\s*fromData\s*\('), 'a picture decoded from bytes (fromData)'),
    (re.compile(r'\bloadFromData\s*\('), 'a picture decoded from bytes (loadFromData)'),
    (re.compile(r'\b(?:ReadBmpFile|DecodeBmp)\s*\('), 'the BMP reader decodes'),
]
DECLARED = re.compile(r'\b(?:QImage|QPixmap)\s*[&*]?\s+(\w+)\s*[;({=,)]')


def faults_in(rel, text):
    found = []
    for pattern, what in CALLS:
        for m in pattern.finditer(text):
            found.append((line_of(text, m.start()), what))
    names = set(DECLARED.findall(text))
    if names:
        loads = re.compile(r'\b(' + '|'.join(sorted(names)) + r')\s*(?:\.|->)\s*load\s*\(')
        for m in loads.finditer(text):
            found.append((line_of(text, m.start()), 'a picture file decoded (%s.load)' % m.group(1)))
    return sorted(found)


def faults_of_file(rel, text):
    # A call written inside a text is no call: texts are emptied too.
    return ['%s:%d: %s in the program: decode it in the decoder program (vltdecode/PictureDecoder.h)'
            % (rel, line, what) for line, what in faults_in(rel, without_comments(text, strings=True))]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_of_file, SOURCE_EXTENSIONS, DECODER_SOURCES | KEPT))
