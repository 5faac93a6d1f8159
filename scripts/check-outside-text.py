#!/usr/bin/env python3
"""Keeps text from outside on one decoding rule.

Bytes of files other tools wrote and of texts other stations send are decoded
by platform/OutsideText.h: a byte-order mark names UTF-8 or UTF-16, else each
line is UTF-8 when it is valid UTF-8 and the file's code page otherwise. A
reader that decodes such bytes its own way (all of them as code page 1252,
or "UTF-8 if the whole file is, else 1252") turns a file of UTF-8 names into
"ZÃ¼rich" as soon as one line is not, and reads UTF-16 as bad numbers.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart):
  - platform::fromCp1252( outside the files below;
  - a hand-made UTF-8 test (QStringDecoder::Utf8 / QStringConverter::Utf8
    with hasError) outside the files below.
Files allowed, each for its own reason:
  - platform/Cp1252.cpp, platform/OutsideText.cpp: the code page and the rule;
  - core/CodePage.cpp: the program's own texts in the language's code page;
  - core/Settings.cpp, platform/RegistryStore.cpp: the settings files, which
    keep each line's bytes as read and decode a hand edit line by line;
  - network/BinaryNetworkFile.cpp, network/FixedText.h: fixed records of the
    binary network file, whose format is code page 1252;
  - network/RadioSystemLibrary.cpp: the radio system library the program
    writes in code page 1252;
  - network/UnitImportFiles.cpp: KML, whose declaration names its encoding;
  - platform/NativeNames.cpp: file names that are not UTF-8, not contents.

Usage: check-outside-text.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

ALLOWED = {
    'platform/Cp1252.cpp', 'platform/OutsideText.cpp', 'core/CodePage.cpp', 'core/Settings.cpp',
    'platform/RegistryStore.cpp', 'network/BinaryNetworkFile.cpp', 'network/FixedText.h',
    'network/RadioSystemLibrary.cpp', 'network/UnitImportFiles.cpp', 'platform/NativeNames.cpp',
}
FROM_CP1252 = re.compile(r'(?<![\w])fromCp1252\s*\(')
UTF8_DECODER = re.compile(r'Q(?:StringDecoder|StringConverter)::Utf8\b')
HAS_ERROR = re.compile(r'\bhasError\s*\(')
DECLARATION = re.compile(r'^[ \t]*(?:QString|QByteArray)[ \t]+fromCp1252[ \t]*\(', re.M)


def faults_in(rel, text):
    text = without_comments(text)
    faults = []
    declared = {m.start() for m in DECLARATION.finditer(text)}
    for m in FROM_CP1252.finditer(text):
        line_start = text.rfind('\n', 0, m.start()) + 1
        if line_start in declared:
            continue   # the declaration in platform/Cp1252.h
        faults.append('%s:%d: outside text decoded as code page 1252: use platform/OutsideText.h'
                      % (rel, line_of(text, m.start())))
    if HAS_ERROR.search(text):
        for m in UTF8_DECODER.finditer(text):
            faults.append('%s:%d: a UTF-8 test of its own: use platform/OutsideText.h (IsValidUtf8, '
                          'DecodeOutsideLine)' % (rel, line_of(text, m.start())))
    return faults


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_in, skipped=ALLOWED))
