/*
 * Evaluates an arithmetic expression held in a string, giving a double or a refusal. The parser
 * computes while it reads and builds no tree: sum calls product, product calls factor, and factor
 * goes back to sum for brackets and function arguments. All of them move one shared position
 * through the text, and a false from any level ends the whole evaluation.
 */
#include "tools/assetgen/ArtExpression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qen {
namespace assetgen {

namespace {

// Angles in expressions are in degrees, so sin(90) is 1.
constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;
// Bounds the recursion, so that a long run of brackets or minus signs is refused instead of
// exhausting the stack.
constexpr int MaxNesting = 32;

class CExpressionParser {
public:
    explicit CExpressionParser(const std::string& text) : Text(text) {}

    // The whole text must be used up, apart from blanks at the end. "2 3" is refused because the 3
    // is left over.
    bool parse(double& value) {
        if (!sum(value, 0))
            return false;
        skipSpace();
        return At == Text.size();
    }

private:
    void skipSpace() {
        while (At < Text.size() && std::isspace(static_cast<unsigned char>(Text[At])))
            ++At;
    }

    // Skips blanks before comparing, so they may stand around any operator or bracket. When the
    // character differs, only those blanks are consumed and the caller can try another one.
    bool take(char c) {
        skipSpace();
        if (At < Text.size() && Text[At] == c) {
            ++At;
            return true;
        }
        return false;
    }

    // The loop groups from the left: 10-4-3 is (10-4)-3 = 3. Each operand is a complete product,
    // which is how * and / bind tighter than + and -.
    bool sum(double& value, int depth) {
        if (!product(value, depth))
            return false;
        for (;;) {
            double right;
            if (take('+')) {
                if (!product(right, depth))
                    return false;
                value += right;
            } else if (take('-')) {
                if (!product(right, depth))
                    return false;
                value -= right;
            } else {
                return true;
            }
        }
    }

    bool product(double& value, int depth) {
        if (!factor(value, depth))
            return false;
        for (;;) {
            double right;
            if (take('*')) {
                if (!factor(right, depth))
                    return false;
                value *= right;
            } else if (take('/')) {
                // A zero divisor makes the expression invalid, so no infinity comes out of a
                // division by zero. Equal operators group from the left here too: 12/3*2 is 8.
                if (!factor(right, depth) || right == 0)
                    return false;
                value /= right;
            } else {
                return true;
            }
        }
    }

    bool factor(double& value, int depth) {
        if (depth > MaxNesting)
            return false;
        // The sign is taken here and not left to strtod, which could not read "-(4)" or "- 4".
        // Each sign adds a level of depth, so "--4" is 4 but an endless row of signs is refused.
        if (take('-')) {
            if (!factor(value, depth + 1))
                return false;
            value = -value;
            return true;
        }
        if (take('('))
            return sum(value, depth + 1) && take(')');
        skipSpace();
        // Letters are tested before strtod sees them, because strtod would accept words such as
        // "inf" and "nan" as numbers.
        if (At < Text.size() && std::isalpha(static_cast<unsigned char>(Text[At])))
            return function(value, depth);
        const char* start = Text.c_str() + At;
        char* end = nullptr;
        value = std::strtod(start, &end);
        // Covers a missing operand as well: at the end of the text strtod finds nothing to read,
        // so an empty expression and "1+" are both refused.
        if (end == start)
            return false;
        At += static_cast<size_t>(end - start);
        return true;
    }

    // Reads a name, its bracketed arguments and the closing bracket, then picks the function.
    // Arguments are full sums and may nest: max(2, abs(-5)) is 5.
    bool function(double& value, int depth) {
        const size_t start = At;
        while (At < Text.size() && std::isalpha(static_cast<unsigned char>(Text[At])))
            ++At;
        const std::string name = Text.substr(start, At - start);
        double first = 0, second = 0;
        if (!take('(') || !sum(first, depth + 1))
            return false;
        // Only min and max take a second argument. With one argument they fail at the missing
        // comma, and sin(1, 2) fails because a closing bracket is expected after the 1.
        const bool pair = name == "min" || name == "max";
        if (pair && (!take(',') || !sum(second, depth + 1)))
            return false;
        if (!take(')'))
            return false;
        if (name == "sin")
            value = std::sin(first * DegreesToRadians);
        else if (name == "cos")
            value = std::cos(first * DegreesToRadians);
        else if (name == "abs")
            value = std::fabs(first);
        else if (name == "min")
            value = std::min(first, second);
        else if (name == "max")
            value = std::max(first, second);
        else
            return false;
        return true;
    }

    // A reference, not a copy: the string passed in has to outlive the parser.
    const std::string& Text;
    size_t At = 0;
};

} // namespace

// The value is meaningful only when the result is true. A failed parse may already have stored a
// partial one, as "1+" leaves 1.
bool evaluateExpression(const std::string& text, double& value) {
    CExpressionParser parser(text);
    return parser.parse(value);
}

} // namespace assetgen
} // namespace qen
