#pragma once
// The splash window shown while the main program starts. Its first timer tick
// runs the language set-up (through TranslateForm) before any setting is
// read, then shows the product texts; later ticks add a progress dot and
// mirror the status text of the start-up. Space pauses and resumes the
// start-up while it counts as a running task.
//
// Its object name is "frmSplash": the message box closes it by that name and
// deletes it, so whoever shows it keeps it in a QPointer.
#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // The first tick's time on platform::MonotonicSeconds (never 0); 0 before it.
    double firstTickTime() const { return m_firstTickTime; }

    QTimer* Timer1 = nullptr;
    QLabel* picLogo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* Label1 = nullptr;   // status text
    QLabel* Label2 = nullptr;   // progress dots

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void tick();
    void firstTick();

    double m_firstTickTime = 0;
    bool m_ticked = false;
};

// The product line of the splash and its version line ("Version 1.0.0").
QString SplashProductLine();
QString VersionLine();
