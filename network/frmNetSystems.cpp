// The Systems page of the networks window: the radio systems, three of
// their values in two units each, and the radio-system library.
#include "network/frmNet.h"

#include "core/FormTranslation.h"
#include "core/ListItems.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "core/frmConversion.h"
#include "network/NetWindowHooks.h"
#include "network/NameBox.h"
#include "network/NetworkModel.h"
#include "network/RadioSystemLibrary.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace network;

namespace {

constexpr int kHeightConversion = 1;         // ft/m
constexpr int kLossPerLengthConversion = 3;  // dB/ft, dB/m
// Entry 0 of Combo4 stands for no antenna file. It is stored as an empty type, which updateheight
// takes to mean that there is no direction to set.
constexpr int kOmniEntry = 0;
const QString kSelectTemplate = QStringLiteral("Select from radiosys.dat");

// The partner box of a pair takes the colour of the box that holds the value.
void copyTextColour(const QLineEdit* from, QLineEdit* to) {
    // Only the text colour is taken over; the rest of the partner's palette, such as its
    // background, stays.
    QPalette p = to->palette();
    p.setColor(QPalette::Text, from->palette().color(QPalette::Text));
    to->setPalette(p);
}

// A partner box (dBm, dBd): its number goes to the box that holds the value,
// which clamps it; none, and the box red, when its text is not wholly one
// number ("37.5" read up to the point under a comma locale once stored 37).
std::optional<double> partnerNumber(QLineEdit* box, double low, double high) {
    // The widest limits are used so that the number arrives as typed. Clamping it here would hide
    // from the value box that it was out of range.
    const std::optional<double> number =
        ReadNumberBox(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), box);
    // Sorting the two limits makes their order irrelevant to the caller.
    MarkNumberBox(box, std::min(low, high), std::max(low, high));   // the range the value box takes
    return number;
}

// Puts the text into the box as typing would: the box's change handling
// runs also when the text was already there.
void typeInto(QLineEdit* box, const QString& text) {
    // setText emits nothing for an equal text, yet the record may differ from what the box shows:
    // a threshold is shown rounded to 4 decimals. Emitting the signal by hand makes the shown text
    // the stored value.
    if (box->text() == text)
        emit box->textChanged(text);
    else
        box->setText(text);
}

// Runs `body` with the flag set, unless it is set already.
template <class F>
void guarded(bool& busy, F body) {
    // Two boxes of a pair set each other's text, and each change would call the other's handler
    // again. The second call finds the flag set and returns, so the box changed first decides.
    if (busy) return;
    busy = true;
    body();
    busy = false;
}

} // namespace

