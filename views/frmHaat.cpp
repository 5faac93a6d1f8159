/*
 * Gathers a centre, an antenna height and a sampling scheme in a modal dialog, then writes the
 * report and opens it in the text viewer. Each edit of a box runs boxChanged, which puts the
 * clamped number into m_kept, so compute stores and hands on m_kept and not the box texts. compute
 * adds the centre's position and ground before it accepts the dialog, and OpenHaat then copies the
 * kept values out for WriteAndShowHaatReport. The chosen centre stays in the network state's
 * CurrentUnit, where the number after the last unit means the cursor.
 */
#include "views/frmHaat.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/ListItems.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "core/frmConversion.h"
#include "link/LinkWindowText.h"
#include "network/NetworkModel.h"
#include "terrain/MapGridLookup.h"
#include "views/TextViewer.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

constexpr int kKindDistance = 0, kKindHeight = 1, kKindAngle = 2;
// The default distances are 2 miles.
constexpr double kDefaultDistance_km = 3.218688;
// With the first point at the start distance, the defaults give 360 / 45 = 8 radials whose 5
// points end at 5 x 3.218688 = 16.09 km, or 10 miles.
constexpr double kDefaultAzt_deg = 45;
constexpr int kDefaultPoints = 5;

struct Range {
    double min, max;
};
constexpr Range kHeightRange{0, 100000};
// This range and the three below serve twice: they check the stored setting when the dialog opens
// and clamp what is typed later.
constexpr Range kAztRange{1, 90};
constexpr Range kStepRange{0.1, 100};
constexpr Range kPointsRange{1, 1000};
constexpr Range kStartRange{0.1, 1000};

QString numberText(double x) { return radiolink::ShortNumberText(x); }
QString numberText(float x) { return radiolink::ShortNumberText(x); }

// A kept value as its setting holds it: "." and no grouping in every
// language, single precision as the value is kept (0.26, not 0.25999999).
QString settingText(float x) { return QString::number(double(x), 'g', 7); }

} // namespace

