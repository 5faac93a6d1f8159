#pragma once
// The picture window: a child window of the main window holding exactly one
// picture (Picture1), its geo-reference and render values (the public
// variables of PictureVariables), the values of a 3D view and an optional
// signal layer. Every picture of the program lives in one; any number may be
// open. Other parts find them through pictures::PictureWindows() and work on
// their public variables, controls and methods.
//
// The inner area holds Picture1 at its scroll offset (Left/Top 0 or negative
// when scrolled, positive when centred), the two scroll bars and the corner
// grip Picture2. The overlay controls (cross-hair, measuring line, selection,
// stereo marker, link line, unit markers, tool-tip) lie on Picture1 and use
// its pixel coordinates.
#include "pictures/PictureBox.h"
#include "pictures/PictureVariables.h"
#include "pictures/SignalLayer.h"

#include <QMdiSubWindow>
#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class QMouseEvent;
class QScrollBar;

// Window states as the program counts them.
namespace WindowStateCode {
inline constexpr int Normal = 0;
inline constexpr int Minimised = 1;
inline constexpr int Maximised = 2;
} // namespace WindowStateCode

class frmPic : public QMdiSubWindow, public PictureVariables {
    Q_OBJECT
public:
    // `size` names the 3D view's size value; the widget's size stays
    // reachable as QWidget::size().
    using PictureVariables::size;

    // A new, empty picture window (the load steps: captions, empty signal
    // layer, unit markers, empty picture box). pictures::CreatePictureWindow
    // also places it in the main window and lays it out.
    explicit frmPic(QWidget* parent = nullptr);
    ~frmPic() override;

    // --- Controls -------------------------------------------------------
    QWidget* inner = nullptr;          // the window's inner area
    PictureBox* Picture1 = nullptr;    // the picture
    QWidget* Picture2 = nullptr;       // sizing grip between the two scroll bars
    PictureBox* Picture3 = nullptr;    // hidden scratch surface for other parts
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    OverlayLine Line1;                 // cursor cross-hair, vertical: red, dotted
    OverlayLine Line2;                 // cursor cross-hair, horizontal
    OverlayLine Line5;                 // measuring line: dark grey, 3 pixels
    OverlayLine Line3;                 // measuring line: yellow, dotted, over Line5
    OverlayShape Shape2;               // selection: white dotted, exclusive-or
    std::array<OverlayShape, 4> Shape1;  // stereo 3D cursor
    std::array<OverlayLine, 6> Line4;  // radio link line with two arrow heads
    QLabel* Label1 = nullptr;          // a unit's tool-tip; a click hides it
    // Unit markers by unit index: icon and name label; item 0 always exists.
    std::vector<QLabel*> Image1;
    std::vector<QLabel*> Label4;
    // Creates the marker items of unit index i when missing; false for i < 0.
    bool ensureUnitMarker(int i);

    // --- Signal layer ---------------------------------------------------
    // An empty layer of (0..w, 0..h) cells of pix pixels; pix 0 drops it.
    void DimSig(std::int16_t w, std::int16_t h, std::int16_t pix);
    // The reading at picture pixel (x, y), "" where there is none.
    QString CurSig(std::int16_t x, std::int16_t y) const;
    // The pending header (pictures::state().PendingSignalHeader) and a copy of the grid.
    void CopySig(const pictures::SignalGrid& grid);
    // Writes the layer to a .sig file (removes the file when there is no layer).
    bool SigSavePic(const QString& path, QString* error = nullptr);
    // Reads a .sig file into the layer; a rejected file leaves the layer as it was.
    pictures::SigLoadResult SigLoadPic(const QString& path, QString* error = nullptr);
    const pictures::SignalLayer& signalLayer() const { return m_signal; }

    // --- Window ---------------------------------------------------------
    int innerWidth() const;
    int innerHeight() const;
    // 0 normal, 1 minimised, 2 maximised.
    int windowStateCode() const;
    void setWindowStateCode(int code);
    // Key press, VK code and shift state (bit 0 Shift, 1 Ctrl, 2 Alt): the
    // window sees every key before its controls. True when it was used.
    bool KeyDown(int keyCode, int shift);
    // While the object editor adds rows: the cursor position into its list.
    void putWaypoint();

    // Selection and mouse values shared by the mouse handlers.
    std::int32_t selX0 = 0, selY0 = 0;   // selection anchor, Picture1 pixels
    std::int32_t selX1 = 0, selY1 = 0;   // selection moving corner
    float dragX = 0, dragY = 0;          // where a Ctrl-drag scroll began
    bool dragging = false;
    float gripX = 0, gripY = 0;          // where the corner grip was pressed
    std::int16_t lastClick = 0;          // Button x 10 + Shift of the last press
    QString selectionText;               // the selection read-out, "" while too small
    float lastLon = 0, lastLat = 0;      // position of the last mouse read-out
    bool bandAllowed = false;            // the rubber band may follow the mouse

signals:
    // The window became the main window's active child (after its own steps).
    void activated(frmPic* window);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void onActivated();
    void onCommandsLocked(bool locked);
    void onResized();
    void setUpOverlays();

    pictures::SignalLayer m_signal;   // sigHeader and sigGrid
};

namespace pictures {

// Lays a picture window out: centres a picture that fits, shows scroll bars
// (keeping a scrolled position) and the corner grip for one that does not,
// and gives Picture1 the keyboard focus. Nothing while it is minimised.
void ArrangePictureForm(frmPic* window);

// The window caption for a picture file: its file name alone.
QString PictureCaption(const QString& path);

} // namespace pictures
