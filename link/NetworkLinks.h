#pragma once
// The link matrix of the networks: the margin of every pair of enabled units
// in every net of which both are members, and which members reach each other
// through rebroadcasting members. The network drawing colours its link lines
// by it and the network report prints it.
#include "link/LinkRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace radiolink {

// Fills state().linkMatrix anew, as long task 20: every net when allNets is
// not 0, else only the nets shown on the maps (topology word above 255).
// It starts the task and leaves the ending to its caller: on return TaskCode
// is still 20, or 0 when the user stopped the run (later pairs are then 0
// and the rebroadcast pass has not run). Window events pass at most every
// 0.5 s of the pair loop and once per net of the rebroadcast pass.
//
// A pair's profile is built once, for the first net that links it, and
// reused for its other nets. A pair without a profile gets no entries. A
// propagation call that failed leaves the pair's direct entry at 1 and is
// recorded for the caller's command to report (ReportPropagationFailure).
// The antenna gains come from the pattern files of the systems: a file that
// cannot be read counts as isotropic and is recorded as well. The command
// that runs the matrix therefore ends with both reports, each shown once for
// the whole run: ReportPropagationFailure() and
// coverage::ReportAntennaPatternProblems() (antenna/AntennaPattern.h).
void ComputeNetworkLinks(std::int16_t allNets);

// The direct entry of a pair with this margin: 50 + the margin rounded to
// whole dB (halves to even), within 1..99; 1 for a margin that is no number.
std::uint8_t DirectEntryForMargin(double margin_dB);
// A margin that rounds to 0 dB or more is a working direct link.
bool DirectLinkWorks(double margin_dB);

// One member of a net in the rebroadcast pass: its unit and its role.
struct RelayMember {
    std::int16_t unit = 0;
    std::uint8_t role = 0;
};

// The rebroadcast pass of one net over its members (in unit order): for
// h = 1..hopLimit resends, every pair of members that a member of relayRole
// connects with h resends in all (the path to the relay, the relay's own
// resend, the path from the relay) gets the relay entry 50 - h, unless it
// already has a better one. Ends early when a round changes nothing.
void SpreadRelayEntries(LinkMatrix& matrix, int net, const std::vector<RelayMember>& members,
                        std::uint8_t relayRole, int hopLimit);

// Seconds on the clock that paces the window events of the pair loop;
// tests replace it (an empty function restores the steady clock).
void SetNetworkLinksClock(std::function<double()> clock);

} // namespace radiolink
