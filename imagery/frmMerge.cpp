/*
 * Lets the user choose what to merge over a picture window and how, then starts the routine for
 * the chosen source. The constructor builds one option page per source, in source order, then
 * loads the saved settings and selects a source through chooseSource. From then on m_source
 * decides whose contrast and brightness the two sliders change, while each source's option sits in
 * the table behind MergeOptions, which outlives the dialog. draw copies the widgets' values,
 * closes the dialog and only then runs the merge; saveSettings runs at the closing, whether by
 * Draw or Cancel.
 */
#include "imagery/frmMerge.h"

#include "core/CommonDialogs.h"
#include "core/PathText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "imagery/LandCoverPicture.h"
#include "imagery/MapImagePictures.h"
#include "imagery/MapImageRequests.h"
#include "imagery/LandsatWms.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureVariables.h"
#include "pictures/PictureWindows.h"
#include "imagery/TerraServerTiles.h"
#include "imagery/RasterMapImport.h"
#include "imagery/TileMosaic.h"
#include "imagery/ToporamaSheets.h"
#include "pictures/WarpPicture.h"
#include "pictures/frmPic.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace imagery {

namespace {

constexpr int kContrastSteps = 10;     // HScroll1 = contrast x 10, 0..100
constexpr int kBrightnessSteps = 20;   // HScroll2 = brightness x 20, 0..50

// The position in this list is the source number. It also serves as the button id, the page index
// in Frame3 and the hundreds of a saved choice, so the order must follow MergeSource.
const char* const kSourceCaptions[MergeSource::Count] = {
    "Another picture", "Internet LANDSAT - World", "Internet Terraserver - USA", "Internet Tiger - USA",
    "Internet Toporama - Canada", "Land Cover", "ADRG - CADRG", "Internet MapPoint", "Internet VirtualEarth",
    "Internet MapQuest", "Internet GoogleMap", "Internet OpenStreetMap", "Internet YahooMap"};

// Sources whose routines exist in this program; the others stay greyed.
bool sourceBuilt(int source) {
    using namespace MergeSource;
    // A source not listed here still gets its radio button, but disabled, so a new source must be
    // added here before it can be chosen.
    return source == AnotherPicture || source == Landsat || source == Terraserver || source == Toporama ||
           source == LandCover || source == Adrg || source == VirtualEarth || source == GoogleMap ||
           source == OpenStreetMap || source == YahooMap || source == Tiger || source == MapPoint || source == MapQuest;
}

// Map_Link.txt entry that offers a source; 0 for sources always offered.
int mapLinkEntry(int source) {
    using namespace MergeSource;
    // The result is an index into MapLinkHosts. The constructor hides a source whose entry there
    // is empty, and tests for 0 first so that sources without an entry stay visible.
    switch (source) {
    case MapPoint: return 1;
    case VirtualEarth: return 2;
    case MapQuest: return 3;
    case GoogleMap: return 4;
    case YahooMap: return 5;
    default: return 0;
    }
}

// Gives the fixed-width number in the setting names, such as "MergeCon 03" for source 3. Another
// width would no longer find the values already saved.
QString twoDigits(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

} // namespace

// One option per source, all zero at program start. Being static, the table keeps the choices from
// one dialog to the next; Terraserver packs two choices into its number, the theme in the tens and
// the resolution in the units.
std::array<std::int16_t, MergeSource::Count>& MergeOptions() {
    static std::array<std::int16_t, MergeSource::Count> options{};
    return options;
}

// Pages must be added in ascending source order, because chooseSource shows a page by using the
// source number as its index in Frame3. Each button's id is 100 * source + option, so
// Terraserver's "Topo Map" is 220; chooseOption takes the two parts apart again.
void frmMerge::addOptionPage(int source, const QString& title, const std::vector<std::pair<int, QString>>& options,
                             QScrollBar* zoom, const QString& licence) {
    auto* page = new QGroupBox(title);
    auto* layout = new QVBoxLayout(page);
    for (const auto& [option, caption] : options) {
        auto* button = new QRadioButton(caption, page);
        const int id = 100 * source + option;
        button->setProperty("mergeOption", id);
        // clicked fires for the user's action but not for setChecked, so chooseSource can tick a
        // button without chooseOption writing to the table.
        connect(button, &QRadioButton::clicked, this, [this, id] { chooseOption(id); });
        optionButtons.push_back(button);
        layout->addWidget(button);
    }
    if (zoom) {
        auto* label = new QLabel(page);
        QObject::connect(zoom, &QScrollBar::valueChanged, label,
                         [label](int v) { label->setText(QStringLiteral("Zoom = %1").arg(v)); });
        layout->addWidget(zoom);
        layout->addWidget(label);
    }
    layout->addWidget(new QLabel(licence, page));
    layout->addStretch();
    Frame3->insertWidget(source, page);
}

// The order matters: pages come first, then the signal connections, then the saved values.
// chooseSource needs all three, since it shows a page, reads m_contrast and m_brightness, and
// relies on the slider signals to fill the captions.
frmMerge::frmMerge(frmPic* target, QWidget* parent) : QDialog(parent), m_target(target) {
    setWindowTitle(QStringLiteral("Merge pictures over ") + (target ? target->windowTitle() : QString()));
    auto* top = new QHBoxLayout(this);
    auto* frame1 = new QGroupBox(QStringLiteral("Source"));
    auto* frame1Layout = new QVBoxLayout(frame1);
    sourceGroup = new QButtonGroup(this);
    const ImagerySettings& imagery = programSettings().imagery;
    for (int s = 0; s < MergeSource::Count; ++s) {
        sources[s] = new QRadioButton(QString::fromLatin1(kSourceCaptions[s]), frame1);
        sources[s]->setEnabled(sourceBuilt(s));
        const int entry = mapLinkEntry(s);
        sources[s]->setVisible(entry == 0 || !imagery.MapLinkHosts[entry].isEmpty());
        sourceGroup->addButton(sources[s], s);
        frame1Layout->addWidget(sources[s]);
    }
    top->addWidget(frame1);

    auto* middle = new QVBoxLayout;
    Frame3 = new QStackedWidget;
    // Zoom bars exist before their pages so the fitting zoom can be set.
    HScroll3 = new QScrollBar(Qt::Horizontal);
    // Each tile service has a zoom bar of its own with its own highest level; the fitting zoom
    // found at the end of the constructor is cut to that limit.
    HScroll3->setRange(2, 20);
    HScroll4 = new QScrollBar(Qt::Horizontal);
    HScroll4->setRange(2, 18);
    HScroll5 = new QScrollBar(Qt::Horizontal);
    HScroll5->setRange(2, 17);
    HScroll6 = new QScrollBar(Qt::Horizontal);
    HScroll6->setRange(2, 17);

    const QString publicDomain = QStringLiteral("Public domain"), personal = QStringLiteral("Personnal use");
    {   // 0: another picture
        auto* page = new QGroupBox(QStringLiteral("Source picture"));
        auto* layout = new QVBoxLayout(page);
        Combo1 = new QComboBox(page);
        layout->addWidget(Combo1);
        layout->addStretch();
        Frame3->addWidget(page);
    }
    addOptionPage(1, QStringLiteral("LANDSAT (NASA)"), {}, nullptr, publicDomain);
    // Themes are multiples of ten, which leaves the units digit free for the resolution buttons
    // below.
    addOptionPage(2, QStringLiteral("Terraserver"),
                  {{0, "Aerial color photo"}, {10, "Aerial photo B and W"}, {20, "Topo Map"}}, nullptr, publicDomain);
    {   // Terraserver's resolutions, kept beside its theme in the source's option
        // The separate group box also keeps the radio buttons apart: buttons with the same parent
        // exclude one another, so a resolution in this box does not untick the theme.
        auto* frame4 = new QGroupBox(QStringLiteral("Resolution"));
        auto* grid = new QGridLayout(frame4);
        const char* captions[6] = {"1m", "2m", "4m", "8m", "16m", "32m"};
        for (int i = 0; i < 6; ++i) {
            Option1[std::size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), frame4);
            grid->addWidget(Option1[std::size_t(i)], i / 3, i % 3);
            connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [i] {
                std::int16_t& option = MergeOptions()[MergeSource::Terraserver];
                // Integer division drops the old units and keeps the theme. With the topo map (20)
                // chosen, "8m" has i = 3 and stores 23.
                option = std::int16_t(option / 10 * 10 + i);
            });
        }
        auto* layout = static_cast<QVBoxLayout*>(Frame3->widget(MergeSource::Terraserver)->layout());
        // Index 3 puts the box after the three theme buttons and before the licence line; it must
        // change if a theme is added.
        layout->insertWidget(3, frame4);
    }
    addOptionPage(3, QStringLiteral("Tiger Map"), {}, nullptr, publicDomain);
    addOptionPage(4, QStringLiteral("Toporama"),
                  {{0, "Orthoimage"}, {1, "BNDT 50K"}, {2, "BNDT 250K"}, {3, "V2 - Orthoimage"}, {4, "V2 - BNDT"}},
                  nullptr, publicDomain);
    Check3 = new QCheckBox(QStringLiteral("Index"));
    Check3->setChecked(programSettings().imagery.ToporamaGrid != 0);
    // The box sits after the first three options because it concerns only them: draw sends options
    // 0 to 2 to DownloadToporama, which reads ToporamaGrid.
    static_cast<QVBoxLayout*>(Frame3->widget(MergeSource::Toporama)->layout())->insertWidget(3, Check3);
    {   // 5: land cover
        auto* page = new QGroupBox(QStringLiteral("Land Cover"));
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(FileNameOf(programSettings().landCover.LandCoverFile), page));
        Check1 = new QCheckBox(QStringLiteral("Draw legend"), page);
        layout->addWidget(Check1);
        auto* frame5 = new QGroupBox(QStringLiteral("Legend position"), page);
        auto* grid = new QGridLayout(frame5);
        legendGroup = new QButtonGroup(this);
        const int cells[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};   // upper left, upper right, lower right, lower left
        // Corners are numbered from 1, clockwise from the upper left, because 0 in the
        // LandCoverLegend setting means no legend.
        for (int c = 1; c <= 4; ++c) {
            auto* b = new QRadioButton(frame5);
            legendGroup->addButton(b, c);
            grid->addWidget(b, cells[c - 1][0], cells[c - 1][1]);
        }
        frame5->setVisible(false);
        // toggled also fires when the saved setting ticks the box further down, so the position
        // frame appears then too.
        connect(Check1, &QCheckBox::toggled, frame5, &QWidget::setVisible);
        layout->addWidget(frame5);
        layout->addWidget(new QLabel(publicDomain, page));
        layout->addStretch();
        Frame3->addWidget(page);
    }
    {   // 6: ADRG and CADRG raster maps in a folder
        auto* page = new QGroupBox(QStringLiteral("ARC Digitized Raster Graphics"));
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("ADRG drive/path"), page));
        auto* row = new QHBoxLayout;
        Text6 = new QLineEdit(page);
        MarkTextBox(Text6);
        Command2 = new QPushButton(QStringLiteral("Browse..."), page);
        row->addWidget(Text6);
        row->addWidget(Command2);
        layout->addLayout(row);
        Check2 = new QCheckBox(QStringLiteral("Compressed (CADRG)"), page);
        layout->addWidget(Check2);
        layout->addWidget(new QLabel(QStringLiteral("Military standard"), page));
        layout->addStretch();
        Frame3->addWidget(page);
        connect(Command2, &QPushButton::clicked, this, [this] {
            const QString folder =
                BrowseForFolder(this, QStringLiteral("Enter path toward ADRG directory"), 0, Text6->text());
            // An empty answer leaves the path already typed as it is.
            if (!folder.isEmpty()) Text6->setText(folder);
        });
    }
    addOptionPage(7, QStringLiteral("MapPoint"),
                  {{0, "North America"}, {1, "Europe"}, {2, "Brazil"}, {3, "Asia and Pacific"}, {4, "The World"},
                   {5, "Other"}},
                  nullptr, personal);
    {   // the region code of "Other"
        Text1 = new QLineEdit(ReadSetting(QStringLiteral("MapPointSrc"), QString()));
        Text1->setMaxLength(3);
        MarkTextBox(Text1);   // a region code
        auto* layout = static_cast<QVBoxLayout*>(Frame3->widget(MergeSource::MapPoint)->layout());
        // Index 6 places the code field right after the six region buttons, under "Other".
        layout->insertWidget(6, Text1);
    }
    addOptionPage(8, QStringLiteral("Virtual Earth"), {{1, "Roads"}, {2, "Hybrid"}, {3, "Aerial photos"}}, HScroll3,
                  personal);
    addOptionPage(9, QStringLiteral("MapQuest"), {}, nullptr, personal);
    addOptionPage(10, QStringLiteral("GoogleMap"), {{1, "Roads"}, {2, "Aerial photos"}}, HScroll4, personal);
    addOptionPage(11, QStringLiteral("OpenStreetMap"), {}, HScroll5, publicDomain);
    addOptionPage(12, QStringLiteral("YahooMap"), {{1, "Roads"}, {2, "Aerial photos"}}, HScroll6, personal);
    middle->addWidget(Frame3);

    auto* frame2 = new QGroupBox(QStringLiteral("Operation "));
    auto* opLayout = new QGridLayout(frame2);
    modeGroup = new QButtonGroup(this);
    const char* modes[4] = {"Copy", "Add", "Multiply", "Bitwise"};
    // The ids are the merge mode numbers handed to the drawing routines: 0 Copy, 1 Add, 2
    // Multiply, 3 Bitwise.
    for (int m = 0; m < 4; ++m) {
        auto* b = new QRadioButton(QString::fromLatin1(modes[m]), frame2);
        modeGroup->addButton(b, m);
        opLayout->addWidget(b, m / 2, m % 2);
    }
    HScroll1 = new QScrollBar(Qt::Horizontal, frame2);
    HScroll1->setRange(0, 100);
    HScroll2 = new QScrollBar(Qt::Horizontal, frame2);
    HScroll2->setRange(0, 50);
    Label9 = new QLabel(frame2);
    Label13 = new QLabel(frame2);
    opLayout->addWidget(HScroll1, 2, 0);
    opLayout->addWidget(Label9, 2, 1);
    opLayout->addWidget(HScroll2, 3, 0);
    opLayout->addWidget(Label13, 3, 1);
    auto* reset = new QPushButton(QStringLiteral("Reset"), frame2);
    opLayout->addWidget(reset, 4, 0);
    middle->addWidget(frame2);

    auto* buttons = new QDialogButtonBox;
    QPushButton* apply = buttons->addButton(QStringLiteral("Draw"), QDialogButtonBox::AcceptRole);
    apply->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    middle->addWidget(buttons);
    top->addLayout(middle);

    // The value goes to the current source's own entry, so each source keeps its contrast while
    // the user switches between them. Position 15 stores 1.5.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        m_contrast[m_source] = float(v) / kContrastSteps;
        Label9->setText(QStringLiteral("Contrast=") + QString::number(m_contrast[m_source]));
    });
    connect(HScroll2, &QScrollBar::valueChanged, this, [this](int v) {
        m_brightness[m_source] = float(v) / kBrightnessSteps;
        Label13->setText(QStringLiteral("Brightness=") + QString::number(m_brightness[m_source]));
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        modeGroup->button(0)->setChecked(true);
        // The step constants double as the neutral positions: 10 / 10 and 20 / 20 both give 1.0.
        HScroll1->setValue(kContrastSteps);
        HScroll2->setValue(kBrightnessSteps);
    });
    connect(sourceGroup, &QButtonGroup::idClicked, this, &frmMerge::chooseSource);
    // The Draw button calls draw and not accept; draw closes the dialog itself once it has read
    // the widgets.
    connect(buttons, &QDialogButtonBox::accepted, this, &frmMerge::draw);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // finished is emitted after Cancel as well, so slider positions, mode and the Index box are
    // kept even when nothing is drawn.
    connect(this, &QDialog::finished, this, [this] { saveSettings(); });

    // Load: the saved settings; the picture lists and the fitting zoom.
    for (int s = 0; s < MergeSource::Count; ++s) {
        // The limits follow from the slider ranges: contrast up to 100 / 10 = 10 and brightness up
        // to 50 / 20 = 2.5, with 1.0 for a source that has no saved value.
        m_contrast[s] = float(ReadSettingDouble(QStringLiteral("MergeCon ") + twoDigits(s), 1.0, 0, 100.0 / kContrastSteps));
        m_brightness[s] =
            float(ReadSettingDouble(QStringLiteral("MergeBri ") + twoDigits(s), 1.0, 0, 50.0 / kBrightnessSteps));
    }
    // Paths on this system are letter-case exact: the folder is shown as saved.
    Text6->setText(programSettings().imagery.AdrgDrive);
    Text6->selectAll();
    Check2->setChecked(ReadSettingInt(QStringLiteral("CADRG"), 0) == 1);
    const int legend = ReadSettingInt(QStringLiteral("LandCoverLegend"), 0);
    // Any number outside 1 to 4 leaves the legend off and its position frame hidden.
    if (legend > 0 && legend <= 4) {
        Check1->setChecked(true);
        legendGroup->button(legend)->setChecked(true);
    }
    // Only a north-up or calibrated target gets its picture list, mode and source loaded;
    // OpenMergeDialog lets no other kind through.
    if (target && target->Pictype > PicType::Uncalibrated && target->Pictype <= PicType::Calibrated) {
        for (frmPic* w : pictures::PictureWindows())
            if (w != target && (w->Pictype == PicType::NorthUpMap || w->Pictype == PicType::Calibrated)) {
                // m_pictures and Combo1 are filled in step, because draw uses the combo's index to
                // find the window.
                m_pictures.push_back(w);
                Combo1->addItem(FileNameOf(w->filename));
            }
        // findText answers -1 when the last picture used is not in the list, and the first entry
        // is then chosen.
        const int last = Combo1->findText(ReadSetting(QStringLiteral("LastMerge"), QString()));
        Combo1->setCurrentIndex(std::max(0, last));
        const int mode = std::clamp(ReadSettingInt(QStringLiteral("MergeMode"), 0), 0, 3);
        modeGroup->button(mode)->setChecked(true);
        // The setting has the form 100 * source + option that draw writes, so the default "500"
        // stands for source 5, Land Cover.
        const int source = MergeSourceFromSetting(ReadSetting(QStringLiteral("MergeSource"), QStringLiteral("500")));
        sources[source]->setChecked(true);
        // Called directly because setChecked does not raise idClicked, the signal that calls it
        // when the user picks a source.
        chooseSource(source);
    }
    if (target) {
        // The zoom is worked out from the picture each time the dialog opens and is not among the
        // saved settings.
        const int z = FittingTileZoom(GeoRefOf(*target));
        HScroll3->setValue(z);
        HScroll4->setValue(std::min(HScroll4->maximum(), z));
        HScroll5->setValue(std::min(HScroll5->maximum(), z));
        HScroll6->setValue(std::min(HScroll6->maximum(), z));
    }
}

