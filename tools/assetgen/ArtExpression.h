#pragma once

// Arithmetic in art attributes, for the frames of a sequence: a value that
// begins with '=' is an expression of numbers, + - * /, parentheses and the
// functions sin, cos (of degrees), abs, min and max, for example
// "=32 + 6 * sin(t * 360)".

#include <string>

namespace qen {
namespace assetgen {

// False when the text is no well-formed expression.
bool evaluateExpression(const std::string& text, double& value);

} // namespace assetgen
} // namespace qen
