// frmCombine: the controls, their layout and the dialog's opening.
#include "coverage/frmCombine.h"

#include "antenna/AntennaCombo.h"
#include "core/FormTranslation.h"
#include "core/KeepPlaceWhenHidden.h"
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "coverage/CombinedCoverage.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "pictures/Legend.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureState.h"
#include "pictures/PictureVariables.h"
#include "pictures/PictureWindows.h"
#include "pictures/frmPic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace coverage {

namespace {

// Builds a modal dialog that edits shared coverage state, fills it and opens it. The constructor
// keeps the undo copies, creates the controls, wires their handlers and then loads, in that order,
// because loading sets controls and relies on the handlers to bring the dependent ones into line.
// FillCombineDialog() can run again later to show a state read from a settings file.
// OpenCombinedCoverage() picks the picture window, runs the dialog and starts the plot or the data
// replay once the dialog is gone.
constexpr float kMinimumSIDefault_dB = 10;

QFrame* swatch() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::Box);
    // The colour lives in the palette's Window role, which is painted only with the background
    // fill on; the handlers read the swatch's colour back from the same role.
    f->setAutoFillBackground(true);
    f->setFixedSize(24, 16);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    return f;
}

// The amplitude-sum box shows a summation sign instead of a caption.
QIcon sumIcon() {
    QPixmap pixmap(20, 20);
    // A new pixmap holds undefined pixels, so it is cleared before the sign is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = p.font();
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(0x03A3)));
    return QIcon(pixmap);
}

// A box for a number: room for seven digits (a range of "1000" lost its
// first digit in a box squeezed by its neighbours), no wider than 80 px.
QLineEdit* numberBox(const QString& text) {
    auto* box = new QLineEdit(text);
    // The cap of 80 keeps the minimum from passing the maximum set next: digits 7 px wide give 7 *
    // 7 + 12 = 61, while digits 10 px wide would give 82 and are held to 80.
    box->setMinimumWidth(std::min(80, box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12));
    box->setMaximumWidth(80);
    return box;
}

} // namespace

