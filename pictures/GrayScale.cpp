#include "pictures/GrayScale.h"

#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/frmPic.h"
#include "pictures/KeepPicture.h"
#include "pictures/MapPicture.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

namespace pictures {

namespace {

constexpr int kRowsPerProgress = 32;
constexpr float kCornerTolerance_deg = 0.0001f;
constexpr int kSizeTolerance_px = 2;
const QString kStereoPrefix = QStringLiteral("stereo");

void toGray(std::uint32_t& pixel) {
    const int b = pixel & 0xFF;
    const int g = (pixel >> 8) & 0xFF;
    const int r = (pixel >> 16) & 0xFF;
    const std::uint32_t v = GrayLevel(r, g, b);
    pixel = (pixel & 0xFF000000u) | v << 16 | v << 8 | v;
}

} // namespace

std::uint8_t GrayLevel(int red, int green, int blue) {
    // A sum over 3 never ends in a half, so plain rounding is exact.
    return static_cast<std::uint8_t>((red + green + blue + 1) / 3);
}

void ForceGrayScale() {
    frmPic* window = state().CurrentPicture.data();
    if (!window) return;
    PictureBox* box = window->Picture1;
    BeginTask(Task::ForceGrayScale);
    taskState().ProgressTotal = float(box->ScaleHeight());
    box->Cls();
    LetWindowsCatchUp();

    PixelArray pixels;
    if (!PictureToPixels(box, pixels, false)) {
        LeaveTask();
    } else {
        const int rows = pixels.height();
        for (int y = 0; y < rows && TaskGoesOn(); ++y) {
            std::uint32_t* row = pixels.row(y + 1);
            for (int x = 0; x < pixels.width(); ++x) toGray(row[x]);
            JobYield(false);
            if (y % kRowsPerProgress == 0) {
                LetWindowsCatchUp();
                SetProgress(y);
            }
        }
        if (TaskGoesOn()) {
            SetProgress(rows);
            std::int32_t copy = RasterOp::SrcCopy;
            PixelsToPicture(box, pixels, copy);
            box->repaint();
        }
    }
    if (TaskGoesOn() && KeepPictureChange(box, QStringLiteral("gray scale"))) {
        if (frmPic* current = state().CurrentPicture.data()) current->Mapmode = 0;
    }
    EndTask();
}

bool IsSource2DPicture(const frmPic* w) {
    if (!w || w->Pictype != PicType::NorthUpMap) return false;
    const terrain::MapState& map = terrain::state();
    const terrain::MapCorners& c = map.mapCorners;
    auto near = [](float a, float b) { return std::fabs(a - b) < kCornerTolerance_deg; };
    if (!(near(w->lon1, c.lon1) && near(w->lon3, c.lon3) && near(w->lat1, c.lat1) && near(w->lat3, c.lat3)))
        return false;
    if (w->Source.left(kStereoPrefix.size()).compare(kStereoPrefix, Qt::CaseInsensitive) == 0) return false;
    if (w->Source == WorldMapCaptionText()) return false;
    return std::abs(w->Picture1->ScaleWidth() - map.elevationGrid.lastColumn()) < kSizeTolerance_px &&
           std::abs(w->Picture1->ScaleHeight() - map.elevationGrid.lastRow()) < kSizeTolerance_px;
}

bool FindSource2DPicture() {
    PictureState& st = state();
    st.CurrentPicture = nullptr;
    terrain::ComputeMapCorners(terrain::state().mapHeader);
    std::vector<frmPic*> candidates;
    if (frmPic* active = AsPictureWindow(MainActiveChild())) candidates.push_back(active);
    for (frmPic* w : PictureWindows()) candidates.push_back(w);
    for (frmPic* w : candidates) {
        if (IsSource2DPicture(w)) {
            st.CurrentPicture = w;
            return true;
        }
    }
    const int answer = ShowMessage(QStringLiteral("No valid 2D picture source found\r\nDraw one?"),
                                   MsgStyle::YesNo + MsgStyle::Question);
    if (answer != MsgResult::Yes) return false;
    frmPic* blank = LoadPictureFile(QString(), -1);
    return blank && DrawMapPicture(blank);
}

} // namespace pictures
