/*
 * Lets the user set a map's centre, size and elevation layers in one modeless dialog, then starts
 * the extraction. Typed numbers pass through the box handlers into the shared pending header or
 * the fill value, and updatesize turns the header into corners and preview texts. Layer types,
 * paths and check boxes stay in their controls until onExtract copies them to the shared state.
 * Buttons that need other parts of the program call functions in neighbours(), which may be unset
 * and are tested before use. Setup must build the controls, load them, then connect the handlers.
 */
#include "terrain/frmMapPro.h"

#include "core/ArgText.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/LoopGate.h"
#include "core/ReadableText.h"
#include "core/ShownNumber.h"
#include "core/WindowCloseGate.h"
#include "core/frmConversion.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "terrain/MapExtraction.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace terrain {

namespace {

// Limits of the boxes.
constexpr double kMinLon_deg = kMinAskedLon_deg, kMaxLon_deg = kMaxAskedLon_deg;
constexpr double kMinLat_deg = kMinAskedLat_deg, kMaxLat_deg = kMaxAskedLat_deg;
constexpr double kMinPixels = 10, kMaxPixels = 10000;
constexpr double kMinSize_km = kMinAskedSize_km, kMaxSize_km = kMaxAskedSize_km;
// The range of a 16-bit signed integer, so the cast to mapNoData in the Text8 handler cannot
// overflow.
constexpr double kMinFill_m = -32768, kMaxFill_m = 32767;
// Sizes above this (pixels or km) earn the warning.
constexpr double kLargeMap = 2000;

// Kinds of the unit conversion tool.
constexpr int kConversionDistance = 0;
constexpr int kConversionHeight = 1;

// A name's position is its stored value: load() and onExtract() pass combo indexes to and from
// DATASOURCE unchanged. The order must therefore follow SourceType, with None first.
const char* const kLayerTypeNames[] = {"None", "SRTM", "DTED", "GTOPO30", "GLOBE", "BIL"};

// The pointer clears itself when the dialog is deleted, so instance() builds a new one after a
// close and current() gives nullptr.
QPointer<frmMapPro>& openDialog() {
    static QPointer<frmMapPro> dialog;
    return dialog;
}

// A single-precision value as the shortest text that reads back to it, in
// the user's number format (the boxes read numbers in that format).
QString floatText(float value) {
    // The shortest form of a float stays well under 32 characters, so the conversion cannot run
    // out of room. Converting the float itself matters: 45.1 gives "45.1", while its value widened
    // to double would read 45.0999985.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    return text.replace(QLatin1Char('.'), UserDecimalMark());
}

// Without a formatter from the program the latitude is shown as signed decimal degrees.
QString latDms(float lat) {
    const auto& f = neighbours().formatLatDms;
    return f ? f(lat) : FormatSigned(lat, QStringLiteral("0.00000"));
}

QString lonDms(float lon) {
    const auto& f = neighbours().formatLonDms;
    return f ? f(lon) : FormatSigned(lon, QStringLiteral("0.00000"));
}

// Extraction runs once the dialog is gone, from the event loop.
void startExtraction(int columns, int rows) {
    // The sizes are captured by value and the timer is not tied to the dialog, because the dialog
    // may be deleted before the call runs.
    QTimer::singleShot(0, [columns, rows] {
        const ExtractionResult r = ExtractMap(columns, rows);
        if (r.status == ExtractionStatus::Failed) ShowMessage(r.error, MsgStyle::Critical);
    });
}

QLineEdit* numberBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaximumWidth(110);
    return box;
}

} // namespace

// The owner counts only when a dialog is created; an open dialog keeps the parent it has.
frmMapPro* frmMapPro::instance(QWidget* owner) {
    QPointer<frmMapPro>& d = openDialog();
    if (!d) d = new frmMapPro(owner);
    return d;
}

frmMapPro* frmMapPro::current() { return openDialog(); }

