/*
 * Edits the APRS settings and works on the stations heard and the network's units. The constructor
 * builds and connects the controls, then loads the stored values; update() refills both lists and
 * runs again after Apply and Clear. What is set in the boxes reaches settings() in onApply, except
 * that readLog stores the first unit too. Row r of List2 is unit r + 1, whereas the rows of List1
 * are sorted and are matched to stations by their call. While m_checking is set, onUnitChecked
 * ignores changes to List2.
 */
#include "live/frmAPRS.h"

#include "core/ArgText.h"
#include "core/CommonDialogs.h"
#include "core/ElidedWords.h"
#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/NumberBox.h"
#include "core/ReadableText.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "live/AprsLink.h"
#include "live/AprsLogReplay.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "network/NetworkModel.h"
#include "network/UnitPositionText.h"
#include "platform/ProgramFolder.h"
#include "terrain/MapState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace live {

namespace {

// Bits of LiveSettings::AprsMode, tested by the constructor and combined by onApply: link and path
// drawing together give 3.
constexpr int kLinkEnabled = 0x1;
constexpr int kPathDrawing = 0x2;
// The port a peer edited by hand out of range falls back to.
constexpr int kDefaultAprsPort = 8000;   // the AprsPort of a first start

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

QString AprsRangeFilter(float lat_deg, float lon_deg, float size_km) {
    return QStringLiteral("r/") + network::PointNumberText(lat_deg) + u'/' + network::PointNumberText(lon_deg) +
           u'/' + network::PointNumberText(size_km);
}

frmAPRS::frmAPRS(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAPRS"));
    setWindowTitle(QStringLiteral("APRS options"));
    Check1 = check(this, "Check1", "Enable APRS");
    Check4 = check(this, "Check4", "o-o-o");
    Check3 = check(this, "Check3", "Record all");
    Check2 = check(this, "Check2", "Filter units according to map in memory");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    MarkTextBox(Combo1);   // a host name
    Text2 = new QLineEdit(this);
    BindWholeNumberBox(Text2, 1, 65535);   // the port
    Text2->setObjectName(QStringLiteral("Text2"));
    Command6 = button(this, "Command6", "Read");
    Command3 = button(this, "Command3", "APRS stations heard");
    Command4 = button(this, "Command4", "Clear");
    Command2 = button(this, "Command2", "->");
    Command1 = button(this, "Command1", "Apply");
    Command5 = button(this, "Command5", "Cancel");
    Command1->setDefault(true);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Sorted rows do not follow the order of the station table, so a row number here must not be
    // used as an index into it.
    List1->setSortingEnabled(true);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setFont(QFont(QStringLiteral("Monospace")));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    ShowTextInColour(Label5, QColor(0, 0, 192));
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A station text without spaces cannot wrap: left to its own width it
    // would widen the dialog past the screen. The label takes the width the
    // dialog gives it, shortens a word longer than a line and holds the
    // whole text in its tool-tip (SetElidedWords).
    Label5->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // These three wait for the link: enableLinkControls switches them on once Check1 is ticked.
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    List1->setEnabled(false);

    auto* grid = new QGridLayout(this);
    auto* options = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Check1), static_cast<QWidget*>(Check4), static_cast<QWidget*>(Check3),
                       static_cast<QWidget*>(Check2)})
        options->addWidget(w);
    options->addWidget(new QLabel(QStringLiteral("APRS Server or AGW Host"), this));
    options->addWidget(Combo1);
    options->addWidget(new QLabel(QStringLiteral("Port"), this));
    options->addWidget(Text2);
    options->addWidget(Command6);
    options->addStretch();
    grid->addLayout(options, 0, 0, 2, 1);
    auto* heard = new QVBoxLayout;
    heard->addWidget(Command3);
    heard->addWidget(List1, 1);
    heard->addWidget(Command4);
    grid->addLayout(heard, 0, 1);
    grid->addWidget(Command2, 0, 2, Qt::AlignVCenter);
    auto* units = new QVBoxLayout;
    units->addWidget(new QLabel(QStringLiteral("Velatra list of Units"), this));
    units->addWidget(new QLabel(QStringLiteral("(Check first unit in sequence to use)"), this));
    units->addWidget(List2, 1);
    grid->addLayout(units, 0, 3);
    grid->addWidget(Label5, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command5);
    grid->addLayout(buttons, 2, 0, 1, 4);

    // The connections come before the stored values are loaded, and the loading relies on them:
    // ticking Check1 runs enableLinkControls, and the tick update() sets in List2 runs
    // onUnitChecked, which fills firstUnit.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { enableLinkControls(on); });
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int i) { onHostChosen(i); });
    connect(Command1, &QPushButton::clicked, this, [this] { onApply(); });
    connect(Command2, &QPushButton::clicked, this, [this] { onCopyStation(); });
    connect(Command3, &QPushButton::clicked, this, [this] { update(); });
    connect(Command4, &QPushButton::clicked, this, [this] { onClear(); });
    connect(Command5, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command6, &QPushButton::clicked, this, [this] { onRead(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { onStationClicked(); });
    connect(List2, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { onUnitChecked(item); });

    TranslateForm(this);
    const LiveSettings& s = settings();
    LoadAprsHosts();
    // LoadAprsHosts has already put the stored host in the box as it stands; this replaces it with
    // the trimmed form.
    Combo1->setEditText(s.AprsHost.trimmed());
    Text2->setText(QString::number(s.AprsPort));
    Text2->selectAll();
    // Unchecked at load, the peer boxes stay open so that a peer can be set
    // before the link is switched on; the station list waits for the link.
    Check1->setChecked(s.AprsMode & kLinkEnabled);
    Check4->setChecked(s.AprsMode & kPathDrawing);
    Check2->setChecked(s.AprsFilter == 1);
    Check3->setChecked(s.AprsLog != 0);
    update();
}

// Runs only when Check1 changes. Switching the link off therefore locks the peer boxes as well,
// although they are open when the dialog starts with the link off. Clear, Read and the unit list
// stay usable either way.
void frmAPRS::enableLinkControls(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(List1), static_cast<QWidget*>(Command2),
                       static_cast<QWidget*>(Command3), static_cast<QWidget*>(Combo1),
                       static_cast<QWidget*>(Text2), static_cast<QWidget*>(Check3)})
        w->setEnabled(on);
}

