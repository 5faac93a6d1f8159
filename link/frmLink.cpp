#include "link/frmLink.h"

#include "antenna/AntennaAiming.h"
#include "antenna/AntennaOnPicture.h"
#include "antenna/AntennaPattern.h"
#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/Language.h"
#include "core/ListItems.h"
#include "core/LoopGate.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "core/ReadableText.h"
#include "core/ScreenUnits.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TextBoxHelpers.h"
#include "core/ValueHelpers.h"
#include "core/WindowKeys.h"
#include "link/LinkDetails.h"
#include "link/LinkLine.h"
#include "link/LinkParameters.h"
#include "link/LinkProfileDrawing.h"
#include "link/LinkReadout.h"
#include "link/LinkState.h"
#include "link/LinkWindowText.h"
#include "link/SMeter.h"
#include "link/SUnitScale.h"
#include "network/NetWindowValues.h"
#include "network/NetworkRevision.h"
#include "network/UnitQueries.h"
#include "pictures/BusyPointer.h"
#include "pictures/CursorReadout.h"
#include "pictures/PictureHelpers.h"
#include "pictures/PictureWindows.h"
#include "pictures/VirtualKeys.h"
#include "pictures/frmPic.h"
#include "terrain/MapState.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

using namespace radiolink;

namespace radiolink {

LinkWindowState& linkWindowState() {
    static LinkWindowState s;
    return s;
}

static_assert(kReadoutColumns == 5, "frmLink::readoutLines holds five cells a row");

QStringList ReadoutCellLines(const QString& text, const QFontMetricsF& metrics, double width_px) {
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const QString rest = text.mid(start);
        if (metrics.horizontalAdvance(rest) <= width_px) {
            lines << rest;
            return lines;
        }
        // The last blank before which the line still fits.
        qsizetype breakAt = -1;
        for (qsizetype at = text.indexOf(u' ', start + 1); at >= 0; at = text.indexOf(u' ', at + 1)) {
            if (metrics.horizontalAdvance(text.mid(start, at - start)) > width_px) break;
            breakAt = at;
        }
        if (breakAt < 0) {
            // The first word alone is too wide: it takes its line whole.
            const qsizetype blank = text.indexOf(u' ', start + 1);
            breakAt = blank < 0 ? text.size() : blank;
        }
        lines << text.mid(start, breakAt - start);
        start = breakAt + 1;
    }
    if (lines.isEmpty()) lines << QString();
    return lines;
}

} // namespace radiolink

namespace {

// Colours of the window.
const QColor kProfileRefreshBack(190, 190, 190);
const QColor kActiveHeightBack(160, 255, 160);
const QColor kReadoutEven = QColor::fromRgb(kReadoutCellEven);
const QColor kReadoutOdd = QColor::fromRgb(kReadoutCellOdd);

// The read-out box is this many text rows high beyond its rows.
constexpr double kReadoutExtraRows = 0.2;
// Text in a read-out cell starts this far right of the cell's left edge and
// this far above its top (the cell's own margin of the font).
constexpr int kReadoutTextLeft_px = 3;
constexpr int kReadoutTextRaise_px = 1;

// Frequency limits of a net, MHz.
constexpr double kMinFrequency_MHz = 0.1;
constexpr double kMaxFrequency_MHz = 100000;

// Keys of the bracket keys as the program counts them (Ctrl+[ and Ctrl+]).
constexpr int kKeyOpenBracket = 219;
constexpr int kKeyCloseBracket = 221;
// The low two bits of a membership byte index the topology's role names.
constexpr int kRoleIndexMask = 3;
constexpr int kTopologyKindMask = 255;

QPointer<frmLink> g_window;

network::NetworkState& net() { return network::state(); }

// The box's number: the value it holds (a text that is no number leaves
// the one before), else its text as one number; 0 when there is none.
double typedNumber(const QLineEdit* box) {
    return HeldBoxNumber(box).value_or(0);
}

const network::SystemRecord* unitSystem(std::int16_t netNumber, std::int16_t unit) {
    const network::NetworkState& s = net();
    if (!s.systemNumber.contains(netNumber, unit)) return nullptr;
    const int system = s.systemNumber(netNumber, unit);
    return s.systems.contains(system) ? &s.systems[system] : nullptr;
}

QString antennaTypeOf(std::int16_t netNumber, std::int16_t unit) {
    const network::NetworkState& s = net();
    if (!s.systemNumber.contains(netNumber, unit)) return {};
    const network::SystemExtra* extra = s.systemExtras.at(s.systemNumber(netNumber, unit));
    return extra ? extra->antennaType.trimmed() : QString();
}

bool unitEnabled(std::int16_t unit) {
    const network::UnitRecord* u = net().units.contains(unit) ? &net().units[unit] : nullptr;
    return u && (u->flags & network::kUnitEnabled) != 0;
}

bool memberOf(int netNumber, std::int16_t unit) {
    const std::uint8_t* m = net().membership.contains(netNumber, unit) ? &net().membership(netNumber, unit) : nullptr;
    return m && (*m & network::kMemberBit) != 0;
}

QString roleName(std::int16_t netNumber, std::int16_t unit) {
    network::NetworkState& s = net();
    if (!s.nets.contains(netNumber) || !s.membership.contains(netNumber, unit)) return {};
    s.CurrentTopology = std::int16_t(s.nets[netNumber].topology & kTopologyKindMask);
    network::NetRoleNames();
    const int role = s.membership(netNumber, unit) & kRoleIndexMask;
    return role < int(s.RoleNames.size()) ? s.RoleNames[std::size_t(role)] : QString();
}

QString heightText(double height_m) { return ShortNumberText(RoundHalfEven(height_m, 3)); }

int mouseButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The key's code as KeyDown counts it, the bracket keys included.
int keyCodeOf(const QKeyEvent* key) {
    if (key->key() == Qt::Key_BracketLeft) return kKeyOpenBracket;
    if (key->key() == Qt::Key_BracketRight) return kKeyCloseBracket;
    return pictures::VirtualKeyCode(key);
}

int shiftStateOf(Qt::KeyboardModifiers m) {
    using namespace pictures;
    return (m.testFlag(Qt::ShiftModifier) ? ShiftState::Shift : 0) |
           (m.testFlag(Qt::ControlModifier) ? ShiftState::Ctrl : 0) |
           (m.testFlag(Qt::AltModifier) ? ShiftState::Alt : 0);
}

} // namespace

