#include "pictures/PictureMouse.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "core/ArgText.h"
#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/UserMessages.h"
#include "core/WindowCloseGate.h"
#include "network/NetworkModel.h"
#include "network/UnitPositionCheck.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmGrid.h"
#include "pictures/frmPic.h"
#include "pictures/ObjectEditorLink.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureSelection.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "pictures/UnitOverlayHooks.h"
#include "pictures/VirtualKeys.h"
#include "pictures/MapOverlays.h"
#include "terrain/MapState.h"
#include "terrain/frmMapPro.h"
#include "terrain/MapGridLookup.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictures {

PictureMouseHooks& pictureMouseHooks() {
    static PictureMouseHooks hooks;
    return hooks;
}

UnitMarkerState& unitMarkerState() {
    static UnitMarkerState s;
    return s;
}

namespace {

constexpr int kButtonLeft = 1;
constexpr int kButtonRight = 2;
constexpr int kButtonMiddle = 4;
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr double kTipLifetime_s = 20.0;

bool mouseCoordinatesShown() {
    const auto& hook = pictureMouseHooks().mouseCoordinatesShown;
    return hook ? hook() : true;
}

void updateStereoMarker(frmPic& w, int x, int y, int step, bool relative) {
    const auto& hook = pictureMouseHooks().updateStereoMarker;
    if (hook) hook(&w, x, y, step, relative);
}

bool sizingPointer(const frmPic& w) { return w.Picture1->cursor().shape() == Qt::SizeAllCursor; }

void hideSelection(frmPic& w) {
    w.Shape2.setVisible(false);
    w.Line3.setVisible(false);
    w.Line5.setVisible(false);
}

void closeToolWindows() {
    if (terrain::frmGrid* grid = terrain::frmGrid::current()) CloseWindowWhenFree(grid);
    if (const auto& hook = pictureMouseHooks().closeRadioLinkWindow) hook();
}

double secondsSinceMidnight() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

int roundPx(double v) { return std::isfinite(v) ? int(std::nearbyint(v)) : 0; }

void scrollBy(QScrollBar* bar, double delta) {
    if (!bar->isVisible()) return;
    const long value = std::lround(bar->value() + delta);
    // A value outside the bar's range is not applied.
    if (value < bar->minimum() || value > bar->maximum()) return;
    bar->setValue(int(value));
}

} // namespace

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return kButtonLeft;
    case Qt::RightButton: return kButtonRight;
    case Qt::MiddleButton: return kButtonMiddle;
    default: return 0;
    }
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) shift |= kShift;
    if (modifiers.testFlag(Qt::ControlModifier)) shift |= kCtrl;
    if (modifiers.testFlag(Qt::AltModifier)) shift |= kAlt;
    return shift;
}

