#!/usr/bin/env python3
"""The number check: a fixture tree with a number read through the locale, a
setting written from a box's text, a box's text read as a number and a
leading-number reader the list does not name fails with each named; the same tree mended, and the real tree, pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_ROOT = os.environ.get('VLT_SOURCE_DIR') or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE_ROOT, 'scripts', 'check-numbers.py')

RULE = ('#pragma once\n'
        '// The leading number (LeadingNumber): only for\n'
        '//   - route files (coverage/RouteFile): GPS programs pad their fields.\n'
        'enum class NumberRule { WholeText, LeadingNumber };\n'
        'double LeadingNumber(const QString& text);\n')


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


def clean_tree(root):
    write(root, 'core/NumberText.h', RULE)
    write(root, 'coverage/RouteFile.cpp', 'double v = LeadingNumber(field);\n')
    write(root, 'overlays/frmShadow.cpp', 'void draw() {\n    SaveNumberBox(QLatin1String(kKey), Text1);\n}\n')
    write(root, 'coverage/Waypoints.cpp', 'const auto x = ParseFileNumber(field);\n')
    # Tests may do what the program may not.
    write(root, 'tests/core/AnyTest.cpp', 'QLocale().toDouble(t, &ok); LeadingNumber(t);\n')


class CheckNumbers(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            clean_tree(root)
            result = run_check(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, '')

    def test_each_fault_is_named_with_its_line(self):
        with tempfile.TemporaryDirectory() as root:
            clean_tree(root)
            write(root, 'coverage/Waypoints.cpp', 'bool ok = false;\ndouble x = QLocale().toDouble(t, &ok);\n')
            write(root, 'overlays/frmShadow.cpp',
                  'void draw() {\n    WriteSetting(QLatin1String(kKey),\n                 Text1->text());\n}\n')
            write(root, 'overlays/CityList.cpp', '// LeadingNumber in a comment is no call\ne.lat = LeadingNumber(f[1]);\n')
            write(root, 'coverage/frmCoverage.cpp', 'auto v = ParseUserNumber(Text1->text());\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            lines = result.stdout.splitlines()
            self.assertEqual(len(lines), 4, result.stdout)
            self.assertTrue(any(l.startswith("coverage/frmCoverage.cpp:1: a box's text read as a number") for l in lines),
                            result.stdout)
            self.assertTrue(any(l.startswith('coverage/Waypoints.cpp:2: a number read through the locale') for l in lines),
                            result.stdout)
            self.assertTrue(any(l.startswith("overlays/frmShadow.cpp:2: a setting written from a box's text")
                                for l in lines), result.stdout)
            self.assertTrue(any(l.startswith('overlays/CityList.cpp:2: LeadingNumber in a reader') for l in lines),
                            result.stdout)

    def test_a_missing_list_is_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            clean_tree(root)
            write(root, 'core/NumberText.h', '#pragma once\ndouble LeadingNumber(const QString& text);\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn('the leading-number list beside the rule is missing', result.stdout)

    def test_real_tree_passes(self):
        result = run_check(SOURCE_ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main()
