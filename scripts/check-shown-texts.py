#!/usr/bin/env python3
"""Keeps every text the user sees on the roads that hide logins.

An address may carry a login ("http://user:password@host/"): a download site
or a proxy that asks for one. The program shows texts in three places only,
and each drops such logins (platform/UrlLogins.h): the message box through
ShowMessage (core/UserMessages.cpp, shown by core/MessageBox.cpp), the status
line through SetStatusText (core/TaskControl.cpp) and the coverage log
(coverage/CoverageLog.cpp). A box or a status line set up elsewhere would
show a password that a message built from an address carries.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart):
  - a QMessageBox made or called anywhere but core/MessageBox.cpp;
  - a status bar's showMessage( anywhere;
  - StatusText assigned anywhere but core/TaskControl.cpp.

Usage: check-shown-texts.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check, without_comments

MESSAGE_BOX_FILE = 'core/MessageBox.cpp'
STATUS_FILE = 'core/TaskControl.cpp'
MESSAGE_BOX = re.compile(r'QMessageBox\s*::\s*(?:information|warning|critical|question|about)\s*\(|'
                         r'new\s+QMessageBox\b|\bQMessageBox\s+\w+\s*[({;]')
STATUS_BAR = re.compile(r'(?:\.|->)\s*showMessage\s*\(')
STATUS_TEXT = re.compile(r'\bStatusText\s*=[^=]')


def faults_in(rel, text):
    text = without_comments(text)
    faults = []

    def fault(match, what):
        faults.append('%s:%d: %s' % (rel, line_of(text, match.start()), what))

    if rel != MESSAGE_BOX_FILE:
        for m in MESSAGE_BOX.finditer(text):
            fault(m, 'a message box of its own: show the text through ShowMessage')
    for m in STATUS_BAR.finditer(text):
        fault(m, 'a status bar set directly: show the text through SetStatusText')
    if rel != STATUS_FILE:
        for m in STATUS_TEXT.finditer(text):
            fault(m, 'the status text set directly: show the text through SetStatusText')
    return faults


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_in))