// Lays out the value boxes row by row and then connects them. Three values have a second box in
// another unit; the boxes in watts, microvolts and dBi hold the value, and those in dBm and dBd
// are their partners.
QWidget* frmNet::buildSystemsPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int row = 0;
    const auto box = [page](const QString& toolTip) {
        auto* b = new QLineEdit(page);
        b->setToolTip(toolTip);
        b->setMaximumWidth(130);
        return b;
    };
    // Takes the row counter by reference and moves it on, so calls to add and rows placed by hand
    // can alternate as long as the latter advance the counter too.
    const auto add = [&](const QString& caption, QWidget* first, QWidget* second = nullptr, QWidget* third = nullptr) {
        grid->addWidget(new QLabel(caption, page), row, 0);
        grid->addWidget(first, row, 1);
        if (second) grid->addWidget(second, row, 2);
        if (third) grid->addWidget(third, row, 3);
        ++row;
    };
    Text10 = new QLineEdit(page);
    MarkTextBox(Text10);
    Text10->setToolTip(QStringLiteral("Up to 30 characters"));
    grid->addWidget(new QLabel(QStringLiteral("System name"), page), row, 0);
    grid->addWidget(Text10, row++, 1, 1, 3);
    Text12 = box(QStringLiteral("1.0E-12 to 1.0E+6 Watts"));
    Text21 = box(QStringLiteral("-90 to 90 dBm"));
    add(QStringLiteral("Transmit power (Watt)"), Text12, new QLabel(QStringLiteral("(dBm)"), page), Text21);
    Label18 = new QLabel(QStringLiteral("Receiver threshold"), page);
    Text13 = box(QStringLiteral("0.01 to 2000 microVolts"));
    Text22 = box(QStringLiteral("-187 to 41 dBm"));
    grid->addWidget(Label18, row, 0);
    grid->addWidget(Text13, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("(dBm)"), page), row, 2);
    grid->addWidget(Text22, row++, 3);
    Text14 = box(QStringLiteral("0 to 500 dB"));
    add(QStringLiteral("Line loss (dB)"), Text14, new QLabel(QStringLiteral("( Cable+cavities+connectors )"), page));
    Text15 = box(QStringLiteral("-50 to 100 dBi"));
    Text23 = box(QStringLiteral("-52 to 97 dBd"));
    add(QStringLiteral("Antenna gain (dBi)"), Text15, new QLabel(QStringLiteral("(dBd)"), page), Text23);
    Combo4 = new QComboBox(page);
    Command9 = new QPushButton(QStringLiteral("View"), page);
    Command9->setAutoDefault(false);
    add(QStringLiteral("Antenna type"), Combo4, Command9);
    Text16 = box(QStringLiteral("0.5 to 2999m"));
    add(QStringLiteral("Antenna height (m)"), Text16, new QLabel(QStringLiteral("( Above ground )"), page));
    Text19 = box(QStringLiteral("0 to 1000 dB/m"));
    add(QStringLiteral("Additional cable loss (dB/m)"), Text19,
        new QLabel(QStringLiteral("( If antenna height differs )"), page));

    Combo6 = new QComboBox(page);
    Combo1 = new QComboBox(page);
    Combo1->setMinimumWidth(260);
    Command7 = new QPushButton(QStringLiteral("Add to radiosys.dat"), page);
    Command8 = new QPushButton(QStringLiteral("Remove from radiosys.dat"), page);
    for (QPushButton* b : {Command7, Command8}) b->setAutoDefault(false);
    grid->addWidget(Combo6, row, 0);
    grid->addWidget(Combo1, row++, 1, 1, 3);
    grid->addWidget(Command7, row, 1, 1, 2);
    grid->addWidget(Command8, row++, 3);
    grid->setRowStretch(row, 1);

    // List5 is not created here, so it must exist before this page is built for the connection to
    // be made.
    connect(List5, &QListWidget::currentRowChanged, this, &frmNet::showSystem);
    connect(Text10, &QLineEdit::textChanged, this, &frmNet::onSystemName);
    connect(Text12, &QLineEdit::textChanged, this, &frmNet::onPowerWatts);
    connect(Text21, &QLineEdit::textChanged, this, &frmNet::onPowerDbm);
    connect(Text13, &QLineEdit::textChanged, this, &frmNet::onThresholdMicrovolts);
    connect(Text22, &QLineEdit::textChanged, this, &frmNet::onThresholdDbm);
    connect(Text15, &QLineEdit::textChanged, this, &frmNet::onGainDbi);
    connect(Text23, &QLineEdit::textChanged, this, &frmNet::onGainDbd);
    connect(Text14, &QLineEdit::textChanged, this, &frmNet::onLineLoss);
    connect(Text16, &QLineEdit::textChanged, this, &frmNet::onSystemHeight);
    connect(Text19, &QLineEdit::textChanged, this, &frmNet::onCableLoss);
    connect(Combo4, &QComboBox::activated, this, &frmNet::onAntennaType);
    connect(Command9, &QPushButton::clicked, this, &frmNet::viewSystemPattern);
    connect(Combo6, &QComboBox::activated, this, [this](int entry) { SetRadioSysDat(entry); });
    // activated reports the user's choices only, so SetRadioSysDat and loadLibrarySystem can set
    // Combo1 back to entry 0 without loading a system.
    connect(Combo1, &QComboBox::activated, this, &frmNet::loadLibrarySystem);
    connect(Command7, &QPushButton::clicked, this, &frmNet::addToLibrary);
    connect(Command8, &QPushButton::clicked, this, &frmNet::removeFromLibrary);
    Command9->setEnabled(bool(netWindowHooks().viewAntennaPattern));
    InstallConversionShortcut(Text16, kHeightConversion);
    InstallConversionShortcut(Text19, kLossPerLengthConversion);
    return page;
}

