#pragma once
// Shows a text file the program wrote (the HAAT report, the horizon export)
// in the desktop's text viewer.
#include <QString>

#include <optional>

namespace views {

// Starts xdg-open with the path as its one argument: no shell sees the path,
// so spaces, quotes and ";" in it reach the viewer as they are. On failure
// returns a text naming the file and why it could not be shown.
std::optional<QString> OpenInTextViewer(const QString& path);

} // namespace views
