#include "overlays/UnitMarkers.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "network/NetworkModel.h"
#include "network/UnitPositionCheck.h"
#include "network/UnitQueries.h"
#include "pictures/BusyPointer.h"
#include "pictures/frmPic.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureWindows.h"
#include "overlays/UnitMarkerRules.h"
#include "pictures/UnitOverlayHooks.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <vector>

namespace overlays {

namespace {

// The cross of a unit without an icon reaches this far left and up of the
// position, and one pixel less far right and down (the line ends are not set).
constexpr int kCrossBack_px = 2;
constexpr int kCrossForward_px = 3;
// The icon number a label remembers, so that an unchanged icon is not set again.
const char* const kIconProperty = "unitIconIndex";

// What every unit of one DrawUnits call shares.
struct MarkerCall {
    UnitRange range;
    MarkerPainting painting;
    std::vector<char> shown;                 // by unit - range.first
    const std::vector<QImage>* icons = nullptr;
};

QFont unitLabelFont(const frmPic& window) {
    QFont font;
    if (programSettings().overlays.UnitFontSize != 0) {
        font.setFamilies({window.font().family(), QStringLiteral("DejaVu Sans")});
        font.setPixelSize(kNormalUnitFont_px);
    } else {
        // The small label font, with DejaVu Sans where it is missing.
        font.setFamilies({QStringLiteral("Small Fonts"), QStringLiteral("DejaVu Sans")});
        font.setPixelSize(kSmallUnitFont_px);
    }
    font.setItalic(false);
    return font;
}

void hideMarker(QLabel* icon, QLabel* label) {
    if (icon) icon->hide();
    if (label) {
        label->hide();
        label->setEnabled(false);
    }
}

void setLabelColours(QLabel* label, const QColor& fore, const QColor& back, bool opaque) {
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) != fore || palette.color(QPalette::Window) != back) {
        palette.setColor(QPalette::WindowText, fore);
        palette.setColor(QPalette::Window, back);
        label->setPalette(palette);
    }
    if (label->autoFillBackground() != opaque) label->setAutoFillBackground(opaque);
}

void setIcon(QLabel* icon, int index, const QImage& image) {
    if (icon->property(kIconProperty).toInt() != index + 1) {
        icon->setPixmap(QPixmap::fromImage(image));
        icon->setProperty(kIconProperty, index + 1);
    }
    if (icon->size() != image.size()) icon->resize(image.size());
}

// One unit on one map picture.
void drawUnitOn(frmPic& w, int u, const MarkerCall& call, QPainter& painter, const QFont& pictureFont) {
    if (!w.ensureUnitMarker(u)) return;
    QLabel* icon = w.Image1[std::size_t(u)];
    QLabel* label = w.Label4[std::size_t(u)];
    const network::NetworkState& net = network::state();
    const network::UnitRecord unit = net.units[u];

    // The label takes the picture's font name and size (its bold stays).
    QFont labelFont = label->font();
    labelFont.setFamilies(pictureFont.families());
    labelFont.setPixelSize(pictureFont.pixelSize());

    float xf = 0, yf = 0;
    if (!call.shown[std::size_t(u - call.range.first)] || !UnitHasPosition(unit) ||
        !GeoToPicture(w, unit.longitude_deg, unit.latitude_deg, xf, yf)) {
        if (label->font() != labelFont) label->setFont(labelFont);
        hideMarker(icon, label);
        return;
    }
    const int x = pictures::RoundPixel(xf), y = pictures::RoundPixel(yf);
    const QColor fore = QColor::fromRgb(pictures::RgbOfProgramColour(unit.foreColor));
    const QColor back = QColor::fromRgb(pictures::RgbOfProgramColour(unit.backColor));

    const int iconCount = call.icons ? int(call.icons->size()) : 0;
    const int iconIndex = UnitIconIndex(network::GetUnitIcon(std::int16_t(u)), iconCount);
    const QImage* image = iconIndex >= 0 ? &(*call.icons)[std::size_t(iconIndex)] : nullptr;
    int labelTop = y;
    if (image) {
        setIcon(icon, iconIndex, *image);
        labelTop = y + image->height() / 2;
    } else if (call.painting.paintCrossBoxText) {
        const pictures::GdiPen pen{fore.rgb(), 1, pictures::GdiLineStyle::Solid};
        pictures::DrawGdiLine(w.Picture1->image(), pen, x - kCrossBack_px, y, x + kCrossForward_px, y);
        pictures::DrawGdiLine(w.Picture1->image(), pen, x, y - kCrossBack_px, x, y + kCrossForward_px);
    }

    // The label: bold for a ticked unit, in the picture's font and colours.
    const network::UnitExtra* extra = net.unitExtras.at(u);
    labelFont.setBold(extra && UnitTicked(*extra));
    labelFont.setItalic(false);
    if (label->font() != labelFont) label->setFont(labelFont);
    label->setEnabled(true);
    const QString caption = UnitCaption(unit);
    const bool hasText = !caption.trimmed().isEmpty();
    const QFontMetrics metrics(labelFont);
    const int width = hasText ? metrics.horizontalAdvance(caption) : 0;
    const int height = metrics.height();
    if (label->textFormat() != Qt::PlainText) label->setTextFormat(Qt::PlainText);
    if (label->text() != caption) label->setText(caption);
    if (label->size() != QSize(width, height)) label->resize(width, height);
    const int left = LabelLeft(LabelPlacementOf(unit.labelStyle), x, width);
    label->move(left, labelTop);

    const bool boxed = hasText && !LabelTransparent(unit.labelStyle);
    setLabelColours(label, fore, back, boxed);
    const QRect labelRect(left, labelTop, width, height);
    if (boxed && call.painting.paintCrossBoxText) painter.fillRect(labelRect, back);

    if (call.painting.paintTraceDot) {
        pictures::DrawDot(w.Picture1->image(), x, y, fore.rgb(), back.rgb());
    } else if (hasText && call.painting.paintCrossBoxText) {
        painter.setFont(labelFont);
        painter.setPen(fore);
        painter.drawText(labelRect, int(Qt::AlignLeft | Qt::AlignVCenter), caption);
    }

    if (image) {
        const QPoint iconTopLeft(x - image->width() / 2, labelTop - image->height());
        icon->move(iconTopLeft);
        if (call.painting.paintIcon) painter.drawImage(iconTopLeft, *image);
        icon->show();
        icon->raise();
    } else {
        icon->hide();
    }
    label->setVisible(hasText);
    if (hasText) label->raise();
}

