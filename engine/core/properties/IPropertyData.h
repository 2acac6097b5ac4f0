#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/String.h"
#include "core/properties/Reflection.h"

namespace qen {

class CContentManager;
class IXMLReader;
class IXMLWriter;

// Type ids of the property value classes. They are stored in no file, but
// casts and tables rely on them staying fixed; 0 stands for any value.
enum E_PROPERTY_TYPE : u32 {
    EPT_ANY = 0,
    EPT_INT = 1,
    EPT_BOOL = 2,
    EPT_FLOAT = 3,
    EPT_COLOR = 4,
    EPT_COLORF = 5,
    EPT_VECTOR2D = 6,
    EPT_VECTOR3D = 7,
    EPT_RECT = 8,
    EPT_STRING = 9,
    EPT_STRINGW = 10,
    EPT_STRINGW_ARRAY = 11,
    EPT_PROPERTIES = 12,
    // The content-holding values live in the libraries that know contents.
    EPT_ATLAS_TEXTURE = 13,
    EPT_FILE_PATH = 14,
    EPT_FONT = 15,
    EPT_SOUND = 16,
};

// One typed, reference-counted attribute value: what nodes, animator keys,
// templates and configuration records exchange. A value names its type (the
// word that names it in saved files), converts to and from text, compares
// with and interpolates towards a value of its own class, and reads and
// writes its own XML element:
//     <vector3d Name="Position" Value="1;2;0" />
// A new value carries one reference.
//
// Operations that take a second value expect one of the same class; given
// another class or null they do nothing and report false.
class IPropertyData : public CRefCounted {
public:
    static constexpr u32 StaticTypeId = EPT_ANY;

    ~IPropertyData() override = default;

    // The word naming the class in saved files ("int", "vector3d" ...).
    virtual const core::stringw& getTypeName() const = 0;
    // The class's own name, e.g. "CPropertyDataInt".
    virtual const core::stringw& getClassName() const = 0;
    virtual u32 getTypeId() const = 0;
    // True for the class's own id and for 0.
    virtual bool isOfType(u32 typeId) const = 0;

    // A new value of the same class and content, with one reference.
    virtual IPropertyData* clone() const = 0;

    virtual core::stringw toStringW() const = 0;
    virtual core::stringc toString() const = 0;
    // By default the wide text is cut to its low bytes and read as narrow.
    virtual void fromStringW(const core::stringw& text);
    virtual void fromString(const core::stringc& text) = 0;

    virtual bool equals(const IPropertyData* other) const = 0;

    // Called on the start value (t = 0) with the end value (t = 1); writes
    // the value at t into `out` and tells whether the caller should apply it.
    // t is not clamped.
    virtual bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const = 0;
    // By default the easing is ignored and the raw t used.
    virtual bool interpolateEased(const IPropertyData* to, IPropertyData* out, u32 easing, f32 t) const;
    // Lets a value prepare for interpolating towards `to`; nothing by default.
    virtual void prepareInterpolation(const IPropertyData* to);

    // Reads the value from the element the reader stands on; by default the
    // text of its attribute "Value" (the empty text when it is missing).
    virtual void readXml(IXMLReader* reader);
    // Writes the value's element; by default an empty element named by the
    // type name with the attributes "Name" and "Value".
    virtual void writeXml(IXMLWriter* writer, const core::stringc& name) const;
};

// The value as a T when it is one (by its type id), else null.
template <typename T>
T* propertyCast(IPropertyData* value) {
    return core::reflectCast<T>(value);
}

template <typename T>
const T* propertyCast(const IPropertyData* value) {
    return core::reflectCast<const T>(value);
}

// Text of a value, or the empty text for null.
core::stringc propertyValueToString(const IPropertyData* value);
core::stringw propertyValueToStringW(const IPropertyData* value);

} // namespace qen

// The reflection block of a property value class: its type id, the word that
// names it in saved files and its class name, both wide literals. Property
// values have no ancestors but the interface (id 0). Leaves the class body in
// public access.
//
//   class CPropertyDataInt : public IPropertyData {
//       QEN_PROPERTY_DATA_REFLECTION(EPT_INT, L"int", L"CPropertyDataInt")
#define QEN_PROPERTY_DATA_REFLECTION(typeId, typeName, className)                                                      \
public:                                                                                                                \
    QEN_REFLECT_NAME(getTypeName, typeName)                                                                            \
    QEN_REFLECT_NAME(getClassName, className)                                                                          \
    QEN_REFLECT_TYPE_ID(typeId)
