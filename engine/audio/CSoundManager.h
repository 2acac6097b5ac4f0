#pragma once

#include "audio/IAudioDriver.h"
#include "content/events/CEventSystemDriver.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/events/EventMap.h"
#include "core/events/IEventHandler.h"
#include "core/refptr.h"

namespace qen {

class CEventSystemFlowUpdate;
class CSoundCue;

// The settings of one sound group (a channel: effects, music, voices...).
struct SSoundGroup {
    // What a group at its limit does with a new cue.
    enum EPolicy : s32 {
        EP_REFUSE = 0,
        // The group's oldest playing cue fades out with the group fade-out.
        EP_REPLACE_OLDEST = 1
        // Any other value lets the new cue play over the limit.
    };

    s32 policy = EP_REFUSE;
    // Used when a cue of the group stops or starts without an explicit time.
    s32 fadeOut = 0;
    s32 fadeIn = 0;
    // Most cues playing at once, not counting those fading out; 0: no limit.
    u32 maxCues = 0;
    // 0 silences the group and refuses new cues.
    f32 volume = 1.f;
    // New cues of the group start paused.
    bool paused = false;
};

// Plays sound cues by name id. Sound packs register cue templates here; a
// play clones the template into an instance, the group limits and volumes
// apply, every update advances the fades, and each cue that has finished is
// announced (EET_SOUND_CUE_FINISHED) to its own handlers and, when it tracks its play
// states, to every sound-event receiver through the event target. The
// group id -1 is the master group, whose volume scales every cue.
//
// Made by the device with its audio driver (one reference, replaced on the
// driver events) and registered as a receiver; holds one reference on each
// template and instance. Main thread only.
class CSoundManager : public IEventHandler {
public:
    static constexpr s32 MasterGroup = -1;

    explicit CSoundManager(IAudioDriver* driver);
    ~CSoundManager() override;

    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }

    // Where finished cues that track their play states are routed (the
    // device, which offers them to its receivers); not owned, null for none.
    void setEventTarget(IEventHandler* target) { EventTarget = target; }
    IEventHandler* getEventTarget() const { return EventTarget; }

    // Registers a template under its cue id; false, taking no reference,
    // when that id is taken (the first template stays).
    bool registerCue(CSoundCue* cue);
    // Drops every template and playing instance of the group.
    void removeGroupCues(s32 group);
    // Plays the cue's template; null when there is none, when onlyIfNotPlaying
    // finds an instance playing, or when the group refuses or no sound
    // starts. A fadeIn of 0 takes the group's. No reference for the caller.
    CSoundCue* playCue(u32 cueId, bool onlyIfNotPlaying = false, s32 fadeIn = 0);
    // Stops the first playing instance of the cue; a fadeOut of 0 takes the
    // group's.
    void stopCue(u32 cueId, s32 fadeOut = 0);
    // Stops every instance of the group (all with -1) at once.
    void stopGroup(s32 group);
    // -1 pauses or resumes every instance; a group also marks itself, so
    // that its new instances start paused too.
    void pauseGroup(bool paused, s32 group);
    bool isGroupPlaying(s32 group) const;

    // The group's settings, made with the defaults on first access.
    SSoundGroup& getGroup(s32 group);
    f32 getGroupVolume(s32 group);
    void setGroupVolume(s32 group, f32 volume);
    // Templates and instances of the group (all with -1) take their volume
    // again.
    void applyGroupVolume(s32 group);

    // Whether a new instance of the template may play; may fade out the
    // group's oldest instance to make room.
    bool canPlay(CSoundCue* cueTemplate);
    // Appends an instance to the playing list, with a reference.
    void addPlaying(CSoundCue* instance);
    // Advances every instance and announces and drops the finished ones.
    void update(u32 elapsedMs);

    virtual bool onUpdateEvent(CEventSystemFlowUpdate* event);
    virtual bool onAudioDriverDestroyed(CEventSystemDriverAudioRemoving* event);
    virtual bool onAudioDriverCreated(CEventSystemDriverAudioCreated* event);

    IAudioDriver* getAudioDriver() const { return Driver.get(); }
    // No reference for the caller; null when absent.
    CSoundCue* findTemplate(u32 cueId) const;
    u32 getTemplateCount() const { return Templates.size(); }
    const core::array<CSoundCue*>& getPlaying() const { return Playing; }

private:
    void announceFinished(CSoundCue* instance);

    core::refptr<IAudioDriver> Driver;
    core::map<s32, SSoundGroup> Groups;
    core::map<u32, CSoundCue*> Templates;
    core::array<CSoundCue*> Playing;
    IEventHandler* EventTarget = nullptr;
};

} // namespace qen
