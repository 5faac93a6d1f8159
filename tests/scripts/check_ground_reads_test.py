#!/usr/bin/env python3
"""The ground read check: a fixture tree reading the map's cells in every
raw way the check knows fails with each named at its line; the road itself,
a sampler asked for ground, the map's own folder, the listed exceptions,
comments, strings and tests pass, and so does the real tree."""
import unittest

from script_fixtures import TreeCheckCases, script, write

SCRIPT = script('check-ground-reads.py')

# The faults the check refuses, put together here so that the tree itself
# holds no such read for the check to find.
GRID = 'elevation' + 'Grid'
FAULTS = [
    ('terrain::Interpolate' + 'Elevation(x, y, e, cls);\n', 1, 'InterpolateElevation'),
    ('if (!GeoTo' + 'Grid(lon, lat, c, r, e, 0)) return;\n', 1, 'GeoToGrid'),
    ('const int e = map.' + GRID + '(c, r);\n', 1, 'read directly'),
    ('const auto cells = terrain::state().' + GRID + '.cells();\n', 1, 'read directly'),
    ('const terrain::ElevationGrid& g =\n    terrain::state().' + GRID + ';\n', 2, 'bound to a name'),
    ('Render(map.' + GRID + ', pixels);\n', 1, 'handed to a function'),
    ('const terrain::Elevation' + 'Sampler s;\ns.sample(x, y, e, cls);\n', 1, 'ElevationSampler'),
    ('const auto& g = map.' + GRID + '.raw(terrain::RawCell' + 'Readers::Key());\n', 1, 'RawCellReaders'),
    ('void read(terrain::RawCells' + 'Key key);\n', 1, 'RawCellsKey'),
]

CLEAN = (
    'const terrain::Elevation' + 'Sampler sampler;\n'
    'bool ground = false;\n'
    'sampler.sampleGround(x, y, e, cls, ground);\n'
    'const std::optional<float> g = GroundElevationAt(lon, lat);\n'
    'const int last = map.' + GRID + '.lastRow();\n'
    '// map.' + GRID + '(c, r) in a comment\n'
    'const char* text = "Interpolate' + 'Elevation(x, y)";\n'
)


class CheckGroundReads(TreeCheckCases, unittest.TestCase):
    SCRIPT = SCRIPT

    @staticmethod
    def clean_tree(root):
        write(root, 'coverage/Clean.cpp', CLEAN)
        every = ''.join(f[0] for f in FAULTS)
        # The road, the map's own folder, the listed exceptions and the tests.
        write(root, 'terrain/MapGridLookup.cpp', every)
        write(root, 'terrain/AnyLayer.cpp', every)
        write(root, 'pictures/MapPicture.cpp', every)
        write(root, 'views/LineOfSight.cpp', every)
        write(root, 'tests/coverage/AnyTest.cpp', every)
        write(root, 'bench/AnyBench.cpp', every)

    def test_each_raw_read_is_named_with_its_line(self):
        for text, line, what in FAULTS:
            with self.subTest(what=what, text=text):
                result = self.run_on_fixture([('coverage/Engine.cpp', 'int x;\n// two\n' + text)])
                self.assert_named_once(result, 'coverage/Engine.cpp', line + 2, what, 'sampleGround')

    def test_every_cpp_extension_is_scanned(self):
        for name in ('coverage/Engine.cc', 'coverage/Engine.cxx', 'coverage/Engine.hpp', 'coverage/Engine.hh'):
            with self.subTest(name=name):
                result = self.run_on_fixture([(name, FAULTS[2][0])])
                self.assert_named_once(result, name, 1, 'read directly')

    def test_a_new_engine_in_a_folder_of_exceptions_is_still_refused(self):
        # Only the files listed pass, not their neighbours.
        result = self.run_on_fixture([('views/NewView.cpp', FAULTS[0][0])])
        self.assert_named_once(result, 'views/NewView.cpp', 1, 'InterpolateElevation')


if __name__ == '__main__':
    unittest.main()
