/*
 * Lets the user set how a map picture is drawn and, when asked, has it drawn.
 * ShowPictureProperties runs the dialog with DrawInNewPicture set to suit; the constructor fills
 * the controls through updatefields, from the map's values or the picture's own. Edits collect in
 * pending, a working copy of the map header, and reach the shared map state in draw or stereo,
 * after applyCommon has gathered the check boxes. draw itself just records the wish and closes,
 * and the drawing follows once the dialog has ended.
 */
#include "pictures/frmPicPro.h"

#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/frmConversion.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/StartupState.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "pictures/ColorScales.h"
#include "pictures/frmColors.h"
#include "pictures/frmPic.h"
#include "pictures/GrayScale.h"
#include "pictures/MapPicture.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureProperties.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace pictures {

PicProHooks& picProHooks() {
    // One set of hooks for the whole program, created on the first call. The dialog enables its 3D
    // and stereo buttons by them while it is being built, so they must be filled before that.
    static PicProHooks hooks;
    return hooks;
}

namespace {

constexpr int kHeightConversion = 1;   // feet and metres
constexpr double kDefaultContour_m = 50;

// A numeric box: the value is read (and the box coloured) on every change.
void watchBox(QLineEdit* box, double low, double high, float& value) {
    // Clamped and red outside the range; a text that is no number keeps the value before.
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box, low, high, &value] { value = float(ClampTextValue(low, high, box)); });
}

} // namespace

