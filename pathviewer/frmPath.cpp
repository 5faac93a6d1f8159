/*
 * Shows one radio path profile as a picture with labels, a movable cursor line and its read-out.
 * Loading a file or swapping the ends changes m_profile; the option menus change check marks, the
 * horizontal scale or the colours. These handlers end in DrawPathProfile, which gathers the
 * settings through options(), redraws the image and then places the labels and the cursor. The
 * cursor code depends on m_plot and m_pictureTexts from the latest drawing, so it has to run after
 * it. A resize sizes the picture first, draws it, and arranges the scroll bars last.
 */
#include "pathviewer/frmPath.h"

#include "core/ArgText.h"
#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/Language.h"
#include "core/UserMessages.h"
#include "pathviewer/PictureBox.h"
#include "pathviewer/ProfileCursor.h"
#include "pathviewer/RadioPathReader.h"
#include "pathviewer/ScrollLayout.h"
#include "pathviewer/ViewerDialogs.h"
#include "pathviewer/ViewerStartup.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <optional>

using namespace pathviewer;

namespace {

inline constexpr int kStartWidth_px = 600;
inline constexpr int kStartHeight_px = 400;
inline constexpr int kPictureMinWidth_px = 400;
inline constexpr int kPictureMinHeight_px = 200;
inline constexpr int kScrollLargeStep_px = 10;

// The designs' bitmap fonts do not exist here: the same sizes in fonts every
// Debian desktop has. The grid and tick steps follow their measured text.
QFont scaleFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(6.75);
    return f;
}
QFont labelFont() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(9);
    return f;
}

// The busy pointer for the life of a load or a drawing.
struct BusyPointer {
    // Qt keeps override cursors on a stack, so every set needs its restore; the destructor gives
    // it on early returns too.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// The client area reports its size changes.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override {
        // Empty until buildControls has finished, so a resize before that does nothing.
        if (onResize) onResize();
    }
};

QLabel* makeLabel(QWidget* parent, const QString& name, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(labelFont());
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    // Hidden explicitly, so that showing the window does not bring up an empty label with it.
    label->hide();
    return label;
}

void setBackground(QLabel* label, QRgb color) {
    QPalette pal = label->palette();
    // The Window colour is painted only because makeLabel turned on autoFillBackground. The text
    // is set to black so that it does not follow the desktop's palette.
    pal.setColor(QPalette::Window, QColor(color));
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
}

} // namespace

frmPath::frmPath(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VLpath"));
    ViewerOptions defaults;
    // Only the colours and the horizontal scale are kept in members; the other options live in the
    // menus' check marks.
    m_colors = defaults.colors;
    // Both dialogs are held as replaceable functions. The menu handlers accept an empty one and
    // treat it like a cancel.
    openDialog = [](QWidget* owner, const QString& initial) {
        return ShowPathOpenDialog(owner, initial, QStringLiteral("Formatted text file (TXT)"), QStringLiteral("*.txt"),
                                  QStringLiteral("Open a radio path"));
    };
    colorDialog = [](QWidget* owner, const QColor& c) { return ChooseViewerColor(owner, c); };

    // The language the main program keeps; the viewer only reads it.
    languageState().LangueIndex = StoredLanguageIndex();
    buildMenus();
    buildControls();
    // Comes after both builders, so that the menus and controls exist when the form is handed
    // over.
    TranslateForm(this);

    // The window itself takes the keyboard focus so that the arrow keys reach keyPressEvent; the
    // scroll bars are barred from it in buildControls.
    setFocusPolicy(Qt::StrongFocus);
    resize(kStartWidth_px, kStartHeight_px);
    // In the middle of the free part of the screen, frame and all.
    if (const QScreen* s = screen()) {
        // size() leaves out the window frame, so the expected margins are added before centring.
        QRect whole(QPoint(), size().grownBy(ExpectedFrameMargins(this)));
        whole.moveCenter(s->availableGeometry().center());
        MoveFrameTo(this, whole.topLeft());
    }
}

