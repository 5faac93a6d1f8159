// The controls and menus of the radio link window: the profile picture with
// its read-out box and cursor line, the two ends' frames with their lists,
// height boxes, buttons, S-meters and budget labels, the net and frequency
// frames, and the menu bar.
#include "link/frmLink.h"

#include "antenna/AntennaAiming.h"
#include "antenna/frmAntenna.h"
#include "core/ReadableText.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/frmConversion.h"
#include "link/LinkState.h"
#include "link/LinkWindowText.h"
#include "network/NetworkModel.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Size of the profile picture and of the S-meters, pixels.
constexpr int kProfileWidth_px = 780;
constexpr int kProfileHeight_px = 300;
constexpr int kMeterWidth_px = 195;
constexpr int kMeterHeight_px = 11;

const QColor kProfileDesignBack(192, 192, 192);
const QColor kValueLabelColour(0, 0, 192);
const QColor kCursorLineColour(0, 0, 255);

// The widest figure each budget label shows, made by the same functions
// that fill it, from values near the ends of what they show (8 is the
// widest digit). The window is laid out for these from the start: a label
// laid out for a short figure grew with a long one after the window had
// been fitted to a small screen, and "EIRP=155.93 W" or "21.53 dBµV/m"
// were cut by a few pixels at 1024 px wide.
QStringList WidestFigures(int index) {
    using namespace radiolink;
    // The sample is built once per call, whatever the index: 888.8 W with 8.8 dB of gain and no
    // loss is 888.8 × 10^0.88, about 6742 W. The result may hold nothing, so cases 7 and 8 test it
    // before taking a text from it.
    const auto radiated = RadiatedPowerText(888.8f, 8.8, 0);   // EIRP of some 6.7 kW
    // The cases are the Label5 numbers of the value labels. Figures that both ends show share a
    // case: line loss is 4 and 15, gain in dBi 5 and 13, gain in dBd 6 and 14. The role labels 0
    // and 10 fall to the default and get no sample.
    switch (index) {
    case 2: return {TxPowerText(888.8888f), TxPowerText(8888.8888f)};
    // When the function gives no text, the empty string stands in; it adds no width, so the label
    // keeps its floor.
    case 3: return {TxPowerLevelText(888888.0f).value_or(QString())};
    case 4:
    case 15: return {LineLossText(8.88f, 18.888f), LineLossText(8.88f, 0.888f)};
    case 5:
    case 13: return {AntennaGainText(-88.8, 0).dBi};
    case 6:
    case 14: return {AntennaGainText(-88.8, 0).dBd};
    // Two samples are given because the unit in the text changes with the size of the power, and
    // which text is wider depends on the font. The caller takes the wider one.
    case 7: return {radiated ? radiated->eirp : QString(), QStringLiteral("EIRP=888.88 W")};
    case 8: return {radiated ? radiated->erp : QString(), QStringLiteral("ERP=888.88 W")};
    case 12: return {RequiredEFieldText(-88.88f), RequiredEFieldText(188.88f)};
    case 16: return {ThresholdMicrovoltText(-8.8888f)};
    case 17: return {ThresholdLevelText(-188.88f)};
    default: return {};
    }
}

// The label's minimum width is the largest of 70 px and each sample's text width plus contents
// margins, twice the label margin and one spare pixel. With zero margins a sample 95 px wide gives
// 96, while one 60 px wide leaves 70.
QLabel* valueLabel(QWidget* parent, int index) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Label5(%1)").arg(index));
    ShowTextInColour(label, kValueLabelColour);
    int width_px = 70;
    const QMargins margins = label->contentsMargins();
    // Samples are measured in the font the label has now, so a larger font set afterwards would
    // need this loop to run again.
    for (const QString& figure : WidestFigures(index))
        width_px = std::max(width_px, label->fontMetrics().horizontalAdvance(figure) + margins.left() +
                                          margins.right() + 2 * label->margin() + 1);
    // This is a minimum, not a fixed width: a longer text can still widen the label, and the
    // window's layout then widens the window with it.
    label->setMinimumWidth(width_px);
    return label;
}

} // namespace

