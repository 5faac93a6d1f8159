#!/usr/bin/env python3
"""Keeps every read of a window's frame and every placing of a window on
the frame door (core/FrameMargins.h).

Qt's own frame reads (frameGeometry, frameSize, frameMargins, a window's
framePosition) keep the margins Qt last worked out until the window is next
configured: read between the window's mapping and the manager's framing,
they say "no title bar" for a frame that has one, and a window placed with
them opened with its title bar above the screen. QWidget::move and
setGeometry on a window put its client area, not its frame, where asked
until the window system knows the frame. OuterFrameOf and FrameMarginsOf
read the frame from the window system each time; MoveFrameTo places the
frame's corner and looks again once the manager has framed the window.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart),
outside core/FrameMargins.*:
  - frameGeometry(, frameSize(, frameMargins(, framePosition( and
    setFramePosition( calls, and a window's own pos(), x() and y() (a
    window's position is its frame's) in a window's own file;
  - a window moving or placing itself: move( or setGeometry( with no object
    (or on this) in a window's own file (a frm* file, or one that declares a
    class deriving from QDialog or QMainWindow);
  - move( or setGeometry( on a name the same file declares as a form (frm*),
    a QDialog or a QMainWindow.
A few placings that are no frame's are listed below, each with why it stays.

Usage: check-window-frames.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import os
import re
import sys

from source_walk import line_of, run_check, without_comments

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.c')
DOOR = {'core/FrameMargins.cpp', 'core/FrameMargins.h'}
# Placings that stay, and why.
KEPT = {
    # The full-screen view is frameless and takes the whole screen: there is
    # no frame to count.
    'pictures/frmFull.cpp',
    # New picture windows cascade inside the main window's document area,
    # where no window manager frames them.
    'pictures/PictureWindows.cpp',
}
FRAME_READS = re.compile(r'\b(frameGeometry|frameSize|frameMargins|framePosition|setFramePosition)\s*\(')
SELF_POSITION = re.compile(r'(?:(?<![\w.>:])|\bthis\s*->\s*)(pos|x|y)\s*\(\s*\)')
SELF_PLACING = re.compile(r'(?:(?<![\w.>:])|\bthis\s*->\s*)(move|setGeometry)\s*\(')
WINDOW_CLASS = re.compile(r'\bclass\s+\w+[^;{]*:\s*(?:public\s+)?(?:QDialog|QMainWindow)\b')
WINDOW_NAME = re.compile(r'\b(?:frm\w*|QDialog|QMainWindow)\s*[*&]\s*(\w+)\s*[=;,)]|'
                         r'\bauto\s*\*?\s*(\w+)\s*=\s*new\s+frm\w*\b')


def is_window_file(rel, text):
    return os.path.basename(rel).startswith('frm') or WINDOW_CLASS.search(text) is not None


def faults_in(rel, text):
    found = []

    def at(m):
        return line_of(text, m.start())

    for m in FRAME_READS.finditer(text):
        found.append((at(m), "Qt's own frame read (%s): read it with OuterFrameOf or FrameMarginsOf" % m.group(1)))
    if is_window_file(rel, text):
        for m in SELF_POSITION.finditer(text):
            found.append((at(m), "Qt's own frame read (%s): read it with OuterFrameOf" % m.group(1)))
        for m in SELF_PLACING.finditer(text):
            found.append((at(m), 'a window placed by %s: place its frame with MoveFrameTo' % m.group(1)))
    names = {a or b for a, b in WINDOW_NAME.findall(text)}
    if names:
        placing = re.compile(r'\b(' + '|'.join(sorted(names)) + r')\s*(?:\.|->)\s*(move|setGeometry)\s*\(')
        for m in placing.finditer(text):
            found.append((at(m), 'a window placed by %s.%s: place its frame with MoveFrameTo'
                          % (m.group(1), m.group(2))))
    return sorted(set(found))


def faults_of_file(rel, text):
    # A call written inside a text is no call: texts are emptied too.
    return ['%s:%d: %s (core/FrameMargins.h)' % (rel, line, what)
            for line, what in faults_in(rel, without_comments(text, strings=True))]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_of_file, SOURCE_EXTENSIONS, DOOR | KEPT))
