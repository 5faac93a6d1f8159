/*
 * Draws the main window's bottom bar: the live-link lights, a readout with a progress bar, a
 * status text and a size grip. layOut takes the window width in twips and places the panels and
 * their labels by hand, while the lights sit in a box layout whose size hint sets the least width
 * of their panel. Texts are kept whole in members and shortened again whenever a text or the
 * layout changes, so a wider window brings back what was cut. StatusLights holds the state of the
 * lights; its changed signal leads to refreshLight, which may run layOut again with the width and
 * window state remembered from the last call.
 */
#include "mainwindow/StatusBar.h"

#include "core/ReadableText.h"
#include "core/ValueHelpers.h"
#include "mainwindow/StatusLights.h"
#include "mainwindow/WindowPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace mainwindow {

namespace {

// Sizes of the bar in twips.
inline constexpr double kBarHeight_twips = 300;
inline constexpr double kLightsPanelWidth_twips = 1550;
inline constexpr double kGripSize_twips = 240;
inline constexpr double kRightMargin_twips = 140;
inline constexpr double kMinPanelWidth_twips = 1000;
inline constexpr double kProgressLeft_twips = 480;     // the bar's place in its panel
inline constexpr double kProgressRightGap_twips = 80;
inline constexpr double kLampWidth_twips = 135;
inline constexpr double kLampHeight_twips = 150;

inline const QColor kProgressFill(0, 0, 255);
inline const QColor kStatusTextColor(0, 96, 0);

// Indexed by light number in step with StatusLights; the constructor reads one entry for each of
// the kStatusLightCount lights, so a further light needs its caption here. The texts go through
// tr() when the labels are made.
const char* const kLightCaptions[] = {"GPS", "Tx", "Rx"};

// Leaves 2 px of the label unused; windowWidthShowing_twips reckons with the same 2 px, so change
// both together. The qMax keeps a label narrower than that from asking for a negative width.
QString elided(const QLabel* label, const QString& text, Qt::TextElideMode mode = Qt::ElideRight) {
    return label->fontMetrics().elidedText(text, mode, qMax(0, label->width() - 2));
}

// A status text too long for its panel is shortened at its end, so that
// what it says reads as a sentence cut short, never as two halves glued
// together; the whole text is in the tool-tip.
QString elidedStatus(const QLabel* label, const QString& text) { return elided(label, text, Qt::ElideRight); }

} // namespace

// One live-link light: a small filled rectangle (Shape2).
class StatusLamp : public QWidget {
public:
    explicit StatusLamp(QWidget* parent) : QWidget(parent) {
        setFixedSize(TwipsToPixelsX(kLampWidth_twips), TwipsToPixelsY(kLampHeight_twips));
    }
    void setColor(const QColor& c) {
        // StatusLights may report a light whose colour is the same as before; that costs no
        // repaint.
        if (c == m_color) return;
        m_color = c;
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_color);
        p.setPen(palette().color(QPalette::Dark));
        // drawRect's outline reaches one pixel beyond the given width and height, so the rectangle
        // is made 1 px smaller to keep the right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor m_color = kLightOff;
};

// The progress bar: its outline Shape1(1) with the filled part Shape1(0).
class ProgressShape : public QWidget {
public:
    explicit ProgressShape(QWidget* parent) : QWidget(parent) {}
    void setPercent(int percent) {
        if (percent == m_percent) return;
        m_percent = percent;
        update();
    }
    int percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect outline = rect().adjusted(0, 0, -1, -1);
        p.fillRect(rect(), palette().color(QPalette::Base));
        // Whole pixels, rounded down: 33 percent of a 200 px bar fills 66 px. The result stays
        // within the widget because setProgressPercent passes a value held to 0..100.
        const int fill = m_percent * width() / 100;
        p.fillRect(QRect(0, 0, fill, height()), kProgressFill);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(outline);
    }

private:
    int m_percent = 0;
};