void frmPath::buildMenus() {
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, std::function<void()> f) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        // triggered comes from the user choosing an item, not from setChecked. The start-up marks
        // below and the setChecked calls in the handlers therefore start no drawing, which matters
        // here because Picture1 does not exist yet.
        connect(a, &QAction::triggered, this, [f] { f(); });
        return a;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menu_1"));
    item(file, QStringLiteral("menu1_1"), QStringLiteral("&Load"), [this] { menu1_Click(1); });
    file->addSeparator();
    item(file, QStringLiteral("menu1_4"), QStringLiteral("&Exit"), [this] { menu1_Click(4); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("menu_2"));
    item(edit, QStringLiteral("menu2_1"), QStringLiteral("&Copy"), [this] { menu2_Click(1); });
    edit->addSeparator();
    item(edit, QStringLiteral("menu2_3"), QStringLiteral("&Swap"), [this] { menu2_Click(3); });

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("menu_3"));
    const QString verticalScaleCaption = QStringLiteral("&Vertical scale");

    QMenu* fresnel = options->addMenu(QStringLiteral("&Fresnel zones"));
    const QString fresnelCaptions[] = {QStringLiteral("&0.6F1"), QStringLiteral("&1F1"), QStringLiteral("&1.41F1"),
                                       QStringLiteral("&Clearance")};
    for (int k = 1; k <= 4; ++k) {
        // The item arrays count from 1, like the object names and the index given to the handlers;
        // slot 0 is not filled.
        menu31[std::size_t(k)] = item(fresnel, QStringLiteral("menu31_%1").arg(k), fresnelCaptions[k - 1],
                                      [this, k] { menu31_Click(k); });
        // These items are in no action group, so any combination can be checked at once.
        menu31[std::size_t(k)]->setCheckable(true);
    }

    auto exclusive = [&](QMenu* menu, const QString& prefix, const QStringList& captions, auto& items,
                         std::function<void(int)> click) {
        // The group unchecks the old item when another is chosen, and a click on the checked one
        // leaves it checked. `items` needs one slot more than there are captions: six captions
        // fill slots 1 to 6.
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        for (int k = 1; k <= int(captions.size()); ++k) {
            QAction* a = item(menu, QStringLiteral("%1_%2").arg(ArgText(prefix),
                                                                ArgText(k)), captions[k - 1], [click, k] { click(k); });
            a->setCheckable(true);
            group->addAction(a);
            items[std::size_t(k)] = a;
        }
    };
    exclusive(options->addMenu(QStringLiteral("&Earth curvature")), QStringLiteral("menu32"),
              {QStringLiteral("&Ground"), QStringLiteral("&Beam")}, menu32, [this](int k) { menu32_Click(k); });
    QMenu* vertical = options->addMenu(verticalScaleCaption);
    exclusive(vertical, QStringLiteral("menu33"),
              {QStringLiteral("&Automatic"), QStringLiteral("&1     1:1"), QStringLiteral("&2   10:1"),
               QStringLiteral("&3   20:1"), QStringLiteral("&4   50:1"), QStringLiteral("&5 100:1")},
              menu33, [this](int k) { menu33_Click(k); });
    exclusive(options->addMenu(QStringLiteral("&Horizontal scale")), QStringLiteral("mnuhorz"),
              {QStringLiteral("&Automatic"), QStringLiteral("&1 km"), QStringLiteral("&5 km"), QStringLiteral("&10km")},
              mnuhorz, [this](int k) { mnuhorz_Click(k); });

    // The last Colors and Labels items carry the Vertical scale caption.
    QMenu* colors = options->addMenu(QStringLiteral("&Colors"));
    const QString colorCaptions[] = {QStringLiteral("&Earth"), QStringLiteral("&Ground"), QStringLiteral("&Sky"),
                                     verticalScaleCaption};
    for (int k = 1; k <= 4; ++k)
        menu34[std::size_t(k)] = item(colors, QStringLiteral("menu34_%1").arg(k), colorCaptions[k - 1],
                                      [this, k] { menu34_Click(k); });
    QMenu* labels = options->addMenu(QStringLiteral("&Labels"));
    const QString labelCaptions[] = {QStringLiteral("&System"), QStringLiteral("&Propagation"), verticalScaleCaption};
    for (int k = 1; k <= 3; ++k) {
        menu35[std::size_t(k)] = item(labels, QStringLiteral("menu35_%1").arg(k), labelCaptions[k - 1],
                                      [this, k] { menu35_Click(k); });
        menu35[std::size_t(k)]->setCheckable(true);
    }
    options->addSeparator();
    landCoverItem = item(options, QStringLiteral("menu3_8"), QStringLiteral("Land cover"), [this] { menu3_Click(8); });
    landCoverItem->setCheckable(true);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menu_4"));
    item(help, QStringLiteral("menu4_1"), QStringLiteral("&About"), [this] { menu4_Click(1); });

    // Start-up check marks.
    menu31[1]->setChecked(true);
    menu31[4]->setChecked(true);
    menu32[1]->setChecked(true);
    menu33[1]->setChecked(true);
    mnuhorz[1]->setChecked(true);
    for (int k = 1; k <= 3; ++k) menu35[std::size_t(k)]->setChecked(true);
}

