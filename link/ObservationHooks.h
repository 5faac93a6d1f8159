#pragma once
// What the radio link window's Observe menu hands over to the terrain views:
// the perspective view from one unit toward another, the flights and their
// player, the observation options. The terrain views connect these when
// they start; until then the menu's entries stay greyed.
#include <cstdint>
#include <functional>

class PictureBox;
class QWidget;

namespace radiolink {

struct ObservationHooks {
    // Draws the terrain as seen from the observer toward the target with
    // the field of view (degrees) into the picture, or into a new picture
    // window when picture is nullptr; stereo: the red/cyan pair.
    std::function<void(PictureBox* picture, std::int16_t net, std::int16_t observer, std::int16_t target,
                       float fieldOfView_deg, bool stereo)>
        drawObservationView;
    // Writes the flight frames from the observer toward the target and
    // closes the animation window; the frames stay for playFlight.
    std::function<void(float fieldOfView_deg, std::int16_t observer, std::int16_t target, std::int16_t net,
                       bool stereo)>
        createFlight;
    // Plays the stored flight frames at the rate (frames per second).
    std::function<void(int framesPerSecond)> playFlight;
    // The observation options dialog, modal over the owner.
    std::function<void(QWidget* owner)> showOptions;
};

ObservationHooks& observationHooks();

} // namespace radiolink
