#!/usr/bin/env python3
"""Keeps every file the program does not own out of memory maps.

A mapped file that another program shortens while it is read turns the next
touch of a page past its new end into SIGBUS: the program ends, and every
unsaved network, map and picture with it. Files are read through
platform/BlockFileReader.h instead, which reports such a file as changed.
The one map allowed is of the memory file the decoder program hands pictures
back in, which it makes and seals against resizing before the program maps
it (vltdecode/PictureDecoding.h).

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart):
  - QFile::map (a call .map(offset, size) or ->map(offset, size));
  - mmap( in any file but the two that map the pixels' memory file.

Usage: check-file-maps.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.c')
# The decoder program maps the memory file it makes; the program maps it
# once it found it sealed.
PIXEL_FILE_MAPPERS = {'vltdecode/DecoderMain.cpp', 'vltdecode/PictureDecoder.cpp'}
# One argument: anything with balanced parentheses one deep ("file.size()").
ARGUMENT = r'[^,()]*(?:\([^()]*\)[^,()]*)*'
QFILE_MAP = re.compile(r'(?:\.|->)\s*map\s*\(' + ARGUMENT + ',' + ARGUMENT + r'\)')
MMAP = re.compile(r'(?<![\w])(?:::)?mmap(?:64)?\s*\(')


def faults_in(rel, text):
    text = without_comments(text)
    faults = []
    for m in QFILE_MAP.finditer(text):
        faults.append('%s:%d: a file mapped into memory (QFile::map): read it through platform/BlockFileReader'
                      % (rel, line_of(text, m.start())))
    if rel not in PIXEL_FILE_MAPPERS:
        for m in MMAP.finditer(text):
            faults.append('%s:%d: a file mapped into memory (mmap): read it through platform/BlockFileReader'
                          % (rel, line_of(text, m.start())))
    return faults


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_in, SOURCE_EXTENSIONS))
