#!/usr/bin/env python3
"""The window-frame check: a fixture tree that reads Qt's own frame or
places a window by its client area fails with each named at its line; the
frame door itself, the kept placings, child widgets moved inside their
window, tests and comments pass, and so does the real tree."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-window-frames.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
FRAME_READ = 'const QRect r = window->frame' + 'Geometry();\n'
SELF_MOVE = 'void frmX::place() {\n    mo' + 've(10, 20);\n}\n'
SELF_POS = 'void frmX::save() {\n    const QPoint at = p' + 'os();\n}\n'
NAMED_MOVE = 'frmObject* editor = new frmObject(owner);\neditor->mo' + 've(QPoint(1, 2));\n'
DIALOG_CLASS = 'class Chooser : public QDialog {\n    void open() { setGeo' + 'metry(QRect(0, 0, 9, 9)); }\n};\n'


def clean_tree(root):
    write(root, 'core/FrameMargins.cpp', FRAME_READ + SELF_MOVE)
    write(root, 'pictures/frmFull.cpp', 'void frmFull::fill() {\n    setGeo' + 'metry(screen);\n}\n')
    write(root, 'tests/app/AnyTest.cpp', FRAME_READ + NAMED_MOVE)
    # Child widgets moved inside their window, a point's own x(), and the
    # calls in comments and texts.
    write(root, 'link/frmLink.cpp', 'void frmLink::lay() {\n    Picture1->mo' + 've(0, 0);\n'
          '    label->setGeo' + 'metry(r);\n    const int a = at.x() + event->y();\n'
          '    // mo' + 've(1, 2) and frame' + 'Geometry()\n    const char* t = "p' + 'os()";\n}\n')
    write(root, 'core/Tiles.cpp', 'void Tiles::step() {\n    mo' + 've(next);\n}\n')


class CheckWindowFrames(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_frame_read_and_placing_is_named_with_its_line(self):
        cases = [
            ('mainwindow/MapArea.cpp', FRAME_READ, 1, 'frameGeometry'),
            ('network/frmManager.cpp', '\n' + SELF_MOVE, 3, 'placed by move'),
            ('link/frmLink.cpp', SELF_POS, 2, 'frame read (pos)'),
            ('overlays/ObjectEditor.cpp', NAMED_MOVE, 2, 'editor.move'),
            ('terrain/Chooser.h', DIALOG_CLASS, 2, 'placed by setGeometry'),
        ]
        for path, text, line, named in cases:
            with self.subTest(path=path):
                self.assert_named_once(self.run_on_fixture([(path, text)]), path, line, named)


if __name__ == '__main__':
    unittest.main()