void PictureMouseDown(frmPic& w, int button, int shift, double x, double y) {
    w.inFocus = true;
    if (shift == kCtrl) {
        // The drag itself scrolls in the move handler.
        w.Picture1->setCursor(Qt::SizeAllCursor);
        return;
    }
    float lon = 0, lat = 0;
    const bool geoPicture = w.Pictype == PicType::NorthUpMap || w.Pictype == PicType::Calibrated;
    if (geoPicture) PictureToGeo(w, float(x), float(y), lon, lat);   // extrapolated off the picture
    if (!geoPicture) {
        // No position here, but on an uncalibrated picture the anchor follows
        // the press, so that a drag never starts from an older press.
        if (w.Pictype == PicType::Uncalibrated) {
            hideSelection(w);
            w.selX0 = w.selX1 = roundPx(x);
            w.selY0 = w.selY1 = roundPx(y);
        }
    } else {
        const std::int16_t single = unitMarkerState().SingleSelectedUnit;
        if (shift == kShift && button == kButtonLeft && single > 0) {
            const network::UnitRecord* unit = network::state().units.at(single);
            float px = 0, py = 0;
            if (unit && GeoToPicture(w, unit->longitude_deg, unit->latitude_deg, px, py)) {
                // Measure from the selected unit to the pressed point.
                w.selX0 = roundPx(px);
                w.selY0 = roundPx(py);
                w.Shape2.setVisible(true);
                PictureMouseMove(w, kButtonLeft, 0, x, y);
                return;
            }
        }
        if (button == kButtonRight && w.Shape2.Visible()) {
            if (shift == kShift) {
                PictureMouseMove(w, kButtonLeft, 0, x, y);
                return;
            }
            const int left = roundPx(w.Shape2.Left()), top = roundPx(w.Shape2.Top());
            const double width = w.Shape2.Width(), height = w.Shape2.Height();
            if (x < left || x > left + width || y < top || y > top + height) return;
            if (ShowMessage(QStringLiteral("Create a \"zoom\" picture from selection?"),
                            MsgStyle::YesNo | MsgStyle::Question) != MsgResult::Yes)
                return;
            MakeZoomPicture(w);
        }
        hideSelection(w);
        SetStatusText(QString());
        w.selX0 = w.selX1 = roundPx(x);
        w.selY0 = w.selY1 = roundPx(y);
        ShowCursorPosition(lon, lat, 0);
        if (ObjectAddMode()) w.putWaypoint();
    }
    if (!CommandsWait()) updateStereoMarker(w, roundPx(x), roundPx(y), 0, false);
    w.lastClick = std::int16_t(button * 10 + shift);
}

frmPic* MakeZoomPicture(frmPic& source) {
    const int sourceW = source.Picture1->ScaleWidth(), sourceH = source.Picture1->ScaleHeight();
    const PixelRect selection{roundPx(source.Shape2.Left()), roundPx(source.Shape2.Top()),
                              roundPx(source.Shape2.Width()), roundPx(source.Shape2.Height())};
    if (selection.width <= 0 || selection.height <= 0 || sourceW <= 0 || sourceH <= 0) return nullptr;
    int innerW = sourceW, innerH = sourceH;
    if (QMdiArea* area = PictureHostArea()) {
        innerW = area->viewport()->width();
        innerH = area->viewport()->height();
    }
    const int targetW = std::max(1, std::min(int(0.99 * innerW), sourceW));
    const int targetH = std::max(1, std::min(int(0.99 * innerH), sourceH));
    frmPic* target = LoadPictureFile(QString(), PicType::Calibrated);
    if (!target) return nullptr;
    const PixelRect r = ZoomSourceRect(selection, targetW, targetH);
    target->Picture1->setPictureSize(targetW, targetH);
    StretchPicturePersistent(source.Picture1, target->Picture1, r.left, r.top, r.width, r.height, 0, 0, targetW,
                             targetH, RasterOp::SrcCopy);
    MakePicturePersistent(target->Picture1);
    target->Picture1->resize(targetW, targetH);
    ArrangePictureForm(target);
    // Corners from the source's geo-reference at the enlarged rectangle.
    const float right = float(r.left + r.width - 1), bottom = float(r.top + r.height - 1);
    PictureToGeo(source, float(r.left), float(r.top), target->lon1, target->lat1);
    PictureToGeo(source, right, float(r.top), target->lon2, target->lat2);
    PictureToGeo(source, right, bottom, target->lon3, target->lat3);
    PictureToGeo(source, float(r.left), bottom, target->lon4, target->lat4);
    target->Pictype = PicType::Calibrated;
    target->Source = QStringLiteral("Zoom of ") + FileNameOf(source.filename);
    return target;
}

