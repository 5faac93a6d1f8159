/*
 * Lets the user set up a 3D picture by writing each change straight into the program-wide
 * View3DParameters and redrawing a small preview from it. Bars and size boxes feed the record
 * through their handlers, and updatectl carries the record back to the bars, with m_busy stopping
 * the handlers from answering those writes. The constructor copies the record before touching it,
 * and the Cancel button restores that copy. Draw merely closes the dialog and sets a flag;
 * Show3DPictureDialog reads it and starts the drawing once the dialog is gone.
 */
#include "views/frm3Dpic.h"

#include "core/FormTranslation.h"
#include "core/ProgramSettings.h"
#include "core/TextBoxHelpers.h"
#include "pictures/GrayScale.h"
#include "overlays/NetworkDrawing.h"
#include "pictures/PictureBox.h"
#include "pictures/frmPic.h"
#include "terrain/MapState.h"
#include "views/Picture3D.h"
#include "views/Picture3DPreview.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The upper limit also keeps the sizes within the 16-bit fields they are stored in.
constexpr int kLeastPicture_px = 200, kLargestPicture_px = 10000;
constexpr int kLargeStep = 10;

// Under the default rounding mode halves go to the even neighbour: 400.5 gives 400 and 401.5 gives
// 402. Infinity and NaN become 0, because converting them to int is undefined.
int halfEven(double v) { return std::isfinite(v) ? int(std::nearbyint(v)) : 0; }

QScrollBar* bar(QWidget* parent, Qt::Orientation o, int min, int max, int large, int small = 1) {
    auto* b = new QScrollBar(o, parent);
    b->setRange(min, max);
    b->setPageStep(large);
    b->setSingleStep(small);
    return b;
}

// The height of a line of the font the window's positions were laid out for.
constexpr int kDesignLineHeight_px = 16;
constexpr int kDesignDpi = 96;

} // namespace

