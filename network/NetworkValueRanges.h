#pragma once
// The values a network file brings in, held to the ranges the networks
// window keeps its boxes in. A file edited by hand or by a spreadsheet may
// hold a refractivity of 600 or a negative line loss, which no box would
// take and which the propagation model turns into nonsense (an earth of
// negative curvature, a loss of 1000 dB). Such a value is read as the value
// a new net, system or member has, and named.
#include "network/NetworkModel.h"

#include <QString>
#include <QStringList>

namespace network {

// Where the notes of each table go: the .net file's name for all three, or
// each table's own file of a text set. Empty: no prefix.
struct ValueRangePlaces {
    QString nets;        // net parameters
    QString systems;     // radio systems
    QString members;     // the per-net values of the units
};

// Puts every value outside its window's range (or no number at all) back to
// its default and returns one note for each; the records nobody uses (a net
// without members, a system no member has, a non-member's values) are left
// as they are. Besides the boxes: the variability mode, the topology, the
// roles, the members' systems and azimuths (a direction 0..359.9 degrees,
// or aimed at an existing unit):
// "<place>: net 2 "Club": refractivity 600 lies outside 250..400; read as 301".
QStringList KeepValuesInWindowRanges(NetworkTables& tables, const ValueRangePlaces& places);

// The same for the records one link uses: the net (in use, members or not),
// the two units' values in it and their systems. Computations call it on
// entry, so that a record that came into use by any road (a unit ticked
// into a net, a system given, an aim set) is checked before its values
// reach a figure; notes as above, without a place.
QStringList KeepLinkValuesInRanges(NetworkTables& tables, int net, int unitA, int unitB);

// The message that tells the user of such notes, one a line.
QString ValuesReadAsDefaultsMessage(const QStringList& notes);

} // namespace network
