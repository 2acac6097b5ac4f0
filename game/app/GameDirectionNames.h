#pragma once

#include "core/Types.h"

namespace qen {

// The eight directions of movement, counter-clockwise on screen from the
// right in steps of 45 degrees: 0 right, 2 up, 4 left, 6 down. Moving
// characters turn a vector into this index, and worker descriptions list the
// directions of their animations in this order. Plain texts, not name ids:
// they are only compared and joined, so they cost nothing at start-up.
constexpr u32 DirectionCount = 8;

inline constexpr const wchar_t* DirectionNames[DirectionCount] = {
    L"Right", L"RightUp", L"Up", L"LeftUp", L"Left", L"LeftDown", L"Down", L"RightDown"};

// The work animation state of a worker facing each direction.
inline constexpr const c8* WorkDirectionNames[DirectionCount] = {
    "WorkRight", "WorkRightUp", "WorkUp", "WorkLeftUp", "WorkLeft", "WorkLeftDown", "WorkDown", "WorkRightDown"};

} // namespace qen
