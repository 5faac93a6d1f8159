#pragma once
// Why the radio link window has no link between its two units: the one
// answer every view of the link asks (the profile picture and the other
// views, the Observe entries, the stereo view, both flights and the
// exports), each giving it in its own words.
#include <QString>

#include <cstdint>

namespace radiolink {

// Who gives the reason: the profile and the window's views, an observation
// view (in the window, the large window, the stereo view), a flight. The
// observation views and the flights need only a direction from one unit to
// the other, not a profile: a link too short for the map's cells refuses
// the profile and its views, never them.
enum class LinkAsker { Profile, View, Flight };

struct LinkRefusal {
    enum class Kind {
        None,               // the link is computed
        NoUnit,             // an end has no unit (no unit in the network)
        SamePlace,          // both ends stand at one place: no direction, no path
        EndWithoutGround,   // an end off the map or on a cell without data
        NoGroundBetween,    // the ends have ground, the profile none
        TooShortForMap,     // the ends lie less than 1.5 map cells apart: no profile
    };
    Kind kind = Kind::None;
    // TooShortForMap: the side of a map cell, metres.
    double cell_m = 0;
    // EndWithoutGround: one line per end without ground ("Tx \"Hill\": off
    // the map").
    QString endLines;

    bool refused() const { return kind != Kind::None; }
};

// The reason in the words of `asker`, "" for a link that is computed:
// "No profile of this link: its two units stand at the same place.", "No
// view along this link, for want of ground at an end:\nTx \"Hill\": off the
// map", "No flight along this link: the elevation data give no ground
// between its units.", "No profile of this link: its units are less than
// 1.5 map cells apart (a cell is 140 m on this map); a map of a smaller area
// draws it." ("" for a view or a flight).
QString LinkRefusalText(const LinkRefusal& refusal, LinkAsker asker);

// What refuses the link of units A and B before any profile is built: an
// end without a unit, an end without ground (LinkEndsWithoutGround), both
// units at the same place. Kind None when a profile may be built.
LinkRefusal RefuseLinkBeforeProfile(std::int16_t unitA, std::int16_t unitB);

// Why no profile was built for the link of units A and B that
// RefuseLinkBeforeProfile let through: the grid builder (SRTMuse 0) puts
// ends less than 1.5 map cells apart on one interval or none
// (TooShortForMap); otherwise the elevation data give no ground along it
// (NoGroundBetween).
LinkRefusal RefuseLinkWithoutProfile(std::int16_t unitA, std::int16_t unitB);

} // namespace radiolink
