#pragma once
// The status bar at the bottom of the main window (Picture2), four panels:
//   0  the GPS, Tx and Rx lights (double-click opens their options),
//   1  the progress of a running task ("45%" and a bar) or, when idle, the
//      cursor read-out; "Ready" after a task,
//   2  the status text,
//   3  the size grip, shown only while the window is neither maximised nor
//      minimised.
// The panel widths follow the window width (see layOut).
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <array>

namespace mainwindow {

class StatusLamp;
class ProgressShape;
class SizeGrip;

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Places the panels for a main window of this outer width.
    void layOut(double windowWidth_twips, bool windowStateNormal);

    // The outer width of a main window whose status bar shows `readout`
    // whole in its read-out panel, in the panel's font.
    double windowWidthShowing_twips(const QString& readout) const;

    // Label1: the percentage, "Ready", or the cursor read-out.
    void setProgressLabel(const QString& text);
    QString progressLabel() const;
    // The bar at 1..100 %; 0 hides it (the label keeps its text).
    void setProgressPercent(int percent);
    int progressPercent() const;
    bool progressVisible() const;
    // Label2.
    void setStatusText(const QString& text);
    QString statusText() const;

    QWidget* sizeGrip() const;
    QRect panelGeometry(int panel) const;
    QWidget* lightWidget(int light) const;

signals:
    void lightDoubleClicked(int light);   // Label3(index) double-click

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLight(int light);

    std::array<QFrame*, 3> m_panels{};
    std::array<QLabel*, 3> m_lightCaptions{};
    std::array<StatusLamp*, 3> m_lamps{};
    QLabel* m_progressLabel = nullptr;    // Label1
    ProgressShape* m_progress = nullptr;  // Shape1(0) inside Shape1(1)
    QLabel* m_statusLabel = nullptr;      // Label2
    SizeGrip* m_grip = nullptr;           // Picture3(3)
    QString m_progressText;
    QString m_statusText;
    // The last layout's window width (0 before the first) and state, for
    // placing the panels again when a light appears or goes.
    double m_laidOutWidth_twips = 0;
    bool m_laidOutNormal = true;
};

} // namespace mainwindow
