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
import os
import re
import sys

from source_walk import default_root, program_sources

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.c')
# The decoder program maps the memory file it makes; the program maps it
# once it found it sealed.
PIXEL_FILE_MAPPERS = {'vltdecode/DecoderMain.cpp', 'vltdecode/PictureDecoder.cpp'}
# One argument: anything with balanced parentheses one deep ("file.size()").
ARGUMENT = r'[^,()]*(?:\([^()]*\)[^,()]*)*'
QFILE_MAP = re.compile(r'(?:\.|->)\s*map\s*\(' + ARGUMENT + ',' + ARGUMENT + r'\)')
MMAP = re.compile(r'(?<![\w])(?:::)?mmap(?:64)?\s*\(')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def without_comments(text):
    # Comments keep their line breaks, so that lines still count.
    return COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else default_root(__file__))
    faults = []
    for rel, text in program_sources(root, SOURCE_EXTENSIONS):
        text = without_comments(text)
        for m in QFILE_MAP.finditer(text):
            faults.append('%s:%d: a file mapped into memory (QFile::map): read it through platform/BlockFileReader'
                          % (rel, text.count('\n', 0, m.start()) + 1))
        if rel not in PIXEL_FILE_MAPPERS:
            for m in MMAP.finditer(text):
                faults.append('%s:%d: a file mapped into memory (mmap): read it through platform/BlockFileReader'
                              % (rel, text.count('\n', 0, m.start()) + 1))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
