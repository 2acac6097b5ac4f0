#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/events/CEvent.h"

namespace qen {

class EventMap;
class PropertyContainer;

// A receiver of events: nodes, scene managers, content processors, drivers
// and the game's listeners.
//
// The category mask says which events the receiver wants; code that forwards
// or dispatches to a receiver tests it (RouteEventIfWanted), the receiver's
// own operations do not. Pre- and post-handlers are listeners offered the
// event around the class's own event map. They are not owned: a listener
// removes itself before it is destroyed. Each list is a plain array.
class IEventHandler : public virtual CRefCounted {
public:
    IEventHandler() = default;
    ~IEventHandler() override;

    // True when the event was handled. The base handles nothing.
    virtual bool onEvent(CEvent* event);
    // Delivery to the neighbours of a tree (or, for the device, to its
    // receivers) with the same routing mode; true when one handled it.
    virtual bool forwardToParent(u32 mode, CEvent* event);
    virtual bool forwardToChildren(u32 mode, CEvent* event);

    // The receiver's property container part, for receivers of reflective
    // classes (nodes, node states): their event map rows reach the class
    // from it without a search through the language's type information.
    // Null for other receivers, whose rows fall back to a dynamic cast.
    virtual PropertyContainer* asPropertyContainer() { return nullptr; }

    u32 getCategoryMask() const { return CategoryMask; }
    void setCategoryMask(u32 mask) {
        CategoryMask = mask;
        onCategoryMaskChanged();
    }
    void addCategories(u32 bits) { setCategoryMask(CategoryMask | bits); }
    void removeCategories(u32 bits) { setCategoryMask(CategoryMask & ~bits); }
    // True when the mask shares a bit with the event's category.
    bool wantsEvent(const CEvent& event) const { return (CategoryMask & event.category) != 0; }

    // Null listeners are ignored. A listener may be added more than once.
    void addPreHandler(IEventHandler* listener);
    void addPostHandler(IEventHandler* listener);
    // Removes the first occurrence; nothing happens when it is absent.
    void removePreHandler(IEventHandler* listener);
    void removePostHandler(IEventHandler* listener);

    const core::array<IEventHandler*>& getPreHandlers() const { return PreHandlers; }
    const core::array<IEventHandler*>& getPostHandlers() const { return PostHandlers; }

protected:
    // Called after every change of the mask, for receivers whose neighbours
    // keep a copy of it (nodes: their parent). Nothing by default.
    virtual void onCategoryMaskChanged() {}

    // The dispatch of a handling class: the pre-handlers in order (the first
    // that takes the event ends it), then the map row of the event's exact
    // type id, then, when that did not take it, the post-handlers in order.
    // Post-handlers are skipped when their list was empty before the row ran.
    // Inline, in EventMap.h (which every handling class includes for its
    // map): the call would cost a fair part of a dispatch.
    inline bool dispatchThroughMap(const EventMap& map, CEvent* event);

private:
    // Offers the event to each listener in order; true when one took it.
    static bool offerInOrder(const core::array<IEventHandler*>& list, CEvent* event);

    u32 CategoryMask = 0;
    core::array<IEventHandler*> PreHandlers;
    core::array<IEventHandler*> PostHandlers;
};

} // namespace qen
