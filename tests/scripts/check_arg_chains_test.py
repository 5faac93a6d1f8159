#!/usr/bin/env python3
"""The arg-chain check: a fixture tree with chained arg calls on one line,
spread over lines and inside a call's values is refused with each named; calls
in comments and literals, one multi-value call and test files pass; so does
the real tree."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-arg-chains.py')

# Put together here so that the tree itself holds no chain for the check to find.
DOT_ARG = '.' + 'arg'
ONE_LINE = 'QString m = QStringLiteral("%1: line %2")' + DOT_ARG + '(path)' + DOT_ARG + '(n);\n'
SPREAD = ('QString m = QStringLiteral("%1: %2 of %3")\n'
          '                 ' + DOT_ARG + '(path)\n'
          '                 ' + DOT_ARG + '(a, b);\n')
INNER = 'f(QStringLiteral("%1").arg(QStringLiteral("%1 %2")' + DOT_ARG + '(x)' + DOT_ARG + '(y)));\n'


def clean_tree(root):
    write(root, 'network/TextNetworkFile.cpp',
          'QString m = QStringLiteral("%1: line %2").arg(path, ArgText(n));\n'
          '// text' + DOT_ARG + '(a)' + DOT_ARG + '(b) in a comment is no call\n'
          'const char* s = "' + DOT_ARG + '(a)' + DOT_ARG + '(b)";\n'
          'QString t = QStringLiteral("%1").arg(g(1\'000)).trimmed();\n')
    write(root, 'tests/network/AnyTest.cpp', ONE_LINE)


class CheckArgChains(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT
    clean_tree = staticmethod(clean_tree)

    def test_each_chain_is_named_with_its_line(self):
        result = self.run_on_fixture([('overlays/CityList.cpp', '// a reader\n' + ONE_LINE),
                                      ('network/UnitImportFiles.cpp', SPREAD),
                                      ('overlays/TextObjectImport.cpp', INNER)])
        self.assert_faults(result, 'network/UnitImportFiles.cpp:2: chained arg calls',
                           'overlays/CityList.cpp:2: chained arg calls',
                           'overlays/TextObjectImport.cpp:1: chained arg calls', in_order=False)


if __name__ == '__main__':
    unittest.main()
