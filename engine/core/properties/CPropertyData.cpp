/*
 * Implements the value classes a property set holds: how each becomes text and is read back,
 * compares with another value, and blends toward an end value. The interpolating methods take this
 * object as the start, cast `to` and `out` to their own class and write into `out` alone. False
 * means a class did not fit, but bool and the text values also return it when they changed or
 * copied nothing, and the eased vectors for an unknown curve. The string array handles its own XML
 * here, with one child element per string.
 */
#include "core/properties/CPropertyData.h"

#include "core/math/Easing.h"
#include "core/math/GeometryText.h"
#include "core/math/Rounding.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"

#include <cmath>

namespace qen {

namespace {

// Allowed difference per component when 3D vectors are compared: 1.0 equals 1.0000005 but not
// 1.000002.
constexpr f32 kVector3dTolerance = 1e-6f;
// The bounds are held in 64 bits so that a parsed number outside them can be compared before it is
// narrowed.
constexpr s64 kIntMax = 2147483647;
constexpr s64 kIntMin = -kIntMax - 1;
// Past this magnitude further digits cannot bring a number back into range.
constexpr s64 kIntParseLimit = kIntMax + 1;
constexpr c8 kListSeparator = ';';

template <typename C>
bool isDecimalDigit(C c) {
    return c >= C('0') && c <= C('9');
}

// The range from tab to carriage return covers tab, line feed, vertical tab, form feed and
// carriage return, whatever the locale.
bool isCSpace(c8 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The 32-bit integer nearest to v, truncated toward zero; NaN gives 0. Used
// wherever a float becomes an int, since t and easing curves are unbounded.

// Overflowing numbers in saved text are treated like no number at all, and a
// lone "-" (read as minus zero) like zero.
f32 finiteOrZero(f32 v) { return std::isfinite(v) && v != 0.f ? v : 0.f; }

// Reads leading white space, at most one sign, then digits up to the first other character: "
// -12px" gives -12, while "px" and "+-5" give 0. Numbers out of range are clamped to the nearest
// 32-bit bound.
s32 parseDecimalInt(const c8* p) {
    while (isCSpace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    s64 magnitude = 0;
    // The check comes before each digit is added, so the magnitude stays below 22 billion and
    // cannot overflow 64 bits however long the text is. "99999999999" stops after ten digits at
    // 9999999999, already enough to be clamped.
    while (isDecimalDigit(*p) && magnitude <= kIntParseLimit) {
        magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    // The sign is applied in 64 bits because 2147483648 is no valid s32 but its negative is:
    // "-2147483648" comes through exactly, while "2147483648" is clamped to 2147483647.
    const s64 v = negative ? -magnitude : magnitude;
    return static_cast<s32>(v > kIntMax ? kIntMax : (v < kIntMin ? kIntMin : v));
}

// Puts separators between the numbers only, with none at the end; a count of 0 gives empty text.
template <typename C>
core::string<C> joinNumbers(const f32* values, u32 count) {
    core::string<C> text;
    for (u32 i = 0; i < count; ++i) {
        if (i > 0)
            text.append(C(kListSeparator));
        text.append(static_cast<f64>(values[i]));
    }
    return text;
}

template <typename C>
core::string<C> hexColorText(core::color c) {
    static const char digits[] = "0123456789abcdef";
    constexpr u32 kHexDigits = 8;
    core::string<C> text;
    // Goes from the highest four bits to the lowest, with shifts of 28, 24 and so on down to 0, so
    // leading zeros are kept: 0x00FF8040 gives "00ff8040".
    for (u32 i = 0; i < kHexDigits; ++i)
        text.append(C(digits[(c.value >> (28 - 4 * i)) & 0xFu]));
    return text;
}

// t is not clamped: from 2 to 6, a t of 0.25 gives 3 and a t of 1.5 overshoots to 8.
f32 lerp(f32 from, f32 to, f32 t) { return from + (to - from) * t; }

// Both comparisons fail for NaN, so a NaN component equals nothing, itself included.
bool withinTolerance(f32 mine, f32 theirs) {
    return theirs >= mine - kVector3dTolerance && theirs <= mine + kVector3dTolerance;
}

// Must hold before ease is called with an index. As the index is unsigned, a negative number
// converted to it becomes huge and is refused too.
bool hasCurve(u32 easing) { return easing < static_cast<u32>(EEC_COUNT); }

// easeByIndex takes the change from the start, not the end value, hence the subtraction.
f32 ease(u32 easing, f32 t, f32 from, f32 to) { return easeByIndex(static_cast<s32>(easing), t, from, to - from); }

} // namespace

// --- int ---------------------------------------------------------------------

core::stringw CPropertyDataInt::toStringW() const { return core::stringw(value); }
core::stringc CPropertyDataInt::toString() const { return core::stringc(value); }
void CPropertyDataInt::fromString(const core::stringc& text) { value = parseDecimalInt(text.c_str()); }

// A value of another class is simply unequal, even if its text would be the same.
bool CPropertyDataInt::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataInt>(other);
    return o && o->value == value;
}

bool CPropertyDataInt::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataInt>(to);
    auto* result = propertyCast<CPropertyDataInt>(out);
    if (!end || !result)
        return false;
    // The difference in 64 bits: end - start must not overflow. A NaN t
    // moves nothing.
    const f32 step = static_cast<f32>(static_cast<s64>(end->value) - value) * t;
    // Only the step is truncated, so halfway values lean toward the start in both directions: 10
    // to 13 at 0.5 gives 11, and 13 to 10 gives 12. The self-comparison is false only for NaN,
    // which also arises when equal ends meet an infinite t.
    const f64 whole = step == step ? std::trunc(static_cast<f64>(step)) : 0.0;
    // The sum is made in f64, which holds each 32-bit integer exactly, and is narrowed only at the
    // end.
    result->value = core::saturatingTruncate(static_cast<f64>(value) + whole);
    return true;
}

bool CPropertyDataInt::interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const {
    const auto* end = propertyCast<CPropertyDataInt>(to);
    auto* result = propertyCast<CPropertyDataInt>(out);
    if (!end || !result)
        return false;
    // An unknown curve still counts as success and writes the start value, unlike the eased
    // vectors, which return false and leave `out` alone.
    result->value =
        hasCurve(easing)
            ? core::saturatingTruncate(ease(easing, t, static_cast<f32>(value), static_cast<f32>(end->value)))
            : value;
    return true;
}

// --- bool --------------------------------------------------------------------

core::stringw CPropertyDataBool::toStringW() const { return core::stringw(value ? "true" : "false"); }
core::stringc CPropertyDataBool::toString() const { return core::stringc(value ? "true" : "false"); }
// Only the exact lower-case word gives true; "True", "1" and empty text all give false.
void CPropertyDataBool::fromString(const core::stringc& text) { value = text == "true"; }

bool CPropertyDataBool::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataBool>(other);
    return o && o->value == value;
}

// The result tells whether `out` changed, not whether the classes fitted. Going from false to true
// at t = 1 with `out` at false returns true; the same call again returns false, as `out` already
// holds the value.
bool CPropertyDataBool::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataBool>(to);
    auto* result = propertyCast<CPropertyDataBool>(out);
    if (!end || !result)
        return false;
    const bool next = t == 1.0f ? end->value : value;
    const bool changed = result->value != next;
    result->value = next;
    return changed;
}

