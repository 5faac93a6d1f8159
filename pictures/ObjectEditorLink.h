#pragma once
// How picture windows reach the object editor without knowing it: while the
// editor adds rows, a press that places the cursor and the Enter key insert
// the cursor position into its list. The editor sets these when it opens and
// clears them when it closes.
#include <functional>

namespace pictures {

struct ObjectEditorLink {
    // ObjectAddMode: clicks and Enter in a picture add rows.
    std::function<bool()> addMode;
    // The editor is shown and not minimised (double clicks and selection
    // drags are then left to it).
    std::function<bool()> editorShown;
    // Inserts the cursor position (CursorLon, CursorLat) after the editor's
    // selected row, as a track point or a label.
    std::function<void()> putWaypoint;
};

ObjectEditorLink& objectEditorLink();

// True while the editor adds rows.
bool ObjectAddMode();

} // namespace pictures