void frmMerge::chooseSource(int source) {
    // Must be set before the sliders move: their signals write to m_contrast[m_source] and
    // m_brightness[m_source], and would otherwise overwrite the values of the source being left.
    m_source = source;
    Frame3->setCurrentIndex(source);
    // Rounding to a whole step can alter a saved value: 1.25 gives 12.5, becomes step 13, and the
    // slider's signal then stores 1.3.
    HScroll1->setValue(std::clamp(int(std::lround(m_contrast[source] * kContrastSteps)), 0, 100));
    HScroll2->setValue(std::clamp(int(std::lround(m_brightness[source] * kBrightnessSteps)), 0, 50));
    std::int16_t& option = MergeOptions()[source];
    // The normalised option is written back through the reference, so draw later uses the same
    // number the buttons show.
    option = NormaliseMergeOption(source, option);
    Text1->setVisible(MergeOptions()[MergeSource::MapPoint] == 5);
    // Terraserver: the theme button (tens) and the resolution (units).
    const int shown = source == MergeSource::Terraserver ? option / 10 * 10 : option;
    for (QRadioButton* b : optionButtons)
        if (b->property("mergeOption").toInt() == 100 * source + shown) b->setChecked(true);
    // The units digit can run to 9 but there are six resolution buttons, hence the bound.
    if (source == MergeSource::Terraserver && option % 10 < int(Option1.size()))
        Option1[std::size_t(option % 10)]->setChecked(true);
}

