#include "pictures/NeighbourLinks.h"

#include "network/NetworkModel.h"
#include "pictures/CursorNotifier.h"
#include "terrain/MapState.h"

namespace pictures {

namespace {
// Kept here only while the main window has no ChildState and read-out of its own.
int fallbackChildState = 0;
QString& fallbackCursorReadout() {
    // The read-out follows what the cursor read-out last published.
    static QString text;
    static const bool following = [] {
        QObject::connect(&CursorNotifier::instance(), &CursorNotifier::readoutChanged,
                         [](const QString& readout, const QString&, const QString&) { text = readout; });
        return true;
    }();
    (void)following;
    return text;
}
} // namespace

NeighbourLinks& neighbourLinks() {
    static NeighbourLinks links;
    return links;
}

QString WorldMapCaptionText() {
    const auto& f = neighbourLinks().worldMapCaption;
    return f ? f() : QStringLiteral("World Map");
}

QString CurrentProjectFile() {
    const auto& f = neighbourLinks().projectFile;
    return f ? f() : network::state().ProjectFile;
}

int MainChildState() {
    const auto& f = neighbourLinks().childState;
    return f ? f() : fallbackChildState;
}

void SetMainChildState(int state) {
    if (const auto& f = neighbourLinks().setChildState) f(state);
    else fallbackChildState = state;
}

QWidget* MainWindowWidget() {
    const auto& f = neighbourLinks().mainWindow;
    return f ? f() : nullptr;
}

QWidget* MainActiveChild() {
    const auto& f = neighbourLinks().activeChild;
    return f ? f() : nullptr;
}

QString MainCursorReadout() {
    const auto& f = neighbourLinks().cursorReadout;
    return f ? f() : fallbackCursorReadout();
}

void SetMainCursorReadout(const QString& text) {
    if (const auto& f = neighbourLinks().setCursorReadout) f(text);
    else fallbackCursorReadout() = text;
}

bool MainWindowIsClosing() {
    const auto& f = neighbourLinks().mainWindowClosing;
    return f ? f() : false;
}

int UnitTableLowerBound() {
    const auto& f = neighbourLinks().unitLowerBound;
    return f ? f() : 1;
}

int UnitTableUpperBound() {
    const auto& f = neighbourLinks().unitUpperBound;
    return f ? f() : network::state().units.count();
}

QSize ElevationGridPictureSize() {
    const terrain::MapElevationGrid& grid = terrain::state().elevationGrid;
    return QSize(grid.columns(), grid.rows()).expandedTo(QSize(1, 1));
}

} // namespace pictures
