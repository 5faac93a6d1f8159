#!/usr/bin/env python3
"""The outside text check: a reader decoding file bytes as code page 1252, or
with a UTF-8 test of its own, fails with each named; the allowed files, the
declaration, comments and tests pass, and so does the real tree."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-outside-text.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
CP1252 = 'const QString name = platform::' + 'fromCp1252(file.readAll());\n'
OWN_UTF8 = ('QStringDecoder utf8(QStringDecoder::' + 'Utf8);\nconst QString t = utf8(bytes);\n'
            'if (utf8.hasError()) return {};\n')


def clean_tree(root):
    write(root, 'platform/Cp1252.h', 'namespace platform {\n\nQString ' + 'fromCp1252(const QByteArray& bytes);\n}\n')
    write(root, 'platform/OutsideText.cpp', CP1252 + OWN_UTF8)
    write(root, 'network/BinaryNetworkFile.cpp', CP1252)
    write(root, 'overlays/Labels.cpp', '// ' + CP1252 + 'const QString t = platform::DecodeOutsideLine(bytes);\n')
    write(root, 'link/Export.cpp', 'QByteArray b = text.toUtf8(); // QStringDecoder::' + 'Utf8\n')
    write(root, 'tests/overlays/LabelsTest.cpp', CP1252 + OWN_UTF8)


class CheckOutsideText(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_decoder_is_named_with_its_line(self):
        result = self.run_on_fixture([('live/Aprs.cpp', 'int x;\n' + CP1252),
                                      ('pathviewer/Reader.cpp', '\n\n' + OWN_UTF8)])
        self.assert_faults(result, 'live/Aprs.cpp:2: outside text decoded as code page 1252',
                           'pathviewer/Reader.cpp:3: a UTF-8 test of its own')


if __name__ == '__main__':
    unittest.main()
