#pragma once

#include "core/containers/Array.h"
#include "core/events/CEventSystemFlow.h"
#include "core/threads/IScheduler.h"
#include "core/threads/TimerClient.h"

namespace qen {

class EventMap;

// The engine's scheduler: advances its clock by every update event's elapsed
// time times its speed and ticks each client whose interval has passed.
// Created by the device (the game's own schedulers, one per opened scene).
// Holds one reference on every registered client; clients may be added and
// removed at any time, also from inside a tick. An update costs one pass over
// the clients plus one over the clients added during it.
class CScheduler : public IScheduler {
public:
    // Room kept for clients from the start, so that registering the usual
    // number of animators never reallocates.
    static constexpr u32 ReservedClients = 1024;

    CScheduler();
    CScheduler(const CScheduler&) = delete;
    CScheduler& operator=(const CScheduler&) = delete;
    // Detaches and releases every client.
    ~CScheduler() override;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;

    void add(TimerClient* client) override;
    void remove(TimerClient* client) override;
    void setEnabled(bool enabledNow) override { enabled = enabledNow; }
    bool isEnabled() const override { return enabled; }
    void setSpeed(f32 factor) override { speed = factor; }
    f32 getSpeed() const override { return speed; }

    // Advances the clock (when enabled), ticks the clients that are due,
    // then drops detached clients and those nobody else holds, and takes in
    // the clients added meanwhile.
    virtual void update(u32 elapsed);
    // Runs update and leaves the event to the other receivers (false).
    virtual bool onUpdateEvent(CEventSystemFlowUpdate* event);

    // The scheduler clock in milliseconds.
    f32 getTime() const { return time; }
    // Registered clients, counting those added during the running update.
    u32 getClientCount() const { return items.size() + pendingAdds.size(); }

private:
    struct SItem {
        TimerClient* client;
        u32 lastTick;
    };

    u32 now() const;
    void tickDueClients();
    void purge();
    void merge();
    bool holds(const TimerClient* client) const;
    void releaseAll(core::array<SItem>& list);

    bool enabled = true;
    f32 speed = 1.f;
    bool updating = false;
    core::array<SItem> items;
    core::array<SItem> pendingAdds;
    core::array<TimerClient*> pendingRemoves;
    f32 time = 0.f;
};

} // namespace qen