// ---- Window ----

frmLink* frmLink::instance(QWidget* owner) {
    if (!g_window) {
        g_window = new frmLink(owner);
        g_window->Form_Load();
    }
    return g_window;
}

frmLink* frmLink::current() { return g_window; }

frmLink::frmLink(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmLink"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed tool window without minimise and maximise buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Radio Link"));
    buildControls();
    buildMenus();
    // Its own Ctrl keys, which the main window's commands give way to while
    // it has the keyboard: Ctrl+P gives the focus to the profile, not File >
    // Print.
    DeclareWindowKeys(this, {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::Key_T),
                             QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
                             QKeySequence(Qt::CTRL | Qt::Key_BracketRight)});
    // The window sees every key before its controls, and the mouse on its
    // pictures; Enter in a box presses no button.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    connect(&TaskNotifier::instance(), &TaskNotifier::commandsLocked, this, [this](bool locked) {
        for (int m = 1; m <= 3; ++m) menu[std::size_t(m)]->setEnabled(!locked);
        menu[4]->setVisible(locked);
    });
    // Whoever wrote the tables (a live position, a report, an editor), the
    // window looks once the program is back in its main loop.
    const QPointer<frmLink> self(this);
    networkWatch = network::WatchNetworkTables([self] {
        if (self) RunWhenFree(self, [self] { if (self) self->showEditedNetwork(); });
    });
}

void frmLink::Form_Load() {
    TranslateForm(this);
    for (int k = 1; k <= kObserveAngles; ++k) menu21[k]->setText(menu21[k]->text() + DegreeSign());
    Picture1->clearPicture();
    PatternsDrawn = false;

    const network::NetworkState& s = net();
    for (int u = 1; u <= s.units.count(); ++u) {
        ListAddItem(Combo1[0], s.units[u].name.trimmed());
        ListAddItem(Combo1[1], s.units[u].name.trimmed());
    }
    for (int k = 1; k <= s.systems.count(); ++k) {
        ListAddItem(Combo3[0], s.systems[k].name.trimmed());
        ListAddItem(Combo3[1], s.systems[k].name.trimmed());
    }
    // Filled lists start with nothing chosen: the link pair chooses.
    for (QComboBox* list : {Combo1[0], Combo1[1], Combo3[0], Combo3[1]}) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(-1);
    }

    // The units of the link pair; the second choice computes the link.
    const LinkPair pair = state().linkPair;
    setUnitChoice(0, MaxVar(0, pair.CentreUnit - 1));
    setUnitChoice(1, MaxVar(0, pair.MobileUnit - 1));

    placeOnScreen();
    Command1[0]->setText(Command1[1]->text());

    UndoHeights = network::NetUnitTable<float>(s.membership.nets(), s.membership.units(), 0.0f);
    for (int k = 1; k <= UndoHeights.nets(); ++k)
        for (int u = 1; u <= UndoHeights.units(); ++u)
            UndoHeights(k, u) = UndoHeight_m(network::UnitAntennaHeight(std::int16_t(k), std::int16_t(u)));
}