// --- float -------------------------------------------------------------------

core::stringw CPropertyDataFloat::toStringW() const { return core::stringw(static_cast<f64>(value)); }
core::stringc CPropertyDataFloat::toString() const { return core::stringc(static_cast<f64>(value)); }

void CPropertyDataFloat::fromString(const core::stringc& text) {
    // Starts at zero so that text which yields no number gives 0 rather than an undefined value.
    f32 number = 0.f;
    core::parseFloat(text.c_str(), number);
    value = finiteOrZero(number);
}

// An exact comparison, without the slack 3D vectors get. A NaN is unequal even to itself, so a
// table row holding one never counts as being at its default.
bool CPropertyDataFloat::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataFloat>(other);
    return o && o->value == value;
}

bool CPropertyDataFloat::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataFloat>(to);
    auto* result = propertyCast<CPropertyDataFloat>(out);
    if (!end || !result)
        return false;
    result->value = lerp(value, end->value, t);
    return true;
}

// As with int, an unknown curve gives the start value and true.
bool CPropertyDataFloat::interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const {
    const auto* end = propertyCast<CPropertyDataFloat>(to);
    auto* result = propertyCast<CPropertyDataFloat>(out);
    if (!end || !result)
        return false;
    result->value = hasCurve(easing) ? ease(easing, t, value, end->value) : value;
    return true;
}

