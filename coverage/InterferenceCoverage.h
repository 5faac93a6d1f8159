#pragma once
// The interference plot: block by block over CurrentPicture, where a mobile
// receiver hears the wanted transmitter (the link pair's centre) well enough
// against the interferer (coverageState().InterfererUnit), by the S/I test
// or, with an acceptable delay, by the simulcast time-delay test.
//
// Rows of blocks are computed on the cartesian plots' worker threads
// (SetCoverageThreadCount) and painted in order on the calling thread, so
// the picture does not depend on the number of threads. A stop leaves the
// rows painted so far on the picture.
#include "coverage/CoverageFrame.h"

namespace coverage {

// Takes every input from the shared values the interference dialog set:
// the link pair, coverageState(), the network's coverage settings (threshold
// mode, area colour), the block size and the option word. Ends without a
// message when a transmitter or the mobile is not in the unit table, or a
// transmitter lies off the current map.
PlotResult DrawInterferenceCoverage();

} // namespace coverage