void frmLink::placeOnScreen() {
    adjustSize();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The free part of the screen (a desktop's panels take the rest).
    const QRect area = screen->availableGeometry();
    bool ok = false;
    const double left_twips = ReadSetting(QStringLiteral("LinkLeft"), QStringLiteral("0")).toDouble(&ok);
    const int left_px = ok ? TwipsToPixelsX(int(std::lround(left_twips)), this) : 0;
    const double top_twips = ReadSetting(QStringLiteral("LinkTop"), QStringLiteral("0")).toDouble(&ok);
    const int top_px = ok ? TwipsToPixelsY(int(std::lround(top_twips)), this) : 0;
    // Before a window manager has framed the window its frame is not known:
    // the frame its owner has is counted (or the window's bottom would open
    // under the screen's edge), and the frame's corner is put in place once
    // the window is framed.
    // The stored corner is the frame's on the screen, as savePosition took
    // it: a panel at the top or on the left is inside it already, and is
    // only kept clear of, never added again.
    QRect whole(QPoint(left_px, top_px), size().expandedTo(sizeHint()).grownBy(KnownFrameMargins(this)));
    whole.moveRight(MinVar(whole.right(), area.right()));
    whole.moveBottom(MinVar(whole.bottom(), area.bottom()));
    whole.moveLeft(MaxVar(whole.left(), area.left()));
    whole.moveTop(MaxVar(whole.top(), area.top()));
    MoveFrameTo(this, whole.topLeft());
}

int frmLink::activeNet() const { return state().linkPair.Net; }

// ---- The S-meters ----

void frmLink::smeter(float reading, std::int16_t meter) {
    if (meter < 0 || meter > 1) return;
    DrawSMeter(Picture2[std::size_t(meter)], Label1[std::size_t(meter)], reading);
}

// A cleared meter shows no level: the views that show none (Range,
// Distribution, a refresh before its read-out) leave no "S0" behind that
// would read as a link below S1.
void frmLink::clearLinkMeters() {
    for (std::int16_t meter = 0; meter < 2; ++meter) {
        smeter(kSMeterNoReading, meter);
        Picture2[std::size_t(meter)]->setToolTip(QString());
        Label1[std::size_t(meter)]->setToolTip(QString());
    }
}

void frmLink::showLinkMeters(float txReading, float rxReading, int point) {
    smeter(rxReading, 1);
    smeter(txReading, 0);
    const network::NetworkState& s = net();
    const auto nameOf = [&s](std::int16_t unit) {
        return s.units.contains(unit) ? s.units[unit].name.trimmed() : QString();
    };
    const QString tx = nameOf(TxUnit), rx = nameOf(RxUnit);
    const int n = state().pathProfile.intervals();
    const bool atReceiver = point >= n;
    const QString along = FormatNumber(point * state().pathProfile.spacing_m() / 1000.0, QStringLiteral("0.00 km")) +
                          QStringLiteral(" along the path");
    const QString tips[2] = {
        QStringLiteral("Received at ") + tx + QStringLiteral(" from ") +
            (atReceiver ? rx : QStringLiteral("a transmitter ") + along),
        QStringLiteral("Received from ") + tx + (atReceiver ? QStringLiteral(" at ") + rx : QLatin1Char(' ') + along)};
    for (int meter = 0; meter < 2; ++meter) {
        Picture2[std::size_t(meter)]->setToolTip(tips[meter]);
        Label1[std::size_t(meter)]->setToolTip(tips[meter]);
    }
}

// ---- Units, nets and the refresh ----

void frmLink::setUnitChoice(int i, int index) {
    if (i < 0 || i > 1) return;
    {
        const QSignalBlocker quiet(Combo1[std::size_t(i)]);
        Combo1[std::size_t(i)]->setCurrentIndex(index);
    }
    Combo1_Click(i);
}

void frmLink::Combo1_Click(int i) {
    const network::NetworkState& s = net();
    NetChoices.assign(std::size_t(s.nets.count()) + 1, 0);
    {
        const QSignalBlocker quiet(Combo2);
        Combo2->clear();
    }
    TxUnit = std::int16_t(Combo1[0]->currentIndex() + 1);
    RxUnit = std::int16_t(Combo1[1]->currentIndex() + 1);
    const auto idOf = [&s](std::int16_t unit) { return s.units.contains(unit) ? s.unitExtras[unit].id : 0; };
    TxId = idOf(TxUnit);
    RxId = idOf(RxUnit);

    for (QString& line : state().linkDetailLines) line.clear();
    Line1.setVisible(false);
    Picture3->hide();
    clearLinkMeters();

    if (TxUnit > 0 && RxUnit > 0 && TxUnit != RxUnit) {
        int entries = 0;
        int chosen = 0;
        if (unitEnabled(TxUnit) && unitEnabled(RxUnit))
            for (int k = 1; k <= s.nets.count(); ++k) {
                if (!memberOf(k, TxUnit) || !memberOf(k, RxUnit)) continue;
                ListAddItem(Combo2, s.nets[k].name.trimmed());
                NetChoices[std::size_t(entries)] = std::int16_t(k);
                if (k == state().linkPair.Net) chosen = entries;
                ++entries;
            }
        if (entries == 0) ListAddItem(Combo2, QStringLiteral("No common net"));
        {
            const QSignalBlocker quiet(Combo2);
            Combo2->setCurrentIndex(chosen);
        }
        Combo2_Click();
    } else {
        // One unit at both ends (or none at all): nothing is computed or
        // drawn on the maps, and every view of the pair is refused with that
        // reason, which the picture shows. (Loading passes through such a
        // pair while it sets the lists one after the other.)
        Picture1->Cls();
        Refusal = RefuseLinkBeforeProfile(TxUnit, RxUnit);
        NoProfileReason = linkAnswer(LinkAsker::Profile);
        showReasonRows(Picture1, NoProfileReason);
    }
    UpdateLinkControls(i);
}

void frmLink::Combo2_Click() { menu2_Click(kProfileView); }

void frmLink::menu2_Click(int index) {
    // The Observe entry only opens its submenu.
    if (index == kObserveMenu) return;
    beginRefresh();
    const pictures::BusyPointer hourglass;
    if (index < kObserveMenu) {
        Picture1->setBackColor(kProfileRefreshBack);
        Line1.setVisible(false);
        Picture3->hide();
        clearLinkMeters();
        for (int k = 1; k <= kViewCount; ++k)
            if (QAction* item = menu2.count(k) ? menu2[k] : nullptr) item->setChecked(k == index);
    }
    const int entry = Combo2->currentIndex();
    switch (index) {
    case kProfileView: profileView(entry); break;
    case kDetailsView: detailsView(); break;
    case kRangeView: rangeView(entry); break;
    case kDistributionView: distributionView(entry); break;
    case kLargeWindow: largeWindowView(entry); break;
    default: break;   // separators
    }
    endRefresh();
    if (refreshDepth == 0) RevisionComputed = network::NetworkRevision();
    // One message per view for what the computation could not do.
    ReportPropagationFailure();
    coverage::ReportAntennaPatternProblems();
    if (!RefreshBusy) applyTypedEdits();
}

void frmLink::beginRefresh() {
    ++refreshDepth;
    RefreshBusy = true;
}

void frmLink::endRefresh() {
    refreshDepth = MaxVar(0, refreshDepth - 1);
    RefreshBusy = refreshDepth > 0;
}

void frmLink::applyTypedEdits() {
    // Each edit recomputes the link, during which more keys may arrive; they
    // are taken by this loop, one edit after the other, until none is left.
    if (applyingTypedEdits) return;
    applyingTypedEdits = true;
    for (;;) {
        if (heightTyped[0] || heightTyped[1]) {
            const int i = heightTyped[0] ? 0 : 1;
            heightTyped[std::size_t(i)] = false;
            Text1_Change(i);
        } else if (frequencyTyped) {
            frequencyTyped = false;
            Text2_Change(0);
        } else {
            break;
        }
    }
    applyingTypedEdits = false;
}

void frmLink::refreshProfile() { menu2_Click(kProfileView); }

bool frmLink::event(QEvent* event) {
    // Back from a modal window, once the program is back in its main loop
    // (not inside the closing window's own loop, nor under a flight).
    // Coming back to the window after another one changed the network does
    // the same.
    if (event->type() == QEvent::WindowUnblocked || event->type() == QEvent::WindowActivate)
        RunWhenFree(this, [this] { showEditedNetwork(); });
    return QWidget::event(event);
}

int frmLink::viewShown() const {
    for (int k = 1; k <= kViewCount; ++k)
        if (const auto item = menu2.find(k); item != menu2.end() && item->second && item->second->isChecked()) return k;
    return kProfileView;
}

void frmLink::refillNameLists() {
    const network::NetworkState& s = net();
    auto refill = [](QComboBox* list, const QStringList& names) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
        if (shown == names) return;
        const int chosen = list->currentIndex();
        const QSignalBlocker quiet(list);
        list->clear();
        for (const QString& name : names) ListAddItem(list, name);
        list->setCurrentIndex(chosen < names.size() ? chosen : (names.isEmpty() ? -1 : 0));
    };
    QStringList units, systems;
    for (int u = 1; u <= s.units.count(); ++u) units << s.units[u].name.trimmed();
    for (int k = 1; k <= s.systems.count(); ++k) systems << s.systems[k].name.trimmed();
    for (int i = 0; i < 2; ++i) {
        refill(Combo1[std::size_t(i)], units);
        refill(Combo3[std::size_t(i)], systems);
    }
}