// --- color -------------------------------------------------------------------

core::stringw CPropertyDataColor::toStringW() const { return hexColorText<wchar_t>(value); }
core::stringc CPropertyDataColor::toString() const { return hexColorText<c8>(value); }
void CPropertyDataColor::fromString(const core::stringc& text) { value = core::parseHexColor(text.c_str()); }

bool CPropertyDataColor::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataColor>(other);
    return o && o->value == value;
}

bool CPropertyDataColor::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataColor>(to);
    auto* result = propertyCast<CPropertyDataColor>(out);
    if (!end || !result)
        return false;
    result->value = value.getInterpolated(end->value, t);
    return true;
}

// --- colorf ------------------------------------------------------------------

namespace {
// Each count sizes the local array and is also passed to the list helpers, so the two cannot drift
// apart.
constexpr u32 kColorfComponents = 4;
constexpr u32 kVector2dComponents = 2;
constexpr u32 kVector3dComponents = 3;
constexpr u32 kRectComponents = 4;
} // namespace

// The order r, g, b, a is part of the saved form; both readers below take the parts back in that
// order.
core::stringw CPropertyDataColorf::toStringW() const {
    const f32 c[kColorfComponents] = {value.r, value.g, value.b, value.a};
    return joinNumbers<wchar_t>(c, kColorfComponents);
}

core::stringc CPropertyDataColorf::toString() const {
    const f32 c[kColorfComponents] = {value.r, value.g, value.b, value.a};
    return joinNumbers<c8>(c, kColorfComponents);
}

// Reads the wide text directly, so it need not be narrowed first; it must stay in step with
// fromString.
void CPropertyDataColorf::fromStringW(const core::stringw& text) {
    f32 c[kColorfComponents];
    core::readNumberList(text.c_str(), c, kColorfComponents);
    value = core::colorf(c[0], c[1], c[2], c[3]);
}

void CPropertyDataColorf::fromString(const core::stringc& text) {
    f32 c[kColorfComponents];
    core::readNumberList(text.c_str(), c, kColorfComponents);
    value = core::colorf(c[0], c[1], c[2], c[3]);
}

bool CPropertyDataColorf::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataColorf>(other);
    return o && o->value == value;
}

bool CPropertyDataColorf::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataColorf>(to);
    auto* result = propertyCast<CPropertyDataColorf>(out);
    if (!end || !result)
        return false;
    result->value = value.getInterpolated(end->value, t);
    return true;
}

// --- vector2d ----------------------------------------------------------------

core::stringw CPropertyDataVector2d::toStringW() const {
    const f32 c[kVector2dComponents] = {value.x, value.y};
    return joinNumbers<wchar_t>(c, kVector2dComponents);
}

core::stringc CPropertyDataVector2d::toString() const {
    const f32 c[kVector2dComponents] = {value.x, value.y};
    return joinNumbers<c8>(c, kVector2dComponents);
}

// The numbers go through a plain array because the list reader fills consecutive floats; only then
// are they set as x and y.
void CPropertyDataVector2d::fromStringW(const core::stringw& text) {
    f32 c[kVector2dComponents];
    core::readNumberList(text.c_str(), c, kVector2dComponents);
    value.set(c[0], c[1]);
}

void CPropertyDataVector2d::fromString(const core::stringc& text) {
    f32 c[kVector2dComponents];
    core::readNumberList(text.c_str(), c, kVector2dComponents);
    value.set(c[0], c[1]);
}

bool CPropertyDataVector2d::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataVector2d>(other);
    return o && o->value == value;
}

bool CPropertyDataVector2d::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataVector2d>(to);
    auto* result = propertyCast<CPropertyDataVector2d>(out);
    if (!end || !result)
        return false;
    // Both components are computed before set is called, so `out` may be the start or the end
    // object itself.
    result->value.set(lerp(value.x, end->value.x, t), lerp(value.y, end->value.y, t));
    return true;
}

