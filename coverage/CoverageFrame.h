#pragma once
// The frame every coverage engine runs its computation in, so that each
// engine supplies only its own parts. RunCoveragePlot, in this order:
//   F1  (the engine's own preconditions, checked before the call: a failed
//       check ends without a message and without a task)
//   F2  the map's Mapmode saved in the pending map header; CurrentPicture
//       brought to the front; its selection rectangle read when asked
//   F3  ClearMapOverlays (which hides the selection: hence F2 first); the
//       gray-mode question when asked
//   F4  the target is CurrentPicture's Picture1; BeginTask(ComputeCoverage)
//   F5  the drawing state, solid or masked, handed to the computation
//   F6..F8  the engine's computation: link set-up, its blocks, radials or
//       rays, with progress and the stop check after every row
//   F9  only when the plot ran to its end: events, the engine's legend and
//       antenna patterns, the end sound when asked, the keep-or-undo
//       question, the signal layer of the picture that received the plot
//   F10 always: the unit the engine moved goes back to where it was, and
//       EndTask. A failure then shows as the status and in one message.
// After F10: the area message and the log entry (not after a failure), and
// the one report per command of failed propagation calls and of antenna
// pattern files that could not be read.
//
// A stop (TaskCode 0, the Stop command) skips F9: the drawing made so far
// stays on the picture, volatile, without the keep question, and EndTask
// reports "Stopped by user.". A failure inside the computation (a
// CoverageFailure, a table index out of range, no memory) ends the plot the
// same way, but the status names the failure instead of "Completed.".
#include "coverage/PixelBounds.h"
#include "pictures/ColorScales.h"

#include <QPainter>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class PictureBox;
class frmPic;

namespace coverage {

// What the engine's computation works with: the picture it draws on, the
// plot's drawing state, the selection and the task's progress and stop.
class CoverageDrawing {
public:
    CoverageDrawing(frmPic* window, bool solid, std::optional<PixelBounds> selection);

    frmPic* window() const { return m_window; }
    PictureBox* box() const { return m_box; }
    // Solid: the plot's colours replace the picture. Masked: they are ANDed
    // with it, so the map shows through.
    bool solid() const { return m_solid; }
    QPainter::CompositionMode fillMode() const;

    // The selection rectangle read before the overlays were hidden; none when
    // the plot covers the whole picture.
    const std::optional<PixelBounds>& selection() const { return m_selection; }
    // A sample point the plot covers: inside the selection, or anywhere
    // without one.
    bool inSelection(double x, double y) const { return !m_selection || m_selection->contains(x, y); }

    // Draws on the picture with the fill mode set and no outline, and shows it.
    void paint(const std::function<void(QPainter&)>& draw);
    // A block: the square of `size` pixels from (x, y), in the fill mode.
    void fillBlock(int x, int y, int size, pictures::ScaleColor colour);

    // The progress bar's full scale (TaskState::ProgressTotal).
    void setProgressTotal(double total);
    // After every block (F7): the window system gets its turn.
    void blockDone();
    // After every row, radial group or ray (F8): progress, events, and false
    // once the user has stopped the plot.
    bool rowDone(double progress);
    bool stopped() const;

private:
    frmPic* m_window;
    PictureBox* m_box;
    bool m_solid;
    std::optional<PixelBounds> m_selection;
};

struct CoveragePlot {
    // Names the drawing in the keep question ("Keep " + what + " in picture ?")
    // and in a failure: "coverage", "combined coverage", "interference
    // coverage", "Fresnel coverage".
    QString what;
    bool askGray = false;         // F3: offer the gray redraw first
    bool readSelection = false;   // F2: plot inside the picture's selection only
    bool solid = false;           // F5
    bool playSound = false;       // F9: complete.wav when the option is set
    // A unit whose position the computation moves (the mobile of the
    // cartesian plots), 0 for none: its longitude and latitude go back in F10.
    std::int16_t movedUnit = 0;

