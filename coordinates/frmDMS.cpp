#include "coordinates/frmDMS.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "coordinates/UtmMgrs.h"
#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "core/ValueHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Holds the guard flag for the time the dialog writes its own boxes.
class GuardScope {
public:
    explicit GuardScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~GuardScope() { m_flag = false; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    bool& m_flag;
};

// The box's number: the last text that was wholly one number ("." or ","
// as the point). A text that is no number (red), an emptied box as much as
// any other, leaves the number the box held before it: the position stays
// until the box holds a number again.
std::optional<double> boxNumber(const QLineEdit* box) { return NumberBoxValue(box); }

// Degrees, minutes and seconds boxes as one angle; a box that never held a
// number counts as 0.
double dmsValue(const QLineEdit* degrees, const QLineEdit* minutes, const QLineEdit* seconds) {
    return boxNumber(degrees).value_or(0) + boxNumber(minutes).value_or(0) / 60 +
           boxNumber(seconds).value_or(0) / 3600;
}

// Rounded to 6 decimals in the user's locale, without trailing zeros.
QString decimalText(float value) {
    const double rounded = std::round(double(value) * 1e6) / 1e6 + 0.0;   // + 0.0: no "-0"
    QString text = ShownNumber(rounded, 'f', 6);
    const QString point = UserDecimalMark();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

// A box red while outside [min, max], the range in its tool-tip, holding
// its number clamped into it; checked before the window's own handling of a
// change sees the text.
QLineEdit* numberBox(QWidget* parent, const QString& name, int width, double min, double max) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaximumWidth(width);
    BindClampedNumberBox(box, min, max);
    return box;
}

// The boxes' ranges: degrees of each axis (the hemisphere button gives the
// sign), minutes and seconds, the signed decimal degrees.
constexpr double kMaxLon_deg = 180, kMaxLat_deg = 90, kMaxMinutes = 60, kMaxSeconds = 60;

} // namespace

