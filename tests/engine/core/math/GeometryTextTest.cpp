/*
 * Checks that a float vector turns into wide text as x, y and z joined by semicolons, with whole
 * numbers shown without a decimal point: (1.5, -2, 0) gives "1.5;-2;0".
 */
#include "core/math/GeometryText.h"

#include <gtest/gtest.h>

using qen::core::stringw;
using qen::core::vector3df;

namespace {

struct TextCase {
    vector3df vector;
    const wchar_t* text;
};

TEST(GeometryText, Vector3dJoinsTheFloatTextsWithSemicolons) {
    const TextCase cases[] = {
        {{1.0f, 2.0f, 3.0f}, L"1;2;3"},
        {{1.5f, -2.0f, 0.0f}, L"1.5;-2;0"},
        {{0.25f, 100.0f, -0.5f}, L"0.25;100;-0.5"},
        {{0.0f, 0.0f, 0.0f}, L"0;0;0"},
    };
    for (const auto& c : cases) {
        const stringw text = qen::core::vector3dToStringW(c.vector);
        EXPECT_TRUE(text == c.text) << c.vector.x << ", " << c.vector.y << ", " << c.vector.z;
    }
}

} // namespace