bool CPropertyDataVector2d::interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const {
    const auto* end = propertyCast<CPropertyDataVector2d>(to);
    auto* result = propertyCast<CPropertyDataVector2d>(out);
    // The curve is checked along with the classes, so on false `out` still holds what it held
    // before. A caller that needs a value for an unknown curve has to supply it.
    if (!end || !result || !hasCurve(easing))
        return false;
    // Each component runs through the curve on its own, with the same t but its own start and
    // change.
    result->value.set(ease(easing, t, value.x, end->value.x), ease(easing, t, value.y, end->value.y));
    return true;
}

// --- vector3d ----------------------------------------------------------------

core::stringw CPropertyDataVector3d::toStringW() const { return core::vector3dToStringW(value); }

// The narrow text is joined here while the wide one comes from a shared helper, so a change of
// format in joinNumbers does not reach toStringW.
core::stringc CPropertyDataVector3d::toString() const {
    const f32 c[kVector3dComponents] = {value.x, value.y, value.z};
    return joinNumbers<c8>(c, kVector3dComponents);
}

void CPropertyDataVector3d::fromStringW(const core::stringw& text) {
    f32 c[kVector3dComponents];
    core::readNumberList(text.c_str(), c, kVector3dComponents);
    value.set(c[0], c[1], c[2]);
}

void CPropertyDataVector3d::fromString(const core::stringc& text) {
    f32 c[kVector3dComponents];
    core::readNumberList(text.c_str(), c, kVector3dComponents);
    value.set(c[0], c[1], c[2]);
}

// The components are compared one by one, each within the tolerance, so the slack forms a small
// box around this vector and not a sphere. Such near-equality also lets a table row within it
// count as being at its default.
bool CPropertyDataVector3d::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataVector3d>(other);
    return o && withinTolerance(value.x, o->value.x) && withinTolerance(value.y, o->value.y) &&
           withinTolerance(value.z, o->value.z);
}

bool CPropertyDataVector3d::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataVector3d>(to);
    auto* result = propertyCast<CPropertyDataVector3d>(out);
    if (!end || !result)
        return false;
    result->value.set(lerp(value.x, end->value.x, t), lerp(value.y, end->value.y, t), lerp(value.z, end->value.z, t));
    return true;
}

// Follows the 2D version: an unknown curve returns false and writes nothing.
bool CPropertyDataVector3d::interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const {
    const auto* end = propertyCast<CPropertyDataVector3d>(to);
    auto* result = propertyCast<CPropertyDataVector3d>(out);
    if (!end || !result || !hasCurve(easing))
        return false;
    result->value.set(ease(easing, t, value.x, end->value.x),
                      ease(easing, t, value.y, end->value.y),
                      ease(easing, t, value.z, end->value.z));
    return true;
}

// --- rect --------------------------------------------------------------------

core::stringw CPropertyDataRect::toStringW() const {
    const f32 c[kRectComponents] = {value.x1, value.y1, value.x2, value.y2};
    return joinNumbers<wchar_t>(c, kRectComponents);
}

core::stringc CPropertyDataRect::toString() const {
    const f32 c[kRectComponents] = {value.x1, value.y1, value.x2, value.y2};
    return joinNumbers<c8>(c, kRectComponents);
}

void CPropertyDataRect::fromStringW(const core::stringw& text) {
    f32 c[kRectComponents];
    core::readNumberList(text.c_str(), c, kRectComponents);
    value = core::rectf(c[0], c[1], c[2], c[3]);
}

void CPropertyDataRect::fromString(const core::stringc& text) {
    f32 c[kRectComponents];
    core::readNumberList(text.c_str(), c, kRectComponents);
    value = core::rectf(c[0], c[1], c[2], c[3]);
}

bool CPropertyDataRect::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataRect>(other);
    return o && o->value == value;
}

