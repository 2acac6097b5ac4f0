#pragma once

#include "core/containers/Map.h"
#include "core/events/CEvent.h"
#include "core/events/IEventHandler.h"
#include "core/properties/PropertyContainer.h"

#include <initializer_list>
#include <type_traits>

namespace qen {

// One row's handler: receives the receiving object's IEventHandler part and
// the event, calls one virtual method of the class and returns its result.
using EventHandlerFunction = bool (*)(IEventHandler& receiver, CEvent* event);

// One own row of a class's event map, with two ways into its method.
struct SEventMapRow {
    u32 typeId;
    // Checks the receiver's class and the event's, and refuses (false) a
    // receiver or an event of another class: safe whatever the caller holds.
    EventHandlerFunction handler;
    // For a receiver of the map's own class and an event of the row's id, as
    // the class's own dispatch gives them: converts both without a check.
    // A row keyed by hand to an id other than its event class's own keeps
    // the event check, chosen once when the row is made.
    EventHandlerFunction boundHandler;
};

// A class's table from event type id to handler, holding every row of the
// parent class's map plus the class's own rows (an own row replaces the
// parent's row for the same id). Each handling class keeps one as a
// function-local static, built on the first call of its accessor:
//
//   const EventMap& ControlNode::getEventMap() {
//       static const EventMap map(BaseNode::getEventMap(), {
//           EventMap::row<&ControlNode::onMouseMove>(),
//           EventMap::row<&ControlNode::onPressGained>(EET_CONTROL_PRESS_GAINED),
//       });
//       return map;
//   }
//
// Lookup is a binary tree search by the event's exact id; nothing is
// allocated after the map was built. The class's dispatch calls a row's
// bound handler: the map belongs to the class dispatching through it, and
// the exact id fixes the event's class, so neither is checked per event
// (debug builds check both).
class EventMap {
public:
    EventMap() = default;
    EventMap(const EventMap& parent, std::initializer_list<SEventMapRow> ownRows);
    EventMap(const EventMap&) = delete;
    EventMap& operator=(const EventMap&) = delete;

    // The shared empty map at the root of every chain.
    static const EventMap& getEmptyMap();

    // Copies every row of the parent into this map, keeping rows already here.
    void inherit(const EventMap& parent);
    // The row of the id, inserting an empty one (null handlers) when absent.
    SEventMapRow& findOrInsert(u32 typeId);
    // The checking handler of the row with exactly this id, null when there
    // is none.
    EventHandlerFunction find(u32 typeId) const;
    // The bound handler of that row, for the dispatch of the map's own class.
    // Inline: every dispatch asks for it.
    EventHandlerFunction findBound(u32 typeId) const {
        auto* node = Rows.find(typeId);
        return node ? node->getValue().boundHandler : nullptr;
    }

    u32 size() const { return Rows.size(); }

    // A row calling `Method` (bool Class::method(EventClass*)) for events of
    // EventClass's own type id.
    template <auto Method>
    static SEventMapRow row();

    // A row calling `Method` for the given id; for methods that take a plain
    // CEvent* or a family class, whose id no event reports as its own.
    template <auto Method>
    static SEventMapRow row(u32 typeId);

private:
    template <typename M>
    struct MethodTraits;

    template <typename C, typename E>
    struct MethodTraits<bool (C::*)(E*)> {
        using Class = C;
        using Event = E;
    };

    // The receiver as a Class, or null when it is not one.
    template <typename Class>
    static Class* receiverAs(IEventHandler& receiver);

    // The receiver as a Class, for a receiver known to be one.
    template <typename Class>
    static Class* boundReceiverAs(IEventHandler& receiver);

    template <auto Method>
    static bool callMethod(IEventHandler& receiver, CEvent* event);
    template <auto Method>
    static bool callBoundMethod(IEventHandler& receiver, CEvent* event);
    template <auto Method>
    static bool callBoundMethodCheckingEvent(IEventHandler& receiver, CEvent* event);

