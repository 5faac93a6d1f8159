#!/usr/bin/env python3
"""Keeps every file the program writes on one road: platform/SafeFileWrite.h.

Its writers save to a temporary file beside the target and rename it over
the target only when every byte is on disk, so a full disk or a kill leaves
the old file whole; they follow a link to the file it leads to and keep the
old file's permissions; they name the system's reason for a failed write
("No space left on device"); a set of files is saved whole or not at all
(WriteFileSetSafely); a log gains its lines through AppendToFile. Any other
way of writing a named file loses one of these the day the disk fills up.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart):
  - an open(...) of a Qt device with a write mode (WriteOnly, ReadWrite,
    Append, Truncate, NewOnly);
  - open/openat/open64 with O_WRONLY, O_RDWR, O_CREAT, O_APPEND or O_TRUNC,
    and creat(;
  - fopen/freopen/fdopen with a mode that writes ("w", "a" or "+");
  - QSaveFile, std::ofstream and std::fstream, QImageWriter, QFile::copy,
    QTemporaryFile, mkstemp, FreeImage_Save(, setOutputFileName(.
The files allowed one of these, each for its reason, are in ALLOWED below.

Usage: check-file-writes.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.c')

# file -> the kinds of write it may use, and why.
ALLOWED = {
    # The road itself.
    'platform/SafeFileWrite.cpp': {'posix open', 'mkstemp'},
    # The drawing library stands beside platform/ and can include nothing of
    # it. It writes one file only, the map picture under the name the
    # program made for it in the temporary folder, through a temporary file
    # of its own with every write checked and a rename.
    'vltdlx32/FastDraw.cpp': {'fopen'},
    # Makes an empty file of a fresh name in the temporary folder (created
    # exclusively, mode 0600) and writes nothing: what goes into it later
    # goes through the road.
    'core/TempFiles.cpp': {'QTemporaryFile'},
    # The printer's engine writes its page into a spool file that the
    # program makes in the temporary folder for it and removes; no file a
    # user or a setting names is written.
    'pictures/PrintPage.cpp': {'QTemporaryFile', 'setOutputFileName'},
}

# One argument list: anything with balanced parentheses up to three deep.
ARGS = r'\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)'
QT_WRITE_MODE = re.compile(r'\b(?:WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b')
POSIX_WRITE_FLAG = re.compile(r'\bO_(?:WRONLY|RDWR|CREAT|APPEND|TRUNC)\b')
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')

RULES = [
    # (kind, pattern, test on the match or None, message)
    ('qt open', re.compile(r'(?:\.|->)\s*open\s*' + ARGS),
     lambda m: QT_WRITE_MODE.search(m.group(0)), 'a file opened for writing (QIODevice write mode)'),
    ('posix open', re.compile(r'(?<![\w.>])(?:::)?(?:open|openat|open64)\s*' + ARGS),
     lambda m: POSIX_WRITE_FLAG.search(m.group(0)), 'a file opened for writing (open with a write flag)'),
    ('posix open', re.compile(r'(?<![\w.>])(?:::)?creat\s*\('), None, 'a file created with creat'),
    ('fopen', re.compile(r'(?<![\w.>])(?:std\s*::\s*|::)?(?:fopen|freopen|fdopen|fopen64)\s*' + ARGS),
     lambda m: any(re.search(r'[wa+]', s) for s in STRING.findall(m.group(0))[-1:]),
     'a file opened for writing (fopen with a write mode)'),
    ('QSaveFile', re.compile(r'\bQSaveFile\b'), None, 'QSaveFile'),
    ('ofstream', re.compile(r'\b(?:std\s*::\s*)?(?:w?ofstream|w?fstream|basic_ofstream|basic_fstream)\b'), None,
     'a file stream for writing'),
    ('QImageWriter', re.compile(r'\bQImageWriter\b'), None, 'QImageWriter'),
    ('QFile::copy', re.compile(r'\bQFile\s*::\s*copy\s*\('), None, 'QFile::copy: use platform::CopyFileSafely'),
    ('QTemporaryFile', re.compile(r'\bQTemporaryFile\b'), None, 'QTemporaryFile'),
    ('mkstemp', re.compile(r'\bmk(?:o?s)?temps?\s*\('), None, 'a file made with mkstemp'),
    ('FreeImage_Save', re.compile(r'\bFreeImage_Save(?:U)?\s*\('), None, 'FreeImage_Save writes the file itself'),
    ('setOutputFileName', re.compile(r'\bsetOutputFileName\s*\('), None, 'a printer writing a named file'),
]


def faults_in(rel, text):
    # Strings stay: a mode such as "wb" is read from them.
    text = without_comments(text)
    allowed = ALLOWED.get(rel, set())
    found = []
    for kind, pattern, test, what in RULES:
        if kind in allowed:
            continue
        for m in pattern.finditer(text):
            if test is None or test(m):
                found.append((line_of(text, m.start()), what))
    return ['%s:%d: %s: write it through platform/SafeFileWrite.h' % (rel, line, what) for line, what in sorted(found)]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_in, SOURCE_EXTENSIONS))