// Row 2 is system 3. The result points into the state's own table, so writing through it changes
// the system at once. It is null when the row has no system, and callers test for that.
SystemRecord* frmNet::shownSystem() {
    const int k = List5->currentRow() + 1;
    return state().systems.contains(k) ? &state().systems[k] : nullptr;
}

// Filling the boxes runs their handlers, which store into the system of List5's current row. The
// row passed in must therefore be the current one, or the values of one system would be written
// into another.
void frmNet::showSystem(int row) {
    const Look look(*this);
    NetworkState& s = state();
    const int k = row + 1;
    if (!s.systems.contains(k)) return;
    const SystemRecord& r = s.systems[k];
    const SystemExtra& e = s.systemExtras[k];
    // Copies: each box stores back into the record while it is filled.
    const float power_W = r.txPower_W, threshold_dBm = r.rxThreshold_dBm, loss_dB = r.lineLoss_dB,
                gain_dBi = r.antennaGain_dBi, height_m = r.antennaHeight_m, cable_dBpm = e.supplementalLoss_dBpm;
    // Tells onThresholdMicrovolts that the text comes from the record and not from the user. It
    // must be cleared again before any typing is handled, or typed thresholds inside the range
    // would not be stored.
    m_showingSystem = true;
    SetTextSelectAll(r.name.trimmed(), Text10);
    SetTextSelectAll(FloatText(power_W), Text12);
    SetTextSelectAll(DoubleText(RoundHalfEven(DbmToMicrovolts(threshold_dBm), 4)), Text13);
    SetTextSelectAll(FloatText(loss_dB), Text14);
    SetTextSelectAll(FloatText(gain_dBi), Text15);
    SetTextSelectAll(FloatText(height_m), Text16);
    SetTextSelectAll(FloatText(cable_dBpm), Text19);
    m_showingSystem = false;

    const QString type = e.antennaType.trimmed().toLower();
    // The type is matched by text, without regard to case or outer spaces. A type that is not in
    // the list shows as entry 0, but the stored one stays, because setCurrentIndex does not emit
    // activated.
    int entry = kOmniEntry;
    for (int i = 0; i < Combo4->count(); ++i)
        if (Combo4->itemText(i).trimmed().toLower() == type) entry = i;
    Combo4->setCurrentIndex(entry);
    netWindowPlace().CurrentSystem = static_cast<std::int16_t>(k);
}

// List5 and Combo3 list the systems in the same order, so one row number renames both. The
// Membership page thus shows the new name while it is being typed.
void frmNet::onSystemName() {
    SystemRecord* r = shownSystem();
    if (!r) return;
    r->name.set(SettleNameBox(Text10));
    const int row = List5->currentRow();
    ListSetItem(List5, row, r->name.trimmed());
    ListSetItem(Combo3, row, r->name.trimmed());
}

void frmNet::onPowerWatts() {
    guarded(m_systemBoxesBusy, [this] {
        const double power_W = ClampTextValue(kTxPowerRange_W.min, kTxPowerRange_W.max, Text12);
        SystemRecord* r = shownSystem();
        if (r) r->txPower_W = float(power_W);
        // Converted from the stored float where there is one, so the partner shows what was kept.
        // 5 W is 10 * log10(5000) = 36.99 dBm and shows as 37.
        Text21->setText(DoubleText(RoundHalfEven(WattsToDbm(r ? r->txPower_W : power_W), 1)));
        copyTextColour(Text12, Text21);
    });
}

void frmNet::onPowerDbm() {
    guarded(m_systemBoxesBusy, [this] {
        const auto dBm = partnerNumber(Text21, WattsToDbm(kTxPowerRange_W.min), WattsToDbm(kTxPowerRange_W.max));
        // 12 decimals keep the smallest powers: -90 dBm is 0.000000000001 W and would become 0
        // with fewer. 37 dBm gives 5.011872336273 W.
        if (dBm) Text12->setText(DoubleText(RoundHalfEven(DbmToWatts(*dBm), 12)));
        // The stored power is taken from the watt box, where the limits apply. When the dBm text
        // is no number, the watt box was not touched and its value stays in force.
        const double power_W = ClampTextValue(kTxPowerRange_W.min, kTxPowerRange_W.max, Text12);
        if (SystemRecord* r = shownSystem()) r->txPower_W = float(power_W);
        // Skipped when there is no number, so the partner box keeps its red text.
        if (dBm) copyTextColour(Text12, Text21);
    });
}