frmCombine::frmCombine(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCombine"));
    setWindowTitle(QStringLiteral("Combined cartesian Radio coverage"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // What "Cancel" puts back of the network's own data.
    const network::NetworkState& net = network::state();
    // Both copies are taken before any handler can write to the network; done() puts them back
    // when the dialog is rejected.
    m_savedHeights = net.antennaHeight_m;
    for (int u = 0; u <= net.units.count(); ++u) m_savedBackColors.push_back(net.units[u].backColor);

    buildControls();
    connectHandlers();
    // Runs after connectHandlers(), which also fills m_optionBoxes: load() walks that table, and
    // an unconnected box would leave the controls that hang on it in their built state.
    load();
    // The panels that ticks and clicks show keep their place while hidden:
    // the size fixed here holds them whole in every state.
    KeepPlaceWhenHidden({Frame4, Frame5, Check17, Label8, Text7});
    // Measured after load(), because translation and the added suffixes change the caption widths.
    setFixedSize(sizeHint());
    // Taken last: reject() compares against this, and a copy made before the lists were filled
    // would count the opening itself as a change.
    m_shown = shownNow();
}

// Lays out three columns. load() only ticks option boxes and never unticks one, so a control that
// depends on a box has to start here hidden or disabled, to match the box being left unticked.
void frmCombine::buildControls() {
    auto* columns = new QHBoxLayout(this);

    Frame4 = nullptr;
    // The units over the panel of the one chosen: side by side they made
    // the dialog wider than a 1024 px screen once a unit was ticked.
    auto* fixed = new QGroupBox(QStringLiteral("Fixed unit(s)"));
    fixed->setObjectName(QStringLiteral("Frame2"));
    auto* fixedLayout = new QVBoxLayout(fixed);
    List1 = new QListWidget;
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMinimumWidth(150);
    List1->setMinimumHeight(120);
    fixedLayout->addWidget(List1, 1);
    fixedLayout->addWidget(buildUnitFrame());
    columns->addWidget(fixed);

    // Middle: the two lists over the option column, then the signal range.
    auto* middle = new QVBoxLayout;
    auto* label2 = new QLabel(QStringLiteral("Mobile unit"));
    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    auto* label3 = new QLabel(QStringLiteral("In network"));
    Combo2 = new QComboBox;
    Combo2->setObjectName(QStringLiteral("Combo2"));
    middle->addWidget(label2);
    middle->addWidget(Combo1);
    middle->addWidget(label3);
    middle->addWidget(Combo2);
    middle->addWidget(buildOptionColumn());
    middle->addStretch();
    columns->addLayout(middle);

    // Right: the buttons, then link direction and mode side by side above
    // the signal range.
    auto* right = new QVBoxLayout;
    auto* buttons = new QGridLayout;
    Command2 = new QPushButton(QStringLiteral("Draw"));
    Command2->setDefault(true);
    Command3 = new QPushButton(QStringLiteral("Cancel"));
    Command4 = new QPushButton(QStringLiteral("Load settings"));
    Command5 = new QPushButton(QStringLiteral("Save settings"));
    Command5->setEnabled(false);
    Command7 = new QPushButton(QStringLiteral("Load data"));
    int row = 0;
    for (QPushButton* b : {Command2, Command3, Command4, Command5, Command7}) buttons->addWidget(b, row++, 0);
    right->addLayout(buttons);

    auto* directionAndMode = new QHBoxLayout;
    auto* frame6 = new QGroupBox(QStringLiteral("Link Direction"));
    auto* l6 = new QVBoxLayout(frame6);
    // Radio buttons exclude each other within one parent, so link direction, mode and signal unit
    // each need a group box of their own.
    Option2[0] = new QRadioButton(QStringLiteral("Mobile Rx"));
    Option2[1] = new QRadioButton(QStringLiteral("Mobile Tx"));
    for (QRadioButton* o : Option2) l6->addWidget(o);
    auto* frame3 = new QGroupBox(QStringLiteral("Mode"));
    auto* l3 = new QVBoxLayout(frame3);
    Option3[0] = new QRadioButton(QStringLiteral("All picture"));
    Option3[1] = new QRadioButton(QStringLiteral("Selection"));
    // Ticked before any handler is connected, so PlotInSelection does not hear of it; load() sets
    // that field itself.
    Option3[0]->setChecked(true);
    Option3[1]->setEnabled(false);
    for (QRadioButton* o : Option3) l3->addWidget(o);
    directionAndMode->addWidget(frame6);
    directionAndMode->addWidget(frame3);
    right->addLayout(directionAndMode);
    right->addWidget(buildSignalFrame());
    right->addStretch();
    columns->addLayout(right);

    // Shift and a mouse release on a number of an angle, a height or a
    // distance opens the conversion tool; Ctrl+A reaches the dialog from any
    // control, the text boxes too.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

QWidget* frmCombine::buildUnitFrame() {
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    Frame4 = new QGroupBox(QStringLiteral("-"));
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* g = new QGridLayout(Frame4);
    auto* label10 = new QLabel(QStringLiteral("Antenna pattern"));
    Combo3 = new QComboBox;
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Label1 = new QLabel(QStringLiteral("Azimuth"));
    Text3 = numberBox(QStringLiteral("0"));
    Label4 = new QLabel(QStringLiteral("Elevation angle"));
    Text6 = numberBox(QStringLiteral("0"));
    Check3 = new QCheckBox(QStringLiteral("Draw pattern"));
    Command6 = new QPushButton(QStringLiteral("View pattern"));
    auto* label7 = new QLabel(QStringLiteral("Antenna height (m)"));
    Text4 = numberBox(QStringLiteral("-"));
    Text4->setEnabled(false);
    Command9 = new QPushButton(QStringLiteral("Backcolor"));
    Shape2 = swatch();
    g->addWidget(label10, 0, 0, 1, 2);
    g->addWidget(Combo3, 1, 0, 1, 2);
    g->addWidget(Label1, 2, 0);
    g->addWidget(Text3, 2, 1);
    g->addWidget(Label4, 3, 0);
    g->addWidget(Text6, 3, 1);
    g->addWidget(label7, 4, 0);
    g->addWidget(Text4, 4, 1);
    g->addWidget(Check3, 5, 0);
    g->addWidget(Command6, 5, 1);
    g->addWidget(Command9, 6, 0);
    g->addWidget(Shape2, 6, 1);
    v->addWidget(Frame4);

    Frame5 = new QGroupBox(QStringLiteral("Antenna pattern"));
    Frame5->setObjectName(QStringLiteral("Frame5"));
    auto* f5 = new QVBoxLayout(Frame5);
    Check6 = new QCheckBox(QStringLiteral("Draw background"));
    Check7 = new QCheckBox(QStringLiteral("Small"));
    Command8 = new QPushButton(QStringLiteral("Preview"));
    f5->addWidget(Check6);
    f5->addWidget(Check7);
    f5->addWidget(Command8);
    v->addWidget(Frame5);
    v->addStretch();
    Frame4->setVisible(false);
    Frame5->setVisible(false);
    return panel;
}

QWidget* frmCombine::buildOptionColumn() {
    auto* column = new QWidget;
    auto* g = new QGridLayout(column);
    g->setContentsMargins(0, 0, 0, 0);
    Check8 = new QCheckBox(QStringLiteral("Use network antenna settings"));
    Check2 = new QCheckBox(QStringLiteral("Save raster data to file"));
    // No caption here: load() builds it from the translated caption of Check2.
    Check15 = new QCheckBox;
    Check5 = new QCheckBox(QStringLiteral("Save also units not selected"));
    Check11 = new QCheckBox(QStringLiteral("Complete.wav"));
    Check4 = new QCheckBox(QStringLiteral("Save coverage pictures in \"frames\" directory"));
    Check17 = new QCheckBox(QStringLiteral("PNG"));
    Check17->setVisible(false);
    Check9 = new QCheckBox(QStringLiteral("Maximum range (km)"));
    Text5 = numberBox(QStringLiteral("-"));
    Text5->setEnabled(false);
    int row = 0;
    for (QCheckBox* box : {Check8, Check2, Check15, Check5, Check11}) g->addWidget(box, row++, 0, 1, 2);
    // "PNG" under the frames box, not beside it: the caption needs the
    // whole column.
    g->addWidget(Check4, row++, 0, 1, 2);
    g->addWidget(Check17, row++, 0, 1, 2);
    g->addWidget(Check9, row, 0);
    g->addWidget(Text5, row++, 1);
    return column;
}

QWidget* frmCombine::buildSignalFrame() {
    auto* frame1 = new QGroupBox(QStringLiteral("Signal range to draw"));
    auto* g = new QGridLayout(frame1);
    Option1[0] = new QRadioButton(QStringLiteral("S-Unit"));
    Option1[1] = new QRadioButton(QStringLiteral("dBm"));
    Option1[2] = new QRadioButton;
    Option1[3] = new QRadioButton;
    // Two per row: k = 0 and 1 fill row 0, k = 2 and 3 fill row 1. The index k is also the number
    // kept in CombinedSignalUnit, so the order cannot change alone.
    for (int k = 0; k < 4; ++k) g->addWidget(Option1[std::size_t(k)], k / 2, k % 2);
    auto* label6 = new QLabel(QStringLiteral("Draw size (pixels)"));
    Text2 = numberBox(QStringLiteral("5"));
    g->addWidget(label6, 2, 0);
    g->addWidget(Text2, 2, 1);
    Check12 = new QCheckBox(QStringLiteral("Best unit"));
    Label8 = new QLabel(QStringLiteral("Minimum S/I (dB)"));
    Text7 = numberBox(QStringLiteral("10"));
    Label8->setVisible(false);
    Text7->setVisible(false);
    g->addWidget(Check12, 3, 0);
    g->addWidget(Label8, 4, 0);
    g->addWidget(Text7, 4, 1);
    // A checkable push button offers the same toggled signal and checked state as a check box
    // through QAbstractButton, which lets it stand in m_optionBoxes with them.
    Check14 = new QPushButton;
    Check14->setCheckable(true);
    Check14->setIcon(sumIcon());
    Check14->setObjectName(QStringLiteral("Check14"));
    Check16 = new QCheckBox(QStringLiteral("Network style"));
    Check1 = new QCheckBox(QStringLiteral("Rainbow"));
    g->addWidget(Check14, 3, 1, Qt::AlignLeft);
    g->addWidget(Check16, 5, 0);
    g->addWidget(Check1, 5, 1);
    Label11 = new QLabel(QStringLiteral("From ( >= )"));
    Text1From = numberBox(QStringLiteral("-"));
    Label5 = new QLabel(QStringLiteral("To ( < )"));
    Check13 = new QCheckBox;
    Text1To = numberBox(QStringLiteral("-"));
    Text1To->setEnabled(false);
    g->addWidget(Label11, 6, 0);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(Label5);
    toRow->addWidget(Check13);
    g->addLayout(toRow, 6, 1);
    g->addWidget(Text1From, 7, 0);
    g->addWidget(Text1To, 7, 1);
    Command1 = new QPushButton(QStringLiteral("Color"));
    Shape1 = swatch();
    Check10 = new QCheckBox(QStringLiteral("Solid"));
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(Command1);
    colourRow->addWidget(Shape1);
    g->addLayout(colourRow, 8, 0);
    g->addWidget(Check10, 8, 1);
    return frame1;
}

// -------------------------------------------------------------------- load

void frmCombine::load() {
    // The steps depend on their order: captions are translated before anything is added to them,
    // the antenna list is filled before a unit can be shown, and the option boxes are set before
    // FillCombineDialog() calls the handlers that read them.
    CoverageState& cs = coverageState();
    // 1.
    TranslateForm(this);
    // 2. The two raster boxes share their caption.
    Check15->setText(Check2->text() + QStringLiteral(" (SIG)"));
    // Changed after Check15 has taken the plain caption; the other way round that box would end in
    // "(TXT) (SIG)".
    Check2->setText(Check2->text() + QStringLiteral(" (TXT)"));
    // 3.
    const QString degrees = QStringLiteral(" (") + DegreeSign() + QStringLiteral(")");
    Label1->setText(Label1->text() + degrees);
    Label4->setText(Label4->text() + degrees);
    // 4.
    Option1[2]->setText(MicrovoltUnit());
    Option1[3]->setText(QStringLiteral("dB") + MicrovoltUnit() + QStringLiteral("/m"));
    // 5.
    bool ok = false;
    // Text that is no number falls back to 10 dB, and so do "nan" and "inf", which toFloat()
    // accepts; "12.5" gives 12.5.
    const float si = ReadSetting(QStringLiteral("IntfSI"), QStringLiteral("10")).trimmed().toFloat(&ok);
    cs.MinimumSI = ok && std::isfinite(si) ? si : kMinimumSIDefault_dB;
    SetTextSelectAll(QString::number(double(cs.MinimumSI), 'g', 7), Text7);
    // 6.
    const frmPic* picture = pictures::state().CurrentPicture.data();
    if (picture && picture->Shape2.Visible()) {
        // "Selection" needs a current picture whose Shape2 is visible; otherwise the option stays
        // disabled and the whole picture is plotted.
        Option3[1]->setEnabled(true);
        Option3[1]->setChecked(true);
        cs.PlotInSelection = true;
    } else {
        cs.PlotInSelection = false;
    }
    // 7.
    FillAntennaCombo(Combo3);
    // 8.
    if (cs.CombinedRainbow) pictures::state().ColorScaleKind = pictures::ScaleKind::Signal;
    // 9. Checking a box runs its handler, so the controls that depend on it follow.
    const std::uint16_t options = CoverageOptions();
    // options is a copy, so the handlers may write bits back while the loop runs.
    for (const OptionBox& o : m_optionBoxes) {
        // A box is ticked when its bit is in the state that a tick stands for. Check6 is the
        // inverted one: its bit clear gives false == false, so "Draw background" is ticked.
        const bool set = (options & o.bit) != 0;
        if (set == o.setWhenChecked) o.box->setChecked(true);
    }
    // 10.
    SetTextSelectAll(QString::number(double(network::state().coverage.DMax), 'g', 7), Text5);
    // 11.
    FillCombineDialog();
}

// Rebuilds the lists, then sets the controls and calls their handlers directly where Qt might send
// no signal. The values come from the shared state, so it can be run again after a settings file
// is loaded.
void frmCombine::FillCombineDialog() {
    const network::NetworkState& net = network::state();
    const CoverageState& cs = coverageState();
    // 1-3.
    m_filling = true;
    {
        // The combo boxes are silenced by blockers, while List1 relies on m_filling: its handlers
        // return early as items are added and ticked.
        const QSignalBlocker b1(Combo1), b2(Combo2);
        Combo1->clear();
        Combo2->clear();
        List1->clear();
        for (int u = 1; u <= net.units.count(); ++u) {
            const QString name = net.units[u].name.trimmed();
            // A blank name still gets a row, which keeps row u - 1 equal to unit u; the queries
            // count on it.
            Combo1->addItem(name);
            auto* item = new QListWidgetItem(name, List1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const network::UnitExtra* e = net.unitExtras.at(u);
            // The bits are kept in a float, hence the rounding before bit 0 is tested: 3.0 is
            // ticked, 2.0 is not. A unit without extra data is left unticked.
            const bool fixed = e && (int(std::nearbyint(e->coverageBits)) & 1);
            item->setCheckState(fixed ? Qt::Checked : Qt::Unchecked);
        }
        for (int n = 1; n <= net.nets.count(); ++n) Combo2->addItem(net.nets[n].name.trimmed());
        // 4. -1 chooses nothing.
        Combo1->setCurrentIndex(cs.CombinedMobile >= 1 && cs.CombinedMobile <= Combo1->count() ? cs.CombinedMobile - 1 : -1);
        // The state counts from 1 and rows from 0: net 2 of 3 selects row 1, while net 0 or 4
        // selects none.
        Combo2->setCurrentIndex(cs.CombinedNet >= 1 && cs.CombinedNet <= Combo2->count() ? cs.CombinedNet - 1 : -1);
    }
    m_filling = false;
    UpdateCombineDrawEnabled();
    netListClicked();
    // 5.
    const int signalUnit = std::clamp(cs.CombinedSignalUnit, 0, 3);
    Option1[std::size_t(signalUnit)]->setChecked(true);
    Option2[std::size_t(std::clamp(cs.CombinedLinkDirection, 0, 1))]->setChecked(true);
    // 6.
    Text2->setText(QString::number(programSettings().coverage.CombSize_px));
    // 7.
    {
        const QSignalBlocker block(List1);
        // Blocked so that the explicit call below runs the handler once, whether or not the row
        // changed; an empty list gets row -1.
        List1->setCurrentRow(List1->count() > 0 ? 0 : -1);
    }
    unitListClicked();
    // Called even though the button above may have done it: when the unit was already chosen no
    // toggle is sent, and the boxes would keep the former range.
    signalUnitClicked(signalUnit);
    // 8.
    if (pictures::state().ColorScaleKind == pictures::ScaleKind::Signal) Check1->setChecked(true);
}

// ------------------------------------------------------------------ opener

void OpenCombinedCoverage(QWidget* owner) {
    frmPic* window = pictures::AsPictureWindow(pictures::MainActiveChild());
    if (!window || (window->Pictype != PicType::NorthUpMap && window->Pictype != PicType::Calibrated)) return;
    // Set before the dialog is built, since load() looks at CurrentPicture to decide about
    // "Selection".
    pictures::state().CurrentPicture = window;
    // The dialog sets the colour scale for its plot (the rainbow, or the
    // classes its colour dialog shows); the maps drawn afterwards keep the
    // scale they had, whether the dialog plotted or was cancelled.
    const std::int16_t formerScale = pictures::state().ColorScaleKind;
    // Outcome and file name are copied out because the dialog is destroyed at the end of the
    // block, before the plot starts. None, the value after a cancel, runs nothing.
    frmCombine::Outcome outcome = frmCombine::Outcome::None;
    QString dataFile;
    {
        frmCombine dialog(owner);
        dialog.exec();
        outcome = dialog.outcome();
        dataFile = dialog.dataFile();
    }
    if (outcome == frmCombine::Outcome::Draw) DrawCombinedCoverage();
    else if (outcome == frmCombine::Outcome::LoadData) LoadCoverageData(dataFile);
    pictures::state().ColorScaleKind = formerScale;
}

} // namespace coverage
