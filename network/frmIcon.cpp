#include "network/frmIcon.h"

#include "core/FormTranslation.h"
#include "network/IconGridLayout.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "network/UnitWindowHooks.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

using namespace network;

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kGridMargin_px = 4;
constexpr int kSelectionFrame_px = 34;
constexpr int kSelectionPen_px = 3;
constexpr int kSmallIconWidth_px = 18;   // wider icons are the 32-pixel ones
constexpr int kSmallIconOffset_px = 8;

const std::vector<QImage>& icons() {
    static const std::vector<QImage> none;
    const auto& hook = unitWindowHooks().unitIcons;
    return hook ? hook() : none;
}

} // namespace

namespace network {

// The grid picture: icons at their cells and the red selection frame.
class IconGrid : public QWidget {
public:
    explicit IconGrid(frmIcon* owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("Picture1"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const std::vector<QImage>& images = icons();
        for (std::size_t k = 0; k < images.size(); ++k) {
            const int cell = int(k) + 1;
            if (cell >= m_owner->cellCount()) break;
            const QPoint corner(m_owner->IconCellX[std::size_t(cell)], m_owner->IconCellY[std::size_t(cell)]);
            const QImage& image = images[k];
            const int offset = image.width() > kSmallIconWidth_px ? 0 : kSmallIconOffset_px;
            p.drawImage(corner + QPoint(offset, offset), image);
        }
        const int n = m_owner->SelectedIcon;
        if (n >= 0 && n < m_owner->cellCount()) {
            QPen pen(QColor(255, 0, 0));
            pen.setWidth(kSelectionPen_px);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const int inset = kSelectionPen_px / 2;
            p.drawRect(m_owner->IconCellX[std::size_t(n)] - 1 + inset, m_owner->IconCellY[std::size_t(n)] - 1 + inset,
                       kSelectionFrame_px - 2 * inset - 1, kSelectionFrame_px - 2 * inset - 1);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        m_owner->mIcon(IconCellAt(at.x(), at.y(), m_owner->IconColumns));
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { m_owner->accept(); }

private:
    frmIcon* m_owner;
};

} // namespace network

frmIcon::frmIcon(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmIcon"));
    setWindowTitle(QStringLiteral("Icon of "));
    Picture1 = new IconGrid(this);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->hide();
    connect(VScroll1, &QScrollBar::valueChanged, this,
            [this](int rows) { Picture1->move(0, -kIconCell_px * rows); });
    TranslateForm(this);
    const NetworkState& s = state();
    if (s.units.contains(s.CurrentUnit)) setWindowTitle(windowTitle() + s.units[s.CurrentUnit].name.text().trimmed());
    sizeToScreen();
}

void frmIcon::sizeToScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(400, 300);
        return;
    }
    const QRect area = screen->geometry();
    const double tppx = double(kTwipsPerInch) / screen->logicalDotsPerInchX();
    const double tppy = double(kTwipsPerInch) / screen->logicalDotsPerInchY();
    const IconWindowSize size = ChooseIconWindowSize(int(icons().size()), area.width() * tppx,
                                                     area.height() * tppy, tppx, tppy);
    if (size.fits) {
        resize(size.columns * kIconCell_px + kGridMargin_px + VScroll1->sizeHint().width(),
               size.rows * kIconCell_px + kGridMargin_px);
        m_sized = true;
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
        resize(screen->availableGeometry().size());
    }
    IconGridDraw();
}

void frmIcon::IconGridDraw() {
    const int scrollWidth = VScroll1->sizeHint().width();
    const int gridWidth = std::max(0, width() - scrollWidth);
    IconColumns = IconColumnsFor(gridWidth);
    const int n = int(icons().size());
    const int cells = n + 1;
    const int rows = (cells + IconColumns - 1) / IconColumns;
    Picture1->setGeometry(0, 0, std::max(gridWidth, kIconCell_px + 2), rows * kIconCell_px + 2);
    IconCellX.assign(std::size_t(cells), 0);
    IconCellY.assign(std::size_t(cells), 0);
    for (int i = 0; i < cells; ++i) {
        const QPoint corner = IconCellCorner(i, IconColumns);
        IconCellX[std::size_t(i)] = corner.x();
        IconCellY[std::size_t(i)] = corner.y();
    }
    if (Picture1->height() > height()) {
        VScroll1->setGeometry(Picture1->width(), 0, scrollWidth, height());
        VScroll1->setMaximum(int(std::nearbyint(double(Picture1->height() - height()) / kIconCell_px)));
        VScroll1->setValue(0);
        VScroll1->show();
    } else {
        VScroll1->setValue(0);
        VScroll1->hide();
    }
    Picture1->move(0, 0);
    const NetworkState& s = state();
    if (s.units.contains(s.CurrentUnit)) mIcon(GetUnitIcon(s.CurrentUnit));
    Picture1->update();
}

void frmIcon::mIcon(int n) {
    if (n < 0 || n >= cellCount()) return;
    SelectedIcon = n;
    SetUnitIcon(state().CurrentUnit, static_cast<std::int16_t>(n));
    Picture1->update();
}

void frmIcon::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        mIcon(std::max(0, SelectedIcon - 1));
        break;
    case Qt::Key_Right:
        mIcon(std::min(cellCount() - 1, SelectedIcon + 1));
        break;
    case Qt::Key_Up:
        mIcon(SelectedIcon - IconColumns);
        break;
    case Qt::Key_Down:
        mIcon(SelectedIcon + IconColumns);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        accept();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void frmIcon::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    IconGridDraw();
}

void frmIcon::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    IconGridDraw();
}