frm3Dpic::frm3Dpic(frmPic* edited, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frm3Dpic"));
    setModal(true);
    // The design's positions, grown with a font larger than the one they
    // were laid out for (120 dpi and more), so that every caption and box
    // keeps room for its text.
    const double grow = std::max({1.0, fontMetrics().height() / double(kDesignLineHeight_px),
                                  logicalDpiY() / double(kDesignDpi)});
    // Scales one design position to whole pixels. At 120 dpi, with a line height of 20 or less,
    // grow is 1.25, so 560 becomes 700 and 17 becomes 21. The factor is never below 1, so the
    // layout does not shrink.
    const auto S = [grow](int px) { return int(std::lround(px * grow)); };
    setFixedSize(S(560), S(260));

    Picture3 = new PictureBox(this);
    // Disabled, so the preview takes no mouse or keyboard input.
    Picture3->setEnabled(false);
    VScroll2 = bar(this, Qt::Vertical, 0, 89, kLargeStep);
    // The two offset bars start with an empty range; updatectl sets their maximum to the picture's
    // height or width.
    VScroll1 = bar(this, Qt::Vertical, 0, 0, kLargeStep);
    HScroll2 = bar(this, Qt::Horizontal, 0, 359, kLargeStep);
    HScroll1 = bar(this, Qt::Horizontal, 0, 0, kLargeStep);
    HScroll3 = bar(this, Qt::Horizontal, 200, 3000, 100, 10);
    HScroll4 = bar(this, Qt::Horizontal, 0, 10, 1);
    HScroll5 = bar(this, Qt::Horizontal, 1, 5, 1);
    HScroll6 = bar(this, Qt::Horizontal, 1, 10000, 100);
    VScroll2->setGeometry(S(222), S(8), S(17), S(145));
    VScroll1->setGeometry(S(242), S(8), S(17), S(145));
    HScroll2->setGeometry(S(8), S(158), S(209), S(17));
    HScroll1->setGeometry(S(8), S(178), S(209), S(17));
    const char* names[] = {"VScroll2", "VScroll1", "HScroll2", "HScroll1", "HScroll3", "HScroll4", "HScroll5",
                           "HScroll6"};
    // Must list the bars in the same order as names, since the loop pairs them by index.
    QScrollBar* bars[] = {VScroll2, VScroll1, HScroll2, HScroll1, HScroll3, HScroll4, HScroll5, HScroll6};
    for (int i = 0; i < 8; ++i) bars[i]->setObjectName(QString::fromLatin1(names[i]));

    for (int i = 0; i < 6; ++i) {
        Label1[std::size_t(i)] = new QLabel(QStringLiteral("-"), this);
        Label1[std::size_t(i)]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    // The middle column: two captions, then four captions each above its bar.
    // The captions reach to the buttons: their texts ("Networks elevation
    // 2000m") need more than the bars' width at larger fonts.
    const int kCaptionWidth_px = S(455 - 270 - 4);
    Label1[0]->setGeometry(S(270), S(8), kCaptionWidth_px, S(17));
    Label1[1]->setGeometry(S(270), S(28), kCaptionWidth_px, S(17));
    // Pairs these bars with Label1[2] to Label1[5], 42 design pixels apart, each caption 18 above
    // its bar.
    QScrollBar* column[] = {HScroll3, HScroll4, HScroll5, HScroll6};
    for (int i = 0; i < 4; ++i) {
        Label1[std::size_t(i + 2)]->setGeometry(S(270), S(52 + i * 42), kCaptionWidth_px, S(17));
        column[i]->setGeometry(S(270), S(70 + i * 42), S(170), S(17));
    }
    Command1 = new QPushButton(QStringLiteral("Draw"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command3 = new QPushButton(QStringLiteral("Default"), this);
    Command4 = new QPushButton(QStringLiteral("Show nets"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3->setObjectName(QStringLiteral("Command3"));
    Command4->setObjectName(QStringLiteral("Command4"));
    Command1->setDefault(true);
    Command1->setGeometry(S(455), S(8), S(95), S(25));
    Command2->setGeometry(S(455), S(38), S(95), S(25));
    Command3->setGeometry(S(455), S(68), S(95), S(25));
    Command4->setGeometry(S(455), S(226), S(95), S(25));
    auto* widthLabel = new QLabel(QStringLiteral("Width (Pixels)"), this);
    auto* heightLabel = new QLabel(QStringLiteral("Height (Pixels)"), this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2->setObjectName(QStringLiteral("Text2"));
    // The size captions take the width their font needs; the boxes follow.
    const int sizeCaption_px = std::max({S(90), widthLabel->sizeHint().width(), heightLabel->sizeHint().width()});
    widthLabel->setGeometry(S(8), S(205), sizeCaption_px, S(20));
    Text1->setGeometry(S(10) + sizeCaption_px, S(205), S(60), S(20));
    heightLabel->setGeometry(S(8), S(230), sizeCaption_px, S(20));
    Text2->setGeometry(S(10) + sizeCaption_px, S(230), S(60), S(20));

    views::ViewParameters& v = views::state().View3DParameters;
    // These seven bars change the view itself and share one handler. HScroll6 is left out because
    // its value belongs to the program settings and needs no new preview.
    for (QScrollBar* b : {VScroll2, VScroll1, HScroll2, HScroll1, HScroll3, HScroll4, HScroll5})
        connect(b, &QScrollBar::valueChanged, this, [this, b](int value) { barChanged(b, value); });
    connect(HScroll6, &QScrollBar::valueChanged, this, [this](int value) {
        // While updatectl moves the bar, the stored height is left alone, so a fraction is not
        // lost to the bar's whole numbers. The caption is refreshed from the stored value in
        // either case.
        if (!m_busy) programSettings().views.NetHeight_m = float(value);
        Label1[5]->setText(views::NetworksElevationCaption(programSettings().views.NetHeight_m));
    });
    // A picture size is whole: "800,5" is refused, not rounded.
    for (QLineEdit* box : {Text1, Text2}) NumberBox::attach(box, kLeastPicture_px, kLargestPicture_px)->takeWholeNumbers();
    connect(Text1, &QLineEdit::textChanged, this, [this] { sizeBoxChanged(Text1); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { sizeBoxChanged(Text2); });
    connect(Command1, &QPushButton::clicked, this, &frm3Dpic::draw);
    connect(Command2, &QPushButton::clicked, this, &frm3Dpic::cancel);
    connect(Command3, &QPushButton::clicked, this, &frm3Dpic::defaults);
    connect(Command4, &QPushButton::clicked, this, &frm3Dpic::showNets);

    TranslateForm(this);
    // Taken before either branch below changes the record, so Cancel brings back the view from
    // before the dialog opened, not the one loaded from the edited picture.
    m_undo = v;
    if (!edited) {
        views::Set3DViewParameters(false);
        setWindowTitle(QStringLiteral("New 3D picture properties"));
    } else {
        setWindowTitle(QStringLiteral("Properties of ") + QFileInfo(edited->windowTitle()).fileName());
        // The size comes from the picture as it now stands, the other values from the view kept
        // with its window. The record then describes that picture, and the controls are filled
        // from it.
        v.PictureWidth = std::int16_t(edited->Picture1->ScaleWidth());
        v.PictureHeight = std::int16_t(edited->Picture1->ScaleHeight());
        v.amplx = edited->amplx, v.phi = edited->phi, v.theta = edited->theta, v.disto = edited->disto;
        v.aper = edited->aper, v.size = edited->size, v.ofx = edited->ofx, v.ofy = edited->ofy;
        v.hmoy = edited->hmoy;
    }
    // These writes run the boxes' handlers, which centre the offsets.
    Text1->setText(QString::number(v.PictureWidth));
    // Selects the whole number so that typing replaces it.
    Text1->selectAll();
    Text2->setText(QString::number(v.PictureHeight));
    Text2->selectAll();
    updatectl();
}

// The flag is set before anything moves, since changing a bar's maximum can move its value too and
// would otherwise run barChanged halfway through. The view is brought into range first, so preview
// and bars show the same figures. Fractions in the view survive, because the rounded bar values
// are not written back.
void frm3Dpic::updatectl() {
    m_busy = true;
    views::Set3DViewParameters(true);
    Draw3DPreview();
    const views::ViewParameters& v = views::state().View3DParameters;
    // Both maxima come before the values, because a scroll bar cuts a value to its current range:
    // an offset of 1000 set against an old maximum of 800 would stop at 800.
    HScroll1->setMaximum(v.PictureWidth);
    VScroll1->setMaximum(v.PictureHeight);
    HScroll1->setValue(halfEven(v.ofx));
    VScroll1->setValue(halfEven(v.ofy));
    HScroll2->setValue(halfEven(v.theta));
    VScroll2->setValue(halfEven(v.phi));
    HScroll3->setValue(halfEven(v.disto));
    HScroll4->setValue(halfEven(v.amplx));
    HScroll5->setValue(halfEven(v.aper));
    HScroll6->setValue(halfEven(programSettings().views.NetHeight_m));
    m_busy = false;
}

// Takes the projection terms as they stand in the view state. Both callers run
// Set3DViewParameters(true) just before, and a new caller should keep that order.
void frm3Dpic::Draw3DPreview() {
    const views::ViewParameters& v = views::state().View3DParameters;
    const QRect at = views::PreviewGeometry(v.PictureWidth, v.PictureHeight);
    Picture3->setGeometry(at);
    // The image gets the same size as the widget, so the preview is drawn one to one.
    Picture3->setPictureSize(at.width(), at.height());
    const terrain::MapState& map = terrain::state();
    views::PreviewInput in;
    in.terms = views::state().terms;
    // Last indexes, not counts: a grid of 500 columns gives 499.
    in.lastColumn = map.elevationGrid.columns() - 1;
    in.lastRow = map.elevationGrid.rows() - 1;
    in.hmin_m = map.mapHeader.hmin;
    in.hmax_m = map.mapHeader.hmax;
    in.pictureWidth_px = v.PictureWidth;
    in.pictureHeight_px = v.PictureHeight;
    views::DrawPreview(Picture3->image(), in);
    Picture3->MakePersistent();
    Picture3->update();
    const auto captions = views::PreviewCaptions(v);
    // Label1 has six entries, so the list of captions must not grow beyond that.
    for (std::size_t i = 0; i < captions.size(); ++i) Label1[i]->setText(captions[i]);
}

// Replaces just the field of the bar that moved; the others keep any fraction they had. The bars
// are not set again from the record here, unlike after a change of size.
void frm3Dpic::barChanged(QScrollBar* b, int value) {
    if (m_busy) return;
    views::ViewParameters& v = views::state().View3DParameters;
    const float f = float(value);
    if (b == HScroll1) v.ofx = f;
    else if (b == VScroll1) v.ofy = f;
    else if (b == HScroll2) v.theta = f;
    else if (b == VScroll2) v.phi = f;
    else if (b == HScroll3) v.disto = f;
    else if (b == HScroll4) v.amplx = f;
    else if (b == HScroll5) v.aper = f;
    views::Set3DViewParameters(true);
    Draw3DPreview();
}

// Runs on each change of the text, so the preview follows the typing. A new size puts the map
// centre back in the middle along that direction and leaves the other offset alone: a width of
// 1200 sets ofx to 600.
void frm3Dpic::sizeBoxChanged(QLineEdit* box) {
    if (m_busy) return;
    views::ViewParameters& v = views::state().View3DParameters;
    const int px = halfEven(ClampTextValue(kLeastPicture_px, kLargestPicture_px, box));
    if (box == Text1) {
        v.PictureWidth = std::int16_t(px);
        v.ofx = float(halfEven(px / 2.0));
    } else {
        v.PictureHeight = std::int16_t(px);
        v.ofy = float(halfEven(px / 2.0));
    }
    // A full update rather than a preview alone, because the offset bar needs its new maximum and
    // its new centre.
    updatectl();
}

// With no matching 2D picture to draw from, the dialog stays open and nothing changes. The flag is
// set before accept, as the caller reads it after exec returns.
void frm3Dpic::draw() {
    if (!pictures::FindSource2DPicture()) return;
    m_draw = true;
    accept();
}

// Restores the whole record, then runs Set3DViewParameters(true) so the view state follows it
// again. The networks elevation lives in the program settings, outside this copy, and keeps its
// last value.
void frm3Dpic::cancel() {
    views::state().View3DParameters = m_undo;
    views::Set3DViewParameters(true);
    reject();
}

void frm3Dpic::defaults() {
    views::Set3DViewParameters(false);
    const views::ViewParameters& v = views::state().View3DParameters;
    // Writing a box runs its handler only if the text really changes. When just the angles were
    // moved, neither box reacts, and the updatectl below is what brings the bars and the preview
    // back.
    Text1->setText(QString::number(v.PictureWidth));
    Text2->setText(QString::number(v.PictureHeight));
    updatectl();
}

void frm3Dpic::showNets() {
    // Projecting onto the open 3D pictures loads each one's view into the
    // program-wide record; the dialog's own view comes back afterwards, so a
    // following Draw draws what the dialog shows.
    const views::ViewParameters mine = views::state().View3DParameters;
    overlays::DrawNetwork(0);
    views::state().View3DParameters = mine;
    // Run after the record is back, so that the view state matches this dialog's view and not that
    // of the last picture projected onto.
    views::Set3DViewParameters(true);
}

namespace views {

void Show3DPictureDialog(frmPic* edited, QWidget* owner) {
    Picture3DState& s = picture3DState();
    // The flag and the pointer are set together: a null picture means a new one. They go through
    // the shared state because Draw3DPicture takes no arguments.
    s.New3DPictureFlag = edited == nullptr;
    s.EditedPicture = edited;
    bool draw = false;
    {
        frm3Dpic dialog(edited, owner);
        dialog.exec();
        // Copied out while the dialog still exists. The inner block then destroys the dialog, so
        // the drawing starts with the modal window gone.
        draw = dialog.drawChosen();
    }
    if (draw) Draw3DPicture();
}

} // namespace views