void frmAPRS::LoadAprsHosts() {
    Combo1->clear();
    peers = {};
    for (int n = 1; n <= 5; ++n) {
        const QString host = ReadSetting(QStringLiteral("AprsHost%1").arg(n), QString());
        const QString port = ReadSetting(QStringLiteral("AprsPort%1").arg(n), QString());
        bool ok = false;
        int value = port.trimmed().toInt(&ok);
        // A port that is missing or no number ends the list, so entries stored after a gap are not
        // read. With the third port missing, only slots 0 and 1 are filled.
        if (!ok) break;
        // A port edited by hand out of the ports' range is the default port.
        if (value < 1 || value > 65535) value = kDefaultAprsPort;
        peers[std::size_t(n - 1)] = {host, value};
        // The item carries its slot in peers, because slots with an empty host are left out and
        // the rows then no longer match the slots.
        if (!host.isEmpty()) Combo1->addItem(host, n - 1);
    }
    // Adding the first item to an empty editable combo box also puts its text in the edit field,
    // so the host in use is written back afterwards.
    Combo1->setEditText(settings().AprsHost);
}

void frmAPRS::onHostChosen(int index) {
    const int entry = Combo1->itemData(index).toInt();
    if (entry >= 0 && entry < int(peers.size())) Text2->setText(QString::number(peers[std::size_t(entry)].port));
}