bool frmLink::showsCurrentNetwork() const { return RevisionComputed == network::NetworkRevision(); }

int frmLink::placeOfUnit(network::UnitId id) {
    const network::NetworkState& s = net();
    if (id == 0) return 0;
    for (int u = 1; u <= s.unitExtras.count(); ++u)
        if (s.unitExtras[u].id == id) return u;
    return 0;
}

void frmLink::showEditedNetwork() {
    if (!isVisible() || RefreshBusy || RevisionComputed == network::NetworkRevision()) return;
    const int view = viewShown();
    const int side = linkWindowState().ActiveSide;
    refillNameLists();
    // Each end on its own unit, wherever that unit now stands. A network
    // that no longer holds it (another one opened) gives the ends a window
    // opened now takes: the link pair's.
    const LinkPair& pair = state().linkPair;
    const int units = net().units.count();
    const int places[2] = {placeOfUnit(TxId), placeOfUnit(RxId)};
    const int fallback[2] = {pair.CentreUnit, pair.MobileUnit};
    for (int i = 0; i < 2; ++i) {
        const int place = places[i] > 0 ? places[i] : std::clamp(fallback[i], 1, std::max(units, 1));
        const QSignalBlocker quiet(Combo1[std::size_t(i)]);
        Combo1[std::size_t(i)]->setCurrentIndex(place - 1);
    }
    // What the refresh does not fill for a pair without a common net (its
    // systems, its frequencies) shows as in a window opened now: empty.
    for (QComboBox* list : {Combo3[0], Combo3[1]}) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(-1);
    }
    for (QLineEdit* box : {Text2[0], Text2[1]}) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    // The pair's nets listed again (a net may have gained or lost one of
    // them), the link computed, then the view that was shown drawn from it;
    // the end the user made active stays active.
    Combo1_Click(side);
    if (view != kProfileView) menu2_Click(view);
    UpdateLinkControls(side);
    RevisionComputed = network::NetworkRevision();
}

LinkRefusal frmLink::computeOrRefuse(std::int16_t netNumber) {
    // An end without ground (off the map, on a void, no map at all) has
    // no antenna base to compute from, and two units at one place have no
    // path and no direction between them: said rather than computed.
    LinkRefusal refusal = RefuseLinkBeforeProfile(TxUnit, RxUnit);
    if (refusal.refused()) return refusal;
    if (ComputeLinkDetails(Picture1, TxUnit, RxUnit, netNumber) <= 0)
        refusal = RefuseLinkWithoutProfile(TxUnit, RxUnit);
    return refusal;
}

