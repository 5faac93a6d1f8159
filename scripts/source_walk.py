"""The program's own source files, for the checks in this folder.

Every folder of the clone is walked in name order, apart from the tests,
fuzz harnesses, benchmarks, scripts, data, CMake helpers, build folders and
hidden folders: the checks hold for the code that ships. What every check
does alike lives here too: comments blanked with their lines kept, and the
faults printed one a line with exit status 1 when there is any.
"""
import os
import re
import sys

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


# A comment, a string or a character literal, found in one pass: a "//" or
# "/*" inside a string opens no comment, and a quote inside a character
# literal opens no string.
COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)


def without_comments(text, strings=False):
    """The text with every comment blanked down to its line breaks, so that
    lines still count. With strings=True every string literal is emptied
    too ("" is left), for the checks whose calls written inside a text are
    no calls; else strings stay, for the checks that read a mode such as
    "wb" from them."""
    def blank(m):
        found = m.group(0)
        if found[0] == '"':
            return '""' if strings else found
        if found[0] == "'":
            return found
        return '\n' * found.count('\n')
    return COMMENT_OR_LITERAL.sub(blank, text)


def line_of(text, offset):
    """The line, counted from 1, that holds text[offset]."""
    return text.count('\n', 0, offset) + 1


def check_root(script):
    """The tree a check looks at: the one its command line names, else the
    clone holding `script`."""
    return os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else default_root(script))


def report(faults):
    """Prints each "path:line: what" on its own line; the exit status is 1
    when there is any, so that a build or a hook stops on it."""
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def run_check(script, faults_of_file, extensions=SOURCE_EXTENSIONS, skipped=()):
    """Walks the program's sources of the tree `script` looks at, apart from
    the files in `skipped`, and reports what faults_of_file(path, text)
    gives for each file: its "path:line: what" lines."""
    root = check_root(script)
    faults = []
    for rel, text in program_sources(root, extensions):
        if rel not in skipped:
            faults.extend(faults_of_file(rel, text))
    return report(faults)
