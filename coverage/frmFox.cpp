/*
 * Lets the user set up coloured wedges, one per row, each starting at a network unit and following
 * a bearing, and draws them on the current map picture. OpenFoxHunt() chooses the window, stores
 * it as the shared CurrentPicture and runs the dialog; draw() takes the picture from there. The
 * row settings live in FoxRows(), outside the dialog: load() fills the controls from them and
 * draw() writes them back, so closing without drawing leaves them as they were. Drawing keeps the
 * dialog open and can be repeated, and the opener learns of it through drawn(), not through the
 * dialog's result.
 */
#include "coverage/frmFox.h"

#include "core/FormTranslation.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/ReadableText.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/TextBoxHelpers.h"
#include "core/frmConversion.h"
#include "coverage/FoxHunt.h"
#include "network/NetworkModel.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapOverlays.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "overlays/UnitMarkers.h"
#include "pictures/frmPic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace coverage {

namespace {

constexpr const char* kDefaultBearing = "0";
constexpr const char* kDefaultWidth = "5";
constexpr const char* kDefaultDistance = "100";

// Seven significant digits hide the noise of widening a float: 0.1f shows as 0.1, not
// 0.1000000015.
QString FloatText(float v) { return QString::number(double(v), 'g', 7); }

// The number the box holds (a refused text leaves the one before it).
std::optional<double> BoxNumber(const QLineEdit* box) { return HeldBoxNumber(box); }

} // namespace

frmFox::frmFox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFox"));
    setWindowTitle(QStringLiteral("Fox hunt"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
    load();
}

void frmFox::buildControls() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 0);
    LabelBearing = new QLabel(QStringLiteral("Bearing"), this);
    grid->addWidget(LabelBearing, 0, 1);
    LabelWidth = new QLabel(QStringLiteral("Width"), this);
    grid->addWidget(LabelWidth, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Max. distance (km)"), this), 0, 3);
    for (int i = 0; i < kFoxRowCount; ++i) {
        const std::size_t k = std::size_t(i);
        Combo1[k] = new QComboBox(this);
        Text1[k] = new QLineEdit(this);
        Text2[k] = new QLineEdit(this);
        Text3[k] = new QLineEdit(this);
        Check1[k] = new QCheckBox(QStringLiteral("Enabled"), this);
        // The colour functions count rows from 1. draw() fills the row's wedge with the same
        // colour, which is how the user matches the two.
        const QColor colour(FoxRowColour(i + 1));
        for (QWidget* w : std::initializer_list<QWidget*>{Combo1[k], Text1[k], Text2[k], Text3[k]}) {
            QPalette palette = w->palette();
            // Base colours the text boxes and Button the lists, so both roles are set on every
            // control of the row.
            palette.setColor(QPalette::Base, colour);
            palette.setColor(QPalette::Button, colour);
            // The row's colour is its own: so is the text on it.
            palette.setColor(QPalette::Text, TextColourOn(colour));
            palette.setColor(QPalette::ButtonText, TextColourOn(colour));
            w->setPalette(palette);
            w->setAutoFillBackground(true);
        }
        grid->addWidget(Combo1[k], i + 1, 0);
        grid->addWidget(Text1[k], i + 1, 1);
        grid->addWidget(Text2[k], i + 1, 2);
        grid->addWidget(Text3[k], i + 1, 3);
        grid->addWidget(Check1[k], i + 1, 4);
        // Choosing a unit ticks its row. The test for index > 0 also keeps the tick off when
        // load() adds "None" to an empty list, which moves the index from -1 to 0.
        connect(Combo1[k], &QComboBox::currentIndexChanged, this, [this, k](int index) {
            if (index > 0) Check1[k]->setChecked(true);
        });
        // The limits are applied at every change of the text, including the ones load() makes.
        connect(Text1[k], &QLineEdit::textChanged, this,
                [this, k] { ClampTextValue(kFoxBearingMin, kFoxBearingMax, Text1[k]); });
        connect(Text2[k], &QLineEdit::textChanged, this, [this, k] { ClampTextValue(0.01, kFoxWidthMax, Text2[k]); });
        connect(Text3[k], &QLineEdit::textChanged, this,
                [this, k] { ClampTextValue(kFoxDistanceMin_km, kFoxDistanceMax_km, Text3[k]); });
        for (QLineEdit* box : {Text1[k], Text2[k], Text3[k]}) box->installEventFilter(this);
    }
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, kFoxRowCount + 1, 0, 1, 5);
    connect(Command1, &QPushButton::clicked, this, &frmFox::draw);
    // Cancel only closes the dialog: wedges already drawn and rows already stored by draw() are
    // not undone here.
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
}

