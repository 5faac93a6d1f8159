#include "antenna/frmAntenna.h"

#include "antenna/AntennaCombo.h"
#include "antenna/AntennaView.h"
#include "coordinates/CoordinateState.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/ReadableText.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/frmConversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace coverage {

namespace {

// Side of the square plot in pixels.
constexpr int kPlotSize_px = 400;
// The smallest picture still drawn on the smallest screen.
constexpr int kLeastPlotSize_px = 300;
// The plot's user scale runs from -kPlotExtent to +kPlotExtent both ways.
constexpr double kPlotExtent = 1.1;
// Default colours (red + 256 green + 65536 blue, as every colour setting).
const QColor kGridColorDefault(100, 100, 100);
const QColor kPlotColorDefault(220, 220, 100);
const QColor kBackColorDefault(128, 175, 128);
// Point size of the read-out and the file name.
constexpr int kTextPointSize = 9;
// Pixel size of the scale and direction labels.
constexpr int kLabelPixelSize = 10;
// The read-out made smaller on a picture shrunk to a small screen: in these
// steps, down to the least size that still reads.
constexpr qreal kReadoutPointStep = 0.5;
constexpr qreal kLeastReadoutPointSize = 7;
// The conversion tool's kind for angles (mils and degrees).
constexpr std::int16_t kAngleConversion = 2;
// Clicks within this squared radius (user units) place the cursor.
constexpr double kClickRadiusSquared = 1.2;

double DegToRad(double a) { return a * std::numbers::pi / 180.0; }

// Rounded to a whole number, halves to the even one.
int RoundEven(double x) { return int(std::nearbyint(x)); }

double RoundTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(x * scale) / scale;
}

