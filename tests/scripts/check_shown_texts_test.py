#!/usr/bin/env python3
"""The shown-text check: a fixture tree with a message box, a status bar and a
status text of their own fails with each named; the three roads that hide
logins, such calls in tests and comments, and the real tree pass."""
import unittest

from script_fixtures import TreeCheckCases, script, write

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


class CheckShownTexts(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_road_of_its_own_is_named_with_its_line(self):
        result = self.run_on_fixture([('imagery/TileMosaic.cpp', 'int x;\n' + OWN_BOX + NEW_BOX),
                                      ('mainwindow/frmStatus.cpp', STATUS_BAR + '\n' + STATUS_TEXT)])
        self.assert_faults(result, 'imagery/TileMosaic.cpp:2: a message box of its own',
                           'imagery/TileMosaic.cpp:3: a message box of its own',
                           'mainwindow/frmStatus.cpp:1: a status bar set directly',
                           'mainwindow/frmStatus.cpp:3: the status text set directly')


if __name__ == '__main__':
    unittest.main()