// The threshold is stored in dBm but always taken from the microvolt box.
// Showing a system keeps its stored threshold when it lies inside the range
// (the box shows it rounded to 4 decimals of a microvolt, which would move it).
void frmNet::onThresholdMicrovolts() {
    guarded(m_systemBoxesBusy, [this] {
        const double level_uV = ClampTextValue(kThresholdRange_uV.min, kThresholdRange_uV.max, Text13);
        SystemRecord* r = shownSystem();
        double stored_dBm = MicrovoltsToDbm(level_uV);
        if (r) {
            // An example with the system only being shown: -100.04 dBm stays stored as it is, and
            // the partner box shows it as -100. A stored threshold outside the range is replaced
            // by the clamped one even then.
            const double kept_dBm = r->rxThreshold_dBm;
            const bool inside = kept_dBm >= MicrovoltsToDbm(kThresholdRange_uV.min) &&
                                kept_dBm <= MicrovoltsToDbm(kThresholdRange_uV.max);
            if (!(m_showingSystem && inside)) r->rxThreshold_dBm = float(stored_dBm);
            // Read back from the record so that the partner shows the kept threshold and not the
            // one worked out from the rounded microvolts.
            stored_dBm = r->rxThreshold_dBm;
        }
        Text22->setText(DoubleText(RoundHalfEven(stored_dBm, 1)));
        copyTextColour(Text13, Text22);
    });
}

void frmNet::onThresholdDbm() {
    guarded(m_systemBoxesBusy, [this] {
        const auto dBm = partnerNumber(Text22, MicrovoltsToDbm(kThresholdRange_uV.min),
                                       MicrovoltsToDbm(kThresholdRange_uV.max));
        // The typed dBm passes through the microvolt box, rounded to 4 decimals, and is converted
        // back from there for storing. The stored threshold can thus differ slightly from the
        // typed one.
        if (dBm) Text13->setText(DoubleText(RoundHalfEven(DbmToMicrovolts(*dBm), 4)));
        const double level_uV = ClampTextValue(kThresholdRange_uV.min, kThresholdRange_uV.max, Text13);
        if (SystemRecord* r = shownSystem()) r->rxThreshold_dBm = float(MicrovoltsToDbm(level_uV));
        if (dBm) copyTextColour(Text13, Text22);
    });
}

void frmNet::onGainDbi() {
    guarded(m_systemBoxesBusy, [this] {
        const double gain_dBi = ClampTextValue(kAntennaGainRange_dBi.min, kAntennaGainRange_dBi.max, Text15);
        SystemRecord* r = shownSystem();
        if (r) r->antennaGain_dBi = float(gain_dBi);
        // Gain over a dipole is the isotropic gain less the dipole's own. If kDipoleGain_dBi is
        // 2.15, a gain of 8.15 dBi shows as 6 dBd.
        Text23->setText(DoubleText(RoundHalfEven((r ? r->antennaGain_dBi : gain_dBi) - kDipoleGain_dBi, 2)));
        copyTextColour(Text15, Text23);
    });
}

void frmNet::onGainDbd() {
    guarded(m_systemBoxesBusy, [this] {
        // The limits are those of the dBi box moved by the dipole's gain, so a dBd number is
        // marked exactly where its dBi counterpart would be out of range.
        const auto dBd = partnerNumber(Text23, kAntennaGainRange_dBi.min - kDipoleGain_dBi,
                                       kAntennaGainRange_dBi.max - kDipoleGain_dBi);
        if (dBd) Text15->setText(DoubleText(RoundHalfEven(*dBd + kDipoleGain_dBi, 2)));
        const double gain_dBi = ClampTextValue(kAntennaGainRange_dBi.min, kAntennaGainRange_dBi.max, Text15);
        if (SystemRecord* r = shownSystem()) r->antennaGain_dBi = float(gain_dBi);
        if (dBd) copyTextColour(Text15, Text23);
    });
}

