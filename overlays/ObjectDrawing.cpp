/*
 * Draws track and label files onto the image of a picture window and gathers what went wrong until
 * one message tells it. The menu command and the map drawing, through the services set in
 * InstallObjectDrawing, both end in DrawObjectFilesOnPicture or DrawLabelFileOnPicture; these
 * build a target from the window, hand it to the file drawing and note its outcome in
 * function-local static lists. The lists outlive a drawing, so ReportObjectFileProblems has to
 * follow it to show and empty them. The text import stands apart: it shows its one problem itself.
 */
#include "overlays/ObjectDrawing.h"

#include "core/CommonDialogs.h"
#include "core/DrawFont.h"
#include "core/LineNotes.h"
#include "core/PathText.h"
#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/UserMessages.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapOverlays.h"
#include "pictures/NeighbourLinks.h"
#include "overlays/ObjectFileDrawing.h"
#include "overlays/ObjectFiles.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "overlays/TextObjectImport.h"
#include "pictures/frmPic.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace overlays {

namespace {

// A long list of bad files is cut here in the message; the rest is counted.
constexpr int kProblemsShown = 15;
// The layer is one digit of the file name, 0 to 9. With an eleventh layer the pattern of layer 1,
// "F1*.plt", would also match the files of layer 10.
constexpr int kObjectLayers = 10;
// Map pictures' progress bar is at this percentage when the labels start.
constexpr double kProgressBeforeLabels = 99;
constexpr double kProgressPercentScale = 100;

QStringList& problems() {
    static QStringList list;
    return list;
}

// Problems met and not kept (see core/LineNotes.h).
qint64& problemsMore() {
    static qint64 more = 0;
    return more;
}

// A text already in the list is neither added nor counted again, so a file drawn twice before a
// report is named once.
void noteProblem(const QString& text) {
    if (!text.isEmpty() && !problems().contains(text)) AddLineNote(problems(), problemsMore(), text);
}

void noteOutcome(const ObjectDrawOutcome& out) {
    noteProblem(out.problem);
    for (const QString& line : out.skipped) noteProblem(line);
    // Lines the outcome itself only counted are added here, so that the report's total includes
    // them.
    problemsMore() += out.skippedMore;
}

// Files drawn whole but read in a way the user should know of (a labels
// file without its header, taken as west-positive). Each file is told once
// a session: the city list is drawn on every map, and its form does not
// change between drawings.
QStringList& notes() {
    static QStringList list;
    return list;
}

void noteReading(const QString& path, const QString& text) {
    // Unlike notes(), this set is not emptied by a report. A path enters it only with a text, so a
    // file first read without a note can still get one later.
    static QSet<QString> told;
    if (text.isEmpty() || told.contains(path)) return;
    told.insert(path);
    notes() << text;
}

// The target points into the window's image and its progress callback holds the window, so it must
// not outlive either. It is built anew for each file, with the font and settings of that moment.
ObjectDrawTarget targetOf(frmPic* w, const QString& shownName = QString()) {
    ObjectDrawTarget t;
    t.shownName = shownName;
    t.image = &w->Picture1->image();
    t.geo = GeoRefOf(*w);
    const DrawFontState& font = drawFont();
    t.labelFont = LabelFont(font.DrawFontName, font.DrawFontSize, font.DrawFontBold, font.DrawFontItalic);
    t.drawTransparent = programSettings().overlays.DrawTransparent;
    t.running = [] { return TaskGoesOn(); };
    t.progress = [w](double done, double total) {
        taskState().ProgressTotal = static_cast<float>(total);
        SetProgress(done);
        w->Picture1->update();
        JobYield(false);
        // Asked after the yield, since a stop may have come in during it.
        return TaskGoesOn();
    };
    return t;
}

// cities.dat in the program folder, in whatever letter case it was saved.
QString citiesFile() {
    const QString exact = platform::ProgramFile(QStringLiteral("cities.dat"));
    if (QFileInfo::exists(exact)) return exact;
    const QDir dir(platform::ProgramFolder());
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(QLatin1String("cities.dat"), Qt::CaseInsensitive) == 0) return dir.filePath(name);
    // Nothing found: the caller gets a path that does not exist and has to test for it.
    return exact;
}

