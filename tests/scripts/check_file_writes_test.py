#!/usr/bin/env python3
"""The file write check: a fixture tree writing a file in each way the check
refuses fails with each named on its line; the road itself, the files allowed
their one way, writes in tests and comments, reads, and the real tree pass."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-file-writes.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
WRITES = [
    ('file.open(QIODevice::WriteOnly | QIODevice::Truncate);\n', 'QIODevice write mode'),
    ('log->open(QFile::Append);\n', 'QIODevice write mode'),
    ('const int fd = ::open(path, O_WRONLY | O_CREAT, 0644);\n', 'open with a write flag'),
    ('int fd = open(name.constData(),\n    O_RDWR);\n', 'open with a write flag'),
    ('std::FILE* f = std::' + 'fopen(path, "wb");\n', 'fopen with a write mode'),
    ('FILE* f = fopen(path, "a+");\n', 'fopen with a write mode'),
    ('Q' + 'SaveFile out(path);\n', 'QSaveFile'),
    ('std::' + 'ofstream out(path);\n', 'a file stream for writing'),
    ('QFile::' + 'copy(from, to);\n', 'QFile::copy'),
    ('QImage' + 'Writer writer(path);\n', 'QImageWriter'),
]
READS = ('file.open(QIODevice::ReadOnly);\n'
         'const int fd = ::open(path, O_RDONLY | O_CLOEXEC);\n'
         'std::FILE* f = std::' + 'fopen(path, "rb");\n'
         '// file.open(QIODevice::WriteOnly) in a comment\n'
         'const QImage part = image.copy(0, 0, 4, 4);\n')


def clean_tree(root):
    write(root, 'platform/SafeFileWrite.cpp',
          'const int fd = ::open(p, O_WRONLY | O_APPEND | O_CREAT, 0666);\nconst int t = ::mkostemp(pattern, 0);\n')
    write(root, 'vltdlx32/FastDraw.cpp', 'std::FILE* f = std::' + 'fopen(temp.c_str(), "wb");\n')
    write(root, 'network/Reader.cpp', READS)
    write(root, 'tests/network/AnyTest.cpp', ''.join(w for w, _ in WRITES))


class CheckFileWrites(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_way_of_writing_is_named_with_its_line(self):
        result = self.run_on_fixture([('coverage/Writer%02d.cpp' % i, '// writes\n\n' + code)
                                      for i, (code, _) in enumerate(WRITES)])
        self.assert_faults(result, *('coverage/Writer%02d.cpp:3: ' % i for i in range(len(WRITES))))
        lines = result.stdout.splitlines()
        for i, (_, what) in enumerate(WRITES):
            self.assertIn(what, lines[i])
            self.assertTrue(lines[i].endswith('write it through platform/SafeFileWrite.h'), lines[i])

    def test_a_file_allowed_one_way_is_refused_another(self):
        result = self.run_on_fixture([('vltdlx32/FastDraw.cpp', 'std::FILE* f = std::' + 'fopen(temp.c_str(), "wb");\n'
                                       'file.open(QIODevice::ReadWrite);\n')])
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stdout.startswith('vltdlx32/FastDraw.cpp:2: a file opened for writing (QIODevice'),
                        result.stdout)


if __name__ == '__main__':
    unittest.main()
