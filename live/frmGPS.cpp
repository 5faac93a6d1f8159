/*
 * Builds the GPS options dialog, fills its controls from the live settings and writes them back
 * when the user confirms. The constructor creates the controls, attaches their checks and connects
 * the buttons before it calls load(), so the stored texts pass through the same checks as typed
 * ones. update() is the way back: onOk and onPlayBack call it before StartGps(), so the sources
 * restart with the new values. Cancel and Read close the dialog without it. m_checks pairs each
 * check box with its status bit, and load() and update() both walk that list.
 */
#include "live/frmGPS.h"

#include "core/ArgText.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "live/ChannelLog.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "network/NetworkModel.h"
#include "terrain/MapGridLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace live {

namespace {

// Speeds offered; receivers beyond 9600 bit/s are common now.
constexpr int kSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};
// Lowest and highest number for each kind of box, both ends included.
constexpr std::pair<double, double> kPortRange{1, 65535};
constexpr std::pair<double, double> kTtlRange{0, 31};
constexpr std::pair<double, double> kIntervalRange_s{2, 3600};
constexpr std::pair<double, double> kPlayRange_s{0.2, 10};

// The number the box holds into the field: a box whose text is not wholly
// a number in its range leaves the field as it was.
template <class T>
void take(const QLineEdit* e, T& field) {
    // The conversion drops a fraction when the field is an integer; the port and TTL boxes are set
    // to whole numbers, so nothing is lost there.
    if (const std::optional<double> v = NumberBoxValue(e)) field = T(*v);
}

// A number outside the box's range is held at the nearer end (a port of
// 70000 is 65535), the box red and its tool-tip naming the number used; a
// text that is no number, or a fraction where the box takes whole numbers,
// is refused and the box keeps the number it held.
void clampedBox(QLineEdit* e, std::pair<double, double> range, bool whole) {
    NumberBox* number = NumberBox::attach(e, range.first, range.second);
    // Ports and TTL need this; the intervals go without it, so 0.5 stays a valid play-back
    // interval.
    if (whole) number->takeWholeNumbers();
    // The number object is the connection's context, so the check stops being called once that
    // object is gone.
    QObject::connect(e, &QLineEdit::textChanged, number, [number] { number->checkClamped(); });
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The serial port box: a device path, or a port number the receiver can be
// opened at. Anything else ("ttyUSB0", "1.5x") is refused and leaves the
// port and device as they were.
constexpr std::pair<int, int> kSerialPortRange{1, 256};

// Outcome of reading the serial port box: a non-empty device is used as it stands, and port is
// then 0; otherwise port holds the number.
struct SerialChoice {
    QString device;   // empty: the numbered port
    int port = 0;
};

// Used both to colour the box while typing and to store the setting, so the two cannot disagree
// about what is accepted. "/dev/ttyACM0" gives that device with port 0, " 3 " gives an empty
// device with port 3, and "2.5", "0" or an empty text give no choice.
std::optional<SerialChoice> serialChoice(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.startsWith(u'/')) return SerialChoice{text, 0};
    const std::optional<double> n = ParseUserNumber(text);
    // The missing value is tested first because the later tests read it. Comparing with the
    // nearest whole number refuses fractions, and the range test comes before the conversion to
    // int, so that conversion is exact.
    if (!n || *n != std::nearbyint(*n) || *n < kSerialPortRange.first || *n > kSerialPortRange.second)
        return std::nullopt;
    return SerialChoice{QString(), int(*n)};
}

// Worded as the end of a sentence: the tool-tip puts the typed text and "is not" in front of it.
QString serialRefusal() {
    return QStringLiteral("a port number from %1 to %2 (1 = /dev/ttyUSB0), or a device path such as /dev/ttyACM0")
        .arg(ArgText(kSerialPortRange.first), ArgText(kSerialPortRange.second));
}

// Trims and shows a stored text. A changed text emits textChanged, which runs the box's check, and
// the selection lets the first key typed replace the whole value.
void setSelected(QLineEdit* e, const QString& text) {
    e->setText(text.trimmed());
    e->selectAll();
}

} // namespace

// Creates a check box and ties it to a status bit. The name is taken from the list size before the
// box is added, so names follow the order of calls: the six options are Check1 to Check6, the
// checksum box Check7 and "Record all" Check8. Adding a box in between renumbers those after it.
// The layout that receives the box moves it from the dialog into its group.
QCheckBox* frmGPS::addCheck(const char* caption, std::int32_t bit) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), this);
    c->setObjectName(QStringLiteral("Check%1").arg(m_checks.size() + 1));
    m_checks.emplace_back(c, bit);
    return c;
}

