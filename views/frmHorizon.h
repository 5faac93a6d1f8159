#pragma once
// The visual horizon window: computes the horizon around the observer (a
// unit or the cursor), plots it against azimuth next to the theoretical
// sea-level horizon, reads out the azimuth under a click or the arrow keys,
// copies the plot and exports the table.
#include "views/VisualHorizon.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace views {

// The plot's picture box: the plot image and the red dotted cursor line
// (Line1) over it.
class HorizonPlotBox : public QWidget {
    Q_OBJECT
public:
    explicit HorizonPlotBox(QWidget* parent);
    QImage& image() { return m_image; }
    void clear();
    // The cursor line at x, or hidden for a negative x.
    void setLineX(int x);
    int lineX() const { return m_lineX; }

signals:
    void pressedAt(int x);
    void arrowKey(int step);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QImage m_image;
    int m_lineX = -1;
};

} // namespace views

class frmHorizon : public QDialog {
    Q_OBJECT
public:
    explicit frmHorizon(QWidget* owner = nullptr);

    QComboBox* Combo1 = nullptr;
    QLabel* Label3 = nullptr;      // observer's ground elevation
    QLineEdit* Text1 = nullptr;    // sensor height
    QCheckBox* Check1 = nullptr;   // automatic scale
    QLineEdit* Text2 = nullptr;    // manual minimum
    QLineEdit* Text3 = nullptr;    // manual maximum
    QLineEdit* Text4 = nullptr;    // target height
    QPushButton* Command1 = nullptr;   // Draw
    QPushButton* Command2 = nullptr;   // Copy
    QPushButton* Command3 = nullptr;   // Export
    views::HorizonPlotBox* Picture1 = nullptr;
    QLabel* Label5 = nullptr;      // read-out

    // The x pixel of azimuth 0: 84 while a plot is shown, 0 without one.
    int PlotOriginX = 0;

    void DrawVisualHorizon();
    void ShowHorizonAzimuth(int x);
    void CopyVisualHorizon();
    // Writes the table to `path` and shows it; "" asks for the file.
    void ExportVisualHorizon(const QString& path = QString());

    const std::optional<views::VisualHorizon>& horizon() const { return m_horizon; }
    const views::HorizonObserver& drawnObserver() const { return m_observer; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;

private:
    void saveAngles();   // AngleMin and AngleMax, once
    void showObserverElevation();
    bool observerIsUnit() const;

    std::optional<views::VisualHorizon> m_horizon;
    views::HorizonObserver m_observer;
    int m_observerUnit = 0;   // the unit drawn from, 0 for the cursor
    bool m_busy = false;
    bool m_settingsWritten = false;
};

// Tools > Visual Horizon.
void OpenVisualHorizon(QWidget* owner);