void PictureMouseMove(frmPic& w, int buttons, int shift, double x, double y) {
    if (shift == kCtrl && buttons != 0) {
        if (w.dragging) {
            scrollBy(w.HScroll1, w.dragX - x);
            scrollBy(w.VScroll1, w.dragY - y);
        } else {
            w.dragX = float(x);
            w.dragY = float(y);
            w.dragging = true;
            w.Picture1->setCursor(Qt::SizeAllCursor);
        }
        return;
    }
    if (sizingPointer(w)) w.Picture1->unsetCursor();
    w.dragging = false;
    const ObjectEditorLink& editor = objectEditorLink();
    w.bandAllowed = !(ObjectAddMode() && editor.editorShown && editor.editorShown());

    if (buttons != 0 && w.inFocus && w.Pictype < PicType::View3D && !CommandsWait() && w.bandAllowed) {
        w.selX1 = ClampBandCoordinate(x, w.Picture1->ScaleWidth());
        w.selY1 = ClampBandCoordinate(y, w.Picture1->ScaleHeight());
        const SelectionBand band = BandBetween(w.selX0, w.selY0, w.selX1, w.selY1);
        if (!band.shown) {
            w.selectionText.clear();
            hideSelection(w);
        } else {
            w.Shape2.setGeometry(band.left, band.top, band.width, band.height);
            w.Line3.setEnds(w.selX0, w.selY0, w.selX1, w.selY1);
            w.Line5.setEnds(w.selX0, w.selY0, w.selX1, w.selY1);
            w.Line5.setVisible(true);
            w.Line3.setVisible(true);
            w.Shape2.setVisible(true);
            // Corners one beyond the last pixel still have a position (the
            // transform extrapolates), so the written values count, not the
            // on-picture answer.
            constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
            float lonA = kNone, latA = kNone, lonB = kNone, latB = kNone;
            GreatCircle arc;
            if (w.Pictype == PicType::NorthUpMap || w.Pictype == PicType::Calibrated) {
                PictureToGeo(w, float(w.selX0), float(w.selY0), lonA, latA);
                PictureToGeo(w, float(w.selX1), float(w.selY1), lonB, latB);
            }
            const bool measured =
                std::isfinite(lonA) && std::isfinite(latA) && std::isfinite(lonB) && std::isfinite(latB);
            if (measured) arc = GreatCircleBetween(lonA, latA, lonB, latB);
            w.selectionText = SelectionText(band.width, band.height, measured, arc);
        }
    }

    QString text;
    float lon = 0, lat = 0;
    if (mouseCoordinatesShown() && (w.Pictype == PicType::NorthUpMap || w.Pictype == PicType::Calibrated) &&
        PictureToGeo(w, float(x), float(y), lon, lat) && (lon != w.lastLon || lat != w.lastLat)) {
        const std::int16_t bits = coordinateState().CursLabel;
        if (bits & 1) text = FormatLatDms(lat) + QLatin1Char(' ') + FormatLonDms(lon);
        if (bits & 2) text += QStringLiteral("  ") + FormatGridRef(lon, lat);
        if (bits & 4) text += QStringLiteral("  X=%1 Y=%2").arg(ArgText(roundPx(x)), ArgText(roundPx(y)));
        float column = 0, row = 0, elevation = 0;
        // Only ground the map holds: none before a map, after a new network
        // or on a void, rather than 0 m.
        if ((bits & 8) && GeoToGrid(lon, lat, column, row, elevation, 0))
            if (const std::optional<float> ground = MapGroundAtGrid(column, row))
                text += QLatin1Char(' ') + QString::number(double(*ground)).trimmed() + QLatin1Char('m');
        w.lastLon = lon;
        w.lastLat = lat;
    }
    if (w.Shape2.Visible()) text += w.selectionText;
    if (!text.isEmpty()) SetStatusText(text);
}

void PictureMouseUp(frmPic& w) {
    w.dragging = false;
    if (sizingPointer(w)) w.Picture1->unsetCursor();
}

void PictureDblClick(frmPic& w) {
    if (w.lastClick != 10 || ObjectAddMode()) return;
    const auto& owner = pictureMouseHooks().mainWindow;
    terrain::frmMapPro* dialog = terrain::frmMapPro::instance(owner ? owner() : nullptr);
    if (!dialog) return;
    const CoordinateState& cursor = coordinateState();
    dialog->takeCentre(cursor.CursorLon, cursor.CursorLat);
    dialog->show();
    dialog->raise();
}

void GripMouseDown(frmPic& w, double x, double y) {
    w.gripX = float(x);
    w.gripY = float(y);
}