void drawOneFile(frmPic* w, const QString& path, bool filled, const QString& shownName = QString()) {
    if (auto& observe = objectFileDrawnObserver()) observe(path);
    // The label branch returns early because DrawLabelFileOnPicture notes its own outcome and
    // updates the window; `filled` has no meaning there.
    if (path.endsWith(QLatin1String("dat"), Qt::CaseInsensitive)) {
        DrawLabelFileOnPicture(w, path, shownName);
        return;
    }
    const ObjectDrawOutcome out = DrawTrackFile(path, filled, targetOf(w, shownName));
    noteOutcome(out);
    w->Picture1->update();
}

bool isMapPicture(const frmPic* w) {
    return (w->Pictype == PicType::NorthUpMap || w->Pictype == PicType::Calibrated) &&
           w->windowTitle() != pictures::WorldMapCaptionText();
}

} // namespace

// Empty until a caller assigns to the reference. It hears of files that pass through drawOneFile,
// not of a direct call to DrawLabelFileOnPicture.
std::function<void(const QString& path)>& objectFileDrawnObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

void DrawObjectFilesOnPicture(frmPic* w, const QString& pattern, bool filled, const QString& shownName) {
    if (!w || StopAsked()) return;
    QString spec = pattern.trimmed();
    spec.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString namePart = FileNameOf(spec);
    // "C:\obj\F1.plt" has become "C:/obj/F1.plt", whose name part "F1.plt" differs from it, so it
    // names a folder; a bare "F3*.plt" equals its name part and goes to the search folders below.
    if (namePart != spec) {
        // A file (or pattern) in a folder of its own: the first match only.
        const QStringList files = MatchingObjectFiles(DirectoryOf(spec), namePart);
        if (!files.isEmpty()) drawOneFile(w, files.first(), filled, shownName);
        else noteProblem(QStringLiteral("%1: no such file").arg(shownName.isEmpty() ? spec : shownName));
        return;
    }
    const QStringList folders =
        ObjectSearchFolders(GeoRefOf(*w), platform::ProgramFolder(), programSettings().overlays.ObjectDrive);
    // The search goes on after a folder with matches, and a pattern that matches nothing is not
    // noted as a problem, unlike a file named with its folder.
    for (const QString& folder : folders) {
        for (const QString& file : MatchingObjectFiles(folder, spec)) {
            if (StopAsked()) return;
            drawOneFile(w, file, filled);
        }
        if (StopAsked()) return;
    }
}

void DrawLabelFileOnPicture(frmPic* w, const QString& path, const QString& shownName) {
    if (!w || StopAsked()) return;
    // Only the start of the whole path counts: "Cities_old.dat" also leads to the program folder's
    // list, while "maps/cities.dat" is drawn as an ordinary labels file.
    const bool cities = path.trimmed().startsWith(QLatin1String("cities"), Qt::CaseInsensitive);
    const QString file = cities ? citiesFile() : path;
    // Many installations have no city list; a map with city names asked
    // for then simply shows none, without a message at every drawing.
    if (cities && !QFileInfo::exists(file)) return;
    const ObjectDrawOutcome out = DrawLabelsFile(file, cities, targetOf(w, shownName));
    noteReading(QFileInfo(file).absoluteFilePath(), out.note);
    noteOutcome(out);
    w->Picture1->update();
}

void ReportObjectFileProblems() {
    QStringList list;
    // The lists are emptied before the message is shown, so anything noted from then on belongs to
    // the next report.
    list.swap(problems());
    const qint64 more = std::exchange(problemsMore(), 0);
    QStringList read;
    read.swap(notes());
    if (list.isEmpty() && read.isEmpty()) return;
    // Taken before the notes are appended, as the list tells problems from notes only until then.
    const bool whole = list.isEmpty();
    list << read;
    // Problems stand first, so notes are cut first: 20 problems and 3 notes show 15 problems, and
    // the rest is worked out from 15 shown, 23 in the list and those merely counted.
    QStringList shown = list.mid(0, kProblemsShown);
    const QString rest = MoreNotesText(shown.size(), list.size(), more);
    if (!rest.isEmpty()) shown << rest;
    const QString heading = whole ? QStringLiteral("Object files were drawn as read here:\n")
                                  : QStringLiteral("Some object files were not drawn whole:\n");
    ShowMessage(heading + shown.join(QLatin1Char('\n')), whole ? MsgStyle::Information : MsgStyle::Exclamation);
}

