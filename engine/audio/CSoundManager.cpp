/*
 * Keeps the registered cue templates, looked up by id, and the instances now playing; each entry
 * in either holds one reference taken here. A play finds the template and lets it make the
 * instance, canPlay applies the group's limit, addPlaying puts an instance on the list, and update
 * advances the list until an instance reports state 0, then announces and drops it. Group settings
 * are shared by these steps and are made on first use. Cues point back at the manager, so that
 * link is cleared before their reference is given back.
 */
#include "audio/CSoundManager.h"

#include "audio/CSoundCue.h"
#include "audio/IAudioDriver.h"
#include "audio/events/CEventSoundCue.h"
#include "core/events/CEventSystemFlow.h"
#include "core/events/RouteEvent.h"

namespace qen {

namespace {

// Used by the stop, pause and volume calls. removeGroupCues and isGroupPlaying compare ids
// directly, so for them -1 matches only cues whose own group id is -1.
bool inGroup(const CSoundCue* cue, s32 group) {
    return group == CSoundManager::MasterGroup || cue->getGroupId() == group;
}

// The link is cleared first because the release may destroy the cue, and because a cue still held
// elsewhere, by its sound pack for instance, would otherwise keep pointing at a manager that has
// let it go.
void unlinkAndRelease(CSoundCue* cue) {
    cue->setManager(nullptr);
    cue->releaseRef();
}

} // namespace

CSoundManager::CSoundManager(IAudioDriver* driver) {
    Driver.share(driver);
    setCategoryMask(EEC_DRIVER | EEC_SYSTEM_FLOW);
}

CSoundManager::~CSoundManager() {
    for (auto it = Templates.getIterator(); !it.atEnd(); ++it)
        unlinkAndRelease(it->getValue());
    Templates.clear();
    // The member list is emptied before the first release, so code run by a release finds no entry
    // there that is already gone.
    core::array<CSoundCue*> playing;
    playing.swap(Playing);
    for (CSoundCue* instance : playing)
        unlinkAndRelease(instance);
    Driver = nullptr;
}

const EventMap& CSoundManager::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&CSoundManager::onUpdateEvent>(),
                                  EventMap::row<&CSoundManager::onAudioDriverDestroyed>(),
                                  EventMap::row<&CSoundManager::onAudioDriverCreated>(),
                              });
    return map;
}

bool CSoundManager::onUpdateEvent(CEventSystemFlowUpdate* event) {
    update(event->elapsed);
    return false;
}

bool CSoundManager::onAudioDriverDestroyed(CEventSystemDriverAudioRemoving*) {
    Driver = nullptr;
    return false;
}

bool CSoundManager::onAudioDriverCreated(CEventSystemDriverAudioCreated* event) {
    Driver.share(event->driver);
    return false;
}

bool CSoundManager::registerCue(CSoundCue* cue) {
    // The insert is also the duplicate test. It comes before grab and setManager, so a refused cue
    // is left untouched.
    if (!cue || !Templates.insert(cue->getCueId(), cue).inserted)
        return false;
    cue->grab();
    cue->setManager(this);
    cue->applyVolume();
    return true;
}

void CSoundManager::removeGroupCues(s32 group) {
    // Survivors are collected in a second map, so nothing is erased from Templates while the
    // iterator walks it.
    core::map<u32, CSoundCue*> kept;
    core::array<CSoundCue*> removed;
    for (auto it = Templates.getIterator(); !it.atEnd(); ++it) {
        if (it->getValue()->getGroupId() == group)
            removed.push_back(it->getValue());
        else
            kept.insert(it->getKey(), it->getValue());
    }
    Templates.swap(kept);
    for (u32 i = 0; i < Playing.size();) {
        if (Playing[i]->getGroupId() == group) {
            removed.push_back(Playing[i]);
            // Another entry may now sit at i, so the index stays put and that entry is tested
            // next.
            Playing.eraseUnordered(i);
        } else {
            ++i;
        }
    }
    // Released once the lists no longer name them.
    for (CSoundCue* cue : removed)
        unlinkAndRelease(cue);
}

CSoundCue* CSoundManager::findTemplate(u32 cueId) const {
    const auto* entry = Templates.find(cueId);
    return entry ? entry->getValue() : nullptr;
}

CSoundCue* CSoundManager::playCue(u32 cueId, bool onlyIfNotPlaying, s32 fadeIn) {
    if (onlyIfNotPlaying) {
        for (const CSoundCue* instance : Playing) {
            if (instance->getCueId() == cueId)
                return nullptr;
        }
    }
    CSoundCue* cueTemplate = findTemplate(cueId);
    if (!cueTemplate)
        return nullptr;
    // 0 means "not given": with a group fadeIn of 500, passing 0 yields 500, so a caller cannot
    // ask for no fade in such a group.
    if (fadeIn == 0)
        fadeIn = getGroup(cueTemplate->getGroupId()).fadeIn;
    return cueTemplate->playInstance(fadeIn);
}

