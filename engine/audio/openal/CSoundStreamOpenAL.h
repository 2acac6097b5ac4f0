#pragma once

#include "audio/ISound.h"
#include "audio/ISoundDecoder.h"

namespace qen {

class CAudioDriverOpenAL;

// A sound decoded while it plays, through four buffers that the driver's
// stream update refills (on the streaming thread when the driver is
// threaded). Costs four pool buffers and one decoding block for its whole
// life, whatever the file's length. Never cached: each request for the file
// gets a stream of its own, and clone loads the file anew through the
// content manager. Its operations take the driver's active-streams lock, so
// an update never runs while the main thread changes the stream.
class CSoundStreamOpenAL : public ISound {
public:
    static constexpr u32 BufferCount = 4;

    // Grabs the decoder and takes four buffers from the pool (none when
    // fewer are free: the stream then plays nothing).
    CSoundStreamOpenAL(CAudioDriverOpenAL* driver, ISoundDecoder* decoder, u32 framesPerBuffer, const SContentKey& key);
    ~CSoundStreamOpenAL() override;

    CSoundStreamOpenAL(const CSoundStreamOpenAL&) = delete;
    CSoundStreamOpenAL& operator=(const CSoundStreamOpenAL&) = delete;

    // A new stream of the key's file from the key's content manager; null
    // without a manager.
    ISound* clone() override;
    s32 getState() const override;
    // Milliseconds of the buffers played out plus the time since the last
    // one came back.
    f32 getPlayPosition() const override;
    // Rewinds and queues the start for the next update; false (logged)
    // without a decoder or a playable format, false without a free source.
    bool play() override;
    // Stops and unqueues; the source stays with the stream.
    void stop() override;
    void setPaused(bool paused) override;
    f32 getVolume() const override { return Volume; }
    void setVolume(f32 volume) override;
    bool isLooping() const override { return Looping; }
    // The stream loops by rewinding its decoder; the source never loops.
    void setLooping(bool looping) override;

    // One refill step; the driver calls it under the active-streams lock
    // while the playing flag is set.
    void update(u32 elapsedMs);
    bool isPlayingFlagSet() const { return Playing; }

    u32 getSource() const { return Source; }
    const u32* getBuffers() const { return Buffers; }

private:
    // Starts the queue: the four buffers filled, the source played.
    void startQueue();
    // Unqueues the `processed` buffers the source has played and refills
    // them; whether one was refilled. `stateBefore` is the source's state.
    bool refillProcessed(s32 processed, s32 stateBefore);
    // Reads the next block into the slot's buffer and queues it; false when
    // the slot has no buffer or nothing was read.
    bool fillSlot(u32 slot);
    // The slot of one of the stream's buffers; BufferCount for another name.
    u32 slotOf(u32 buffer) const;
    // Stops and unqueues without taking the lock.
    void stopSource();
    void addPlayedFrames(u32 frames);

    CAudioDriverOpenAL* Driver;
    bool Registered = false;
    u32 Source = 0;
    // The OpenAL buffer format; 0 when the sample format has none.
    s32 Format = 0;
    u32 Buffers[BufferCount] = {};
    // Frames queued in each buffer, so that the play position counts what
    // was really played out.
    u32 QueuedFrames[BufferCount] = {};
    ISoundDecoder* Decoder;
    u8* Block = nullptr;
    u32 FramesPerBuffer;
    f32 Volume = 1.f;
    bool Looping = false;
    bool Playing = false;
    bool Paused = false;
    bool StartPending = false;
    f32 PlayedMs = 0.f;
    f32 SinceLastBufferMs = 0.f;
};

} // namespace qen