// The labels and the cursor line are children of Picture1: they scroll with it and their positions
// are in picture pixels. The scroll bars and the corner box are children of the client area and
// stay in place while the picture moves beneath them.
void frmPath::buildControls() {
    auto* client = new ClientArea(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    m_client = client;
    setCentralWidget(client);

    Picture1 = new PictureBox(client);
    Picture1->setFont(scaleFont());
    // The column is already in picture pixels, so scrolling needs no correction here.
    Picture1->onMousePress = [this](int x) { SetProfileCursor(float(x), int(CursorMode::PixelColumn)); };
    Label1[0] = makeLabel(Picture1, QStringLiteral("Label1_1"), Qt::AlignLeft | Qt::AlignTop);
    Label1[1] = makeLabel(Picture1, QStringLiteral("Label1_2"), Qt::AlignRight | Qt::AlignTop);
    Label2 = makeLabel(Picture1, QStringLiteral("Label2"), Qt::AlignHCenter | Qt::AlignTop);
    Label3 = makeLabel(Picture1, QStringLiteral("Label3"), Qt::AlignLeft | Qt::AlignTop);
    Line1 = new CursorLine(Picture1);
    Line1->hide();

    HScroll1 = new QScrollBar(Qt::Horizontal, client);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, client);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar* s : {HScroll1, VScroll1}) {
        s->setFocusPolicy(Qt::NoFocus);
        s->setPageStep(kScrollLargeStep_px);
        s->setSingleStep(1);
        s->setMinimum(0);
        s->hide();
    }
    // A bar's value is the number of picture pixels hidden to the left or above: a value of 27
    // puts the picture's left edge at -27.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { Picture1->move(-v, Picture1->y()); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { Picture1->move(Picture1->x(), -v); });
    Picture2 = new QWidget(client);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    Picture2->hide();

    // Connected last, because the handler draws and arranges, which needs the picture, the labels,
    // the bars and the corner box.
    client->onResize = [this] { onClientResize(); };
}

const QImage& frmPath::picture() const { return Picture1->image(); }

// Collects the settings afresh for each drawing, so a changed check mark needs no other
// bookkeeping. Menu slots count from 1 and the option arrays from 0, hence the k + 1.
const ViewerOptions frmPath::options() const {
    ViewerOptions o;
    for (int k = 0; k < 4; ++k) o.fresnel[std::size_t(k)] = menu31[std::size_t(k + 1)]->isChecked();
    o.groundCurvature = menu32[1]->isChecked();
    // The vertical scale is the item's number, 1 for Automatic up to 6 for 100:1, and 0 if none is
    // checked. The horizontal scale counts from 0 instead, so "5 km", the third item, is 2.
    o.verticalScale = 0;
    for (int k = 1; k <= 6; ++k)
        if (menu33[std::size_t(k)]->isChecked()) {
            o.verticalScale = k;
            break;
        }
    o.horizontalScale = m_horizontalScale;
    for (int k = 0; k < 3; ++k) o.labels[std::size_t(k)] = menu35[std::size_t(k + 1)]->isChecked();
    o.landCover = landCoverItem->isChecked();
    o.colors = m_colors;
    return o;
}

void frmPath::onClientResize() {
    Picture1->move(0, Picture1->y());
    // The picture fills the client area but keeps a minimum size. A 300 x 500 client gets a 400 x
    // 500 picture; the horizontal bar then takes 17 pixels of height, so the vertical bar appears
    // as well and 283 x 483 stays visible.
    Picture1->resize(std::max(kPictureMinWidth_px, m_client->width()), std::max(kPictureMinHeight_px, m_client->height()));
    DrawPathProfile();
    ArrangeScrollBars();
}

void frmPath::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ArrangeScrollBars does nothing while the window is minimized, so the layout is done again on
    // any state change that leaves it unminimized.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) onClientResize();
}

