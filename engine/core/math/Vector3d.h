#pragma once

#include "core/Types.h"

#include <cmath>

namespace qen {
namespace core {

// A 3D point, direction or size (a node's position with its depth, a target's
// width, height and depth). A plain value: no reference count, copied freely.
template <class T = f32>
class vector3d {
public:
    constexpr vector3d() : x(0), y(0), z(0) {}
    constexpr vector3d(T nx, T ny, T nz) : x(nx), y(ny), z(nz) {}

    // True when each component of other lies within tolerance of ours, both
    // bounds inclusive, with the bounds formed in T's own precision.
    bool equals(const vector3d& other, T tolerance) const {
        return withinTolerance(x, other.x, tolerance) && withinTolerance(y, other.y, tolerance) &&
               withinTolerance(z, other.z, tolerance);
    }

    vector3d& set(T nx, T ny, T nz) {
        x = nx;
        y = ny;
        z = nz;
        return *this;
    }

    vector3d operator+(const vector3d& o) const { return vector3d(x + o.x, y + o.y, z + o.z); }
    vector3d operator-(const vector3d& o) const { return vector3d(x - o.x, y - o.y, z - o.z); }
    vector3d operator-() const { return vector3d(-x, -y, -z); }
    vector3d operator*(T s) const { return vector3d(x * s, y * s, z * s); }
    vector3d& operator+=(const vector3d& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    vector3d& operator-=(const vector3d& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    vector3d& operator*=(T s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // Exact comparison; use equals() where rounding may have crept in.
    bool operator==(const vector3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const vector3d& o) const { return !(*this == o); }

    T dotProduct(const vector3d& o) const { return x * o.x + y * o.y + z * o.z; }
    f32 getLength() const { return std::sqrt(static_cast<f32>(x * x + y * y + z * z)); }

    T x;
    T y;
    T z;

private:
    static bool withinTolerance(T mine, T theirs, T tolerance) {
        const T low = mine - tolerance;
        const T high = mine + tolerance;
        return theirs >= low && theirs <= high;
    }
};

using vector3df = vector3d<f32>;

} // namespace core
} // namespace qen
