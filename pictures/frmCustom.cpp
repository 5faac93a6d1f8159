#include "pictures/frmCustom.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/frmDMS.h"
#include "core/ArgText.h"
#include "core/CommonDialogs.h"
#include "core/FormTranslation.h"
#include "core/LoopGate.h"
#include "core/WindowCloseGate.h"
#include "core/frmConversion.h"
#include "core/NumberText.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "pictures/frmPic.h"
#include "pictures/PictureCalibration.h"
#include "pictures/PictureSaving.h"
#include "terrain/MapState.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictures {

namespace {

QPointer<frmCustom> g_open;

const char* const kLonPattern = "000.00000";
const char* const kLatPattern = " 00.00000";
constexpr int kDistanceConversion = 0;   // miles and kilometres

void setBold(QPushButton* button, bool bold) {
    QFont f = button->font();
    f.setBold(bold);
    button->setFont(f);
}

} // namespace

frmCustom* frmCustom::current() { return g_open; }

frmCustom::frmCustom(frmPic* target, QWidget* owner) : QDialog(owner), m_target(target) {
    setObjectName(QStringLiteral("frmCustom"));
    setWindowTitle(QStringLiteral("User defined picture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* methods = new QHBoxLayout;
    Command7[0] = new QPushButton(QStringLiteral("Four corners "), this);
    Command7[1] = new QPushButton(QStringLiteral("Centre and size"), this);
    for (int m = 0; m < 2; ++m) {
        Command7[m]->setAutoDefault(false);
        methods->addWidget(Command7[m]);
        connect(Command7[m], &QPushButton::clicked, this, [this, m] { chooseMethod(m); });
    }
    layout->addLayout(methods);

    Frame1[0] = new QGroupBox(QStringLiteral("Four corners method"), this);
    Frame1[1] = new QGroupBox(
        QStringLiteral("Centre and size method (North oriented rectangular lat-lon projection only)"), this);
    const char* const names[] = {"Upper left corner", "Upper right corner", "Lower right corner", "Lower left corner",
                                 "Centre position"};
    auto* corners = new QGridLayout(Frame1[0]);
    auto* centre = new QGridLayout(Frame1[1]);
    for (int i = 0; i < 5; ++i) {
        QGridLayout* grid = i < 4 ? corners : centre;
        const int row = i < 4 ? i : 0;
        lat[i] = new QLineEdit(this);
        lon[i] = new QLineEdit(this);
        lat[i]->setObjectName(QStringLiteral("lat%1").arg(i));
        lon[i]->setObjectName(QStringLiteral("lon%1").arg(i));
        // Filled by "Cursor", "Modify" and the load, not typed.
        lat[i]->setReadOnly(true);
        lon[i]->setReadOnly(true);
        auto* cursor = new QPushButton(QStringLiteral("Cursor"), this);
        auto* modifyButton = new QPushButton(QStringLiteral("Modify"), this);
        cursor->setAutoDefault(false);
        modifyButton->setAutoDefault(false);
        grid->addWidget(new QLabel(QString::fromLatin1(names[i]), this), row * 2, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Latitude"), this), row * 2 + 1, 0);
        grid->addWidget(lat[i], row * 2 + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Longitude"), this), row * 2 + 1, 2);
        grid->addWidget(lon[i], row * 2 + 1, 3);
        grid->addWidget(cursor, row * 2 + 1, 4);
        grid->addWidget(modifyButton, row * 2 + 1, 5);
        connect(cursor, &QPushButton::clicked, this, [this, i] { takeCursor(i); });
        connect(modifyButton, &QPushButton::clicked, this, [this, i] { modify(i); });
        connect(lat[i], &QLineEdit::textChanged, this, [this, i] { ClampTextValue(-89, 89, lat[i]); });
        connect(lon[i], &QLineEdit::textChanged, this, [this, i] { ClampTextValue(-180, 180, lon[i]); });
    }
    SizeKm = new QLineEdit(this);
    SizeKm->setObjectName(QStringLiteral("SizeKm"));
    connect(SizeKm, &QLineEdit::textChanged, this, [this] { ClampTextValue(0.1, 19900, SizeKm); });
    InstallConversionShortcut(SizeKm, kDistanceConversion);
    centre->addWidget(new QLabel(QStringLiteral("Vertical size (km)"), this), 2, 0, 1, 2);
    centre->addWidget(SizeKm, 2, 2);
    layout->addWidget(Frame1[0]);
    layout->addWidget(Frame1[1]);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Data source"), this));
    Text1 = new QLineEdit(QStringLiteral("Custom picture"), this);
    MarkTextBox(Text1);
    sourceRow->addWidget(Text1);
    layout->addLayout(sourceRow);
    Label5 = new QLabel(QStringLiteral("-"), this);
    layout->addWidget(Label5);
    auto* buttons = new QHBoxLayout;
    Command8 = new QPushButton(QStringLiteral("OK"), this);
    Command4 = new QPushButton(QStringLiteral("Cancel"), this);
    Command8->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(Command8);
    buttons->addWidget(Command4);
    layout->addLayout(buttons);
    connect(Command8, &QPushButton::clicked, this, [this] {
        if (accept_()) close();
    });
    connect(Command4, &QPushButton::clicked, this, &QDialog::close);

    TranslateForm(this);
    chooseMethod(0);
    load();
    g_open = this;
}

void frmCustom::chooseMethod(int method) {
    m_method = method == 1 ? 1 : 0;
    // Only the chosen method's boxes are in sight.
    Frame1[m_method]->show();
    Frame1[1 - m_method]->hide();
    setBold(Command7[m_method], true);
    setBold(Command7[1 - m_method], false);
    adjustSize();
}

void frmCustom::load() {
    if (!m_target) return;
    const frmPic& p = *m_target;
    PictureCorners c;
    c.lon = {p.lon1, p.lon2, p.lon3, p.lon4};
    c.lat = {p.lat1, p.lat2, p.lat3, p.lat4};
    for (int i = 0; i < 4; ++i) {
        lon[i]->setText(FormatSigned(c.lon[i], QString::fromLatin1(kLonPattern)));
        lat[i]->setText(FormatSigned(c.lat[i], QString::fromLatin1(kLatPattern)));
    }
    const CalibrationOpening open = OpenCalibration(c);
    lon[4]->setText(FormatSigned(open.centreLon, QString::fromLatin1(kLonPattern)));
    lat[4]->setText(FormatSigned(open.centreLat, QString::fromLatin1(kLatPattern)));
    QString start = QStringLiteral("Non r");
    if (open.rectangle) {
        start = QStringLiteral("R");
        SetTextSelectAll(FormatSigned(open.size_km, QStringLiteral("0.000")), SizeKm);
        chooseMethod(1);
    }
    Label5->setText(start + QStringLiteral("ectangular - Width=%1 Pixels  Height=%2 Pixels")
                                .arg(ArgText(p.Picture1->ScaleWidth()), ArgText(p.Picture1->ScaleHeight())));
    SetTextSelectAll(p.Source, Text1);
}

void frmCustom::takeCursor(int i) {
    const CoordinateState& cursor = coordinateState();
    // With the decimals the boxes show everywhere else: widening the single
    // value to double would show digits it never had (45.46184539794922).
    lat[i]->setText(FormatSigned(cursor.CursorLat, QString::fromLatin1(kLatPattern)));
    lon[i]->setText(FormatSigned(cursor.CursorLon, QString::fromLatin1(kLonPattern)));
}

void frmCustom::modify(int i) {
    const OwnedLoop running(this);
    terrain::PendingMapHeader& slot = terrain::state().pendingMapHeader;
    double v = 0;
    if (ReadNumberText(lon[i]->text(), v)) slot.lon = float(v);
    if (ReadNumberText(lat[i]->text(), v)) slot.lat = float(v);
    frmDMS entry(slot.lon, slot.lat, this);
    entry.exec();
    if (!entry.confirmed()) return;
    lon[i]->setText(FormatSigned(slot.lon, QString::fromLatin1(kLonPattern)));
    lat[i]->setText(FormatSigned(slot.lat, QStringLiteral("00.00000")));
}

bool frmCustom::accept_() {
    const OwnedLoop running(this);
    if (!m_target) return true;
    frmPic& p = *m_target;
    if (m_method == 1) {
        double lonC = 0, latC = 0, size = 0;
        ReadNumberText(lon[4]->text(), lonC);
        ReadNumberText(lat[4]->text(), latC);
        if (!ReadNumberText(SizeKm->text(), size)) size = 0;
        const CentreSizeResult r =
            CentreSizeCorners(lonC, latC, size, p.Picture1->ScaleWidth(), p.Picture1->ScaleHeight());
        // A refused size changes nothing, the picture's type included.
        if (r.refusal == CentreSizeRefusal::TooSmall) {
            ShowMessage(QStringLiteral("The vertical size is too small (at least 0.012 km)."), MsgStyle::Exclamation);
            return false;
        }
        if (r.refusal == CentreSizeRefusal::OnePixel) {
            ShowMessage(QStringLiteral("A picture one pixel wide or high cannot be calibrated by centre and size."),
                        MsgStyle::Exclamation);
            return false;
        }
        p.lon1 = r.corners.lon[0];
        p.lon2 = r.corners.lon[1];
        p.lon3 = r.corners.lon[2];
        p.lon4 = r.corners.lon[3];
        p.lat1 = r.corners.lat[0];
        p.lat2 = r.corners.lat[1];
        p.lat3 = r.corners.lat[2];
        p.lat4 = r.corners.lat[3];
    } else {
        float* lons[] = {&p.lon1, &p.lon2, &p.lon3, &p.lon4};
        float* lats[] = {&p.lat1, &p.lat2, &p.lat3, &p.lat4};
        for (int i = 0; i < 4; ++i) {
            double v = 0;
            if (ReadNumberText(lon[i]->text(), v)) *lons[i] = float(std::clamp(v, -180.0, 180.0));
            if (ReadNumberText(lat[i]->text(), v)) *lats[i] = float(std::clamp(v, -90.0, 90.0));
        }
    }
    p.Pictype = PicType::Calibrated;
    p.Source = Text1->text().trimmed();
    if (p.filename.isEmpty() || !QFileInfo::exists(p.filename)) return true;
    const QString path =
        ShowSaveFileDialog(this, CalibrationFileNameFor(p.filename), QStringLiteral("Calibration file (dat)"),
                           QStringLiteral("*.dat"), QStringLiteral("Save calibration file"), QStringLiteral("dat"));
    if (!path.isEmpty()) SavePictureFile(&p, path, false);
    return true;
}

frmCustom* ShowCalibrationDialog(frmPic* target, QWidget* owner) {
    if (frmCustom* open = frmCustom::current()) CloseWindowWhenFree(open);
    auto* dialog = new frmCustom(target, owner);
    dialog->show();
    dialog->raise();
    return dialog;
}

} // namespace pictures
