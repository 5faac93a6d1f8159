#include "imagery/ImageryConnections.h"

#include "imagery/frmMerge.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapNeighbours.h"

namespace imagery {

void ConnectImageryToProgram() {
    // The picture an extraction ends with is the active one.
    terrain::neighbours().mergePictures = [] {
        OpenMergeDialog(pictures::MainWindowWidget(), pictures::AsPictureWindow(pictures::MainActiveChild()));
    };
}

} // namespace imagery