frmMapPro::frmMapPro(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmMapPro"));
    // Closing deletes the dialog, so nothing may hold a plain pointer to it across a return to the
    // event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    buildControls();
    load();
    // The boxes hold the numbers the window put in them before any typing:
    // a refused or emptied text goes back to these, never to 0 (a blank
    // typed and deleted in Latitude once moved the preview to the equator).
    ClampTextValue(kMinLon_deg, kMaxLon_deg, Text1);
    ClampTextValue(kMinLat_deg, kMaxLat_deg, Text2);
    ClampTextValue(kMinPixels, kMaxPixels, Text3);
    ClampTextValue(kMinPixels, kMaxPixels, Text4);
    ClampTextValue(kMinSize_km, kMaxSize_km, Text6);
    ClampTextValue(kMinFill_m, kMaxFill_m, Text8);
    // Connected last, so that load() can fill the boxes one after another without handlers writing
    // back to the pending header.
    connectHandlers();
}

void frmMapPro::buildControls() {
    auto* frameCentre = new QGroupBox(QStringLiteral("Centre"), this);
    // Text2 is the latitude and Text1 the longitude. Creating Text2 first also puts it first in
    // the tab order, as in the grid below.
    Text2 = numberBox(frameCentre, "Text2");
    Text1 = numberBox(frameCentre, "Text1");
    Label1 = new QLabel(frameCentre);
    ShowTextInColour(Label1, QColor(0, 128, 0));
    Label2 = new QLabel(frameCentre);
    ShowTextInColour(Label2, QColor(0, 0, 255));
    Command3 = new QPushButton(QStringLiteral("Use cursor position"), frameCentre);
    Command1 = new QPushButton(QStringLiteral("World map"), frameCentre);
    Command2 = new QPushButton(QStringLiteral("Select a city name"), frameCentre);
    Command4 = new QPushButton(QStringLiteral("Enter LAT LON or"), frameCentre);
    Combo2 = new QComboBox(frameCentre);
    auto* centre = new QGridLayout(frameCentre);
    centre->addWidget(new QLabel(QStringLiteral("Latitude")), 0, 0);
    centre->addWidget(new QLabel(QStringLiteral("Longitude")), 0, 1);
    centre->addWidget(Text2, 1, 0);
    centre->addWidget(Text1, 1, 1);
    centre->addWidget(Label1, 2, 0, 1, 2);
    centre->addWidget(Label2, 3, 0, 1, 2);
    centre->addWidget(Command3, 4, 0);
    centre->addWidget(Command1, 4, 1);
    centre->addWidget(Command2, 5, 0);
    centre->addWidget(Command4, 5, 1);
    centre->addWidget(Combo2, 6, 0, 1, 2);

    auto* framePixels = new QGroupBox(QStringLiteral("Size (pixel)"), this);
    Text3 = numberBox(framePixels, "Text3");
    Text4 = numberBox(framePixels, "Text4");
    // The number in this text is fixed and has to be changed together with kLargeMap, which
    // decides when the label shows.
    Label14 = new QLabel(QStringLiteral("WARNING > 2000 !"), framePixels);
    ShowTextInColour(Label14, QColor(255, 0, 0));
    auto* pixels = new QGridLayout(framePixels);
    pixels->addWidget(new QLabel(QStringLiteral("Width(pixels)")), 0, 0);
    pixels->addWidget(new QLabel(QStringLiteral("Height (pixels)")), 0, 1);
    pixels->addWidget(Text3, 1, 0);
    pixels->addWidget(Text4, 1, 1);
    pixels->addWidget(Label14, 2, 0, 1, 2);

    auto* frameKm = new QGroupBox(QStringLiteral("Size (km)"), this);
    Text5 = numberBox(frameKm, "Text5");
    // The width in km follows from the height in km and the pixel ratio, so updatesize writes it
    // and the user cannot.
    Text5->setReadOnly(true);
    Text6 = numberBox(frameKm, "Text6");
    auto* km = new QGridLayout(frameKm);
    km->addWidget(new QLabel(QStringLiteral("Width(km)")), 0, 0);
    km->addWidget(new QLabel(QStringLiteral("Height (km)")), 0, 1);
    km->addWidget(Text5, 1, 0);
    km->addWidget(Text6, 1, 1);

    auto* frameLayers = new QGroupBox(QStringLiteral("Elevation data source"), this);
    auto* layers = new QGridLayout(frameLayers);
    layers->addWidget(new QLabel(QStringLiteral("Drive or path")), 0, 2);
    // Row 0 holds the heading. The highest layer goes to row 1 and layer 0 to row kLayerCount,
    // which leaves the two rows after it for the check box and the fill value.
    for (int i = kLayerCount - 1; i >= 0; --i) {
        const int row = kLayerCount - i;   // the top layer first
        Combo1[i] = new QComboBox(frameLayers);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        for (const char* name : kLayerTypeNames) Combo1[i]->addItem(QLatin1String(name));
        Text7[i] = new QLineEdit(frameLayers);
        Text7[i]->setObjectName(QStringLiteral("Text7_%1").arg(i));
        MarkTextBox(Text7[i]);
        Text7[i]->setMinimumWidth(220);
        Command7[i] = new QPushButton(QStringLiteral("Browse..."), frameLayers);
        const char* side = i == kLayerCount - 1 ? "Top layer" : i == 0 ? "Bottom layer" : "";
        layers->addWidget(new QLabel(QLatin1String(side)), row, 0);
        layers->addWidget(Combo1[i], row, 1);
        layers->addWidget(Text7[i], row, 2);
        layers->addWidget(Command7[i], row, 3);
    }
    Check2 = new QCheckBox(QStringLiteral("Ignore missing files"), frameLayers);
    Text8 = numberBox(frameLayers, "Text8");
    auto* fill = new QHBoxLayout;
    fill->addWidget(new QLabel(QStringLiteral("Initialize matrix with elevation (m)")));
    fill->addWidget(Text8);
    fill->addStretch();
    layers->addWidget(Check2, kLayerCount + 1, 1, 1, 2);
    layers->addLayout(fill, kLayerCount + 2, 1, 1, 3);

    Check1 = new QCheckBox(QStringLiteral("Adjust units elevation"), this);
    Check3 = new QCheckBox(QStringLiteral("Merge pictures"), this);
    Check4 = new QCheckBox(QStringLiteral("Force gray scale"), this);
    Label10 = new QLabel(this);
    Label10->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Label10->setMinimumWidth(150);
    Command5 = new QPushButton(QStringLiteral("Extract"), this);
    // Enter pressed in one of the number boxes triggers this button.
    Command5->setDefault(true);
    Command6 = new QPushButton(QStringLiteral("Cancel"), this);

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(framePixels);
    sizes->addWidget(frameKm);
    auto* options = new QHBoxLayout;
    options->addWidget(Check1);
    options->addWidget(Check3);
    options->addWidget(Check4);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command5);
    buttons->addWidget(Command6);

    auto* left = new QVBoxLayout;
    left->addWidget(frameCentre);
    left->addLayout(sizes);
    left->addWidget(frameLayers);
    left->addLayout(options);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(Label10);
    // Constructing this layout on the dialog installs it; layouts and parentless labels added
    // below it are then owned through the dialog.
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
}