frmDMS::frmDMS(float& lon_deg, float& lat_deg, QWidget* parent)
    : QDialog(parent), m_lon_deg(lon_deg), m_lat_deg(lat_deg) {
    setObjectName(QStringLiteral("frmDMS"));
    setWindowTitle(QStringLiteral("Coordinates"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    const CoordinateState& st = coordinateState();
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    for (int i = 0; i < 6; ++i) {
        const bool degrees = i == 0 || i == 3;
        const double max = i == 0 ? kMaxLon_deg : i == 3 ? kMaxLat_deg : i % 3 == 1 ? kMaxMinutes : kMaxSeconds;
        Text1[std::size_t(i)] = numberBox(this, QStringLiteral("Text1_%1").arg(i), degrees ? 48 : 64, 0, max);
    }
    Text3[0] = numberBox(this, QStringLiteral("Text3_0"), 120, -kMaxLon_deg, kMaxLon_deg);
    Text3[1] = numberBox(this, QStringLiteral("Text3_1"), 120, -kMaxLat_deg, kMaxLat_deg);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    MarkTextBox(Text2);   // a grid locator

    Command1 = new QPushButton(st.HemisphereLetters[kEast], this);
    Command2 = new QPushButton(st.HemisphereLetters[kNorth], this);
    Command3 = new QPushButton(QStringLiteral("OK"), this);
    Command4 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3->setObjectName(QStringLiteral("Command3"));
    Command4->setObjectName(QStringLiteral("Command4"));
    for (QPushButton* b : {Command1, Command2, Command4}) b->setAutoDefault(false);
    Command3->setDefault(true);
    Command1->setMaximumWidth(32);
    Command2->setMaximumWidth(32);
    Label9 = label(QStringLiteral("Label9"), st.GridSystem);

    // Latitude on top, longitude below, as a position is read aloud. Each row:
    // caption, degrees, degree sign, minutes, "'", seconds, '"', hemisphere.
    auto* dms = new QGridLayout;
    auto addDmsRow = [&](int row, const std::array<int, 4>& labelNumbers, const QString& caption,
                         int firstBox, QPushButton* hemisphere) {
        const std::array<QString, 4> marks{caption, DegreeSign(), QStringLiteral("'"), QStringLiteral("\"")};
        for (int i = 0; i < 4; ++i) {
            dms->addWidget(label(QStringLiteral("Label%1").arg(labelNumbers[std::size_t(i)]), marks[std::size_t(i)]),
                           row, 2 * i);
            if (i < 3) dms->addWidget(Text1[std::size_t(firstBox + i)], row, 2 * i + 1);
        }
        dms->addWidget(hemisphere, row, 7);
    };
    addDmsRow(0, {2, 6, 7, 8}, QStringLiteral("Latitude"), 3, Command2);
    addDmsRow(1, {1, 3, 4, 5}, QStringLiteral("Longitude"), 0, Command1);

    auto* other = new QGridLayout;
    other->addWidget(label(QStringLiteral("Label11"), QStringLiteral("Latitude")), 0, 0);
    other->addWidget(Text3[1], 0, 1);
    other->addWidget(label(QStringLiteral("Label10"), QStringLiteral("Longitude")), 1, 0);
    other->addWidget(Text3[0], 1, 1);
    other->addWidget(Label9, 2, 0);
    other->addWidget(Text2, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dms);
    layout->addLayout(other);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Every box is filled fully selected so that typing replaces it; only the
    // box with the focus shows its selection.
    setStyleSheet(QStringLiteral("QLineEdit:!focus { selection-background-color: palette(base); "
                                 "selection-color: palette(text); }"));

    for (QLineEdit* box : Text1)
        connect(box, &QLineEdit::textChanged, this, [this] { if (!m_guard) EnterDms(); });
    for (QLineEdit* box : Text3)
        connect(box, &QLineEdit::textChanged, this, [this] { if (!m_guard) EnterDec(); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { if (!m_guard) EnterQra(); });
    connect(Command1, &QPushButton::clicked, this, [this] { toggleHemisphere(Command1, kWest, kEast); });
    connect(Command2, &QPushButton::clicked, this, [this] { toggleHemisphere(Command2, kNorth, kSouth); });
    connect(Command3, &QPushButton::clicked, this, &frmDMS::accepted);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);

    TranslateForm(this);
    m_working = GeoPoint{m_lon_deg, m_lat_deg};
    UpdateDms();
    UpdateDec();
    UpdateQra();
}

void frmDMS::UpdateDms() {
    GuardScope guard(m_guard);
    const CoordinateState& st = coordinateState();
    // The tenth-of-second texts are cut by character position: "073°32'30.0"W"
    // and "45°31'15.0"N" (the degree sign is one character).
    FormatLonDms(m_working.lon_deg);
    const QString lon = st.LonDmsTenths;
    SetTextSelectAll(lon.mid(0, 3), Text1[0]);
    SetTextSelectAll(lon.mid(4, 2), Text1[1]);
    SetTextSelectAll(lon.mid(7, 4), Text1[2]);
    SetControlCaption(Command1, lon.right(1));
    FormatLatDms(m_working.lat_deg);
    const QString lat = st.LatDmsTenths;
    SetTextSelectAll(lat.mid(0, 2), Text1[3]);
    SetTextSelectAll(lat.mid(3, 2), Text1[4]);
    SetTextSelectAll(lat.mid(6, 4), Text1[5]);
    SetControlCaption(Command2, lat.right(1));
}

void frmDMS::UpdateDec() {
    GuardScope guard(m_guard);
    SetTextSelectAll(decimalText(m_working.lon_deg), Text3[0]);
    SetTextSelectAll(decimalText(m_working.lat_deg), Text3[1]);
}

void frmDMS::UpdateQra() {
    GuardScope guard(m_guard);
    ShowRefusedText(Text2, false);
    SetTextSelectAll(FormatGridRef(m_working.lon_deg, m_working.lat_deg), Text2);
}

void frmDMS::EnterDms() {
    const CoordinateState& st = coordinateState();
    double lon = ClampVar(-180.0, 180.0, dmsValue(Text1[0], Text1[1], Text1[2]));
    if (GetControlCaption(Command1) != st.HemisphereLetters[kEast]) lon = -lon;
    double lat = ClampVar(-90.0, 90.0, dmsValue(Text1[3], Text1[4], Text1[5]));
    if (GetControlCaption(Command2) != st.HemisphereLetters[kNorth]) lat = -lat;
    m_working = GeoPoint{float(lon), float(lat)};
    UpdateDec();
    UpdateQra();
}

void frmDMS::EnterDec() {
    if (const auto lon = boxNumber(Text3[0])) m_working.lon_deg = float(ClampVar(-180.0, 180.0, *lon));
    if (const auto lat = boxNumber(Text3[1])) m_working.lat_deg = float(ClampVar(-90.0, 90.0, *lat));
    UpdateDms();
    UpdateQra();
}

void frmDMS::EnterQra() {
    if (coordinateState().GridSystem != QLatin1String("QRA")) {
        float lon = m_working.lon_deg, lat = m_working.lat_deg;
        const bool read = ParseUtmMgrs(Text2->text(), lon, lat);
        ShowRefusedText(Text2, !read);
        if (read) m_working = GeoPoint{lon, lat};
    } else {
        m_working = ReadLocator(Text2->text());
    }
    UpdateDms();
    UpdateDec();
}

void frmDMS::toggleHemisphere(QPushButton* button, int first, int second) {
    const auto& letters = coordinateState().HemisphereLetters;
    const QString& firstLetter = letters[std::size_t(first)];
    SetControlCaption(button, GetControlCaption(button) == firstLetter ? letters[std::size_t(second)] : firstLetter);
    if (!m_guard) EnterDms();
}

void frmDMS::accepted() {
    m_confirmed = true;
    m_lon_deg = m_working.lon_deg;
    m_lat_deg = m_working.lat_deg;
    accept();
}