void frmPath::ArrangeScrollBars() {
    if (isMinimized()) return;
    if (Picture1->x() > 0) Picture1->move(0, Picture1->y());
    if (Picture1->y() > 0) Picture1->move(Picture1->x(), 0);
    // The namespace is needed: inside the class the plain name finds this method, which takes no
    // arguments. The call to the free DrawPathProfile needs it for the same reason.
    const ScrollLayout s =
        pathviewer::ArrangeScrollBars(m_client->width(), m_client->height(), Picture1->width(), Picture1->height());
    HScroll1->setGeometry(0, s.visibleHeight, s.visibleWidth, kScrollBarThickness_px);
    VScroll1->setGeometry(s.visibleWidth, 0, kScrollBarThickness_px, s.visibleHeight);
    // A shrinking maximum pulls the value back, and the picture follows.
    HScroll1->setMaximum(s.horizontalMax);
    VScroll1->setMaximum(s.verticalMax);
    if (!s.horizontal) HScroll1->setValue(0);
    if (!s.vertical) VScroll1->setValue(0);
    HScroll1->setVisible(s.horizontal);
    VScroll1->setVisible(s.vertical);
    // The bars lie over the picture's edges as its siblings, so they must be raised to be seen.
    if (s.horizontal) HScroll1->raise();
    if (s.vertical) VScroll1->raise();
    // Where both bars show, neither reaches the square between their ends; Picture2 covers it so
    // that the picture does not show through.
    if (s.corner) {
        Picture2->setGeometry(s.visibleWidth, s.visibleHeight, kScrollBarThickness_px, kScrollBarThickness_px);
        Picture2->show();
        Picture2->raise();
    } else {
        Picture2->hide();
    }
    // onClientResize has put the picture at x = 0, but a bar whose value is still within its new
    // maximum sends no valueChanged. With the bar still at 20, this line brings the picture back
    // to -20.
    Picture1->move(-HScroll1->value(), -VScroll1->value());
}

void frmPath::DrawPathProfile() {
    BusyPointer busy;
    // Hidden before each drawing because placeLabels skips an empty text without hiding its label;
    // an old label would otherwise stay on the new picture.
    for (QLabel* l : {Label1[0], Label1[1], Label2, Label3}) l->hide();
    Line1->hide();
    QImage& image = Picture1->image();
    // The image is reallocated only when the size has changed; `image` refers to the picture box's
    // own image, so the drawing goes straight into it.
    if (image.size() != Picture1->size()) image = QImage(Picture1->size(), QImage::Format_RGB32);
    const ProfileDrawing drawing = pathviewer::DrawPathProfile(image, Picture1->font(), m_profile, options(), m_plot);
    m_pictureTexts = drawing.texts;
    placeLabels(drawing);
    // The box cannot notice that its image was changed through the reference, so it is told to
    // repaint.
    Picture1->update();
    // Each drawing sends the cursor to the point of least clearance, so a position the user chose
    // is not kept. When nothing was drawn, the line and the read-out stay hidden.
    if (drawing.drawn) SetProfileCursor(float(m_plot.MinClearanceDistance), int(CursorMode::Distance));
}

void frmPath::placeLabels(const ProfileDrawing& drawing) {
    const int W = Picture1->width();
    for (int k = 0; k < 2; ++k) {
        QLabel* l = Label1[std::size_t(k)];
        if (drawing.siteLabel[std::size_t(k)].isEmpty()) continue;
        setBackground(l, m_colors[kSkyColor]);
        l->setText(drawing.siteLabel[std::size_t(k)]);
        l->adjustSize();
        // adjustSize must come first, since the right label is placed by its width: in a 600-pixel
        // picture a 100-pixel label starts at 496 and leaves 4 pixels free.
        l->move(k == 0 ? 3 : W - l->width() - 4, 3);
        l->show();
    }
    if (!drawing.propagationLabel.isEmpty()) {
        setBackground(Label2, m_colors[kSkyColor]);
        Label2->setText(drawing.propagationLabel);
        Label2->adjustSize();
        Label2->move((W - Label2->width()) / 2, 3);
        Label2->show();
    }
}

