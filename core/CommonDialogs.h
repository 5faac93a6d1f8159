#pragma once
// The common dialogs every subsystem asks through: a file to open, a file to
// save, a colour, the drawing font and a folder. Each has its own owner
// window, title and default extension, and gives an empty result (or the
// value it was given) when the user cancels. Paths come back whole, in any
// script.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>

class QFileDialog;
class QWidget;

// The file to open. `initial` is a folder, a file or "": the dialog opens in
// its folder (the current folder when it has none) with its file name
// proposed only when that file exists (a wildcard name counts when it matches
// a file). filterName and filterPattern make the one filter ("*.net",
// "*.bmp;*.jpg"); further name/pattern pairs may follow separated by NUL
// characters. Returns the chosen path, or "" when cancelled.
QString ShowOpenFileDialog(QWidget* owner, const QString& initial, const QString& filterName,
                           const QString& filterPattern, const QString& title,
                           const QString& defaultExt);

// Who asks before an existing file is chosen to save into: the dialog
// ("replace it?"), or the caller, who alone knows when the file is added to
// rather than replaced.
enum class ReplaceQuestion { Dialog, Caller };

// The file to save: `initial` is the proposed path. Choosing an existing
// file asks first, unless the caller asks itself. On OK the current folder
// becomes the chosen file's folder.
QString ShowSaveFileDialog(QWidget* owner, const QString& initial, const QString& filterName,
                           const QString& filterPattern, const QString& title,
                           const QString& defaultExt, ReplaceQuestion ask = ReplaceQuestion::Dialog);

// A colour; the given one when cancelled. The dialog offers the 16 custom
// colours of the run (16 greys at first, and again whenever the user has set
// the first custom colour to black); the user's changes to them stay.
QColor ChooseColorDialog(QWidget* owner, const QColor& colour);

// The drawing font (core/DrawFont.h); unchanged when cancelled.
void ChooseDrawFont(QWidget* owner);

// A folder; "" when cancelled. The dialog starts at `initial` when that
// folder exists, else at the desktop without a selection. `flags` is kept
// for callers of the older dialog styles and changes nothing.
QString BrowseForFolder(QWidget* owner, const QString& title, int flags, const QString& initial);

// Lets a file dialog show and open files whose names are not UTF-8: a
// folder holding such names is shown through its alias folder
// (platform/NativeNames.h), where every entry has a name Qt can spell. Call
// in place of setDirectory(): opens the dialog at `folder`.
void ShowNamesThatAreNotUtf8(QFileDialog& dialog, const QString& folder);

// Makes the dialog return the file its name box names: a file still marked
// in its list (the proposed one) gives way to any other name put in the box,
// however it got there. Call once the proposed file is selected.
void TakeTheNameInTheBox(QFileDialog& dialog);

// ------------------------------------------------ parts the tests look into

// The 16 custom colours of the run, as 0xRRGGBB.
std::array<QRgb, 16>& customColors();

// What a file dialog opens with.
struct FileDialogSetup {
    QString folder;        // absolute
    QString fileName;      // proposed name, "" for none
    QStringList filters;   // "Name (*.a *.A)", the first selected
    QString defaultSuffix;
    QString title;
    bool askToReplace = true;   // the dialog asks before an existing file is chosen
};
FileDialogSetup OpenFileDialogSetup(const QString& initial, const QString& filterName,
                                    const QString& filterPattern, const QString& title,
                                    const QString& defaultExt);
FileDialogSetup SaveFileDialogSetup(const QString& initial, const QString& filterName,
                                    const QString& filterPattern, const QString& title,
                                    const QString& defaultExt);

// The filters of a filter name and pattern (with further NUL-separated
// pairs). Patterns match either letter case, as the desktop's own files
// might be named "*.NET"; "*.*" means every file.
QStringList FileDialogFilters(const QString& filterName, const QString& filterPattern);

// The longest face name the drawing font keeps.
inline constexpr int kFaceNameMaxLength = 31;

// The font the drawing-font dialog opens with.
QFont DrawFontDialogStart();
