// Rectangles and points in whole pixels, as the window system and the drawing code use them.
#pragma once

namespace wirbelix {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct Point {
    int x = 0, y = 0;
};

}  // namespace wirbelix
