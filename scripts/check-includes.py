#!/usr/bin/env python3
"""Keeps the source folders a one-way stack and the engines free of windows.

Reads the folder order (scripts/folder-order.txt: bottom first, folders on
one line side by side) and every #include of the listed folders. A quoted
include is resolved to the file the compiler would open: beside the
including file first, then from the top of the tree (the one include path
the build gives). The check then reports:
  - a quoted include that names no file of the tree, or one outside it;
  - a file that includes a file of a folder above its own (or beside it),
    however the include is written ("../network/X.h" from core/ is the
    network/ header it opens);
  - an engine file that includes a window file or a Qt Widgets header;
  - a using-declaration of a state() (`using pictures::state;`): every
    folder has a state() of its own, so another folder's is written out;
  - files that include each other in a circle of any length. A source's
    .cpp and .h count as one piece; X depends on Y when a file of X includes
    Y's header. Every strongly connected group of more than one piece is a
    circle (Tarjan's algorithm) and is reported with one of its loops.
    A hook, a small header of its own for what the pieces share, or a split
    file breaks it. No circle is accepted.
A folder's window files are the sources its CMakeLists.txt gives to
vlt_window_library or to a program (add_executable) and not to vlt_engine_library;
every other file of the folder is an engine file.

Usage: check-includes.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import os
import re
import sys

from source_walk import default_root, report

SOURCE_EXTENSIONS = ('.h', '.hpp', '.c', '.cpp')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
USING_STATE = re.compile(r'^\s*using\s+((?:\w+::)+)state\s*;')
WINDOW_LIBRARY = re.compile(r'(?:vlt_window_library|add_executable)\s*\(\s*\S+(.*?)\)', re.S)
ENGINE_LIBRARY = re.compile(r'vlt_engine_library\s*\(\s*\S+(.*?)\)', re.S)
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
    def sources(pattern):
        found = set()
        for block in pattern.findall(text):
            for word in block.split():
                if word.endswith(SOURCE_EXTENSIONS):
                    found.add(os.path.normpath(os.path.join(folder, word)))
        return found
    # A file an engine library compiles stays an engine file when a small
    # program (the picture decoder) compiles it too.
    return sources(WINDOW_LIBRARY) - sources(ENGINE_LIBRARY)


def sources_of(root, folder):
    for base, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.relpath(os.path.join(base, name), root)


def resolve(root, path, header):
    """The file (from root) that `#include "header"` in `path` opens: beside
    `path` first, then from root. None when neither exists."""
    for candidate in (os.path.join(os.path.dirname(path), header), header):
        full = os.path.normpath(os.path.join(root, candidate))
        if os.path.isfile(full):
            return os.path.relpath(full, root)
    return None


def strongly_connected(nodes, edges):
    """Tarjan's strongly connected components, iterative; each component a
    list of nodes."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(edges.get(start, ())))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(edges.get(child, ()))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(component)
    return components


def one_loop(component, edges):
    """A shortest loop through the component's first piece (breadth first)."""
    members = set(component)
    start = min(component)
    came_from = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(edges.get(node, ())):
            if child == start:
                loop = [node]
                while came_from[loop[-1]] is not None:
                    loop.append(came_from[loop[-1]])
                return list(reversed(loop))
            if child in members and child not in came_from:
                came_from[child] = node
                queue.append(child)
    return sorted(component)


def include_circles(resolved):
    """Fault lines for every circle among the pieces (a path without its
    extension): `resolved` maps each source to the files it includes."""
    edges, how = {}, {}
    for path, targets in resolved.items():
        x = os.path.splitext(path)[0]
        edges.setdefault(x, set())
        for target in targets:
            y = os.path.splitext(target)[0]
            if y != x:
                edges[x].add(y)
                how.setdefault((x, y), f'{path} includes {target}')
    faults = []
    for component in strongly_connected(sorted(edges), {k: sorted(v) for k, v in edges.items()}):
        if len(component) < 2:
            continue
        loop = one_loop(component, edges)
        steps = [how[(loop[i], loop[(i + 1) % len(loop)])] for i in range(len(loop))]
        faults.append((min(component),
                       f'{min(component)}: a circle of {len(component)} files ({", ".join(sorted(component))}): '
                       + ', '.join(steps)))
    return [text for _, text in sorted(faults)]


def check(root):
    ranks = read_order(root)
    widgets = qt_widgets_headers()
    windows = set()
    for folder in ranks:
        windows |= window_files(root, folder)
    faults = []
    resolved = {}
    for folder in sorted(ranks, key=lambda d: (ranks[d], d)):
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for path in sources_of(root, folder):
            engine = path not in windows
            targets = resolved.setdefault(path, [])
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    where = f'{path}:{number}'
                    using = USING_STATE.match(line)
                    if using:
                        faults.append(f'{where}: using {using.group(1)}state hides which folder\'s state() is meant; '
                                      f'write {using.group(1)}state()')
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quoted, header = m.group(1) == '"', m.group(2)
                    if quoted:
                        target = resolve(root, path, header)
                        if target is None:
                            faults.append(f'{where}: "{header}" names no file of the tree')
                            continue
                        if target.startswith('..'):
                            faults.append(f'{where}: "{header}" opens {target}, outside the tree')
                            continue
                        top = target.split(os.sep, 1)[0]
                        named = header if header == target else f'"{header}" ({target})'
                        if top in ranks and top != folder:
                            if ranks[top] > ranks[folder]:
                                faults.append(f'{where}: {folder}/ includes {named} of {top}/, a folder above it')
                            elif ranks[top] == ranks[folder]:
                                faults.append(f'{where}: {folder}/ includes {named} of {top}/, a folder beside it')
                        elif top not in ranks:
                            faults.append(f'{where}: {folder}/ includes {named} of {top}/, a folder not in the order')
                        if engine and target in windows:
                            faults.append(f'{where}: engine file includes the window file {named}')
                        targets.append(target)
                    elif engine:
                        name = header.split('/')[-1]
                        if header.startswith('QtWidgets') or name in widgets:
                            faults.append(f'{where}: engine file includes the Qt Widgets header <{header}>')
    faults += include_circles(resolved)
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else default_root(__file__)
    faults = check(root)
    if report(faults):
        print(f'{len(faults)} include fault(s); the folder order is in scripts/folder-order.txt')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
