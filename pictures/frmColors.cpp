#include "pictures/frmColors.h"

#include "core/AnyNumberBox.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/KeepPlaceWhenHidden.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "pictures/ColorScales.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureState.h"
#include "pictures/SideFileText.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace pictures;

namespace {

constexpr int kConversionHeight = 1;
constexpr int kSwatchWidth_px = 48;
constexpr int kSwatchHeight_px = 16;
constexpr int kThresholdWidth_px = 64;
const QString kColorFileFilterName = QStringLiteral("Color file (DAT)");
const QString kColorFileFilterPattern = QStringLiteral("*.dat");
const QString kColorFileExtension = QStringLiteral("dat");

QColor qColour(std::int32_t c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QString numberText(double v) { return ShownNumberText(WriteFormNumber(float(v))); }

// A threshold box as a number ("." or the user's separator); none for other text.
// The box's number: its last text that was wholly one number; a box whose
// text is not one (red) keeps the number it held.
bool boxNumber(const QLineEdit* box, double& value) {
    const std::optional<double> v = NumberBoxValue(box);
    if (v) value = *v;
    return v.has_value();
}

} // namespace

frmColors::frmColors(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmColors"));
    setWindowTitle(QStringLiteral("Rainbow colors"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* scale = new QGridLayout;
    Label3 = new QLabel(QStringLiteral("Color"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    scale->addWidget(Label3, 0, 1);
    scale->addWidget(Label4, 0, 2);
    // Rows of the grid: swatch i on rows 2i+1 and 2i+2; threshold i between
    // swatches i and i + 1 (rows 2i+2 and 2i+3).
    for (int i = 0; i < 12; ++i) {
        auto* button = new QPushButton(QString::number(i + 1), this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setAutoDefault(false);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("88")) + 16);
        auto* swatch = new QFrame(this);
        swatch->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(kSwatchWidth_px, kSwatchHeight_px);
        swatch->setAutoFillBackground(true);
        scale->addWidget(button, 2 * i + 1, 0, 2, 1);
        scale->addWidget(swatch, 2 * i + 1, 1, 2, 1);
        Command1[std::size_t(i)] = button;
        Picture1[std::size_t(i)] = swatch;
        connect(button, &QPushButton::clicked, this, [this, i] {
            const QColor chosen = ChooseColorDialog(this, qColour(swatchColour(i)));
            setSwatchColour(i, ScaleRgb(chosen.red(), chosen.green(), chosen.blue()));
        });
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    scale->addWidget(Label2, 1, 2, 2, 1);
    for (int i = 0; i < 11; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setFixedWidth(kThresholdWidth_px);
        scale->addWidget(box, 2 * i + 3, 2, 2, 1);
        InstallConversionShortcut(box, kConversionHeight);
        // A threshold of any scale (elevations, signal levels) in any order.
        BindNumberBox(box, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
        DeclareAnyNumberBox(box);
        Text1[std::size_t(i)] = box;
    }
    connect(Text1[0], &QLineEdit::textChanged, this,
            [this](const QString& text) { Label2->setText(QStringLiteral("< ") + text); });

    Frame1 = new QGroupBox(QStringLiteral("Scale"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* scaleOptions = new QVBoxLayout(Frame1);
    Option1[0] = new QRadioButton(QStringLiteral("Relative"), Frame1);
    Option1[1] = new QRadioButton(QStringLiteral("Absolute"), Frame1);
    for (int i = 0; i < 2; ++i) {
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        scaleOptions->addWidget(Option1[std::size_t(i)]);
    }
    connect(Option1[0], &QRadioButton::clicked, this, &frmColors::relativeClicked);
    connect(Option1[1], &QRadioButton::clicked, this, &frmColors::absoluteClicked);

    Check1 = new QCheckBox(QStringLiteral("Stratified colors"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("Show legend"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Frame2 = new QGroupBox(QStringLiteral("Location"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* corners = new QGridLayout(Frame2);
    const std::array<QString, 4> cornerCaptions{QStringLiteral("Top left"), QStringLiteral("Top right"),
                                                QStringLiteral("Bottom left"), QStringLiteral("Bottom right")};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(cornerCaptions[std::size_t(i)], Frame2);
        option->setObjectName(QStringLiteral("Option2_%1").arg(i));
        corners->addWidget(option, i / 2, i % 2);
        Option2[std::size_t(i)] = option;
    }
    connect(Check2, &QCheckBox::toggled, Frame2, &QWidget::setVisible);
    // The corners keep their place while hidden: the window keeps one size
    // with the legend shown or not, wide enough for its caption.
    KeepPlaceWhenHidden({Frame2});

    Command2 = new QPushButton(QStringLiteral("OK"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setDefault(true);
    Command3 = new QPushButton(QStringLiteral("Cancel"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAutoDefault(false);
    Command4 = new QPushButton(QStringLiteral("Load"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setAutoDefault(false);
    Command5 = new QPushButton(QStringLiteral("Save"), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setAutoDefault(false);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    connect(Command2, &QPushButton::clicked, this, &frmColors::okClicked);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command4, &QPushButton::clicked, this, [this] {
        const QString start = QFileInfo(colourFile()).isFile()
                                  ? colourFile()
                                  : platform::ProgramFile(kColorFileFilterPattern);
        const QString chosen = ShowOpenFileDialog(this, start, kColorFileFilterName, kColorFileFilterPattern,
                                                  ProductTitle(), kColorFileExtension);
        if (!chosen.isEmpty()) loadFrom(chosen);
    });
    connect(Command5, &QPushButton::clicked, this, [this] {
        const QString chosen = ShowSaveFileDialog(this, colourFile(), kColorFileFilterName, kColorFileFilterPattern,
                                                  ProductTitle(), kColorFileExtension);
        if (!chosen.isEmpty()) saveTo(chosen);
    });

    auto* side = new QVBoxLayout;
    side->addWidget(Frame1);
    side->addWidget(Check1);
    side->addWidget(Check2);
    side->addWidget(Frame2);
    side->addStretch();
    side->addWidget(Command4);
    side->addWidget(Command5);
    side->addWidget(Label1);
    side->addSpacing(8);
    side->addWidget(Command2);
    side->addWidget(Command3);
    auto* all = new QHBoxLayout(this);
    all->addLayout(scale);
    all->addLayout(side);
    all->setSizeConstraint(QLayout::SetFixedSize);

    TranslateForm(this);
    PictureState& st = state();
    m_kind = st.ColorScaleKind;
    const bool percent = m_kind == 2;
    if (networkMode()) {
        for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label4, Frame1, Check1, Command4, Command5, Label1})
            w->hide();
        for (int i = 0; i < 12; ++i) {
            Command1[std::size_t(i)]->hide();
            Picture1[std::size_t(i)]->hide();
        }
        for (QLineEdit* box : Text1) box->hide();
    } else if (!elevationMode()) {
        // The percent scale of the best sites is edited as the signal scale.
        if (percent) st.ColorScaleKind = m_kind = 1;
        Check1->hide();
        Frame1->hide();
        for (QLineEdit* box : Text1) box->setEnabled(false);
    }
    if (elevationMode())
        // Elevation thresholds are whole metres the table holds in 16 bits:
        // "7,125" or "40000" is refused, never rounded or cut to fit.
        for (QLineEdit* box : Text1) NumberBox::attach(box, -32768, 32767)->takeWholeNumbers();
    Label4->setText(elevationMode() ? QStringLiteral("Elevation (m)")
                                    : (percent ? QStringLiteral("%") : QStringLiteral("Signal")));
    fillFromTables();
}

std::int32_t frmColors::swatchColour(int i) const { return m_colours[std::size_t(i)]; }

void frmColors::setSwatchColour(int i, std::int32_t colour) {
    m_colours[std::size_t(i)] = colour;
    QFrame* swatch = Picture1[std::size_t(i)];
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, qColour(colour));
    swatch->setPalette(palette);
}

int frmColors::fileMode() const { return elevationMode() ? ColorFileMode::Elevation : ColorFileMode::Signal; }

QString frmColors::colourFile() const {
    const ColorScales& s = colorScales();
    return elevationMode() ? s.ElevationColorFile : s.SignalColorFile;
}

void frmColors::fillFromTables() {
    const ColorScales& s = colorScales();
    if (elevationMode()) {
        Option1[s.AbsoluteScale == 0 ? 0 : 1]->setChecked(true);
        for (int i = 0; i < 12; ++i) setSwatchColour(i, s.ElevationColorTable[std::size_t(i)]);
        for (int i = 0; i < 11; ++i) Text1[std::size_t(i)]->setText(QString::number(s.ElevationThresholds[std::size_t(i)]));
    } else {
        for (int i = 0; i < 12; ++i) setSwatchColour(i, s.SignalColorTable[std::size_t(i)]);
        for (int i = 0; i < 11; ++i) Text1[std::size_t(i)]->setText(numberText(s.SignalThresholds[std::size_t(i)]));
    }
    Label1->setText(FileNameOf(colourFile()));
    Check1->setChecked(s.StratifiedColors == 1);
    Check2->setChecked(s.LegendPlace > 0);
    Frame2->setVisible(s.LegendPlace > 0);
    Option2[std::size_t(std::max(1, std::min(4, int(s.LegendPlace))) - 1)]->setChecked(true);
}

void frmColors::relativeClicked() {
    const terrain::PendingMapHeader& pending = terrain::state().pendingMapHeader;
    for (int i = 0; i < 11; ++i) {
        const double v = double(pending.minx) + (double(pending.maxx) - double(pending.minx)) * i / 10.0;
        Text1[std::size_t(i)]->setText(QString::number(static_cast<long long>(std::nearbyint(v))));
    }
}

void frmColors::absoluteClicked() {
    Text1[0]->setText(QStringLiteral("1"));
    for (int i = 1; i < 11; ++i) Text1[std::size_t(i)]->setText(QString::number(100 * i));
}

void frmColors::okClicked() {
    ColorScales& s = colorScales();
    if (elevationMode()) s.AbsoluteScale = Option1[1]->isChecked() ? 1 : 0;
    s.StratifiedColors = Check1->isChecked() ? 1 : 0;
    s.LegendPlace = 0;
    if (Check2->isChecked())
        for (int i = 0; i < 4; ++i)
            if (Option2[std::size_t(i)]->isChecked()) s.LegendPlace = static_cast<std::int16_t>(i + 1);
    if (elevationMode()) {
        s.ElevationColorTable = m_colours;
        for (int i = 0; i < 11; ++i) {
            double v = 0;
            if (boxNumber(Text1[std::size_t(i)], v))
                s.ElevationThresholds[std::size_t(i)] = static_cast<std::int16_t>(std::nearbyint(std::clamp(v, -32768.0, 32767.0)));
        }
    } else if (!networkMode()) {
        s.SignalColorTable = m_colours;
    }
    accept();
}

bool frmColors::loadFrom(const QString& path) {
    QString error;
    if (!LoadColorFile(colorScales(), path, fileMode(), &error)) {
        ShowMessage(error, MsgStyle::Exclamation);
        return false;
    }
    fillFromTables();
    return true;
}

bool frmColors::saveTo(const QString& path) {
    std::array<double, 11> thresholds{};
    for (int i = 0; i < 11; ++i) {
        double v = 0;
        thresholds[std::size_t(i)] = boxNumber(Text1[std::size_t(i)], v) ? v : 0;
    }
    int legend = 0;
    if (Check2->isChecked()) {
        legend = -1;   // no corner chosen: the line is left out
        for (int i = 0; i < 4; ++i)
            if (Option2[std::size_t(i)]->isChecked()) legend = i + 1;
    }
    const QStringList lines = ColorFileLines(Option1[1]->isChecked() ? 1 : 0, Check1->isChecked() ? 1 : 0, thresholds,
                                             m_colours, legend);
    Label1->setText(FileNameOf(path));
    QString error;
    if (!WriteColorFile(path, lines, &error)) {
        ShowMessage(error, MsgStyle::Critical);
        return false;
    }
    ColorScales& s = colorScales();
    (elevationMode() ? s.ElevationColorFile : s.SignalColorFile) = path;
    return true;
}

namespace pictures {

void ShowColorScaleDialog() {
    frmColors dialog(MainWindowWidget());
    dialog.exec();
}

} // namespace pictures