    // The engine's computation (required). Throws to end the plot on a failure.
    std::function<void(CoverageDrawing&)> compute;
    // F9 before the sound and the keep question: legend and antenna patterns.
    std::function<void(CoverageDrawing&)> drawPatterns;
    // F9: the picture window that received the plot (kept in the picture, or
    // moved into a new picture window). Default: its signal layer is dropped
    // (DimSig(0, 0, 0)).
    std::function<void(frmPic* receiving)> takeSignalLayer;
    // F9 after the keep question and the signal layer; kept: the plot
    // became part of the plotted picture.
    std::function<void(bool kept)> afterKeep;

    // The area message: when set and the area is above 0, "Area covered is
    // N square km" goes to the main window's status label and, after
    // logTitle and " on " + the picture's caption, to covlog.txt.
    std::function<double()> coveredArea_km2;
    QString logTitle;
    // The area of a stopped plot is reported too (the polar plot reports
    // the radials drawn until the stop).
    bool areaAfterStop = false;
    // Read once the computation completed: what the plot lacked (a unit
    // that got no terrain profile anywhere), "" for nothing. A note is said
    // in the status line in place of the plain end of the task.
    std::function<QString()> note;
};

enum class PlotEnd {
    NotStarted,   // no current picture or no computation
    Completed,
    Stopped,
    Failed,
};

struct PlotResult {
    PlotEnd end = PlotEnd::NotStarted;
    QString failure;     // what failed (PlotEnd::Failed)
    bool kept = false;   // the plot became part of the plotted picture
    double area_km2 = 0;
    // A completed plot in which some unit got no terrain profile to any
    // block: what the status line said at its end ("" when every unit had
    // its profiles).
    QString note;
};

PlotResult RunCoveragePlot(const CoveragePlot& plot);

// What a plot says of the units that got no terrain profile to any block
// of the picture: "No block of the picture got a terrain profile from
// \"Hill\" and \"Tower\": ..." (names quoted by the caller).
QString NoTerrainProfileText(const QStringList& quotedNames);

// Quoted names joined for a sentence: "\"A\"", "\"A\" and \"B\"",
// "\"A\", \"B\" and \"C\"".
QString JoinedNames(const QStringList& quotedNames);

// A unit a plot could not take, and why: "off the map", "the map has no
// data there" (the reason GroundElevationWithReason gives).
struct UnitLeftOut {
    QString quotedName;
    QString reason;
};
// The unit's place has no ground on the map in memory (no map, off the map,
// no data there), the reason as the radio link window words it; "" when it
// has ground.
QString UnitWithoutGroundReason(std::int16_t unit);
// ""Hill" (off the map) and "Tower" (the map has no data there)".
QString UnitsLeftOutList(const std::vector<UnitLeftOut>& units);
// The note of a plot that left units out: "Left out of the plot, for want
// of ground under them: "Hill" (off the map)."
QString UnitsLeftOutNote(const std::vector<UnitLeftOut>& units);
// The failure of a plot none of whose transmitters could be taken: "Every
// fixed unit lies where the map holds no ground for it: \"Hill\" (off the
// map). Nothing was plotted." `role` names them ("fixed unit", ...).
QString NoUnitToPlotText(const QString& role, const std::vector<UnitLeftOut>& units);
// The failure of a plot a transmitter of which has no ground under it (the
// interference plot needs both): "An interference plot needs the wanted
// unit and the interferer where the map holds ground: interferer \"B\"
// (off the map). Nothing was plotted."
QString NoTransmitterToPlotText(const std::vector<UnitLeftOut>& units);
// The note of a plot that left places without ground data unpainted:
// "12 blocks stand where the map holds no ground data and were left
// unpainted, as the radio link window refuses a link there." `kind` is
// the plural ("blocks", "samples", "cells"); "" for none.
QString PlacesWithoutGroundNote(std::int64_t count, const QString& kind);
// The failure of a plot none of whose places stands on ground: "Every
// sample of the plot stands where the map holds no ground data. Nothing was
// plotted." `kind` is the singular ("sample", "block").
QString NoGroundToPlotText(const QString& kind);
// Notes joined into one line, empty ones left out.
QString JoinedNotes(const QStringList& notes);

// "Area covered is " + the whole number of square kilometres + " square km".
QString AreaCoveredText(double area_km2);
// The status text and the message of a plot that failed.
QString PlotFailedStatusText(const QString& what, const QString& failure);
QString PlotFailedMessageText(const QString& what, const QString& failure);

} // namespace coverage