void frmNet::onLineLoss() {
    const double loss_dB = ClampTextValue(kLineLossRange_dB.min, kLineLossRange_dB.max, Text14);
    if (SystemRecord* r = shownSystem()) r->lineLoss_dB = float(loss_dB);
}

void frmNet::onSystemHeight() {
    const double height_m = ClampTextValue(kHeightRange_m.min, kHeightRange_m.max, Text16);
    SystemRecord* r = shownSystem();
    if (!r) return;
    r->antennaHeight_m = float(height_m);
    // The selected member may use this system, so the height shown for it on the Membership page
    // is brought up to date.
    updateheight();
}

// The cable loss sits in systemExtras, which shares its numbering with systems. The index is
// therefore checked against systems before the extra record is written.
void frmNet::onCableLoss() {
    const double loss_dBpm = ClampTextValue(kCableLossRange_dBpm.min, kCableLossRange_dBpm.max, Text19);
    const int k = List5->currentRow() + 1;
    if (!state().systems.contains(k)) return;
    state().systemExtras[k].supplementalLoss_dBpm = float(loss_dBpm);
    updateheight();
}

// Stores the entry's text and not its position, so a system keeps its antenna if the list gets
// another order.
void frmNet::onAntennaType(int entry) {
    const int k = List5->currentRow() + 1;
    if (!state().systems.contains(k) || entry < 0) return;
    state().systemExtras[k].antennaType = entry == kOmniEntry ? QString() : Combo4->itemText(entry);
}

void frmNet::viewSystemPattern() {
    const auto& view = netWindowHooks().viewAntennaPattern;
    if (!view) return;
    AntennaViewValues v;
    v.patternFile = Combo4->currentText().toLower();
    // The gain in the box goes first, rounded to one decimal: 8.15 is passed on with a single
    // decimal. When the box holds no number, the stored gain is used.
    if (const auto gain = NumberBoxValue(Text15))
        v.antennaGain_dBi = RoundHalfEven(*gain, 1);
    else if (const SystemRecord* r = shownSystem())
        v.antennaGain_dBi = r->antennaGain_dBi;
    // A system by itself has no aim, since directions belong to the members of a net, so the
    // pattern is shown at 0 for both angles.
    v.antennaAzimuth_deg = 0;
    v.antennaElevation_deg = 0;
    v.viewMode = kFixedWithoutCursor;
    view(v, this);
}

// ---- Radio-system library ---------------------------------------------------

QString frmNet::libraryPath() const { return RadioSystemLibraryPath(state().RadioSysIndex); }

// Selects a library and rebuilds everything that depends on it: the captions of both buttons and
// the list of its systems. Adding and removing call it with the unchanged index to read the list
// again.
void frmNet::SetRadioSysDat(int n) {
    // The first call keeps the captions before any file name is worked into them. Later calls
    // start from these, because the buttons by then carry the name of the library chosen before.
    if (m_libraryCaptions[0].isEmpty()) m_libraryCaptions = {Command7->text(), Command8->text()};
    n = ClampRadioSysIndex(n);
    state().RadioSysIndex = static_cast<std::int16_t>(n);
    if (Combo6->currentIndex() != n) {
        // Keeps this change from reaching anything connected to the box, since the rest of the
        // work is done right here.
        const QSignalBlocker quiet(Combo6);
        Combo6->setCurrentIndex(n);
    }
    m_libraryFileName = RadioSystemLibraryFileName(n);
    SetControlCaption(Command7, LibraryCaption(m_libraryCaptions[0], m_libraryFileName));
    SetControlCaption(Command8, LibraryCaption(m_libraryCaptions[1], m_libraryFileName));
    const QStringList names = LibrarySystemNames(libraryPath());
    Combo1->clear();
    // Entry 0 is a summary and the systems start at entry 1, which is why loadLibrarySystem
    // ignores entry 0.
    Combo1->addItem(LibrarySelectorSummary(kSelectTemplate, m_libraryFileName, names));
    Combo1->addItems(names);
    Combo1->setCurrentIndex(0);
}

