#include "network/frmUnit.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "coordinates/frmDMS.h"
#include "core/ArgText.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/NumberText.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "network/NameBox.h"
#include "network/NetworkModel.h"
#include "network/UnitExportFiles.h"
#include "network/UnitOrdering.h"
#include "network/UnitPositionCheck.h"
#include "network/UnitPositionText.h"
#include "network/UnitQueries.h"
#include "network/UnitWindowHooks.h"
#include "network/frmIcon.h"
#include "network/frmUnitEx.h"
#include "network/frmUnitTag.h"
#include "network/NetworkRevision.h"
#include "terrain/MapState.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace network;

namespace {

constexpr int kNameLength = 20;
constexpr int kHeightConversion = 1;
constexpr int kIconLargeChange = 5;
constexpr int kSmallFont_pt = 7;
constexpr int kLargeFont_pt = 10;

QColor colourOf(std::int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
std::int32_t rgbOf(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

void drawUnitsOnMaps(int unit, int mode) {
    if (const auto& draw = unitWindowHooks().drawUnits) draw(unit, mode);
}

const std::vector<QImage>* unitIcons() {
    const auto& icons = unitWindowHooks().unitIcons;
    return icons ? &icons() : nullptr;
}

} // namespace

frmUnit::frmUnit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUnit"));
    setWindowTitle(QStringLiteral("Units properties"));
    buildControls();
    connectControls();
    TranslateForm(this);
    NetworkState& s = state();
    s.CurrentUnit = static_cast<std::int16_t>(std::min<int>(s.units.count(), std::max<int>(1, s.CurrentUnit)));
    reload();
    m_snapshot = TakeUnitSnapshot(s, s.CurrentUnit);
}

void frmUnit::buildControls() {
    const auto button = [this](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
    };
    const auto check = [this](QCheckBox*& c, const char* name, const char* caption) {
        c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QLatin1String(name));
    };
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1->setMinimumWidth(170);

    // Name, description and elevation.
    Frame3 = new QGroupBox(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Text1 = new QLineEdit(Frame3);
    Text1->setObjectName(QStringLiteral("Text1"));
    MarkTextBox(Text1);
    Text1->setMaxLength(40);
    // Wide enough to show a whole name of the length kept; the position
    // buttons below alone left it a few letters wide, and a width of average
    // letters cut a name of capitals and wide letters ("Mount Royal Repeater").
    Text1->setMinimumWidth(Text1->fontMetrics().horizontalAdvance(QString(kNameLength, u'N')) +
                           Text1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Text1) * 2 + 8);
    Text2 = new QLineEdit(Frame3);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setToolTip(QStringLiteral("-999 to 9999m"));
    Text2->setMaximumWidth(80);
    button(Command19, "Command19", "+");
    Command19->setMaximumWidth(28);
    Command19->setToolTip(QStringLiteral("Description"));
    auto* nameGrid = new QGridLayout(Frame3);
    nameGrid->addWidget(new QLabel(QStringLiteral("Name"), Frame3), 0, 0);
    nameGrid->addWidget(Text1, 0, 1);
    nameGrid->addWidget(Command19, 0, 2);
    nameGrid->addWidget(new QLabel(QStringLiteral("Elevation (m)"), Frame3), 1, 0);
    nameGrid->addWidget(Text2, 1, 1, Qt::AlignLeft);

