#pragma once
// The link budget: the propagation record filled from the net and the two
// antennas, the Longley-Rice call of the computation library, and the margin
// of the link.
//
// Calling order for one link (see LinkRecords.h): build the profile, set its
// end elevations, SetLinkParameters(A, B, net), ComputeLinkLoss(A, B, net,
// flag). Callers may change single record inputs in between (percentages,
// an antenna height, the refractivity).
#include "link/LinkRecords.h"
#include "vltdlx32/vltdlx32.h"

#include <QString>

#include <cstdint>

namespace radiolink {

// Fills state().propagationRecord (frequency, ground constants,
// polarization, climate, variability mode, antenna heights, percentages)
// from net k and the systems of the two units, and the budget fields of
// state().linkSummary: elevation angles, antenna gains toward each other
// (pattern plus system gain, coverage::GetUnitAntennaGain), system gains with
// and without the patterns.
// A is the transmitter end (point 0 of the profile); the azimuths of the
// summary come from the profile, so the profile is built first.
//
// Every field starts from a neutral value (0), so a step that cannot be done
// (a net, unit or system outside its table) never leaves the values of the
// previous link. Returns false, with state().linkParameterProblem naming
// what is missing, when a step could not be done; ComputeLinkLoss then
// treats the link as failing.
bool SetLinkParameters(std::int16_t unitA, std::int16_t unitB, std::int16_t net);

// The Longley-Rice loss along the current profile with the current record,
// and the margin of the link in dB: the smaller of the two system gains
// minus the total loss. perPointFlag 0 asks for the loss at every profile
// point as well (state().pathProfile.pathLosses); above 0 only the total.
// The net selects the city or forest percentage. The unit numbers are not
// used: everything about the pair comes from SetLinkParameters.
//
// A call that cannot be made (library or function missing) or gives no
// number leaves a total loss of kLossNotComputed_dB, so the margin is about
// -1000 dB, and is recorded in state().propagationFailure; no message is
// shown here (a loop may make thousands of calls): the command reports it
// once with ReportPropagationFailure.
double ComputeLinkLoss(std::int16_t unitA, std::int16_t unitB, std::int16_t net, std::int16_t perPointFlag);

// A Longley-Rice call made ready once on the main thread, so that loops
// can run it on profiles of their own from any number of threads (the
// library keeps nothing between calls): the record as ComputeLinkLoss
// would hand it over, and the library's entry.
struct LongleyRiceCall {
    PropagationRecord record{};
    decltype(::LRnew)* lrnew = nullptr;
};

// Prepares `call` from the current record and net as ComputeLinkLoss does
// (it also leaves those inputs in state().propagationRecord and loads the
// clutter table). False when SetLinkParameters did not complete (reason
// empty) or the library has no LRnew (reason says why).
bool PrepareLongleyRiceCall(std::int16_t net, std::int16_t perPointFlag, LongleyRiceCall& call, QString& reason);

// Runs the prepared call on `profile` (its losses written when the call
// asks for every point) into `record`, a copy of the prepared one. False,
// with a total loss of kLossNotComputed_dB and the reason, when the call
// gave no number. Thread-safe; records nothing: the caller passes the
// reason to RecordPropagationFailure on the main thread.
bool CallLongleyRice(const LongleyRiceCall& call, PathProfile& profile, PropagationRecord& record, QString& reason);

// Remembers a failed propagation call for ReportPropagationFailure.
void RecordPropagationFailure(const QString& reason);

// Total loss after a call that could not compute.
inline constexpr double kLossNotComputed_dB = 1000.0;

// Antenna heights at or above FixElevThreshold travel to the library with
// this added: they are antenna tops above sea level.
inline constexpr double kAntennaAboveSeaLevelFlag_m = 100000.0;

// The command's end: when propagation calls failed since the last report,
// shows "Computation library error" / "Cannot compute." once, with the reason of the first
// failure, and forgets them. Returns true when a message was shown.
bool ReportPropagationFailure();

} // namespace radiolink
