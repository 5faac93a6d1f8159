#include "core/frmSplash.h"

#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/Language.h"
#include "core/ProductLogo.h"
#include "core/ReadableText.h"
#include "core/ScreenUnits.h"
#include "core/TaskControl.h"
#include "platform/MachineInfo.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// Measures of the window and its controls, in twips.
constexpr int kWidth_twips = 7230;
constexpr int kHeight_twips = 3015;
constexpr int kLogo_twips = 480;
constexpr int kStatusWidth_twips = 6525;
constexpr int kStatusHeight_twips = 435;
constexpr int kTimerInterval_ms = 200;
constexpr int kFrameWidth_px = 5;
constexpr qreal kTitlePointSize = 13.5;
constexpr qreal kTextPointSize = 9.75;

QLabel* makeLabel(QWidget* parent, const char* name, qreal pointSize) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

QString SplashProductLine() {
    return IsWine() ? QStringLiteral("Velatra - Linux / Wine ") : ProductLongTitle();
}

QString VersionLine() { return EditionText("Version ", "00560065007200730069006F006E00650020") + ProgramVersion(); }

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    // Shown beside the loading main window without taking the focus from it;
    // a click on it gives it the keys (Space pauses the start-up).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(TwipsToPixelsX(kWidth_twips, this), TwipsToPixelsY(kHeight_twips, this));
    setAutoFillBackground(true);

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    const int logo_px = TwipsToPixelsX(kLogo_twips, this);
    picLogo->setFixedSize(logo_px, logo_px);
    picLogo->setPixmap(ProductLogo(logo_px));
    lblProductName = makeLabel(this, "lblProductName", kTitlePointSize);
    lblVersion = makeLabel(this, "lblVersion", kTextPointSize);
    lblCompany = makeLabel(this, "lblCompany", kTextPointSize);
    ShowTextInColour(lblCompany, QColor(128, 128, 128));
    Label1 = makeLabel(this, "Label1", font().pointSizeF());
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFixedSize(TwipsToPixelsX(kStatusWidth_twips, this), TwipsToPixelsY(kStatusHeight_twips, this));
    Label2 = makeLabel(this, "Label2", font().pointSizeF());
    Label2->setText(QStringLiteral("."));
    for (QLabel* label : {lblProductName, lblVersion, lblCompany, Label1, Label2})
        label->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(kFrameWidth_px * 3, kFrameWidth_px * 3, kFrameWidth_px * 3, kFrameWidth_px * 3);
    layout->addWidget(picLogo, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(lblProductName, 0, 1);
    layout->addWidget(lblVersion, 1, 1);
    layout->addWidget(lblCompany, 2, 1);
    layout->addWidget(Label1, 3, 0, 1, 2, Qt::AlignHCenter);
    layout->addWidget(Label2, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);

    lblProductName->setText(ProductTitle());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerInterval_ms);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::tick);
    Timer1->start();
}

void frmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Frameless: its frame's corner is its own.
    if (const QScreen* screen = this->screen())
        MoveFrameTo(this, screen->availableGeometry().center() - rect().center());
}

void frmSplash::firstTick() {
    m_ticked = true;
    m_firstTickTime = platform::MonotonicSeconds();
    // The language set-up runs here, before the start-up reads any setting.
    TranslateForm(this);
    lblCompany->setText(ProductNotice());
    lblVersion->setText(VersionLine());
    lblProductName->setText(SplashProductLine());
    Label1->setText(ProductTagLine());
}

void frmSplash::tick() {
    if (!m_ticked) {
        firstTick();
        return;
    }
    Label2->setText(Label2->text() + QLatin1Char('.'));
    const QString& status = taskState().StatusText;
    if (!status.isEmpty() && status != Label1->text()) Label1->setText(status);
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && TaskGoesOn()) {
        HandleTaskKey(Qt::Key_Space);
        return;
    }
    // The splash stands over the main window while the start-up opens a
    // picture: Esc stops it there as in a picture window.
    if (event->key() == Qt::Key_Escape && TaskGoesOn()) {
        StopTask();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmSplash::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    QPen frame(palette().color(QPalette::WindowText), kFrameWidth_px);
    frame.setJoinStyle(Qt::MiterJoin);
    p.setPen(frame);
    const int half = kFrameWidth_px / 2;
    p.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
}
