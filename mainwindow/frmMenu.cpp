#include "mainwindow/frmMenu.h"

#include "core/FormTranslation.h"
#include "mainwindow/ToolbarIcons.h"
#include "mainwindow/ToolbarLayout.h"
#include "mainwindow/WindowPlacement.h"

#include <QCheckBox>
#include <QLabel>

namespace mainwindow {

namespace {

inline constexpr double kDialogHeight_twips = 7110;
inline constexpr double kCheckBoxWidth_twips = 3450;
inline constexpr int kRow_px = 20;
inline constexpr int kFirstTop_px = 8;
inline constexpr int kFirstLeft_px = 2;

QCheckBox* makeCheckBox(QWidget* parent, const QString& caption, const QColor& colour, bool ticked,
                        int width_px) {
    auto* box = new QCheckBox(caption, parent);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(box->backgroundRole(), colour);
    pal.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(pal);
    box->setChecked(ticked);
    box->resize(width_px, kRow_px - 2);
    return box;
}

} // namespace

frmMenu::frmMenu(ToolbarFlags& flags, const QString& caption, QWidget* parent)
    : QDialog(parent), m_flags(flags) {
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(caption);
    if (parent) setWindowIcon(parent->windowIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    const int height_px = TwipsToPixelsY(kDialogHeight_twips);
    const int checkWidth_px = TwipsToPixelsX(kCheckBoxWidth_twips);
    const int b = kButtonImage_px + 4;   // icon column
    const int c = b + checkWidth_px;      // one column of entries
    int top = kFirstTop_px;
    int left = kFirstLeft_px;
    m_columns = 1;
    const auto nextPlace = [&] {
        top += kRow_px;
        if (top + kRow_px > height_px) {
            top = kFirstTop_px;
            left += c;
            ++m_columns;
        }
    };
    for (int k = 0; k < kStopButton; ++k) {
        auto* image = new QLabel(this);
        image->setPixmap(ToolbarIconPixmap(k, devicePixelRatioF(), palette().color(QPalette::Window)));
        image->setGeometry(left, top, kButtonImage_px, kButtonImage_px);
        m_images.push_back(image);
        QCheckBox* box = makeCheckBox(this, tr(ToolbarButtons()[k].toolTip), ToolbarGroupColor(k), m_flags[k],
                                      checkWidth_px);
        box->move(left + b, top - 1);
        m_checks.push_back(box);
        nextPlace();
    }
    QCheckBox* land = makeCheckBox(this, tr("Land cover"), ToolbarGroupColor(kLandCoverEntry),
                                   m_flags[kLandCoverEntry], checkWidth_px);
    land->move(left + b, top - 1);
    m_checks.push_back(land);
    setFixedSize(left + c + 2, height_px);
    TranslateForm(this);
}

QCheckBox* frmMenu::checkBox(int entry) const {
    if (entry >= 0 && entry < kStopButton) return m_checks[entry];
    if (entry == kLandCoverEntry) return m_checks.back();
    return nullptr;
}

void frmMenu::applyTicks() {
    for (int k = 0; k < kStopButton; ++k) m_flags[k] = m_checks[k]->isChecked();
    m_flags[kLandCoverEntry] = m_checks.back()->isChecked();
}

void frmMenu::done(int result) {
    applyTicks();
    QDialog::done(result);
}

} // namespace mainwindow