std::int32_t ColourValue(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

QColor ColourSetting(const char* key, const QColor& fallback) {
    bool ok = false;
    const qint64 v = ReadSetting(QLatin1String(key), QString::number(ColourValue(fallback))).trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF) return fallback;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// A point at radius r and screen angle a (degrees clockwise from the top).
QPointF Polar(double r, double a_deg) { return {r * std::sin(DegToRad(a_deg)), r * std::cos(DegToRad(a_deg))}; }

// The box of a text centred on a pixel, moved in where it would pass the
// picture's edge (the direction labels at 90 and 270 degrees lie a few
// pixels from it).
QRectF CentredBox(const QFontMetricsF& m, QPointF centre, const QString& text, QSizeF picture) {
    const QRectF box(centre.x() - m.horizontalAdvance(text) / 2, centre.y() - m.height() / 2,
                     m.horizontalAdvance(text), m.height());
    return KeepInside(box, QRectF(QPointF(0, 0), picture));
}

void CentredText(QPainter& p, QPointF centre, const QString& text, bool opaque, const QColor& back,
                 PictureTexts& drawn) {
    const QRectF box = CentredBox(QFontMetricsF(p.font()), centre, text,
                                  QSizeF(p.device()->width(), p.device()->height()));
    if (opaque) p.fillRect(box, back);
    p.drawText(box, Qt::AlignCenter, text);
    drawn.push_back({text, box});
}

// Text from its top-left corner on the picture's background colour `back`
// (the lines it lies over are hidden), shortened with "..." to end before
// `right` (the picture's right edge when not given).
void TextFrom(QPainter& p, QPointF topLeft, const QString& text, const QColor& back, PictureTexts& drawn,
              qreal right = -1) {
    const QFontMetricsF m(p.font());
    const qreal room = (right < 0 ? p.device()->width() : right) - topLeft.x();
    const QString shown = m.horizontalAdvance(text) > room ? m.elidedText(text, Qt::ElideRight, room) : text;
    const QRectF box(topLeft, QSizeF(m.horizontalAdvance(shown), m.height()));
    p.fillRect(box, back);
    p.drawText(topLeft + QPointF(0, m.ascent()), shown);
    drawn.push_back({shown, box});
}

// FormatSigned without the sign of a value that shows as zero: a gain of
// -0.04 dB reads "0.0", not "-0.0".
QString SignedReadout(double x, const QString& pattern) {
    const QString digits = FormatNumber(std::fabs(x), pattern);
    const bool zero = std::none_of(digits.begin(), digits.end(),
                                   [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    return (x < 0 && !zero ? QStringLiteral("-") : QString()) + digits;
}

} // namespace

QString ScaleRingLabel(double gain_dBi, double scaleRange_dB, float r) {
    // The outer ring is the gain rounded up to a whole dB.
    const double top = std::ceil(gain_dBi);
    // Rounded first: the rings' single-precision steps must not print "-0".
    const double level = std::nearbyint(top - (1 - r) * scaleRange_dB);
    return QLatin1Char(' ') + FormatSigned(level, QStringLiteral("0")) +
           (r > 0.91f ? QStringLiteral("dBi") : QString()) + QLatin1Char(' ');
}

AntennaPlot::AntennaPlot(QWidget* parent) : QWidget(parent) {
    setFixedSize(kPlotSize_px, kPlotSize_px);
    m_background = QImage(kPlotSize_px, kPlotSize_px, QImage::Format_RGB32);
    m_background.fill(kBackColorDefault);
    m_overlay = m_background;
}

namespace {

QPointF PixelOf(double x, double y, double side) {
    return {(x + kPlotExtent) / (2 * kPlotExtent) * side, (kPlotExtent - y) / (2 * kPlotExtent) * side};
}

// The widest read-out either view shows: an elevation angle of three digits
// with its sign, a gain of three.
QStringList WidestReadout() {
    return {QStringLiteral("Cursor:"), QStringLiteral("Azt 360.0") + DegreeSign(),
            QStringLiteral("Elev. Angle -180.0") + DegreeSign(), QStringLiteral("Gain -100.0 dBi")};
}

// The direction labels of one view on a picture of `side` pixels, and the
// ring labels down its middle, as DrawPattern2D places them.
PictureTexts PlotLabels(int side, const QFont& labelFont, bool vertical) {
    PictureTexts out;
    const QFontMetricsF m(labelFont);
    const QSizeF picture(side, side);
    const int start = vertical ? -180 : 0;
    for (int i = start; i <= start + 350; i += 10) {
        const double a = vertical ? 90 - i : i;
        const QString text = FormatSigned(i, QStringLiteral("000")) + DegreeSign();
        out.push_back({text, CentredBox(m, PixelOf(1.05 * std::sin(DegToRad(a)), 1.05 * std::cos(DegToRad(a)), side),
                                        text, picture)});
    }
    for (float r = 0; r <= 1.01f; r += 0.1f) {
        const QString text = QStringLiteral(" -100dBi ");
        out.push_back({text, CentredBox(m, PixelOf(0, r, side), text, picture)});
    }
    return out;
}

} // namespace

ReadoutPlace PlaceAntennaReadout(int side, qreal lineHeight, int lines, const PictureTexts& texts) {
    ReadoutPlace place;
    place.lineHeight = lineHeight;
    // From its place at the lower left, raised where its last line would
    // pass the picture's bottom.
    place.first = PixelOf(-1, -0.8, side);
    place.first.setY(std::min(place.first.y(), side - lines * lineHeight));
    for (int i = 0; i < lines; ++i) {
        const QPointF at = place.first + QPointF(0, i * lineHeight);
        qreal right = side;
        for (const PictureText& t : texts)
            if (t.box.left() > at.x() && t.box.top() < at.y() + lineHeight && t.box.bottom() > at.y())
                right = std::min(right, t.box.left() - 1);
        place.right.push_back(right);
    }
    return place;
}

void AntennaPlot::fitToText(const QFont& readoutFont) {
    // The plot's sizes are given for 96 dpi; the fonts follow the screen's.
    const double scale = std::max(1.0, logicalDpiY() / 96.0);
    m_labelPixelSize = int(std::lround(kLabelPixelSize * scale));
    QFont labelFont = font();
    labelFont.setPixelSize(m_labelPixelSize);
    const QStringList widest = WidestReadout();
    const auto fits = [&](int side, const QFont& readout) {
        const QFontMetricsF m(readout);
        for (const bool vertical : {false, true}) {
            const ReadoutPlace place = PlaceAntennaReadout(side, m.height(), int(widest.size()),
                                                           PlotLabels(side, labelFont, vertical));
            for (int i = 0; i < widest.size(); ++i)
                if (m.horizontalAdvance(widest[i]) > place.right[std::size_t(i)] - place.first.x()) return false;
        }
        return true;
    };
    int side = int(std::lround(kPlotSize_px * scale));
    constexpr int kStep_px = 10;
    for (int tries = 0; tries < 100 && !fits(side, readoutFont); ++tries) side += kStep_px;
    // Never taller than its window has room for on the screen (a small
    // laptop's): the picture shrinks, its labels stay inside it, and the
    // read-out's letters are made smaller until it fits whole beside them
    // (shortened only where even the least size that reads is too wide).
    if (const QScreen* screen = this->screen()) {
        const QMargins frame = ExpectedFrameMargins(window());
        // The margins the window's layout will take: a window's own are
        // wider than those of a widget inside it.
        const QWidget* holder = window();
        const int margins_px = holder->style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, holder) +
                               holder->style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, holder);
        const int room_px = screen->availableGeometry().height() - frame.top() - frame.bottom() - margins_px;
        side = std::max(kLeastPlotSize_px, std::min(side, room_px));
    }
    m_readoutFont = readoutFont;
    for (qreal size_pt = readoutFont.pointSizeF(); size_pt > kLeastReadoutPointSize && !fits(side, m_readoutFont);) {
        size_pt = std::max(kLeastReadoutPointSize, size_pt - kReadoutPointStep);
        m_readoutFont.setPointSizeF(size_pt);
    }
    setFixedSize(side, side);
    m_background = QImage(side, side, QImage::Format_RGB32);
    m_background.fill(kBackColorDefault);
    m_overlay = m_background;
}