frmPicPro::frmPicPro(QWidget* target, QWidget* owner) : QDialog(owner), m_target(target) {
    setObjectName(QStringLiteral("frmPicPro"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* frame2 = new QGroupBox(QStringLiteral("Draw mode"), this);
    auto* grid = new QGridLayout(frame2);
    const char* const modes[] = {"Gray scaled slope", "Colored slope (absolute)", "Colored slope (relative)",
                                 "X-ray", "X-ray (inverted)", "Rainbow"};
    for (int i = 0; i < 6; ++i) {
        Option1[i] = new QRadioButton(QString::fromLatin1(modes[i]), frame2);
        grid->addWidget(Option1[i], i, 0);
        // toggled also fires for the button that goes off; the one that goes on is the one that
        // sets the mode.
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) chooseMode(i);
        });
    }
    Command7 = new QPushButton(QStringLiteral("Colors..."), frame2);
    grid->addWidget(Command7, 6, 0);
    const char* const labels[] = {"Bottom elevation (m)", "Top elevation (m)", "Contrast (%)", "Brightness (%)",
                                  "Light azimuth"};
    std::array<QLineEdit**, 5> boxes = {&Text1, &Text2, &Text3, &Text4, &Text5};
    for (int i = 0; i < 5; ++i) {
        *boxes[i] = new QLineEdit(QStringLiteral("-"), frame2);
        QString caption = QString::fromLatin1(labels[i]);
        if (i == 4) caption += QStringLiteral(" (") + DegreeSign() + QLatin1Char(')');
        grid->addWidget(new QLabel(caption, frame2), i, 1);
        grid->addWidget(*boxes[i], i, 2);
    }
    // Connected after the boxes got their "-", so that text is not read as a value. From here on a
    // text change, also one made by updatefields, writes straight into pending.
    watchBox(Text1, -999, 9999, pending.minx);
    watchBox(Text2, -999, 99999, pending.maxx);
    watchBox(Text3, 0, 100, pending.con);
    watchBox(Text4, 0, 100, pending.bri);
    watchBox(Text5, 0, 360, pending.light);
    const char* const contours[] = {"10 m contour intervals", "100 m contour intervals", "500 m contour intervals",
                                    "Other (m)"};
    for (int i = 0; i < 4; ++i) {
        Check1[i] = new QCheckBox(QString::fromLatin1(contours[i]), frame2);
        grid->addWidget(Check1[i], 7 + i, 0);
    }
    Text8 = new QLineEdit(QStringLiteral("-"), frame2);
    BindNumberBox(Text8, 0, std::numeric_limits<double>::max());   // the other contour interval (m)
    // Row 10 is that of the fourth contour box, 7 + 3, whose interval this is.
    grid->addWidget(Text8, 10, 1);
    // The elevations and the contour interval convert from feet.
    for (QLineEdit* box : {Text1, Text2, Text8}) InstallConversionShortcut(box, kHeightConversion);
    Check3 = new QCheckBox(QStringLiteral("Show cities"), frame2);
    Check5 = new QCheckBox(QStringLiteral("Transparent"), frame2);
    Check6 = new QCheckBox(QStringLiteral("Draw objects"), frame2);
    Command4 = new QPushButton(QStringLiteral("Font"), frame2);
    grid->addWidget(Check3, 11, 0);
    grid->addWidget(Check5, 11, 1);
    grid->addWidget(Check6, 12, 0);
    grid->addWidget(Command4, 12, 1);
    Text7 = new QLineEdit(QStringLiteral("C"), frame2);
    MarkTextBox(Text7);
    Command10 = new QPushButton(QStringLiteral("Browse..."), frame2);
    grid->addWidget(new QLabel(QStringLiteral("Object drive/path"), frame2), 13, 0);
    grid->addWidget(Text7, 13, 1);
    grid->addWidget(Command10, 13, 2);
    layout->addWidget(frame2);
    Label1 = new QLabel(QStringLiteral("-"), this);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("Draw"), this);
    Command5 = new QPushButton(QStringLiteral("Cancel"), this);
    Command3 = new QPushButton(QStringLiteral("3D picture"), this);
    Command6 = new QPushButton(QStringLiteral("Stereo"), this);
    Command2->setDefault(true);
    for (QPushButton* b : {Command2, Command5, Command3, Command6}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Greyed until the terrain views are there.
    Command3->setEnabled(static_cast<bool>(picProHooks().show3DPictureDialog));
    Command6->setEnabled(static_cast<bool>(picProHooks().drawStereoPicture));

    connect(Check3, &QCheckBox::toggled, this, [this] { enableFontAndTransparent(); });
    connect(Check6, &QCheckBox::toggled, this, [this] { enableFontAndTransparent(); });
    // Stored as soon as it changes and not held back until Draw, unlike the object switch and
    // folder in applyCommon.
    connect(Check5, &QCheckBox::toggled, this,
            [](bool on) { programSettings().overlays.DrawTransparent = on; });
    connect(Command7, &QPushButton::clicked, this, [this] {
        state().ColorScaleKind = 0;
        frmColors colours(this);
        colours.exec();
    });
    connect(Command4, &QPushButton::clicked, this, [this] { ChooseDrawFont(this); });
    // The object folder's box widens for the path it holds (a network saved
    // in a folder makes it that folder), up to half the screen.
    connect(Text7, &QLineEdit::textChanged, this, [this](const QString& path) {
        // Half of a 1920 pixel screen is 960: a path 300 pixels long asks for 316, one of 2000
        // stops at 960. Without a screen the limit is 512.
        const int cap_px = screen() ? screen()->availableGeometry().width() / 2 : 512;
        Text7->setMinimumWidth(std::min(cap_px, Text7->fontMetrics().horizontalAdvance(path) + 16));
    });
    connect(Command10, &QPushButton::clicked, this, [this] {
        const QString folder =
            BrowseForFolder(this, QStringLiteral("Enter path toward Object directory"), 0, Text7->text());
        if (!folder.isEmpty()) Text7->setText(folder);
    });
    connect(Command2, &QPushButton::clicked, this, &frmPicPro::draw);
    connect(Command5, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command6, &QPushButton::clicked, this, &frmPicPro::stereo);
    connect(Command3, &QPushButton::clicked, this, [this] {
        // Closes without applying the fields and without setting m_drawAsked, so no flat drawing
        // follows when exec returns.
        reject();
        if (FindSource2DPicture() && picProHooks().show3DPictureDialog) picProHooks().show3DPictureDialog();
    });

    // Comes before updatefields, so the file name in the title and the statistics are filled in
    // after the translation.
    TranslateForm(this);
    updatefields();
}

