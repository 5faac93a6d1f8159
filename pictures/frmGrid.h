#pragma once
// The elevation grid viewer: a small tool window over the main window that
// shows the raw elevations of the current map in a five by five block of grid
// points around the cursor, the cursor's coordinates and grid reference, and
// optionally a magnified view of the picture under the cursor. It holds no
// data: the cursor read-out (ShowCursorPosition) fills it at every cursor
// move and opens it while the View menu's "Elevation grid" is checked. The
// arrow keys step the cursor one grid point; a click on one of the 25 points
// moves the cursor there.
#include "pictures/CursorReadout.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>

class QAction;
class QFrame;
class QLabel;
class QPushButton;

namespace terrain {

// What the viewer keeps from one opening to the next during a run.
struct GridViewerState {
    bool GridZoomShown = false;   // the zoom box is shown
    int left = 0, top = 0;        // where the window was when it closed; left 0: never closed
};
GridViewerState& gridViewerState();

// The zoom box: the picture around the cursor, three times magnified, under
// a red dashed cross.
class GridZoomBox : public QWidget {
public:
    explicit GridZoomBox(QWidget* parent);
    static constexpr int kSide = 151;        // pixels
    static constexpr int kCrossAt = 76;      // Line1's x and Line2's y
    // The image shown (kSide by kSide); white when cleared.
    const QImage& image() const { return m_image; }
    void clear();
    // Draws `source` stretched (nearest pixel) into the top-left area of
    // `target` pixels.
    void drawStretched(const QImage& source, const QSize& target);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

class frmGrid : public QWidget {
    Q_OBJECT
public:
    // The open viewer, made and loaded when there is none; `owner` is the
    // main window.
    static frmGrid* instance(QWidget* owner);
    // The open viewer or nullptr.
    static frmGrid* current();

    // Shows what the cursor read-out computed; refreshes the zoom box when
    // the contents ask for it.
    void showContents(const GridViewerContents& contents);

    // Controls.
    QFrame* Frame1 = nullptr;
    std::array<QLabel*, 25> Label1{};   // rows of five from the north-west; 12 is the cursor's point
    QLabel* Label2 = nullptr;           // latitude and longitude
    QLabel* Label4 = nullptr;           // grid reference
    QPushButton* Command1 = nullptr;    // ">" shows the zoom box, "<" hides it
    GridZoomBox* Picture1 = nullptr;

    // Event handlers, callable by name.
    void Command1_Click();
    void Label1_Click(int k);
    // A key (VirtualKey code and ShiftState bits); true when used.
    bool KeyDown(int keyCode, int shift);
    // The window closes: its position is kept, and when the user closed it
    // the View menu's "Elevation grid" is unchecked.
    void Form_Unload(bool closedByUser);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit frmGrid(QWidget* owner);
    void Form_Load();
    void layOut();
    void setZoomShown(bool shown);
    void refreshZoom(const GeoPoint& cursor);
    // Moves the cursor to grid point (column, row), each clamped to the grid.
    void moveCursorTo(int column, int row);

    bool m_placed = false;   // placed on the screen at its first showing
};

// Connects the viewer to the cursor read-out (which shows and fills it) and
// to the View menu item "Elevation grid" that the user's close unchecks.
// The main window calls it once it has its menus.
void ConnectGridViewer(QWidget* mainWindow, QAction* viewGridItem);
// Undoes ConnectGridViewer (the main window's end).
void DisconnectGridViewer();

} // namespace terrain
