#pragma once
// What the start-up leaves for the whole run, read by every part of the
// program (the start-up itself lives at the top, in app/).
#include <QString>

// What the start-up keeps for the whole run.
struct StartupState {
    // Identifier of this installation (setting AppId), made once per
    // settings store from the machine identifier.
    QString AppId;
    // "World Map": the caption that marks the world-map picture window.
    QString WorldMapCaption = QStringLiteral("World Map");
    // False until the last step of Main; the main window refuses to close
    // before.
    bool StartupDone = false;
};

StartupState& startupState();