// The size grip (Picture3(3)): dragging it resizes the main window.
class SizeGrip : public QWidget {
public:
    explicit SizeGrip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sizeGrip"));
        setCursor(Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const int w = width(), h = height();
        // Diagonals from the right edge to the bottom edge, 4 px apart, each dark line with a
        // light one just inside it. With w = 16, i runs 3, 7, 11, 15, and the first dark line goes
        // from (15, h - 4) to (12, h - 1).
        for (int i = 3; i < w; i += 4) {
            p.setPen(dark);
            p.drawLine(w - 1, h - i - 1, w - i - 1, h - 1);
            p.setPen(light);
            p.drawLine(w - 1, h - i, w - i, h - 1);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Global coordinates, because the grip itself moves with the window's corner during the
        // drag and a position relative to it would shift under the pointer.
        m_start = e->globalPosition().toPoint();
        m_startSize = window()->size();
    }
    // The window follows the pointer while it is dragged; the result on
    // release is the same: grown by how far the pointer moved.
    void mouseMoveEvent(QMouseEvent* e) override { follow(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { follow(e); }

private:
    void follow(QMouseEvent* e) {
        // On a release, buttons() no longer contains the button let go, so the event type is
        // tested as well; otherwise the final position would be lost.
        if (!(e->buttons() & Qt::LeftButton) && e->type() != QEvent::MouseButtonRelease) return;
        QWidget* w = window();
        // A maximised, minimised or full-screen window keeps its size.
        if (w->windowState() != Qt::WindowNoState) return;
        const QPoint moved = e->globalPosition().toPoint() - m_start;
        // Measured from the press and not from the previous move, so rounding or a refused size
        // does not add up. Pressed at (500, 400) on an 800 x 600 window, a pointer at (530, 390)
        // gives 830 x 590.
        w->resize(m_startSize + QSize(moved.x(), moved.y()));
    }
    QPoint m_start;
    QSize m_startSize;
};

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture2"));
    // Ignored across: the bar's own size hint must not hold the window to a minimum width. The
    // height is fixed at the end of the constructor.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QFrame(this);
        m_panels[i]->setObjectName(QStringLiteral("Picture3(%1)").arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }

    auto* lights = new QHBoxLayout(m_panels[0]);
    lights->setContentsMargins(4, 0, 4, 0);
    lights->setSpacing(3);
    for (int i = 0; i < kStatusLightCount; ++i) {
        m_lightCaptions[i] = new QLabel(tr(kLightCaptions[i]), m_panels[0]);
        m_lightCaptions[i]->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        m_lamps[i] = new StatusLamp(m_panels[0]);
        m_lamps[i]->setObjectName(QStringLiteral("Shape2(%1)").arg(i));
        m_lightCaptions[i]->installEventFilter(this);
        m_lamps[i]->installEventFilter(this);
        lights->addWidget(m_lightCaptions[i]);
        lights->addWidget(m_lamps[i]);
        if (i < kStatusLightCount - 1) lights->addSpacing(5);
        // Needs the lamp and the caption of this light to exist already, as it sets both.
        refreshLight(i);
    }
    lights->addStretch();
    connect(&StatusLights::instance(), &StatusLights::changed, this, &StatusBar::refreshLight);

    m_progressLabel = new QLabel(m_panels[1]);
    m_progressLabel->setObjectName(QStringLiteral("Label1"));
    // Made after the label in the same panel, so it lies above it and covers the readout from
    // kProgressLeft_twips on while it is shown.
    m_progress = new ProgressShape(m_panels[1]);
    m_progress->setObjectName(QStringLiteral("Shape1"));
    m_progress->hide();

    m_statusLabel = new QLabel(m_panels[2]);
    m_statusLabel->setObjectName(QStringLiteral("Label2"));
    ShowTextInColour(m_statusLabel, kStatusTextColor);

    m_grip = new SizeGrip(this);
    m_grip->hide();

    setProgressLabel(tr("Ready"));
    setStatusText(QStringLiteral("-"));
    setFixedHeight(qMax(TwipsToPixelsY(kBarHeight_twips), fontMetrics().height() + 6));
}

void StatusBar::layOut(double windowWidth_twips, bool windowStateNormal) {
    // Kept for refreshLight, which lays the bar out again without a resize.
    m_laidOutWidth_twips = windowWidth_twips;
    m_laidOutNormal = windowStateNormal;
    const int h = height();
    // The lights panel is never narrower than its captions and lamps need
    // in the user's font.
    const double lights_twips =
        MaxVar(kLightsPanelWidth_twips, PixelsToTwipsX(m_panels[0]->sizeHint().width()));
    // The two text panels share equally what the lights, margin and grip leave. A 12000 twip
    // window with 1550 for the lights gives (12000 - 140 - 1550 - 240) / 2 = 5035 each. Below the
    // minimum they stay at 1000 and reach under the grip.
    const double panel_twips =
        MaxVar(kMinPanelWidth_twips, (windowWidth_twips - kRightMargin_twips - lights_twips - kGripSize_twips) / 2);
    // Each edge is converted from its running total, and widths are taken as differences of edges,
    // so rounding leaves no gap or overlap between neighbours.
    const int x1 = TwipsToPixelsX(lights_twips);
    const int x2 = TwipsToPixelsX(lights_twips + panel_twips);
    const int x3 = TwipsToPixelsX(lights_twips + 2 * panel_twips);
    m_panels[0]->setGeometry(0, 0, x1, h);
    m_panels[1]->setGeometry(x1, 0, x2 - x1, h);
    m_panels[2]->setGeometry(x2, 0, x3 - x2, h);

    const int grip = TwipsToPixelsX(kGripSize_twips);
    m_grip->setGeometry(TwipsToPixelsX(windowWidth_twips - kGripSize_twips - kRightMargin_twips), h - grip,
                        grip, grip);
    m_grip->setVisible(windowStateNormal);
    // Keeps the grip above the last panel, so it can still be grabbed where a narrow window makes
    // them overlap.
    m_grip->raise();

    const int frame = m_panels[1]->frameWidth();
    const int inner = h - 2 * frame;
    m_progressLabel->setGeometry(frame + 2, frame, m_panels[1]->width() - 2 * frame - 4, inner);
    const int barLeft = TwipsToPixelsX(kProgressLeft_twips);
    const int barWidth = qMax(0, m_panels[2]->contentsRect().width() - barLeft -
                                     TwipsToPixelsX(kProgressRightGap_twips));
    m_progress->setGeometry(barLeft, frame + 2, barWidth, qMax(2, inner - 4));
    m_statusLabel->setGeometry(frame + 2, frame, m_panels[2]->width() - 2 * frame - 4, inner);

    // The label widths have just changed, so both texts are cut afresh from their whole form.
    m_progressLabel->setText(elided(m_progressLabel, m_progressText));
    m_statusLabel->setText(elidedStatus(m_statusLabel, m_statusText));
}

double StatusBar::windowWidthShowing_twips(const QString& readout) const {
    // layOut backwards: the label is the panel less its frame and 2 px a
    // side, and shortens a text 2 px short of its width; 2 px more for the
    // rounding of twips to pixels.
    const double lights_twips =
        MaxVar(kLightsPanelWidth_twips, PixelsToTwipsX(m_panels[0]->sizeHint().width()));
    const int label_px = m_progressLabel->fontMetrics().horizontalAdvance(readout) + 2 + 2;
    const double panel_twips = PixelsToTwipsX(label_px + 2 * m_panels[1]->frameWidth() + 4);
    // Undoes the halving in layOut. At 15 twips to the pixel and a 1 px frame, a 300 px readout
    // needs a 304 px label and a 310 px panel, 4650 twips; with 1550 for the lights the window is
    // 2 * 4650 + 140 + 1550 + 240 = 11230.
    return 2 * MaxVar(kMinPanelWidth_twips, panel_twips) + kRightMargin_twips + lights_twips + kGripSize_twips;
}

void StatusBar::setProgressLabel(const QString& text) {
    m_progressText = text;
    m_progressLabel->setText(elided(m_progressLabel, text));
    m_progressLabel->setToolTip(text);
}

// The whole text, even while the label shows it shortened.
QString StatusBar::progressLabel() const { return m_progressText; }

void StatusBar::setProgressPercent(int percent) {
    m_progress->setPercent(ClampVar(0, 100, percent));
    // Zero or less hides the bar, which uncovers the readout beneath it.
    m_progress->setVisible(percent > 0);
}

int StatusBar::progressPercent() const { return m_progress->percent(); }

// Asks for the bar's own hidden flag, so the answer holds even while the main window is not on
// screen.
bool StatusBar::progressVisible() const { return !m_progress->isHidden(); }

void StatusBar::setStatusText(const QString& text) {
    m_statusText = text;
    m_statusLabel->setText(elidedStatus(m_statusLabel, text));
    m_statusLabel->setToolTip(text);
}

QString StatusBar::statusText() const { return m_statusText; }

QWidget* StatusBar::sizeGrip() const { return m_grip; }

// Panels 0 to 2, and 3 for the grip, in the bar's coordinates; another number gives a null
// rectangle.
QRect StatusBar::panelGeometry(int panel) const {
    if (panel >= 0 && panel < 3) return m_panels[panel]->geometry();
    return panel == 3 ? m_grip->geometry() : QRect();
}

QWidget* StatusBar::lightWidget(int light) const {
    return light >= 0 && light < kStatusLightCount ? m_lamps[light] : nullptr;
}

void StatusBar::refreshLight(int light) {
    if (light < 0 || light >= kStatusLightCount) return;
    const StatusLights& lights = StatusLights::instance();
    m_lamps[light]->setColor(lights.color(light));
    const bool shown = lights.isShown(light);
    // The colour is set before this return, since most changes leave the visibility alone.
    // isVisibleTo the panel gives the right answer also before the window is shown.
    if (m_lamps[light]->isVisibleTo(m_panels[0]) == shown) return;
    m_lamps[light]->setVisible(shown);
    m_lightCaptions[light]->setVisible(shown);
    // A light that appears widens what the lights panel needs: the panels
    // are placed again at once, so that its caption shows whole without
    // waiting for the window to be resized.
    if (m_laidOutWidth_twips > 0) {
        // Redoes the box layout now, so that the size hint layOut reads already counts the light
        // that came or went.
        m_panels[0]->layout()->activate();
        layOut(m_laidOutWidth_twips, m_laidOutNormal);
    }
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < kStatusLightCount; ++i) {
            // Caption and lamp count as one light. Returning true ends the event here; other
            // events go on to the widgets as usual.
            if (watched == m_lightCaptions[i] || watched == m_lamps[i]) {
                emit lightDoubleClicked(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mainwindow
