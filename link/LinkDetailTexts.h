#pragma once
// The description of the last link computed, in words: four lines and the
// parts of its loss, kept in state().linkDetailLines and state().lossParts
// for the radio link window's details, the clipboard copy, the link KML and
// the cursor read-out at the receiver.
//
//   line 1  distance in km and miles, true and magnetic azimuth, elevation
//           angle (two text lines)
//   line 2  terrain elevation variation
//   line 3  propagation mode and worst Fresnel clearance
//   line 4  frequency, loss parts, total loss, system gains both ways, the
//           worst reception against the required signal, the percentages,
//           the model's warning (several text lines)
#include <QString>

#include <cstdint>
#include <optional>

namespace radiolink {

// Breaks inside line 1 and line 4: carriage return, line feed and, in line
// 4, one blank that indents the next text line.
inline const QString kDetailLineBreak = QStringLiteral("\r\n");
inline const QString kDetailIndentedBreak = QStringLiteral("\r\n ");

// Writes the four lines and the loss parts from the state the last profile
// drawing left (profile, record, summary with its worst clearance) for the
// link from unit A to unit B in the net. Without a net (net <= 0) line 1 is
// " Unable to show details", the other three are empty and the loss parts
// keep their texts. declination_deg: the magnetic declination at unit A
// (east positive); none leaves the magnetic azimuth out. A unit outside the
// table has no name; a system outside the tables adds no antenna part.
void FillLinkDetailTexts(std::int16_t unitA, std::int16_t unitB, std::int16_t net,
                         std::optional<double> declination_deg);

// How the worst reception compares with the required signal, for a margin
// in dB: "is 1.5 dB over the", "is 2.3 dB below the", or "corresponds to the"
// when the margin rounds to 0 dB (halves to even).
QString WorstReceptionText(double margin_dB);

// The percentages the variability mode uses (its city and forest hundreds
// ignored): time for every mode but spot, locations for broadcast, and
// situations always, e.g. "50.000% of time, 70.000% of situations".
QString PercentagesText(std::int32_t variabilityMode, double time_pct, double location_pct, double situation_pct);

} // namespace radiolink
