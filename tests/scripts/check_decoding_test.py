#!/usr/bin/env python3
"""The decoding check: a fixture tree decoding pictures in the program (the
image library's load, the platform's reader, a QImage's load of a file,
bytes decoded, the BMP reader) fails with each named at its
line; the same calls in the decoder program's sources, in tests and in
comments, and the real tree, pass."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-decoding.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
LIBRARY = 'FIBITMAP* dib = FreeImage_' + 'Load(FIF_PNG, path, 0);\n'
READER = 'QImage' + 'Reader reader(path);\n'
QIMAGE_LOAD = 'QImage picture;\nbool ok = picture.' + 'load(path);\n'
FROM_DATA = 'const QImage i = QImage::' + 'fromData(bytes);\n'
RUN_LENGTH = 'ReadBmp' + 'File(path, image, &error);\n'


def clean_tree(root):
    write(root, 'vltdecode/PictureDecoding.cpp', LIBRARY + READER)
    write(root, 'vltdecode/BmpReader.cpp', RUN_LENGTH)
    write(root, 'tests/pictures/AnyTest.cpp', LIBRARY + READER + QIMAGE_LOAD + FROM_DATA + RUN_LENGTH)
    # A load of something that is no picture, and the calls in comments and texts.
    write(root, 'terrain/Tiles.cpp', 'std::atomic<int> n;\nint v = n.load();\n'
          '// picture.' + 'load(path), FreeImage_' + 'Load(\n'
          'const char* t = "FreeImage_' + 'Load(";\n')


class CheckDecoding(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_decode_in_the_program_is_named_with_its_line(self):
        cases = [
            ('pictures/ImageLibrary.cpp', LIBRARY, 1, 'FreeImage_Load'),
            ('pictures/OpenPicture.cpp', '\n' + READER, 2, 'QImageReader'),
            ('imagery/TileMosaic.cpp', QIMAGE_LOAD, 2, 'picture.load'),
            ('mainwindow/Paste.cpp', FROM_DATA, 1, 'fromData'),
            ('pictures/ImageLibrary.h', '\n\n' + RUN_LENGTH, 3, 'BMP reader'),
        ]
        for path, text, line, named in cases:
            with self.subTest(path=path):
                self.assert_named_once(self.run_on_fixture([(path, text)]), path, line, named)


if __name__ == '__main__':
    unittest.main()
