/*
 * Runs the modal dialog that collects the inputs of the Fresnel zone plot and starts the plot.
 * Opening first looks for a 2D map picture and brings it to the front; the constructor then fills
 * the boxes from the saved settings, the network's coverage settings and the link pair. Each
 * choice of a unit rebuilds the list of common nets, and a parallel list maps its entries back to
 * net numbers. Draw checks the ranges, writes the values back to those shared states, closes the
 * dialog and calls the plot, which takes no arguments.
 */
#include "coverage/frmFresnel.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/RangeBoxPair.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/FresnelCoverage.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "pictures/frmPic.h"
#include "pictures/GrayScale.h"
#include "pictures/PictureState.h"

#include <QMdiArea>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace coverage {

namespace {

// draw() writes the ratios under these keys and the constructor reads them back, so a renamed key
// loses the user's saved value and brings back the default.
constexpr char kFresnelMinKey[] = "FresnelMin";
constexpr char kFresnelMaxKey[] = "FresnelMax";

// The number the box holds (a refused text leaves the one before it).
std::optional<double> numberIn(const QLineEdit* box) { return HeldBoxNumber(box); }

// The number as text: "." or the user's separator, no group separators.
QString numberText(double x) {
    // Seven significant digits hide the noise of a stored float: 0.55 kept as a float is
    // 0.550000012 as a double, but is shown as 0.55.
    return ShownNumber(x, 'g', 7);
}

// Units are numbered from 1, so callers pass a list index plus one.
QString unitName(int u) { return network::state().units[u].name.text().trimmed(); }

bool unitEnabled(int u) { return (network::state().units[u].flags & network::kUnitEnabled) != 0; }

bool isMember(int net, int u) { return (network::state().membership(net, u) & network::kMemberBit) != 0; }

} // namespace

