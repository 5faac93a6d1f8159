/*
 * Lets the user set the scale of the S-meter readings and shows at once what it means for each
 * mark. Changes collect in a working copy, m_working, and reach the settings only through
 * confirm(). Checking a preset button runs presetChosen(), which loads the working copy, sets the
 * scale mode and fills the boxes; typing then goes through boxEdited(). Both paths end in
 * update(), which rewrites the level labels on top of the marks painted by draw(). The constructor
 * therefore builds every widget before it checks the first preset.
 */
#include "link/frmSunit.h"

#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "core/ShownNumber.h"
#include "core/TextBoxHelpers.h"
#include "network/NetworkRevision.h"
#include "pictures/PictureBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace radiolink;

namespace {

// Picture1's drawing scale and its size on screen.
constexpr double kScaleLeft = 0.3;
// One unit of x is one mark, so mark i is centred at x = i and the room right of the last mark is
// left for the band name. Over 660 pixels the 13.7 units come to about 48 pixels each.
constexpr double kScaleRight = 14.0;
constexpr double kScaleBottom = 8.0;
constexpr int kPictureWidth_px = 660;
constexpr int kPictureHeight_px = 150;
// The height of a line of the font the picture's size was chosen for.
constexpr int kDesignLineHeight_px = 16;
constexpr int kDesignDpi = 96;
// Rows of the picture, in scale units from the top.
constexpr double kMarkNameTop = 0.2;
constexpr double kBoxTop = 2.4;
constexpr double kBoxBottom = 3.6;
constexpr double kBoxHalfWidth = 0.4;
// The two rows of levels lie 2 units apart: 37.5 pixels at the base height of 150 (18.75 per
// unit), more than the 16 pixels of a text line.
constexpr double kBelow30LevelsTop = 4.0;
constexpr double kFrom30LevelsTop = 6.0;
constexpr double kBandNameMargin = 0.1;   // from the right edge
// Label5 indexes: mark i below 30 MHz is i, from 30 MHz i + 20.
constexpr int kFrom30LabelOffset = 20;
// With twelve marks this is 13, and 33 with the offset, which is the last element of Label5. Any
// further mark needs a larger array, and from 20 marks on the offset must grow too, or the two
// bands would share indexes.
constexpr int kBandNameIndex = kSUnitMarkCount + 1;

// Text of a working value in its box, in the user's decimal point: single
// precision, so 50.06 shows as typed rather than as its double expansion.
QString workingText(float value) {
    return ShownNumber(double(value), 'g', 7);
}

// The frame as parent does more than own the button: radio buttons under one parent exclude each
// other, so presets and scale modes form two independent groups.
QRadioButton* addOption(QGroupBox* frame, QLayout* layout, const QString& caption, const QString& name) {
    auto* option = new QRadioButton(caption, frame);
    option->setObjectName(name);
    layout->addWidget(option);
    return option;
}

} // namespace

