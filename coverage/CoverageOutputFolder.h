#pragma once
// Where the combined coverage puts what it writes: the frames folders and the
// coverage data file the save dialog proposes. A saved network names its own
// folder (its combined-coverage settings file lies beside it); a network not
// saved yet has only bare names ("default.cov"), which would land wherever
// the shell happened to start the program, so they go to the program folder,
// beside the program's other outputs.
#include <QString>

namespace coverage {

// The folder of the network's combined-coverage settings file when it names
// one, else the program folder; a relative folder lies inside the program
// folder. Always absolute, ending in "/".
QString CoverageOutputFolder();

// A file of the network's coverage outputs (such as the data file name
// CovDataFile): absolute as it stands, else inside the program folder.
QString CoverageOutputPath(const QString& name);

} // namespace coverage