void drawUnitsOn(frmPic& w, const MarkerCall& call) {
    PictureBox* box = w.Picture1;
    if (call.painting.clearLayers) box->Cls();
    // Picture drawing state: solid lines of width 1, the unit label font.
    box->Pen().width_px = 1;
    box->Pen().style = pictures::GdiLineStyle::Solid;
    const QFont font = unitLabelFont(w);
    if (box->DrawFont() != font) box->setDrawFont(font);
    {
        // Lines are set straight into the pixels while the painter draws the
        // rest: the image must own its pixels first (bits() detaches it).
        box->image().bits();
        QPainter painter(&box->image());
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int u = call.range.first; u <= call.range.last; ++u) drawUnitOn(w, u, call, painter, font);
    }
    box->update();
}

} // namespace

void DrawUnits(int unit, int mode) {
    pictures::BusyPointer busy;
    LetWindowsCatchUp();
    const pictures::UnitOverlayHooks& hooks = pictures::unitOverlayHooks();
    MarkerCall call;
    call.range = UnitRangeFor(unit, network::state().units.count());
    call.painting = MarkerPaintingFor(mode, hooks.aprsDisplayMode && hooks.aprsDisplayMode());
    if (hooks.unitIcons) call.icons = &hooks.unitIcons();
    const bool showIfMember = programSettings().editors.UnitShowIfMember != 0;
    for (int u = call.range.first; u <= call.range.last; ++u)
        call.shown.push_back(UnitShown(network::state(), u, call.range.single(), showIfMember) ? 1 : 0);

    std::vector<QPointer<frmPic>> pictures;
    for (frmPic* w : pictures::PictureWindows())
        if (CarriesUnitMarkers(w->Pictype, w->Source)) pictures.emplace_back(w);
    for (const QPointer<frmPic>& w : pictures) {
        // A window closed while events ran, or a unit table changed under
        // the loop, only ends the drawing for that window.
        if (!w || call.range.last > network::state().units.count()) continue;
        drawUnitsOn(*w, call);
        LetWindowsCatchUp();
    }
}

float UnitGroundElevation(float lon_deg, float lat_deg) {
    return GroundElevationAt(lon_deg, lat_deg).value_or(0.0f);
}

bool SetUnitPosition(float lon_deg, float lat_deg) {
    network::NetworkState& net = network::state();
    const std::int16_t u = net.CurrentUnit;
    if (!net.units.contains(u)) return false;
    // Every move of a unit on a map, from the units window and from live
    // positions comes through here: an impossible position stops here.
    if (!network::IsValidUnitPosition(lat_deg, lon_deg)) return false;
    network::UnitRecord& unit = net.units[u];
    unit.longitude_deg = lon_deg;
    unit.latitude_deg = lat_deg;
    const float ground_m = UnitGroundElevation(lon_deg, lat_deg);
    unit.elevation_m = network::IsValidUnitElevation(ground_m) ? ground_m : 0.0f;
    DrawUnits(u, UnitDrawMode::Repaint);
    const pictures::UnitOverlayHooks& hooks = pictures::unitOverlayHooks();
    if (hooks.markPositionsChanged) hooks.markPositionsChanged();
    const std::int32_t gpsStatus = hooks.gpsStatus ? hooks.gpsStatus() : 0;
    if ((gpsStatus & kGpsMulticastBit) && hooks.sendUnitPosition) hooks.sendUnitPosition(u);
    return true;
}

void DrawLineGdi(PictureBox* picture, double x1, double y1, double x2, double y2, std::int32_t colour) {
    pictures::GdiPen pen = picture->Pen();
    pen.colour = pictures::RgbOfProgramColour(colour);
    pictures::DrawGdiLine(picture->image(), pen, x1, y1, x2, y2);
    picture->update();
}

} // namespace overlays
