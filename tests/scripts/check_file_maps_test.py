#!/usr/bin/env python3
"""The file map check: a fixture tree mapping a file with QFile::map and with
mmap fails with each named; the pixels' memory file mapped where it is
allowed, maps in tests and comments, and the real tree pass."""
import tempfile
import unittest

from script_fixtures import SOURCE_ROOT, run_script, script, write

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


class CheckFileMaps(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            clean_tree(root)
            result = run_script(SCRIPT, root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, '')

    def test_each_map_is_named_with_its_line(self):
        with tempfile.TemporaryDirectory() as root:
            clean_tree(root)
            write(root, 'vltdecode/PictureHeader.cpp', '// read\n' + QFILE_MAP)
            write(root, 'terrain/TileReader.cpp', 'int x;\n\n' + MMAP)
            result = run_script(SCRIPT, root)
            self.assertEqual(result.returncode, 1)
            lines = result.stdout.splitlines()
            self.assertEqual(len(lines), 2, result.stdout)
            self.assertTrue(lines[0].startswith('terrain/TileReader.cpp:3: a file mapped into memory (mmap)'), result.stdout)
            self.assertTrue(lines[1].startswith('vltdecode/PictureHeader.cpp:2: a file mapped into memory (QFile::map)'),
                            result.stdout)

    def test_real_tree_passes(self):
        result = run_script(SCRIPT, SOURCE_ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main()
