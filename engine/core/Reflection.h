#pragma once

#include "core/String.h"
#include "core/Types.h"

// The reflection block every reflective family shares (events, nodes,
// animators, property values). A class states its names, its type id and the
// ids of its ancestors once, at the top of its definition:
//
//   class CEventKeyInputDown : public CEventKeyInput {
//       QEN_EVENT_REFLECTION(EET_KEY_INPUT_DOWN, EET_INPUT, EET_KEY_INPUT)
//   ...
//
// The family's root class declares the virtual operations these macros
// override. Type ids are unique within one family only, so casts are checked
// by the compiler to stay inside a family (see reflectCast).

namespace qen {
namespace core {

// The ids a class answers to: its own id first, then its ancestors' ids.
// Id 0 stands for "any class of the family" and is always accepted.
template <u32 Own, u32... Ancestors>
struct TypeLineage {
    static constexpr u32 OwnId = Own;

    static constexpr bool accepts(u32 typeId) {
        return typeId == 0 || typeId == Own || ((typeId == Ancestors) || ...);
    }
};

// The object itself when it is a T (by its is-kind-of test), else null.
// No language run-time type information is involved.
template <typename T, typename U>
T* reflectCast(U* object) {
    if (!object || !object->isOfType(T::StaticTypeId))
        return nullptr;
    return static_cast<T*>(object);
}

} // namespace core
} // namespace qen

// A name getter returning a static wide string, built on its first call and
// destroyed at program exit. `text` is a wide literal: L"TextNode".
#define QEN_REFLECT_NAME(getter, text)                                                   \
    const ::qen::core::stringw& getter() const override {                                \
        static const ::qen::core::stringw reflectedName(text);                           \
        return reflectedName;                                                            \
    }

// getTypeId/isOfType from the class's own id followed by its ancestors' ids;
// StaticTypeId gives the id without an object, for casts and map rows.
#define QEN_REFLECT_TYPE_ID(...)                                                         \
    using Lineage = ::qen::core::TypeLineage<__VA_ARGS__>;                               \
    static constexpr ::qen::u32 StaticTypeId = Lineage::OwnId;                           \
    ::qen::u32 getTypeId() const override { return StaticTypeId; }                       \
    bool isOfType(::qen::u32 typeId) const override { return Lineage::accepts(typeId); }