void GripMouseUp(frmPic& w, double x, double y) {
    if (w.windowStateCode() != WindowStateCode::Normal) return;
    QSize size = w.QWidget::size();
    if (x != w.gripX) size.setWidth(size.width() + roundPx(x - w.gripX));
    if (y != w.gripY) size.setHeight(size.height() + roundPx(y - w.gripY));
    w.resize(size.expandedTo(w.minimumSizeHint()));
}

int UnitMarkerAt(const frmPic& w, double x, double y, bool* onIcon) {
    const QPoint at(int(std::floor(x)), int(std::floor(y)));
    // Later units lie over earlier ones; labels over icons.
    for (std::size_t u = w.Label4.size(); u-- > 1;) {
        const QLabel* label = w.Label4[u];
        if (label && label->isVisibleTo(w.Picture1) && label->geometry().contains(at)) {
            if (onIcon) *onIcon = false;
            return int(u);
        }
    }
    for (std::size_t u = w.Image1.size(); u-- > 1;) {
        const QLabel* icon = u < w.Image1.size() ? w.Image1[u] : nullptr;
        if (icon && icon->isVisibleTo(w.Picture1) && icon->geometry().contains(at)) {
            if (onIcon) *onIcon = true;
            return int(u);
        }
    }
    return 0;
}

void UpdateSingleSelectedUnit() {
    const network::NetworkState& net = network::state();
    unitMarkerState().SingleSelectedUnit = ScanSingleSelectedUnit(net.units.count(), [&net](int u) {
        const network::UnitExtra* extra = net.unitExtras.at(u);
        return extra ? extra->coverageBits : 0.0f;
    });
}

namespace {

QString toolTipText(int unit) {
    network::NetworkState& net = network::state();
    const network::UnitRecord* record = net.units.at(unit);
    const PictureMouseHooks& hooks = pictureMouseHooks();
    if (hooks.aprsLinkEnabled && hooks.aprsLinkEnabled()) {
        const QString name = record ? record->name.text() : QString();
        const QString key = name.trimmed().toLower();
        if (hooks.aprsStations)
            for (const auto& [call, text] : hooks.aprsStations())
                if (call.trimmed().toLower() == key) return (name + QStringLiteral("\r\n") + text).trimmed();
        return name + QStringLiteral("\r\nNot received yet");
    }
    const network::UnitExtra* extra = net.unitExtras.at(unit);
    return extra ? extra->description : QString();
}

void showToolTip(frmPic& w, int unit, const QString& text) {
    if (text.isEmpty()) {
        w.Label1->hide();
        return;
    }
    w.Label1->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    w.Label1->adjustSize();
    const QLabel* label = w.Label4[std::size_t(unit)];
    w.Label1->move(ToolTipLeft(label->x(), w.Picture1->ScaleWidth(), w.Label1->width()), w.Label1->y());
    w.Label1->show();
    w.Label1->raise();
    unitMarkerState().PictureTipTime = secondsSinceMidnight();
    if (const auto& hook = pictureMouseHooks().toolTipShown) hook();
}

} // namespace

