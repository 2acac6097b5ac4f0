#pragma once

#include "core/events/CEvent.h"

namespace qen {

class CSoundCue;

// Family of the sound cue events (category EEC_SOUND).
class CEventSound : public CEvent {
public:
    static constexpr u32 StaticTypeId = EET_SOUND;

protected:
    CEventSound() : CEvent(EEC_SOUND) {}
};

// A playing cue has finished. Sent by the sound manager to the cue's own
// handlers and, for cues that track their play states, to every receiver
// of sound events. The cue is not owned by the event and is released by the
// manager right after.
class CEventSoundCueFinished : public CEventSound {
    QEN_EVENT_REFLECTION(EET_SOUND_CUE_FINISHED, EET_SOUND)

    explicit CEventSoundCueFinished(CSoundCue* finishedCue) : cue(finishedCue) {}

    CSoundCue* cue;
};

} // namespace qen
