/*
 * Builds the text of a vector by starting from x, then appending a separator before y and z, so
 * none trails.
 */
#include "core/math/GeometryText.h"

namespace qen {
namespace core {

namespace {
constexpr wchar_t kComponentSeparator = L';';
}

stringw vector3dToStringW(const vector3df& vector) {
    stringw text(static_cast<f64>(vector.x));
    text.append(kComponentSeparator);
    text.append(static_cast<f64>(vector.y));
    text.append(kComponentSeparator);
    text.append(static_cast<f64>(vector.z));
    return text;
}

} // namespace core
} // namespace qen
