#pragma once
// A rectangle of whole picture pixels, as the coverage plots read a
// picture's selection.

namespace coverage {

// Left and top inside, right and bottom just outside.
struct PixelBounds {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool contains(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
};

} // namespace coverage
