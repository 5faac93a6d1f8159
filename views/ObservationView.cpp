/*
 * Draws what one unit sees toward another, as a single view, a red/cyan stereo pair, or a series
 * of frames saved as BMP files. DrawObservationView looks up both units, places them on the 2D
 * source picture, picks the box, reads the source and target pixels once and then renders in a
 * loop. Antenna elevations and flight steps are settled before the loop, which moves only the eye.
 * For a flight, prepareFlight counts the frames and clears old ones before the task begins. Each
 * way out passes through commonEnd, which ends the task and draws the units again.
 */
#include "views/ObservationView.h"

#include "coordinates/LinkGeometry.h"
#include "core/ArgText.h"
#include "core/FixElevThreshold.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "pictures/BmpFile.h"
#include "pictures/GrayScale.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "overlays/UnitMarkers.h"
#include "pictures/frmPic.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"
#include "views/Observation.h"
#include "terrain/RawCellReaders.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace views {

namespace {

// The large window's picture: this share of the screen.
constexpr double kLargeWidthShare = 0.95, kLargeHeightShare = 0.75;
constexpr int kInnerMarkRadius_px = 3, kOuterMarkRadius_px = 5;
constexpr std::int32_t kMostViewWindows = 32767;

struct Unit {
    float lon, lat, ground_m;
    QString name;
};

bool unitAt(std::int16_t index, Unit& u) {
    const network::NetworkState& s = network::state();
    if (!s.units.contains(index)) return false;
    const auto& r = s.units[index];
    u = {r.longitude_deg, r.latitude_deg, r.elevation_m, r.name.trimmed()};
    return true;
}

frmPic* newViewWindow(const Unit& from, const Unit& to) {
    ObservationState& s = observationState();
    if (s.ObserveViewCount >= kMostViewWindows) return nullptr;
    frmPic* w = pictures::CreatePictureWindow();
    if (!w) return nullptr;
    // Counted only once the window exists, so a failed creation leaves no gap in the View names.
    ++s.ObserveViewCount;
    w->filename = QStringLiteral("View%1.%2")
                      .arg(ArgText(s.ObserveViewCount),
                           ArgText(ReadSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"))));
    w->setWindowTitle(w->filename);
    w->Pictype = PicType::PathPicture;
    w->Source = QStringLiteral("Observation view from ") + from.name + QStringLiteral(" to ") + to.name;
    w->lon1 = from.lon, w->lat1 = from.lat, w->lon2 = to.lon, w->lat2 = to.lat;
    QSize screen(1024, 768);
    if (QScreen* sc = QGuiApplication::primaryScreen()) screen = sc->size();
    w->Picture1->setPictureSize(int(kLargeWidthShare * screen.width()), int(kLargeHeightShare * screen.height()));
    w->show();
    pictures::ArrangePictureForm(w);
    return w;
}

// Marks the centre of the view with two rings and a line from row r to just above the centre. The
// caller draws it only for r at or below cy.
void drawMarker(PictureBox* box, int cx, int cy, int r) {
    box->draw([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(QPoint(cx, cy), kInnerMarkRadius_px, kInnerMarkRadius_px);
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(QPoint(cx, cy), kOuterMarkRadius_px, kOuterMarkRadius_px);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPoint(cx, r), QPoint(cx, cy - 1));
    });
}

// Everything the loop over the frames needs, set up once.
struct Flight {
    // Kept uncapped beside drawn: a value above 0 is what marks a flight in the drawing loop.
    std::int64_t frames = 0;   // as counted; 0 for a single view
    int drawn = 1;             // views to draw
    QString folder;
};

// Why a flight has no frame, for the status line: the rate, or the path
// that is too short for half a frame at this speed.
QString noFrameReason(const ObserveOptions& o, double length_m) {
    if (!(o.FlightFramesPerSecond > 0))
        return QStringLiteral("No flight: the frame rate reads as %1 frames per second.")
            .arg(ShownNumber(double(o.FlightFramesPerSecond), 'g', 6));
    return QStringLiteral("No flight: %1 m between the units at %2 m/s and %3 frames per second make no frame; "
                          "a lower speed or more frames per second (Observe > Options) make some.")
        .arg(ShownNumber(length_m, 'f', 1), ShownNumber(double(std::max(kLeastFlightSpeed_mps, o.FlightSpeed)), 'g', 6),
             ShownNumber(double(o.FlightFramesPerSecond), 'g', 6));
}

// Counts a flight's frames and readies its folder; false when nothing is to
// be drawn (no frames, a folder that cannot be made, or No to overwriting).
// whyNot says why for the status line, except after the user's own No.
bool prepareFlight(Flight& f, const Unit& from, const Unit& to, QString& whyNot) {
    const ObserveOptions& o = observationState().options;
    // The flight covers the two units' distance (not whatever profile was
    // computed last).
    const double length_m = GroundDistance_m(from.lon, from.lat, to.lon, to.lat);
    f.frames = FlightFrameCount(o.FlightFramesPerSecond, length_m, o.FlightSpeed);
    if (f.frames <= 0) {
        whyNot = noFrameReason(o, length_m);
        return false;
    }
    // A flight counted at 20000 frames is drawn as 9999, and the caller divides the way by this
    // number, so the frames still cover the whole path.
    f.drawn = int(std::min<std::int64_t>(f.frames, kMostFlightFrames));
    f.folder = FramesFolder();
    QDir dir(f.folder);
    if (!dir.exists() && !QDir().mkpath(f.folder)) {
        ShowMessage(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(f.folder)),
                    MsgStyle::Exclamation);
        whyNot = QStringLiteral("No flight: the frames folder cannot be made.");
        return false;
    }
    const QStringList old = dir.entryList({QStringLiteral("flig*.bmp")}, QDir::Files | QDir::CaseSensitive);
    if (!old.isEmpty()) {
        if (ShowMessage(QStringLiteral("Overwrite ") + QStringLiteral("flig") + QStringLiteral(" BMP files ?"),
                        MsgStyle::YesNo | MsgStyle::Question) != MsgResult::Yes)
            return false;
        // The removal covers all old frames, not just those about to be written over, so that a
        // shorter flight does not leave higher-numbered frames of a longer one behind.
        for (const QString& name : old) dir.remove(name);
    }
    return true;
}

} // namespace

