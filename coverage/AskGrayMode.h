#pragma once
// Before a plot, the offer to redraw the coloured map picture in gray, so
// that the plot's colours stand out on it.
#include <QString>

namespace coverage {

// Settings key: "1" after the user answered "Never ask again ?" with Yes.
inline constexpr char kNotAskGrayKey[] = "NotAskGray";

// "Redraw picture in gray mode".
QString GrayModeQuestion();
// The second question, after a No: whether to ask again.
QString NeverAskGrayAgainQuestion();

// Works on CurrentPicture. Asks nothing when NotAskGray is set, when there is
// no current picture or when it is drawn in gray already (Mapmode 0). Yes:
// the picture is drawn again from the map in memory with its own render
// values in gray (the map's own header and corners are put back afterwards)
// and gets Mapmode 0 when the drawing succeeded. No: asks whether to ask
// again; Yes there stores NotAskGray = "1".
void AskGrayMode();

} // namespace coverage
