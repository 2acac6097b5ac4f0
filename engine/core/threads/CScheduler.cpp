#include "core/threads/CScheduler.h"

#include "core/Log.h"
#include "core/events/EventMap.h"

namespace qen {

namespace {

constexpr f32 LargestClockMs = 4294967295.f;

} // namespace

CScheduler::CScheduler() : items(ReservedClients) { addCategories(EEC_SYSTEM_FLOW); }

CScheduler::~CScheduler() {
    // A client's destructor may add or remove clients here again, so each
    // list is taken over before anyone is released, until all are empty.
    while (!items.empty() || !pendingAdds.empty()) {
        core::array<SItem> registered;
        registered.swap(items);
        core::array<SItem> added;
        added.swap(pendingAdds);
        releaseAll(registered);
        releaseAll(added);
    }
}

void CScheduler::releaseAll(core::array<SItem>& list) {
    for (const SItem& item : list) {
        // A client already moved to another scheduler stays attached there.
        if (item.client->getScheduler() == this)
            item.client->assignScheduler(nullptr);
        item.client->releaseRef();
    }
    list.clear();
}

const EventMap& CScheduler::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(), {EventMap::row<&CScheduler::onUpdateEvent>()});
    return map;
}

bool CScheduler::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool CScheduler::onUpdateEvent(CEventSystemFlowUpdate* event) {
    update(event->elapsed);
    return false;
}

void CScheduler::add(TimerClient* client) {
    if (!client)
        return;
    const s32 removed = pendingRemoves.linearSearch(client);
    if (removed >= 0) {
        pendingRemoves.eraseUnordered(static_cast<u32>(removed));
        // Removed and added again within one update: the client keeps its
        // item and its last tick. A client removed without ever having been
        // held here has no item to keep and is registered anew below.
        if (holds(client)) {
            client->assignScheduler(this);
            return;
        }
    }
    client->assignScheduler(this);
    client->grab();
    const SItem item{client, now()};
    if (updating)
        pendingAdds.push_back(item);
    else
        items.push_back(item);
}

void CScheduler::remove(TimerClient* client) {
    if (!client)
        return;
    // A client that has moved on to another scheduler stays attached there;
    // our own item of it goes all the same.
    if (client->getScheduler() == this)
        client->assignScheduler(nullptr);
    if (updating) {
        // The items are being walked: the detached client is dropped by the
        // purge at the end of the update, unless it is added back first.
        pendingRemoves.push_back(client);
        return;
    }
    for (u32 i = 0; i < items.size(); ++i) {
        if (items[i].client == client) {
            items.eraseUnordered(i);
            client->releaseRef();
            return;
        }
    }
}

void CScheduler::update(u32 elapsed) {
    // An update from inside a tick would purge and merge under the walk of
    // the outer one.
    if (updating) {
        core::log(ELL_WARNING, "Scheduler update ignored: already updating");
        return;
    }
    // A tick may drop the last outside reference to this scheduler; it stays
    // alive until the update is over.
    grab();
    updating = true;
    if (isEnabled()) {
        time += static_cast<f32>(elapsed) * speed;
        tickDueClients();
    }
    purge();
    merge();
    updating = false;
    releaseRef();
}

u32 CScheduler::now() const {
    // Clamped rather than converted blindly: a negative or huge clock (from
    // a negative or absurd speed) has no unsigned value.
    if (!(time > 0.f))
        return 0;
    if (time >= LargestClockMs)
        return 0xFFFFFFFFu;
    return static_cast<u32>(time);
}

void CScheduler::tickDueClients() {
    if (items.empty())
        return;
    const u32 nowMs = now();
    // Nothing is added to or taken from items while updating, but the
    // count is read again on every step all the same.
    for (u32 i = 0; i < items.size(); ++i) {
        TimerClient* client = items[i].client;
        if (!client->getScheduler())
            continue;
        const u32 last = items[i].lastTick;
        // Compared as a difference so that a long interval cannot wrap.
        if (nowMs < last || nowMs - last < client->getInterval())
            continue;
        if (client->tick(nowMs - last))
            items[i].lastTick = nowMs;
        else
            client->assignScheduler(nullptr);
    }
}

void CScheduler::purge() {
    u32 i = 0;
    while (i < items.size()) {
        TimerClient* client = items[i].client;
        const bool onlyOurs = client->getReferenceCount() == 1;
        const bool elsewhere = client->getScheduler() != this;
        if (!onlyOurs && !elsewhere) {
            ++i;
            continue;
        }
        // The item moved into this slot is examined next.
        items.eraseUnordered(i);
        if (!elsewhere)
            client->assignScheduler(nullptr);
        client->releaseRef();
    }
    pendingRemoves.clear();
}

void CScheduler::merge() {
    for (const SItem& item : pendingAdds)
        items.push_back(item);
    pendingAdds.set_used(0);
}

bool CScheduler::holds(const TimerClient* client) const {
    for (const SItem& item : items) {
        if (item.client == client)
            return true;
    }
    for (const SItem& item : pendingAdds) {
        if (item.client == client)
            return true;
    }
    return false;
}

} // namespace qen