void frmMerge::chooseOption(int id) {
    // The id splits into source (hundreds) and option (the rest). Id 220 with 13 stored gives 20 +
    // 3 = 23 for Terraserver, while id 803 simply stores 3 for Virtual Earth.
    std::int16_t& option = MergeOptions()[id / 100];
    // Terraserver's theme buttons change the theme and keep the resolution.
    option = std::int16_t(id / 100 == MergeSource::Terraserver ? id % 100 + option % 10 : id % 100);
    Text1->setVisible(MergeOptions()[MergeSource::MapPoint] == 5);
}

// Keeps what should last however the dialog was closed. The chosen source, the legend, the CADRG
// box and the region code are written by draw alone, so Cancel leaves them unchanged.
void frmMerge::saveSettings() {
    if (QAbstractButton* mode = modeGroup->checkedButton())
        WriteSettingInt(QStringLiteral("MergeMode"), modeGroup->id(mode));
    for (int s = 0; s < MergeSource::Count; ++s) {
        WriteSetting(QStringLiteral("MergeCon ") + twoDigits(s), QString::number(m_contrast[s]));
        WriteSetting(QStringLiteral("MergeBri ") + twoDigits(s), QString::number(m_brightness[s]));
    }
    WriteSetting(QStringLiteral("LastMerge"), Combo1->currentText());
    // accept in draw emits finished before it returns, so this value is already in place when
    // DownloadToporama reads it.
    programSettings().imagery.ToporamaGrid = Check3->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("ToporamaGrid"), programSettings().imagery.ToporamaGrid);
}

