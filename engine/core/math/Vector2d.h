#pragma once

#include "core/Types.h"

#include <cmath>

namespace qen {
namespace core {

// Tolerance of the component-wise comparison of points and directions.
constexpr f32 kVectorEqualsTolerance = 1e-6f;

// A 2D point or direction; x grows to the right, y downwards (pixels of the
// render target). A plain value: no reference count, copied freely. The float
// instance carries positions and ranges, the int instance pixel positions.
template <class T = f32>
class vector2d {
public:
    constexpr vector2d() : x(0), y(0) {}
    constexpr vector2d(T nx, T ny) : x(nx), y(ny) {}

    // True when each component of other lies within the tolerance of ours,
    // both bounds inclusive. The bounds are formed in T's own precision, so
    // float vectors compare in single precision.
    bool equals(const vector2d& other, T tolerance = static_cast<T>(kVectorEqualsTolerance)) const {
        return withinTolerance(x, other.x, tolerance) && withinTolerance(y, other.y, tolerance);
    }

    vector2d& set(T nx, T ny) {
        x = nx;
        y = ny;
        return *this;
    }

    vector2d operator+(const vector2d& o) const { return vector2d(x + o.x, y + o.y); }
    vector2d operator-(const vector2d& o) const { return vector2d(x - o.x, y - o.y); }
    vector2d operator-() const { return vector2d(-x, -y); }
    vector2d operator*(T s) const { return vector2d(x * s, y * s); }
    vector2d& operator+=(const vector2d& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    vector2d& operator-=(const vector2d& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    vector2d& operator*=(T s) {
        x *= s;
        y *= s;
        return *this;
    }

    // Exact comparison; use equals() where rounding may have crept in.
    bool operator==(const vector2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const vector2d& o) const { return !(*this == o); }

    T dotProduct(const vector2d& o) const { return x * o.x + y * o.y; }
    f32 getLength() const { return std::sqrt(static_cast<f32>(x * x + y * y)); }

    T x;
    T y;

private:
    static bool withinTolerance(T mine, T theirs, T tolerance) {
        const T low = mine - tolerance;
        const T high = mine + tolerance;
        return theirs >= low && theirs <= high;
    }
};

using vector2df = vector2d<f32>;
using vector2di = vector2d<s32>;

} // namespace core
} // namespace qen