void CSoundManager::stopCue(u32 cueId, s32 fadeOut) {
    for (CSoundCue* instance : Playing) {
        if (instance->getCueId() != cueId)
            continue;
        instance->stop(fadeOut != 0 ? fadeOut : getGroup(instance->getGroupId()).fadeOut);
        return;
    }
}

// The 0 goes straight to the cue, so the group's fadeOut is not used here, unlike in stopCue.
void CSoundManager::stopGroup(s32 group) {
    for (CSoundCue* instance : Playing) {
        if (inGroup(instance, group))
            instance->stop(0);
    }
}

void CSoundManager::pauseGroup(bool paused, s32 group) {
    // A master pause or resume reaches only the current instances and leaves each group's own
    // paused setting as it was.
    if (group != MasterGroup)
        getGroup(group).paused = paused;
    for (CSoundCue* instance : Playing) {
        if (inGroup(instance, group))
            instance->setPaused(paused);
    }
}

bool CSoundManager::isGroupPlaying(s32 group) const {
    for (const CSoundCue* instance : Playing) {
        if (instance->getGroupId() == group)
            return true;
    }
    return false;
}

SSoundGroup& CSoundManager::getGroup(s32 group) { return Groups[group]; }

f32 CSoundManager::getGroupVolume(s32 group) { return getGroup(group).volume; }

void CSoundManager::setGroupVolume(s32 group, f32 volume) {
    getGroup(group).volume = volume;
    applyGroupVolume(group);
}

void CSoundManager::applyGroupVolume(s32 group) {
    for (auto it = Templates.getIterator(); !it.atEnd(); ++it) {
        if (inGroup(it->getValue(), group))
            it->getValue()->applyVolume();
    }
    for (CSoundCue* instance : Playing) {
        if (inGroup(instance, group))
            instance->applyVolume();
    }
}

bool CSoundManager::canPlay(CSoundCue* cueTemplate) {
    if (!cueTemplate)
        return false;
    const SSoundGroup& group = getGroup(cueTemplate->getGroupId());
    if (group.volume == 0.f)
        return false;
    if (group.maxCues == 0)
        return true;
    u32 count = 0;
    CSoundCue* oldest = nullptr;
    for (CSoundCue* instance : Playing) {
        // Finished instances that update has not dropped yet, and those fading out, take no slot.
        // One that is fading to make room is therefore not counted again by the next call.
        if (instance->getState() == 0 || instance->getFadeState() == CSoundCue::EFS_FADING_OUT ||
            instance->getGroupId() != cueTemplate->getGroupId())
            continue;
        if (!oldest)
            oldest = instance;
        ++count;
    }
    // With maxCues 2, one counted instance passes here. With two, EP_REFUSE returns false, while
    // EP_REPLACE_OLDEST stops the first one counted and returns true, so the old and new cues may
    // overlap during the fade.
    if (count < group.maxCues)
        return true;
    if (group.policy == SSoundGroup::EP_REFUSE)
        return false;
    if (group.policy == SSoundGroup::EP_REPLACE_OLDEST && oldest)
        oldest->stop(group.fadeOut);
    return true;
}

void CSoundManager::addPlaying(CSoundCue* instance) {
    if (!instance)
        return;
    instance->grab();
    Playing.push_back(instance);
}

void CSoundManager::update(u32 elapsedMs) {
    for (u32 i = 0; i < Playing.size();) {
        CSoundCue* instance = Playing[i];
        instance->update(elapsedMs);
        if (instance->getState() != 0) {
            ++i;
            continue;
        }
        // Kept alive through the announcement: a handler may remove the
        // cue's group or play other cues.
        instance->grab();
        announceFinished(instance);
        // The position is looked up again because handlers may have changed the list. A negative
        // index means the entry and its reference are already gone, leaving only the temporary
        // reference to release.
        const s32 index = Playing.linearSearch(instance);
        if (index >= 0) {
            Playing.erase(static_cast<u32>(index));
            instance->releaseRef();
            // Erasing at i brings the next entry into that slot, so i does not advance. If the
            // instance had moved lower, i goes back to that slot so that entries after it are not
            // skipped.
            if (static_cast<u32>(index) < i)
                i = static_cast<u32>(index);
        }
        instance->releaseRef();
    }
}

// The cue's own handlers run before the event target, and both receive the same event object,
// whose creating reference is dropped at the end.
void CSoundManager::announceFinished(CSoundCue* instance) {
    auto* event = new CEventSoundCueFinished(instance);
    instance->onEvent(event);
    if (instance->TrackPlayStates && EventTarget)
        RouteEvent(EventTarget, ERM_TUNNEL, event);
    event->releaseRef();
}

} // namespace qen
