#pragma once

#include "core/containers/SNameId.h"
#include "core/properties/CPropertyData.h"
#include "core/refptr.h"

#include <type_traits>

namespace qen {

// How an attribute of C++ type T travels as a property value: `read` turns a
// value (possibly null) into a T, `make` wraps a T into a new value. Property
// table rows are generated from these, so a class names its accessors and
// never converts by hand.
//
// The rule for plain types: a value of the expected class gives its content;
// null or any other class gives the zero value T() (false, 0, the zero vector,
// colour 0). Libraries above core add specialisations for their own value
// classes (atlas textures, fonts, sounds) next to those classes.
template <typename T, typename Enable = void>
struct PropertyValueTraits;

// The plain values: T is the type of Data::value.
template <typename T, typename Data>
struct PlainPropertyValueTraits {
    using ValueClass = Data;

    static T read(const IPropertyData* value) {
        const Data* typed = propertyCast<Data>(value);
        return typed ? T(typed->value) : T();
    }

    static core::refptr<IPropertyData> make(const T& attribute) { return new Data(attribute); }
};

template <>
struct PropertyValueTraits<bool> : PlainPropertyValueTraits<bool, CPropertyDataBool> {};
template <>
struct PropertyValueTraits<s32> : PlainPropertyValueTraits<s32, CPropertyDataInt> {};
template <>
struct PropertyValueTraits<f32> : PlainPropertyValueTraits<f32, CPropertyDataFloat> {};
template <>
struct PropertyValueTraits<core::color> : PlainPropertyValueTraits<core::color, CPropertyDataColor> {};
template <>
struct PropertyValueTraits<core::colorf> : PlainPropertyValueTraits<core::colorf, CPropertyDataColorf> {};
template <>
struct PropertyValueTraits<core::vector2df> : PlainPropertyValueTraits<core::vector2df, CPropertyDataVector2d> {};
template <>
struct PropertyValueTraits<core::vector3df> : PlainPropertyValueTraits<core::vector3df, CPropertyDataVector3d> {};
template <>
struct PropertyValueTraits<core::rectf> : PlainPropertyValueTraits<core::rectf, CPropertyDataRect> {};
template <>
struct PropertyValueTraits<core::stringc> : PlainPropertyValueTraits<core::stringc, CPropertyDataString> {};
template <>
struct PropertyValueTraits<core::stringw> : PlainPropertyValueTraits<core::stringw, CPropertyDataStringW> {};
template <>
struct PropertyValueTraits<core::array<core::stringw>>
    : PlainPropertyValueTraits<core::array<core::stringw>, CPropertyDataStringWArray> {};

// Enumerations travel as int values.
template <typename E>
struct PropertyValueTraits<E, std::enable_if_t<std::is_enum<E>::value>> {
    using ValueClass = CPropertyDataInt;

    static E read(const IPropertyData* value) { return static_cast<E>(PropertyValueTraits<s32>::read(value)); }

    static core::refptr<IPropertyData> make(E attribute) { return new CPropertyDataInt(static_cast<s32>(attribute)); }
};

// Names accept a value of any class: its narrow text is interned, and null
// or empty text gives the empty name. They come back as string values.
template <>
struct PropertyValueTraits<SNameId> {
    using ValueClass = CPropertyDataString;

    static SNameId read(const IPropertyData* value) {
        // A string value's own text needs no copy.
        if (const auto* text = propertyCast<CPropertyDataString>(value))
            return SNameId(text->value);
        return SNameId(propertyValueToString(value));
    }

    static core::refptr<IPropertyData> make(const SNameId& name) { return new CPropertyDataString(name.getName()); }
};

// Accessors that handle the value themselves (content-holding values, text
// forms of several classes): the setter takes `const IPropertyData*`, the
// getter returns a new `core::refptr<IPropertyData>`.
template <>
struct PropertyValueTraits<const IPropertyData*> {
    static const IPropertyData* read(const IPropertyData* value) { return value; }
};

template <>
struct PropertyValueTraits<core::refptr<IPropertyData>> {
    static core::refptr<IPropertyData> make(const core::refptr<IPropertyData>& value) { return value; }
};

} // namespace qen