frmSunit::frmSunit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSunit"));
    setWindowTitle(QStringLiteral("S-Unit options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // The two bands: S9 level and step, boxes 3 and 4 from 30 MHz, 1 and 2 below.
    const auto makeBand = [this](QGroupBox*& frame, const QString& caption, const QString& frameName,
                                 QLabel*& s9Label, const QString& s9LabelName, QLabel*& stepLabel,
                                 const QString& stepLabelName, int s9Box) {
        frame = new QGroupBox(caption, this);
        frame->setObjectName(frameName);
        auto* grid = new QGridLayout(frame);
        s9Label = new QLabel(QStringLiteral("S9 level"), frame);
        s9Label->setObjectName(s9LabelName);
        stepLabel = new QLabel(QStringLiteral("dB per S-unit"), frame);
        stepLabel->setObjectName(stepLabelName);
        for (int i = s9Box; i <= s9Box + 1; ++i) {
            auto* box = new QLineEdit(frame);
            box->setObjectName(QStringLiteral("Text1_%1").arg(i));
            box->setFixedWidth(80);
            // textChanged also fires when the program sets the text; m_busy is how boxEdited()
            // tells that from typing. The index is captured by value because the signal comes long
            // after the loop has ended.
            connect(box, &QLineEdit::textChanged, this, [this, i] { boxEdited(i); });
            Text1[std::size_t(i)] = box;
        }
        grid->addWidget(s9Label, 0, 0);
        grid->addWidget(Text1[std::size_t(s9Box)], 0, 1);
        grid->addWidget(stepLabel, 1, 0);
        grid->addWidget(Text1[std::size_t(s9Box + 1)], 1, 1);
    };
    makeBand(Frame1, QStringLiteral("Fx >= 30MHz"), QStringLiteral("Frame1"), Label2, QStringLiteral("Label2"),
             Label4[0], QStringLiteral("Label4_0"), 3);
    makeBand(Frame2, QStringLiteral("Fx < 30MHz"), QStringLiteral("Frame2"), Label3, QStringLiteral("Label3"),
             Label4[1], QStringLiteral("Label4_1"), 1);

    Frame3 = new QGroupBox(QStringLiteral("Presets"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* presets = new QVBoxLayout(Frame3);
    const std::array<QString, 3> presetCaptions{QStringLiteral("Velatra default values"),
                                                QStringLiteral("IARU Region 1 standard"),
                                                QStringLiteral("Custom")};
    for (int i = 0; i < 3; ++i) {
        QRadioButton* option = addOption(Frame3, presets, presetCaptions[std::size_t(i)],
                                         QStringLiteral("Option2_%1").arg(i));
        // Choosing a preset (by hand or by the dialog) runs its action; a
        // preset already chosen is not chosen again.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            // The button being switched off sends toggled as well, so without this test the old
            // preset would be loaded again on every change.
            if (on) presetChosen(SUnitPreset(i));
        });
        Option2[std::size_t(i)] = option;
    }

    Frame4 = new QGroupBox(QStringLiteral("Scale"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* modes = new QVBoxLayout(Frame4);
    Option1[0] = addOption(Frame4, modes, QStringLiteral("Relative to receiver sensitivity"),
                           QStringLiteral("Option1_0"));
    Option1[1] = addOption(Frame4, modes, QStringLiteral("Absolute"), QStringLiteral("Option1_1"));
    for (QRadioButton* option : Option1)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) scaleModeChosen();
        });

    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(QColor(255, 255, 255));
    // The scale's picture grows with a font larger than the one its size was
    // chosen for (120 dpi and more): the level labels and the band names
    // then keep apart.
    const double grow = std::max({1.0, fontMetrics().height() / double(kDesignLineHeight_px),
                                  logicalDpiY() / double(kDesignDpi)});
    // At 120 dpi, with a line height of up to 20 pixels, grow is 1.25 and the picture becomes 825
    // by 188 pixels. It never shrinks below the base size.
    const QSize picture(int(std::lround(kPictureWidth_px * grow)), int(std::lround(kPictureHeight_px * grow)));
    Picture1->setPictureSize(picture.width(), picture.height());
    Picture1->setFixedSize(picture);
    Picture1->setFocusPolicy(Qt::NoFocus);
    for (int i = 1; i <= kBandNameIndex; ++i) {
        for (int index : {i, i + kFrom30LabelOffset}) {
            // As children of Picture1 the labels take the results of toPixels() directly, and
            // their text can change without the marks being painted again.
            auto* label = new QLabel(Picture1);
            label->setObjectName(QStringLiteral("Label5_%1").arg(index));
            Label5[std::size_t(index)] = label;
        }
    }

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // A focused auto-default button takes over the Enter key in a dialog; switching that off here
    // leaves Enter with OK even when Cancel has the focus.
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmSunit::confirm);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* choices = new QVBoxLayout;
    choices->addWidget(Frame3);
    choices->addWidget(Frame4);
    auto* bands = new QVBoxLayout;
    bands->addWidget(Frame2);
    bands->addWidget(Frame1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(choices);
    top->addLayout(bands);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout;
    layout->addLayout(top);
    layout->addWidget(Picture1);
    setLayout(layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Has to come before the unit is appended, so that it meets the plain captions set above.
    TranslateForm(this);
    // Both S9 captions carry the microvolt unit of the language in use.
    Label2->setText(Label2->text() + QStringLiteral(" (") + MicrovoltUnit() + QStringLiteral(")"));
    // Copies the finished caption, unit included; appending the unit to Label3 as well would show
    // it twice.
    Label3->setText(Label2->text());
    draw();
    // Must stay last: the check sends toggled, and presetChosen() then uses the boxes, the mode
    // buttons and the level labels. It also gives m_working its first values from the settings.
    Option2[std::size_t(PresetOfSettings(programSettings().link))]->setChecked(true);
}

// Linear map from scale units to pixels, y growing downwards. On a picture of 660 by 150, the
// point (1, 2.4) lands at x = 0.7 * 660 / 13.7, about 33.7, and y = 2.4 * 150 / 8 = 45.
QPointF frmSunit::toPixels(double x, double y) const {
    return {(x - kScaleLeft) * Picture1->ScaleWidth() / (kScaleRight - kScaleLeft),
            y * Picture1->ScaleHeight() / kScaleBottom};
}

void frmSunit::placeLabel(QLabel* label, double centreX, double top) {
    // The label must take the size of its new text first, since the centring below uses its width.
    label->adjustSize();
    const QPointF at = toPixels(centreX, top);
    label->move(qRound(at.x() - label->width() / 2.0), qRound(at.y()));
}

void frmSunit::draw() {
    Picture1->setAutoRedraw(true);
    Picture1->Cls();
    Picture1->draw([this](QPainter& painter) {
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(painter.font());
        for (int x = 1; x <= kSUnitMarkCount; ++x) {
            const QString name = SUnitMarkName(x);
            const QPointF nameAt = toPixels(x, kMarkNameTop);
            // drawText places the baseline, so the ascent is added to make kMarkNameTop the upper
            // edge of the name; half its width is taken off to centre it on the mark.
            painter.drawText(QPointF(nameAt.x() - metrics.horizontalAdvance(name) / 2.0,
                                     nameAt.y() + metrics.ascent()),
                             name);
            const QRectF box(toPixels(x - kBoxHalfWidth, kBoxTop), toPixels(x + kBoxHalfWidth, kBoxBottom));
            // Marks up to 9 are green, those beyond S9 red.
            painter.fillRect(box, x <= 9 ? QColor(0, 255, 0) : QColor(255, 0, 0));
            painter.drawRect(box);
        }
    });
}

// Hides QWidget::update(): inside this class a plain update() rewrites the labels, and a repaint
// request needs the QWidget:: prefix.
void frmSunit::update() {
    const bool relative = scaleMode() == SUnitScaleMode::Relative;
    const struct {
        int offset;
        float s9_uV;
        float step_dB;
        double top;
        QString bandName;
    } bands[] = {
        {0, m_working.s9Below30_uV, m_working.stepBelow30_dB, kBelow30LevelsTop, QStringLiteral("< 30MHz")},
        {kFrom30LabelOffset, m_working.s9From30_uV, m_working.stepFrom30_dB, kFrom30LevelsTop,
         QStringLiteral(">= 30MHz")},
    };
    for (const auto& band : bands) {
        for (int i = 1; i <= kSUnitMarkCount; ++i) {
            QLabel* label = Label5[std::size_t(band.offset + i)];
            // On a relative scale there is no fixed microvolt level to show, so the labels are
            // emptied but kept, ready for a switch back to the absolute scale.
            label->setText(relative ? QString() : SUnitMarkText(i, band.s9_uV, band.step_dB));
            placeLabel(label, i, band.top);
        }
        QLabel* name = Label5[std::size_t(band.offset + kBandNameIndex)];
        name->setText(relative ? QString() : band.bandName);
        name->adjustSize();
        // Here the label's right edge is fixed, not its centre, so a longer band name grows to the
        // left and stays inside the picture.
        const QPointF rightEdge = toPixels(kScaleRight - kBandNameMargin, band.top);
        name->move(qRound(rightEdge.x()) - name->width(), qRound(rightEdge.y()));
    }
}

SUnitScaleMode frmSunit::scaleMode() const {
    // Reads as relative while neither button is checked, which is the state before the first
    // preset is applied.
    return Option1[1]->isChecked() ? SUnitScaleMode::Absolute : SUnitScaleMode::Relative;
}

// Returns a reference into m_working, so boxEdited() can assign through it. Any index other than 1
// to 3 falls to the step from 30 MHz; callers pass 1 to 4.
float& frmSunit::workingValue(int index) {
    switch (index) {
    case 1: return m_working.s9Below30_uV;
    case 2: return m_working.stepBelow30_dB;
    case 3: return m_working.s9From30_uV;
    default: return m_working.stepFrom30_dB;
    }
}

void frmSunit::presetChosen(SUnitPreset preset) {
    // Filling the boxes sends textChanged for each one. With the flag set, boxEdited() leaves
    // m_working alone, so the preset's exact values are not replaced by clamped readings of the
    // box text.
    m_busy = true;
    const PresetValues values = ValuesOfPreset(preset, programSettings().link);
    m_working = values.working;
    // The mode serves as index into Option1, so the values of SUnitScaleMode must keep the order
    // of the buttons: relative 0, absolute 1.
    Option1[std::size_t(values.mode)]->setChecked(true);
    // The mode may have been chosen already, when its button sends nothing.
    scaleModeChosen();
    for (int i = 1; i <= 4; ++i) Text1[std::size_t(i)]->setEnabled(values.editable);
    for (QRadioButton* option : Option1) option->setEnabled(values.editable);
    for (int i = 1; i <= 4; ++i) SetTextSelectAll(workingText(workingValue(i)), Text1[std::size_t(i)]);
    m_busy = false;
}

void frmSunit::scaleModeChosen() {
    const bool absolute = scaleMode() == SUnitScaleMode::Absolute;
    // Only the S9 boxes are hidden; the steps apply in both modes. A hidden level stays in
    // m_working and shows again when the mode returns to absolute.
    Text1[1]->setVisible(absolute);
    Text1[3]->setVisible(absolute);
    update();
}

void frmSunit::boxEdited(int index) {
    if (!m_busy) {
        // Boxes 1 and 3 hold S9 levels (µV), 2 and 4 steps (dB).
        const bool s9Box = index % 2 == 1;
        // The clamped number goes to the working copy only; the box keeps the text as typed, so an
        // unfinished entry is not rewritten under the cursor.
        workingValue(index) =
            float(s9Box ? ClampTextValue(kS9LevelMin_uV, kS9LevelMax_uV, Text1[std::size_t(index)])
                        : ClampTextValue(kSUnitStepMin_dB, kSUnitStepMax_dB, Text1[std::size_t(index)]));
    }
    update();
}

void frmSunit::confirm() {
    // The settings are stored before the change is announced, so that whoever reacts to it reads
    // the new scale.
    StoreSUnitScale(scaleMode(), m_working, programSettings().link);
    // The S-meters of an open radio link window read on the new scale.
    network::NoteLinkOptionChange();
    accept();
}
