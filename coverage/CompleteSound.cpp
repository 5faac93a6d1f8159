/*
 * Checks the option before the file, so a missing sound file or a switched-off option ends
 * quietly, and an empty answer from the player counts as not started.
 */
#include "coverage/CompleteSound.h"

#include "coverage/CoverageOptions.h"
#include "platform/ProgramFolder.h"
#include "platform/SoundPlayer.h"

#include <QFileInfo>

namespace coverage {

bool PlayCompleteSound() {
    if (!HasCoverageOption(CoverageOption::CompleteSound)) return false;
    const QString path = platform::ProgramFile(QString::fromLatin1(kCompleteSoundFileName));
    if (!QFileInfo(path).isFile()) return false;
    return !platform::PlaySoundFile(path).isEmpty();
}

} // namespace coverage
