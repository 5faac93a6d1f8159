#!/usr/bin/env python3
"""Keeps every named file the program reads behind one door.

A name can stand for a FIFO, a socket, a device or a folder. Opened for
reading like a file, a FIFO waits for a writer that may never come (a cities
list made a FIFO froze the program for good) and a link to /dev/zero is read
until memory runs out. platform/OpenForReading.h names such a name for what it
is before anything could wait on it, and reads whole files within a bound the
caller gives; this check refuses every other way of opening a named file for
reading, so that the next reader cannot forget.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart):
  - a QIODevice opened for reading (ReadOnly or ReadWrite) that is not a
    buffer, a socket or a serial port declared as such in the same file;
  - std::ifstream and std::fstream;
  - fopen or freopen for reading ("r" or "+" in the mode, or a mode that is no
    plain text);
  - open(2) or openat(2) with O_RDONLY or O_RDWR (a folder opened with
    O_DIRECTORY apart);
  - zip_open (the archive goes to the library as the descriptor the door
    opened, through zip_fdopen);
  - QSettings on an INI file.
The door itself, the block reader and the safe writer (which reads back only
the temporary file it made) open files their own way, as does the computation
library's own door (it links nothing of the program's).

Usage: check-file-opens.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

DOORS = {
    'platform/OpenForReading.cpp',
    'platform/BlockFileReader.cpp',
    'platform/SafeFileWrite.cpp',
    'vltdlx32/TileFile.h',
}
ADVICE = 'open it through platform/OpenForReading.h'

# Devices that are no named file: opening these for reading is fine.
NOT_FILES = r'(?:QBuffer|QSerialPort|QTcpSocket|QUdpSocket|QLocalSocket|QSslSocket|QProcess|QNetworkReply)'
NOT_FILE_DECLARATION = re.compile(
    NOT_FILES + r'\s*>?\s*[*&]?\s*(\w+)\s*[({;=]'                        # QBuffer b(...); unique_ptr<QSerialPort> p = ...
    r'|(\w+)\s*=\s*(?:std::make_unique<|std::make_shared<|new\s+)' + NOT_FILES + r'\b')   # auto p = make_unique<QBuffer>
READ_MODE = r'(?:QIODevice|QIODeviceBase|QFile|QFileDevice)::(?:ReadOnly|ReadWrite)'
DEVICE_OPEN = re.compile(r'(\w+)\s*(?:\.|->)\s*open\s*\(')
STREAM = re.compile(r'(?<![\w:])(?:std::)?(?:basic_)?(?:i?fstream|wifstream)\b')
FOPEN = re.compile(r'(?<![\w.>])(?:std::|::)?f(?:re)?open(?:64)?\s*\(')
POSIX_OPEN = re.compile(r'(?<![\w.>])(?:::)?open(?:at)?(?:64)?\s*\(')
ZIP_OPEN = re.compile(r'(?<![\w.>])zip_open\s*\(')
INI_SETTINGS = re.compile(r'\bQSettings\b[^;]*?\bIniFormat\b')


def arguments(text, start):
    """The text between the parenthesis before `start` and its partner."""
    depth = 1
    i = start
    while i < len(text) and depth:
        if text[i] == '(':
            depth += 1
        elif text[i] == ')':
            depth -= 1
        i += 1
    return text[start:i - 1]


def split_arguments(args):
    out, depth, current = [], 0, ''
    for c in args:
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        if c == ',' and depth == 0:
            out.append(current)
            current = ''
        else:
            current += c
    out.append(current)
    return [a.strip() for a in out]


def strings_blanked(text):
    """The text with the inside of every string literal made blanks: a call
    written inside a string is no call. Offsets stay the same."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"', lambda m: '"' + ' ' * (len(m.group(0)) - 2) + '"', text)


def faults_in(rel, text):
    found = []
    code = strings_blanked(text)

    def fault(at, what):
        found.append((line_of(text, at), what))

    not_files = set()
    for m in NOT_FILE_DECLARATION.finditer(code):
        not_files.add(m.group(1) or m.group(2))
    for m in DEVICE_OPEN.finditer(code):
        if re.search(READ_MODE, arguments(code, m.end())) and m.group(1) not in not_files:
            fault(m.start(), 'a file opened for reading with QIODevice::open: ' + ADVICE)
    for m in STREAM.finditer(code):
        fault(m.start(), 'a file stream (%s): %s' % (m.group(0), ADVICE))
    for m in FOPEN.finditer(code):
        args = split_arguments(arguments(text, m.end()))
        mode = args[1] if len(args) > 1 else ''
        literal = re.fullmatch(r'"([^"]*)"', mode)
        if not literal or 'r' in literal.group(1) or '+' in literal.group(1):
            fault(m.start(), 'a file opened for reading with fopen: ' + ADVICE)
    for m in POSIX_OPEN.finditer(code):
        args = arguments(text, m.end())
        if re.search(r'\bO_(?:RDONLY|RDWR)\b', args) and not re.search(r'\bO_DIRECTORY\b', args):
            fault(m.start(), 'a file opened for reading with open(2): ' + ADVICE)
    for m in ZIP_OPEN.finditer(code):
        fault(m.start(), 'an archive opened by name (zip_open): ' + ADVICE + ' and hand it to zip_fdopen')
    for m in INI_SETTINGS.finditer(code):
        fault(m.start(), 'an INI file read through QSettings: ' + ADVICE)
    return sorted(found)


def faults_of_file(rel, text):
    # Strings stay: fopen's mode is read from them.
    return ['%s:%d: %s' % (rel, line, what) for line, what in faults_in(rel, without_comments(text))]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_of_file, skipped=DOORS))
