#pragma once
// Controls that a window shows only in some states (the azimuth and elevation
// boxes of a directional antenna, a frame that an option hides) keep their
// place in the layout while hidden. A window sized once to its contents then
// still holds them whole when they appear, instead of squeezing them and
// their neighbours.
#include <QSizePolicy>
#include <QWidget>

#include <initializer_list>

inline void KeepPlaceWhenHidden(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
        if (!w) continue;
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
}
