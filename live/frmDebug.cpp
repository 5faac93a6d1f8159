/*
 * Shows a window with one row per unit, in which a row's text is replaced and its counter raised
 * at each report. ShowChannelMonitor creates the window, points the monitorChange hook at its
 * change() and sets MulticastMonitorOpen; closeEvent undoes both and stores the placement. The
 * window deletes itself on closing, and the shared QPointer then turns null, so a later request
 * opens a new one. Placement is stored in twips and converted with the window's own resolution.
 */
#include "live/frmDebug.h"

#include "core/FrameMargins.h"
#include "core/ScreenUnits.h"
#include "core/Settings.h"
#include "live/LiveSources.h"
#include "network/NetworkModel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace live {

namespace {

// Design placement, twips.
constexpr int kDesignLeft = 5595, kDesignTop = 7920, kDesignWidth = 8910, kDesignHeight = 4380;
constexpr int kListMargin = 120;

// An inch has 1440 twips, so at 96 dpi a pixel is 15 twips and 100 pixels give 1500.
int twipsX(int px, const QWidget* w) { return int(std::lround(double(px) * kTwipsPerInch / w->logicalDpiX())); }
int twipsY(int px, const QWidget* w) { return int(std::lround(double(px) * kTwipsPerInch / w->logicalDpiY())); }

QPointer<frmDebug>& openMonitor() {
    static QPointer<frmDebug> monitor;
    return monitor;
}

} // namespace

frmDebug::frmDebug(int units, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmDebug"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Multicast channel monitor"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    QFont font(QStringLiteral("Courier New"), 9, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    m_list->setFont(font);
    // Row 0 is not a unit's; it makes the row number equal the unit number. m_counts gets the same
    // length, units + 1, because change() checks a row against the list and then uses it for both.
    m_list->addItem(QString());
    for (int unit = 1; unit <= units; ++unit) m_list->addItem(QString::number(unit).rightJustified(4, u'0'));
    m_counts.assign(std::size_t(std::max(units, 0)) + 1, 0);
    restorePlacement();
}

frmDebug::~frmDebug() = default;

// The text replaces the whole row, including the unit number it showed at first, so a caller that
// wants the number kept must send it along. The counter shows 1 on the first change and returns to
// 0 when it reaches kMonitorCountModulo. Rows outside the list are ignored.
void frmDebug::change(int row, const QString& text) {
    if (row < 0 || row >= m_list->count()) return;
    std::uint32_t& count = m_counts[std::size_t(row)];
    count = (count + 1) % kMonitorCountModulo;
    m_list->item(row)->setText(text + QString::number(count));
}

void frmDebug::restorePlacement() {
    const int left = ReadSettingInt(QStringLiteral("DebugLeft"), 0);
    const int top = ReadSettingInt(QStringLiteral("DebugTop"), 0);
    const int width = ReadSettingInt(QStringLiteral("DebugWidth"), 0);
    const int height = ReadSettingInt(QStringLiteral("DebugHeight"), 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_px = screen ? screen->size() : QSize(1024, 768);
    // The four values are taken together or not at all. Settings not yet written read as 0, and a
    // width of 0 fails the test, so a first start uses the design placement.
    const bool fits = width > 0 && height > 0 && left >= 0 && top >= 0 &&
                      left < twipsX(screen_px.width(), this) && height < twipsY(screen_px.height(), this);
    const int l = fits ? left : kDesignLeft, t = fits ? top : kDesignTop;
    const int w = fits ? width : kDesignWidth, h = fits ? height : kDesignHeight;
    // The design place ends 52 px below a 768 px screen: the window is
    // moved up (and shrunk only when it is larger than the screen) so that
    // it opens whole on the screen.
    // The stored corner is the frame's, the size the client area's.
    QSize client(TwipsToPixelsX(w, this), TwipsToPixelsY(h, this));
    QPoint corner(TwipsToPixelsX(l, this), TwipsToPixelsY(t, this));
    if (screen) {
        const QMargins frame = ExpectedFrameMargins(this);
        const QRect free = screen->availableGeometry();
        client = client.boundedTo(free.size().shrunkBy(frame));
        QRect whole(corner, client.grownBy(frame));
        // Right and bottom are pulled in first, left and top last, so the top left corner has the
        // final word. At 96 dpi, without a frame, the design place has its top at 528 and its
        // bottom edge at 819; on a free area ending at 767 the window moves up to 476.
        whole.moveRight(std::min(whole.right(), free.right()));
        whole.moveBottom(std::min(whole.bottom(), free.bottom()));
        whole.moveLeft(std::max(whole.left(), free.left()));
        whole.moveTop(std::max(whole.top(), free.top()));
        corner = whole.topLeft();
    }
    resize(client);
    MoveFrameTo(this, corner);
}

void frmDebug::savePlacement() {
    // The corner is taken from the frame and the size from the client area, as restorePlacement
    // expects; mixing them up would shift or resize the window by the frame's width at each
    // reopening.
    const QRect frame = OuterFrameOf(this);
    WriteSetting(QStringLiteral("DebugLeft"), QString::number(twipsX(frame.left(), this)));
    WriteSetting(QStringLiteral("DebugTop"), QString::number(twipsY(frame.top(), this)));
    WriteSetting(QStringLiteral("DebugWidth"), QString::number(twipsX(width(), this)));
    WriteSetting(QStringLiteral("DebugHeight"), QString::number(twipsY(height(), this)));
}

void frmDebug::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int margin = TwipsToPixelsX(kListMargin, this);
    // The list is placed by hand, as the window has no layout. A very small window would give a
    // negative size, hence the lower bound of 0.
    m_list->setGeometry(margin, TwipsToPixelsY(kListMargin, this), std::max(0, width() - TwipsToPixelsX(200, this)),
                        std::max(0, height() - TwipsToPixelsY(100, this)));
}

void frmDebug::closeEvent(QCloseEvent* event) {
    runtime().MulticastMonitorOpen = false;
    // The hook holds a plain pointer to this window, which is deleted after closing, so it must be
    // emptied here.
    liveHooks().monitorChange = {};
    savePlacement();
    event->accept();
}

frmDebug* ShowChannelMonitor(QWidget* owner) {
    QPointer<frmDebug>& monitor = openMonitor();
    if (monitor) return monitor;   // a second request while it is open does nothing
    // The rows are fixed at the unit count of this moment; changes for units added while the
    // window is open find no row and are dropped by change().
    monitor = new frmDebug(network::state().units.count(), owner);
    frmDebug* m = monitor;
    liveHooks().monitorChange = [m](int row, const QString& text) { m->change(row, text); };
    runtime().MulticastMonitorOpen = true;
    monitor->show();
    return monitor;
}

} // namespace live
