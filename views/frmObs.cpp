/*
 * Builds the options dialog over the shared observation state. The boxes are filled from that
 * state once, and after that each edit writes its clamped number straight back, so OK has nothing
 * left to store. A copy taken before any edit is what the Cancel button restores.
 */
#include "views/frmObs.h"

#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/TextBoxHelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The boxes' ranges.
constexpr double kLeastEye_m = 0.01, kLargestEye_m = 10000;
constexpr double kLeastRate_fps = 0.1, kLargestRate_fps = 10;
constexpr double kLeastSpeed_mps = 0.1, kLargestSpeed_mps = 100000;
constexpr int kHeightConversion = 1;   // the eye distance converts from feet

// Seven significant digits hide the noise of widening a float to double: 0.1f would otherwise
// print as 0.10000000149.
QString plain(float v) { return QString::number(double(v), 'g', 7); }

} // namespace

frmObs::frmObs(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmObs"));
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    auto* frame1 = new QGroupBox(QStringLiteral("Stereoscopic view"), this);
    auto* g1 = new QGridLayout(frame1);
    Text1 = new QLineEdit(frame1);
    g1->addWidget(new QLabel(QStringLiteral("Distance between eyes (m)"), frame1), 0, 0);
    g1->addWidget(Text1, 0, 1);
    auto* frame2 = new QGroupBox(QStringLiteral("Flight"), this);
    auto* g2 = new QGridLayout(frame2);
    Text2 = new QLineEdit(frame2);
    Text3 = new QLineEdit(frame2);
    g2->addWidget(new QLabel(QStringLiteral("Frames per second"), frame2), 0, 0);
    g2->addWidget(Text2, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("Speed (m/s)"), frame2), 1, 0);
    g2->addWidget(Text3, 1, 1);
    layout->addWidget(frame1);
    layout->addWidget(frame2);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setDefault(true);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    TranslateForm(this);

    views::ObserveOptions& o = views::observationState().options;
    // Must be copied before the handlers below can change the options.
    m_found = o;
    // The boxes are filled before textChanged is connected, so showing a rounded value does not
    // write it back.
    SetTextSelectAll(plain(o.EyeDistance), Text1);
    SetTextSelectAll(plain(o.FlightFramesPerSecond), Text2);
    SetTextSelectAll(plain(o.FlightSpeed), Text3);
    // The capture refers to the shared options themselves, so it outlives this constructor; that
    // state must outlive the dialog.
    connect(Text1, &QLineEdit::textChanged, this,
            [this, &o] { o.EyeDistance = float(ClampTextValue(kLeastEye_m, kLargestEye_m, Text1)); });
    InstallConversionShortcut(Text1, kHeightConversion);
    connect(Text2, &QLineEdit::textChanged, this, [this, &o] {
        o.FlightFramesPerSecond = float(ClampTextValue(kLeastRate_fps, kLargestRate_fps, Text2));
    });
    connect(Text3, &QLineEdit::textChanged, this,
            [this, &o] { o.FlightSpeed = float(ClampTextValue(kLeastSpeed_mps, kLargestSpeed_mps, Text3)); });
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    // Puts back the whole struct, not just the three values shown, and only then closes the
    // dialog.
    connect(Command2, &QPushButton::clicked, this, [this, &o] {
        o = m_found;
        reject();
    });
}
