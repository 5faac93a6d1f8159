#include "pictures/PictureHelpers.h"
#include "pictures/PictureGeoRef.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/GeoTransforms.h"
#include "core/FormTranslation.h"
#include "core/PathText.h"
#include "core/TaskControl.h"
#include "core/ValueHelpers.h"
#include "pictures/frmPic.h"
#include "pictures/frmPng.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/VirtualKeys.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QThread>

#include <cmath>

namespace pictures {

namespace {

// The map area a new map gets without a main window.
constexpr int kMinMapAreaWidth_px = 400;
constexpr int kMinMapAreaHeight_px = 200;
constexpr unsigned long kSettlePause_ms = 100;
constexpr int kShiftAndCtrl = ShiftState::Shift | ShiftState::Ctrl;
constexpr int kShiftedPositions = 10;


// Keeps the main window from taking commands while events run.
void settle(bool eventsFirst) {
    QWidget* main = MainWindowWidget();
    if (main) main->setEnabled(false);
    if (eventsFirst) LetWindowsCatchUp();
    QThread::msleep(kSettlePause_ms);
    if (!eventsFirst) LetWindowsCatchUp();
    if (main) main->setEnabled(true);
}

void scrollTo(QScrollBar* bar, float position, int visible) {
    if (!bar->isVisible()) return;
    const double value = double(position) - visible / 2.0;
    bar->setValue(static_cast<int>(std::nearbyint(MaxVar(double(bar->minimum()), MinVar(double(bar->maximum()), value)))));
}

} // namespace

void RestoreMdiWindow() {
    QWidget* main = MainWindowWidget();
    if (!main || !main->isMinimized()) return;
    main->setWindowState(MainChildState() == WindowStateCode::Maximised ? Qt::WindowMaximized : Qt::WindowNoState);
    if (main->isMinimized()) main->setWindowState(Qt::WindowMaximized);
}

void CenterOnPoint(frmPic* w, float lon_deg, float lat_deg, bool mark) {
    if (!w) return;
    float x = 0;
    float y = 0;
    if (!GeoToPicture(*w, lon_deg, lat_deg, x, y)) return;
    scrollTo(w->HScroll1, x, w->HScroll1->width());
    scrollTo(w->VScroll1, y, w->VScroll1->height());
    if (!mark) return;
    w->Picture1->draw([x, y](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        const QPointF centre(std::nearbyint(x) + 0.5, std::nearbyint(y) + 0.5);
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(centre, 1, 1);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(centre, 2, 2);
    });
}

void RedrawMarkersAllForms(const QString& statusText) {
    const CoordinateState& st = coordinateState();
    for (frmPic* w : PictureWindows()) {
        CenterOnPoint(w, st.CursorLon, st.CursorLat, false);
        LetWindowsCatchUp();
    }
    if (!statusText.isEmpty()) SetStatusText(statusText);
}

int SwitchTarget(int k, int shift, int last, int count) {
    const bool ctrlKey = (shift & ShiftState::Ctrl) != 0 && k >= VirtualKey::Digit0;
    const bool pageKey = shift == 0 && (k == VirtualKey::PageUp || k == VirtualKey::PageDown);
    if (!ctrlKey && !pageKey) return 0;
    int t = 0;
    if (shift != 0) {
        if (k == VirtualKey::Digit0) t = 10;
        else if (k == VirtualKey::KeypadPlus || k == VirtualKey::PlusKey) t = last + 1;
        else if (k == VirtualKey::KeypadMinus || k == VirtualKey::MinusKey) t = last - 1;
        else t = k - VirtualKey::Digit0;   // also letters: Ctrl+A is position 17
        if (shift == kShiftAndCtrl) t += kShiftedPositions;
    } else {
        t = k == VirtualKey::PageUp ? last - 1 : last + 1;
    }
    return (t <= 0 || t > count) ? 0 : t;
}

bool SwitchPictureWindow(int keyCode, int shift) {
    const std::vector<frmPic*> windows = PictureWindows();
    PictureState& st = state();
    const int t = SwitchTarget(keyCode, shift, st.LastPicturePosition, int(windows.size()));
    if (t == 0) return false;
    frmPic* w = windows[std::size_t(t - 1)];
    w->setWindowStateCode(st.PictureWindowState);
    if (QMdiArea* area = w->mdiArea()) area->setActiveSubWindow(w);
    w->setFocus();
    st.LastPicturePosition = static_cast<std::int16_t>(t);
    return true;
}

frmPic* NewNorthUpPicture(frmPic* source) {
    if (!source) return nullptr;
    settle(true);
    frmPic* copy = LoadPictureFile(QString(), -1);
    settle(false);
    if (!copy) return nullptr;
    copy->Source = source->Source;
    copy->Pictype = source->Pictype;
    CopyCorners(*source, *copy);
    copy->Picture1->setBackColor(Qt::white);
    copy->Picture1->setPictureSize(source->Picture1->ScaleWidth(), source->Picture1->ScaleHeight());
    ArrangePictureForm(copy);
    copy->PicIsNew = true;
    return copy;
}

QString WebPngName(const QString& sourceFileName) {
    QString name = QStringLiteral("W_") + FileNameOf(sourceFileName);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot + 1) + QStringLiteral("png") : name + QStringLiteral(".png");
}

void PrepareWebPng(frmPic* source) {
    if (!source || source->Pictype >= PicType::View3D) return;
    frmPic* copy = NewNorthUpPicture(source);
    if (copy) {
        copy->filename = WebPngName(source->filename);
        SetControlCaption(copy, copy->filename);
    }
    PictureState& st = state();
    st.PngWhiteTransparent = true;
    st.PngOptimizePalette = false;
    st.PngOpacity = 255;
    ShowPngOptions();
}

int GetMapAreaWidth() {
    const auto& f = neighbourLinks().mapAreaPixels;
    return f ? f().width() : kMinMapAreaWidth_px;
}

int GetMapAreaHeight() {
    const auto& f = neighbourLinks().mapAreaPixels;
    return f ? f().height() : kMinMapAreaHeight_px;
}

} // namespace pictures