void frmMapPro::load() {
    // Runs before the title, unit list and grid name are filled in, so it meets the built captions
    // and not the user's data.
    TranslateForm(this);
    MapState& s = state();
    if (s.MapFile.isEmpty()) s.MapFile = QStringLiteral("New.map");
    setWindowTitle(QStringLiteral("Properties of ") + FileNameOf(s.MapFile));
    // Copies only the MapHeader part; what PendingMapHeader adds to it keeps its value. Edits left
    // from an earlier, cancelled dialog are overwritten here.
    static_cast<MapHeader&>(s.pendingMapHeader) = s.mapHeader;
    // The pixel size comes from the grid in memory, one pixel for each column and row.
    m_width = s.elevationGrid.columns();
    m_height = s.elevationGrid.rows();
    updatefields();

    const ElevationSources& src = s.elevationSources;
    for (int i = 0; i < kLayerCount; ++i) {
        Text7[i]->setText(src.DRV[i]);
        // A stored type outside the known range is shown as the nearest valid one, since an index
        // outside the list would leave the combo without a selection.
        Combo1[i]->setCurrentIndex(std::clamp<int>(src.DATASOURCE[i], SourceType::None, SourceType::Last));
    }
    Combo2->clear();
    // This prompt takes index 0, so the first unit has index 1; onUnitChosen subtracts the one
    // again.
    Combo2->addItem(QStringLiteral("Select a unit"));
    if (neighbours().units)
        for (const UnitPlace& u : neighbours().units()) Combo2->addItem(u.name.trimmed());
    Combo2->setCurrentIndex(0);
    Check2->setChecked(src.IGNMIS);
    if (neighbours().gridSystemName) Command4->setText(Command4->text() + QLatin1Char(' ') + neighbours().gridSystemName());
    Text8->setText(QString::number(src.mapNoData));
    const std::uint8_t adjust = s.pendingMapHeader.adjust;
    // Unit elevations come from the map only while profiles use the map.
    Check1->setChecked((adjust & AdjustBits::AdjustUnitElevations) && s.SRTMuse == 0);
    Check3->setChecked(adjust & AdjustBits::MergePictures);
    Check4->setChecked(adjust & AdjustBits::ForceGrayScale);

    // Buttons whose service the program lacks are shown but unavailable.
    const MapNeighbours& n = neighbours();
    Command1->setEnabled(bool(n.showWorldMap));
    Command2->setEnabled(bool(n.selectCity));
    Command3->setEnabled(bool(n.cursorPosition));
    Command4->setEnabled(bool(n.enterCoordinates));
}

