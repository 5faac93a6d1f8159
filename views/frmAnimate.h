#pragma once
// frmAnimate: the animation window. It shows the frames of a flight while
// they are made (CreateFlight) and plays them back from the frames folder
// (PlayFlight) with a position bar and a Pause/Play button. The playback
// plays, is paused or has ended (any key, closing the window, the Stop
// command, or a command that begins a task): FlightPlays, FlightPaused.
//
// The frames follow each other from a timer of the window in the program's
// main loop: no loop of its own runs beneath the program while the window
// is open, playing or paused.
#include "core/CommandsWait.h"

#include <QDialog>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

class PictureBox;
class QPushButton;
class QScrollBar;

class frmAnimate : public QDialog {
    Q_OBJECT
public:
    explicit frmAnimate(QWidget* owner = nullptr);
    ~frmAnimate() override;
    // The one animation window, created on first use, owned by `owner` (by
    // default the main window).
    static frmAnimate* instance(QWidget* owner = nullptr);
    static frmAnimate* current();

    PictureBox* Picture1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QPushButton* Command1 = nullptr;

    // Pause/Play. Play on a flight that stopped (a key, a command that ran a
    // task of its own) plays on from the bar's frame.
    void Command1_Click();
    // A playback runs its frames in this window now (playing or paused).
    bool playbackRunning() const { return m_playback.has_value(); }

    // Opens a playback from the bar's frame at `rate` frames per second
    // (0.1 .. 10); returns at once, the frames follow from the timer.
    void startPlayback(double rate);
    // Tests: called after every frame step of the playback (a frame shown
    // or a pause), from the window's timer.
    void setFrameWatch(std::function<void()> watch) { m_frameWatch = std::move(watch); }
    // Tests: the timer the frames follow (its interval is the frame rate's).
    QTimer& frameTimer() { return m_frameTimer; }

    // Puts the hidden window where it opens: where its frame was when it
    // was last closed, else with its frame centred over its owner (the
    // window the user works in when it has none). Both flights call it
    // before they show the window.
    void placeForShowing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One frame step: shows the bar's frame, pauses on one that cannot be
    // shown, moves the bar on while playing.
    void showFrameStep();
    // The task control changed the playback's state (Pause, Play, Stop, a
    // task begun): the caption and the timer follow.
    void followFlightState();
    // The bar moved: while paused, its frame shows at once.
    void barMoved();
    void endPlayback();

    // The corner of the window's frame when it was last closed.
    std::optional<QPoint> m_keptFrameCorner;
    std::optional<FlightPlaybackHoldsTaskCode> m_playback;
    QTimer m_frameTimer;
    bool m_stepping = false;   // the bar is moved by the playback itself
    // The frames per second of the last playback, for Play after a stop.
    double m_rate = 3;
    std::function<void()> m_frameWatch;
};

namespace views {

// Writes the frames of a flight from the observer toward the target in the
// animation window (DrawObservationView with a flight asked for).
void CreateFlight(float fieldOfView_deg, std::int16_t observer, std::int16_t target, std::int16_t net, bool stereo);

// Opens the frames folder's flig0001.bmp, flig0002.bmp, ... in the
// animation window at `rate` frames per second (0.1 .. 10) and returns: the
// window plays them on by itself until the playback ends. It pauses at the
// first missing frame (the bar's maximum becomes its number) and at a frame
// that cannot be read, whose file name and reason the window's caption then
// shows.
void PlayFlight(double rate);

} // namespace views