QStringList PendingObjectFileProblems() { return problems(); }

qint64 PendingObjectFileProblemsMore() { return problemsMore(); }

QStringList PendingObjectFileNotes() { return notes(); }

void DrawObjectsOnActivePicture(QWidget* activeChild, int item) {
    frmPic* w = pictures::AsPictureWindow(activeChild);
    if (!w || !isMapPicture(w) || RefusedWhileBusy()) return;
    BeginTask(Task::Draw2DMap);
    const bool areas = item == 1 || item == 5;
    const bool lines = item == 2 || item == 5;
    if (areas || lines)
        for (int d = 0; d < kObjectLayers && TaskGoesOn(); ++d) {
            if (areas) DrawObjectFilesOnPicture(w, QStringLiteral("F%1*.plt").arg(d), true);
            if (lines && TaskGoesOn()) DrawObjectFilesOnPicture(w, QStringLiteral("L%1*.plt").arg(d), false);
        }
    if ((item == 3 || item == 5) && TaskGoesOn()) {
        taskState().ProgressTotal = kProgressPercentScale;
        SetProgress(kProgressBeforeLabels);
        DrawObjectFilesOnPicture(w, QStringLiteral("*.dat"), false);
    }
    if ((item == 4 || item == 5) && TaskGoesOn()) DrawLabelFileOnPicture(w, QStringLiteral("cities.dat"));
    // Reached after a stop too, so a half-finished drawing also gets the question.
    pictures::KeepPictureChange(w->Picture1, QStringLiteral("objects"));
    EndTask();
    ReportObjectFileProblems();
}

bool ImportTextObjects(frmPic* w, const QString& path) {
    if (!w || RefusedWhileBusy()) return false;
    // Set only after the busy check, so a refused import leaves the current picture as it was.
    pictures::state().CurrentPicture = w;
    BeginTask(Task::Draw2DMap);
    const TextImportOutcome out = DrawTextObjectFile(path, w->Picture1->image(), GeoRefOf(*w), [w] {
        w->Picture1->update();
        JobYield(false);
        return TaskGoesOn();
    });
    w->Picture1->update();
    if (!out.problem.isEmpty()) {
        // The task ends before the message is shown, and this path skips KeepPictureChange.
        EndTask();
        ShowMessage(QStringLiteral("Text objects not imported:\n") + out.problem, MsgStyle::Exclamation);
        return false;
    }
    pictures::KeepPictureChange(w->Picture1, QStringLiteral("objects"));
    EndTask();
    return true;
}

void ImportTextObjectsCommand(QWidget* owner, QWidget* activeChild) {
    frmPic* w = pictures::AsPictureWindow(activeChild);
    if (!w) return;
    const QString path = ShowOpenFileDialog(owner, QString(), QStringLiteral("Object file in text (TXT)"),
                                            QStringLiteral("*.txt"), QStringLiteral("Import object file"),
                                            QStringLiteral("TXT"));
    if (!path.isEmpty()) ImportTextObjects(w, path);
}

void InstallObjectDrawing() {
    pictures::MapOverlayServices& s = pictures::mapOverlayServices();
    s.drawObjectFiles = [](frmPic* w, const QString& pattern, bool filled) {
        DrawObjectFilesOnPicture(w, pattern, filled);
    };
    s.drawLabelFile = [](frmPic* w, bool persist, const QString& file) {
        DrawLabelFileOnPicture(w, file);
        // Comes after the drawing, so that the labels are part of what is made persistent. The
        // window is tested here because the drawing call merely returns on a null one.
        if (persist && w) pictures::MakePicturePersistent(w->Picture1);
    };
    // The two services above only gather problems; whoever calls them has to call this one at the
    // end.
    s.reportProblems = ReportObjectFileProblems;
}

} // namespace overlays
