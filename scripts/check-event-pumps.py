#!/usr/bin/env python3
"""Keeps every event pump of the program behind the one yield in core/.

Code that lets window events run from inside its own work (a progress poll,
a drain of a socket, a wait) runs them with its own frame still on the
stack: a window closed by one of those events must wait for the main loop
(core/LoopGate.h), and the gate sees such a pump only when it goes through
the task control's yield (LetWindowsCatchUp, JobYield, ProgressCallback,
WaitSeconds), which marks it. A direct processEvents() outside core/ ran
window events unmarked: a close asked inside it ran at once under the
caller. This check refuses one.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart),
outside core/:
  - a call of processEvents( on anything (QCoreApplication, QApplication,
    an event loop or dispatcher);
  - a call of sendPostedEvents( that runs deferred deletes or every kind of
    posted event (no event type named, or QEvent::DeferredDelete).

Usage: check-event-pumps.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.c')
PUMP = re.compile(r'\bprocessEvents\s*\(')
POSTED = re.compile(r'\bsendPostedEvents\s*\(([^;]*)\)\s*;')


def faults_in(text):
    found = []
    for m in PUMP.finditer(text):
        found.append((line_of(text, m.start()), 'window events run directly (processEvents)'))
    for m in POSTED.finditer(text):
        args = m.group(1)
        if ',' not in args or 'DeferredDelete' in args:
            found.append((line_of(text, m.start()), 'posted events run directly (sendPostedEvents)'))
    return sorted(found)


def faults_of_file(rel, text):
    if rel.startswith('core/'):
        return []
    # A call written inside a text is no call: texts are emptied too.
    return ['%s:%d: %s outside core/: yield through the task control (LetWindowsCatchUp, core/TaskControl.h)'
            % (rel, line, what) for line, what in faults_in(without_comments(text, strings=True))]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_of_file, SOURCE_EXTENSIONS))