void frmLink::showNoProfile(const LinkRefusal& why) {
    Refusal = why;
    if (!Refusal.refused()) Refusal.kind = LinkRefusal::Kind::NoGroundBetween;
    NoProfileReason = linkAnswer(LinkAsker::Profile);
    ForgetLinkProfile();
    Line1.setVisible(false);
    Picture3->hide();
    readoutLines.clear();
    clearLinkMeters();
    // The texts and budget figures belong to a link with a profile.
    for (QString& line : state().linkDetailLines) line.clear();
    for (auto& [index, label] : Label5)
        if (index <= 17) label->clear();
    showRefusal(Picture1);
    // The maps showed the last link's line in the colour of its level: this
    // link has none. The refused pair gets the grey of a link that is not
    // computed, where both units lie on a picture.
    ShowLinkLine(TxUnit, RxUnit, kLevelNotComputed);
    // The status bar read the last link's figures; they are not this one's.
    // It says why there are none, where the user looks after a change.
    SetStatusText(QString(NoProfileReason).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void frmLink::showRefusalOnMeters() {
    for (std::int16_t meter = 0; meter < 2; ++meter) {
        Picture2[std::size_t(meter)]->setToolTip(NoProfileReason);
        Label1[std::size_t(meter)]->setToolTip(NoProfileReason);
    }
}

void frmLink::showRefusal(PictureBox* picture) {
    showRefusalOnMeters();
    showReasonRows(picture, NoProfileReason);
}

void frmLink::showReasonRows(PictureBox* picture, const QString& reason) {
    if (!picture) return;
    const QFontMetricsF metrics(picture->DrawFont());
    picture->draw([&](QPainter& p) {
        p.setFont(picture->DrawFont());
        p.setPen(Qt::black);
        double top = 0;
        for (const QString& row : reason.split(QLatin1Char('\n'))) {
            p.drawText(QPointF(0, top + metrics.ascent()), row);
            top += metrics.height();
        }
    });
}

void frmLink::profileView(int entry) {
    if (viewLinkChosen(entry)) {
        Line1.setVisible(true);
        const std::int16_t netNumber = NetChoices[std::size_t(entry)];
        state().linkPair = LinkPair{TxUnit, RxUnit, netNumber};
        const LinkRefusal refusal = computeOrRefuse(netNumber);
        if (refusal.refused()) {
            Picture1->Cls();
            showNoProfile(refusal);
            // A refused pair is still the user's to change: its systems,
            // antenna heights and frequencies stay in view, so that the
            // window opened straight on it shows what changing a unit to it
            // would show.
            fillPairControls(netNumber);
            return;
        }
        Refusal = LinkRefusal{};
        NoProfileReason.clear();

        if (netNumber > 0)
            if (const network::SystemRecord* rx = unitSystem(netNumber, RxUnit))
                RequiredEField = RequiredEField_dBuVpm(rx->rxThreshold_dBm, network::UnitLineLoss(netNumber, RxUnit),
                                                       state().linkSummary.AntennaGainReverse,
                                                       state().propagationRecord.frequency_MHz);

        // After an edit the cursor stays where the user put it; otherwise it
        // goes to the receiver (the read-out clamps the request to the end).
        float x = EditBusy ? float(linkWindowState().CursorPoint)
                           : state().linkProfileState.UserScaleLeft + state().linkProfileState.UserScaleWidth;
        Picture1_MouseDown(0, 0, x, 0);

        if (netNumber > 0) fillTransmitterBudget(netNumber);
        fillPairControls(netNumber);
        if (netNumber > 0) {
            fillReceiverBudget(netNumber);
            aimAntennas(netNumber);
            drawPatternsOnMaps(netNumber);
        }
    }
}

void frmLink::fillPairControls(std::int16_t netNumber) {
    // The boxes show the tables again, except a box the user typed into
    // meanwhile: its text is applied when the refresh ends.
    fillingBoxes = true;
    if (netNumber <= 0) {
        if (!EditBusy) {
            const LinkToolSettings& heights = programSettings().link;
            if (!heightTyped[0]) SetTextSelectAll(ShortNumberText(heights.Def_h1_m), Text1[0]);
            if (!heightTyped[1]) SetTextSelectAll(ShortNumberText(heights.Def_h2_m), Text1[1]);
        }
        fillingBoxes = false;
        return;
    }
    const network::NetworkState& s = net();
    for (int i = 0; i < 2; ++i) {
        const std::int16_t unit = i == 0 ? TxUnit : RxUnit;
        if (!s.systemNumber.contains(netNumber, unit)) continue;
        const int index = s.systemNumber(netNumber, unit) - 1;
        QComboBox* list = Combo3[std::size_t(i)];
        if (list->currentIndex() != index) {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(index);
        }
    }
    if (!EditBusy) {
        if (!heightTyped[0]) SetTextSelectAll(heightText(network::UnitAntennaHeight(netNumber, TxUnit)), Text1[0]);
        if (!heightTyped[1]) SetTextSelectAll(heightText(network::UnitAntennaHeight(netNumber, RxUnit)), Text1[1]);
        if (s.nets.contains(netNumber) && !frequencyTyped) {
            const network::NetRecord& r = s.nets[netNumber];
            SetTextSelectAll(ShortNumberText(r.minFrequency_MHz), Text2[0]);
            SetTextSelectAll(ShortNumberText(r.maxFrequency_MHz), Text2[1]);
        }
    }
    fillingBoxes = false;
}

void frmLink::fillTransmitterBudget(std::int16_t netNumber) {
    Label5[0]->setText(roleName(netNumber, TxUnit));
    const network::NetworkState& s = net();
    if (s.systemNumber.contains(netNumber, TxUnit)) {
        const int index = s.systemNumber(netNumber, TxUnit) - 1;
        if (Combo3[0]->currentIndex() != index) {
            const QSignalBlocker quiet(Combo3[0]);
            Combo3[0]->setCurrentIndex(index);
        }
    }
    const network::SystemRecord* system = unitSystem(netNumber, TxUnit);
    if (!system) return;
    Label5[2]->setText(TxPowerText(system->txPower_W));
    if (const auto level = TxPowerLevelText(system->txPower_W)) Label5[3]->setText(*level);
    const float lineLoss_dB = network::UnitLineLoss(netNumber, TxUnit);
    if (const auto radiated =
            RadiatedPowerText(system->txPower_W, state().linkSummary.AntennaGainForward, lineLoss_dB)) {
        Label5[7]->setText(radiated->eirp);
        Label5[8]->setText(radiated->erp);
    }
    Label5[4]->setText(LineLossText(system->lineLoss_dB, lineLoss_dB));
}

void frmLink::fillReceiverBudget(std::int16_t netNumber) {
    Label5[10]->setText(roleName(netNumber, RxUnit));
    const network::NetworkState& s = net();
    if (s.systemNumber.contains(netNumber, RxUnit)) {
        const int index = s.systemNumber(netNumber, RxUnit) - 1;
        if (Combo3[1]->currentIndex() != index) {
            const QSignalBlocker quiet(Combo3[1]);
            Combo3[1]->setCurrentIndex(index);
        }
    }
    const network::SystemRecord* system = unitSystem(netNumber, RxUnit);
    if (!system) return;
    Label5[15]->setText(LineLossText(system->lineLoss_dB, network::UnitLineLoss(netNumber, RxUnit)));
    Label5[16]->setText(ThresholdMicrovoltText(system->rxThreshold_dBm));
    Label5[17]->setText(ThresholdLevelText(system->rxThreshold_dBm));
    Label5[12]->setText(RequiredEFieldText(RequiredEField));
}

void frmLink::aimAntennas(std::int16_t netNumber) {
    const coverage::AntennaAim tx = coverage::GetUnitAntennaAim(netNumber, TxUnit);
    const coverage::AntennaAim rx = coverage::GetUnitAntennaAim(netNumber, RxUnit);
    TxAntennaAzimuth = tx.azimuth_deg;
    TxAntennaTilt = tx.tilt_deg;
    RxAntennaAzimuth = rx.azimuth_deg;
    RxAntennaTilt = rx.tilt_deg;
}

void frmLink::drawPatternsOnMaps(std::int16_t netNumber) {
    const QString txType = antennaTypeOf(netNumber, TxUnit);
    const QString rxType = antennaTypeOf(netNumber, RxUnit);
    bool drawn = false;
    for (frmPic* window : pictures::PictureWindows()) {
        if (PatternsDrawn) window->Picture1->Cls();
        if (!txType.isEmpty()) {
            coverage::DrawAntennaPattern(window->Picture1, TxUnit, txType, float(TxAntennaAzimuth), false, true);
            drawn = true;
        }
        if (!rxType.isEmpty()) {
            coverage::DrawAntennaPattern(window->Picture1, RxUnit, rxType, float(RxAntennaAzimuth), false, true);
            drawn = true;
        }
    }
    if (drawn) PatternsDrawn = true;
}

// ---- Controls that follow the choice ----

void frmLink::UpdateLinkControls(int side) {
    LinkWindowState& w = linkWindowState();
    if (side >= 0) {
        w.ActiveSide = std::int16_t(side);
        // The other box back to the palette's colours, as Text2(0) wears them.
        for (int i = 0; i < 2; ++i) ShowStateBackground(Text1[std::size_t(i)], i == side ? kActiveHeightBack : QColor());
    }
    const std::int16_t netNumber = std::int16_t(activeNet());
    const bool valid = side > -2 && netNumber > 0 && TxUnit > 0 && RxUnit > 0 && TxUnit != RxUnit;
    for (int i = 0; i < 2; ++i) {
        Command2[std::size_t(i)]->setEnabled(valid);
        Combo3[std::size_t(i)]->setEnabled(valid);
        Text2[std::size_t(i)]->setEnabled(valid);
        const std::int16_t unit = i == 0 ? TxUnit : RxUnit;
        const float* undo = UndoHeights.contains(netNumber, unit) ? &UndoHeights(netNumber, unit) : nullptr;
        Command1[std::size_t(i)]->setEnabled(
            undo && UndoHeight_m(network::UnitAntennaHeight(netNumber, unit)) != *undo);
    }
    Combo2->setEnabled(valid);
    if (!valid)
        for (auto& [index, label] : Label5)
            if (index <= 17) label->clear();
    const bool editable = side > -2 && TxUnit != RxUnit;
    for (int i = 0; i < 2; ++i)
        for (QWidget* c : std::initializer_list<QWidget*>{Text1[std::size_t(i)], Command3[std::size_t(i)],
                                                          Command4[std::size_t(i)]})
            c->setEnabled(editable);
}

// ---- Edits ----

void frmLink::Text1_Change(int i) {
    const std::int16_t unit = i == 1 ? RxUnit : TxUnit;
    QLineEdit* box = Text1[std::size_t(i)];
    const double height_m = RoundHalfEven(ClampTextValue(kMinAntennaHeight_m, kMaxAntennaHeight_m, box), 3);
    // The refresh writing the tables' heights into the boxes makes no end
    // the active one: only the user does.
    UpdateLinkControls(fillingBoxes ? -1 : i);
    if (RefreshBusy) {
        if (!fillingBoxes) heightTyped[std::size_t(i)] = true;
        return;
    }
    EditBusy = true;
    const std::int16_t netNumber = std::int16_t(activeNet());
    if (netNumber <= 0) {
        LinkToolSettings& heights = programSettings().link;
        (i == 1 ? heights.Def_h2_m : heights.Def_h1_m) = float(height_m);
    } else if (const network::SystemRecord* system = unitSystem(netNumber, unit)) {
        float& stored = net().antennaHeight_m(netNumber, unit);
        const float override_m = HeightOverride_m(height_m, system->antennaHeight_m);
        if (stored != override_m) {
            stored = override_m;
            network::MarkNetworkModified();
        }
    }
    refreshProfile();
    UpdateLinkControls(i);
    EditBusy = false;
}

void frmLink::writeHeightBox(int i, double height_m) {
    QLineEdit* box = Text1[std::size_t(i)];
    const QString text = heightText(height_m);
    const bool same = box->text().trimmed() == text;
    SetTextSelectAll(text, box);
    if (same) Text1_Change(i);
}

void frmLink::Command3_Click(int i) { writeHeightBox(i, HalfMetreStep_m(typedNumber(Text1[std::size_t(i)]), false)); }

void frmLink::Command4_Click(int i) { writeHeightBox(i, HalfMetreStep_m(typedNumber(Text1[std::size_t(i)]), true)); }

void frmLink::Command1_Click(int i) {
    const std::int16_t netNumber = std::int16_t(activeNet());
    if (netNumber <= 0 || TxUnit == RxUnit) return;
    const std::int16_t unit = i == 0 ? TxUnit : RxUnit;
    if (!UndoHeights.contains(netNumber, unit)) return;
    SetTextSelectAll(heightText(UndoHeights(netNumber, unit)), Text1[std::size_t(i)]);
    UpdateLinkControls(i);
    Picture1->setFocus();
}

void frmLink::Combo3_Click(int i) {
    if (RefreshBusy) return;
    const LinkPair pair = state().linkPair;
    const std::int16_t unit = i == 0 ? pair.CentreUnit : pair.MobileUnit;
    const std::int16_t netNumber = pair.Net;
    network::NetworkState& s = net();
    if (!s.systemNumber.contains(netNumber, unit)) return;
    const int system = Combo3[std::size_t(i)]->currentIndex() + 1;
    // The system already stored: nothing changes, an antenna height the
    // user set for this unit stays.
    if (s.systemNumber(netNumber, unit) == system || !s.systems.contains(system)) return;
    s.systemNumber(netNumber, unit) = std::int16_t(system);
    network::MarkNetworkModified();
    // The new system's own antenna height, without an override.
    const float height_m = s.systems[system].antennaHeight_m;
    writeHeightBox(i, height_m);
    if (UndoHeights.contains(netNumber, unit)) UndoHeights(netNumber, unit) = UndoHeight_m(height_m);
    refreshProfile();
    UpdateLinkControls(i);
}

void frmLink::Text2_Change(int) {
    const double minimum_MHz = ClampTextValue(kMinFrequency_MHz, kMaxFrequency_MHz, Text2[0]);
    // The maximum may not lie below the minimum as typed.
    const double maximum_MHz =
        ClampTextValue(MinVar(kMaxFrequency_MHz, typedNumber(Text2[0])), kMaxFrequency_MHz, Text2[1]);
    if (RefreshBusy) {
        if (!fillingBoxes) frequencyTyped = true;
        return;
    }
    EditBusy = true;
    const std::int16_t netNumber = std::int16_t(activeNet());
    if (netNumber > 0 && net().nets.contains(netNumber)) {
        network::NetRecord& r = net().nets[netNumber];
        if (r.minFrequency_MHz != float(minimum_MHz) || r.maxFrequency_MHz != float(maximum_MHz)) {
            r.minFrequency_MHz = float(minimum_MHz);
            r.maxFrequency_MHz = float(maximum_MHz);
            network::MarkNetworkModified();
        }
    }
    refreshProfile();
    EditBusy = false;
}

// ---- Menus ----

void frmLink::menu_Click(int index) {
    // Every top-level menu first stops a running task (a flight playing is
    // none: it goes on).
    if (CommandsWait()) StopTask();
    if (index == 3) {
        // Swap: both units and a net entry chosen.
        if (TxUnit <= 0 || RxUnit <= 0 || Combo2->currentIndex() < 0) return;
        const std::int16_t formerTx = TxUnit, formerRx = RxUnit;
        setUnitChoice(0, formerRx - 1);
        setUnitChoice(1, formerTx - 1);
    }
}

// ---- The cursor read-out ----

radiolink::ReadoutInput frmLink::readoutInputAt(int point) const {
    const LinkProfileState& scale = state().linkProfileState;
    radiolink::ReadoutInput in;
    in.point = point;
    in.net = std::int16_t(activeNet());
    in.txUnit = TxUnit;
    in.rxUnit = RxUnit;
    in.txTop_m = scale.TxTop;
    in.rxTop_m = scale.RxTop;
    in.requiredEField_dBuVpm = RequiredEField;
    in.lossParts = state().lossParts;
    in.useLandCover = terrain::state().UseLandCover;
    return in;
}

void frmLink::Picture1_MouseDown(std::int16_t button, std::int16_t shift, float& x, float) {
    // The read-out lets the windows repaint before it returns.
    const OwnedLoop running(this);
    const int n = state().pathProfile.intervals();
    if (readoutBusy || !Line1.Visible() || n < 1) return;
    readoutBusy = true;

    const int point = ReadoutPoint(button, shift, x, n);
    x = float(point);
    if (!EditBusy) linkWindowState().CursorPoint = std::int16_t(point);

    // The cursor line at the point, over the whole height.
    const LinkProfileState& scale = state().linkProfileState;
    const double width_px = Picture1->ScaleWidth();
    const double x_px = scale.UserScaleWidth > 0
                            ? (point - scale.UserScaleLeft) / scale.UserScaleWidth * width_px
                            : (double(point) / n / 1.01 + 0.005) * width_px;
    Line1.setEnds(std::floor(x_px), 0, std::floor(x_px), Picture1->ScaleHeight());

    const ReadoutResult r = ComputeReadout(readoutInputAt(point));

    // The box over the top of the profile: five cells by two or three rows.
    // A cell's text wider than the cell goes on in lines below (a word
    // such as "bridged" is never cut at the next cell's edge); its row is
    // as high as its longest cell.
    const QFontMetricsF metrics(Picture3->DrawFont());
    const int rowHeight_px = QFontMetrics(Picture3->DrawFont()).height();
    const double cellWidth = Picture1->ScaleWidth() / double(kReadoutColumns);
    readoutLines.assign(std::size_t(r.rows), {});
    std::vector<int> rowLines(std::size_t(r.rows), 1);
    int allLines = 0;
    for (int row = 0; row < r.rows; ++row) {
        for (int column = 0; column < kReadoutColumns; ++column) {
            const ReadoutCell& c = r.cells[std::size_t(row)][std::size_t(column)];
            const QStringList lines =
                radiolink::ReadoutCellLines(c.text + c.redText, metrics, cellWidth - kReadoutTextLeft_px);
            rowLines[std::size_t(row)] = std::max(rowLines[std::size_t(row)], int(lines.size()));
            readoutLines[std::size_t(row)][std::size_t(column)] = lines;
        }
        allLines += rowLines[std::size_t(row)];
    }
    const int height_px = int(std::fabs(rowHeight_px * (allLines + kReadoutExtraRows)));
    Picture3->setGeometry(0, 0, Picture1->ScaleWidth(), height_px);
    Picture3->setPictureSize(Picture1->ScaleWidth(), height_px);
    Picture3->draw([&](QPainter& p) {
        const double lineHeight = Picture3->ScaleHeight() / double(allLines);
        p.setFont(Picture3->DrawFont());
        const int ascent = QFontMetrics(Picture3->DrawFont()).ascent();
        double top = 0;
        for (int row = 0; row < r.rows; ++row) {
            const double cellHeight = lineHeight * rowLines[std::size_t(row)];
            for (int column = 0; column < kReadoutColumns; ++column) {
                const QRectF cell(column * cellWidth, top, cellWidth, cellHeight);
                p.fillRect(cell, (column + row) % 2 == 0 ? kReadoutEven : kReadoutOdd);
                const ReadoutCell& c = r.cells[std::size_t(row)][std::size_t(column)];
                // The lines hold the black text and then the red; the red
                // part is drawn in red wherever it fell.
                qsizetype black = c.text.size();
                const QStringList& lines = readoutLines[std::size_t(row)][std::size_t(column)];
                for (qsizetype k = 0; k < lines.size(); ++k) {
                    QPointF at(cell.left() + kReadoutTextLeft_px,
                               cell.top() + k * lineHeight - kReadoutTextRaise_px + ascent);
                    const QString& line = lines[k];
                    const qsizetype blackHere = std::clamp<qsizetype>(black, 0, line.size());
                    p.setPen(Qt::black);
                    p.drawText(at, line.left(blackHere));
                    if (blackHere < line.size()) {
                        p.setPen(Qt::red);
                        p.drawText(at + QPointF(metrics.horizontalAdvance(line.left(blackHere)), 0),
                                   line.mid(blackHere));
                    }
                    // The blank a line was broken at is not drawn.
                    black -= line.size() + 1;
                }
            }
            top += cellHeight;
        }
    });

    if (r.levels) {
        const std::pair<int, QString> gains[] = {
            {5, r.txGain_dBi}, {6, r.txGain_dBd}, {13, r.rxGain_dBi}, {14, r.rxGain_dBd}};
        for (const auto& [index, text] : gains)
            if (!text.isEmpty()) Label5[index]->setText(text);
        showLinkMeters(r.txSUnits, r.rxSUnits, point);
    }
    Picture3->show();

    ShowCursorPosition(r.lon_deg, r.lat_deg, 0);
    // A profile over bridged ground says so wherever the cursor stands: the
    // figures are computed over a guess there.
    QString status = r.statusText;
    if (const QString bridged = BridgedGroundNote(state().profileVoids); !bridged.isEmpty())
        status = status.isEmpty() ? bridged : status + QStringLiteral("  ") + bridged;
    pictures::RedrawMarkersAllForms(status);
    LetWindowsCatchUp();
    readoutBusy = false;
}

void frmLink::Picture3_Click() {
    const PathProfile& profile = state().pathProfile;
    if (!(profile.spacing_m() > 0)) return;
    float x = float(std::nearbyint(state().linkSummary.WorstClearanceDistance / profile.spacing_m() * 1000));
    Picture1_MouseDown(1, 0, x, 0);
}

// ---- Keys ----

bool frmLink::KeyDown(int keyCode, int shift) {
    using namespace pictures;
    if (keyCode == VirtualKey::Escape) {
        if (!CommandsWait())
            close();
        else
            StopTask();   // the task stops; the window stays
        return true;
    }
    if (CommandsWait()) return false;
    LinkWindowState& w = linkWindowState();
    bool used = false;
    if (shift == ShiftState::Ctrl && SwitchPictureWindow(keyCode, shift)) {
        activateWindow();
        used = true;
    }
    if (TxUnit == RxUnit) return used;
    QWidget* focus = focusWidget();
    if (qobject_cast<QComboBox*>(focus)) return used;
    if (focus == Text1[0]) w.ActiveSide = 0;
    if (focus == Text1[1]) w.ActiveSide = 1;

    if (shift == ShiftState::Ctrl) {
        if (keyCode == 'P') {
            Picture1->setFocus();
            used = true;
        } else if (keyCode == 'T' || keyCode == kKeyOpenBracket || keyCode == kKeyCloseBracket) {
            const bool pictureHadFocus = focus == Picture1;
            w.ActiveSide = std::int16_t(keyCode == 'T' ? 1 - w.ActiveSide : keyCode == kKeyOpenBracket ? 0 : 1);
            const int side = w.ActiveSide;
            // The box's own text written back into it: all of it selected,
            // and the edit applies it (which makes that end the active one).
            Text1[std::size_t(side)]->selectAll();
            Text1_Change(side);
            if (pictureHadFocus)
                Picture1->setFocus();
            else
                Text1[std::size_t(side)]->setFocus();
            used = true;
        }
    }
    UpdateLinkControls(w.ActiveSide);

    if (keyCode == VirtualKey::PageUp || keyCode == VirtualKey::PageDown) {
        const int side = w.ActiveSide;
        const double height_m = PageStep_m(typedNumber(Text1[std::size_t(side)]), PageStepSize_m(shift),
                                           keyCode == VirtualKey::PageUp);
        writeHeightBox(side, height_m);
        return true;
    }
    if (focus == Picture1) {
        float x = 0;
        switch (keyCode) {
        case VirtualKey::Left:
            x = float(w.CursorPoint - 1);
            Picture1_MouseDown(1, std::int16_t(shift), x, 1);
            return true;
        case VirtualKey::Right:
            x = float(w.CursorPoint + 1);
            Picture1_MouseDown(2, std::int16_t(shift), x, 1);
            return true;
        case VirtualKey::Up:
            if (state().pathProfile.spacing_m() > 0) Picture3_Click();
            return true;
        default: break;
        }
    }
    return used;
}

void frmLink::keyPressEvent(QKeyEvent* event) {
    if (KeyDown(keyCodeOf(event), pictures::ShiftStateOf(event))) return;
    QWidget::keyPressEvent(event);
}

bool frmLink::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key KeyDown leaves to the control, and the control does not take
        // either, travels on to the control's parents and is offered again
        // on the way: KeyDown does nothing twice for a key it leaves.
        // An open menu of the window's own bar keeps its keys: Esc closes
        // the menu, not the window, and the arrows walk its items.
        if (qobject_cast<QMenu*>(watched)) break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyDown(keyCodeOf(key), pictures::ShiftStateOf(key))) return true;
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == Picture1) {
            Picture1->setFocus();
            float x = float(ProfilePointAtX(mouse->position().x()));
            Picture1_MouseDown(std::int16_t(mouseButtonCode(mouse->button())),
                               std::int16_t(shiftStateOf(mouse->modifiers())), x, float(mouse->position().y()));
            return true;
        }
        if (watched == Picture3) {
            Picture3_Click();
            return true;
        }
        if (watched == Text1[0] || watched == Text1[1]) UpdateLinkControls(watched == Text1[0] ? 0 : 1);
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmLink::closeEvent(QCloseEvent* event) {
    if (CommandsWait()) {
        StopTask();   // the task stops; the window stays
        event->ignore();
        return;
    }
    savePosition();
    HideLinkLine();
    UndoHeights = {};
    // Gone for every caller from now on, also before the deferred delete.
    if (g_window == this) g_window = nullptr;
    QWidget::closeEvent(event);
}

