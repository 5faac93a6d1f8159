#!/usr/bin/env python3
"""The path write check: a fixture tree writing a path down around the door
to the real path fails with each named on its line; the door itself, the
files allowed their one way, paths written through the door, other texts,
tests and comments, and the real tree pass."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-path-writes.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
WRITES = [
    ('w.quoted({s.mapFile});\n', 'a path written as text'),
    ('w.quoted({s.landHeightFile});\n', 'a path written as text'),
    ('w.putText(picture.trimmed(), QStringLiteral("A picture file name"));\n', 'a path written as text'),
    ('bytes += platform::toCp1252(vars.Source);\n', 'a path written as text'),
    ('const QByteArray name = state().ProjectFile.toUtf8();\n', 'a path turned into bytes as text'),
    ('lines << quotedItem(v.ObjDrive);\n', 'a path written as text'),
    ('platform::RegistryWrite(app, section, QStringLiteral("LastProject"), path);\n', 'around the settings store'),
    ('Q' + 'Settings store(QStringLiteral("Velatra"));\n', 'around the settings store'),
]
THROUGH_THE_DOOR = ('w.path(s.mapFile);\n'
                    'w.putPath(picture.trimmed(), QStringLiteral("A picture file name"));\n'
                    'bytes += SideFilePathLine(vars.Source, false);\n'
                    'WriteSetting(QStringLiteral("LastProject"), path);\n'
                    'w.quoted({NetFileKeyword(kMap)});\n'
                    'w.quoted({OneLineName(r.name.text())});\n'
                    '// w.quoted({s.mapFile}); in a comment\n'
                    'const QString text = QStringLiteral("w.quoted({s.mapFile})");\n')


def clean_tree(root):
    write(root, 'core/Settings.cpp', 'platform::RegistryWrite(app, section, key, value, &error);\n')
    write(root, 'platform/RegistryStore.cpp', 'bool RegistryWrite(const QString& a);\n')
    write(root, 'platform/NativeNames.cpp', 'return QFile::encodeName(filename);\n')
    write(root, 'pictures/CalibrationFile.cpp', 'lines << quotedItem(v.ObjDrive);\n')
    write(root, 'network/Writer.cpp', THROUGH_THE_DOOR)
    write(root, 'tests/network/AnyTest.cpp', ''.join(w for w, _ in WRITES))


class CheckPathWrites(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_way_around_the_door_is_named_with_its_line(self):
        result = self.run_on_fixture([('network/Writer%02d.cpp' % i, '// writes\n\n' + code)
                                      for i, (code, _) in enumerate(WRITES)])
        self.assert_faults(result, *('network/Writer%02d.cpp:3: ' % i for i in range(len(WRITES))))
        lines = result.stdout.splitlines()
        for i, (_, what) in enumerate(WRITES):
            self.assertIn(what, lines[i])

    def test_a_file_allowed_one_way_is_refused_another(self):
        result = self.run_on_fixture([('core/Settings.cpp', 'platform::RegistryWrite(app, section, key, value);\n'
                                       'w.quoted({s.mapFile});\n')])
        self.assert_named_once(result, 'core/Settings.cpp', 2, 'a path written as text')


if __name__ == '__main__':
    unittest.main()