void UnitLabelMouseDown(frmPic& w, int unit, int button, int shift, double x, double y) {
    network::NetworkState& net = network::state();
    if (!w.ensureUnitMarker(unit)) return;
    net.CurrentUnit = std::int16_t(unit);
    network::UnitRecord* record = net.units.at(unit);
    network::UnitExtra* extra = net.unitExtras.at(unit);
    if (shift == kCtrl) {
        const auto& hook = unitOverlayHooks().unitLabelCtrlClick;
        if (hook && (button == kButtonLeft || button == kButtonRight)) hook(unit, button == kButtonRight);
    } else if (shift == kShift) {
        if (extra && record) {
            const double whole = std::isfinite(extra->coverageBits) ? std::nearbyint(extra->coverageBits) : 0.0;
            const auto bits = static_cast<std::int64_t>(std::clamp(whole, -2e9, 2e9));
            const bool selected = SelectionBitSet(extra->coverageBits);
            extra->coverageBits = float(selected ? (bits & ~std::int64_t(1)) : (bits | 1));
            SetStatusText(record->name.trimmed() + (selected ? QStringLiteral(" not selected") : QStringLiteral(" selected")));
        }
        RedrawUnitMarkers(unit);
        UpdateSingleSelectedUnit();
    } else if (button == kButtonRight) {
        closeToolWindows();
        if (record) {
            const QString s = QLatin1Char(' ') + record->name.trimmed() + QLatin1Char(' ');
            if (record->locked == 0) {
                if (ShowMessage(QStringLiteral("Move") + s + QStringLiteral("to cursor?"),
                                MsgStyle::YesNo | MsgStyle::Question) == MsgResult::Yes) {
                    for (frmPic* p : PictureWindows()) p->Picture1->Cls();
                    const CoordinateState& cursor = coordinateState();
                    // A picture whose geo-reference lies off the earth gives
                    // cursor positions no unit may take.
                    if (const auto fault = network::CheckUnitPosition(cursor.CursorLat, cursor.CursorLon, std::nullopt))
                        ShowMessage(s + QStringLiteral("was not moved: the cursor's ") +
                                        network::PositionFaultText(*fault),
                                    MsgStyle::Exclamation);
                    else
                        MoveCurrentUnitTo(cursor.CursorLon, cursor.CursorLat);
                }
            } else {
                ShowMessage(s + QStringLiteral(" position is locked"), MsgStyle::Exclamation);
            }
        }
    } else if (button == kButtonLeft || button == kButtonMiddle) {
        const QString text = toolTipText(unit);
        const PictureMouseHooks& hooks = pictureMouseHooks();
        if (hooks.aprsLinkEnabled && hooks.aprsLinkEnabled()) {
            w.Image1[std::size_t(unit)]->raise();
            w.Label4[std::size_t(unit)]->raise();
        }
        showToolTip(w, unit, text);
        if (shift & kAlt) {
            const QLabel* label = w.Label4[std::size_t(unit)];
            PictureMouseDown(w, button, shift, x + label->x(), y + label->y());
        }
    }
    w.lastClick = std::int16_t(button * 10 + shift);
}

void UnitLabelDblClick(frmPic& w, int unit) {
    if (w.lastClick != 10) return;
    closeToolWindows();
    network::state().CurrentUnit = std::int16_t(unit);
    if (const auto& hook = pictureMouseHooks().showUnitEditor) hook();
}

void HideExpiredPictureTips(double now_s) {
    double& shown = unitMarkerState().PictureTipTime;
    if (shown == 0 || std::abs(now_s - shown) <= kTipLifetime_s) return;
    for (frmPic* w : PictureWindows()) w->Label1->hide();
    shown = 0;
}

namespace {

// One step of the cursor from an arrow key.
void cursorStep(frmPic& w, int keyCode) {
    CoordinateState& cursor = coordinateState();
    if (w.Pictype == PicType::View3D) {
        const std::optional<MapGridGeometry> map = CurrentMapGridGeometry();
        if (!map || map->lastColumn <= 0 || map->lastRow <= 0) return;
        const terrain::MapCorners& corners = terrain::state().mapCorners;
        float lon = cursor.CursorLon, lat = cursor.CursorLat;
        const float c = float(map->lastColumn), r = float(map->lastRow);
        switch (keyCode) {
        case VirtualKey::Left: lon = corners.lon1 + (cursor.CursorGridX - 1) / c * (corners.lon2 - corners.lon1); break;
        case VirtualKey::Right: lon = corners.lon1 + (cursor.CursorGridX + 1) / c * (corners.lon2 - corners.lon1); break;
        case VirtualKey::Up: lat = corners.lat3 + (cursor.CursorGridY + 1) / r * (corners.lat2 - corners.lat3); break;
        case VirtualKey::Down: lat = corners.lat3 + (cursor.CursorGridY - 1) / r * (corners.lat2 - corners.lat3); break;
        default: return;
        }
        ShowCursorPosition(lon, lat, 0);
        return;
    }
    double x = w.Line1.X1(), y = w.Line2.Y1();
    switch (keyCode) {
    case VirtualKey::Left: x -= 1; break;
    case VirtualKey::Right: x += 1; break;
    case VirtualKey::Up: y -= 1; break;
    case VirtualKey::Down: y += 1; break;
    default: return;
    }
    float lon = 0, lat = 0;
    if ((w.Pictype == PicType::NorthUpMap || w.Pictype == PicType::Calibrated) &&
        PictureToGeo(w, float(x), float(y), lon, lat))
        ShowCursorPosition(lon, lat, 1);
}

} // namespace

