#pragma once
// The user's object files drawn on picture windows: the track and labels
// files of the object folders, cities.dat, and the Edit > Objects commands.
// Problems with single files (a header that is not a track header, a colour
// that is no number, ...) do not stop the drawing: they are gathered and
// told once, when the drawing that met them ends.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class frmPic;

namespace overlays {

// Draws every file matching the pattern ("F3*.plt", "*.dat") from the object
// folders of the window's picture, in search order, or only the first file of
// the pattern's own folder when it names one. Draws only while a task runs.
// Messages name a file drawn from the pattern's own folder `shownName` when
// one is given (the object editor draws a temporary copy of the user's file).
void DrawObjectFilesOnPicture(frmPic* window, const QString& pattern, bool filled,
                              const QString& shownName = QString());

// One labels file, or cities.dat of the program folder for a path beginning
// with "cities" (any case). Draws only while a task runs.
void DrawLabelFileOnPicture(frmPic* window, const QString& path, const QString& shownName = QString());

// Shows the problems gathered since the last report in one message and
// forgets them; nothing when there are none.
void ReportObjectFileProblems();
// The problems gathered and not yet reported (tests): the first
// kLineNotesKept, and how many more were met.
QStringList PendingObjectFileProblems();
qint64 PendingObjectFileProblemsMore();
// Files drawn whole with a note on how they were read (a labels file
// without its header, told the first time it is drawn in a session), told
// with the problems (tests).
QStringList PendingObjectFileNotes();

// Called with the path of every file drawn (tests record the search order).
std::function<void(const QString& path)>& objectFileDrawnObserver();

// Edit > Objects: 1 filled areas, 2 lines, 3 text labels, 4 cities, 5 all,
// on the active picture window when it is a map (Pictype 1 or 2, not the
// world map), as a task ending with the keep-or-undo question "objects".
void DrawObjectsOnActivePicture(QWidget* activeChild, int item);

// Draws a text object file on the window as a task ending with the
// keep-or-undo question "objects"; a file that cannot be drawn is named in a
// message, what was drawn before it stays on screen. False then.
bool ImportTextObjects(frmPic* window, const QString& path);
// Edit > Import from text file: asks for the file, then the above on the
// active picture window.
void ImportTextObjectsCommand(QWidget* owner, QWidget* activeChild);

// Sets the map pictures' object and city drawing to the routines above.
void InstallObjectDrawing();

} // namespace overlays
