#pragma once

#include "core/Types.h"
#include "core/containers/String.h"

#include <type_traits>

// The reflection block every reflective family shares (events, nodes,
// animators, property values). A class states its names, its type id and the
// ids of its ancestors once, at the top of its definition:
//
//   class CEventKeyInputDown : public CEventKeyInput {
//       QEN_EVENT_REFLECTION(EET_KEY_INPUT_DOWN, EET_INPUT, EET_KEY_INPUT)
//   ...
//
// Nodes and animators name only their parent; their ancestors' ids follow
// from it, and their property tables come in the same block
// (QEN_REFLECTIVE_CLASS in core/PropertyContainer.h):
//
//   class ButtonNode : public ControlNode {
//       QEN_REFLECT_CLASS(ControlNode, 10, L"ButtonNode")
//
// The family's root class declares the virtual operations these macros
// override, or uses QEN_REFLECT_ROOT_CLASS, which declares them. Type ids are
// unique within one family only, so casts are checked by the compiler to stay
// inside a family (see reflectCast).

namespace qen {
namespace core {

// The ids a class answers to: its own id first, then its ancestors' ids.
// Id 0 stands for "any class of the family" and is always accepted.
template <u32 Own, u32... Ancestors>
struct TypeLineage {
    static constexpr u32 OwnId = Own;

    static constexpr bool accepts(u32 typeId) { return typeId == 0 || typeId == Own || ((typeId == Ancestors) || ...); }
};

// The ids of a class whose parent's ids are given by a lineage: its own id,
// whatever the parent accepts, and so 0. Classes declared with
// QEN_REFLECT_CLASS build theirs this way, so ancestors are never listed by
// hand.
template <u32 Own, typename ParentLineage>
struct InheritedLineage {
    static constexpr u32 OwnId = Own;

    static constexpr bool accepts(u32 typeId) { return typeId == Own || ParentLineage::accepts(typeId); }
};

// A lineage for classes outside any family: it accepts only 0.
struct NoLineage {
    static constexpr bool accepts(u32 typeId) { return typeId == 0; }
};

// T's lineage when T declares one, else NoLineage (the family root's parent,
// such as PropertyContainer, carries no ids).
template <typename T, typename = void>
struct LineageOf {
    using type = NoLineage;
};

template <typename T>
struct LineageOf<T, std::void_t<typename T::Lineage>> {
    using type = typename T::Lineage;
};

// The creator shape factories register: a new T (one reference) handed out
// as its family's base, from the arguments T's constructor takes.
//   factory.registerAnimator(KeyFrameAnimator::staticTypeName(),
//                            &core::createInstance<KeyFrameAnimator, Animator>);
template <typename T, typename Base, typename... Args>
Base* createInstance(Args... args) {
    return new T(args...);
}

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
#define QEN_REFLECT_NAME(getter, text)                                                                                 \
    const ::qen::core::stringw& getter() const override {                                                              \
        static const ::qen::core::stringw reflectedName(text);                                                         \
        return reflectedName;                                                                                          \
    }

// getTypeId/isOfType from the class's own id followed by its ancestors' ids;
// StaticTypeId gives the id without an object, for casts and map rows.
#define QEN_REFLECT_TYPE_ID(...)                                                                                       \
    using Lineage = ::qen::core::TypeLineage<__VA_ARGS__>;                                                             \
    static constexpr ::qen::u32 StaticTypeId = Lineage::OwnId;                                                         \
    ::qen::u32 getTypeId() const override { return StaticTypeId; }                                                     \
    bool isOfType(::qen::u32 typeId) const override { return Lineage::accepts(typeId); }

// Names, type id and ancestry of a class of a family whose root declares the
// virtual getTypeName, getClassName, getTypeId and isOfType (nodes,
// animators). Both names hold `name`, a wide literal, each in its own static
// that staticTypeName/staticClassName reach without an object. The ancestors'
// ids come from `Parent`, so isOfType accepts `typeId`, every ancestor's id
// and 0. Leaves the class body in public access.
#define QEN_REFLECT_CLASS(Parent, typeId, name)                                                                        \
public:                                                                                                                \
    QEN_DETAIL_REFLECT_MEMBERS(Parent, typeId, name, , override)

// The same for a family's root class, which declares the four operations.
// Its own id is usually 0, so its isOfType accepts 0 alone.
#define QEN_REFLECT_ROOT_CLASS(typeId, name)                                                                           \
public:                                                                                                                \
    QEN_DETAIL_REFLECT_MEMBERS(::qen::core::NoLineage, typeId, name, virtual, )

#define QEN_DETAIL_REFLECT_MEMBERS(Parent, typeId, name, virtualSpec, overrideSpec)                                    \
    using Lineage = ::qen::core::InheritedLineage<(typeId), typename ::qen::core::LineageOf<Parent>::type>;            \
    static constexpr ::qen::u32 StaticTypeId = (typeId);                                                               \
    static const ::qen::core::stringw& staticTypeName() {                                                              \
        static const ::qen::core::stringw reflectedTypeName(name);                                                     \
        return reflectedTypeName;                                                                                      \
    }                                                                                                                  \
    static const ::qen::core::stringw& staticClassName() {                                                             \
        static const ::qen::core::stringw reflectedClassName(name);                                                    \
        return reflectedClassName;                                                                                     \
    }                                                                                                                  \
    virtualSpec const ::qen::core::stringw& getTypeName() const overrideSpec { return staticTypeName(); }              \
    virtualSpec const ::qen::core::stringw& getClassName() const overrideSpec { return staticClassName(); }            \
    virtualSpec ::qen::u32 getTypeId() const overrideSpec { return StaticTypeId; }                                     \
    virtualSpec bool isOfType(::qen::u32 typeId_) const overrideSpec { return Lineage::accepts(typeId_); }
