#pragma once
// The "View pattern" buttons of the coverage dialogs: the request each hands
// to the antenna pattern viewer for the antenna its boxes describe, shown as
// a fixed antenna without a cursor.
#include "antenna/frmAntenna.h"

#include <QString>

#include <cstdint>

class QLineEdit;

namespace coverage {

// The antenna gain (dBi) of the system `unit` uses in `net`; 0 when the unit
// is no member of a system there.
double UnitSystemAntennaGain(std::int16_t net, std::int16_t unit);

// A dialog's pattern list text and its azimuth and elevation boxes, clamped
// to 0..360 and -90..90 as they are read for the plot.
AntennaViewerRequest PatternBoxesRequest(const QString& patternText, QLineEdit* azimuthBox, QLineEdit* elevationBox,
                                         double gain_dBi);

} // namespace coverage
