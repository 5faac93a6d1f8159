#!/usr/bin/env python3
"""The include check: a small tree with one upward include and one window
included by an engine fails with both named; an include that climbs however
it is written, or names no file, fails; files that include each other in a
circle of any length fail, whatever a list of known pairs says; a clean tree
and the real tree pass."""
import os
import tempfile
import unittest

from script_fixtures import TreeCheckCases, run_script, script, write

SCRIPT = script('check-includes.py')


def run_check(root):
    return run_script(SCRIPT, root)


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


class CheckIncludes(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(FixtureTree)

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
            # Numbers.h and Engine.h now include each other, and frmThing
            # joins them: one circle of three.
            self.assertIn('base/Numbers: a circle of 3 files (base/Numbers, middle/Engine, middle/frmThing): '
                          'base/Numbers.h includes middle/Engine.h, middle/Engine.h includes base/Numbers.h',
                          lines)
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

    def test_a_circle_through_a_header_of_its_own_fails(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            # Engine.cpp reaches frmThing.h through Bridge.h; frmThing.h
            # includes Engine.h.
            write(root, 'middle/Bridge.h', '#pragma once\n#include "middle/frmThing.h"\n')
            write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n#include "middle/Bridge.h"\n')
            write(root, 'middle/CMakeLists.txt',
                  'vlt_window_library(vlt_middle_windows\n  SOURCES\n'
                  '    Bridge.h Engine.cpp Engine.h frmThing.cpp frmThing.h\n)\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout.splitlines()[0],
                             'middle/Bridge: a circle of 3 files (middle/Bridge, middle/Engine, middle/frmThing): '
                             'middle/Bridge.h includes middle/frmThing.h, middle/frmThing.h includes middle/Engine.h, '
                             'middle/Engine.cpp includes middle/Bridge.h')

    def test_circles_of_any_length_fail_and_a_chain_passes(self):
        # A -> B -> ... -> last -> A, each .cpp including the next header.
        for length in (3, 4, 7):
            with self.subTest(length=length), tempfile.TemporaryDirectory() as root:
                FixtureTree(root)
                names = [f'middle/Ring{i}' for i in range(length)]
                for i, name in enumerate(names):
                    write(root, name + '.h', '#pragma once\n')
                    write(root, name + '.cpp', f'#include "{name}.h"\n#include "{names[(i + 1) % length]}.h"\n')
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                circles = [l for l in result.stdout.splitlines() if 'a circle of' in l]
                self.assertEqual(len(circles), 1, result.stdout)
                self.assertTrue(circles[0].startswith(f'middle/Ring0: a circle of {length} files '), circles[0])
                for name in names:
                    self.assertIn(name, circles[0])
                # Cutting one link leaves a chain, which is fine.
                write(root, names[-1] + '.cpp', f'#include "{names[-1]}.h"\n')
                result = run_check(root)
                self.assertEqual(result.returncode, 0, result.stdout)

    def test_two_circles_are_reported_apart(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            for a, b in (('A', 'B'), ('C', 'D')):
                write(root, f'middle/{a}.h', '#pragma once\n')
                write(root, f'middle/{b}.h', '#pragma once\n')
                write(root, f'middle/{a}.cpp', f'#include "middle/{b}.h"\n')
                write(root, f'middle/{b}.cpp', f'#include "middle/{a}.h"\n')
            # A bridge from one circle to the other joins nothing.
            write(root, 'middle/A.cpp', '#include "middle/B.h"\n#include "middle/C.h"\n')
            result = run_check(root)
            circles = [l for l in result.stdout.splitlines() if 'a circle of' in l]
            self.assertEqual(circles, [
                'middle/A: a circle of 2 files (middle/A, middle/B): middle/A.cpp includes middle/B.h, '
                'middle/B.cpp includes middle/A.h',
                'middle/C: a circle of 2 files (middle/C, middle/D): middle/C.cpp includes middle/D.h, '
                'middle/D.cpp includes middle/C.h'])

    def test_an_include_that_climbs_fails_however_it_is_written(self):
        cases = [
            # (file, include, expected fault)
            ('base/Numbers.cpp', '../middle/Engine.h',
             'base/Numbers.cpp:1: base/ includes "../middle/Engine.h" (middle/Engine.h) of middle/, a folder above it'),
            ('base/Numbers.cpp', 'base/../middle/Engine.h',
             'base/Numbers.cpp:1: base/ includes "base/../middle/Engine.h" (middle/Engine.h) of middle/, '
             'a folder above it'),
            ('middle/sub/Deep.cpp', '../../top/App.h',
             'middle/sub/Deep.cpp:1: middle/ includes "../../top/App.h" (top/App.h) of top/, a folder above it'),
            ('top/App.cpp', '../side/Other.h',
             'top/App.cpp:1: top/ includes "../side/Other.h" (side/Other.h) of side/, a folder beside it'),
            ('base/Numbers.cpp', 'Missing.h', 'base/Numbers.cpp:1: "Missing.h" names no file of the tree'),
            ('base/Numbers.cpp', '../scripts/x.h',
             'base/Numbers.cpp:1: base/ includes "../scripts/x.h" (scripts/x.h) of scripts/, a folder not in the order'),
        ]
        for path, header, fault in cases:
            with self.subTest(header=header), tempfile.TemporaryDirectory() as root:
                FixtureTree(root)
                write(root, 'top/App.h', '#pragma once\n')
                write(root, 'side/Other.h', '#pragma once\n')
                write(root, 'scripts/x.h', '#pragma once\n')
                write(root, path, f'#include "{header}"\n')
                result = run_check(root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(fault, result.stdout.splitlines())

    def test_a_header_beside_the_file_wins_and_stays_in_its_folder(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            # "Engine.h" from middle/ is middle/Engine.h, not a top-level file.
            write(root, 'Engine.h', '#pragma once\n#include "middle/Engine.h"\n')
            write(root, 'middle/Extra.cpp', '#include "Engine.h"\n')
            write(root, 'base/Sub.h', '#pragma once\n')
            write(root, 'base/Use.cpp', '#include "Sub.h"\n#include "./Sub.h"\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 0, result.stdout)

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
            self.assertIn('middle/Engine: a circle of 2 files (middle/Engine, middle/frmThing): '
                          'middle/Engine.cpp includes middle/frmThing.h, middle/frmThing.h includes middle/Engine.h',
                          result.stdout.splitlines())
            # Breaking the circle is what makes the check pass.
            write(root, 'middle/Engine.cpp', '#include "middle/Engine.h"\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_another_folders_state_is_written_out(self):
        with tempfile.TemporaryDirectory() as root:
            FixtureTree(root)
            write(root, 'top/App.cpp', '#include "middle/frmThing.h"\nnamespace top {\nusing middle::state;\n}\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("top/App.cpp:3: using middle::state hides which folder's state() is meant; "
                          "write middle::state()", result.stdout.splitlines())
            write(root, 'top/App.cpp', '#include "middle/frmThing.h"\nint f() { return middle::state().x; }\n')
            self.assertEqual(run_check(root).returncode, 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
