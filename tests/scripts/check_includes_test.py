#!/usr/bin/env python3
"""The include check: a small tree with one upward include and one window
included by an engine fails with both named; two files that include each
other fail, whatever a list of known pairs says; a clean tree and the real
tree pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_ROOT = os.environ.get('VLT_SOURCE_DIR') or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE_ROOT, 'scripts', 'check-includes.py')


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


class FixtureTree:
    """base (bottom) < middle < top; middle has one window file."""

    def __init__(self, root):
        write(root, 'scripts/folder-order.txt', '# bottom first\nbase\nmiddle\ntop side\n')
        write(root, 'base/Numbers.h', '#pragma once\n#include <cstdint>\n')
        write(root, 'middle/CMakeLists.txt',
              'vlt_engine_library(vlt_middle\n  SOURCES\n    Engine.cpp Engine.h\n)\n'
              '# a comment naming Fake.cpp is not a source\n'
              'vlt_window_library(vlt_middle_windows\n  SOURCES\n    frmThing.cpp frmThing.h\n)\n')
        write(root, 'middle/Engine.h', '#pragma once\n#include "base/Numbers.h"\n#include <QString>\n')
        write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n')
        write(root, 'middle/frmThing.h', '#pragma once\n#include <QDialog>\n#include "middle/Engine.h"\n')
        write(root, 'middle/frmThing.cpp', '#include "middle/frmThing.h"\n#include "base/Numbers.h"\n')
        write(root, 'top/CMakeLists.txt', 'add_executable(app\n  App.cpp\n)\n')
        write(root, 'top/App.cpp', '#include "middle/frmThing.h"\n')
        write(root, 'side/Other.cpp', '#include "base/Numbers.h"\n')


class CheckIncludes(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            result = run_check(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, '')

    def test_upward_include_and_window_in_engine_fail_with_both_named(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            write(root, 'base/Numbers.h', '#pragma once\n#include <cstdint>\n#include "middle/Engine.h"\n')
            write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n#include "middle/frmThing.h"\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            lines = result.stdout.splitlines()
            self.assertIn('base/Numbers.h:3: base/ includes middle/Engine.h of middle/, a folder above it', lines)
            self.assertIn('middle/Engine.cpp:2: engine file includes the window file middle/frmThing.h', lines)
            # frmThing.h includes Engine.h: the wrong include also closes a circle.
            self.assertIn('middle/Engine.cpp: includes middle/frmThing.h while middle/frmThing.cpp '
                          'includes middle/Engine.h: a circle of two files', lines)
            self.assertEqual(len([l for l in lines if l.startswith(('base/', 'middle/'))]), 3)

    def test_widgets_header_in_an_engine_fails(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n#include <QtWidgets/QLabel>\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn('middle/Engine.cpp:2: engine file includes the Qt Widgets header <QtWidgets/QLabel>',
                          result.stdout)

    def test_folders_on_one_line_include_nothing_of_each_other(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            write(root, 'top/Side.cpp', '#include "side/Other.h"\n')
            write(root, 'side/Other.h', '#pragma once\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn('top/Side.cpp:1: top/ includes side/Other.h of side/, a folder beside it', result.stdout)

    def test_two_files_that_include_each_other_fail(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            # Engine.cpp reaches frmThing.h through Bridge.h; frmThing.cpp
            # includes Engine.h (through frmThing.h too).
            write(root, 'middle/Bridge.h', '#pragma once\n#include "middle/frmThing.h"\n')
            write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n#include "middle/Bridge.h"\n')
            write(root, 'middle/CMakeLists.txt',
                  'vlt_window_library(vlt_middle_windows\n  SOURCES\n'
                  '    Bridge.h Engine.cpp Engine.h frmThing.cpp frmThing.h\n)\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout.splitlines()[0],
                             'middle/Engine.cpp: includes middle/frmThing.h while middle/frmThing.cpp '
                             'includes middle/Engine.h: a circle of two files')

    def test_no_list_excuses_a_circle(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n#include "middle/frmThing.h"\n')
            write(root, 'middle/CMakeLists.txt',
                  'vlt_window_library(vlt_middle_windows\n  SOURCES\n'
                  '    Engine.cpp Engine.h frmThing.cpp frmThing.h\n)\n')
            # The list of circles waiting to be broken is gone for good.
            write(root, 'scripts/include-circles-known.txt', '# waiting\nmiddle/frmThing middle/Engine\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn('middle/Engine.cpp: includes middle/frmThing.h while middle/frmThing.cpp '
                          'includes middle/Engine.h: a circle of two files', result.stdout.splitlines())
            # Breaking the circle is what makes the check pass.
            write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_the_real_tree_passes(self):
        result = run_check(SOURCE_ROOT)
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == '__main__':
    unittest.main(verbosity=2)