void frmPicPro::updatefields() {
    const terrain::MapState& map = terrain::state();
    // Assigns the MapHeader part of pending alone; the corners lie outside it and are copied next.
    static_cast<terrain::MapHeader&>(pending) = map.mapHeader;
    pending.corners = map.mapCorners;
    QString fileName = QStringLiteral("New picture");
    QString source = map.MapFile;
    frmPic* picture = AsPictureWindow(m_target);
    if (!state().DrawInNewPicture && picture) {
        fileName = picture->filename;
        source = picture->Source;
        // The picture's own values replace the map's if it carries a height range; with hmin equal
        // to hmax the map's stay.
        if (picture->hmin != picture->hmax) {
            pending.Mapmode = picture->Mapmode;
            pending.minx = picture->minx;
            pending.maxx = picture->maxx;
            pending.light = picture->light;
            pending.con = picture->con;
            pending.bri = picture->bri;
            pending.c1 = picture->c1;
            pending.adjust = picture->adjust;
            pending.corners.city = picture->city != 0 ? -1 : 0;
            pending.hmin = picture->hmin;
            pending.hmax = picture->hmax;
            pending.hmoy = picture->hmoy;
        }
    }
    setWindowTitle(FileNameOf(fileName) + QStringLiteral(" properties"));
    if (picture) {
        PictureStatistics s;
        s.source = source;
        s.hmin = pending.hmin;
        s.hmax = pending.hmax;
        s.hmoy = pending.hmoy;
        s.fits = IsSource2DPicture(picture);
        s.width_px = picture->Picture1->ScaleWidth();
        s.height_px = picture->Picture1->ScaleHeight();
        s.path = DirectoryOf(fileName);
        Label1->setText(StatisticsText(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    // Keeps the index inside the six options: a Mapmode of 9 selects 5, a negative one 0.
    const int mode = std::clamp<int>(pending.Mapmode, 0, 5);
    Option1[mode]->setChecked(true);
    // Called directly because setChecked sends no toggled for a button that is already on, and the
    // enabled states must be set in that case too.
    chooseMode(mode);
    // c1 holds one bit per contour box: 5, binary 0101, ticks boxes 0 and 2.
    for (int i = 0; i < 4; ++i) Check1[i]->setChecked((pending.c1 >> i) & 1);
    const OverlaySettings& overlays = programSettings().overlays;
    Check3->setChecked(pending.corners.city != 0);
    Check6->setChecked(overlays.DrawObject);
    Check5->setChecked(overlays.DrawTransparent);
    enableFontAndTransparent();
    const float con = pending.con, bri = pending.bri, light = pending.light;
    // Filling a box triggers its watcher, which stores the box's number back in pending. So minx
    // and maxx go on with what their formatted text says, and a value beyond a box's limits comes
    // back clamped, a light of 400 as 360.
    SetTextSelectAll(FormatSigned(pending.minx, QStringLiteral("0.00")), Text1);
    SetTextSelectAll(FormatSigned(pending.maxx, QStringLiteral("0.00")), Text2);
    SetTextSelectAll(double(con), Text3);
    SetTextSelectAll(double(bri), Text4);
    SetTextSelectAll(double(light), Text5);
    SetTextSelectAll(overlays.ObjectDrive, Text7);
    LoadNumberBox(Text8, QStringLiteral("Contour"), kDefaultContour_m);
}

// Contrast, brightness and azimuth are greyed in the two X-ray modes, yet their values stay in
// pending for a later change of mode. The colour button works in mode 5 alone.
void frmPicPro::chooseMode(int mode) {
    pending.Mapmode = std::int16_t(mode);
    const bool xray = mode == 3 || mode == 4;
    Text3->setEnabled(!xray);
    Text4->setEnabled(!xray);
    Text5->setEnabled(!xray);
    Command7->setEnabled(mode == 5);
}

void frmPicPro::enableFontAndTransparent() {
    // The font is offered as soon as cities or objects are to be drawn, transparency with cities
    // alone.
    Command4->setEnabled(Check3->isChecked() || Check6->isChecked());
    Check5->setEnabled(Check3->isChecked());
}

// Shared by draw and stereo, which must call it before they copy pending to the map state, since
// it puts c1 and city there. The contour interval, object switch and folder go to program-wide
// settings instead.
void frmPicPro::applyCommon() {
    std::uint8_t c1 = 0;
    // Packs the boxes the way updatefields unpacks them: boxes 0 and 3 give 1 + 8 = 9.
    for (int i = 0; i < 4; ++i)
        if (Check1[i]->isChecked()) c1 |= std::uint8_t(1 << i);
    pending.c1 = c1;
    // The number the box holds: a refused text leaves the interval as it was.
    if (const std::optional<double> contour = NumberBoxValue(Text8)) state().ContourInterval_m = float(*contour);
    SaveNumberBox(QStringLiteral("Contour"), Text8);
    pending.corners.city = Check3->isChecked() ? -1 : 0;
    OverlaySettings& overlays = programSettings().overlays;
    overlays.DrawObject = Check6->isChecked();
    // A folder keeps its letter case: "netDE" and "netde" are two folders here.
    overlays.ObjectDrive = Text7->text().trimmed();
}

void frmPicPro::draw() {
    applyCommon();
    ColorScales& scales = colorScales();
    // The relative rainbow follows the elevations entered, so its thresholds are worked out again
    // on each draw; an absolute scale keeps those it has.
    if (scales.AbsoluteScale == 0 && pending.Mapmode == 5) {
        const auto t = RainbowThresholds(pending.minx, pending.maxx);
        for (std::size_t i = 0; i < t.size() && i < scales.ElevationThresholds.size(); ++i)
            scales.ElevationThresholds[i] = t[i];
    }
    if (frmPic* picture = AsPictureWindow(m_target)) picture->ObjDrive = programSettings().overlays.ObjectDrive;
    // This flag tells ShowPictureProperties to draw. The dialog's result would not do, since
    // stereo accepts as well.
    m_drawAsked = true;
    terrain::state().mapHeader = static_cast<const terrain::MapHeader&>(pending);
    terrain::state().mapCorners = pending.corners;
    accept();
}

// Hands over the same values as draw but leaves m_drawAsked alone, so the caller draws no flat
// picture. The hook runs after accept has hidden the dialog and before exec returns.
void frmPicPro::stereo() {
    applyCommon();
    terrain::state().mapHeader = static_cast<const terrain::MapHeader&>(pending);
    terrain::state().mapCorners = pending.corners;
    accept();
    if (picProHooks().drawStereoPicture) picProHooks().drawStereoPicture();
}

// The result says whether the user pressed Draw; it does not report how the drawing went.
bool ShowPictureProperties(QWidget* activeWindow, QWidget* owner, bool newPicture) {
    frmPic* picture = AsPictureWindow(activeWindow);
    if (newPicture) {
        // Must be set before the dialog is built, because the constructor reads it in updatefields
        // to prefer the map's values to the active picture's.
        state().DrawInNewPicture = true;
        frmPicPro dialog(activeWindow, owner);
        dialog.exec();
        state().DrawInNewPicture = false;
        if (!dialog.drawAsked()) return false;
        if (frmPic* blank = LoadPictureFile(QString(), -1)) DrawMapPicture(blank);
        return true;
    }
    // With no picture window active, or with the world map in front, the drawing counts as a new
    // picture although the caller did not ask for one.
    state().DrawInNewPicture = !picture || picture->windowTitle() == startupState().WorldMapCaption;
    frmPicPro dialog(activeWindow, owner);
    dialog.exec();
    const bool drawNow = dialog.drawAsked();
    if (drawNow) {
        // Runs with DrawInNewPicture still as chosen above, which is why the flag is cleared
        // afterwards.
        DrawMapPicture(activeWindow);
    }
    state().DrawInNewPicture = false;
    return drawNow;
}

} // namespace pictures