void frmMapPro::connectHandlers() {
    // The handlers keep this reference after the function has returned, so state() must go on
    // giving the same object for as long as the dialog lives.
    PendingMapHeader& p = state().pendingMapHeader;
    connect(Text1, &QLineEdit::textChanged, this, [this, &p] {
        p.lon = float(ClampTextValue(kMinLon_deg, kMaxLon_deg, Text1));
        updatesize();
    });
    connect(Text2, &QLineEdit::textChanged, this, [this, &p] {
        p.lat = float(ClampTextValue(kMinLat_deg, kMaxLat_deg, Text2));
        updatesize();
    });
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        // Fractions are rounded to whole pixels, halves to the even neighbour in the default
        // rounding mode: 100.5 gives 100 and 101.5 gives 102.
        m_width = int(std::nearbyint(ClampTextValue(kMinPixels, kMaxPixels, Text3)));
        updatesize();
    });
    connect(Text4, &QLineEdit::textChanged, this, [this] {
        m_height = int(std::nearbyint(ClampTextValue(kMinPixels, kMaxPixels, Text4)));
        updatesize();
    });
    connect(Text6, &QLineEdit::textChanged, this, [this, &p] {
        p.size = float(ClampTextValue(kMinSize_km, kMaxSize_km, Text6));
        updatesize();
    });
    // The fill value goes straight into the shared sources, not the pending header. It changes
    // nothing in the preview, so updatesize is not called.
    connect(Text8, &QLineEdit::textChanged, this, [this] {
        state().elevationSources.mapNoData = std::int16_t(std::nearbyint(ClampTextValue(kMinFill_m, kMaxFill_m, Text8)));
    });
    Text6->installEventFilter(this);
    Text8->installEventFilter(this);

    // activated comes only from a choice by the user. Setting the index in code, as centreChanged
    // does, does not call onUnitChosen.
    connect(Combo2, &QComboBox::activated, this, &frmMapPro::onUnitChosen);
    connect(Command3, &QPushButton::clicked, this, &frmMapPro::onCursorPosition);
    connect(Command1, &QPushButton::clicked, this, [] {
        if (neighbours().showWorldMap) neighbours().showWorldMap();
    });
    connect(Command2, &QPushButton::clicked, this, &frmMapPro::onSelectCity);
    connect(Command4, &QPushButton::clicked, this, &frmMapPro::onEnterCoordinates);
    for (int i = 0; i < kLayerCount; ++i)
        connect(Command7[i], &QPushButton::clicked, this, [this, i] { onBrowse(i); });
    connect(Command5, &QPushButton::clicked, this, &frmMapPro::onExtract);
    connect(Command6, &QPushButton::clicked, this, &frmMapPro::onCancel);
}

