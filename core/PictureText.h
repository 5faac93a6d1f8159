#pragma once
// A text drawn into a picture and the box it covers there, in the picture's
// pixels. The drawings that put labels into their pictures keep the list of
// what they drew, so that a label cut by the picture's edge or lying over
// another can be found.
#include <QRectF>
#include <QString>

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
