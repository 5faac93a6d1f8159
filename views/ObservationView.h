#pragma once
// Drawing observation views and flights into picture boxes and windows: the
// radio link window's picture, a new picture window of its own (the large
// window, Pictype 4), or the animation window's picture for the frames of a
// flight.
#include <QPointer>
#include <QString>
#include <cstdint>

class PictureBox;
class QWidget;

namespace views {

// The view from the observer unit toward the target unit with the field of
// view (degrees), normal or red/cyan stereo, as long task 9. target may be
// nullptr when observationState().ObserveLargeWindow asks for a new window.
// frames > 0 asks for a flight: the frames are counted from the two units'
// distance, the options' speed and frame rate, written to the frames folder
// of the program folder; a folder or frame that cannot be written ends the
// flight with a message naming it (the frames written stay). Returns the box
// drawn into (nullptr when nothing was drawn).
PictureBox* DrawObservationView(PictureBox* target, std::int16_t net, std::int16_t observer, std::int16_t targetUnit,
                                float fieldOfView_deg, bool stereo, std::int16_t frames);

// The folder of the flight frames: program folder + "/frames".
QString FramesFolder();

// Where a flight's frame captions go (the animation window while it runs).
QPointer<QWidget>& flightCaptionWindow();

} // namespace views
