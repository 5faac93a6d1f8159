#include "views/frmAnimate.h"

#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/InFrontAfterRestore.h"
#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureBox.h"
#include "platform/OpenForReading.h"
#include "views/Observation.h"
#include "views/ObservationView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarHeight_px = 17;
constexpr int kButtonWidth_px = 60;
constexpr int kBarStartMaximum = 100, kBarLargeChange = 10;

QPointer<frmAnimate>& theWindow() {
    static QPointer<frmAnimate> w;
    return w;
}

QString animationCaption() { return QStringLiteral("Animation"); }

// Reads a frame: "" when good, else the reason.
QString readFrame(const QString& path, QImage& image) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty())
        return file.exists() ? refused : QStringLiteral("missing");
    return views::ReadFlightFrame(file.readAll(), image);
}

} // namespace

frmAnimate::frmAnimate(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAnimate"));
    setWindowTitle(animationCaption());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    Picture1 = new PictureBox(this);
    Picture1->setPictureSize(views::kFrameWidth_px, views::kFrameHeight_px);
    Picture1->setGeometry(0, 0, views::kFrameWidth_px, views::kFrameHeight_px);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    Command1 = new QPushButton(QStringLiteral("Pause"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    TranslateForm(this);
    // The inner area fits the picture, with the bar and the button below it.
    // The bar is as high as the button's caption needs at the font in use
    // (its height in pixels was drawn for a smaller font), with a pixel of
    // button frame above and below.
    const int barTop = views::kFrameHeight_px + 1;
    const QRect caption = Command1->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop,
                                                               Command1->text());
    const int barHeight_px = std::max(kBarHeight_px, caption.height() + 2);
    setFixedSize(views::kFrameWidth_px, views::kFrameHeight_px + barHeight_px + 2);
    Command1->setGeometry(views::kFrameWidth_px - kButtonWidth_px, barTop, kButtonWidth_px, barHeight_px);
    HScroll1->setGeometry(0, barTop, views::kFrameWidth_px - kButtonWidth_px - 1, barHeight_px);
    HScroll1->setRange(1, kBarStartMaximum);
    HScroll1->setPageStep(kBarLargeChange);
    connect(Command1, &QPushButton::clicked, this, &frmAnimate::Command1_Click);
    // The frames follow each other from this timer in the program's main
    // loop; it runs only while the playback plays.
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &frmAnimate::showFrameStep);
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmAnimate::barMoved);
    SetFlightStateListener([self = QPointer<frmAnimate>(this)] {
        if (self) self->followFlightState();
    });
    setFocusPolicy(Qt::StrongFocus);
    // The window sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(HScroll1), static_cast<QWidget*>(Command1)})
        w->installEventFilter(this);
    // The flight is watched over the main window: restored after a
    // minimise, the main window does not cover it, nor take its keys.
    KeepInFrontAfterRestore(this);
}

frmAnimate::~frmAnimate() {
    // The playback ends with the window.
    m_frameTimer.stop();
    m_playback.reset();
}

bool frmAnimate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

frmAnimate* frmAnimate::instance(QWidget* owner) {
    // Owned by the main window without another owner: it stands over it
    // and is minimised and restored with it.
    if (!theWindow()) theWindow() = new frmAnimate(owner ? owner : pictures::MainWindowWidget());
    return theWindow().data();
}

frmAnimate* frmAnimate::current() { return theWindow().data(); }

void frmAnimate::Command1_Click() {
    if (m_playback && FlightPlays()) {
        Command1->setText(QStringLiteral("Play"));
        PauseFlight();
        return;
    }
    Command1->setText(QStringLiteral("Pause"));
    if (HScroll1->value() == HScroll1->maximum()) {
        m_stepping = true;
        HScroll1->setValue(1);
        m_stepping = false;
    }
    if (m_playback && FlightPaused()) {
        PlayFlightOn();
        showFrameStep();
        return;
    }
    // The playback had stopped (a key, or a command that ran a task of its
    // own and ended it): Play starts it again from the bar's frame.
    if (isVisible()) startPlayback(m_rate);
}

void frmAnimate::startPlayback(double rate) {
    // A task holds the task code: a playback would take it over.
    if (RefusedWhileBusy()) {
        Command1->setText(QStringLiteral("Play"));
        return;
    }
    m_rate = rate;
    m_frameTimer.setInterval(int(std::lround(views::FlightInterval_s(rate) * 1000)));
    if (m_playback) PlayFlightOn();
    else m_playback.emplace();   // playing
    followFlightState();
    showFrameStep();
}