// Copies the chosen library system into the boxes, each storing its value
// as typed text would. A record cut short by the end of the file fills what
// it holds; an antenna file the antenna list lacks leaves the antenna type
// as it was and the remaining boxes are still filled.
void frmNet::loadLibrarySystem(int entry) {
    if (entry <= 0) return;
    // Looked up by name in the file as it is now, not by its position in the list. When no record
    // comes back, the boxes stay as they are.
    const auto record = LoadLibrarySystem(libraryPath(), Combo1->itemText(entry));
    if (record) {
        const LibrarySystemFields& f = record->fields;
        QLineEdit* const boxes[] = {Text10, Text12, Text13, Text14, Text15};
        QString LibrarySystemFields::* const fields[] = {&LibrarySystemFields::name, &LibrarySystemFields::txPower_W,
                                                         &LibrarySystemFields::rxThreshold_uV,
                                                         &LibrarySystemFields::lineLoss_dB,
                                                         &LibrarySystemFields::antennaGain_dBi};
        // A value that is no number stays out of its box, named once.
        const auto typeField = [&](QLineEdit* box, QString LibrarySystemFields::*field) {
            if (!record->isUnset(field)) typeInto(box, f.*field);
        };
        // The boxes are in the order of the record's lines, so a record of 3 lines fills the name,
        // the power and the threshold and leaves the other two alone.
        for (int i = 0; i < 5 && i < record->lines; ++i) typeField(boxes[i], fields[i]);
        if (record->lines >= 5) {
            // -1 means "not found yet" and also ends up as the answer when the list lacks the
            // antenna. An empty type goes straight to entry 0 without a search.
            int type = f.antennaType.isEmpty() ? kOmniEntry : -1;
            for (int i = 0; i < Combo4->count() && type < 0; ++i)
                if (Combo4->itemText(i).compare(f.antennaType.trimmed(), Qt::CaseInsensitive) == 0) type = i;
            if (type >= 0) {
                Combo4->setCurrentIndex(type);
                // Called directly because setting the index does not emit activated, and the type
                // would otherwise be shown without being stored.
                onAntennaType(type);
            }
        }
        if (record->lines >= 6) {
            typeField(Text16, &LibrarySystemFields::antennaHeight_m);
            typeField(Text19, &LibrarySystemFields::supplementalLoss_dBpm);
        }
        // Shown after the boxes are filled, with all notes in one message, so that a bad value
        // does not interrupt the loading of the others.
        if (!record->notes.isEmpty()) ShowMessage(record->notes.join(QStringLiteral("\r\n")), MsgStyle::Exclamation);
    }
    Combo1->setCurrentIndex(0);
}

namespace {
// A failure names the library file; a refusal says what was refused.
void reportLibraryResult(const LibraryResult& result, const QString& path) {
    // Results other than a refusal or a failure pass without a message; the list, read again by
    // the caller, shows the change.
    if (result.change == LibraryChange::Refused) {
        ShowMessage(result.message, MsgStyle::Exclamation);
    } else if (result.change == LibraryChange::Failed) {
        // The path goes in front only when the message does not contain it already, so it is not
        // named twice.
        const QString text = result.message.contains(path) ? result.message : path + QStringLiteral(": ") + result.message;
        ShowMessage(text, MsgStyle::Critical);
    }
}
} // namespace

// Takes the texts as they stand in the boxes and not the stored numbers, so the library gets the
// digits the user sees.
void frmNet::addToLibrary() {
    LibrarySystemFields f;
    f.name = Text10->text();
    f.txPower_W = Text12->text();
    f.rxThreshold_uV = Text13->text();
    f.lineLoss_dB = Text14->text();
    f.antennaGain_dBi = Text15->text();
    f.antennaType = Combo4->currentText();
    f.antennaHeight_m = Text16->text();
    f.supplementalLoss_dBpm = Text19->text();
    const QString path = libraryPath();
    reportLibraryResult(AddSystemToLibrary(path, f), path);
    // Runs after a refusal or failure as well, so the list shows what the file holds in either
    // case.
    SetRadioSysDat(state().RadioSysIndex);
}

// The system to remove is the one named in the name box, not the entry chosen in Combo1. Loading a
// system first puts its name there.
void frmNet::removeFromLibrary() {
    const QString path = libraryPath();
    reportLibraryResult(RemoveSystemFromLibrary(path, Text10->text()), path);
    SetRadioSysDat(state().RadioSysIndex);
}
