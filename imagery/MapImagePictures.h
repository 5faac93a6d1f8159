#pragma once
// Filling a picture window with one image fetched for the whole picture
// from a map service: MapPoint (an orthographic view about the picture's
// centre, warped in block by block), MapQuest and Tiger (street maps placed
// by a linear mapping in degrees, merged in one pass). Each merges with the
// merge dialog's mode, contrast and brightness and ends with the keep
// question naming the service.
//
// A window that is not a north-up (1) or calibrated (2) picture is left
// alone; an uncalibrated one too, since no position can be read from it.
// When nothing could be drawn (no connection, a reply that is not a GIF
// image, an image that cannot be read) the status line says why instead of
// "Completed."; the picture is unchanged. Stop also leaves the picture
// unchanged (a stopped MapQuest merge stays on screen only).
#include <QString>

#include <cstdint>

class frmPic;

namespace imagery {

// region: "USA", "EUR", "BRA", "ASP", "WLD" or a code of the user's.
void DownloadMapPointPicture(std::int16_t mergeMode, frmPic* window, const QString& region);
void DownloadMapQuestPicture(std::int16_t mergeMode, frmPic* window);
void DownloadTigerPicture(std::int16_t mergeMode, frmPic* window);

} // namespace imagery