frmGPS::frmGPS(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGPS"));
    setWindowTitle(QStringLiteral("GPS options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* ol = new QVBoxLayout(options);
    for (auto [caption, bit] : {std::pair{"Use  local GPS to position my unit", GpsBit::LocalGps},
                                {"Send my unit position at every Tx interval", GpsBit::SendMine},
                                {"Receive and send positions via multicast", GpsBit::Channel},
                                {"Redraw networks at every Rx interval", GpsBit::RedrawPeriodically},
                                {"Record my position to log file", GpsBit::Record},
                                {"Leave trace over map", GpsBit::Trace}})
        ol->addWidget(addCheck(caption, bit));
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("My unit"), options));
    Combo1 = new QComboBox(options);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    unitRow->addWidget(Combo1, 1);
    ol->addLayout(unitRow);

    auto* gps = new QGroupBox(QStringLiteral("Local GPS   ( NMEA 0183 )"), this);
    auto* gl = new QVBoxLayout(gps);
    auto* kind = new QHBoxLayout;
    OptionSerial = new QRadioButton(QStringLiteral("Serial port"), gps);
    OptionTcp = new QRadioButton(QStringLiteral("TCP client"), gps);
    // Set before toggled is connected, so the frames are not swapped while they do not exist yet;
    // load() makes the real choice.
    OptionSerial->setChecked(true);
    kind->addWidget(OptionSerial);
    kind->addWidget(OptionTcp);
    gl->addLayout(kind);
    auto* sentence = new QHBoxLayout;
    // Radio buttons exclude each other among those with the same parent. This widget gives the
    // sentence pair a parent of its own; placed directly in the group box, choosing GPGGA would
    // clear the serial or TCP choice.
    auto* sentenceGroup = new QWidget(gps);
    sentenceGroup->setLayout(sentence);
    OptionRmc = new QRadioButton(QStringLiteral("GPRMC"), sentenceGroup);
    OptionGga = new QRadioButton(QStringLiteral("GPGGA"), sentenceGroup);
    sentence->addWidget(OptionRmc);
    sentence->addWidget(OptionGga);
    gl->addWidget(sentenceGroup);
    gl->addWidget(addCheck("Use CheckSum", GpsBit::VerifyChecksum));
    // Frame5 and Frame8 hold the settings of the two input kinds; swapInputFrames() shows one and
    // hides the other.
    Frame5 = new QFrame(gps);
    auto* serial = new QFormLayout(Frame5);
    Text1 = edit(Frame5, QStringLiteral("Text1"));
    Text1->setToolTip(QStringLiteral("A port number (1 = /dev/ttyUSB0) or a device such as /dev/ttyACM0"));
    // Runs at each change of the text, so the tool-tip gives the reason while the text is refused
    // and returns to the plain hint once it is accepted.
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        const bool refused = !serialChoice(Text1->text());
        ShowRefusedText(Text1, refused);
        // Both texts go in through one arg call, so a "%2" typed by the user is shown as typed and
        // not replaced by the explanation.
        Text1->setToolTip(refused ? QStringLiteral("\"%1\" is not %2").arg(Text1->text().trimmed(), serialRefusal())
                                  : QStringLiteral("A port number (1 = /dev/ttyUSB0) or a device such as /dev/ttyACM0"));
    });
    serial->addRow(QStringLiteral("Serial port"), Text1);
    ComboSpeed = new QComboBox(Frame5);
    // The speed is kept as item data as well; load() and update() work with that number, so the
    // caption can change freely.
    for (int speed : kSpeeds) ComboSpeed->addItem(QStringLiteral("%1 bps").arg(speed), speed);
    serial->addRow(QStringLiteral("Speed"), ComboSpeed);
    gl->addWidget(Frame5);
    Frame8 = new QFrame(gps);
    auto* tcp = new QFormLayout(Frame8);
    Text2 = edit(Frame8, QStringLiteral("Text2"));
    Text10 = edit(Frame8, QStringLiteral("Text10"));
    tcp->addRow(QStringLiteral("IP address"), Text2);
    tcp->addRow(QStringLiteral("Port"), Text10);
    gl->addWidget(Frame8);

    auto* channel = new QGroupBox(QStringLiteral("Multicast channel"), this);
    auto* cl = new QFormLayout(channel);
    Text3 = edit(channel, QStringLiteral("Text3"));
    Text4 = edit(channel, QStringLiteral("Text4"));
    Text5 = edit(channel, QStringLiteral("Text5"));
    Text6 = edit(channel, QStringLiteral("Text6"));
    Text7 = edit(channel, QStringLiteral("Text7"));
    TextAccept = edit(channel, QStringLiteral("TextAccept"));
    TextAccept->setToolTip(QStringLiteral("Addresses whose positions are taken, separated by blanks; empty: every sender"));
    cl->addRow(QStringLiteral("IP address"), Text3);
    cl->addRow(QStringLiteral("Port"), Text4);
    cl->addRow(QStringLiteral("TTL"), Text5);
    cl->addRow(QStringLiteral("Tx interval (s)"), Text6);
    cl->addRow(QStringLiteral("Rx interval (s)"), Text7);
    cl->addRow(QStringLiteral("Accepted senders"), TextAccept);
    auto* recordRow = new QHBoxLayout;
    recordRow->addWidget(addCheck("Record all", GpsBit::RecordChannel));
    auto* read = new QPushButton(QStringLiteral("Read"), channel);
    read->setObjectName(QStringLiteral("Command5"));
    recordRow->addWidget(read);
    cl->addRow(recordRow);

    auto* play = new QGroupBox(QStringLiteral("Play back"), this);
    auto* pl = new QFormLayout(play);
    Text9 = edit(play, QStringLiteral("Text9"));
    Text8 = edit(play, QStringLiteral("Text8"));
    for (QLineEdit* e : {Text1, Text2, Text3, Text8, TextAccept}) MarkTextBox(e);   // devices, addresses, files
    for (QLineEdit* e : {Text4, Text10}) clampedBox(e, kPortRange, true);
    clampedBox(Text5, kTtlRange, true);
    for (QLineEdit* e : {Text6, Text7}) clampedBox(e, kIntervalRange_s, false);
    clampedBox(Text9, kPlayRange_s, false);
    pl->addRow(QStringLiteral("Read interval (s)"), Text9);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(Text8, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), play);
    browse->setObjectName(QStringLiteral("Command4"));
    logRow->addWidget(browse);
    pl->addRow(QStringLiteral("GPS log file"), logRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // Makes Enter take the settings and start the sources.
    ok->setDefault(true);
    auto* playBack = new QPushButton(QStringLiteral("Play back"), this);
    playBack->setObjectName(QStringLiteral("Command2"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(playBack);
    buttons->addWidget(cancel);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(options);
    left->addWidget(gps);
    auto* right = new QVBoxLayout;
    right->addWidget(channel);
    right->addWidget(play);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addLayout(buttons);

    // One connection covers both directions: choosing TCP clears the serial button, which emits
    // toggled too.
    connect(OptionSerial, &QRadioButton::toggled, this, &frmGPS::swapInputFrames);
    connect(ok, &QPushButton::clicked, this, &frmGPS::onOk);
    connect(playBack, &QPushButton::clicked, this, &frmGPS::onPlayBack);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(read, &QPushButton::clicked, this, &frmGPS::onRead);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The dialog starts from the path now in the box, and a cancelled choice leaves that path
        // alone.
        const QString path = ShowOpenFileDialog(this, Text8->text(), QStringLiteral("Text file (TXT)"),
                                                QStringLiteral("*.txt"), ProductTitle(), QStringLiteral("gps.txt"));
        if (!path.isEmpty()) Text8->setText(path);
    });
    // Comes after the last caption is created and before load() brings in unit names and stored
    // texts, which are the user's own data.
    TranslateForm(this);
    load();
}

