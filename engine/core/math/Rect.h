#pragma once

#include "core/Types.h"
#include "core/math/Vector2d.h"

namespace qen {
namespace core {

// An axis-aligned rectangle given by its upper-left (x1, y1) and lower-right
// (x2, y2) corners; y grows downwards. The float instance holds node and
// property rectangles, the int instance pixel and clip rectangles. A plain
// value, copied freely. Nothing keeps the corners ordered: see isValid().
template <class T = f32>
class rect {
public:
    constexpr rect() : x1(0), y1(0), x2(0), y2(0) {}
    constexpr rect(T left, T top, T right, T bottom) : x1(left), y1(top), x2(right), y2(bottom) {}
    constexpr rect(const vector2d<T>& upperLeft, const vector2d<T>& lowerRight)
        : x1(upperLeft.x), y1(upperLeft.y), x2(lowerRight.x), y2(lowerRight.y) {}

    vector2d<T> getUpperLeftCorner() const { return vector2d<T>(x1, y1); }
    vector2d<T> getLowerRightCorner() const { return vector2d<T>(x2, y2); }
    T getWidth() const { return x2 - x1; }
    T getHeight() const { return y2 - y1; }

    // The right edge is not left of the left edge and the bottom not above the
    // top. An empty rectangle (zero width or height) is valid.
    bool isValid() const { return x2 >= x1 && y2 >= y1; }

    bool isEmpty() const { return x2 <= x1 || y2 <= y1; }

    // Half-open test: the upper-left edges belong to the rectangle, the
    // lower-right ones to its neighbour, so tiled rectangles never share a pixel.
    bool isPointInside(const vector2d<T>& p) const { return p.x >= x1 && p.x < x2 && p.y >= y1 && p.y < y2; }

    // Swaps the corners' coordinates where needed so that the rectangle is valid.
    void repair() {
        if (x2 < x1) {
            const T t = x1;
            x1 = x2;
            x2 = t;
        }
        if (y2 < y1) {
            const T t = y1;
            y1 = y2;
            y2 = t;
        }
    }

    // Clips this rectangle in place to other. When the two do not overlap on an
    // axis, the upper-left coordinate is pulled back onto the lower-right one,
    // so a disjoint result is an empty (still valid) rectangle rather than an
    // inverted one that callers would have to test for.
    void clipTo(const rect& other) {
        x2 = x2 < other.x2 ? x2 : other.x2;
        y2 = y2 < other.y2 ? y2 : other.y2;
        x1 = x1 > other.x1 ? x1 : other.x1;
        y1 = y1 > other.y1 ? y1 : other.y1;
        if (x2 < x1)
            x1 = x2;
        if (y2 < y1)
            y1 = y2;
    }

    bool operator==(const rect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    bool operator!=(const rect& o) const { return !(*this == o); }

    T x1;
    T y1;
    T x2;
    T y2;
};

using rectf = rect<f32>;
using recti = rect<s32>;

} // namespace core
} // namespace qen