void frmPath::SetProfileCursor(float value, int mode) {
    // `value` is a pixel column, a distance or a number of points to step, depending on the mode.
    // Any other mode leaves the cursor point alone and only places the line and the read-out
    // again.
    if (mode >= 0 && mode <= 2)
        m_cursorPoint = MoveCursorPoint(m_cursorPoint, value, CursorMode(mode), m_profile, m_plot, Picture1->width());
    const int W = Picture1->width();
    const int H = Picture1->height();
    const CursorReadout r = CursorReadoutAt(m_cursorPoint, m_profile, m_plot, landCoverItem->isChecked(), W, H);
    if (!r.visible) return;
    Label3->setText(r.text);
    Label3->adjustSize();
    const CursorLabelPlace place = PlaceCursorLabel(r, Label3->width(), Label3->height(), W, H);
    Label3->setAlignment((place.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    // The read-out moves aside, away from the cursor line, past the texts of
    // the picture it would cover (the height labels at both ends, the scale
    // labels along the bottom); where that leaves the picture, it moves up
    // or down beside the line, nearest first, until it covers none. Larger
    // fonts make the box tall enough to need the second way.
    const auto coveredBy = [this](const QRect& r) {
        // Gives the rectangle around all the drawn texts that `r` touches, or nothing when it is
        // clear of them. toAlignedRect rounds outwards, so a text that reaches only partly into a
        // pixel still counts.
        std::optional<QRect> covered;
        for (const PictureText& t : m_pictureTexts)
            if (const QRect box = t.box.toAlignedRect(); box.intersects(r)) covered = covered ? covered->united(box) : box;
        return covered;
    };
    const auto aside = [&](QRect r) -> std::optional<QRect> {
        // Each try jumps past everything now covered, always in the same direction, and then looks
        // again, as the new place may touch other texts. For a text on columns 100 to 139 the box
        // ends at 98 or starts at 141, leaving one column free. Eight tries bound the loop, and a
        // clear place outside the picture is refused.
        for (int tries = 0; tries < 8; ++tries) {
            const std::optional<QRect> covered = coveredBy(r);
            if (!covered) return r.left() >= 0 && r.right() < W && r.top() >= 0 && r.bottom() < H
                                     ? std::optional<QRect>(r) : std::nullopt;
            if (place.rightAligned) r.moveRight(covered->left() - 2);
            else r.moveLeft(covered->right() + 2);
        }
        return std::nullopt;
    };
    std::optional<QRect> readout;
    // A quarter of the box's height, but at least 1: a box under 4 pixels high would otherwise
    // give a step of 0 and an endless loop.
    const int step = std::max(1, place.rect.height() / 4);
    for (int dy = 0; !readout && dy <= H; dy += step)
        for (const int sign : {-1, 1}) {
            // With a box 40 pixels high the offsets tried are 0, -10, 10, -20, 20 and so on; the
            // sign makes no difference at 0, so that is tried once. Each height is tried in place
            // first and then moved aside.
            if (readout || (dy == 0 && sign > 0)) continue;
            const QRect r = place.rect.translated(0, sign * dy);
            if (r.top() < 0 || r.bottom() >= H) continue;
            if (!coveredBy(r)) readout = r;
            else readout = aside(r);
        }
    // If no clear place was found, the read-out takes its first position and covers what is there.
    Label3->setGeometry(readout ? *readout : place.rect);
    Label3->show();
    Line1->setGeometry(r.x, 0, 1, H + 1);
    // The line breaks off where it would cross a label: the site and
    // propagation labels over the picture and the texts drawn into it.
    // The labels count from their first placing: before the window is first
    // shown none of them is "visible", and the first drawing comes then.
    QRegion drawn(0, 0, 1, H + 1);
    // A mask is in the line's own coordinates, so each box is shifted by the line's x. For a line
    // at 250, a label on columns 240 to 359 becomes -10 to 109, which includes column 0, and its
    // rows are cut out; one that starts at 260 cuts nothing.
    for (const QLabel* l : {Label1[0], Label1[1], Label2})
        if (!l->isHidden()) drawn -= QRegion(l->geometry().translated(-r.x, 0));
    for (const PictureText& t : m_pictureTexts) drawn -= QRegion(t.box.toAlignedRect().translated(-r.x, 0));
    Line1->setMask(drawn);
    Line1->show();
    Line1->raise();
    // The read-out is not cut out of the line's mask, so it has to be raised after the line to
    // cover it.
    Label3->raise();
}

void frmPath::LoadRadioPathFile(const QString& path) {
    RadioPathReadResult result;
    {
        // The inner block ends the busy pointer before an error message can wait for the user.
        BusyPointer busy;
        result = ReadRadioPathFile(path, m_profile);
    }
    // A refused file changes nothing: the profile, the plot and the picture stay as they were.
    if (!result.ok) {
        ShowMessage(QStringLiteral("Error in file!\n%1").arg(result.error), MsgStyle::Exclamation);
        return;
    }
    m_profile = result.profile;
    // These values were worked out for the old points, so they are cleared before the new profile
    // is drawn.
    m_plot.EarthBulge.fill(0);
    m_plot.FresnelRadius.fill(0);
    m_plot.ClearanceRatio.fill(0);
    // Only the item's availability changes; its check mark stays, and options() still reports it.
    landCoverItem->setEnabled(result.hasLandCover);
    DrawPathProfile();
}

void frmPath::menu1_Click(int index) {
    if (index == 1) {
        const QString path = openDialog ? openDialog(this, m_profile.LastPathFile) : QString();
        if (!path.isEmpty()) LoadRadioPathFile(path);
    } else if (index == 4) {
        // Leads to closeEvent, so Exit asks the same question as the window's close button.
        close();
    }
}

void frmPath::menu2_Click(int index) {
    if (index == 1) {
        QString error;
        // Copies the image alone; the labels, the cursor line and the read-out are widgets on top
        // of it and not part of it.
        if (!CopyPictureToClipboard(Picture1->image(), &error))
            ShowMessage(QStringLiteral("The picture was not copied.\n%1").arg(error), MsgStyle::Exclamation);
    } else if (index == 3) {
        SwapPathEnds(m_profile);
        DrawPathProfile();
    }
}

void frmPath::menu3_Click(int index) {
    // The other items are submenu headings and the separator.
    if (index == 8) DrawPathProfile();
}

// Qt has already switched the item's mark when the click arrives, so drawing again is enough; the
// Labels and Land cover items work the same way.
void frmPath::menu31_Click(int) { DrawPathProfile(); }

void frmPath::menu32_Click(int index) {
    menu32[std::size_t(index)]->setChecked(true);
    DrawPathProfile();
}

void frmPath::menu33_Click(int index) {
    // Sets the marks itself, so the method also works when called without a click. An index
    // outside 1 to 6 clears them all, and options() then gives a vertical scale of 0.
    for (int i = 1; i <= 6; ++i) menu33[std::size_t(i)]->setChecked(i == index);
    DrawPathProfile();
}

void frmPath::mnuhorz_Click(int index) {
    for (int i = 1; i <= 4; ++i) mnuhorz[std::size_t(i)]->setChecked(i == index);
    // Must be kept in step with the marks, because options() reads this member and not the menu: 0
    // is Automatic, 1 to 3 the fixed scales.
    m_horizontalScale = index - 1;
    DrawPathProfile();
}

void frmPath::menu34_Click(int index) {
    if (index < 1 || index > 4) return;
    // A reference into m_colors, so the assignment below changes the stored colour directly. An
    // invalid answer from the dialog leaves it as it was.
    QRgb& color = m_colors[std::size_t(index - 1)];
    const QColor chosen = colorDialog ? colorDialog(this, QColor(color)) : QColor(color);
    if (chosen.isValid()) color = chosen.rgb();
    DrawPathProfile();
}

void frmPath::menu35_Click(int) { DrawPathProfile(); }

void frmPath::menu4_Click(int index) {
    if (index != 1) return;
    const QStringList version = ProgramVersion().split(QLatin1Char('.'));
    // Only the first two parts of the version are shown; value() gives an empty text for a missing
    // part.
    ShowMessage(ProductLongTitle() + QStringLiteral("\nVersion ") + version.value(0) + QStringLiteral(".") +
                    version.value(1) + QStringLiteral("\n") + MakerCallSign(),
                MsgStyle::OkOnly);
}

void frmPath::keyPressEvent(QKeyEvent* event) {
    // Only the key counts, whatever Shift or Ctrl.
    if (event->key() == Qt::Key_Left) SetProfileCursor(-1, int(CursorMode::StepPoints));
    else if (event->key() == Qt::Key_Right) SetProfileCursor(1, int(CursorMode::StepPoints));
    else QMainWindow::keyPressEvent(event);
}

void frmPath::closeEvent(QCloseEvent* event) {
    // When the session is ending the window closes without the question, which would otherwise
    // hold up the log-out.
    if (m_sessionEnding) {
        event->accept();
        return;
    }
    const int answer = ShowMessage(QStringLiteral("Exit program...\nAre you sure ?"), MsgStyle::YesNo + MsgStyle::Question);
    // Only Yes closes the window; any other answer ignores the event, which keeps the window open.
    if (answer == MsgResult::Yes) event->accept();
    else event->ignore();
}