QPointF AntennaPlot::toPixel(double x, double y) const { return PixelOf(x, y, m_background.width()); }

QPointF AntennaPlot::toPlot(QPointF pixel) const {
    return {pixel.x() / m_background.width() * 2 * kPlotExtent - kPlotExtent,
            kPlotExtent - pixel.y() / m_background.height() * 2 * kPlotExtent};
}

void AntennaPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_overlay);
}

void AntennaPlot::mousePressEvent(QMouseEvent* e) {
    if (onMouseDown) onMouseDown(e);
}

frmAntenna::frmAntenna(QWidget* parent, const AntennaViewerRequest& req) : QDialog(parent), request(req) {
    setObjectName(QStringLiteral("frmAntenna"));
    setWindowTitle(QStringLiteral("Antenna pattern"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    build();
    load();
}

void frmAntenna::build() {
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Frame1 = new QGroupBox(QStringLiteral("Antenna"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto box = [this](QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& edit,
                      const char* editName) {
        label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        edit->setMaximumWidth(80);
    };
    box(Label2, "Label2", QStringLiteral("Azimuth"), Text1, "Text1");
    box(Label5, "Label5", QStringLiteral("Elevation angle"), Text4, "Text4");
    box(Label3, "Label3", QStringLiteral("Gain"), Text2, "Text2");
    box(Label4, "Label4", QStringLiteral("Scale (dB)"), Text3, "Text3");
    auto* fl = new QGridLayout(Frame1);
    fl->addWidget(Label2, 0, 0);
    fl->addWidget(Text1, 0, 1);
    fl->addWidget(Label5, 1, 0);
    fl->addWidget(Text4, 1, 1);
    fl->addWidget(Label3, 2, 0);
    fl->addWidget(Text2, 2, 1);

    auto check = [this](const char* name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        c->setChecked(on);
        return c;
    };
    Check3 = check("Check3", QStringLiteral("Vertical"), false);
    Check1 = check("Check1", QStringLiteral("Draw grid"), true);
    Check2 = check("Check2", QStringLiteral("Draw labels"), true);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Command2 = button("Command2", QStringLiteral("Copy to clipboard"));
    Command3 = button("Command3", QStringLiteral("Plot color"));
    Command4 = button("Command4", QStringLiteral("Grid color"));
    Command5 = button("Command5", QStringLiteral("Back color"));
    Command1 = button("Command1", QStringLiteral("3D"));
    Picture1 = new AntennaPlot(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->fitToText(readoutFont());

    auto* side = new QVBoxLayout;
    side->addWidget(Combo1);
    side->addWidget(Frame1);
    auto* scale = new QHBoxLayout;
    scale->addWidget(Label4);
    scale->addWidget(Text3);
    side->addLayout(scale);
    side->addWidget(Check3);
    side->addWidget(Check1);
    side->addWidget(Check2);
    side->addWidget(Command2);
    side->addWidget(Command3);
    side->addWidget(Command4);
    side->addWidget(Command5);
    side->addWidget(Command1);
    side->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(side);
    top->addWidget(Picture1);
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(Text1, &QLineEdit::textChanged, this, [this] {
        ViewAzimuth = float(ClampTextValue(0, 360, Text1));
        DrawPattern2D();
    });
    connect(Text4, &QLineEdit::textChanged, this, [this] {
        ViewElevation = float(ClampTextValue(-90, 90, Text4));
        DrawPattern2D();
    });
    connect(Text2, &QLineEdit::textChanged, this, [this] {
        ViewGain = float(ClampTextValue(-1000, 1000, Text2));
        DrawPattern2D();
    });
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        ScaleRange = float(RoundEven(ClampTextValue(10, 100, Text3) / 10) * 10);
        DrawPattern2D();
    });
    for (QCheckBox* c : {Check1, Check2, Check3}) connect(c, &QCheckBox::toggled, this, [this] { DrawPattern2D(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { DrawPattern2D(); });
    connect(Command2, &QPushButton::clicked, this, [this] { copyToClipboard(); });
    connect(Command3, &QPushButton::clicked, this, [this] { chooseColour(PlotColor); });
    connect(Command4, &QPushButton::clicked, this, [this] { chooseColour(GridColor); });
    connect(Command5, &QPushButton::clicked, this, [this] { chooseColour(BackColor); });
    connect(Command1, &QPushButton::clicked, this, [this] { DrawPattern3D(); });
    Picture1->onMouseDown = [this](QMouseEvent* e) {
        const QPointF p = Picture1->toPlot(e->position());
        clickAt(p.x(), p.y());
    };
    // The window sees the keys before its controls do.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmAntenna::load() {
    TranslateForm(this);
    ViewBusy = true;
    FillAntennaCombo(Combo1);
    Combo1->setCurrentIndex(0);
    const QString wanted = request.PatternFile.toLower();
    if (!wanted.isEmpty()) {
        for (int i = 0; i < Combo1->count(); ++i) {
            if (Combo1->itemText(i).toLower() == wanted) {
                Combo1->setCurrentIndex(i);
                break;
            }
        }
    }
    GridColor = ColourSetting("AntGridColor", kGridColorDefault);
    PlotColor = ColourSetting("AntPlotColor", kPlotColorDefault);
    BackColor = ColourSetting("AntBackColor", kBackColorDefault);

    m_wasFree = request.ViewMode == kFreeViewer;
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Text1, Text4, Text2}) w->setEnabled(m_wasFree);
    float azimuth = 0, elevation = 0;
    if (m_wasFree) {
        // The free viewer starts from its own zero direction; the caller's
        // values stay as they were.
        request.CursorElevation = 0;
        request.ViewMode = 0;
    } else if (Combo1->currentText().toLower() != QLatin1String(kIsotropicAntennaName)) {
        azimuth = request.AntennaAzimuth;
        elevation = request.AntennaElevation;
    }
    SetTextSelectAll(RoundTo(azimuth, 2), Text1);
    SetTextSelectAll(RoundTo(elevation, 5), Text4);
    SetTextSelectAll(RoundTo(m_wasFree ? 0.0 : request.AntennaGain, 2), Text2);
    SetTextSelectAll(20, Text3);
    // The boxes' change events did not run while the texts were equal.
    ViewAzimuth = float(ClampTextValue(0, 360, Text1));
    ViewElevation = float(ClampTextValue(-90, 90, Text4));
    ViewGain = float(ClampTextValue(-1000, 1000, Text2));
    ScaleRange = float(RoundEven(ClampTextValue(10, 100, Text3) / 10) * 10);

    Label2->setText(Label2->text() + QStringLiteral(" (") + DegreeSign() + QLatin1Char(')'));
    Label5->setText(Label5->text() + QStringLiteral(" (") + DegreeSign() + QLatin1Char(')'));
    Label3->setText(Label3->text() + QStringLiteral(" (dBi)"));
    ViewBusy = false;
    DrawPattern2D();
}

QFont frmAntenna::readoutFont() const {
    QFont f = font();
    f.setPointSize(kTextPointSize);
    return f;
}

AntennaSlot frmAntenna::slot() const { return LoadAntennaPattern(Combo1->currentText()); }

bool frmAntenna::vertical() const { return Check3->isChecked(); }

double frmAntenna::topLevel() const { return std::ceil(double(ViewGain)); }

double frmAntenna::radiusOf(double gain_dB) const {
    const double r = 1 - (topLevel() - ViewGain - gain_dB) / ScaleRange;
    return r < 0 ? 0 : r;
}

void frmAntenna::DrawPattern2D() {
    if (ViewBusy) return;
    Command1->setText(QStringLiteral("3D"));
    readout.clear();
    QImage& image = Picture1->background();
    image.fill(BackColor);
    Picture1->backgroundTexts.clear();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    auto px = [this](QPointF plot) { return Picture1->toPixel(plot.x(), plot.y()); };
    const bool vert = vertical();
    const int start = vert ? -180 : 0;
    const int end = vert ? 180 : 360;
    auto screenAngle = [vert](double i) { return vert ? 90 - i : i; };
    QFont labelFont = p.font();
    labelFont.setPixelSize(Picture1->labelPixelSize());
    p.setFont(labelFont);
    p.setPen(QPen(GridColor, 1));

    // The lines first (spokes, rings, then the two cuts), the labels last on
    // their own background: no ring, spoke or pattern line runs over a label.
    if (Check1->isChecked()) {
        for (int i = start; i <= end - 10; i += 10) {
            const double a = screenAngle(i);
            p.drawLine(px(Polar(0.08, a)), px(Polar(1.02, a)));
        }
        for (float r = 0; r <= 1.01f; r += 0.1f) {
            QPainterPath circle(px(Polar(r, 0)));
            for (int a = 1; a <= 360; ++a) circle.lineTo(px(Polar(r, a)));
            p.drawPath(circle);
        }
    }

    const AntennaSlot s = slot();
    auto drawCut = [&](const QColor& colour, const std::function<double(int)>& gainAt) {
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        for (int i = start; i <= end; ++i) {
            const QPointF pt = px(Polar(radiusOf(gainAt(i)), screenAngle(i)));
            if (i == start) path.moveTo(pt);
            else path.lineTo(pt);
        }
        p.drawPath(path);
    };
    // The pattern's own cut: turned by the azimuth only, or tilted only.
    drawCut(GridColor, [&](int i) {
        return vert ? GetAntennaGain(0, float(i), 0, ViewElevation, s) : GetAntennaGain(float(i), 0, ViewAzimuth, 0, s);
    });
    // The cut through the cursor direction.
    const bool cursor = request.ViewMode >= 0;
    float cutAzimuth = cursor ? request.ViewMode : ViewAzimuth;
    const float cutElevation = cursor ? request.CursorElevation : 0;
    if (cutAzimuth > 360) cutAzimuth -= 360;
    drawCut(PlotColor, [&](int i) {
        return vert ? GetAntennaGain(cutAzimuth, float(i), ViewAzimuth, ViewElevation, s)
                    : GetAntennaGain(float(i), cutElevation, ViewAzimuth, ViewElevation, s);
    });
    if (Check2->isChecked()) {
        p.setPen(QPen(GridColor, 1));
        for (int i = start; i <= end - 10; i += 10)
            CentredText(p, px(Polar(1.05, screenAngle(i))), FormatSigned(i, QStringLiteral("000")) + DegreeSign(), true,
                        BackColor, Picture1->backgroundTexts);
        for (float r = 0; r <= 1.01f; r += 0.1f) {
            // The outer ring's label hangs just inside its ring: on it, it
            // would cover the "000°" above.
            QPointF at = px(QPointF(0, r));
            if (r > 0.91f) at.ry() += QFontMetricsF(p.font()).height() / 2 + 1;
            CentredText(p, at, ScaleRingLabel(ViewGain, ScaleRange, r), true, BackColor, Picture1->backgroundTexts);
        }
        QFont f = font();
        f.setPointSize(kTextPointSize);
        p.setFont(f);
        // The pattern's name in the top left corner, in both views, ending
        // before the direction labels of the upper half ("340°").
        TextFrom(p, px(QPointF(-1, 1.08)), Combo1->currentText(), BackColor, Picture1->backgroundTexts,
                 px(QPointF(-0.45, 0)).x());
    }
    p.end();
    Picture1->clearOverlay();
    if (cursor) ShowCursorGain(request.ViewMode, request.CursorElevation);
}

void frmAntenna::ShowCursorGain(float azimuth_deg, float elevation_deg) {
    if (ViewBusy) return;
    Picture1->clearOverlay();
    QImage& image = Picture1->overlay();
    QPainter p(&image);
    // The complement of the background, where it reads: on a mid-tone
    // background (the default green) the complement is as dark as the
    // background is light and reads at 2.5 : 1; a shade of it that reads
    // is taken then, with a little to spare for the letters' blended edges
    // and for rounding in how the contrast is measured.
    constexpr double kReadoutContrast = kReadableContrast * 1.05;
    const QColor pen =
        ShadeThatContrasts(QColor(QRgb(~BackColor.rgb() & 0xFFFFFF)), BackColor, kReadoutContrast);
    p.setPen(QPen(pen, 1));
    const QFont f = Picture1->readoutFont();
    p.setFont(f);
    double screen = 0;
    if (vertical()) {
        CursorAngle = RoundEven(elevation_deg);
        screen = 90 - RoundEven(elevation_deg);
    } else {
        CursorAngle = RoundEven(azimuth_deg);
        screen = CursorAngle;
    }
    const QPointF centre = Picture1->toPixel(0, 0);
    const QPointF tip = Polar(1, screen);
    const double gain = ViewGain + GetAntennaGain(azimuth_deg, elevation_deg, ViewAzimuth, ViewElevation, slot());
    readout = {QStringLiteral("Cursor:"),
               QStringLiteral("Azt ") + FormatNumber(azimuth_deg, QStringLiteral("0.0")) + DegreeSign(),
               QStringLiteral("Elev. Angle ") + SignedReadout(elevation_deg, QStringLiteral("0.0")) + DegreeSign(),
               QStringLiteral("Gain ") + SignedReadout(gain, QStringLiteral("0.0 dBi"))};
    // Each line ends before the direction label beside it ("-110°" of the
    // vertical view): the picture was sized so that every angle's read-out
    // fits there; only a gain of four digits would be shortened.
    const ReadoutPlace place = PlaceAntennaReadout(image.width(), QFontMetricsF(f).height(), int(readout.size()),
                                                   Picture1->backgroundTexts);
    for (int i = 0; i < readout.size(); ++i)
        TextFrom(p, place.first + QPointF(0, i * place.lineHeight), readout[i], BackColor, Picture1->overlayTexts,
                 place.right[std::size_t(i)]);
    // The cursor line breaks off where it would cross a label of the
    // picture or of the read-out.
    QRegion open(image.rect());
    for (const PictureTexts* texts : {&Picture1->backgroundTexts, &Picture1->overlayTexts})
        for (const PictureText& t : *texts) open -= QRegion(t.box.toAlignedRect());
    p.setClipRegion(open);
    p.drawLine(centre, Picture1->toPixel(tip.x(), tip.y()));
    p.end();
    Picture1->update();
}

void frmAntenna::clickAt(double x, double y) {
    if (!freeViewer() || ViewBusy) return;
    Picture1->clearOverlay();
    readout.clear();
    if (x * x + y * y >= kClickRadiusSquared) return;
    // Screen angle clockwise from the top.
    const double screen = std::atan2(x, y) * 180 / std::numbers::pi;
    if (!vertical()) {
        ShowCursorGain(float((RoundEven(screen + 360) % 360 + 360) % 360), 0);
    } else {
        int e = RoundEven(90 - screen) % 360;
        if (e > 180) e -= 360;
        if (e <= -180) e += 360;
        ShowCursorGain(0, float(e));
    }
}

void frmAntenna::stepCursor(int delta) {
    if (!freeViewer()) return;
    Picture1->clearOverlay();
    CursorAngle += delta;
    if (vertical()) {
        if (CursorAngle <= -180) CursorAngle += 360;
        if (CursorAngle > 180) CursorAngle -= 360;
        ShowCursorGain(0, float(CursorAngle));
    } else {
        CursorAngle = (CursorAngle % 360 + 360) % 360;
        ShowCursorGain(float(CursorAngle), 0);
    }
}

void frmAntenna::DrawPattern3D() {
    if (ViewBusy) return;
    if (Command1->text() != QLatin1String("3D")) {
        DrawPattern2D();
        return;
    }
    ViewBusy = true;
    Command1->setText(QStringLiteral("2D"));
    readout.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImage& image = Picture1->background();
    image.fill(BackColor);
    Picture1->backgroundTexts.clear();
    const int S = image.width();
    antennaViewState().AntennaViewSize = float(S);
    const AntennaSlot s = slot();
    const double red = PlotColor.red() / 256.0, green = PlotColor.green() / 256.0, blue = PlotColor.blue() / 256.0;
    const bool side = vertical();
    float sideAzimuth = ViewAzimuth;
    if (request.ViewMode >= 0) {
        sideAzimuth = request.ViewMode - ViewAzimuth;
        if (sideAzimuth > 180) sideAzimuth -= 360;
        else if (sideAzimuth < -180) sideAzimuth += 360;
    }
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    std::vector<AntennaViewPoint> previous(361), current(361);
    auto project = [](double a, double e, double r) { return ProjectAntennaPoint(float(a), float(e), float(r)); };
    auto toQ = [](const AntennaViewPoint& v) { return QPointF(v.x, v.y); };
    for (int e = -90; e <= 90; ++e) {
        for (int a = 0; a <= 360; ++a) {
            double g = 0;
            if (!side) {
                g = GetAntennaGain(float(a), float(e), ViewAzimuth, ViewElevation, s);
            } else {
                const AntennaDirection d = RotateAntennaAngles(float(a), float(e));
                g = GetAntennaGain(d.azimuth_deg, d.elevation_deg, sideAzimuth, ViewElevation, s);
            }
            current[std::size_t(a)] = project(a, e, radiusOf(g));
            if (a > 0 && e > -90) {
                const int b = std::clamp(RoundEven(current[std::size_t(a)].depth / S * 240 + 128), 0, 255);
                const QColor shade(RoundEven(red * b), RoundEven(green * b), RoundEven(blue * b));
                const QPointF quad[4] = {toQ(current[std::size_t(a - 1)]), toQ(previous[std::size_t(a - 1)]),
                                         toQ(previous[std::size_t(a)]), toQ(current[std::size_t(a)])};
                p.setBrush(shade);
                p.drawPolygon(quad, 4);
            }
        }
        std::swap(previous, current);
        if (e == 0) {
            // The horizon plane: under it the lower half, over it the upper.
            p.setPen(QPen(GridColor, 1));
            p.setBrush(Qt::NoBrush);
            if (Check1->isChecked()) {
                for (float r = 0; r <= 1.01f; r += 0.1f) {
                    QPainterPath ring(toQ(project(0, 0, r)));
                    for (int a = 1; a <= 360; ++a) ring.lineTo(toQ(project(a, 0, r)));
                    p.drawPath(ring);
                }
                for (int a = 0; a < 360; a += 10) p.drawLine(toQ(project(a, 0, 0)), toQ(project(a, 0, 1.02)));
            }
            if (Check2->isChecked()) {
                const auto& letters = coordinateState().HemisphereLetters;
                const QString topView[4] = {letters[kNorth], letters[kEast], letters[kSouth], letters[kWest]};
                const QString sideView[4] = {QStringLiteral("90") + DegreeSign(), QStringLiteral("0") + DegreeSign(),
                                             QStringLiteral("-90") + DegreeSign(),
                                             QStringLiteral("180") + DegreeSign()};
                QFont f = p.font();
                f.setPixelSize(Picture1->labelPixelSize());
                p.setFont(f);
                for (int k = 0; k < 4; ++k)
                    CentredText(p, toQ(project(90 * k, 0, 1.04)), side ? sideView[k] : topView[k], false, BackColor,
                                Picture1->backgroundTexts);
            }
            p.setPen(Qt::NoPen);
        }
    }
    p.end();
    Picture1->clearOverlay();
    QApplication::restoreOverrideCursor();
    ViewBusy = false;
}

void frmAntenna::copyToClipboard() {
    Picture1->makePersistent();
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setImage(Picture1->image());
}

void frmAntenna::chooseColour(QColor& colour) {
    colour = ChooseColorDialog(this, colour);
    DrawPattern2D();
}

bool frmAntenna::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == Text1 || watched == Text4)) {
        // Shift alone with a click on an angle box opens the conversion tool.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ShiftModifier) {
            ConversionKind() = kAngleConversion;
            ShowConversionTool(static_cast<QLineEdit*>(watched));
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if ((k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) && (k->modifiers() & held) && freeViewer()) {
            stepCursor(k->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAntenna::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && (e->modifiers() & held) && freeViewer()) {
        stepCursor(e->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    QDialog::keyPressEvent(e);   // Escape closes
}

void frmAntenna::done(int r) {
    if (!m_settingsWritten) {
        m_settingsWritten = true;
        WriteSetting(QStringLiteral("AntGridColor"), QString::number(ColourValue(GridColor)));
        WriteSetting(QStringLiteral("AntPlotColor"), QString::number(ColourValue(PlotColor)));
        WriteSetting(QStringLiteral("AntBackColor"), QString::number(ColourValue(BackColor)));
    }
    QDialog::done(r);
}

void ShowAntennaViewer(QWidget* parent, const AntennaViewerRequest& request) {
    frmAntenna viewer(parent, request);
    viewer.exec();
}

} // namespace coverage