bool frmMapPro::eventFilter(QObject* watched, QEvent* event) {
    // Shift + click on the size or fill box opens the unit conversion tool.
    if (event->type() == QEvent::MouseButtonRelease &&
        (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier)) {
        if (watched == Text6) ShowConversionTool(Text6, kConversionDistance);
        if (watched == Text8) ShowConversionTool(Text8, kConversionHeight);
    }
    // The release is not swallowed, so the box still handles the click in its usual way.
    return QDialog::eventFilter(watched, event);
}

void frmMapPro::updatefields() {
    const PendingMapHeader& p = state().pendingMapHeader;
    const float lon = p.lon, lat = p.lat, size = p.size;
    const int width = m_width, height = m_height;
    // Each write fires the box's handler, which reads the pending values
    // back: take them all before the first write.
    SetTextSelectAll(floatText(lon), Text1);
    SetTextSelectAll(floatText(lat), Text2);
    SetTextSelectAll(width, Text3);
    SetTextSelectAll(height, Text4);
    // The box shows two decimals, and when its text changes the connected handler stores what is
    // shown: a pending 12.346 becomes 12.35. During load() no handler is connected and the full
    // value stays.
    Text6->setText(FormatNumber(size, QStringLiteral("0.00")));
    // Needed even with the handlers connected: a box whose text stays the same sends no signal,
    // and during load() none of them does.
    updatesize();
}