void frmFox::load() {
    // Translation comes first, so that the degree sign is added to the translated captions.
    TranslateForm(this);
    const QString degrees = QStringLiteral(" (") + DegreeSign() + QStringLiteral(")");
    LabelBearing->setText(LabelBearing->text() + degrees);
    LabelWidth->setText(LabelWidth->text() + degrees);
    const network::NetworkState& net = network::state();
    // "None" takes position 0, so a list position equals the unit number; load() and draw() both
    // rely on this.
    for (QComboBox* list : Combo1) {
        list->addItem(QStringLiteral("None"));
        for (int u = 1; u <= net.units.count(); ++u) list->addItem(net.units[u].name.text());
    }
    for (int i = 0; i < kFoxRowCount; ++i) {
        const std::size_t k = std::size_t(i);
        const FoxRow& row = FoxRows()[k];
        // A code of kFoxNotDrawn or more marks a row that keeps its unit but is not drawn; the
        // remainder gives the unit back. Stored as kFoxNotDrawn + 3, a row shows unit 3 without
        // its tick.
        const int u = row.unitCode % kFoxNotDrawn;
        if (u >= 1 && u <= net.units.count()) {
            Combo1[k]->setCurrentIndex(u);
            SetTextSelectAll(FloatText(row.bearing_deg), Text1[k]);
            SetTextSelectAll(FloatText(row.width_deg), Text2[k]);
            SetTextSelectAll(FloatText(row.maxDistance_km), Text3[k]);
            // This must follow setCurrentIndex(), whose handler ticks the row whatever the stored
            // code says.
            Check1[k]->setChecked(row.unitCode <= kFoxNotDrawn - 1);
        } else {
            // A unit that no longer exists (a smaller network since) too.
            Combo1[k]->setCurrentIndex(0);
            SetTextSelectAll(QString::fromLatin1(kDefaultBearing), Text1[k]);
            SetTextSelectAll(QString::fromLatin1(kDefaultWidth), Text2[k]);
            SetTextSelectAll(QString::fromLatin1(kDefaultDistance), Text3[k]);
        }
    }
}

void frmFox::draw() {
    frmPic* picture = pictures::state().CurrentPicture;
    if (!picture || RefusedWhileBusy()) return;
    // Earlier overlays go before the rows are drawn, so a second Draw shows just the current
    // settings.
    pictures::ClearMapOverlays();
    PictureBox* box = picture->Picture1;
    const PictureGeoRef geo = GeoRefOf(*picture);
    const double step_km = FoxStepLength_km(geo);
    const network::NetworkState& net = network::state();
    int edgeCount = 0;
    for (int i = 0; i < kFoxRowCount; ++i) {
        const std::size_t k = std::size_t(i);
        FoxRow& row = FoxRows()[k];
        // A list with nothing selected reports -1, which is treated as "None".
        const int code = std::max(0, Combo1[k]->currentIndex());
        row.unitCode = std::int16_t(code);
        if (code == 0 || !Check1[k]->isChecked()) {
            // The unit is kept with the not-drawn mark, and "None" becomes kFoxNotDrawn itself.
            // The row is left before its boxes are read, so its stored bearing, width and distance
            // stay as they were.
            row.unitCode = std::int16_t(code % kFoxNotDrawn + kFoxNotDrawn);
            continue;
        }
        // A box that yields no number leaves the row's stored value in place, and the wedge is
        // drawn with that.
        if (const auto v = BoxNumber(Text1[k])) row.bearing_deg = float(std::clamp(*v, 0.0, 360.0));
        if (const auto v = BoxNumber(Text2[k])) row.width_deg = float(std::clamp(*v, 0.0, 150.0));
        if (const auto v = BoxNumber(Text3[k])) row.maxDistance_km = float(std::clamp(*v, 0.01, 20000.0));
        const network::UnitRecord* unit = net.units.at(code);
        // The code comes from a list filled when the dialog opened, so it is checked against the
        // network before the unit is used. The row's settings are already stored by then.
        if (!unit || code > net.units.count()) continue;
        FoxWedge w;
        w.lat_deg = unit->latitude_deg;
        w.lon_deg = unit->longitude_deg;
        w.bearing_deg = row.bearing_deg;
        w.width_deg = row.width_deg;
        w.maxDistance_km = row.maxDistance_km;
        w.step_km = step_km;
        w.fill = FoxRowColour(i + 1);
        DrawFoxWedge(box->image(), geo, w, edgeCount);
        overlays::DrawUnits(code, 2);
    }
    box->update();
    // Set once the picture was available and the program not busy, even if every row was skipped.
    m_drawn = true;
}

// Escape arrives here and is sent through close(), so it ends in closeEvent() like the Cancel
// button and the window's close button.
void frmFox::reject() { close(); }

// Ends the dialog with QDialog::done() directly. The base class handler would call reject(), which
// calls close() again. The result is Rejected even after drawing.
void frmFox::closeEvent(QCloseEvent* event) {
    event->accept();
    QDialog::done(QDialog::Rejected);
}

bool frmFox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Shift must be the only one of the three modifiers held; Ctrl+Shift does nothing special.
        // The event is still passed on, so the box handles the click as usual.
        if ((mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ShiftModifier) {
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                const bool distance = std::find(Text3.begin(), Text3.end(), box) != Text3.end();
                ShowConversionTool(box, distance ? 0 : 2);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OpenFoxHunt(QWidget* owner) {
    frmPic* window = pictures::AsPictureWindow(pictures::MainActiveChild());
    // Only these two picture types are accepted, as the wedges are placed by latitude and
    // longitude through the picture's georeference.
    if (!window || (window->Pictype != PicType::NorthUpMap && window->Pictype != PicType::Calibrated)) return;
    pictures::state().CurrentPicture = window;
    // The guarded pointer turns null if the window is destroyed while the dialog runs, and is
    // tested before the picture is used again.
    const QPointer<frmPic> picture(window);
    bool drawn = false;
    {
        // The inner block destroys the dialog before the keep question is asked, so its flag is
        // copied out first.
        frmFox dialog(owner);
        dialog.exec();
        drawn = dialog.drawn();
    }
    // Bearings drawn: the keep question comes as after a task's drawing.
    std::optional<StoppableLoop> asking;
    if (drawn) asking.emplace();
    // Runs whenever the window still exists, drawn or not; the overlays are cleared only when
    // KeepPictureChange() returns true.
    if (picture && pictures::KeepPictureChange(picture->Picture1, QStringLiteral("bearings")))
        pictures::ClearMapOverlays();
}

} // namespace coverage