// Everything the merge needs is read into locals or program settings before the dialog closes. The
// chosen routine then runs from here, with the dialog already hidden.
void frmMerge::draw() {
    const int source = m_source;
    const int option = MergeOptions()[source];
    WriteSettingInt(QStringLiteral("MergeSource"), 100 * source + option);
    // The legend counts only when the box is ticked and a corner is chosen; otherwise 0 is saved
    // and passed on.
    const int legend = Check1->isChecked() && legendGroup->checkedButton() ? legendGroup->checkedId() : 0;
    WriteSettingInt(QStringLiteral("LandCoverLegend"), legend);
    const bool cadrg = Check2->isChecked();
    WriteSettingInt(QStringLiteral("CADRG"), cadrg ? 1 : 0);
    ImagerySettings& imagery = programSettings().imagery;
    imagery.AdrgDrive = Text6->text().trimmed();
    // Contrast and brightness reach the merge through the program settings and not as arguments;
    // DownloadToporama, for one, copies them from there when it starts.
    imagery.MergeContrast = float(HScroll1->value()) / kContrastSteps;
    imagery.MergeBrightness = float(HScroll2->value()) / kBrightnessSteps;
    // Sources without a zoom bar of their own fall back to HScroll3, which holds the fitting zoom
    // unless the user moved it. The value is used only by the tile branch at the end.
    const int zoom = source == MergeSource::GoogleMap       ? HScroll4->value()
                     : source == MergeSource::OpenStreetMap ? HScroll5->value()
                     : source == MergeSource::YahooMap      ? HScroll6->value()
                                                            : HScroll3->value();
    // checkedId is -1 when no mode is ticked, which becomes 0, Copy.
    const std::int16_t mode = std::int16_t(std::max(0, modeGroup->checkedId()));
    // The "Other" code is kept as it was sent: three letters, upper case.
    const QString otherRegion = MapPointRegionCode(5, Text1->text());
    WriteSetting(QStringLiteral("MapPointSrc"), otherRegion);
    const QString region = MapPointRegionCode(option, otherRegion);
    // Both windows are held by QPointer, which turns null if a window is destroyed while events
    // are handled below; each is tested before use.
    QPointer<frmPic> target = m_target;
    QPointer<frmPic> picture =
        Combo1->currentIndex() >= 0 && Combo1->currentIndex() < int(m_pictures.size()) ? m_pictures[std::size_t(Combo1->currentIndex())] : nullptr;
    accept();
    LetWindowsCatchUp();
    if (!target) return;
    if (source == MergeSource::AnotherPicture) {
        if (picture) pictures::WarpPictureInto(picture, target, mode, true);
    } else if (source == MergeSource::MapPoint) {
        DownloadMapPointPicture(mode, target, region);
    } else if (source == MergeSource::MapQuest) {
        DownloadMapQuestPicture(mode, target);
    } else if (source == MergeSource::Tiger) {
        DownloadTigerPicture(mode, target);
    } else if (source == MergeSource::LandCover) {
        DrawLandCoverPicture(mode, target, std::int16_t(legend));
    } else if (source == MergeSource::Landsat) {
        DownloadLandsatWms(mode, target);
    } else if (source == MergeSource::Terraserver) {
        DownloadTerraServerTiles(mode, target, std::int16_t(std::clamp(option, 0, 99)));
    } else if (source == MergeSource::Toporama && option <= 2) {
        // The page's order is the reverse of NtsKind: option 0, the orthoimage, becomes kind 2,
        // option 1 stays 1, and option 2, the 250K map, becomes 0. The V2 options 3 and 4 pass on
        // to the tile test at the end.
        DownloadToporama(mode, std::int16_t(2 - option), target);
    } else if (source == MergeSource::Adrg) {
        if (cadrg) MergeCadrgFrames(mode, target);
        else ImportAdrgPicture(mode, target);
    } else if (const std::int16_t type = MergeTileType(source, option); type > 0) {
        // Reached only with a tile type above 0; a source and option without one draw nothing.
        DownloadTileMosaic(mode, type, target, std::int16_t(zoom));
    }
}

// Ignores a missing window and any picture outside the north-up to calibrated range. The dialog is
// modal and lives on the stack; draw runs inside exec, so the merge has ended by the time this
// returns.
void OpenMergeDialog(QWidget* owner, frmPic* target) {
    if (!target || target->Pictype < PicType::NorthUpMap || target->Pictype > PicType::Calibrated) return;
    frmMerge dialog(target, owner);
    dialog.exec();
}

} // namespace imagery
