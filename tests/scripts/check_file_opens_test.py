#!/usr/bin/env python3
"""The file open check: a fixture tree opening named files for reading in
every way the check knows fails with each named at its line; buffers, serial
ports, writes, folders, the doors themselves, comments and tests pass, and so
does the real tree."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-file-opens.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
READ_ONLY = 'QIODevice::' + 'ReadOnly'
FAULTS = [
    ('QFile file(path);\nif (!file.open(' + READ_ONLY + ')) return;\n', 2, 'QIODevice::open'),
    ('auto f = std::make_unique<QFile>(path);\nf->open(QFile::' + 'ReadWrite);\n', 2, 'QIODevice::open'),
    ('QFile file(path);\nfile.open(QIODevice::Text | ' + READ_ONLY + ');\n', 2, 'QIODevice::open'),
    ('std::if' + 'stream in(path);\n', 1, 'file stream'),
    ('FILE* f = std::f' + 'open(path, "rb");\n', 1, 'fopen'),
    ('FILE* f = f' + 'open(path, mode);\n', 1, 'fopen'),
    ('const int fd = ::' + 'open(path, O_RDONLY | O_CLOEXEC);\n', 1, 'open(2)'),
    ('const int fd = ' + 'open(path,\n  O_RDWR);\n', 1, 'open(2)'),
    ('zip_t* z = zip_' + 'open(name, ZIP_RDONLY, &e);\n', 1, 'zip_open'),
    ('QSettings s(path, QSettings::' + 'IniFormat);\n', 1, 'QSettings'),
]

CLEAN = (
    'QBuffer buffer(&bytes);\nbuffer.open(' + READ_ONLY + ');\n'
    'auto serial = std::make_unique<QSerialPort>(name);\nserial->open(' + READ_ONLY + ');\n'
    'QFile out(path);\nout.open(QIODevice::WriteOnly | QIODevice::Truncate);\n'
    'FILE* w = std::f' + 'open(temp, "wb");\n'
    'const int dir = ::' + 'open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);\n'
    'const int made = ::' + 'open(temp, O_WRONLY | O_CREAT | O_EXCL, 0600);\n'
    'bool RouteFileReader::open(const QString& path) { return true; }\n'
    'reader.open(path, keepGoing);\n'
    'zip_t* z = zip_fdopen(fd, 0, &e);\n'
    '// file.open(' + READ_ONLY + ') in a comment\n'
    'const char* text = "f' + 'open(path, \\"r\\")";\n'
)


def fault(what):
    return next(text for text, _, kind in FAULTS if kind == what)


def clean_tree(root):
    write(root, 'network/Clean.cpp', CLEAN)
    write(root, 'platform/OpenForReading.cpp', fault('open(2)'))
    write(root, 'platform/BlockFileReader.cpp', fault('open(2)'))
    write(root, 'vltdlx32/TileFile.h', fault('fopen'))
    write(root, 'tests/network/AnyTest.cpp', ''.join(f[0] for f in FAULTS))
    write(root, 'fuzz/AnyFuzz.cpp', FAULTS[0][0])


class CheckFileOpens(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_way_in_is_named_with_its_line(self):
        for text, line, what in FAULTS:
            with self.subTest(what=what, text=text):
                result = self.run_on_fixture([('overlays/Reader.cpp', 'int x;\n// two\n' + text)])
                self.assert_named_once(result, 'overlays/Reader.cpp', line + 2, what, 'platform/OpenForReading.h')


if __name__ == '__main__':
    unittest.main()
