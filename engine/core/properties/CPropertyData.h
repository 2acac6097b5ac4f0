#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "core/properties/IPropertyData.h"

namespace qen {

// The plain property values: each holds one public field `value` of its
// type, starts at zero (false, empty) and is copied by clone. Text parsing
// never fails: malformed text gives the documented fallback (0, false, the
// zero vector, colour 0). A value is a few words; nothing here allocates
// except the string classes.

class CPropertyDataInt : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_INT, L"int", L"CPropertyDataInt")

    explicit CPropertyDataInt(s32 v = 0) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataInt(value); }
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    // Leading white space, an optional sign, then digits; no number gives 0
    // and a number past the 32-bit range gives the nearest limit.
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const override;

    s32 value;
};

class CPropertyDataBool : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_BOOL, L"bool", L"CPropertyDataBool")

    explicit CPropertyDataBool(bool v = false) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataBool(value); }
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    // True exactly for the text "true".
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    // Takes the end value only at t == 1; true when out changed.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

    bool value;
};

class CPropertyDataFloat : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_FLOAT, L"float", L"CPropertyDataFloat")

    explicit CPropertyDataFloat(f32 v = 0.f) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataFloat(value); }
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    // A decimal number from the first character; no number, or one beyond
    // the float range, gives 0.
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const override;

    f32 value;
};

class CPropertyDataColor : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_COLOR, L"color", L"CPropertyDataColor")

    explicit CPropertyDataColor(core::color v = core::color()) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataColor(value); }
    // Eight lower-case hexadecimal digits, alpha first: "ffff0000".
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    // Hexadecimal digits up to the first other character; more than eight
    // significant digits give 0xFFFFFFFF.
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

    core::color value;
};

class CPropertyDataColorf : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_COLORF, L"colorf", L"CPropertyDataColorf")

    explicit CPropertyDataColorf(const core::colorf& v = core::colorf()) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataColorf(value); }
    // r;g;b;a
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromStringW(const core::stringw& text) override;
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

    core::colorf value;
};

class CPropertyDataVector2d : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_VECTOR2D, L"vector2d", L"CPropertyDataVector2d")

    explicit CPropertyDataVector2d(const core::vector2df& v = core::vector2df()) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataVector2d(value); }
    // x;y
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromStringW(const core::stringw& text) override;
    void fromString(const core::stringc& text) override;
    // Exact comparison.
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    // An unknown curve writes nothing and gives false.
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const override;

    core::vector2df value;
};

class CPropertyDataVector3d : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_VECTOR3D, L"vector3d", L"CPropertyDataVector3d")

    explicit CPropertyDataVector3d(const core::vector3df& v = core::vector3df()) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataVector3d(value); }
    // x;y;z
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromStringW(const core::stringw& text) override;
    void fromString(const core::stringc& text) override;
    // Equal within 1e-6 per component, bounds included.
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    // An unknown curve writes nothing and gives false.
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const override;

    core::vector3df value;
};

class CPropertyDataRect : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_RECT, L"rect", L"CPropertyDataRect")

    explicit CPropertyDataRect(const core::rectf& v = core::rectf()) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataRect(value); }
    // x1;y1;x2;y2
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromStringW(const core::stringw& text) override;
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

    core::rectf value;
};

class CPropertyDataString : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_STRING, L"string", L"CPropertyDataString")

    explicit CPropertyDataString(const core::stringc& v = core::stringc()) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataString(value); }
    // The wide form widens each byte.
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    // Each wide character cut to its low byte, as the base does, without
    // the base's copy on the way.
    void fromStringW(const core::stringw& text) override;
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    // Copies the end value once t reaches 1; true then.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

    core::stringc value;
};

class CPropertyDataStringW : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_STRINGW, L"stringw", L"CPropertyDataStringW")

    explicit CPropertyDataStringW(const core::stringw& v = core::stringw()) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataStringW(value); }
    // The narrow form keeps each character's low byte.
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromStringW(const core::stringw& text) override;
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;
    // Copies the end value once t reaches 1; true then.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

    core::stringw value;
};

class CPropertyDataStringWArray : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_STRINGW_ARRAY, L"stringwArray", L"CPropertyDataStringWArray")

    CPropertyDataStringWArray() = default;
    explicit CPropertyDataStringWArray(const core::array<core::stringw>& v) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataStringWArray(value); }
    // No text form: the strings travel as child elements only.
    core::stringw toStringW() const override { return core::stringw(); }
    core::stringc toString() const override { return core::stringc(); }
    void fromStringW(const core::stringw&) override {}
    void fromString(const core::stringc&) override {}
    bool equals(const IPropertyData* other) const override;
    // Copies the end value once t reaches 1; true then.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    // One "stringw" child element per string, its text in "Value":
    //     <stringwArray Name="Lines">
    //         <stringw Value="first" />
    //     </stringwArray>
    void readXml(IXMLReader* reader) override;
    void writeXml(IXMLWriter* writer, const core::stringc& name) const override;

    core::array<core::stringw> value;
};

} // namespace qen
