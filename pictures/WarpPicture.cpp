#include "pictures/WarpPicture.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "pictures/KeepPicture.h"
#include "pictures/MergePictures.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWarp.h"
#include "pictures/frmPic.h"

#include <QLabel>
#include <QPointer>

namespace pictures {

namespace {

// What the task's start takes from the source window although the warp only
// reads its kept image: the drawings not yet kept and the unit markers.
class SourceDrawings {
public:
    explicit SourceDrawings(frmPic* source) : m_window(source) {
        const PictureBox* box = source->Picture1;
        m_shown = box->image();
        m_kept = box->Picture();
        for (QLabel* l : source->Image1) m_icons.push_back(l && !l->isHidden());
        for (QLabel* l : source->Label4) m_labels.push_back(l && !l->isHidden());
    }
    void restore() const {
        if (!m_window) return;
        PictureBox* box = m_window->Picture1;
        // Only onto the same picture at the same size: anything else changed it.
        if (box->image().size() == m_shown.size() && box->Picture().cacheKey() == m_kept.cacheKey()) {
            box->image() = m_shown;
            box->update();
        }
        const auto showAgain = [](const std::vector<QLabel*>& items, const std::vector<bool>& shown) {
            for (std::size_t i = 0; i < items.size() && i < shown.size(); ++i)
                if (items[i] && shown[i]) items[i]->show();
        };
        showAgain(m_window->Image1, m_icons);
        showAgain(m_window->Label4, m_labels);
    }

private:
    QPointer<frmPic> m_window;
    QImage m_shown, m_kept;
    std::vector<bool> m_icons, m_labels;
};

} // namespace

void detail::WarpPictureInto(frmPic* source, const PictureGeoRef& sourceGeo, frmPic* destination,
                             const PictureGeoRef& destinationGeo, std::int16_t mode, float contrast,
                             float brightness) {
    if (!source || !destination || source == destination) return;
    PictureState& st = state();
    st.TargetPictureBox = destination->Picture1;
    taskScales().mergeTargetHeight = [] {
        const PictureBox* box = state().TargetPictureBox.data();
        return box ? box->ScaleHeight() : 0;
    };
    const SourceDrawings sourceDrawings(source);
    BeginTask(Task::MergePictures);
    SetProgress(2);
    JobYield(false);

    PictureBox* target = destination->Picture1;
    target->Pen() = GdiPen{target->Pen().colour, 1, GdiLineStyle::Solid};
    target->Cls();
    // The source's kept image alone, on a scratch box: its window keeps what
    // is drawn over it.
    PictureBox kept;
    kept.image() = source->Picture1->persistentImage().convertToFormat(QImage::Format_RGB32);

    const SourceQuad quad = WarpSourceQuad(sourceGeo, destinationGeo);
    const auto merged = MergePicturesDll(target, 0, 0, target->ScaleWidth(), target->ScaleHeight(), &kept, quad, mode,
                                         contrast, brightness, false);
    if (!merged) {
        // The library could not be bound: the program's own merge runs the
        // same loop and gives the same pixels.
        WarpImage(kept.image(), sourceGeo, target->image(), destinationGeo, {mode, contrast, brightness});
    }
    target->update();
    KeepPictureChange(target, QStringLiteral("merged picture"));
    EndTask();
    sourceDrawings.restore();
}

void WarpPictureInto(frmPic* source, frmPic* destination, std::int16_t mode, bool useMergeSettings) {
    if (!source || !destination) return;
    const ImagerySettings& merge = programSettings().imagery;
    const float contrast = useMergeSettings ? merge.MergeContrast : 1.0f;
    const float brightness = useMergeSettings ? merge.MergeBrightness : 1.0f;
    detail::WarpPictureInto(source, GeoRefOf(*source), destination, GeoRefOf(*destination), mode, contrast,
                            brightness);
}

} // namespace pictures
