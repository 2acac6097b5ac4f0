#pragma once

#include "content/IContent.h"
#include "content/SContentKey.h"
#include "content/events/CEventSystemDriver.h"
#include "core/Types.h"
#include "core/containers/Map.h"
#include "core/events/EventMap.h"
#include "core/events/IEventHandler.h"
#include "core/io/IReadFile.h"
#include "core/io/IWriteFile.h"

namespace qen {

class IContentManager;

// Knows one content type: turns an open file into a content of that type,
// writes such a content back where it can, and keeps the contents of its
// type valid across driver changes. Owned by the content processors manager.
// A processor that wants driver events sets the driver bit in its category
// mask; every handler here returns false, so a processor never stops an event.
class IContentProcessor : public IEventHandler {
public:
    static const EventMap& getEventMap();
    // Driver events to the four driver handlers below.
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }

    // Where the processor stands when the content manager hands cached
    // contents to the processors: ascending, equal orders in no fixed order.
    virtual s32 getEventOrder() const { return 0; }
    virtual u32 getContentType() const = 0;

    // A new content made from the file under the key, with one reference for
    // the caller; null when the file does not hold one. The file stays the
    // caller's.
    virtual IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) = 0;
    // Writes the content to the file; `userData` is passed through from the
    // caller of the content manager's save, unread by the manager.
    virtual bool save(IContentManager* manager, IContent* content, IWriteFile* file, void* userData) = 0;

    // A driver event with the content manager's cached contents of this
    // type (name id -> content). The processor may release contents and
    // remove their entries; the cache holds one reference on each.
    virtual void onContentsEvent(CEvent* event, core::map<s32, IContent*>& contents) = 0;

    virtual bool onVideoDriverDestroyed(CEventSystemDriverVideoRemoving*) { return false; }
    virtual bool onVideoDriverCreated(CEventSystemDriverVideoCreated*) { return false; }
    virtual bool onAudioDriverDestroyed(CEventSystemDriverAudioRemoving*) { return false; }
    virtual bool onAudioDriverCreated(CEventSystemDriverAudioCreated*) { return false; }
};

// The processors behind a content manager, one per type code.
class IContentProcessorsManager : public IEventHandler {
public:
    // The first processor registered for the type, without a reference;
    // null when none.
    virtual IContentProcessor* findProcessor(u32 type) const = 0;
    // Grabs and appends the processor. Null, and a second processor for a
    // type already served, are ignored.
    virtual void registerProcessor(IContentProcessor* processor) = 0;
};

} // namespace qen
