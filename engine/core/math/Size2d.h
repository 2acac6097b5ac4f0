#pragma once

#include "core/Types.h"

namespace qen {
namespace core {

// A width and a height: the window and screen sizes (int and unsigned), the
// full size of an atlas image (float). A plain value, copied freely.
template <class T = s32>
struct size2d {
    constexpr size2d() : Width(0), Height(0) {}
    constexpr size2d(T width, T height) : Width(width), Height(height) {}

    T getArea() const { return Width * Height; }

    bool operator==(const size2d& o) const { return Width == o.Width && Height == o.Height; }
    bool operator!=(const size2d& o) const { return !(*this == o); }

    T Width;
    T Height;
};

using size2di = size2d<s32>;
using size2du = size2d<u32>;
using size2df = size2d<f32>;

} // namespace core
} // namespace qen