// Rebuilds both lists from the current tables, so selections are lost and the ticks come from the
// stored AprsMinUnit again. m_checking is held while the rows are built, since setting a row's
// flags and check state emits itemChanged.
void frmAPRS::update() {
    m_checking = true;
    List1->clear();
    List2->clear();
    const auto& units = network::state().units;
    for (int i = 1; i <= units.count(); ++i) {
        auto* item = new QListWidgetItem(units[i].name.text(), List2);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    int listed = 0;
    for (const AprsStation& st : AprsStationTable()) {
        if (st.call.isEmpty()) continue;
        List1->addItem(st.call);
        ++listed;
    }
    // What the link dropped of a flood stays in sight here: the status line
    // moves on.
    const qint64 dropped = AprsBytesDropped();
    SetElidedWords(Label5, dropped > 0 ? QStringLiteral(" %1 entries; the link dropped %2 bytes since it connected, "
                                                        "more than it keeps waiting to be read")
                                             .arg(ArgText(listed), ArgText(dropped))
                                       : QStringLiteral(" %1 entries").arg(listed));
    // Released before the stored first unit is ticked, on purpose: that one tick goes through
    // onUnitChecked, which ticks the rows below it and sets firstUnit. With AprsMinUnit 3 and five
    // units, row 2 is ticked, rows 2 to 4 end up ticked and firstUnit is 3. A stored number
    // outside the list leaves the rows unticked and firstUnit as it was.
    m_checking = false;
    const int minUnit = settings().AprsMinUnit;
    if (minUnit >= 1 && minUnit <= List2->count()) List2->item(minUnit - 1)->setCheckState(Qt::Checked);
    if (List2->count() > 0) List2->setCurrentRow(0);
    if (liveHooks().drawUnits) liveHooks().drawUnits(0, 1);
}

// Makes the row clicked the first unit, whether the click ticked or cleared its box: rows above it
// are cleared, it and the rows below are ticked. The setCheckState calls emit itemChanged
// themselves, so without m_checking this would call itself again for the rows it changes.
void frmAPRS::onUnitChecked(QListWidgetItem* item) {
    if (m_checking) return;
    m_checking = true;
    const int clicked = List2->row(item);
    for (int i = 0; i < List2->count(); ++i) List2->item(i)->setCheckState(i >= clicked ? Qt::Checked : Qt::Unchecked);
    firstUnit = clicked + 1;
    m_checking = false;
}

void frmAPRS::onStationClicked() {
    // The current unit follows the row selected in List2 even when no station is selected and the
    // label stays as it is.
    if (List2->currentRow() >= 0) network::state().CurrentUnit = std::int16_t(List2->currentRow() + 1);
    const QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    for (const AprsStation& st : AprsStationTable())
        if (st.call == item->text()) {
            SetElidedWords(Label5, st.text);
        }
}

void frmAPRS::onApply() {
    LiveSettings& s = settings();
    // Built from the two boxes alone, so a bit of AprsMode other than these two does not survive
    // Apply.
    s.AprsMode = std::int16_t((Check1->isChecked() ? kLinkEnabled : 0) | (Check4->isChecked() ? kPathDrawing : 0));
    s.AprsFilter = Check2->isChecked() ? 1 : 0;
    s.AprsLog = Check3->isChecked() ? 1 : 0;
    // The peer is kept with the link off too (set before switching it on);
    // a refused port text leaves the number the box held before it.
    s.AprsHost = Combo1->currentText().trimmed();
    if (const NumberBox* port = NumberBox::of(Text2); port && port->value()) s.AprsPort = int(*port->value());
    if (s.AprsMode & kLinkEnabled) {
        // A firstUnit of 0 means no row was chosen, and the stored number stays. With the link
        // off, neither the first unit nor the list of recent peers is written.
        if (firstUnit > 0) s.AprsMinUnit = std::int16_t(firstUnit);
        bool listed = false;
        // Host and port count as a pair, and letter case matters: the same host with another port
        // is a new entry. A peer already listed keeps its place and is not moved to the front.
        for (const AprsPeer& p : peers)
            if (p.host == s.AprsHost && p.port == s.AprsPort) listed = true;
        if (!listed) {
            // Shifts from the end so that each entry is copied before it is overwritten. A, B, C,
            // D, E with a new N become N, A, B, C, D, and E drops out.
            for (std::size_t i = peers.size() - 1; i > 0; --i) peers[i] = peers[i - 1];
            peers[0] = {s.AprsHost, s.AprsPort};
            for (std::size_t i = 0; i < peers.size(); ++i) {
                WriteSetting(QStringLiteral("AprsHost%1").arg(i + 1), peers[i].host);
                WriteSetting(QStringLiteral("AprsPort%1").arg(i + 1), QString::number(peers[i].port));
            }
            // The entries have changed slots, so the combo box is filled again to give its items
            // the right slot numbers.
            LoadAprsHosts();
        }
    }
    // The filter text is worked out from the map in memory at the moment of Apply; with the box
    // unticked it is emptied.
    if (s.AprsFilter == 1) {
        const auto& h = terrain::state().mapHeader;
        s.APRSserverFilter = AprsRangeFilter(h.lat, h.lon, h.size);
    } else {
        s.APRSserverFilter.clear();
    }
    // Called without arguments, so the settings must be complete by now.
    ConnectPacketNode();
    update();
}

void frmAPRS::onClear() {
    auto& units = network::state().units;
    // AprsMinUnit may be 0 or less, while unit numbers start at 1. A value above the unit count
    // leaves no unit to blank: the shorter question is asked and only the stations are forgotten.
    const int first = std::max(1, int(settings().AprsMinUnit));
    if (first <= units.count()) {
        const QString question =
            QStringLiteral("Forget the %1 stations heard and blank units %2 to %3 (name, position and icon)?")
                .arg(ArgText(AprsStationTable().size()), ArgText(first), ArgText(units.count()));
        if (ShowMessage(question, MsgStyle::YesNo) != MsgResult::Yes) return;
    } else if (ShowMessage(QStringLiteral("Forget the %1 stations heard?").arg(AprsStationTable().size()),
                           MsgStyle::YesNo) != MsgResult::Yes) {
        return;
    }
    AprsStationTable().clear();
    AprsNextUnit() = settings().AprsMinUnit;
    for (int i = first; i <= units.count(); ++i) {
        network::UnitRecord& u = units[i];
        u.name.set(QString());
        u.latitude_deg = 0;
        u.longitude_deg = 0;
        // Keeps what the unit has of kUnitEnabled and clears its other flags.
        u.flags &= network::kUnitEnabled;
        if (network::state().unitExtras.contains(i)) network::state().unitExtras[i].iconByte = 0;
    }
    update();
}

void frmAPRS::onCopyStation() {
    const QListWidgetItem* item = List1->currentItem();
    // With no row selected currentRow() is -1 and the unit becomes 0, one below the first unit
    // number.
    const int unit = List2->currentRow() + 1;
    auto& units = network::state().units;
    if (!item || !units.contains(unit)) return;
    // Set before the position hook is called, as that hook gets only the coordinates, longitude
    // first, and no unit number.
    network::state().CurrentUnit = std::int16_t(unit);
    for (const AprsStation& st : AprsStationTable()) {
        if (st.call != item->text()) continue;
        network::UnitRecord& u = units[unit];
        u.name.set(st.call);
        if (network::state().unitExtras.contains(unit)) network::state().unitExtras[unit].iconByte = st.icon;
        u.flags &= network::kUnitEnabled;
        if (aprsHooks().setUnitPosition) aprsHooks().setUnitPosition(st.longitude_deg, st.latitude_deg);
        // Changing the row's text emits itemChanged too; unguarded, that would make this unit the
        // first one and tick the rows again.
        m_checking = true;
        List2->item(unit - 1)->setText(st.call);
        m_checking = false;
        return;
    }
}

void frmAPRS::onRead() {
    const QString path = ShowOpenFileDialog(this, AprsLogPath(), QStringLiteral("Text file (TXT)"),
                                            QStringLiteral("*.txt"), ProductTitle(), QStringLiteral("txt"));
    if (path.isEmpty()) return;
    readLog(path);
}

void frmAPRS::readLog(const QString& path) {
    // Stored here because Read can be used without Apply. The other boxes are not stored, so
    // changes made to them are lost when the dialog closes.
    if (firstUnit > 0) settings().AprsMinUnit = std::int16_t(firstUnit);
    accept();
    ReplayAprsLog(path);
}

} // namespace live
