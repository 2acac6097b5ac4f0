#pragma once

#include "core/containers/String.h"
#include "core/math/Vector3d.h"

namespace qen {
namespace core {

// Wide text of a 3D vector: x, y and z in the engine's float text (six
// decimals, trailing zeros and then a trailing point removed), joined by ";",
// e.g. "1.5;-2;0". This is the stored form of 3D vector property values.
stringw vector3dToStringW(const vector3df& vector);

} // namespace core
} // namespace qen