void frmGPS::swapInputFrames() {
    Frame5->setVisible(OptionSerial->isChecked());
    // isVisibleTo tells whether the frame would show once the dialog does. isVisible would be
    // false for both frames while the dialog is still hidden, as it is when load() calls this, and
    // the TCP frame would then appear beside the serial one.
    Frame8->setVisible(!Frame5->isVisibleTo(this));
}

// Settings to controls. It appends to the unit list without clearing it, so it is meant to run
// once per dialog, from the constructor.
void frmGPS::load() {
    LiveSettings& s = settings();
    for (auto& [check, bit] : m_checks) check->setChecked((s.GPSstatus & bit) != 0);
    (s.GPSstatus & GpsBit::TcpServer ? OptionTcp : OptionSerial)->setChecked(true);
    (s.GPSstatus & GpsBit::FromGga ? OptionGga : OptionRmc)->setChecked(true);
    const int speedIndex = ComboSpeed->findData(s.GPSspeed);
    // findData gives -1 for a speed not on offer; the first entry then stands in, so a stored
    // 14400 shows as 4800 bps and is saved as that on OK.
    ComboSpeed->setCurrentIndex(speedIndex >= 0 ? speedIndex : 0);
    // A stored device path takes precedence over the port number, which is shown only when the
    // path is blank.
    setSelected(Text1, s.GPSdevice.trimmed().isEmpty() ? QString::number(s.GPSserial) : s.GPSdevice);
    setSelected(Text2, s.LocalGPSHost);
    setSelected(Text3, s.GPSudp);
    setSelected(Text4, ShownNumberText(QString::number(s.GPSport)));
    setSelected(Text5, ShownNumberText(QString::number(s.GPSTTL)));
    setSelected(Text6, ShownNumberText(QString::number(s.GPStx_s)));
    setSelected(Text7, ShownNumberText(QString::number(s.GPSdraw_s)));
    setSelected(Text8, s.GPSlog);
    setSelected(Text9, ShownNumberText(QString::number(s.GPSplay_s)));
    setSelected(Text10, ShownNumberText(QString::number(s.LocalGPSport)));
    setSelected(TextAccept, s.GPSaccept);
    // "None" takes index 0, so the index of each later entry equals its unit number, which starts
    // at 1. update() relies on this when it stores the index as the unit.
    Combo1->addItem(QStringLiteral("None"));
    const auto& units = network::state().units;
    for (int u = 1; u <= units.count(); ++u) Combo1->addItem(units[u].name.trimmed());
    // The clamp stays even when the dialog is cancelled.
    s.GPSunit = std::int16_t(std::clamp<int>(s.GPSunit, 0, units.count()));
    Combo1->setCurrentIndex(s.GPSunit);
    swapInputFrames();
}