void frmMapPro::updatesize() {
    PendingMapHeader& p = state().pendingMapHeader;
    const double width = m_width, height = m_height;
    // Pixels are square, so the width scales with the ratio: 100 km high at 800 by 400 pixels
    // gives 200.00 km.
    Text5->setText(FormatSigned(p.size * width / height, QStringLiteral("0.00")));
    // The limit itself is still allowed: 2000 shows no warning, 2001 does.
    Label14->setVisible(width > kLargeMap || height > kLargeMap || p.size > kLargeMap);
    const MapNeighbours& n = neighbours();
    Label1->setText(n.formatLatLonTenths ? n.formatLatLonTenths(p.lat, p.lon)
                                         : latDms(p.lat) + QLatin1Char(' ') + lonDms(p.lon));
    Label2->setText(n.formatGridRef ? n.formatGridRef(p.lon, p.lat) : QString());

    // The preview spans width / height cells (the map itself spans one
    // interval less each way, so it comes out slightly wider).
    if (p.size < kMinMapSize_km) p.size = kMinMapSize_km;
    // Kilometres over the earth's radius give radians, then degrees.
    const double dLat_deg = double(p.size) / kMapEarthRadius_km / kRadPerDeg;
    // Meridians draw closer by the cosine of the latitude, so the same distance takes more degrees
    // of longitude. At latitude 60 the cosine is 0.5: a map twice as wide as high spans 2 / 0.5 =
    // 4 times dLat_deg.
    double dLon_deg = dLat_deg / height * width / std::cos(double(p.lat) * kRadPerDeg);
    // A height of 0 makes the quotient infinite, or not a number when the width is 0 too; the
    // corners then fall on the centre's longitude.
    if (!std::isfinite(dLon_deg)) dLon_deg = 0;
    MapCorners& c = p.corners;
    // Corners run clockwise from the top left: 1 top left, 2 top right, 3 bottom right, 4 bottom
    // left. Each pair sharing an edge gets one value, so the edges follow parallels and meridians.
    c.lat3 = c.lat4 = float(p.lat - dLat_deg / 2);
    c.lat1 = c.lat2 = float(p.lat + dLat_deg / 2);
    c.lon1 = c.lon4 = float(p.lon - dLon_deg / 2);
    c.lon2 = c.lon3 = float(p.lon + dLon_deg / 2);

    // Empty strings become blank lines between the groups. For 100 km over 400 rows the resolution
    // reads 250.0 m/pixel; the arcsecond line turns the same step into degrees and multiplies by
    // 3600.
    const QStringList lines = {
        QStringLiteral("Top Left"), latDms(c.lat1), lonDms(c.lon1), QString(),
        QStringLiteral("Top Right"), latDms(c.lat2), lonDms(c.lon2), QString(),
        QStringLiteral("Bottom Left"), latDms(c.lat4), lonDms(c.lon4), QString(),
        QStringLiteral("Bottom Right"), latDms(c.lat3), lonDms(c.lon3), QString(),
        QStringLiteral("Resolution"),
        FormatNumber(p.size / height * 1000, QStringLiteral("0.0")) + QStringLiteral(" m/pixel"),
        FormatNumber(p.size / height / kMapEarthRadius_km / kRadPerDeg * 3600, QStringLiteral("0.00")) +
            QStringLiteral(" arcsecond")};
    Label10->setText(lines.join(QLatin1Char('\n')));
}

// For centres that did not come from the unit list: the combo returns to its prompt so that it
// does not name a unit the map is no longer centred on.
void frmMapPro::centreChanged() {
    updatefields();
    Combo2->setCurrentIndex(0);
}

void frmMapPro::onUnitChosen(int index) {
    if (index < 1 || !neighbours().units) return;
    // The list is fetched again and may differ from the one load() put in the combo, hence the
    // bound check that follows. Index 3 takes units[2].
    const std::vector<UnitPlace> units = neighbours().units();
    if (index > int(units.size())) return;
    PendingMapHeader& p = state().pendingMapHeader;
    p.lon = units[std::size_t(index - 1)].lon_deg;
    p.lat = units[std::size_t(index - 1)].lat_deg;
    // Calls updatefields and not centreChanged, so the chosen unit's name stays visible in the
    // combo.
    updatefields();
}

void frmMapPro::onCursorPosition() {
    // Local copies leave the pending centre untouched when the cursor has no position to give.
    float lon = 0, lat = 0;
    if (!neighbours().cursorPosition || !neighbours().cursorPosition(lon, lat)) return;
    state().pendingMapHeader.lon = lon;
    state().pendingMapHeader.lat = lat;
    centreChanged();
}

void frmMapPro::onSelectCity() {
    // The picker reads its list and waits for the user in loops of its own:
    // this window is not closed under them, and the place picked is taken
    // before a close held meanwhile (core/LoopGate.h).
    const OwnedLoop running(this);
    if (!neighbours().selectCity || RefusedWhileBusy()) return;
    // The call returns no result. centreChanged then shows whatever centre the pending header
    // holds, which is the old one if nothing was picked.
    neighbours().selectCity(this);
    centreChanged();
}

void frmMapPro::onEnterCoordinates() {
    // Holds off a close during the call, as in onSelectCity.
    const OwnedLoop running(this);
    if (!neighbours().enterCoordinates) return;
    neighbours().enterCoordinates(this);
    centreChanged();
}

void frmMapPro::onBrowse(int layer) {
    const OwnedLoop running(this);
    const QString folder = BrowseForFolder(
        this, QStringLiteral("Enter the path toward directory ") + Combo1[layer]->currentText(), 0, Text7[layer]->text());
    // An empty answer keeps the path already in the box.
    if (!folder.isEmpty()) Text7[layer]->setText(folder);
}