bool PictureKeyDown(frmPic& w, int keyCode, int shift) {
    (void)shift;
    bool used = false;
    switch (keyCode) {
    case VirtualKey::Enter:
        if (ObjectAddMode()) {
            w.putWaypoint();
            used = true;
        }
        break;
    case VirtualKey::Escape:
        // A flight playing or paused is no task: Escape here leaves it to
        // its own window and clears the selection as usual.
        if (TaskGoesOn()) {
            StopTask();   // the running task stops at its next yield
            return true;
        }
        for (int u = 1; u <= network::state().unitExtras.count(); ++u) {
            network::UnitExtra* extra = network::state().unitExtras.at(u);
            const double whole = std::isfinite(extra->coverageBits) ? std::nearbyint(extra->coverageBits) : 0.0;
            extra->coverageBits = float(static_cast<std::int64_t>(std::clamp(whole, -2e9, 2e9)) & ~std::int64_t(1));
        }
        UpdateSingleSelectedUnit();
        ClearMapOverlays();
        return true;
    case VirtualKey::Left:
    case VirtualKey::Up:
    case VirtualKey::Right:
    case VirtualKey::Down:
        cursorStep(w, keyCode);
        used = true;
        break;
    default:
        break;
    }
    if (keyCode == VirtualKey::KeypadPlus || keyCode == VirtualKey::KeypadMinus) {
        updateStereoMarker(w, 0, 0, keyCode == VirtualKey::KeypadPlus ? 1 : -1, true);
        return true;
    }
    if (TaskGoesOn()) {
        // Space pauses, S slows down a running task.
        if (keyCode == VirtualKey::Space) return HandleTaskKey(Qt::Key_Space);
        if (keyCode == VirtualKey::LetterS) return HandleTaskKey(Qt::Key_S);
        return used;
    }
    updateStereoMarker(w, roundPx(w.Line1.X1()), roundPx(w.Line2.Y1()), 0, false);
    return used;
}

bool RoutePictureMouse(frmPic& w, QWidget* watched, QMouseEvent& event) {
    const int button = ButtonCode(event.button());
    const int shift = ShiftCode(event.modifiers());
    const QPointF at = event.position();
    if (watched == w.Picture2) {
        if (event.type() == QEvent::MouseButtonPress) GripMouseDown(w, at.x(), at.y());
        else if (event.type() == QEvent::MouseButtonRelease) GripMouseUp(w, at.x(), at.y());
        return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonRelease;
    }
    switch (event.type()) {
    case QEvent::MouseButtonPress: {
        bool onIcon = false;
        if (const int unit = UnitMarkerAt(w, at.x(), at.y(), &onIcon)) {
            const QLabel* label = w.Label4[std::size_t(unit)];
            UnitLabelMouseDown(w, unit, button, shift, at.x() - label->x(), at.y() - label->y());
        } else {
            PictureMouseDown(w, button, shift, at.x(), at.y());
        }
        return true;
    }
    case QEvent::MouseMove: {
        int buttons = 0;
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (event.buttons().testFlag(b)) buttons |= ButtonCode(b);
        PictureMouseMove(w, buttons, shift, at.x(), at.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        PictureMouseUp(w);
        return true;
    case QEvent::MouseButtonDblClick:
        if (const int unit = UnitMarkerAt(w, at.x(), at.y())) UnitLabelDblClick(w, unit);
        else PictureDblClick(w);
        return true;
    default:
        return false;
    }
}

} // namespace pictures
