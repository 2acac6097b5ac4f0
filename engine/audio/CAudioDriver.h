#pragma once

#include "audio/IAudioDriver.h"
#include "core/events/EventMap.h"

namespace qen {

class CSoundDecoderRegistry;
class IFileSystem;

// The part both audio drivers share: the file system and the decoder
// registry they open sounds through (one reference each), the streaming
// threshold, and the event map that sends update events to onUpdateEvent.
class CAudioDriver : public IAudioDriver {
public:
    // Decoded sizes above this many bytes stream by default (256 KiB).
    static constexpr u32 DefaultStreamingThreshold = 0x40000;

    CAudioDriver(IFileSystem* fileSystem, CSoundDecoderRegistry* decoders);
    ~CAudioDriver() override;

    CAudioDriver(const CAudioDriver&) = delete;
    CAudioDriver& operator=(const CAudioDriver&) = delete;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }

    void setStreamingThreshold(u32 bytes) override { StreamingThreshold = bytes; }
    u32 getStreamingThreshold() const override { return StreamingThreshold; }

    ISound* loadSound(const core::stringw& fileName, const SContentKey& key) override;

    IFileSystem* getFileSystem() const { return FileSystem; }
    CSoundDecoderRegistry* getDecoderRegistry() const { return Decoders; }

private:
    IFileSystem* FileSystem;
    CSoundDecoderRegistry* Decoders;
    u32 StreamingThreshold = DefaultStreamingThreshold;
};

} // namespace qen
