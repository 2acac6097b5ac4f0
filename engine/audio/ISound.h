#pragma once

#include "content/IContent.h"
#include "core/Types.h"

namespace qen {

// The play states a sound reports.
enum E_SOUND_STATE : s32 { ESS_STOPPED = 0, ESS_PAUSED = 1, ESS_PLAYING = 2 };

// A sound made by the audio driver from a file: it plays, pauses, stops and
// loops, at a volume from 0 to 1. Content of type 'isnd'. Static sounds share
// their decoded data between clones; streamed sounds decode while they play
// and are loaded anew for every request. A sound holds a reference on its
// driver; its owners drop it when the driver goes (the sound processor does
// so for the cache).
class ISound : public IContent {
public:
    explicit ISound(const SContentKey& key) : IContent(key) {}

    u32 getContentType() const override { return ECT_SOUND; }
    // A new sound of the same data with the same volume and looping, owned
    // by the caller; null when none can be made.
    ISound* clone() override = 0;

    // One of E_SOUND_STATE.
    virtual s32 getState() const = 0;
    // Milliseconds played; 0 for sounds that do not track it.
    virtual f32 getPlayPosition() const = 0;
    // Starts from the beginning; false when the sound cannot play now.
    virtual bool play() = 0;
    // Stops and rewinds.
    virtual void stop() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual f32 getVolume() const = 0;
    virtual void setVolume(f32 volume) = 0;
    virtual bool isLooping() const = 0;
    virtual void setLooping(bool looping) = 0;
};

} // namespace qen