// Creates all the widgets first and connects their signals last, so nothing done to them while
// they are built runs a handler. It must run before buildMenus, which adds its entries to the menu
// bar made here.
void frmLink::buildControls() {
    auto* top = new QVBoxLayout(this);
    // With this constraint Qt holds the window at its layout's size hint: the user cannot resize
    // it, and a change in a child's size requirements changes the window's size.
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->setContentsMargins(4, 4, 4, 4);

    menuBar = new QMenuBar(this);
    top->setMenuBar(menuBar);

    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(kProfileDesignBack);
    // The picture size and the widget size are set from the same two constants; change them
    // together so that drawing and display keep the same dimensions.
    Picture1->setPictureSize(kProfileWidth_px, kProfileHeight_px);
    Picture1->setFixedSize(kProfileWidth_px, kProfileHeight_px);
    top->addWidget(Picture1);

    // The cursor line is a member of the window, not a child widget, and is handed to the picture
    // by address. It therefore takes no part in the layout.
    Line1.setOwner(Picture1);
    Line1.setBorderColor(kCursorLineColour);
    Line1.setBorderStyle(Qt::DotLine);
    Picture1->addOverlay(&Line1);

    // The read-out box is a child of the profile picture, so its position is relative to that
    // picture and it is clipped to it. No layout manages it; whoever shows it must place it.
    Picture3 = new PictureBox(Picture1);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    // Without a focus policy a click on the box leaves the keyboard focus where it was.
    Picture3->setFocusPolicy(Qt::NoFocus);
    Picture3->hide();

    // It is never added to a layout, so it takes no room in the window.
    Picture4 = new PictureBox(this);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->hide();

    auto* lower = new QHBoxLayout;
    top->addLayout(lower);

    const char* const sideTitles[2] = {"Transmitter", "Receiver"};
    // Caption labels and value labels line by line, per side.
    struct Line {
        int caption;
        const char* text;
        std::array<int, 2> values;   // -1: none
    };
    // Each entry is one grid row: caption number, caption text and up to two value labels. For
    // example {102, "Tx power", {2, 3}} makes caption 102 in column 0 and value labels 2 and 3 in
    // columns 1 and 2. The numbers are the keys of Label5, so each must occur once over both
    // sides.
    const std::array<std::array<Line, 6>, 2> lines = {{
        {{{100, "Role", {0, -1}},
          {101, "Tx system name", {-1, -1}},
          {102, "Tx power", {2, 3}},
          {103, "Line loss", {4, -1}},
          {104, "Antenna gain", {5, 6}},
          {105, "Radiated power", {7, 8}}}},
        {{{200, "Role", {10, -1}},
          {201, "Rx system name", {-1, -1}},
          {202, "Required E Field", {12, -1}},
          {203, "Antenna gain", {13, 14}},
          {204, "Line loss", {15, -1}},
          {205, "Rx sensitivity", {16, 17}}}},
    }};

    // Created before the loop so that it can be put between the two frames; its contents follow
    // after the loop.
    QWidget* centre = new QWidget(this);
    for (int i = 0; i < 2; ++i) {
        QGroupBox* frame = new QGroupBox(QString::fromLatin1(sideTitles[i]), this);
        frame->setObjectName(i == 0 ? QStringLiteral("FrameTx") : QStringLiteral("FrameRx"));
        sideFrames[std::size_t(i)] = frame;
        auto* grid = new QGridLayout(frame);
        grid->setVerticalSpacing(2);

        Combo1[std::size_t(i)] = new QComboBox(frame);
        Combo1[std::size_t(i)]->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
        grid->addWidget(Combo1[std::size_t(i)], 0, 0, 1, 5);

        auto* meterRow = new QHBoxLayout;
        Label1[std::size_t(i)] = new QLabel(QStringLiteral("S"), frame);
        Label1[std::size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[std::size_t(i)]->setMinimumWidth(40);
        Picture2[std::size_t(i)] = new PictureBox(frame);
        Picture2[std::size_t(i)]->setObjectName(QStringLiteral("Picture2(%1)").arg(i));
        Picture2[std::size_t(i)]->setFocusPolicy(Qt::NoFocus);
        Picture2[std::size_t(i)]->setPictureSize(kMeterWidth_px, kMeterHeight_px);
        Picture2[std::size_t(i)]->setFixedSize(kMeterWidth_px, kMeterHeight_px);
        meterRow->addWidget(Label1[std::size_t(i)]);
        meterRow->addWidget(Picture2[std::size_t(i)]);
        meterRow->addStretch();
        grid->addLayout(meterRow, 1, 0, 1, 5);

        // Rows 0 and 1 hold the unit list and the S-meter. The six table lines take rows 2 to 7,
        // which leaves row at 8 for the antenna height.
        int row = 2;
        for (const Line& line : lines[std::size_t(i)]) {
            auto* caption = new QLabel(QString::fromLatin1(line.text), frame);
            caption->setObjectName(QStringLiteral("Label5(%1)").arg(line.caption));
            Label5[line.caption] = caption;
            grid->addWidget(caption, row, 0);
            // A first value of -1 marks the row of the system list. Exactly one line per side must
            // have it, because Combo3 is filled only here and is connected below without a null
            // check.
            if (line.values[0] < 0) {   // the system list
                Combo3[std::size_t(i)] = new QComboBox(frame);
                Combo3[std::size_t(i)]->setObjectName(QStringLiteral("Combo3(%1)").arg(i));
                grid->addWidget(Combo3[std::size_t(i)], row, 1, 1, 4);
            }
            for (int k = 0; k < 2; ++k)
                if (line.values[std::size_t(k)] >= 0) {
                    QLabel* value = valueLabel(frame, line.values[std::size_t(k)]);
                    Label5[line.values[std::size_t(k)]] = value;
                    grid->addWidget(value, row, 1 + k);
                }
            // The row is found by its caption text, so rewording "Antenna gain" in the table means
            // changing it here too. Without a match Command2 would stay null and the connections
            // below would fail.
            if (qstrcmp(line.text, "Antenna gain") == 0) {
                // The antenna gain line ends in the pattern viewer's button.
                Command2[std::size_t(i)] = new QPushButton(QStringLiteral("+"), frame);
                Command2[std::size_t(i)]->setObjectName(QStringLiteral("Command2(%1)").arg(i));
                Command2[std::size_t(i)]->setFixedWidth(24);
                // Column 3 is free because the two gain figures, dBi and dBd, fill columns 1 and
                // 2.
                grid->addWidget(Command2[std::size_t(i)], row, 3);
            }
            ++row;
        }

        auto* heightCaption = new QLabel(QStringLiteral("Antenna height (m)"), frame);
        // The height row is built outside the table because it holds an edit box and buttons, but
        // its caption still goes into Label5, under the number that follows the side's last table
        // caption.
        const int heightCaptionIndex = i == 0 ? 106 : 206;
        heightCaption->setObjectName(QStringLiteral("Label5(%1)").arg(heightCaptionIndex));
        Label5[heightCaptionIndex] = heightCaption;
        grid->addWidget(heightCaption, row, 0);
        Text1[std::size_t(i)] = new QLineEdit(frame);
        Text1[std::size_t(i)]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        Text1[std::size_t(i)]->setFixedWidth(80);
        grid->addWidget(Text1[std::size_t(i)], row, 1);
        auto* steps = new QHBoxLayout;
        Command3[std::size_t(i)] = new QPushButton(QStringLiteral("-"), frame);
        Command3[std::size_t(i)]->setObjectName(QStringLiteral("Command3(%1)").arg(i));
        Command4[std::size_t(i)] = new QPushButton(QStringLiteral("+"), frame);
        Command4[std::size_t(i)]->setObjectName(QStringLiteral("Command4(%1)").arg(i));
        Command1[std::size_t(i)] = new QPushButton(i == 1 ? QStringLiteral("Undo") : QString(), frame);
        Command1[std::size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        for (QPushButton* b : {Command3[std::size_t(i)], Command4[std::size_t(i)]}) b->setFixedWidth(24);
        steps->addWidget(Command3[std::size_t(i)]);
        steps->addWidget(Command4[std::size_t(i)]);
        steps->addWidget(Command1[std::size_t(i)]);
        grid->addLayout(steps, row, 2, 1, 3);
        InstallConversionShortcut(Text1[std::size_t(i)], 1);   // Shift + click: heights in feet and metres

        // Frames are added left to right, so the centre column must go in right after the
        // transmitter's frame, before the second pass adds the receiver's.
        if (i == 0) {
            lower->addWidget(frame);
            lower->addWidget(centre);
        } else {
            lower->addWidget(frame);
        }
    }

    auto* middle = new QVBoxLayout(centre);
    middle->setContentsMargins(0, 0, 0, 0);
    Frame1 = new QGroupBox(QStringLiteral("Net"), centre);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* netBox = new QVBoxLayout(Frame1);
    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setMinimumWidth(150);
    netBox->addWidget(Combo2);
    Frame4 = new QGroupBox(QStringLiteral("Frequency (MHz)"), centre);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* frequencies = new QGridLayout(Frame4);
    const char* const frequencyCaptions[2] = {"Minimum", "Maximum"};
    for (int k = 0; k < 2; ++k) {
        auto* caption = new QLabel(QString::fromLatin1(frequencyCaptions[k]), Frame4);
        Text2[std::size_t(k)] = new QLineEdit(Frame4);
        Text2[std::size_t(k)]->setObjectName(QStringLiteral("Text2(%1)").arg(k));
        Text2[std::size_t(k)]->setFixedWidth(90);
        frequencies->addWidget(caption, k, 0);
        frequencies->addWidget(Text2[std::size_t(k)], k, 1);
    }
    middle->addWidget(Frame4);
    // The stretch takes the spare height, which keeps the frequency frame at the top and the net
    // frame at the bottom.
    middle->addStretch();
    middle->addWidget(Frame1);

    for (int i = 0; i < 2; ++i) {
        // QComboBox::activated comes only from a user's choice, even of the entry already shown.
        // Setting the index in code does not send it, so lists can be refilled without running the
        // handler, and code that wants the change applied must call the handler itself.
        connect(Combo1[std::size_t(i)], &QComboBox::activated, this, [this, i] { Combo1_Click(i); });
        connect(Combo3[std::size_t(i)], &QComboBox::activated, this, [this, i] { Combo3_Click(i); });
        // QLineEdit::textChanged is also sent when code writes the box, which is why fillingBoxes
        // tells the window's own writes from typing. It is not sent when the new text equals the
        // old, the case writeHeightBox covers.
        connect(Text1[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
        // Here i is not a side: box 0 is the minimum frequency and box 1 the maximum.
        connect(Text2[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { Text2_Change(i); });
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(Command3[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
        connect(Command4[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { showEndAntenna(i); });
        // The button starts disabled, so a click cannot reach showEndAntenna until other code
        // enables it.
        Command2[std::size_t(i)]->setEnabled(false);
        Command2[std::size_t(i)]->setToolTip(QStringLiteral("Antenna pattern"));
    }
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
}

// Each action is kept under the number its click handler receives. The numbers skipped in a menu,
// such as 2, 6 and 8 in View, fall where the separators stand, so a new entry needs a number of
// its own and a matching branch in the handler.
void frmLink::buildMenus() {
    auto topMenu = [this](int index, const QString& caption) {
        QMenu* m = menuBar->addMenu(caption);
        // The menu's own action is stored, so disabling or hiding menu[index] acts on the whole
        // menu.
        menu[std::size_t(index)] = m->menuAction();
        // Opening a menu first stops a running task (the Stop command's
        // job); a flight playing is none.
        connect(m, &QMenu::aboutToShow, this, [] {
            if (CommandsWait()) StopTask();
        });
        return m;
    };
    QMenu* edit = topMenu(1, QStringLiteral("&Edit"));
    menu1[1] = edit->addAction(QStringLiteral("&Copy"));
    edit->addSeparator();
    menu1[3] = edit->addAction(QStringLiteral("&Export to..."));
    menu1[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    for (int index : {1, 3})
        connect(menu1[index], &QAction::triggered, this, [this, index] { menu1_Click(index); });

    QMenu* view = topMenu(2, QStringLiteral("&View"));
    const std::pair<int, const char*> views[] = {
        {1, "&Profile"}, {3, "&Details"}, {4, "&Range"}, {5, "&Distribution"}, {7, "&Large window"},
    };
    for (const auto& [index, caption] : views) {
        if (index == 3 || index == 7) view->addSeparator();
        QAction* a = view->addAction(QString::fromLatin1(caption));
        // Entries 1, 3, 4 and 5 can carry a check mark; 7 cannot. No action group is made, so Qt
        // does not keep the marks exclusive, and it toggles the clicked entry before triggered is
        // sent.
        a->setCheckable(index <= kViewCount);
        menu2[index] = a;
        // The number is copied into i because C++17 does not let a lambda capture a structured
        // binding directly.
        connect(a, &QAction::triggered, this, [this, i = index] { menu2_Click(i); });
    }
    // setChecked does not send triggered, so this marks the profile as the view shown without
    // running menu2_Click.
    menu2[kProfileView]->setChecked(true);
    view->addSeparator();
    QMenu* observe = view->addMenu(QStringLiteral("&Observe"));
    // This is the action that opens the submenu; disabling it closes off every Observe entry at
    // once. It is not connected to menu2_Click.
    menu2[kObserveMenu] = observe->menuAction();
    const std::pair<int, const char*> observations[] = {
        {1, "5"}, {2, "10"}, {3, "20"}, {4, "40"}, {5, "80"}, {6, "&Large window"}, {7, "&Stereo view"},
        {9, "Create normal flight"}, {10, "Create stereo flight"}, {11, "&View flight"}, {13, "&Options"},
    };
    for (const auto& [index, caption] : observations) {
        if (index == kObserveNormalFlight || index == kObserveOptions) observe->addSeparator();
        QAction* a = observe->addAction(QString::fromLatin1(caption));
        a->setCheckable(index <= kObserveAngles);
        // Entries 1 to 6 get Ctrl+F1 to Ctrl+F6: index 3 gives Key_F1 + 2, which is F3. This
        // relies on Qt numbering its function keys consecutively, and stays clear of Ctrl+F9, used
        // by the export.
        if (index <= kObserveLargeWindow) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_F1 + index - 1)));
        // Greyed until the terrain views that draw them are there.
        a->setEnabled(observeEntryAvailable(index));
        menu21[index] = a;
        connect(a, &QAction::triggered, this, [this, i = index] { menu21_Click(i); });
    }

    // Swap and Stop are plain actions on the bar, not menus, so one click runs them, and the
    // aboutToShow step of topMenu does not apply to them.
    QAction* swap = menuBar->addAction(QStringLiteral("S&wap"));
    menu[3] = swap;
    connect(swap, &QAction::triggered, this, [this] { menu_Click(3); });
    QAction* stop = menuBar->addAction(QStringLiteral("&Stop"));
    menu[4] = stop;
    // Stop starts hidden, and a hidden action is left out of the bar.
    stop->setVisible(false);
    connect(stop, &QAction::triggered, this, [this] { menu_Click(4); });
}

// Collects the end's pattern, bearing, aim and gain into one request and opens the viewer with it.
// The bearing and elevation toward the other end come from the shared link summary, so that
// summary must belong to the link on show.
void frmLink::showEndAntenna(int i) {
    const std::int16_t net = std::int16_t(activeNet());
    const std::int16_t unit = i == 0 ? TxUnit : RxUnit;
    const network::NetworkState& s = network::state();
    // Net and unit numbers count from 1, and 0 means none. Anything outside the table returns here
    // without opening the viewer, before the numbers are used to look up a pattern, an aim or a
    // system.
    if (net < 1 || net > s.systemNumber.nets() || unit < 1 || unit > s.systemNumber.units()) return;
    const radiolink::LinkSummary& summary = radiolink::state().linkSummary;
    coverage::AntennaViewerRequest r;
    r.PatternFile = coverage::UnitAntennaPatternName(net, unit);
    // Toward the other end; two ends at one place have no bearing, and the
    // viewer then shows the antenna without a cursor (never the free viewer).
    const double toward = i == 0 ? summary.ForwardAzimuth : summary.ReverseAzimuth;
    // A negative azimuth means no bearing, while 0 is a real one, due north. So 0 and 135.5 are
    // passed on as they are, and -1 becomes the constant for no cursor.
    r.ViewMode = toward >= 0 ? float(toward) : coverage::kFixedAntennaNoCursor;
    r.CursorElevation = float(i == 0 ? summary.ElevationAngleForward : summary.ElevationAngleReverse);
    const coverage::AntennaAim aim = coverage::GetUnitAntennaAim(net, unit);
    // A negative azimuth is raised to 0, so -1 becomes 0 and 135.5 stays. The tilt keeps its sign,
    // since an antenna may point below the horizon.
    r.AntennaAzimuth = float(std::max(0.0, aim.azimuth_deg));
    r.AntennaElevation = float(aim.tilt_deg);
    const network::SystemRecord* system = s.systems.at(s.systemNumber(net, unit));
    // The gain is taken only when the record exists and the system number is above 0; a unit
    // without a system in this net is shown with a gain of 0 dBi.
    r.AntennaGain = system && s.systemNumber(net, unit) > 0 ? system->antennaGain_dBi : 0;
    coverage::ShowAntennaViewer(this, r);
}
