#include "core/events/IEventHandler.h"

#include "core/events/EventMap.h"

namespace qen {

namespace {

void removeFirst(core::array<IEventHandler*>& list, IEventHandler* listener) {
    const s32 index = list.linearSearch(listener);
    if (index >= 0)
        list.erase(static_cast<u32>(index));
}

// The list's length is read again on every step: a listener may add or
// remove listeners while it is being offered the event.
bool offerInOrder(const core::array<IEventHandler*>& list, CEvent* event) {
    for (u32 i = 0; i < list.size(); ++i) {
        if (list[i]->onEvent(event))
            return true;
    }
    return false;
}

} // namespace

IEventHandler::~IEventHandler() {
    // The listeners stay alive; only our pointers to them go.
    PreHandlers.clear();
    PostHandlers.clear();
}

bool IEventHandler::onEvent(CEvent*) { return false; }

bool IEventHandler::forwardToParent(u32, CEvent*) { return false; }

bool IEventHandler::forwardToChildren(u32, CEvent*) { return false; }

void IEventHandler::addPreHandler(IEventHandler* listener) {
    if (listener)
        PreHandlers.push_back(listener);
}

void IEventHandler::addPostHandler(IEventHandler* listener) {
    if (listener)
        PostHandlers.push_back(listener);
}

void IEventHandler::removePreHandler(IEventHandler* listener) { removeFirst(PreHandlers, listener); }

void IEventHandler::removePostHandler(IEventHandler* listener) { removeFirst(PostHandlers, listener); }

bool IEventHandler::dispatchThroughMap(const EventMap& map, CEvent* event) {
    if (!event)
        return false;
    if (offerInOrder(PreHandlers, event))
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
    if (handler) {
        if (handler(*this, event))
            return true;
    }
    return hadPostHandlers && offerInOrder(PostHandlers, event);
}

} // namespace qen
