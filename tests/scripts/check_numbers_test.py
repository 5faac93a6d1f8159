#!/usr/bin/env python3
"""The number check: a fixture tree with a number read through the locale, a
setting written from a box's text, a box's text read as a number and a
leading-number reader the list does not name fails with each named; the same tree mended, and the real tree, pass."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-numbers.py')

RULE = ('#pragma once\n'
        '// The leading number (LeadingNumber): only for\n'
        '//   - route files (coverage/RouteFile): GPS programs pad their fields.\n'
        'enum class NumberRule { WholeText, LeadingNumber };\n'
        'double LeadingNumber(const QString& text);\n')


# The faults the check refuses, put together here so that the tree itself
# holds no such call for other checks to find.
LOCALE_READ = 'QLocale().' + 'toDouble(t, &ok)'
SETTING_FROM_TEXT = 'WriteSetting(QLatin1String(kKey),\n                 Text1-' + '>text());'


def clean_tree(root):
    write(root, 'core/NumberText.h', RULE)
    write(root, 'coverage/RouteFile.cpp', 'double v = LeadingNumber(field);\n')
    write(root, 'overlays/frmShadow.cpp', 'void draw() {\n    SaveNumberBox(QLatin1String(kKey), Text1);\n}\n')
    write(root, 'coverage/Waypoints.cpp', 'const auto x = ParseFileNumber(field);\n')
    # Tests may do what the program may not.
    write(root, 'tests/core/AnyTest.cpp', LOCALE_READ + '; LeadingNumber(t);\n')


class CheckNumbers(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_fault_is_named_with_its_line(self):
        result = self.run_on_fixture([
            ('coverage/Waypoints.cpp', 'bool ok = false;\ndouble x = ' + LOCALE_READ + ';\n'),
            ('overlays/frmShadow.cpp', 'void draw() {\n    ' + SETTING_FROM_TEXT + '\n}\n'),
            ('overlays/CityList.cpp', '// LeadingNumber in a comment is no call\ne.lat = LeadingNumber(f[1]);\n'),
            ('coverage/frmCoverage.cpp', 'auto v = ParseUserNumber(Text1->text());\n'),
        ])
        self.assert_faults(result, "coverage/frmCoverage.cpp:1: a box's text read as a number",
                           'coverage/Waypoints.cpp:2: a number read through the locale',
                           "overlays/frmShadow.cpp:2: a setting written from a box's text",
                           'overlays/CityList.cpp:2: LeadingNumber in a reader', in_order=False)

    def test_a_missing_list_is_a_fault(self):
        result = self.run_on_fixture([('core/NumberText.h',
                                       '#pragma once\ndouble LeadingNumber(const QString& text);\n')])
        self.assertEqual(result.returncode, 1)
        self.assertIn('the leading-number list beside the rule is missing', result.stdout)


if __name__ == '__main__':
    unittest.main()