QString FramesFolder() { return platform::ProgramFolder() + QStringLiteral("/frames"); }

QPointer<QWidget>& flightCaptionWindow() {
    // The QPointer turns null by itself when the window is destroyed, so a flight still running
    // just stops setting captions.
    static QPointer<QWidget> w;
    return w;
}

PictureBox* DrawObservationView(PictureBox* box, std::int16_t net, std::int16_t observer, std::int16_t targetUnit,
                                float fieldOfView_deg, bool stereo, std::int16_t framesAsked) {
    PictureBox* drawnInto = nullptr;
    QString whyNot;   // a reason to show instead of the end of the task
    // Every return below goes through here. The reason is set after EndTask so that it is the last
    // text this function writes to the status line, and drawnInto is read at the time of the call,
    // so it is null until a first view is complete.
    auto commonEnd = [&] {
        EndTask();
        overlays::DrawUnits(0, 1);
        if (!whyNot.isEmpty()) SetStatusText(whyNot);
        return drawnInto;
    };
    Unit from, to;
    if (observer == targetUnit || !unitAt(observer, from) || !unitAt(targetUnit, to)) return commonEnd();
    if (!pictures::FindSource2DPicture()) return commonEnd();
    frmPic* source = pictures::state().CurrentPicture.data();
    if (!source) return commonEnd();
    float ox = 0, oy = 0, tx = 0, ty = 0;
    const bool observerIn = GeoToPicture(*source, from.lon, from.lat, ox, oy);
    const bool targetIn = GeoToPicture(*source, to.lon, to.lat, tx, ty);
    if (!observerIn || !targetIn) return commonEnd();

    frmPic* window = nullptr;
    if (observationState().ObserveLargeWindow) {
        window = newViewWindow(from, to);
        if (!window) return commonEnd();
        box = window->Picture1;
    }
    if (!box) return commonEnd();

    const ProgramSettings& settings = programSettings();
    // Without a net (net below 1) the default heights of the link settings serve; the next step
    // turns both heights into elevations above sea level.
    float hO = net >= 1 ? network::UnitAntennaHeight(net, observer) : settings.link.Def_h1_m;
    float hT = net >= 1 ? network::UnitAntennaHeight(net, targetUnit) : settings.link.Def_h2_m;
    hO = AntennaElevation(hO, from.ground_m, FixElevThreshold());
    hT = AntennaElevation(hT, to.ground_m, FixElevThreshold());

    terrain::MapState& map = terrain::state();
    const double a = radiolink::AzimuthFromXY(double(tx) - ox, double(ty) - oy);
    // Each eye stands half the eye distance to its side of the observer, so
    // that the two are EyeDistance apart (grid cells: one source pixel each).
    const double halfEye_cells = 0.5 * observationState().options.EyeDistance * (map.elevationGrid.rows() - 1) /
                                 std::max(1.0, double(map.mapHeader.size) * 1000.0);

    Flight flight;
    // Asked before BeginTask and before any picture is cleared, so a No to overwriting leaves the
    // pictures as they were.
    if (framesAsked > 0 && !prepareFlight(flight, from, to, whyNot)) return commonEnd();
    // The first frame stands at the observer and the last one step short of the target: with 60
    // frames, frame 60 is 59/60 of the way. The eye's elevation follows a straight line between
    // both antennas.
    const double dx = (double(tx) - ox) / flight.drawn, dy = (double(ty) - oy) / flight.drawn;
    const double dh = (double(hT) - hO) / flight.drawn;

    BeginTask(Task::DrawObservation);
    LetWindowsCatchUp();
    // Cleared before its pixels are read below, so that what Cls takes off does not show up in the
    // view; commonEnd draws the units again.
    source->Picture1->Cls();
    box->setAutoSize(false);
    box->clearPicture();

    PixelArray sourcePixels, targetPixels;
    // RenderObservation wants the source bottom row first and the target top row first, hence the
    // different last argument. Both arrays are read once and serve every frame.
    if (!pictures::PictureToPixels(source->Picture1, sourcePixels, true) ||
        !pictures::PictureToPixels(box, targetPixels, false))
        return commonEnd();

    ViewRequest view;
    view.mapSize_km = map.mapHeader.size;
    view.fieldOfView_deg = fieldOfView_deg;
    view.tx = tx, view.ty = ty, view.tElev_m = hT;
    double eyeX = ox, eyeY = oy, eyeH = hO;
    for (int i = 1; i <= flight.drawn; ++i) {
        taskState().TilesDone = 0;
        const int cx = int(std::nearbyint(box->ScaleWidth() / 2.0));
        const int cy = int(std::nearbyint(box->ScaleHeight() / 2.0));
        view.oElev_m = float(eyeH);
        std::int32_t r = 0;
        QString error;
        if (!stereo) {
            taskState().ProgressTotal = float(box->ScaleWidth());
            view.ox = float(eyeX), view.oy = float(eyeY), view.colours = NormalViewColours();
            const auto row = RenderObservation(map.elevationGrid.raw(terrain::RawCellReaders::Key()), sourcePixels, targetPixels, view, &error);
            if (!row) return commonEnd();
            r = *row;
            std::int32_t copy = 0;
            pictures::PixelsToPicture(box, targetPixels, copy);
        } else {
            // Two pictures make up one stereo view, so the total is doubled and TilesDone goes to
            // 1 between them.
            taskState().ProgressTotal = float(2 * box->ScaleWidth());
            // With 20 m between the eyes, 1201 grid rows and a 60 km map, halfEye_cells is 10 *
            // 1200 / 60000 = 0.2; the right eye below takes the opposite shift.
            view.ox = float(eyeX + halfEye_cells * std::sin(a));
            view.oy = float(eyeY - halfEye_cells * std::cos(a));
            view.colours = LeftEyeColours();
            const auto r1 = RenderObservation(map.elevationGrid.raw(terrain::RawCellReaders::Key()), sourcePixels, targetPixels, view, &error);
            // A stop between the eyes leaves before the stereo view is complete; on the first
            // frame the caller then gets null.
            if (!r1 || StopAsked()) return commonEnd();
            std::int32_t copy = 0;
            pictures::PixelsToPicture(box, targetPixels, copy);
            taskState().TilesDone = 1;
            view.ox = float(eyeX - halfEye_cells * std::sin(a));
            view.oy = float(eyeY + halfEye_cells * std::cos(a));
            view.colours = RightEyeColours();
            const auto r2 = RenderObservation(map.elevationGrid.raw(terrain::RawCellReaders::Key()), sourcePixels, targetPixels, view, &error);
            if (!r2) return commonEnd();
            // SrcPaint ORs the right eye's picture over the left one already in the box: (200, 0,
            // 0) and (0, 200, 200) become (200, 200, 200). A plain copy would wipe out the left
            // eye.
            std::int32_t orOp = pictures::RasterOp::SrcPaint;
            pictures::PixelsToPicture(box, targetPixels, orOp);
            // Rows count from the top, so the marker is left out as soon as either eye's row lies
            // above the centre.
            r = std::min(*r1, *r2);
        }
        box->update();
        drawnInto = box;
        // In a 320 x 200 box cy is 100: row 130 gets the marker, row 60 does not.
        if (r >= cy) drawMarker(box, cx, cy, r);
        LetWindowsCatchUp();
        // A stop here keeps the view on show but saves no frame for it.
        if (StopAsked()) return commonEnd();
        if (flight.frames > 0) {
            const QString name = FlightFrameName(i);
            if (QWidget* w = flightCaptionWindow().data())
                w->setWindowTitle(QStringLiteral("%1 (%2/%3)").arg(ArgText(name), ArgText(i), ArgText(flight.drawn)));
            QString writeError;
            const QString path = flight.folder + QLatin1Char('/') + name;
            if (!pictures::WriteBmp24(box->image(), path, &writeError)) {
                ShowMessage(writeError.isEmpty() ? QStringLiteral("Cannot write %1").arg(path) : writeError,
                            MsgStyle::Exclamation);
                return commonEnd();
            }
            eyeX += dx, eyeY += dy, eyeH += dh;
        }
    }
    // A stopped view and a box passed in by the caller are not made persistent here.
    if (window && TaskGoesOn()) pictures::MakePicturePersistent(box);
    return commonEnd();
}

} // namespace views
