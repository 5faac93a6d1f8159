#!/usr/bin/env python3
"""The shown-text check: a fixture tree with a message box, a status bar and a
status text of their own fails with each named; the three roads that hide
logins, such calls in tests and comments, and the real tree pass."""
import tempfile
import unittest

from script_fixtures import SOURCE_ROOT, run_script, script, write

SCRIPT = script('check-shown-texts.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
OWN_BOX = 'QMessageBox::' + 'warning(nullptr, "t", text);\n'
NEW_BOX = 'auto* box = new ' + 'QMessageBox(QMessageBox::Warning, "t", text);\n'
STATUS_BAR = 'statusBar()->' + 'showMessage(text);\n'
STATUS_TEXT = 'taskState().Status' + 'Text = text;\n'


def clean_tree(root):
    write(root, 'core/MessageBox.cpp', NEW_BOX + OWN_BOX)
    write(root, 'core/TaskControl.cpp', STATUS_TEXT + 'if (st.StatusText == text) return;\n')
    write(root, 'mainwindow/frmMain.cpp', '// ' + STATUS_BAR + 'ShowMessage(text);\nSetStatusText(text);\n')
    write(root, 'tests/app/AnyTest.cpp', OWN_BOX + STATUS_BAR + STATUS_TEXT)


class CheckShownTexts(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            clean_tree(root)
            result = run_script(SCRIPT, root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, '')

    def test_each_road_of_its_own_is_named_with_its_line(self):
        with tempfile.TemporaryDirectory() as root:
            clean_tree(root)
            write(root, 'imagery/TileMosaic.cpp', 'int x;\n' + OWN_BOX + NEW_BOX)
            write(root, 'mainwindow/frmStatus.cpp', STATUS_BAR + '\n' + STATUS_TEXT)
            result = run_script(SCRIPT, root)
            self.assertEqual(result.returncode, 1)
            lines = result.stdout.splitlines()
            self.assertEqual(len(lines), 4, result.stdout)
            self.assertTrue(lines[0].startswith('imagery/TileMosaic.cpp:2: a message box of its own'), result.stdout)
            self.assertTrue(lines[1].startswith('imagery/TileMosaic.cpp:3: a message box of its own'), result.stdout)
            self.assertTrue(lines[2].startswith('mainwindow/frmStatus.cpp:1: a status bar set directly'), result.stdout)
            self.assertTrue(lines[3].startswith('mainwindow/frmStatus.cpp:3: the status text set directly'),
                            result.stdout)

    def test_real_tree_passes(self):
        result = run_script(SCRIPT, SOURCE_ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main()