void frmGPS::update() {
    LiveSettings& s = settings();
    // Built from zero, so a bit with no control here, such as Playback, is dropped at each call.
    std::int32_t status = 0;
    for (auto& [check, bit] : m_checks)
        if (check->isChecked()) status |= bit;
    if (OptionTcp->isChecked()) status |= GpsBit::TcpServer;
    if (OptionGga->isChecked()) status |= GpsBit::FromGga;
    s.GPSstatus = status;
    // The port box takes a number or a device path; a refused text leaves
    // both as they were.
    if (const std::optional<SerialChoice> choice = serialChoice(Text1->text())) {
        // A numbered port empties the device, as load() would otherwise go on showing the old
        // path. A path leaves the stored number untouched.
        s.GPSdevice = choice->device;
        if (choice->device.isEmpty()) s.GPSserial = std::int16_t(choice->port);
    }
    s.GPSspeed = ComboSpeed->currentData().toInt();
    // A combo box with no selection reports -1, which is stored as 0, no unit.
    s.GPSunit = std::int16_t(std::max(0, Combo1->currentIndex()));
    s.GPSudp = Text3->text().trimmed();
    take(Text4, s.GPSport);
    take(Text5, s.GPSTTL);
    take(Text6, s.GPStx_s);
    take(Text7, s.GPSdraw_s);
    s.GPSlog = Text8->text();
    take(Text9, s.GPSplay_s);
    s.LocalGPSHost = Text2->text().trimmed();
    take(Text10, s.LocalGPSport);
    s.GPSaccept = TextAccept->text().trimmed();
}

void frmGPS::onOk() {
    update();
    StartGps();
    // The hook is optional and is tested before the call. Old overlays are cleared only when a
    // trace is wanted.
    if ((settings().GPSstatus & GpsBit::Trace) && liveHooks().clearMapOverlays) liveHooks().clearMapOverlays();
    accept();
}

void frmGPS::onPlayBack() {
    update();
    // Must follow update(), which rebuilds the status without this bit, and precede StartGps(). A
    // later OK clears it again through update().
    settings().GPSstatus |= GpsBit::Playback;
    StartGps();
    if ((settings().GPSstatus & GpsBit::Trace) && liveHooks().clearMapOverlays) liveHooks().clearMapOverlays();
    accept();
}

void frmGPS::onRead() {
    const QString path = ShowOpenFileDialog(this, QStringLiteral("log.txt"), QStringLiteral("Text file (TXT)"),
                                            QStringLiteral("*.txt"), ProductTitle(), QStringLiteral("txt"));
    // The options close before the replay starts, even when no file was chosen, and edits made in
    // the controls are discarded.
    reject();
    if (!path.isEmpty()) ReadMulticastLog(path);
}

} // namespace live
