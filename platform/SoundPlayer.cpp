#include "platform/SoundPlayer.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

QStringList SoundPlayerNames() {
    return {QStringLiteral("aplay"), QStringLiteral("paplay"), QStringLiteral("pw-play")};
}

QString PlaySoundFile(const QString& path) {
    for (const QString& name : SoundPlayerNames()) {
        const QString player = QStandardPaths::findExecutable(name);
        if (player.isEmpty()) continue;
        // Detached: the sound plays on after the call and the player's exit
        // is nobody's concern; its chatter (a busy sound device) goes nowhere.
        QProcess process;
        process.setProgram(player);
        process.setArguments({path});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (process.startDetached()) return player;
    }
    return QString();
}

} // namespace platform
