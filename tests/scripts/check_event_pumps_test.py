#!/usr/bin/env python3
"""The event pump check: a probe file running window events directly
(processEvents on the application, an event loop or its dispatcher, every
posted event sent) fails with each named at its line; the same calls in
core/, in tests, benchmarks, comments and texts, a member that only carries
the name, and the real tree, pass."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-event-pumps.py')

# The calls the check refuses, put together here so that the tree itself
# holds no such call for the check to find.
APP = 'QCoreApplication::' + 'processEvents();\n'
WIDGETS = 'QApplication::' + 'processEvents(QEventLoop::AllEvents, 10);\n'
LOOP = 'QEventLoop loop;\nloop.' + 'processEvents();\n'
DISPATCHER = 'QAbstractEventDispatcher::instance()->' + 'processEvents(QEventLoop::AllEvents);\n'
POSTED_ALL = 'QCoreApplication::' + 'sendPostedEvents();\n'
POSTED_DELETES = 'QCoreApplication::' + 'sendPostedEvents(nullptr, QEvent::DeferredDelete);\n'


def clean_tree(root):
    write(root, 'core/TaskControl.cpp', APP + POSTED_ALL)
    write(root, 'tests/views/AnyTest.cpp', APP + WIDGETS + LOOP)
    write(root, 'bench/AnyBench.cpp', APP)
    # Comments and texts, a hook member only named, and posted events of
    # one kind that are no deletes.
    write(root, 'live/Sources.cpp', '// QCoreApplication::' + 'processEvents();\n'
          'const char* t = "processEvents' + '()";\n'
          'std::function<void()> processEvents;\n'
          'QCoreApplication::sendPostedEvents' + '(widget, QEvent::LayoutRequest);\n')


class CheckEventPumps(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_direct_pump_outside_core_is_named_with_its_line(self):
        cases = [
            ('pictures/GrayScale.cpp', APP, 1, 'processEvents'),
            ('views/frmHorizon.cpp', '\n' + WIDGETS, 2, 'processEvents'),
            ('mainwindow/PollTimer.cpp', LOOP, 2, 'processEvents'),
            ('app/Startup.cpp', DISPATCHER, 1, 'processEvents'),
            ('pathviewer/frmPath.h', '\n\n' + POSTED_ALL, 3, 'sendPostedEvents'),
            ('live/LiveSources.cpp', POSTED_DELETES, 1, 'sendPostedEvents'),
        ]
        for path, text, line, named in cases:
            with self.subTest(path=path):
                self.assert_named_once(self.run_on_fixture([(path, text)]), path, line, named, 'LetWindowsCatchUp')

    def test_a_probe_file_beside_the_real_sources_is_refused(self):
        result = self.run_on_fixture([('overlays/Probe.cpp', 'void f() {\n    ' + APP + '}\n')])
        self.assert_named_once(result, 'overlays/Probe.cpp', 2, 'processEvents')


if __name__ == '__main__':
    unittest.main()
