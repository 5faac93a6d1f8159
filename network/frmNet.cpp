/*
 * Runs the modal window in which nets, members, systems and link style are edited. The constructor
 * builds the widgets and connects the frame's commands, then open() fills them from the shared
 * network state and takes the snapshot that Cancel and Esc write back. Choosing a net or a page
 * goes through updatefields(), which shows CurrentNet on the pages inside a Look, so that what the
 * box handlers store meanwhile is undone. A second snapshot, taken once everything is shown, tells
 * whether there is anything to lose on Cancel. The kept page and member, both held outside the
 * window, decide where the next opening starts.
 */
#include "network/frmNet.h"

#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/ValueHelpers.h"
#include "network/NetWindowHooks.h"
#include "network/NetworkModel.h"
#include "network/NetworkValueRanges.h"
#include "network/RadioSystemLibrary.h"
#include "network/UnitQueries.h"
#include "network/UnitWindowHooks.h"
#include "terrain/MapState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace network;

namespace {

const QString kSetMasterKey = QStringLiteral("SetMaster");
constexpr bool kSetMasterDefault = false;
constexpr int kListWidth_px = 200;
// Libraries are numbered from 0, so their count is one more than the highest index.
constexpr int kLibraries = kMaxRadioSysIndex + 1;

// Qt makes push buttons in a dialog auto-default, so the one with the focus would take Enter. With
// that off, Enter stays with OK, which the constructor makes the default.
QPushButton* button(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

void setBold(QPushButton* b, bool bold) {
    QFont f = b->font();
    f.setBold(bold);
    b->setFont(f);
}

} // namespace

// The pages must exist before open() runs, since open() fills their boxes and lists. The frame's
// signals are connected before that too, which is why open() blocks List1 while it fills it and
// selects a row.
frmNet::frmNet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNet"));
    setWindowTitle(QStringLiteral("Networks properties"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QHBoxLayout(this);
    // The left column keeps its width on every page, with its list shown or
    // not, so that the window has one size whichever page it shows.
    leftColumn = new QWidget(this);
    auto* left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    Label13 = new QLabel(QStringLiteral("List of all nets"), this);
    List1 = new QListWidget(this);
    Label12 = new QLabel(QStringLiteral("List of all systems"), this);
    List5 = new QListWidget(this);
    for (QListWidget* list : {List1, List5}) list->setFixedWidth(kListWidth_px);
    left->addWidget(Label13);
    left->addWidget(List1);
    left->addWidget(Label12);
    left->addWidget(List5);
    outer->addWidget(leftColumn);

    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    Command2 = button(QStringLiteral("Default parameters"), this);
    Command5 = button(QStringLiteral("Copy Net"), this);
    Command6 = button(QStringLiteral("Paste Net"), this);
    Command3 = button(QStringLiteral("Cancel"), this);
    Command1 = button(QStringLiteral("OK"), this);
    Command1->setDefault(true);
    for (QPushButton* b : {Command2, Command5, Command6, Command3, Command1}) top->addWidget(b);
    right->addLayout(top);

    auto* pages = new QHBoxLayout;
    const char* captions[kPages] = {"Parameters", "Topology", "Membership", "Systems", "Style"};
    for (int i = 0; i < kPages; ++i) {
        Command4[std::size_t(i)] = button(QString::fromLatin1(captions[i]), this);
        pages->addWidget(Command4[std::size_t(i)]);
        connect(Command4[std::size_t(i)], &QPushButton::clicked, this, [this, i] { switchPage(i); });
    }
    right->addLayout(pages);

    Shape1 = new QStackedWidget(this);
    Shape1->setFrameShape(QFrame::Box);
    tabframe = {buildParametersPage(), buildTopologyPage(), buildMembershipPage(), buildSystemsPage(),
                buildStylePage()};
    for (QWidget* page : tabframe) {
        // Each page centred horizontally in the page area.
        auto* holder = new QWidget(Shape1);
        auto* h = new QHBoxLayout(holder);
        h->addStretch();
        h->addWidget(page);
        h->addStretch();
        Shape1->addWidget(holder);
    }
    right->addWidget(Shape1, 1);
    outer->addLayout(right, 1);

    connect(List1, &QListWidget::currentRowChanged, this, &frmNet::chooseNet);
    connect(Command1, &QPushButton::clicked, this, &frmNet::acceptWindow);
    connect(Command3, &QPushButton::clicked, this, &frmNet::cancelWindow);
    connect(Command2, &QPushButton::clicked, this, &frmNet::defaultParameters);
    connect(Command5, &QPushButton::clicked, this, &frmNet::copyNet);
    connect(Command6, &QPushButton::clicked, this, &frmNet::pasteNet);
    // Paste stays off until copyNet() has run in this window.
    Command6->setEnabled(false);
    // Filtering on the application shows the window key presses meant for its child controls
    // before they get them; Qt drops the filter when the window is destroyed.
    qApp->installEventFilter(this);

    open();
    // Measured after open(), because the captions have their final text only once TranslateForm
    // has run. A caption 230 pixels wide widens the column to 230; one of 150 leaves it at 200.
    int column_px = kListWidth_px;
    for (QLabel* label : {Label12, Label13}) column_px = std::max(column_px, label->sizeHint().width());
    leftColumn->setFixedWidth(column_px);
}

// The opening steps: captions, the snapshot, the lists, the Style page, then
// the pages on the places kept from the last opening.
void frmNet::open() {
    // The units are appended after TranslateForm, so it works on the captions without them.
    TranslateForm(this);
    Label30->setText(Label30->text() + QStringLiteral(" (") + DegreeSign() + QLatin1Char(')'));
    Label34->setText(Label34->text() + QStringLiteral(" (") + DegreeSign() + QLatin1Char(')'));
    Label18->setText(Label18->text() + QStringLiteral(" (") + MicrovoltUnit() + QLatin1Char(')'));

    Check2->setChecked(ReadSettingBool(kSetMasterKey, kSetMasterDefault));
    Check6->setChecked(programSettings().editors.SetSlave);

    NetworkState& s = state();
    // Must come before the steps below that trim names and clamp CurrentNet, so that Cancel writes
    // back the tables as they were found.
    m_snapshot = TakeNetWindowSnapshot(s);
    s.NetworkModified = true;   // opening counts as a change, whatever follows
    if (const auto& clear = unitWindowHooks().clearPictureDrawings) clear();

    // Held to 1..count: with 5 nets, a kept 9 becomes 5 and a 0 becomes 1.
    s.CurrentNet = static_cast<std::int16_t>(MaxVar(1, MinVar(s.nets.count(), int(s.CurrentNet))));

    // Without a hook to fill it, the combo still gets one entry, so index 0 below exists.
    if (const auto& fill = netWindowHooks().fillAntennaCombo)
        fill(Combo4);
    else
        Combo4->addItem(QStringLiteral("omni.ant"));
    Combo4->setCurrentIndex(0);

    // Tables count from 1 and list rows from 0, so system k sits in row k - 1 of both Combo3 and
    // List5.
    for (int k = 1; k <= s.systems.count(); ++k) {
        const QString name = s.systems[k].name.trimmed();
        s.systems[k].name.set(name);
        Combo3->addItem(name);
        List5->addItem(name);
    }
    NetWindowPlace& place = netWindowPlace();
    // A kept 0 means the first row; a number past the end of the list selects nothing here.
    const int systemRow = MaxVar(1, int(place.CurrentSystem)) - 1;
    if (systemRow < List5->count()) List5->setCurrentRow(systemRow);

    {
        const QSignalBlocker quiet(List1);
        for (int n = 1; n <= s.nets.count(); ++n) {
            const QString name = s.nets[n].name.trimmed();
            s.nets[n].name.set(name);
            List1->addItem(name);
        }
    }

    // Entry 0 is the fixed direction, which makes entry u of the combo stand for unit u.
    Combo5->addItem(QStringLiteral("Fixed") + QStringLiteral(" (") + DegreeSign() + QLatin1Char(')'));
    {
        const QSignalBlocker quiet(List2);
        for (int u = 1; u <= s.units.count(); ++u) {
            const UnitRecord& unit = s.units[u];
            Combo5->addItem(unit.name.text());
            auto* item = new QListWidgetItem(unit.name.text() +
                                             ((unit.flags & kUnitEnabled) ? QString() : QStringLiteral(" (Disabled)")));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            List2->addItem(item);
        }
    }

    fillStylePage();

    {
        // The row is set silently and chooseNet() called directly, so the net is shown once
        // whether or not the row changed.
        const QSignalBlocker quiet(List1);
        List1->setCurrentRow(s.CurrentNet - 1);
    }
    chooseNet(s.CurrentNet - 1);

    Label21->setText(QStringLiteral("Note that if the net topology is type cluster and number of hops>0, ") +
                     QStringLiteral("then the color yellow is not used and the threshold is set to 0 both for green and red"));

    const int memberRow = MaxVar(1, int(place.CurrentMemberUnit)) - 1;
    if (memberRow < List2->count()) {
        {
            const QSignalBlocker quiet(List2);
            List2->setCurrentRow(memberRow);
        }
        UpdateMemberPanel(memberRow);
    }

    Frame7->setVisible(!terrain::state().UseLandCover);
    // A kept page outside 0..4 is brought to the nearest end, so 7 opens Style. switchPage() also
    // fills the pages again.
    switchPage(ClampVar(0, kPages - 1, int(place.NetWindowTab)));

    {
        const QSignalBlocker quiet(Combo6);
        // Two digits with a leading zero: 7 is shown as 07.
        for (int n = 0; n < kLibraries; ++n) Combo6->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    SetRadioSysDat(s.RadioSysIndex);
    // Taken last, after names were trimmed and values clamped, so that the window's own tidying
    // does not count as a change by the user.
    m_shown = TakeNetWindowSnapshot(s);
    m_shownStyle = styleOfStylePage();
}

// Null when CurrentNet is not in the table, so callers must test it. The pointer leads into the
// live table, and writing through it edits the net at once.
NetRecord* frmNet::net() {
    NetworkState& s = state();
    return s.nets.contains(s.CurrentNet) ? &s.nets[s.CurrentNet] : nullptr;
}

// Only the outermost Look takes the copy. A nested one raises the count from 1 to 2 and leaves the
// first copy alone.
void frmNet::beginLook() {
    if (m_looking++ == 0) m_beforeLook = TakeNetWindowSnapshot(state());
}

// Falling from 2 to 1 restores nothing; falling to 0 puts the tables back as they were before the
// outermost Look. Each beginLook() therefore needs its endLook(), which the Look destructor
// guarantees.
void frmNet::endLook() {
    if (--m_looking == 0) RestoreNetWindowSnapshot(m_beforeLook, state());
}

// Fills the pages from the current net. Setting a box can run its handler, which writes to the
// tables, so the Look must be created first and live until the function returns. Real edits must
// not be made in here, as they would be put back at the end.
void frmNet::updatefields() {
    const Look look(*this);
    NetworkState& s = state();
    const int n = MinVar(s.nets.count(), MaxVar(1, int(s.CurrentNet)));
    NetRecord& record = s.nets[n];

    m_showingNet = true;
    SetTextSelectAll(record.name.trimmed(), Text1);
    SetTextSelectAll(FloatText(record.minFrequency_MHz), Text2);
    SetTextSelectAll(FloatText(record.maxFrequency_MHz), Text3);
    SetTextSelectAll(FloatText(record.timePercent), Text4);
    SetTextSelectAll(FloatText(record.locationPercent), Text5);
    SetTextSelectAll(FloatText(record.situationPercent), Text6);
    SetTextSelectAll(FloatText(record.refractivity_N), Text7);
    SetTextSelectAll(FloatText(record.conductivity_Spm), Text8);
    SetTextSelectAll(FloatText(record.permittivity), Text9);
    // The kind buttons follow this net even when its percentage reads as
    // the one shown before.
    const QString lossBefore = Text20->text();
    SetTextSelectAll(DoubleText(s.additionalLossPercent[n]), Text20);
    // A line edit signals no change when it is given the text it already has, so the handler is
    // called by hand in that case.
    if (Text20->text() == lossBefore) onAdditionalLossText();
    m_showingNet = false;

    for (QLineEdit* box : {Text21, Text22, Text23}) SetTextSelectAll(box->text().trimmed(), box);

    onPolarization(MaxVar(0, MinVar(1, int(record.polarization))));
    onClimate(MaxVar(1, MinVar(7, int(record.climate))));
    // statisticsMode packs two values: the remainder by kLossKindHundreds is the mode of
    // variability, held to 0..3 to match the four Option2 buttons.
    onVariability(MaxVar(0, MinVar(3, record.statisticsMode % kLossKindHundreds)));

    m_fillingMembers = true;
    const int selected = List2->currentRow();
    Combo2->clear();
    // The low byte of topology is its type, and a value above 255 means the net is visible: 257
    // gives type 1, visible. CurrentTopology is set before NetRoleNames(), which is given no
    // topology of its own, and the role names are read after it.
    s.CurrentTopology = static_cast<std::int16_t>(record.topology & 0xFF);
    NetRoleNames();
    for (const QString& role : s.RoleNames)
        if (!role.isEmpty()) Combo2->addItem(role);
    for (int u = 1; u <= s.units.count() && u <= List2->count(); ++u)
        List2->item(u - 1)->setCheckState((s.membership(n, u) & kMemberBit) ? Qt::Checked : Qt::Unchecked);
    // Dropping the selection and setting it again makes the list treat the row as newly chosen
    // even when it is the same one. The flag is still up, marking this as filling, not clicking.
    List2->setCurrentRow(-1);
    List2->setCurrentRow(selected);
    m_fillingMembers = false;
    UpdateMemberPanel(selected);

    onVisible(record.topology > 255);
    onTopology(record.topology & 0xFF);
}

// With no row selected, row is -1 and n is 0, which no net has, so the call leaves the shown net
// as it is.
void frmNet::chooseNet(int row) {
    const int n = row + 1;
    if (!state().nets.contains(n)) return;
    state().CurrentNet = static_cast<std::int16_t>(n);
    updatefields();
}

// Shows one page and disables the others, so that their controls cannot take focus or input. The
// lists on the left follow: systems on Systems, nets on the first three pages, neither on Style.
void frmNet::switchPage(int index) {
    for (int i = 0; i < kPages; ++i) {
        QWidget* page = tabframe[std::size_t(i)];
        if (i == index) {
            setBold(Command4[std::size_t(i)], true);
            updatefields();
            Shape1->setCurrentIndex(i);
            page->setEnabled(true);
            const bool systems = i == kSystems;
            const bool style = i == kStyle;
            List5->setVisible(systems);
            Label12->setVisible(systems);
            List1->setVisible(!systems && !style);
            Label13->setVisible(!systems && !style);
            // Besides being kept for the next opening, this is what netsListShown() and the Ctrl+A
            // handling read to know the current page.
            netWindowPlace().NetWindowTab = static_cast<std::int16_t>(i);
        } else {
            setBold(Command4[std::size_t(i)], false);
            page->setEnabled(false);
        }
    }
}

// The default, copy and paste commands ask this first, so they do not act on a net while the list
// that shows which one is chosen is hidden.
bool frmNet::netsListShown() const {
    const int tab = netWindowPlace().NetWindowTab;
    return tab == kParameters || tab == kTopology || tab == kMembership;
}

void frmNet::acceptWindow() {
    storeStylePage();
    // A net given members, a system given to a member, an aim set: the
    // records now in use are held to their ranges, and what was out of range
    // is named and read as its default, so OK never keeps a refused value
    // that a computation would then take.
    if (const QStringList notes = KeepValuesInWindowRanges(state(), {}); !notes.isEmpty())
        ShowMessage(ValuesReadAsDefaultsMessage(notes), MsgStyle::Exclamation);
    accept();
}

// Compares with m_shown rather than m_snapshot, which still holds untrimmed names. The Style page
// is compared apart, because its boxes are not stored until OK.
bool frmNet::changesMade() const {
    return DiffersFromSnapshot(m_shown, state()) || !(styleOfStylePage() == m_shownStyle);
}

// Cancel and Esc throw away every net, member and system entered and the
// Style page: asked first, unless nothing changed.
void frmNet::cancelWindow() {
    if (changesMade() && !AgreesToDiscardChanges()) return;
    // Restored before reject(), so whoever waits on the window finds the old tables when it
    // returns.
    RestoreNetWindowSnapshot(m_snapshot, state());
    reject();
}

void frmNet::defaultParameters() {
    if (!netsListShown() || !state().nets.contains(state().CurrentNet)) return;
    SetNetDefaults(state().CurrentNet);
    updatefields();
}

void frmNet::copyNet() {
    if (!netsListShown() || !state().nets.contains(state().CurrentNet)) return;
    Command6->setEnabled(true);
    CopyNetToClipboard(m_snapshot, state(), state().CurrentNet);
}

void frmNet::pasteNet() {
    if (!netsListShown() || !state().nets.contains(state().CurrentNet)) return;
    PasteNetFromClipboard(m_snapshot, state(), state().CurrentNet);
    updatefields();
}

namespace {
// The modifiers must be Ctrl alone; Ctrl+Shift+A does not count.
bool isCtrlA(const QKeyEvent* event) {
    return event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier;
}
} // namespace

void frmNet::keyPressEvent(QKeyEvent* event) {
    if (isCtrlA(event) && netWindowPlace().NetWindowTab == kMembership && List2->hasFocus()) {
        tickAllMembers();
        return;
    }
    // Left to QDialog, Esc would call reject() directly, with no question asked and no snapshot
    // written back.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelWindow();   // Esc is Cancel, which writes the snapshot back
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window sees Ctrl+A before its controls: on the Membership page the
// unit list would otherwise take it as "select all". Only the unit list:
// in a text box (the height, the direction) Ctrl+A selects the text, as
// everywhere else, and must not tick or untick every unit.
bool frmNet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && netWindowPlace().NetWindowTab == kMembership) {
        if (watched == List2 && isCtrlA(static_cast<QKeyEvent*>(event))) {
            tickAllMembers();
            // Returning true ends the event here, so the list does not act on it as well and the
            // ticks are not toggled twice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ctrl+A: ticks every unit, or unticks them all when all are ticked. Each
// unit's membership follows its tick; the panel then shows the selected unit.
void frmNet::tickAllMembers() {
    int ticked = 0;
    for (int i = 0; i < List2->count(); ++i) ticked += List2->item(i)->checkState() == Qt::Checked;
    // With 3 of 5 units ticked, all become ticked; with 5 of 5, all become unticked. An empty list
    // gives false and the loops do nothing.
    const bool tick = ticked != List2->count();
    const int selected = List2->currentRow();
    // Marks the changes below as one batch; the panel is brought up to date once, after the loop.
    m_tickingAll = true;
    for (int i = 0; i < List2->count(); ++i) List2->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    m_tickingAll = false;
    List2->setCurrentRow(selected);
    UpdateMemberPanel(selected);
}

// Can be reached twice in one closing, since QDialog's close handling goes on to reject() and so
// to done(); m_closed lets only the first call write.
void frmNet::saveOnClosing() {
    if (m_closed) return;
    m_closed = true;
    WriteSettingBool(kSetMasterKey, Check2->isChecked());
    // Stored counting from 1: row 4 is kept as 5 and open() turns it back into row 4. No selection
    // is kept as 0, which open() reads as the first row.
    netWindowPlace().CurrentMemberUnit = static_cast<std::int16_t>(List2->currentRow() + 1);
}

// accept() and reject() both end here, so OK and Cancel keep the setting and the member's place
// alike.
void frmNet::done(int result) {
    saveOnClosing();
    QDialog::done(result);
}

void frmNet::closeEvent(QCloseEvent* event) {
    saveOnClosing();
    QDialog::closeEvent(event);
}

// exec() returns only when the window has closed, so the window can live on the stack and is
// destroyed on return.
void ShowNetworksWindow(QWidget* owner) {
    frmNet window(owner);
    window.exec();
}
