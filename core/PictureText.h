#pragma once
// A text drawn into a picture and the box it covers there, in the picture's
// pixels. The drawings that put labels into their pictures keep the list of
// what they drew, so that a label cut by the picture's edge or lying over
// another can be found.
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

struct PictureText {
    QString text;
    QRectF box;
};
using PictureTexts = std::vector<PictureText>;

// `box` moved by the least amount that brings it inside `bounds` (a box
// larger than `bounds` keeps its top-left corner at the bounds' corner).
inline QRectF KeepInside(QRectF box, const QRectF& bounds) {
    if (box.right() > bounds.right()) box.moveRight(bounds.right());
    if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
    if (box.left() < bounds.left()) box.moveLeft(bounds.left());
    if (box.top() < bounds.top()) box.moveTop(bounds.top());
    return box;
}

// The texts drawn over by a line: given two drawings of one picture with
// the same texts over different lines (a cursor moved or hidden, another
// pattern, the grid lines on and off), the texts whose box shows other
// pixels in `a` than in `b`. A text some line runs over shows that line in
// one drawing and not in the other; a text drawn after the lines on its own
// background, or kept clear of them, shows the same pixels in both. Only the
// pixels wholly inside a box count.
inline QStringList TextsDrawnOver(const QImage& a, const QImage& b, const PictureTexts& texts) {
    QStringList over;
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    if (first.size() != second.size()) return over;
    for (const PictureText& t : texts) {
        const int left = std::max(0, int(std::ceil(t.box.left())));
        const int top = std::max(0, int(std::ceil(t.box.top())));
        const int right = std::min(first.width(), int(std::floor(t.box.right())));
        const int bottom = std::min(first.height(), int(std::floor(t.box.bottom())));
        bool differs = false;
        for (int y = top; y < bottom && !differs; ++y)
            for (int x = left; x < right && !differs; ++x) differs = first.pixel(x, y) != second.pixel(x, y);
        if (differs) over << t.text;
    }
    return over;
}