bool CPropertyDataRect::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataRect>(to);
    auto* result = propertyCast<CPropertyDataRect>(out);
    if (!end || !result)
        return false;
    // Only a reference to the end value, yet `out` may be that same object: the new rect is built
    // in full before it is assigned.
    const core::rectf& e = end->value;
    result->value =
        core::rectf(lerp(value.x1, e.x1, t), lerp(value.y1, e.y1, t), lerp(value.x2, e.x2, t), lerp(value.y2, e.y2, t));
    return true;
}

// --- strings -----------------------------------------------------------------

namespace {

// The text values switch to the end value once t reaches 1 and stay
// untouched before; a NaN t never reaches it.
template <typename T>
bool copyAtEnd(const T& end, T& out, f32 t) {
    // Written as a negated comparison on purpose: with t < 1 as the test, a NaN would fail it and
    // the copy would go ahead.
    if (!(t >= 1.0f))
        return false;
    out = end;
    return true;
}

} // namespace

core::stringw CPropertyDataString::toStringW() const { return core::stringw(value); }
core::stringc CPropertyDataString::toString() const { return value; }
void CPropertyDataString::fromString(const core::stringc& text) { value = text; }
void CPropertyDataString::fromStringW(const core::stringw& text) { value = text; }

bool CPropertyDataString::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataString>(other);
    return o && o->value == value;
}

// False here means either that a class did not fit or that t is still below 1; in both cases `out`
// is unchanged.
bool CPropertyDataString::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataString>(to);
    auto* result = propertyCast<CPropertyDataString>(out);
    // The checks come first in the chain, so copyAtEnd is reached only when both pointers are
    // valid.
    return end && result && copyAtEnd(end->value, result->value, t);
}

core::stringw CPropertyDataStringW::toStringW() const { return value; }
core::stringc CPropertyDataStringW::toString() const { return core::stringc(value); }
void CPropertyDataStringW::fromStringW(const core::stringw& text) { value = text; }
void CPropertyDataStringW::fromString(const core::stringc& text) { value = core::stringw(text); }

bool CPropertyDataStringW::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataStringW>(other);
    return o && o->value == value;
}

bool CPropertyDataStringW::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataStringW>(to);
    auto* result = propertyCast<CPropertyDataStringW>(out);
    return end && result && copyAtEnd(end->value, result->value, t);
}

bool CPropertyDataStringWArray::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataStringWArray>(other);
    // Equal sizes are settled first, which keeps the index below in range for both arrays. Order
    // matters, and two empty arrays are equal.
    if (!o || o->value.size() != value.size())
        return false;
    for (u32 i = 0; i < value.size(); ++i)
        if (o->value[i] != value[i])
            return false;
    return true;
}

bool CPropertyDataStringWArray::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataStringWArray>(to);
    auto* result = propertyCast<CPropertyDataStringWArray>(out);
    // The list is copied as a whole at the end; single strings are not blended or mixed between
    // the two arrays.
    return end && result && copyAtEnd(end->value, result->value, t);
}

void CPropertyDataStringWArray::readXml(IXMLReader* reader) {
    // Cleared before the checks, so a missing reader or an empty element leaves an empty array and
    // not the old strings.
    value.clear();
    if (!reader || reader->isEmptyElement())
        return;
    const core::stringw& arrayName = getTypeName();
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        // The text is taken from the first attribute whatever its name, so a writer must put it
        // first, as writeXml does. Other elements are passed over.
        if (type == EXNT_ELEMENT && reader->getNodeName() == L"stringw")
            value.push_back(reader->getAttributeValue(0));
        else if (type == EXNT_ELEMENT_END && reader->getNodeName() == arrayName)
            return;
    }
}

void CPropertyDataStringWArray::writeXml(IXMLWriter* writer, const core::stringc& name) const {
    if (!writer)
        return;
    const core::stringw wideName(name);
    // Written as an open element, since the strings follow as children; the closing tag below must
    // use the same type name, which readXml also waits for.
    writer->writeElement(getTypeName().c_str(), false, L"Name", wideName.c_str());
    writer->writeLineBreak();
    for (const core::stringw& text : value) {
        writer->writeElement(L"stringw", true, L"Value", text.c_str());
        writer->writeLineBreak();
    }
    // No line break follows, because the container's writeXml adds one after each value.
    writer->writeClosingTag(getTypeName().c_str());
}

} // namespace qen
