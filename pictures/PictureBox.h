#pragma once
// A picture box: the surface every picture of the program is drawn on.
//
// It holds a persistent picture (what is saved, printed and restored when the
// box is cleared) and the image shown, which is the persistent picture plus
// whatever has been drawn since. Drawing goes into image(); Cls() throws the
// drawings away; MakePersistent() keeps them. The box is always exactly as
// large as its image, one widget pixel per picture pixel, so its pixel scale
// is the picture's (ScaleWidth x ScaleHeight).
//
// Lines and rectangles that float over the picture without being part of it
// (cross-hair, selection, link line, markers) are OverlayLine and
// OverlayShape items painted after the image.
#include "pictures/GdiLine.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <vector>

// Drawing modes of overlay items (the pen modes the program uses).
enum class OverlayMode {
    CopyPen,     // plain colour
    XorPen,      // exclusive-or with what lies below: visible on any picture
    MergePen,    // OR with what lies below
    MaskPen,     // AND with what lies below
};

class OverlayItem {
public:
    explicit OverlayItem(QWidget* owner = nullptr) : m_owner(owner) {}
    virtual ~OverlayItem() = default;
    void setOwner(QWidget* owner) { m_owner = owner; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    QColor BorderColor() const { return m_color; }
    void setBorderColor(const QColor& color);
    int BorderWidth() const { return m_width; }
    void setBorderWidth(int width);
    Qt::PenStyle BorderStyle() const { return m_style; }
    void setBorderStyle(Qt::PenStyle style);
    OverlayMode DrawMode() const { return m_mode; }
    void setDrawMode(OverlayMode mode);
    virtual void paint(QPainter& painter) const = 0;

protected:
    void changed();
    QPen pen() const;
    void applyMode(QPainter& painter) const;

private:
    QWidget* m_owner;
    bool m_visible = false;
    QColor m_color = Qt::black;
    int m_width = 1;
    Qt::PenStyle m_style = Qt::SolidLine;
    OverlayMode m_mode = OverlayMode::CopyPen;
};

// A line control: from (X1, Y1) to (X2, Y2) in picture pixels.
class OverlayLine : public OverlayItem {
public:
    using OverlayItem::OverlayItem;
    double X1() const { return m_x1; }
    double Y1() const { return m_y1; }
    double X2() const { return m_x2; }
    double Y2() const { return m_y2; }
    void setEnds(double x1, double y1, double x2, double y2);
    void paint(QPainter& painter) const override;

private:
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// A rectangle (or square) shape control: Left, Top, Width, Height in picture pixels.
class OverlayShape : public OverlayItem {
public:
    using OverlayItem::OverlayItem;
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setGeometry(double left, double top, double width, double height);
    void paint(QPainter& painter) const override;

private:
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Pixel scale of the box: the size of its image.
    int ScaleWidth() const { return m_image.width(); }
    int ScaleHeight() const { return m_image.height(); }
    // New size in pixels; what is shown stays where it was, newly uncovered
    // parts show the persistent picture or the back colour.
    void setPictureSize(int width, int height);

    QColor BackColor() const { return m_backColor; }
    // Like the picture boxes the program was built on, a new back colour
    // also clears the drawings: the image becomes picture over back colour.
    void setBackColor(const QColor& color);

    // Persistent drawing: drawings are kept by the box (always true here; the
    // flag is kept for the callers that switch it around a load).
    bool AutoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool on) { m_autoRedraw = on; }
    // Automatic sizing: a new picture gives the box its size.
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }

    // The persistent picture (may be null: none). Setting it clears the
    // drawings; with AutoSize the box takes the picture's size.
    const QImage& Picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    void clearPicture();

    // The image shown: persistent picture plus drawings, Format_RGB32, the
    // size of the box. Draw into it, then call update().
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }
    // The persistent picture as shown without drawings, at the box's size.
    QImage persistentImage() const;
    // Draws with a painter on the image and repaints.
    void draw(const std::function<void(QPainter&)>& paint);

    // Cls: the drawings go, the persistent picture stays.
    void Cls();
    // The image shown becomes the persistent picture.
    void MakePersistent();

    // Drawing state of the line and text drawings: the pen (colour, width,
    // style) of DrawLineGdi and the font of printed text.
    pictures::GdiPen& Pen() { return m_pen; }
    const pictures::GdiPen& Pen() const { return m_pen; }
    const QFont& DrawFont() const { return m_drawFont; }
    void setDrawFont(const QFont& font) { m_drawFont = font; }

    // Overlay items painted over the image in the order added.
    void addOverlay(const OverlayItem* item) { m_overlays.push_back(item); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage composed(int width, int height) const;

    QImage m_picture;
    QImage m_image;
    QColor m_backColor = QColor(128, 128, 128);
    bool m_autoRedraw = true;
    bool m_autoSize = false;
    pictures::GdiPen m_pen;
    QFont m_drawFont;
    std::vector<const OverlayItem*> m_overlays;
};
