#!/usr/bin/env python3
"""Keeps the source folders a one-way stack and the engines free of windows.

Reads the folder order (scripts/folder-order.txt: bottom first, folders on
one line side by side) and every #include of the listed folders, and reports:
  - a file that includes a header of a folder above its own (or beside it);
  - an engine file that includes a window file or a Qt Widgets header;
  - two source files that include each other: X.cpp includes, directly or
    through other headers, Y.h while Y.cpp includes X.h. Such a pair is one
    piece in two files; a hook, a small header of its own for what both
    share, or a split file breaks it. No pair is accepted.
A folder's window files are the sources its CMakeLists.txt gives to
vlt_window_library or to a program (add_executable); every other file of the folder is an engine file.

Usage: check-includes.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import os
import re
import sys

SOURCE_EXTENSIONS = ('.h', '.hpp', '.c', '.cpp')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
WINDOW_LIBRARY = re.compile(r'(?:vlt_window_library|add_executable)\s*\(\s*\S+(.*?)\)', re.S)
# Headers of Qt Widgets. The installed module's own list is used when found;
# these are the ones an engine would most likely reach for otherwise.
QT_WIDGETS_DIRS = ['/usr/include/x86_64-linux-gnu/qt6/QtWidgets', '/usr/include/qt6/QtWidgets']
QT_WIDGETS_FALLBACK = {
    'QApplication', 'QWidget', 'QDialog', 'QMainWindow', 'QMessageBox', 'QMdiArea', 'QMdiSubWindow',
    'QLabel', 'QPushButton', 'QLineEdit', 'QComboBox', 'QListWidget', 'QFileDialog', 'QMenu',
    'QAction', 'QScrollBar', 'QCheckBox', 'QProgressBar',
}


def read_order(root):
    ranks = {}
    path = os.path.join(root, 'scripts', 'folder-order.txt')
    with open(path, encoding='utf-8') as f:
        rank = 0
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            for folder in line.split():
                ranks[folder] = rank
            rank += 1
    return ranks


def qt_widgets_headers():
    for d in QT_WIDGETS_DIRS:
        if os.path.isdir(d):
            return set(os.listdir(d))
    return set(QT_WIDGETS_FALLBACK)


def window_files(root, folder):
    """Paths (from root) of the folder's window files, from its CMakeLists.txt."""
    cmake = os.path.join(root, folder, 'CMakeLists.txt')
    if not os.path.exists(cmake):
        return set()
    with open(cmake, encoding='utf-8') as f:
        text = re.sub(r'#.*', '', f.read())
    files = set()
    for block in WINDOW_LIBRARY.findall(text):
        for word in block.split():
            if word.endswith(SOURCE_EXTENSIONS):
                files.add(os.path.normpath(os.path.join(folder, word)))
    return files


def sources_of(root, folder):
    for base, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.relpath(os.path.join(base, name), root)


def include_circles(root, ranks):
    """Pairs (X, Y) of sources (paths without extension) where X.cpp reaches
    Y.h through its includes and Y.cpp reaches X.h."""
    includes = {}
    for folder in ranks:
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for path in sources_of(root, folder):
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                includes[path] = [m.group(2) for m in map(INCLUDE.match, f) if m and m.group(1) == '"']
    reached = {}

    def closure(path):
        if path not in reached:
            seen, stack = set(), [path]
            while stack:
                for header in includes.get(stack.pop(), ()):
                    if header not in seen:
                        seen.add(header)
                        stack.append(header)
            reached[path] = seen
        return reached[path]

    units = {p[:-len('.cpp')] for p in includes if p.endswith('.cpp')}
    circles = set()
    for x in units:
        for header in closure(x + '.cpp'):
            y = os.path.splitext(header)[0]
            if y != x and y in units and x + '.h' in closure(y + '.cpp'):
                circles.add(tuple(sorted((x, y))))
    return circles


def check(root):
    ranks = read_order(root)
    widgets = qt_widgets_headers()
    windows = set()
    for folder in ranks:
        windows |= window_files(root, folder)
    faults = []
    for folder in sorted(ranks, key=lambda d: (ranks[d], d)):
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for path in sources_of(root, folder):
            engine = path not in windows
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quoted, header = m.group(1) == '"', m.group(2)
                    where = f'{path}:{number}'
                    if quoted:
                        top = header.split('/', 1)[0]
                        if '/' in header and top in ranks and top != folder:
                            if ranks[top] > ranks[folder]:
                                faults.append(f'{where}: {folder}/ includes {header} of {top}/, a folder above it')
                            elif ranks[top] == ranks[folder]:
                                faults.append(f'{where}: {folder}/ includes {header} of {top}/, a folder beside it')
                        if engine and os.path.normpath(header) in windows:
                            faults.append(f'{where}: engine file includes the window file {header}')
                    elif engine:
                        name = header.split('/')[-1]
                        if header.startswith('QtWidgets') or name in widgets:
                            faults.append(f'{where}: engine file includes the Qt Widgets header <{header}>')
    for x, y in sorted(include_circles(root, ranks)):
        faults.append(f'{x}.cpp: includes {y}.h while {y}.cpp includes {x}.h: a circle of two files')
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include fault(s); the folder order is in scripts/folder-order.txt')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
