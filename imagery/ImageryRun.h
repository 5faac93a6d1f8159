#pragma once
// What the imagery sources that fetch their own tiles, cells or sheets share
// around their loops: which windows they serve, how the window is readied,
// and what the status line says when nothing could be drawn.
#include <QString>

#include <cstdint>

class frmPic;

namespace imagery {

// A north-up or calibrated picture window: an uncalibrated picture has no
// positions to place imagery by, views and paths are no maps.
bool TakesImagery(const frmPic* window);

// The window becomes the current picture, its box is disabled and its cursor
// lines and selection hidden for the run.
void ReadyPictureForImagery(frmPic* window);

// Counts what a run drew and why pieces were refused, so that a run that
// drew nothing because the service would not serve it can say so.
class ImageryOutcome {
public:
    void drew() { ++m_drawn; }
    void refused(const QString& why) {
        if (!why.isEmpty()) m_reason = why;
        m_refused = true;
    }
    bool drewNothingAfterRefusal() const { return m_drawn == 0 && m_refused; }
    // Nothing reached the picture: a run like that has nothing to keep.
    bool drewNothing() const { return m_drawn == 0; }
    // Called after EndTask: replaces "Completed." with "<label>: nothing
    // drawn - <reason>" when the run drew nothing because of a refusal.
    void report(const QString& label) const;
    // Called after EndTask for a run that a failed download ended before its
    // last piece: replaces "Completed." with "<label>: cut short at tile
    // <reached> of <total> (<drawn> drawn) - <reason>" (or the words of report
    // when nothing was drawn).
    void reportCutShort(const QString& label, std::int64_t reached, std::int64_t total) const;

private:
    int m_drawn = 0;
    bool m_refused = false;
    QString m_reason;
};

} // namespace imagery
