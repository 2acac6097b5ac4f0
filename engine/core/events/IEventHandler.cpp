#include "core/events/IEventHandler.h"

namespace qen {

namespace {

void removeFirst(core::array<IEventHandler*>& list, IEventHandler* listener) {
    const s32 index = list.linearSearch(listener);
    if (index >= 0)
        list.erase(static_cast<u32>(index));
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

bool IEventHandler::offerInOrder(const core::array<IEventHandler*>& list, CEvent* event) {
    // The list's length is read again on every step: a listener may add or
    // remove listeners while it is being offered the event.
    for (u32 i = 0; i < list.size(); ++i) {
        if (list[i]->onEvent(event))
            return true;
    }
    return false;
}

} // namespace qen
