#!/usr/bin/env python3
"""Keeps every message that takes values in one QString::arg call.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart),
every chain of arg calls (text.arg(a).arg(b)): each call of the chain fills
the place-holders left by the one before, so a "%2" inside the first value
(a path ".../Club%2C2024/...", a name, a line of a file) is taken by the
second call and the message is garbled. One call with every value fills all
place-holders at once: .arg(path, ArgText(line)) (core/ArgText.h).

Calls inside comments and string literals are not calls; a chain is found
however its calls are spread over lines.

Usage: check-arg-chains.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per chain ("path:line: what") when there is any.
"""
import re
import sys

from source_walk import line_of, run_check

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp')
ARG_CALL = re.compile(r'\.arg\s*\(')


def literal_end(text, j):
    """text[j] opens a string or character literal: the offset after it."""
    quote = text[j]
    if quote == '"' and j > 0 and text[j - 1] == 'R':
        opening = text.find('(', j)
        delimiter = text[j + 1:opening]
        close = text.find(')' + delimiter + '"', opening)
        return len(text) if close < 0 else close + len(delimiter) + 2
    j += 1
    while j < len(text) and text[j] != quote:
        if text[j] == '\\':
            j += 1
        j += 1
    return j + 1


def is_digit_separator(text, j):
    """A quote between two digits (1'000) opens no character literal."""
    return (text[j] == "'" and 0 < j < len(text) - 1 and text[j - 1].isalnum() and text[j + 1].isalnum()
            and text[j - 1] not in 'uUL')


def code_only(text):
    """The text with comments and literals blanked (same offsets and lines)."""
    out = list(text)
    j = 0
    while j < len(text):
        if text.startswith('//', j):
            end = text.find('\n', j)
            end = len(text) if end < 0 else end
        elif text.startswith('/*', j):
            end = text.find('*/', j)
            end = len(text) if end < 0 else end + 2
        elif text[j] in '"\'' and not is_digit_separator(text, j):
            end = literal_end(text, j)
        else:
            j += 1
            continue
        for k in range(j, min(end, len(text))):
            if out[k] != '\n':
                out[k] = ' '
        j = end
    return ''.join(out)


def closing_paren(code, opening):
    depth = 0
    for j in range(opening, len(code)):
        if code[j] in '([{':
            depth += 1
        elif code[j] in ')]}':
            depth -= 1
            if depth == 0:
                return j
    return -1


def chained_calls(text):
    """Offsets of arg calls that follow another arg call's closing parenthesis."""
    code = code_only(text)
    found = []
    for m in ARG_CALL.finditer(code):
        close = closing_paren(code, m.end() - 1)
        if close < 0:
            continue
        follow = ARG_CALL.match(code, close + 1 + (len(code[close + 1:]) - len(code[close + 1:].lstrip())))
        if follow:
            found.append(m.start())
    return found


def faults_in(rel, text):
    return [f'{rel}:{line_of(text, offset)}: chained arg calls garble a value holding '
            '"%" and a digit (use one call: .arg(a, ArgText(n)), core/ArgText.h)' for offset in chained_calls(text)]


if __name__ == '__main__':
    sys.exit(run_check(__file__, faults_in, SOURCE_EXTENSIONS))