// Builds the controls, translates them, loads the values and only then lets the unit choice fill
// the net list. The order matters: chooseUnits() reads both unit lists and sets the state of the
// Draw button.
frmFresnel::frmFresnel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFresnel"));
    setWindowTitle(QStringLiteral("Fresnel Zone Coverage"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Set here as a default, so a caller can replace it between construction and the press of
    // Draw.
    runPlot = [] { DrawFresnelCoverage(); };

    Label4 = new QLabel(QStringLiteral("Centre unit"), this);
    Label5 = new QLabel(QStringLiteral("Mobile unit"), this);
    Label6 = new QLabel(QStringLiteral("Network"), this);
    Combo2[0] = new QComboBox(this);
    Combo2[1] = new QComboBox(this);
    Combo3 = new QComboBox(this);
    Frame1 = new QGroupBox(QStringLiteral("First Fresnel zone clearance"), this);
    Label1 = new QLabel(QStringLiteral("Minimum"), Frame1);
    Text1 = new QLineEdit(Frame1);
    Label10 = new QLabel(QStringLiteral("Maximum"), Frame1);
    Text2 = new QLineEdit(Frame1);
    Check1 = new QCheckBox(QStringLiteral("Solid"), Frame1);
    Shape1 = new QFrame(Frame1);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFixedSize(40, 20);
    Shape1->setAutoFillBackground(true);
    Command2 = new QPushButton(QStringLiteral("Color"), Frame1);
    Frame5 = new QGroupBox(QStringLiteral("Radial range (km)"), this);
    Label3 = new QLabel(QStringLiteral("Minimum"), Frame5);
    Text3 = new QLineEdit(Frame5);
    Label2 = new QLabel(QStringLiteral("Maximum"), Frame5);
    Text4 = new QLineEdit(Frame5);
    Frame3 = new QGroupBox(QStringLiteral("Azimuth range"), this);
    Label7 = new QLabel(QStringLiteral("Minimum"), Frame3);
    Text5 = new QLineEdit(Frame3);
    Label8 = new QLabel(QStringLiteral("Maximum"), Frame3);
    Text6 = new QLineEdit(Frame3);
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command3 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    Command3->setAutoDefault(false);

    const std::pair<QObject*, const char*> names[] = {
        {Label4, "Label4"}, {Label5, "Label5"}, {Label6, "Label6"}, {Combo2[0], "Combo2_0"}, {Combo2[1], "Combo2_1"},
        {Combo3, "Combo3"}, {Frame1, "Frame1"}, {Label1, "Label1"}, {Text1, "Text1"}, {Label10, "Label10"},
        {Text2, "Text2"}, {Check1, "Check1"}, {Shape1, "Shape1"}, {Command2, "Command2"}, {Frame5, "Frame5"},
        {Label3, "Label3"}, {Text3, "Text3"}, {Label2, "Label2"}, {Text4, "Text4"}, {Frame3, "Frame3"},
        {Label7, "Label7"}, {Text5, "Text5"}, {Label8, "Label8"}, {Text6, "Text6"}, {Command1, "Command1"},
        {Command3, "Command3"}};
    // Elements of a control array get their index as a suffix, such as Combo2_0, because each
    // object needs a name of its own.
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    auto* units = new QGridLayout;
    units->addWidget(Label4, 0, 0);
    units->addWidget(Combo2[0], 0, 1);
    units->addWidget(Label5, 1, 0);
    units->addWidget(Combo2[1], 1, 1);
    units->addWidget(Label6, 2, 0);
    units->addWidget(Combo3, 2, 1);
    units->setColumnStretch(1, 1);

    auto* clearance = new QGridLayout(Frame1);
    clearance->addWidget(Label1, 0, 0);
    clearance->addWidget(Text1, 0, 1);
    clearance->addWidget(Label10, 1, 0);
    clearance->addWidget(Text2, 1, 1);
    clearance->addWidget(Check1, 2, 0);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Shape1);
    colourRow->addWidget(Command2);
    clearance->addLayout(colourRow, 2, 1);
    auto* radial = new QGridLayout(Frame5);
    radial->addWidget(Label3, 0, 0);
    radial->addWidget(Text3, 0, 1);
    radial->addWidget(Label2, 1, 0);
    radial->addWidget(Text4, 1, 1);
    auto* azimuth = new QGridLayout(Frame3);
    azimuth->addWidget(Label7, 0, 0);
    azimuth->addWidget(Text5, 0, 1);
    azimuth->addWidget(Label8, 1, 0);
    azimuth->addWidget(Text6, 1, 1);
    auto* ranges = new QHBoxLayout;
    ranges->addWidget(Frame1);
    ranges->addWidget(Frame5);
    ranges->addWidget(Frame3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(units);
    all->addLayout(ranges);
    all->addLayout(buttons);

    // Opening.
    TranslateForm(this);
    // The degree sign is added after TranslateForm, so it is appended to the translated caption
    // and is not part of the text to translate.
    SetControlCaption(Frame3, GetControlCaption(Frame3) + QStringLiteral(" (") + DegreeSign() + QStringLiteral(")"));
    CoverageState& cs = coverageState();
    // The ratios the window keeps (-1000 to 1000); a hand-edited one beyond
    // them is the default.
    cs.FresnelMinRatio = float(ReadSettingDouble(QLatin1String(kFresnelMinKey), 0.55, -1000, 1000));
    cs.FresnelMaxRatio = float(ReadSettingDouble(QLatin1String(kFresnelMaxKey), 1.05, -1000, 1000));
    const network::NetworkState& nw = network::state();
    // Both lists are filled in unit order without gaps, so entry n is unit n + 1. chooseUnits()
    // relies on this; skipping or sorting units here would need a map like m_netMap.
    for (int u = 1; u <= nw.units.count(); ++u) {
        Combo2[0]->addItem(unitName(u));
        Combo2[1]->addItem(unitName(u));
    }
    m_ratios = new RangeBoxPair(Text1, Text2, -1000, 1000);
    m_radial = new RangeBoxPair(Text3, Text4, 0.001, 1000);
    // Connected before the boxes are filled, so the opening values pass through the same clamp as
    // typed ones.
    connect(Text5, &QLineEdit::textChanged, this, [this] { ClampTextValue(0, 360, Text5); });
    connect(Text6, &QLineEdit::textChanged, this, [this] { ClampTextValue(0, 360, Text6); });
    m_ratios->show(numberText(cs.FresnelMinRatio), numberText(cs.FresnelMaxRatio));
    m_radial->show(numberText(nw.coverage.DMin), numberText(nw.coverage.DMax));
    SetTextSelectAll(numberText(ClampVar(0.0, 360.0, double(nw.coverage.AztMin))), Text5);
    SetTextSelectAll(numberText(ClampVar(0.0, 360.0, double(nw.coverage.AztMax))), Text6);

    const radiolink::LinkPair& pair = radiolink::state().linkPair;
    // Unit 3 becomes index 2, and an unset unit 0 falls back to the first entry. An index past the
    // end of the list, as after a change to a smaller network, becomes -1, which chooseUnits()
    // reads as no unit.
    const int centreIndex = MaxVar(0, pair.CentreUnit - 1);
    const int mobileIndex = MaxVar(0, pair.MobileUnit - 1);
    Combo2[0]->setCurrentIndex(centreIndex < Combo2[0]->count() ? centreIndex : -1);
    Combo2[1]->setCurrentIndex(mobileIndex < Combo2[1]->count() ? mobileIndex : -1);
    // setCurrentIndex() does not emit activated(), so the net list has to be built by hand for the
    // opening choice.
    chooseUnits();
    connect(Combo2[0], &QComboBox::activated, this, [this] { chooseUnits(); });
    connect(Combo2[1], &QComboBox::activated, this, [this] { chooseUnits(); });
    setSwatchColour(nw.coverage.ColorArea);
    Check1->setChecked(HasCoverageOption(CoverageOption::SolidBlocks));
    // Connected after the box got its opening state, so that state is not written back. A later
    // tick takes effect at once and does not wait for Draw.
    connect(Check1, &QCheckBox::toggled, this, [](bool on) { SetCoverageOption(CoverageOption::SolidBlocks, on); });
    connect(Command2, &QPushButton::clicked, this, [this] { chooseColour(); });
    connect(Command1, &QPushButton::clicked, this, [this] { draw(); });
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
}

// The colour is packed with red in the low byte, then green, then blue: 255 is pure red and 65535
// (0x00FFFF) is yellow. QColor's own packed form has red and blue the other way round, so the
// bytes are split by hand.
void frmFresnel::setSwatchColour(std::int32_t colour) {
    m_colour = colour;
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    Shape1->setPalette(p);
}

void frmFresnel::chooseColour() {
    const QColor c = ChooseColorDialog(this, QColor(m_colour & 0xFF, (m_colour >> 8) & 0xFF, (m_colour >> 16) & 0xFF));
    // A cancelled colour dialog gives an invalid colour, and the swatch then keeps the one it had.
    // The new colour reaches the coverage settings in draw().
    if (c.isValid()) setSwatchColour(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Rebuilds Combo3 and m_netMap together; entry n of one must describe entry n of the other,
// because draw() looks the net up by position. Two enabled units are needed to list any net.
void frmFresnel::chooseUnits() {
    const network::NetworkState& nw = network::state();
    m_netMap.clear();
    Combo3->clear();
    m_centre = Combo2[0]->currentIndex() + 1;
    m_mobile = Combo2[1]->currentIndex() + 1;
    int remembered = 0;
    if (m_centre > 0 && m_mobile > 0 && nw.units.contains(m_centre) && nw.units.contains(m_mobile) &&
        unitEnabled(m_centre) && unitEnabled(m_mobile)) {
        for (int j = 1; j <= nw.nets.count(); ++j) {
            if (!isMember(j, m_centre) || !isMember(j, m_mobile)) continue;
            // Taken before the push_back below, so the current size is the position this net is
            // about to get.
            if (j == radiolink::state().linkPair.Net) remembered = int(m_netMap.size());
            Combo3->addItem(nw.nets[j].name.text().trimmed());
            m_netMap.push_back(j);
        }
    }
    const bool anyNet = !m_netMap.empty();
    if (!anyNet) {
        Combo3->addItem(QStringLiteral("No common net"));
        // The placeholder entry gets net 0, which keeps both lists the same length and makes
        // draw() stop if it is reached.
        m_netMap.push_back(0);
    }
    Combo3->setCurrentIndex(remembered);
    // Choosing the same unit twice can still list its nets, so the two units are compared
    // separately.
    Command1->setEnabled(anyNet && m_centre != m_mobile);
}

void frmFresnel::draw() {
    const int entry = Combo3->currentIndex();
    // Repeats the conditions of the button, since draw() is public and can be called without it.
    if (entry < 0 || m_centre < 1 || m_mobile < 1 || m_centre == m_mobile) return;
    radiolink::LinkPair& pair = radiolink::state().linkPair;
    pair.CentreUnit = std::int16_t(m_centre);
    pair.MobileUnit = std::int16_t(m_mobile);
    pair.Net = std::int16_t(entry < int(m_netMap.size()) ? m_netMap[std::size_t(entry)] : 0);
    if (pair.Net < 1) return;
    // Crossed boxes show no band and no radial range that could be drawn.
    for (RangeBoxPair* boxes : {m_ratios, m_radial})
        if (boxes->crossed()) {
            ShowMessage(QStringLiteral("\"Minimum\" must not be above \"Maximum\"."), MsgStyle::Exclamation);
            boxes->lowBox()->setFocus();
            return;
        }

    // Ranges, ratios and colour are stored from here on, after both pairs passed the check; the
    // link pair was already set above.
    network::CoverageSettings& cov = network::state().coverage;
    CoverageState& cs = coverageState();
    cov.ColorArea = m_colour;
    const auto t1 = numberIn(Text1), t2 = numberIn(Text2), t3 = numberIn(Text3), t4 = numberIn(Text4);
    const auto t5 = numberIn(Text5), t6 = numberIn(Text6);
    // The minimum is stored first because the maximum is then raised to at least that value. With
    // 0.55 and 1.05 in the boxes both pass unchanged. A box without a number leaves the stored
    // value alone.
    if (t1 && t2) cs.FresnelMinRatio = float(MaxVar(-1000.0, MinVar(*t1, *t2)));
    if (t2) cs.FresnelMaxRatio = float(MaxVar(double(cs.FresnelMinRatio), MinVar(1000.0, *t2)));
    // The azimuths are clamped one by one and not compared, so a minimum above the maximum, such
    // as 350 and 10, is stored as typed.
    if (t5) cov.AztMin = float(ClampVar(0.0, 360.0, *t5));
    if (t6) cov.AztMax = float(ClampVar(0.0, 360.0, *t6));
    // The lower limit keeps the radial range from starting at zero.
    if (t3 && t4) cov.DMin = float(MaxVar(0.001, MinVar(*t3, *t4)));
    if (t4) cov.DMax = float(MaxVar(double(cov.DMin), MinVar(1000.0, *t4)));
    // QString::number() writes "." whatever the user's locale is, so the setting does not depend
    // on the separator shown in the boxes.
    WriteSetting(QLatin1String(kFresnelMinKey), QString::number(double(cs.FresnelMinRatio), 'g', 7));
    WriteSetting(QLatin1String(kFresnelMaxKey), QString::number(double(cs.FresnelMaxRatio), 'g', 7));
    // accept() hides the dialog and ends its event loop once this handler returns. The plot
    // therefore runs with the window closed but the object still alive, which runPlot, a member,
    // needs.
    accept();
    if (runPlot) runPlot();
}

void ShowFresnelDialog(QWidget* owner) {
    frmFresnel dialog(owner);
    dialog.exec();
}

void OpenFresnelCoverage(QWidget* owner) {
    // Without a source picture the dialog is not opened and nothing is changed.
    if (!pictures::FindSource2DPicture()) return;
    // The plot draws on the active picture window: the one just found.
    if (frmPic* map = pictures::state().CurrentPicture.data())
        if (QMdiArea* area = map->mdiArea()) area->setActiveSubWindow(map);
    ShowFresnelDialog(owner);
}

} // namespace coverage
