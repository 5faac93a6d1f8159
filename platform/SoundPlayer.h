#pragma once
// Plays a sound file with the system's player, without waiting: the first of
// aplay (ALSA), paplay (PulseAudio) and pw-play (PipeWire) found on PATH is
// started detached with the file as its argument. A system without any of
// them stays silent.
#include <QString>
#include <QStringList>

namespace platform {

// The players looked for, in this order.
QStringList SoundPlayerNames();

// Starts the player on `path` and returns at once. The path of the player
// started, or "" when none is installed or it could not be started.
QString PlaySoundFile(const QString& path);

} // namespace platform
