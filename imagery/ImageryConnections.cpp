#include "imagery/ImageryConnections.h"

#include "imagery/frmMerge.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindows.h"
#include "terrain/MapNeighbours.h"

namespace imagery {

using pictures::AsPictureWindow;
using pictures::MainActiveChild;
using pictures::MainWindowWidget;

void ConnectImageryToProgram() {
    // The picture an extraction ends with is the active one.
    terrain::neighbours().mergePictures = [] {
        OpenMergeDialog(MainWindowWidget(), AsPictureWindow(MainActiveChild()));
    };
}

} // namespace imagery
