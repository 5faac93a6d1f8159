#include "views/frmAnimate.h"

#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/InFrontAfterRestore.h"
#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureBox.h"
#include "platform/MachineInfo.h"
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

namespace {

constexpr int kBarHeight_px = 17;
constexpr int kButtonWidth_px = 60;
constexpr int kBarStartMaximum = 100, kBarLargeChange = 10;
constexpr int kPausedPollSlice_ms = 20;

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
    setFocusPolicy(Qt::StrongFocus);
    // The window sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(HScroll1), static_cast<QWidget*>(Command1)})
        w->installEventFilter(this);
    // The flight is watched over the main window: restored after a
    // minimise, the main window does not cover it, nor take its keys.
    KeepInFrontAfterRestore(this);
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

void PlayFramesInWindow(frmAnimate* w, double rate, const std::function<void(double)>& waitFn);

void frmAnimate::Command1_Click() {
    if (m_playbackRunning && FlightPlays()) {
        Command1->setText(QStringLiteral("Play"));
        PauseFlight();
        return;
    }
    Command1->setText(QStringLiteral("Pause"));
    if (HScroll1->value() == HScroll1->maximum()) HScroll1->setValue(1);
    if (m_playbackRunning) {
        PlayFlightOn();
        return;
    }
    // The playback had stopped (a key, or a command that ran a task of its
    // own and ended it): Play starts it again from the bar's frame, once
    // this click has returned. It once only set the play state, with no
    // playback left to follow it, and the picture froze.
    const QPointer<frmAnimate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && !self->m_playbackRunning && !FlightOpen())
            PlayFramesInWindow(self, self->m_rate, {});
    });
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

void PlayFlight(double rate, const std::function<void(double)>& waitFn) {
    frmAnimate* w = frmAnimate::instance();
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
    PlayFramesInWindow(w, rate, waitFn);
}

} // namespace views

// The playback loop: from the bar's frame on, until the playback ends or
// the window goes. Then the button offers Play again.
void PlayFramesInWindow(frmAnimate* w, double rate, const std::function<void(double)>& waitFn) {
    using namespace views;
    const double interval_s = FlightInterval_s(rate);
    auto wait = waitFn ? waitFn : [](double s) { WaitSeconds(s); };
    const QPointer<frmAnimate> window(w);
    w->m_rate = rate;
    w->m_playbackRunning = true;
    // Playback is no task: the main window's commands go on meanwhile.
    const FlightPlaybackHoldsTaskCode notATask;
    w->Command1->setText(QStringLiteral("Pause"));
    while (FlightOpen()) {
        // The next frame is due one interval from now, on the monotonic clock
        // (the time of day would hang at midnight).
        const double due_s = platform::MonotonicSeconds() + interval_s;
        const int pos = w->HScroll1->value();
        while (FlightPaused() && frmAnimate::current() && w->HScroll1->value() == pos)
            wait(kPausedPollSlice_ms / 1000.0);
        if (!frmAnimate::current()) break;
        if (!FlightOpen()) break;
        const int frame = w->HScroll1->value();
        const QString path = FramesFolder() + QLatin1Char('/') + FlightFrameName(frame);
        QImage image;
        const QString problem = readFrame(path, image);
        if (problem.isEmpty()) {
            w->Picture1->setPicture(image);
        } else {
            PauseFlight();
            w->HScroll1->setMaximum(frame);
            w->Command1->setText(QStringLiteral("Play"));
            // A frame that exists but cannot be shown is named; the end of
            // the flight (the first missing frame) is not.
            if (QFileInfo::exists(path))
                w->setWindowTitle(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem));
        }
        if (FlightPlays()) {
            if (w->HScroll1->value() == w->HScroll1->maximum()) w->HScroll1->setMaximum(w->HScroll1->maximum() + 1);
            w->HScroll1->setValue(std::min(w->HScroll1->maximum(), w->HScroll1->value() + 1));
        }
        LetWindowsCatchUp();
        const double left_s = due_s - platform::MonotonicSeconds();
        if (FlightPlays() && left_s > 0) wait(left_s);
        if (!frmAnimate::current()) break;
    }
    if (window) {
        window->m_playbackRunning = false;
        window->Command1->setText(QStringLiteral("Play"));
    }
}