frmHaat::frmHaat(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmHaat"));
    setWindowTitle(QStringLiteral("Height Above Average Terrain"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Combo1 = new QComboBox(this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    Text4 = new QLineEdit(this);
    Text5 = new QLineEdit(this);
    Command1 = new QPushButton(QStringLiteral("Compute"), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command3 = new QPushButton(QStringLiteral("USA default"), this);
    Command4 = new QPushButton(QStringLiteral("Euro default"), this);
    auto* label2 = new QLabel(QStringLiteral("Azimuth step"), this);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Centre"), this), Combo1);
    form->addRow(new QLabel(QStringLiteral("Antenna height above ground (m)"), this), Text1);
    form->addRow(label2, Text2);
    form->addRow(new QLabel(QStringLiteral("Start at distance  (km)"), this), Text5);
    form->addRow(new QLabel(QStringLiteral("Number of points per radial"), this), Text4);
    form->addRow(new QLabel(QStringLiteral("Distance step  (km)"), this), Text3);
    auto* presets = new QHBoxLayout;
    presets->addWidget(Command3);
    presets->addWidget(Command4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(presets);
    layout->addLayout(buttons);

    // Load
    TranslateForm(this);
    // Added after TranslateForm, which therefore meets the plain caption without the sign.
    label2->setText(label2->text() + QStringLiteral(" (") + DegreeSign() + QStringLiteral(")"));
    network::NetworkState& net = network::state();
    // Units count from 1 and list rows from 0, so row = unit - 1. With 3 units, "Cursor" is row 3
    // and stands for CurrentUnit 4.
    for (int u = 1; u <= net.units.count(); ++u) ListAddItem(Combo1, net.units[u].name.text().trimmed());
    ListAddItem(Combo1, QStringLiteral("Cursor"));
    if (!net.units.contains(net.CurrentUnit)) net.CurrentUnit = std::int16_t(net.units.count() + 1);
    Combo1->setCurrentIndex(net.CurrentUnit - 1);

    NumberBox::attach(Text4, kPointsRange.min, kPointsRange.max)->takeWholeNumbers();   // a count of points
    // Connected before the boxes are filled, so the fills below already reach m_kept. textChanged
    // stays silent when a text does not change, which is why boxChanged is also called once for
    // each box after the fills.
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5})
        connect(box, &QLineEdit::textChanged, this, [this, box] { boxChanged(box); });
    // The antenna height starts from the network's coverage settings; compute neither writes it
    // back there nor saves it as a setting.
    SetTextSelectAll(numberText(net.coverage.SensorH), Text1);
    // A stored value that is not one number in its box's range (edited by
    // hand) opens as the default.
    SetTextSelectAll(numberText(ReadSettingDouble(QStringLiteral("HaatAzt"), kDefaultAzt_deg, kAztRange.min, kAztRange.max)),
                     Text2);
    SetTextSelectAll(
        numberText(ReadSettingDouble(QStringLiteral("HaatDis"), kDefaultDistance_km, kStepRange.min, kStepRange.max)), Text3);
    // The cast picks the double overload of numberText; a plain int would be ambiguous between
    // double and float.
    SetTextSelectAll(numberText(double(ReadSettingInt(QStringLiteral("HaatNbr"), kDefaultPoints, int(kPointsRange.min),
                                                      int(kPointsRange.max)))),
                     Text4);
    SetTextSelectAll(
        numberText(ReadSettingDouble(QStringLiteral("HaatMin"), kDefaultDistance_km, kStartRange.min, kStartRange.max)), Text5);
    // Boxes whose text is not a number keep these.
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5}) boxChanged(box);
    tselect();

    InstallConversionShortcut(Text1, kKindHeight);
    InstallConversionShortcut(Text2, kKindAngle);
    InstallConversionShortcut(Text3, kKindDistance);
    InstallConversionShortcut(Text5, kKindDistance);

    // The preset changes the scheme and leaves the antenna height alone. With the first point at
    // the start distance, 51 points 0.26 km apart reach from 3 to 3 + 50 x 0.26 = 16 km, on 360 /
    // 45 = 8 radials.
    connect(Command3, &QPushButton::clicked, this, [this] {
        Text2->setText(QStringLiteral("45"));
        Text3->setText(numberText(0.26));
        Text4->setText(QStringLiteral("51"));
        Text5->setText(QStringLiteral("3"));
        tselect();
    });
    // Here 5 points 3 km apart reach from 3 to 3 + 4 x 3 = 15 km, on 360 / 10 = 36 radials.
    connect(Command4, &QPushButton::clicked, this, [this] {
        Text2->setText(QStringLiteral("10"));
        Text3->setText(QStringLiteral("3"));
        Text4->setText(QStringLiteral("5"));
        Text5->setText(Text3->text());
        tselect();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { compute(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

// Text1 is left out because the presets do not touch it. Trimming a text that had blanks around it
// sends textChanged and so runs boxChanged again.
void frmHaat::tselect() {
    for (QLineEdit* box : {Text2, Text3, Text4, Text5}) SetTextSelectAll(box->text().trimmed(), box);
}

void frmHaat::boxChanged(QLineEdit* box) {
    // Red while outside its range, the range in its tool-tip; the clamped
    // number is kept. A text that is no number keeps the number before it.
    const auto clamp = [box](Range r) { return ClampTextValue(r.min, r.max, box); };
    // The box pointer picks both the range and the field: 120 in Text2 is kept as 90 degrees. The
    // count of points is rounded before the cast, which would cut 7.9 to 7, and its limit of 1000
    // fits the 16-bit field.
    if (box == Text1) m_kept.antennaHeight_m = float(clamp(kHeightRange));
    else if (box == Text2) m_kept.aztStep_deg = float(clamp(kAztRange));
    else if (box == Text3) m_kept.distanceStep_km = float(clamp(kStepRange));
    else if (box == Text4) m_kept.points = std::int16_t(std::nearbyint(clamp(kPointsRange)));
    else if (box == Text5) m_kept.start_km = float(clamp(kStartRange));
}

// Returns m_kept on a refusal too, then without a new centre, so the returned value does not tell
// success. The dialog's result does: accept runs only after a centre with ground was found.
views::HaatParameters frmHaat::compute() {
    network::NetworkState& net = network::state();
    // Set before the ground is checked, so the choice stays in the network state even when the
    // centre is refused.
    net.CurrentUnit = std::int16_t(Combo1->currentIndex() + 1);
    if (net.units.contains(net.CurrentUnit)) {
        const network::UnitRecord& u = net.units[net.CurrentUnit];
        // A unit where the elevation data hold no ground has no antenna base
        // (the radio link window refuses its links): its own elevation is no
        // ground the radials could be measured against.
        const GroundAnswer ground = GroundElevationWithReason(u.longitude_deg, u.latitude_deg);
        // Tests whether there is an elevation at all; ground at exactly 0 m passes.
        if (!ground.elevation_m) {
            ShowMessage(QStringLiteral("There is no ground elevation under \"%1\" at %2 %3: %4. The HAAT report "
                                       "needs the centre's ground; choose another centre, or open a map that holds "
                                       "ground there.")
                            .arg(u.name.trimmed(), FormatLatDms(u.latitude_deg), FormatLonDms(u.longitude_deg),
                                 ground.noGroundReason),
                        MsgStyle::Exclamation);
            return m_kept;
        }
        m_kept.latitude_deg = u.latitude_deg;
        m_kept.longitude_deg = u.longitude_deg;
        // The lookup above only decides whether the unit can be used. The radials are measured
        // against the elevation stored in the unit, which may differ from the map's.
        m_kept.ground_m = u.elevation_m;
    } else {
        // The ground under the cursor as the map or the tiles in use give it
        // now: the elevation the read-out last kept may come from a map that
        // is gone (File > New networks) or from a void.
        const CoordinateState& c = coordinateState();
        const GroundAnswer ground = GroundElevationWithReason(c.CursorLon, c.CursorLat);
        if (!ground.elevation_m) {
            ShowMessage(QStringLiteral("There is no ground elevation under the cursor at %1 %2: %3. The HAAT report "
                                       "needs the centre's ground; choose a unit, or open a map that holds ground "
                                       "there.")
                            .arg(FormatLatDms(c.CursorLat), FormatLonDms(c.CursorLon), ground.noGroundReason),
                        MsgStyle::Exclamation);
            return m_kept;
        }
        m_kept.latitude_deg = c.CursorLat;
        m_kept.longitude_deg = c.CursorLon;
        m_kept.ground_m = *ground.elevation_m;
    }
    // Reached only with a usable centre, so a refused Compute leaves the stored scheme as it was.
    // The clamped numbers are saved, which lets them pass the range check at the next opening.
    WriteSetting(QStringLiteral("HaatAzt"), settingText(m_kept.aztStep_deg));
    WriteSetting(QStringLiteral("HaatDis"), settingText(m_kept.distanceStep_km));
    WriteSettingInt(QStringLiteral("HaatNbr"), m_kept.points);
    WriteSetting(QStringLiteral("HaatMin"), settingText(m_kept.start_km));
    accept();
    return m_kept;
}

// A returned text means failure. The viewer is then not opened, since it could show a report left
// from an earlier run.
void WriteAndShowHaatReport(const views::HaatParameters& p) {
    if (const auto error = views::WriteHaatReport(p, QDateTime::currentDateTime())) {
        ShowMessage(QStringLiteral("Unable to create Haat report\r\n") + *error, MsgStyle::Exclamation);
        return;
    }
    if (const auto problem = views::OpenInTextViewer(views::HaatReportPath()))
        ShowMessage(*problem, MsgStyle::Exclamation);
}

void OpenHaat(QWidget* owner) {
    views::HaatParameters p;
    {
        frmHaat dialog(owner);
        if (dialog.exec() != QDialog::Accepted) return;
        // kept() refers to a member of the dialog, so the values are copied before the block ends
        // and destroys it. The dialog is thus gone while the report is written and shown.
        p = dialog.kept();
    }
    WriteAndShowHaatReport(p);
}
