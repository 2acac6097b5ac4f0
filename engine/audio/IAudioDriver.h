#pragma once

#include "content/SContentKey.h"
#include "core/Types.h"
#include "core/containers/String.h"
#include "core/events/CEventSystemFlow.h"
#include "core/events/IEventHandler.h"
#include "core/io/IReadFile.h"

namespace qen {

class ISound;

// Turns sound files into playable sounds and keeps them playing. The device
// owns exactly one, the OpenAL driver or, when that is not wanted or fails,
// the null driver, which accepts every call and makes no sound. Receives the
// update event (streams are refilled there when the driver is not threaded).
class IAudioDriver : public IEventHandler {
public:
    // Resumes (true) or suspends (false) the driver's output context.
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;

    // Sounds whose decoded size in bytes is larger than this are streamed,
    // the others decoded whole; 0 streams every sound, all bits set none.
    virtual void setStreamingThreshold(u32 bytes) = 0;
    virtual u32 getStreamingThreshold() const = 0;

    // The sound of the named file (through the file system), with one
    // reference for the caller; null when it cannot be opened or decoded.
    virtual ISound* loadSound(const core::stringw& fileName, const SContentKey& key) = 0;
    // The sound of an open file, which stays the caller's; one reference for
    // the caller, or null.
    virtual ISound* createSound(IReadFile* file, const SContentKey& key) = 0;

    // What the driver plays through, for the log.
    virtual core::stringc getDescription() const = 0;

    // False: the update goes on to the other receivers.
    virtual bool onUpdateEvent(CEventSystemFlowUpdate* event) = 0;
};

} // namespace qen
