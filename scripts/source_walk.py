"""The program's own source files, for the checks in this folder.

Every folder of the clone is walked in name order, apart from the tests,
fuzz harnesses, benchmarks, scripts, data, CMake helpers, build folders and
hidden folders: the checks hold for the code that ships.
"""
import os

SKIPPED_FOLDERS = {'tests', 'fuzz', 'bench', 'scripts', 'data', 'cmake'}
SOURCE_EXTENSIONS = ('.h', '.hpp', '.c', '.cpp')


def default_root(script):
    """The clone holding `script` (a file in scripts/)."""
    return os.path.dirname(os.path.dirname(os.path.abspath(script)))


def program_sources(root, extensions=SOURCE_EXTENSIONS):
    """Yields (path relative to root with "/", text) of every source file."""
    for folder in sorted(os.listdir(root)):
        top = os.path.join(root, folder)
        if (not os.path.isdir(top) or folder in SKIPPED_FOLDERS or folder.startswith('build')
                or folder.startswith('.')):
            continue
        for base, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
            for name in sorted(files):
                if not name.endswith(extensions):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    yield os.path.relpath(path, root).replace(os.sep, '/'), f.read()