void frmLink::savePosition() {
    const QPoint at = OuterFrameOf(this).topLeft();
    const double twipsPerPixelX = double(kTwipsPerInch) / MaxVar(1, logicalDpiX());
    const double twipsPerPixelY = double(kTwipsPerInch) / MaxVar(1, logicalDpiY());
    WriteSetting(QStringLiteral("LinkTop"), QString::number(std::lround(at.y() * twipsPerPixelY)));
    WriteSetting(QStringLiteral("LinkLeft"), QString::number(std::lround(at.x() * twipsPerPixelX)));
}

frmLink::~frmLink() {
    network::StopWatchingNetworkTables(networkWatch);
    // Still open when the program ends (the main window takes its tool
    // windows with it): the place is kept all the same.
    if (g_window == this) {
        savePosition();
        g_window = nullptr;
    }
}

// ---- Opening ----

void ShowRadioLinkWindow(QWidget* owner) {
    frmLink* window = frmLink::instance(owner);
    window->show();
    window->raise();
    window->activateWindow();
    window->Picture1->setFocus();
}

void RadioLinkUnitLabelClick(QWidget* owner, int unit, bool rightButton) {
    LinkPair& pair = state().linkPair;
    (rightButton ? pair.MobileUnit : pair.CentreUnit) = std::int16_t(unit);
    const std::int32_t clicks = ++linkWindowState().UnitLabelClicks;
    if (clicks % 2 != 0 || pair.CentreUnit == pair.MobileUnit || pair.CentreUnit < 1 || pair.MobileUnit < 1) return;
    const bool loaded = frmLink::current() != nullptr;
    frmLink* window = frmLink::instance(owner);
    if (loaded) {
        // A window already open takes the two units as a user choosing them.
        window->setUnitChoice(0, pair.CentreUnit - 1);
        window->setUnitChoice(1, pair.MobileUnit - 1);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