void frmAnimate::followFlightState() {
    if (!m_playback) return;
    if (!FlightOpen()) {
        endPlayback();
        return;
    }
    if (FlightPlays()) {
        Command1->setText(QStringLiteral("Pause"));
        if (!m_frameTimer.isActive()) m_frameTimer.start();
    } else {
        Command1->setText(QStringLiteral("Play"));
        m_frameTimer.stop();
    }
}

void frmAnimate::endPlayback() {
    m_frameTimer.stop();
    m_playback.reset();
    Command1->setText(QStringLiteral("Play"));
    if (m_frameWatch) m_frameWatch();
}

void frmAnimate::barMoved() {
    // Moving the bar while paused shows its frame at once, and stays paused.
    if (m_stepping || !m_playback || !FlightPaused()) return;
    showFrameStep();
}

void frmAnimate::showFrameStep() {
    using namespace views;
    if (!m_playback) return;
    if (!FlightOpen()) {
        endPlayback();
        return;
    }
    const int frame = HScroll1->value();
    const QString path = FramesFolder() + QLatin1Char('/') + FlightFrameName(frame);
    QImage image;
    const QString problem = readFrame(path, image);
    m_stepping = true;
    if (problem.isEmpty()) {
        Picture1->setPicture(image);
    } else {
        PauseFlight();
        HScroll1->setMaximum(frame);
        Command1->setText(QStringLiteral("Play"));
        // A frame that exists but cannot be shown is named; the end of the
        // flight (the first missing frame) is not.
        if (QFileInfo::exists(path))
            setWindowTitle(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem));
    }
    if (FlightPlays()) {
        if (HScroll1->value() == HScroll1->maximum()) HScroll1->setMaximum(HScroll1->maximum() + 1);
        HScroll1->setValue(std::min(HScroll1->maximum(), HScroll1->value() + 1));
    }
    m_stepping = false;
    if (m_frameWatch) m_frameWatch();
}

void frmAnimate::keyPressEvent(QKeyEvent* event) {
    // Any key stops a playback or a flight being made; Escape also closes.
    StopTask();
    if (event->key() == Qt::Key_Escape) close();
    event->accept();
}

void frmAnimate::closeEvent(QCloseEvent* event) {
    StopTask();
    // The window is only hidden: it opens again where its frame stands now
    // (the client corner Qt keeps would put it lower by the title bar
    // under some managers at every opening).
    if (isVisible()) m_keptFrameCorner = OuterFrameOf(this).topLeft();
    QDialog::closeEvent(event);
}

void frmAnimate::placeForShowing() {
    if (isVisible()) return;
    if (m_keptFrameCorner) {
        MoveFrameTo(this, *m_keptFrameCorner);
        return;
    }
    const QWidget* over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QRect room;
    if (over && over != this && over->isVisible()) room = OuterFrameOf(over);
    else if (const QScreen* s = screen()) room = s->availableGeometry();
    if (room.isEmpty()) return;
    const QSize whole = size().grownBy(ExpectedFrameMargins(this));
    MoveFrameTo(this, room.center() - QPoint(whole.width() / 2, whole.height() / 2));
}

namespace views {

void CreateFlight(float fieldOfView_deg, std::int16_t observer, std::int16_t target, std::int16_t net, bool stereo) {
    frmAnimate* w = frmAnimate::instance();
    w->placeForShowing();
    w->show();
    w->Command1->setEnabled(false);
    w->HScroll1->setEnabled(false);
    observationState().ObserveLargeWindow = false;
    const QString caption = w->windowTitle();
    const QString button = w->Command1->text();
    w->Command1->setText(QString());
    flightCaptionWindow() = w;
    DrawObservationView(w->Picture1, net, observer, target, fieldOfView_deg, stereo, 100);
    flightCaptionWindow() = nullptr;
    if (frmAnimate* still = frmAnimate::current(); still && still->isVisible()) {
        still->Command1->setEnabled(true);
        still->HScroll1->setEnabled(true);
        still->setWindowTitle(caption);
        still->Command1->setText(button);
    }
}

void PlayFlight(double rate) {
    frmAnimate* w = frmAnimate::instance();
    // View > Flight again plays the flight again from its first frame.
    if (w->playbackRunning()) StopFlight();
    w->setWindowTitle(animationCaption());
    w->HScroll1->setRange(1, kBarStartMaximum);
    w->HScroll1->setValue(1);
    w->HScroll1->setPageStep(kBarLargeChange);
    w->HScroll1->setSingleStep(1);
    w->HScroll1->setEnabled(true);
    w->Command1->setEnabled(true);
    w->Command1->show();
    w->HScroll1->show();
    w->placeForShowing();
    w->show();
    // An animation window already open (behind the main window, after a
    // click there) comes to the front: the user sees the flight start.
    w->raise();
    w->activateWindow();
    w->startPlayback(rate);
}

} // namespace views
