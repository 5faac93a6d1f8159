#pragma once
// The pictures a unit can carry on the maps (ImgIcons): 89 built-in icons
// (slots 0..88), then the ".ico" files of the program folder's "icon" folder
// in name order, from slot 89 up to slot 1022. A file is kept only when its
// picture is 16 to 32 pixels wide and high; a file that is not kept (too
// small, too large, not a picture) leaves its slot to the next file; files
// whose header asks for more than the picture limits are named in one
// message when the folder is loaded.
#include <QImage>
#include <QString>

#include <vector>

namespace mainwindow {

inline constexpr int kBuiltInUnitIcons = 89;
inline constexpr int kLastUnitIconSlot = 1022;
inline constexpr int kMinUnitIcon_px = 16;
inline constexpr int kMaxUnitIcon_px = 32;

// The icon table; built-in icons are there from the first call.
std::vector<QImage>& UnitIcons();

// Loads the ".ico" files of the folder into the slots after the built-in
// ones (replacing what an earlier call loaded). Returns how many were kept.
int LoadUnitIconFolder(const QString& folder);

// True when a picture of this size may be a unit icon.
bool IsUsableUnitIconSize(const QSize& size);

} // namespace mainwindow
