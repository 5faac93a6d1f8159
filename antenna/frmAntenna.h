#pragma once
// The antenna pattern viewer: the horizontal or vertical cut of a pattern
// file as a polar plot on a dB scale, with a cursor read-out, and a shaded
// 3-D view of the whole pattern seen from above or from the side.
//
// Two roles, chosen by the request's ViewMode: the free viewer (-1) lets
// the user pick any pattern file and type the antenna's direction and gain;
// a fixed antenna (-2 without a cursor, 0 or more with the cursor at that
// azimuth) shows the caller's antenna unchanged. The viewer keeps its own
// copy of the request and writes nothing back: only its three colours are
// stored, when it closes.
#include "antenna/AntennaPattern.h"
#include "core/PictureText.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace coverage {

// What a window hands to the viewer.
struct AntennaViewerRequest {
    QString PatternFile;          // selected when it names an entry of the list (any letter case)
    float ViewMode = -1;          // -1 free viewer; -2 fixed, no cursor; >= 0 fixed, cursor azimuth
    float CursorElevation = 0;    // degrees, with ViewMode >= 0
    float AntennaAzimuth = 0;     // degrees clockwise from north
    float AntennaElevation = 0;   // degrees, tilt up
    double AntennaGain = 0;       // dBi
};

inline constexpr float kFreeViewer = -1;
inline constexpr float kFixedAntennaNoCursor = -2;

// The label of the plot's ring at relative radius r (0 the centre, 1 the
// outer ring) for an antenna gain and a scale span: the level in whole dB
// between blanks, "dBi" on the outer ring only (" 3dBi ", " -17 ").
QString ScaleRingLabel(double gain_dBi, double scaleRange_dB, float r);

// Shows the viewer modally over `parent` (none for the main window's free
// viewer) and returns when it is closed.
void ShowAntennaViewer(QWidget* parent, const AntennaViewerRequest& request);

// The plot: a square picture with a persistent image and an erasable
// overlay (the cursor), in user units -1.1..1.1 both ways, y up.
class AntennaPlot : public QWidget {
public:
    explicit AntennaPlot(QWidget* parent);
    // Sizes the picture for the screen's text: 400 pixels a side at 96 dpi,
    // more as the fonts grow (QT_FONT_DPI, the desktop's text scaling), and
    // more again until the cursor read-out (`readoutFont`) fits whole beside
    // the direction labels of either view at every angle; never taller than
    // the screen has room for, the read-out then made smaller to fit.
    void fitToText(const QFont& readoutFont);
    // Pixel size of the scale and direction labels, grown with the text.
    int labelPixelSize() const { return m_labelPixelSize; }
    // The font of the cursor read-out: the one given to fitToText, smaller
    // where the picture had to shrink to the screen.
    const QFont& readoutFont() const { return m_readoutFont; }
    QImage& background() { return m_background; }
    QImage& overlay() { return m_overlay; }
    // The picture as shown: the background with the cursor drawn over it.
    const QImage& image() const { return m_overlay; }
    void clearOverlay() {
        m_overlay = m_background;
        overlayTexts.clear();
        update();
    }
    // The overlay becomes the background.
    void makePersistent() { m_background = m_overlay; }
    QPointF toPixel(double x, double y) const;
    QPointF toPlot(QPointF pixel) const;
    std::function<void(QMouseEvent*)> onMouseDown;
    // The labels drawn into the background and into the overlay.
    PictureTexts backgroundTexts;
    PictureTexts overlayTexts;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage m_background;
    QImage m_overlay;
    int m_labelPixelSize = 10;
    QFont m_readoutFont;
};

// Where the cursor read-out's lines go on a picture of `side` pixels: the
// first line's top-left corner (plot point (-1, -0.8), raised so that the
// last line ends on the picture) and, for each line, the column it must end
// before (the first label of `texts` to its right on its rows).
struct ReadoutPlace {
    QPointF first;
    qreal lineHeight = 0;
    std::vector<qreal> right;
};
ReadoutPlace PlaceAntennaReadout(int side, qreal lineHeight, int lines, const PictureTexts& texts);

class frmAntenna : public QDialog {
public:
    frmAntenna(QWidget* parent, const AntennaViewerRequest& request);

    void DrawPattern2D();
    void ShowCursorGain(float azimuth_deg, float elevation_deg);
    void DrawPattern3D();
    // Puts the picture on the clipboard.
    void copyToClipboard();
    // Steps the cursor as Shift/Ctrl/Alt + Left (-1) or Right (+1) do.
    void stepCursor(int delta);
    // A click at a point of the plot, in user units.
    void clickAt(double x, double y);

    QComboBox* Combo1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;   // azimuth
    QLabel* Label5 = nullptr;
    QLineEdit* Text4 = nullptr;   // elevation angle
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;   // gain
    QLabel* Label4 = nullptr;
    QLineEdit* Text3 = nullptr;   // scale
    QCheckBox* Check3 = nullptr;  // vertical
    QCheckBox* Check1 = nullptr;  // grid
    QCheckBox* Check2 = nullptr;  // labels
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command1 = nullptr;
    AntennaPlot* Picture1 = nullptr;

    QColor GridColor;
    QColor PlotColor;
    QColor BackColor;
    float ViewAzimuth = 0;
    float ViewElevation = 0;
    float ViewGain = 0;
    float ScaleRange = 20;
    bool ViewBusy = false;
    int CursorAngle = 0;
    // The viewer's own copy of the request.
    AntennaViewerRequest request;

    bool freeViewer() const { return m_wasFree; }
    // The cursor read-out lines of the last ShowCursorGain ("" when none).
    QStringList readout;

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The read-out's font: the window's, 9 points.
    QFont readoutFont() const;
    void build();
    void load();
    void chooseColour(QColor& colour);
    AntennaSlot slot() const;
    double topLevel() const;
    double radiusOf(double gain_dB) const;
    bool vertical() const;
    bool m_wasFree = false;
    bool m_settingsWritten = false;
};

} // namespace coverage