void frmMapPro::onExtract() {
    bool anyLayer = false;
    for (QComboBox* type : Combo1) anyLayer = anyLayer || type->currentIndex() > SourceType::None;
    // With every layer set to None the dialog stays open and nothing is stored or started.
    if (!anyLayer) return;

    MapState& s = state();
    // The byte is built anew from the three check boxes, so a bit set earlier does not survive an
    // unticked box.
    s.pendingMapHeader.adjust = std::uint8_t((Check1->isChecked() ? AdjustBits::AdjustUnitElevations : 0) |
                                             (Check3->isChecked() ? AdjustBits::MergePictures : 0) |
                                             (Check4->isChecked() ? AdjustBits::ForceGrayScale : 0));
    ElevationSources& src = s.elevationSources;
    src.IGNMIS = Check2->isChecked();
    for (int i = 0; i < kLayerCount; ++i) {
        src.DRV[i] = Text7[i]->text().trimmed();   // letter case kept: folders depend on it
        src.DATASOURCE[i] = std::int16_t(Combo1[i]->currentIndex());
    }
    // Must follow the loop above, which puts the dialog's layers into the sources being written.
    WriteElevationSources();
    // Only queues the work, so the dialog can close first; the sizes are handed over while this
    // object still exists.
    startExtraction(m_width, m_height);
    close();
}

// Layer types, paths and check boxes were never copied, so they are dropped. Numbers typed are
// already in the shared state; the next dialog's load() refills the header part from mapHeader.
void frmMapPro::onCancel() {
    close();
}

// Writes only the boxes. Their handlers limit the values, store them in the pending header and
// refresh the preview, just as for typing.
void frmMapPro::takeCentre(float lon_deg, float lat_deg) {
    SetTextSelectAll(floatText(lon_deg), Text1);
    SetTextSelectAll(floatText(lat_deg), Text2);
}

void frmMapPro::showHistoryEntry(int index) {
    const MapHistory& h = state().mapHistory;
    // Entries are counted from 1, so index 1 reads entries[0]; an index outside the history
    // changes nothing.
    if (index < 1 || index > h.count()) return;
    // The values come from the history and not from the pending header, so the handlers fired by
    // each write below cannot alter the ones still to be written.
    const MapHistoryEntry& e = h.entries[std::size_t(index - 1)];
    setWindowTitle(QStringLiteral("Map#%1 %2 properties").arg(ArgText(index), ArgText(FileNameOf(e.fileName))));
    SetTextSelectAll(floatText(e.lon), Text1);
    SetTextSelectAll(floatText(e.lat), Text2);
    SetTextSelectAll(e.width, Text3);
    SetTextSelectAll(e.height, Text4);
    SetTextSelectAll(FormatNumber(e.size, QStringLiteral("0.00")), Text6);
}

void ShowMapProperties(QWidget* mainWindow) {
    frmMapPro* d = frmMapPro::instance(mainWindow);
    d->show();
    d->raise();
    d->activateWindow();
}

void ConnectMapHistoryToDialog(QWidget* mainWindow) {
    // The main window is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(&MapNotifier::instance(), &MapNotifier::historyEntrySelected, mainWindow, [mainWindow](int index) {
        frmMapPro* d = frmMapPro::instance(mainWindow);
        // Comes after instance(), whose load() fills a new dialog from the current map; the
        // entry's numbers then replace those.
        d->showHistoryEntry(index);
        d->show();
        d->raise();
    });
}

void CloseMapProperties() {
    // Uses current(), so no dialog is created just to be closed. One of the handlers holding an
    // OwnedLoop may still be running, which is why close() is not called directly.
    if (frmMapPro* d = frmMapPro::current()) CloseWindowWhenFree(d);
}

} // namespace terrain
