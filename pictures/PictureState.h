#pragma once
// The module state of the picture windows: which window drawing targets, the
// numbering of new pictures, the signal-layer header the combined coverage
// fills, and the options that saving and the keep-or-undo step share.
#include "pictures/SignalLayer.h"

#include <QPointer>
#include <cstdint>

class frmPic;
class PictureBox;

namespace pictures {

struct PictureState {
    // The picture window that drawing and coverage tasks target; empty when
    // its window closes.
    QPointer<frmPic> CurrentPicture;
    // Window state (0 normal, 2 maximised) of the picture window last laid out.
    std::int16_t PictureWindowState = 0;
    // Numbers the new blank pictures "Picture1.bmp", "Picture2.bmp", ...;
    // never reset while the program runs.
    std::int16_t NewPictureNumber = 0;
    // The header the combined coverage fills and CopySig copies into a picture.
    SignalLayerHeader PendingSignalHeader;
    // Answer of the last keep-or-undo question (0 keep in the picture, 1 new
    // picture, 2 volatile, 3 do not keep); every new picture window resets it.
    std::int16_t KeepChoice = 0;
    // GIF and PNG save options (settings PngTransparency, PngWhiteTrans,
    // PngOptPallette): alpha of the palette colours that are not made
    // transparent, white palette colours fully transparent, the slower and
    // better colour quantiser.
    std::uint8_t PngOpacity = 255;
    bool PngWhiteTransparent = true;
    bool PngOptimizePalette = false;

    // Kind of the next legend (0 elevation, 1 signal, 2 coverage percent,
    // 3 and up network style); DrawLegend sets it back to 0.
    std::int16_t ColorScaleKind = 0;
    // ColorScaleKind + 1 of the last legend drawn; 0 before the first one.
    std::int16_t LastLegendKind = 0;
    // The picture box the running (or last) picture warp draws into.
    QPointer<PictureBox> TargetPictureBox;
    // The next keep-or-undo step keeps the drawing without asking (one shot).
    bool SilentKeep = false;
    // A picture window being made ready for a drawing shows nothing of its
    // own when it becomes active (status text, cursor read-out).
    bool QuietActivation = false;
    // The next map picture goes into a new picture window.
    bool DrawInNewPicture = false;
    // Interval of the contour bit 8, m; 0 until the picture properties
    // dialog has drawn a map.
    float ContourInterval_m = 0;
    // Position (from 1, load order) of the picture window the window
    // switcher selected last.
    std::int16_t LastPicturePosition = 0;
};

PictureState& state();

} // namespace pictures
