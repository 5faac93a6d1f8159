#!/usr/bin/env python3
"""The file map check: a fixture tree mapping a file with QFile::map and with
mmap fails with each named; the pixels' memory file mapped where it is
allowed, maps in tests and comments, and the real tree pass."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-file-maps.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
QFILE_MAP = 'const uchar* mapped = file.' + 'map(0, file.size());\n'
MMAP = 'void* at = ' + 'mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);\n'


def clean_tree(root):
    write(root, 'vltdecode/DecoderMain.cpp', MMAP)
    write(root, 'vltdecode/PictureDecoder.cpp', 'void* at = ::' + MMAP.split('= ')[1])
    write(root, 'views/Camera.cpp', 'const QVector3D c = view.map(QVector3D(1, 2, 3));\n// file.' + 'map(0, n) in a comment\n')
    write(root, 'tests/pictures/AnyTest.cpp', QFILE_MAP + MMAP)


class CheckFileMaps(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_map_is_named_with_its_line(self):
        result = self.run_on_fixture([('vltdecode/PictureHeader.cpp', '// read\n' + QFILE_MAP),
                                      ('terrain/TileReader.cpp', 'int x;\n\n' + MMAP)])
        self.assert_faults(result, 'terrain/TileReader.cpp:3: a file mapped into memory (mmap)',
                           'vltdecode/PictureHeader.cpp:2: a file mapped into memory (QFile::map)')

    def test_an_address_in_a_text_hides_nothing_after_it(self):
        # The "//" of an address inside a string opens no comment.
        result = self.run_on_fixture([('imagery/Tiles.cpp', 'const char* u = "http://tiles"; ' + MMAP)])
        self.assert_named_once(result, 'imagery/Tiles.cpp', 1, 'a file mapped into memory (mmap)')


if __name__ == '__main__':
    unittest.main()
