#pragma once

#include "core/CRefCounted.h"
#include "core/events/EventTypes.h"
#include "core/properties/Reflection.h"

namespace qen {

// Base of every event object: a category bit and, per class, a payload.
//
// The sender creates an event with one reference, routes it and releases it;
// a queue that keeps an event grabs it. Classes are identified by type id
// (getTypeId, isOfType), never by language run-time type information. The
// object is a few words; routing it costs no allocation.
class CEvent : public CRefCounted {
public:
    // Lets eventCast<CEvent> accept every event.
    static constexpr u32 StaticTypeId = EET_ANY;

    explicit CEvent(u32 eventCategory) : category(eventCategory) {}

    // Every event class answers "#thisClassName" here, not its own name.
    virtual const core::stringw& getClassName() const = 0;
    virtual u32 getTypeId() const = 0;
    // True for the class's own id, its ancestor families' ids and 0.
    virtual bool isOfType(u32 typeId) const = 0;

    // One of the E_EVENT_CATEGORY bits, fixed per class.
    u32 category;
};

// The event as a T when its isOfType accepts T's id, else null.
template <typename T>
T* eventCast(CEvent* event) {
    return core::reflectCast<T>(event);
}

template <typename T>
const T* eventCast(const CEvent* event) {
    return core::reflectCast<const T>(event);
}

} // namespace qen

// The reflection block of an event class: the class name text shared by all
// events, the own type id, then the ids of the ancestor families. Leaves the
// class body in public access.
#define QEN_EVENT_REFLECTION(...)                                                                                      \
public:                                                                                                                \
    QEN_REFLECT_NAME(getClassName, L"#thisClassName")                                                                  \
    QEN_REFLECT_TYPE_ID(__VA_ARGS__)
