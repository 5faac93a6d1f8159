#pragma once
// The S-meter of the radio link window: one for each end of the link
// (Picture2(0) and Label1(0) the transmitter side, Picture2(1) and Label1(1)
// the receiver side). The window's smeter(reading, meter) hands its own
// picture and label of that meter to DrawSMeter.
class PictureBox;
class QLabel;

namespace radiolink {

// Draws the reading (S-units 0..9, or 10, 20, ... for S9 plus that many dB;
// rounded to a whole number, halves to even) as twelve segments across the
// picture, whatever its size, and writes "S7" / "S9+20" into the label, red
// for S0. The picture keeps the drawing (persistent drawing on, cleared
// first); a picture that was never sized gets 195 x 11 pixels. Either may be
// null: that part is left out.
void DrawSMeter(PictureBox* meter, QLabel* label, float reading);

} // namespace radiolink
