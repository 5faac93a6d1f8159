#!/usr/bin/env python3
"""Keeps every number the program reads on one of the two rules of
core/NumberText.h, and every number box's setting on the number it holds.

Reports, in the source folders (tests, fuzz harnesses and benchmarks apart):
  - a number read through the locale (QLocale's toDouble, toInt and the
    like), which under German turn "45.123" into 45123;
  - a number written through a locale (toString(x, 'g', n) and the like):
    under Arabic or Persian the locale writes its own digits and signs; the
    program shows ASCII digits with the user's decimal mark (ShownNumber);
  - a setting written from a box's text (WriteSetting given Box->text()):
    a setting holds the number the window keeps, never the text typed;
  - a setting written as the user sees numbers (WriteSetting given
    ShownNumber, FormatNumber, a locale and the like): settings hold "." in
    every language, so that "2,125" written under German or "2\u066B5" under
    Persian is not refused when read in another;
  - a setting put into a box as its stored text (SetTextSelectAll given
    ReadSetting): a hand-edited text would be used as typed; read it through
    its range (ReadSettingDouble or ReadSettingInt with the box's range, or
    LoadNumberBox), which gives the default for anything else;
  - a box's text read as a number (ParseUserNumber(Box->text())) outside
    the number box itself: a window reads the number the box holds;
  - LeadingNumber called in a file that the leading-number list beside the
    rule in core/NumberText.h does not name: that list is the one place that
    says which readers take the leading number, and why.

Usage: check-numbers.py [ROOT]      (default: the repository holding this script)
Exits 1 and prints one line per fault ("path:line: what") when there is any.
"""
import os
import re
import sys

from source_walk import check_root, line_of, program_sources, report

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp')
LOCALE_NUMBER = re.compile(r'QLocale(?:\(\)|::system\(\))\s*\.\s*to(?:Double|Float|Int|UInt|Long|LongLong|Short)\s*\(')
SETTING_FROM_TEXT = re.compile(r'WriteSetting\w*\s*\((?:[^;]*?)->\s*text\s*\(\s*\)', re.S)
LOCALE_NUMBER_TEXT = re.compile(r"\btoString\s*\([^;]*?,\s*'[efgEG]'", re.S)
SETTING_AS_SHOWN = re.compile(
    r'WriteSetting\w*\s*\((?:[^;]*?)\b(?:ShownNumber|ShownNumberText|ShortNumberText|FormatNumber|FormatSigned|'
    r'UserDecimalMark|QLocale|numberText|shownNumber|floatText|workingText)\b', re.S)
SETTING_INTO_BOX = re.compile(r'SetTextSelectAll\s*\(\s*ReadSetting\s*\(')
TEXT_AS_NUMBER = re.compile(r'ParseUserNumber\s*\((?:[^;]*?)->\s*text\s*\(\s*\)', re.S)
NUMBER_BOX_FILES = {'core/NumberBox', 'core/TextBoxHelpers'}
LEADING_CALL = re.compile(r'(?<![\w:])LeadingNumber\s*\(')
LISTED_PATH = re.compile(r'\b([a-z0-9]+/[A-Za-z0-9_]+)\b')
RULE_HEADER = 'core/NumberText.h'


def listed_readers(root):
    """The files the leading-number list names, as folder/Name stems."""
    with open(os.path.join(root, RULE_HEADER), encoding='utf-8') as f:
        text = f.read()
    start = text.find('// The leading number (LeadingNumber)')
    end = text.find('enum class NumberRule', start)
    if start < 0 or end < 0:
        return None
    return set(LISTED_PATH.findall(text[start:end]))


# Each pattern the program may not hold anywhere, and what to do instead.
PLAIN_FAULTS = (
    (LOCALE_NUMBER, 'a number read through the locale (use ParseUserNumber or ParseFileNumber)'),
    (SETTING_FROM_TEXT, 'a setting written from a box\'s text (save the number the box holds: SaveNumberBox)'),
    (LOCALE_NUMBER_TEXT, 'a number written through a locale '
                         '(its own digits under Arabic: ShownNumber, or QString::number for files)'),
    (SETTING_AS_SHOWN, 'a setting written with the user\'s decimal mark '
                       '(settings hold "." in every language: WriteSettingDouble, WriteSettingInt)'),
    (SETTING_INTO_BOX, 'a setting shown in a box as its stored text '
                       '(read it through the box\'s range: ReadSettingDouble, ReadSettingInt, LoadNumberBox)'),
)


def main():
    root = check_root(__file__)
    faults = []
    readers = listed_readers(root)
    if readers is None:
        faults.append(f'{RULE_HEADER}: the leading-number list beside the rule is missing')
        readers = set()
    for rel, text in program_sources(root, SOURCE_EXTENSIONS):
        for pattern, fault in PLAIN_FAULTS:
            for m in pattern.finditer(text):
                faults.append(f'{rel}:{line_of(text, m.start())}: {fault}')
        stem = os.path.splitext(rel)[0]
        if stem not in NUMBER_BOX_FILES:
            for m in TEXT_AS_NUMBER.finditer(text):
                faults.append(f'{rel}:{line_of(text, m.start())}: a box\'s text read as a number '
                              '(read the number the box holds: HeldBoxNumber)')
        if stem == 'core/NumberText' or stem in readers:
            continue
        for m in LEADING_CALL.finditer(text):
            # A declaration or definition of a reader's own LeadingNumber is no call.
            before = text[text.rfind('\n', 0, m.start()) + 1:m.start()]
            if re.search(r'\b(?:double|std::optional<double>)\s*$', before) or '//' in before:
                continue
            faults.append(f'{rel}:{line_of(text, m.start())}: LeadingNumber in a reader the list in '
                          f'{RULE_HEADER} does not name (read the whole text, or list the reader and why)')
    return report(faults)


if __name__ == '__main__':
    sys.exit(main())