    core::map<u32, SEventMapRow> Rows;
};

template <auto Method>
SEventMapRow EventMap::row() {
    using Event = typename MethodTraits<decltype(Method)>::Event;
    static_assert(Event::StaticTypeId != EET_ANY, "a method taking a plain CEvent needs an explicit row id");
    return row<Method>(Event::StaticTypeId);
}

template <auto Method>
SEventMapRow EventMap::row(u32 typeId) {
    using Event = typename MethodTraits<decltype(Method)>::Event;
    // Any event may reach a method taking a plain CEvent; an event of the
    // row's own class's id is of that class.
    const bool eventFixedById = std::is_same_v<Event, CEvent> || typeId == Event::StaticTypeId;
    return {
        typeId, &callMethod<Method>, eventFixedById ? &callBoundMethod<Method> : &callBoundMethodCheckingEvent<Method>};
}

template <typename Class>
Class* EventMap::receiverAs(IEventHandler& receiver) {
    // Reflective classes reach their class from the receiver's property
    // container part with one comparison of class records. Other handling
    // classes (those without a table of their own among them), and
    // receivers that do not expose that part, fall back to the language's
    // dynamic cast.
    if constexpr (std::is_base_of_v<PropertyContainer, Class> && HasOwnReflectedClass<Class>::value) {
        if (PropertyContainer* object = receiver.asPropertyContainer())
            return tableCast<Class>(object);
    }
    return dynamic_cast<Class*>(&receiver);
}

template <typename Class>
Class* EventMap::boundReceiverAs(IEventHandler& receiver) {
    // A fixed adjustment from a non-virtual base; a method of a class beside
    // the handler part (a mixin) is reached by the language's cross cast.
    if constexpr (std::is_base_of_v<IEventHandler, Class>)
        return static_cast<Class*>(&receiver);
    else
        return dynamic_cast<Class*>(&receiver);
}

template <auto Method>
bool EventMap::callBoundMethod(IEventHandler& receiver, CEvent* event) {
    using Traits = MethodTraits<decltype(Method)>;
    auto* self = boundReceiverAs<typename Traits::Class>(receiver);
    return (self->*Method)(static_cast<typename Traits::Event*>(event));
}

template <auto Method>
bool EventMap::callBoundMethodCheckingEvent(IEventHandler& receiver, CEvent* event) {
    using Traits = MethodTraits<decltype(Method)>;
    auto* typed = eventCast<typename Traits::Event>(event);
    if (!typed)
        return false;
    return (boundReceiverAs<typename Traits::Class>(receiver)->*Method)(typed);
}

template <auto Method>
bool EventMap::callMethod(IEventHandler& receiver, CEvent* event) {
    using Traits = MethodTraits<decltype(Method)>;
    // A row reached with an unrelated object or an event of another class
    // refuses the event instead of calling through a bad cast.
    auto* self = receiverAs<typename Traits::Class>(receiver);
    auto* typed = eventCast<typename Traits::Event>(event);
    if (!self || !typed)
        return false;
    return (self->*Method)(typed);
}

inline bool IEventHandler::dispatchThroughMap(const EventMap& map, CEvent* event) {
    if (!event)
        return false;
    if (!PreHandlers.empty() && offerInOrder(PreHandlers, event))
        return true;
    const bool hadPostHandlers = !PostHandlers.empty();
#ifdef NDEBUG
    // The map is this class's own (or one above it), and the exact id fixes
    // the event's class: the bound handler converts without checking.
    const EventHandlerFunction handler = map.findBound(event->getTypeId());
#else
    // Debug builds check both classes, catching a class that dispatches
    // through the map of a class it does not derive from.
    const EventHandlerFunction handler = map.find(event->getTypeId());
#endif
    if (handler && handler(*this, event))
        return true;
    return hadPostHandlers && offerInOrder(PostHandlers, event);
}

} // namespace qen