    // Position.
    Frame1 = new QGroupBox(QStringLiteral("Position"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    check(Check4, "Check4", "Locked");
    button(Command4, "Command4", "Enter LAT LON or QRA");
    button(Command5, "Command5", "Place unit at cursor position");
    button(Command6, "Command6", "Place cursor at unit position");
    button(Command10, "Command10", "Copy");
    button(Command11, "Command11", "Paste");
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto* position = new QGridLayout(Frame1);
    position->addWidget(Label1, 0, 0, 1, 2);
    position->addWidget(Label2, 1, 0, 1, 2);
    position->addWidget(Check4, 2, 0);
    position->addWidget(Command4, 3, 0, 1, 2);
    position->addWidget(Command5, 4, 0, 1, 2);
    position->addWidget(Command6, 5, 0, 1, 2);
    position->addWidget(Command10, 6, 0);
    position->addWidget(Command11, 6, 1);

    // Label style, colours and icon.
    Frame2 = new QGroupBox(QStringLiteral("Style"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    check(Check1, "Check1", "Enabled");
    check(Check2, "Check2", "Transparent");
    check(Check5, "Check5", "No label");
    const char* alignments[] = {"Centre", "Right", "Left"};
    auto* alignRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(QLatin1String(alignments[i]), this);
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        alignRow->addWidget(Option1[std::size_t(i)]);
    }
    button(Command8, "Command8", "BackColor");
    button(Command9, "Command9", "ForeColor");
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setPageStep(kIconLargeChange);
    Label6 = new QLabel(QStringLiteral("Icon"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    button(Command20, "Command20", "+");
    Command20->setMaximumWidth(28);
    Command20->setToolTip(QStringLiteral("Choose the icon"));
    Preview = new QWidget(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setMinimumSize(220, 72);
    Preview->setAutoFillBackground(true);
    QPalette previewPalette = Preview->palette();
    previewPalette.setColor(QPalette::Window, QColor(128, 128, 128));
    Preview->setPalette(previewPalette);
    Image1 = new QLabel(Preview);
    Image1->setObjectName(QStringLiteral("Image1"));
    Label4 = new QLabel(Preview);
    Label4->setObjectName(QStringLiteral("Label4"));
    auto* exampleCaption = new QLabel(QStringLiteral("Example"), this);
    auto* style = new QGridLayout(Frame2);
    style->addWidget(Check1, 0, 0);
    style->addWidget(Check2, 0, 1);
    style->addWidget(Check5, 0, 2);
    style->addLayout(alignRow, 1, 0, 1, 3);
    style->addWidget(Command8, 2, 0);
    style->addWidget(Command9, 2, 1);
    style->addWidget(Label6, 3, 0, 1, 3);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(HScroll1, 1);
    iconRow->addWidget(Command20);
    style->addLayout(iconRow, 4, 0, 1, 3);
    style->addWidget(exampleCaption, 5, 0, 1, 3);
    style->addWidget(Preview, 6, 0, 1, 3);

    // Undo and order.
    Frame4 = new QGroupBox(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    button(Command7, "Command7", "Undo unit");
    button(Command18, "Command18", "Move up");
    button(Command17, "Command17", "Move down");
    button(Command13, "Command13", "Import");
    button(Command15, "Command15", "Sort");
    auto* order = new QGridLayout(Frame4);
    order->addWidget(Command7, 0, 0);
    order->addWidget(Command18, 0, 1);
    order->addWidget(Command13, 1, 0);
    order->addWidget(Command17, 1, 1);
    order->addWidget(Command15, 2, 0);

    button(Command12, "Command12", "Clear");
    button(Command14, "Command14", "Export");
    button(Command16, "Command16", "Apply style");
    button(Command2, "Command2", "OK");
    Command2->setDefault(true);
    Command2->setAutoDefault(true);
    check(Check6, "Check6", "Small font");
    check(Check3, "Check3", "Show only units that are members of a visible network");

    auto* right = new QVBoxLayout;
    right->addWidget(Frame3);
    right->addWidget(Frame1);
    right->addWidget(Frame4);
    right->addStretch(1);
    auto* styleColumn = new QVBoxLayout;
    styleColumn->addWidget(Frame2);
    auto* styleButtons = new QGridLayout;
    styleButtons->addWidget(Command16, 0, 0);
    styleButtons->addWidget(Command12, 0, 1);
    styleButtons->addWidget(Command14, 1, 0);
    styleButtons->addWidget(Command2, 1, 1);
    styleColumn->addLayout(styleButtons);
    styleColumn->addWidget(Check6);
    styleColumn->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addWidget(List1, 1);
    columns->addLayout(right);
    columns->addLayout(styleColumn);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(Check3);
}

void frmUnit::connectControls() {
    connect(List1, &QListWidget::itemSelectionChanged, this, &frmUnit::onListSelection);
    connect(Text1, &QLineEdit::textChanged, this, &frmUnit::onNameEdited);
    connect(Text2, &QLineEdit::textChanged, this, &frmUnit::onElevationEdited);
    InstallConversionShortcut(Text2, kHeightConversion);
    connect(Check4, &QCheckBox::toggled, this, &frmUnit::onLockToggled);
    for (QCheckBox* box : {Check1, Check2, Check5})
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { onFlagBox(box, on); });
    for (int i = 0; i < 3; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) onAlignment(i);
        });
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmUnit::onIcon);
    connect(Command8, &QPushButton::clicked, this, [this] { onColour(true); });
    connect(Command9, &QPushButton::clicked, this, [this] { onColour(false); });
    connect(Check6, &QCheckBox::toggled, this, &frmUnit::onSmallFont);
    connect(Command4, &QPushButton::clicked, this, &frmUnit::enterCoordinates);
    connect(Command5, &QPushButton::clicked, this, &frmUnit::placeAtCursor);
    connect(Command6, &QPushButton::clicked, this, &frmUnit::cursorToUnit);
    connect(Command10, &QPushButton::clicked, this, &frmUnit::CopyUnitPosition);
    connect(Command11, &QPushButton::clicked, this, &frmUnit::PasteUnitPosition);
    connect(Command7, &QPushButton::clicked, this, &frmUnit::undoUnit);
    connect(Command12, &QPushButton::clicked, this, &frmUnit::clearUnits);
    connect(Command16, &QPushButton::clicked, this, &frmUnit::applyStyle);
    connect(Command15, &QPushButton::clicked, this, &frmUnit::sortUnits);
    connect(Command17, &QPushButton::clicked, this, [this] { ArrangeUnits(kMoveUnitDown); });
    connect(Command18, &QPushButton::clicked, this, [this] { ArrangeUnits(kMoveUnitUp); });
    connect(Command13, &QPushButton::clicked, this, &frmUnit::importUnits);
    connect(Command14, &QPushButton::clicked, this, &frmUnit::ExportUnits);
    connect(Command19, &QPushButton::clicked, this, &frmUnit::editDescription);
    connect(Command20, &QPushButton::clicked, this, &frmUnit::pickIcon);
    connect(Command2, &QPushButton::clicked, this, &frmUnit::accepted);
    // Copy and paste whatever control has the focus, also while their
    // buttons are hidden.
    auto* copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(copy, &QShortcut::activated, this, &frmUnit::CopyUnitPosition);
    auto* paste = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(paste, &QShortcut::activated, this, &frmUnit::PasteUnitPosition);
}

UnitRecord& frmUnit::unit() { return state().units[state().CurrentUnit]; }

int frmUnit::selectedCount() const { return int(List1->selectedItems().size()); }

std::vector<int> frmUnit::selectedUnits() const {
    std::vector<int> units;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected()) units.push_back(i + 1);
    return units;
}

void frmUnit::reload() {
    setLoading(true);
    if (const auto& clear = unitWindowHooks().clearPictureDrawings) clear();
    NetworkState& s = state();
    s.CurrentUnit = static_cast<std::int16_t>(std::min<int>(s.units.count(), std::max<int>(1, s.CurrentUnit)));
    List1->clear();
    for (int i = 1; i <= s.units.count(); ++i) List1->addItem(s.units[i].name.trimmed());
    List1->setCurrentRow(s.CurrentUnit - 1, QItemSelectionModel::ClearAndSelect);
    List1->setFocus();
    setLoading(false);
    onListSelection();
    m_changed = false;
    Command4->setText(QStringLiteral("Enter LAT LON or ") + coordinateState().GridSystem);
    const std::vector<QImage>* icons = unitIcons();
    HScroll1->setMaximum(icons ? int(icons->size()) : 0);
    updatefields();
    setLoading(true);
    Check3->setChecked(programSettings().editors.UnitShowIfMember == 1);
    setLoading(false);
    // Its change handler redraws the current unit with the font size.
    const bool small = programSettings().overlays.UnitFontSize == 0;
    if (Check6->isChecked() != small) Check6->setChecked(small);
    else onSmallFont(small);
}

void frmUnit::onListSelection() {
    if (m_loading) return;
    if (m_styleCaption.isEmpty()) m_styleCaption = Frame2->title();
    const std::vector<int> selected = selectedUnits();
    Command12->setEnabled(!selected.empty());
    const bool single = selected.size() == 1 && selected.front() == List1->currentRow() + 1;
    if (single) {
        const int n = selected.front();
        if (n != m_snapshot.unit) {
            m_snapshot = TakeUnitSnapshot(state(), n);
            m_changed = false;
            Frame2->setTitle(m_styleCaption + QStringLiteral(" - ") + state().units[n].name.trimmed());
        }
        state().CurrentUnit = static_cast<std::int16_t>(n);
        updatefields();
    }
    Frame1->setVisible(single);
    Frame3->setVisible(single);
    Frame4->setVisible(single);
}

void frmUnit::updatefields() {
    const bool wasLoading = m_loading;
    setLoading(true);
    const UnitRecord& u = unit();
    SetTextSelectAll(u.name.trimmed(), Text1);
    SetTextSelectAll(UnitNumberText(u.elevation_m), Text2);
    ReadNumberBox(kMinUnitElevation_m, kMaxUnitElevation_m, Text2);   // its colour
    HoldNumberBoxValue(Text2, u.elevation_m);   // the unit's, not the last unit's, is what a bad text leaves
    terrain::PendingMapHeader& pending = terrain::state().pendingMapHeader;
    pending.lon = u.longitude_deg;
    pending.lat = u.latitude_deg;
    Label1->setText(FormatGridRef(u.longitude_deg, u.latitude_deg));
    FormatLatDms(u.latitude_deg);
    FormatLonDms(u.longitude_deg);
    Label2->setText(coordinateState().LatDmsTenths + QLatin1Char(' ') + coordinateState().LonDmsTenths);
    // A unit of a new network has no place until one is given it.
    if (IsUnplaced(u)) Label1->setText(QStringLiteral("Not placed yet"));
    Check1->setChecked((u.flags & kUnitEnabled) != 0);
    Check4->setChecked(u.locked != 0);
    onLockToggled(u.locked != 0);   // also when the box did not change
    Check2->setChecked((u.labelStyle & kLabelTransparent) != 0);
    Check5->setChecked((u.labelStyle & kNoLabel) != 0);
    // An icon beyond the scroll bar leaves it where it was.
    const int icon = GetUnitIcon(state().CurrentUnit);
    if (icon <= HScroll1->maximum()) HScroll1->setValue(icon);
    Option1[std::size_t(std::clamp((u.labelStyle >> 1) & 3, 0, 2))]->setChecked(true);
    drawlabel();
    Command7->setEnabled(m_changed);
    setLoading(wasLoading);
}

void frmUnit::drawlabel() {
    const UnitRecord& u = unit();
    QFont font = this->font();
    font.setPointSize(programSettings().overlays.UnitFontSize != 0 ? kLargeFont_pt : kSmallFont_pt);
    Label4->setFont(font);
    Label4->setText(u.name.trimmed().isEmpty() ? QStringLiteral(" ") : u.name.trimmed());
    Label4->adjustSize();
    const bool enabled = Check1->isChecked();
    Label4->setVisible(enabled && !Check5->isChecked());
    Label4->setAutoFillBackground(!Check2->isChecked());
    QPalette palette = Label4->palette();
    palette.setColor(QPalette::WindowText, colourOf(u.foreColor));
    palette.setColor(QPalette::Window, colourOf(u.backColor));
    Label4->setPalette(palette);

    const int icon = GetUnitIcon(state().CurrentUnit);
    const std::vector<QImage>* icons = unitIcons();
    const int centre = Preview->width() / 2;
    int labelTop = 4;
    if (icon < 1 || !icons || icon > int(icons->size())) {
        Image1->clear();
        Image1->hide();
        Label6->setText(QStringLiteral("No icon"));
        labelTop = Preview->height() / 2 - Label4->height() / 2;
    } else {
        const QImage& image = (*icons)[std::size_t(icon - 1)];
        Image1->setPixmap(QPixmap::fromImage(image));
        Image1->resize(image.size());
        Image1->move(centre - image.width() / 2, 4);
        Image1->setVisible(enabled);
        Label6->setText(QStringLiteral("Icon %1x%2 pixels").arg(ArgText(image.width()), ArgText(image.height())));
        labelTop = Image1->y() + image.height();
    }
    // Centre centres the label under the icon, Right starts it there, Left
    // ends it there.
    int alignment = std::clamp((u.labelStyle >> 1) & 7, 0, 2);
    if (alignment == 2) alignment = -1;
    Label4->move(centre + (alignment - 1) * Label4->width() / 2, labelTop);
    if (!m_loading) {
        Command7->setEnabled(m_changed);
        drawUnitsOnMaps(state().CurrentUnit, 1);
    }
}

void frmUnit::markChanged() {
    m_changed = true;
    MarkNetworkModified();
}

void frmUnit::onNameEdited() {
    // One line, and characters a .net file lacks shown, also for a name
    // shown as loaded.
    const QString settled = SettleNameBox(Text1);
    if (m_loading) return;
    const QString name = settled.trimmed().left(kNameLength);
    unit().name.set(name);
    if (QListWidgetItem* item = List1->item(state().CurrentUnit - 1)) item->setText(unit().name.trimmed());
    markChanged();
    Command7->setEnabled(true);
}

void frmUnit::onElevationEdited() {
    if (m_loading) return;
    // Red outside the limits or when not wholly a number (an emptied box as
    // much as any other text: no silent sea level); then the unit keeps the
    // elevation it had before the typing began, rather than a clamped one or
    // a prefix ("1e1" of "1e11") the user did not mean.
    ReadNumberBox(kMinUnitElevation_m, kMaxUnitElevation_m, Text2);
    const std::optional<double> elevation_m = NumberBoxValue(Text2);
    if (!elevation_m || !IsValidUnitElevation(*elevation_m) || static_cast<float>(*elevation_m) == unit().elevation_m)
        return;
    unit().elevation_m = static_cast<float>(*elevation_m);
    markChanged();
    Command7->setEnabled(true);
}

void frmUnit::onLockToggled(bool locked) {
    for (QWidget* w : std::initializer_list<QWidget*>{Command4, Command5, Command11, Text2}) w->setEnabled(!locked);
    if (m_loading) return;
    unit().locked = locked ? kUnitLocked : 0;
    markChanged();
    Command7->setEnabled(true);
}

void frmUnit::onFlagBox(QCheckBox* box, bool checked) {
    if (m_loading) return;
    UnitRecord& u = unit();
    if (box == Check1) u.flags = static_cast<std::int16_t>(checked ? (u.flags | kUnitEnabled) : (u.flags & ~kUnitEnabled));
    const std::uint8_t bit = box == Check2 ? kLabelTransparent : box == Check5 ? kNoLabel : 0;
    if (bit) u.labelStyle = static_cast<std::uint8_t>(checked ? (u.labelStyle | bit) : (u.labelStyle & ~bit));
    markChanged();
    drawlabel();
}

void frmUnit::onAlignment(int index) {
    if (m_loading) return;
    UnitRecord& u = unit();
    u.labelStyle = static_cast<std::uint8_t>(index * 2 + (u.labelStyle & 0x81));
    markChanged();
    drawlabel();
}

void frmUnit::onIcon(int value) {
    if (m_loading) return;
    SetUnitIcon(state().CurrentUnit, static_cast<std::int16_t>(value));
    markChanged();
    drawlabel();
}

void frmUnit::onColour(bool back) {
    if (m_loading) return;
    UnitRecord& u = unit();
    std::int32_t& colour = back ? u.backColor : u.foreColor;
    colour = rgbOf(ChooseColorDialog(this, colourOf(colour)));
    markChanged();
    const bool wasLoading = m_loading;
    m_loading = true;   // the preview only; the map redraw follows
    drawlabel();
    m_loading = wasLoading;
    drawUnitsOnMaps(state().CurrentUnit, 1);
    Command7->setEnabled(true);
}

void frmUnit::onSmallFont(bool small) {
    if (m_loading) return;
    programSettings().overlays.UnitFontSize = small ? 0 : 1;
    drawlabel();
}

void frmUnit::enterCoordinates() {
    terrain::PendingMapHeader& pending = terrain::state().pendingMapHeader;
    frmDMS dialog(pending.lon, pending.lat, this);
    dialog.exec();
    if (dialog.confirmed() && moveUnitTo(pending.lat, pending.lon, QStringLiteral("entered"))) markChanged();
    updatefields();
}

void frmUnit::placeAtCursor() {
    const CoordinateState& c = coordinateState();
    if (moveUnitTo(c.CursorLat, c.CursorLon)) markChanged();
    updatefields();
}

bool frmUnit::moveUnitTo(double lat_deg, double lon_deg, const QString& source) {
    if (const std::optional<PositionFault> fault = CheckUnitPosition(lat_deg, lon_deg, std::nullopt)) {
        refusePosition(*fault, source);
        return false;
    }
    if (const auto& set = unitWindowHooks().setUnitPosition) set(float(lon_deg), float(lat_deg));
    return true;
}

void frmUnit::refusePosition(const PositionFault& fault, const QString& source) {
    ShowMessage(unit().name.trimmed() + QStringLiteral(" keeps its position: the ") + source +
                    QStringLiteral(" ") + PositionFaultText(fault) + QStringLiteral("."),
                MsgStyle::Exclamation);
}

void frmUnit::cursorToUnit() {
    const UnitRecord& u = unit();
    if (const auto& show = unitWindowHooks().showCursorAt) show(u.longitude_deg, u.latitude_deg);
}

void frmUnit::CopyUnitPosition() { QApplication::clipboard()->setText(UnitPositionText(unit())); }

void frmUnit::PasteUnitPosition() {
    // The lock holds for the shortcut as for the button.
    if (unit().locked != 0) return;
    const PastedPosition p = ParsePastedPosition(QApplication::clipboard()->text());
    if (!p.usable) return;
    // The whole paste is checked before anything is stored: a GIS tool copies
    // "longitude TAB latitude", and -122.4 taken as a latitude once reached a
    // saved network that then could not be opened.
    const QString source = QStringLiteral("pasted");
    const QString elevationText = p.elevation.trimmed();
    const std::optional<double> lat = ParseUserNumber(p.latitude);
    const std::optional<double> lon = ParseUserNumber(p.longitude);
    const std::optional<double> elevation =
        elevationText.isEmpty() ? std::optional<double>(0) : ParseUserNumber(elevationText);
    const auto notANumber = [&](const char* what, const QString& text) {
        ShowMessage(unit().name.trimmed() + QStringLiteral(" keeps its position: the pasted %1 \"%2\" is not a number.")
                                                .arg(QLatin1String(what), text.trimmed()),
                    MsgStyle::Exclamation);
    };
    if (!lat) return notANumber("latitude", p.latitude);
    if (!lon) return notANumber("longitude", p.longitude);
    if (!elevation) return notANumber("elevation", elevationText);
    if (const std::optional<PositionFault> fault = CheckUnitPosition(*lat, *lon, *elevation)) {
        refusePosition(*fault, source);
        return;
    }
    moveUnitTo(*lat, *lon, source);
    // The boxes take the texts as if typed, whatever they showed before.
    const auto typeInto = [this](QLineEdit* box, const QString& text) {
        setLoading(true);
        box->setText(text);
        setLoading(false);
        box == Text1 ? onNameEdited() : onElevationEdited();
    };
    if (!p.name.trimmed().isEmpty()) {
        // A placemark's altitude only where the place gave no elevation.
        const bool noElevationThere = unit().elevation_m == 0;
        typeInto(Text1, p.name);
        if (noElevationThere) typeInto(Text2, elevationText);
    } else {
        typeInto(Text2, elevationText);
    }
    markChanged();
    updatefields();
}

void frmUnit::ExportUnits() {
    const UnitFileDialogStart start =
        UnitDialogStart(ReadSetting(QLatin1String(kUnitFileSetting), QLatin1String(kUnitFileDefault)));
    QString filterPattern;
    QString filterName = start.filterNames.value(0);
    filterPattern = start.filterPatterns.value(0);
    for (int i = 1; i < start.filterNames.size(); ++i) {
        filterPattern += QChar(0) + start.filterNames[i] + QChar(0) + start.filterPatterns[i];
    }
    const QString path = ShowSaveFileDialog(this, start.basePath, filterName, filterPattern,
                                            QStringLiteral("Export units"), start.extension,
                                            ReplaceQuestion::Caller);
    if (path.isEmpty()) return;
    ExportUnitsTo(path);
}

void frmUnit::ExportUnitsTo(const QString& path) {
    WriteSetting(QLatin1String(kUnitFileSetting), path);
    const std::vector<int> selected = selectedUnits();
    // The save dialog does not ask: only here is it known whether the file
    // is added to or replaced. Either writes to the file: the question
    // defaults to No, so that Enter leaves the file as it was.
    if (RefusesUnitRows(path)) {
        ShowMessage(QStringLiteral("Invalid unit file") + QStringLiteral("\r\n") + path, MsgStyle::Exclamation);
        return;
    }
    if (QFileInfo::exists(path)) {
        const int style = MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2;
        if (ShowMessage(ExportQuestion(path, int(ExportableUnits(selected).size())), style) != MsgResult::Yes) return;
    }
    const ExportOutcome out = ExportUnitsToFile(path, selected);
    if (out.status == ExportOutcome::Written)
        ShowMessage(ExportDoneText(path, out.written, int(selected.size()), state().units.count()),
                    MsgStyle::Information);
    else if (out.status == ExportOutcome::InvalidFile)
        ShowMessage(QStringLiteral("Invalid unit file") + QStringLiteral("\r\n") + path, MsgStyle::Exclamation);
    else if (out.status == ExportOutcome::Failed)
        ShowMessage(QStringLiteral("Export units failed: ") + out.error, MsgStyle::Exclamation);
}

void frmUnit::undoUnit() {
    if (state().CurrentUnit != m_snapshot.unit) return;
    RestoreUnitSnapshot(state(), m_snapshot);
    m_changed = false;
    if (QListWidgetItem* item = List1->item(m_snapshot.unit - 1)) item->setText(m_snapshot.record.name.trimmed());
    updatefields();
    drawUnitsOnMaps(state().CurrentUnit, 1);
}

void frmUnit::clearUnits() {
    if (ShowMessage(Command12->text(), MsgStyle::YesNo | MsgStyle::Question) != MsgResult::Yes) return;
    for (const int u : selectedUnits()) ClearUnit(state(), u);
    MarkNetworkModified();
    reload();
}

void frmUnit::applyStyle() {
    const QString question =
        QStringLiteral("Apply ") + unit().name.trimmed() + QStringLiteral(" style to all units?");
    if (ShowMessage(question, MsgStyle::YesNo) != MsgResult::Yes) return;
    std::vector<int> targets;
    if (selectedCount() <= 1) {
        for (int i = 1; i <= state().units.count(); ++i) targets.push_back(i);
    } else {
        targets = selectedUnits();
    }
    ApplyUnitStyle(state(), state().CurrentUnit, targets);
    MarkNetworkModified();
}

void frmUnit::sortUnits() {
    if (ShowMessage(QStringLiteral("Sort units in alphabetical order?"), MsgStyle::YesNo | MsgStyle::Question) !=
        MsgResult::Yes)
        return;
    ArrangeUnits(kSortUnits);
}

void frmUnit::ArrangeUnits(int mode) {
    if (const auto& clear = unitWindowHooks().clearMapOverlays) clear();
    network::ArrangeUnits(mode);
    reload();
}

void frmUnit::importUnits() {
    frmUnitEx import(this);
    if (import.exec() == QDialog::Accepted) MarkNetworkModified();
    reload();
}

void frmUnit::editDescription() {
    frmUnitTag editor(this);
    if (editor.exec() == QDialog::Accepted) markChanged();
}

void frmUnit::pickIcon() {
    frmIcon picker(this);
    picker.setWindowIcon(windowIcon());
    const int before = GetUnitIcon(state().CurrentUnit);
    picker.exec();
    if (GetUnitIcon(state().CurrentUnit) != before) markChanged();
    updatefields();
    drawlabel();
}

void frmUnit::accepted() {
    programSettings().editors.UnitShowIfMember = Check3->isChecked() ? 1 : 0;
    accept();
}

// Esc and the close box: every edit of a unit is in the network already;
// only the tick of "Show only units that are members" is stored by OK
// alone, so a changed tick is asked about first.
void frmUnit::reject() {
    const bool tickChanged = Check3->isChecked() != (programSettings().editors.UnitShowIfMember == 1);
    if (tickChanged && !AgreesToDiscardChanges()) return;
    QDialog::reject();
}

void frmUnit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowUnitsWindow(QWidget* owner, int unit) {
    if (state().units.contains(unit)) state().CurrentUnit = static_cast<std::int16_t>(unit);
    {
        frmUnit window(owner);
        window.exec();
    }
    drawUnitsOnMaps(0, 1);
}
