#pragma once
// frmAnimate: the animation window. It shows the frames of a flight while
// they are made (CreateFlight) and plays them back from the frames folder
// (PlayFlight) with a position bar and a Pause/Play button. The playback
// plays, is paused or has ended (any key, closing the window, the Stop
// command, or a command that begins a task): FlightPlays, FlightPaused.
#include <QDialog>
#include <QPoint>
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
    bool playbackRunning() const { return m_playbackRunning; }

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
    // The corner of the window's frame when it was last closed.
    std::optional<QPoint> m_keptFrameCorner;
    bool m_playbackRunning = false;
    // The frames per second of the last playback, for Play after a stop.
    double m_rate = 3;
    friend void PlayFramesInWindow(frmAnimate* w, double rate, const std::function<void(double)>& wait);
};

namespace views {

// Writes the frames of a flight from the observer toward the target in the
// animation window (DrawObservationView with a flight asked for).
void CreateFlight(float fieldOfView_deg, std::int16_t observer, std::int16_t target, std::int16_t net, bool stereo);

// Plays the frames folder's flig0001.bmp, flig0002.bmp, ... at `rate` frames
// per second (0.1 .. 10) until the playback ends. Pauses at the first
// missing frame (the bar's maximum becomes its number) and at a frame that
// cannot be read, whose file name and reason the window's caption then
// shows. wait: how the time between frames passes (the monotonic clock,
// window events processed); tests pass their own.
void PlayFlight(double rate, const std::function<void(double seconds)>& wait = {});

} // namespace views
