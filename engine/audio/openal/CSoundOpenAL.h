#pragma once

#include "audio/ISound.h"
#include "audio/ISoundDecoder.h"
#include "core/CRefCounted.h"

#include <AL/al.h>

namespace qen {

class CAudioDriverOpenAL;

// The OpenAL buffer format of a sample format (E_SOUND_SAMPLE_FORMAT); 0 for
// one OpenAL cannot take.
ALenum getOpenALFormat(u32 sampleFormat);

// The play state (E_SOUND_STATE) of an OpenAL source; stopped for 0.
s32 getSourcePlayState(u32 source);

// A whole sound decoded into memory: what a static sound's buffer is filled
// from. Costs the decoded size.
class CSoundData : public CRefCounted {
public:
    // Rewinds the decoder and reads every frame; the data stays empty when
    // the decoder has no frames or delivers fewer than it announced.
    explicit CSoundData(ISoundDecoder* decoder);
    ~CSoundData() override;

    CSoundData(const CSoundData&) = delete;
    CSoundData& operator=(const CSoundData&) = delete;

    bool hasSamples() const { return Samples != nullptr; }
    const u8* getSamples() const { return Samples; }
    u32 getByteCount() const { return FrameCount * getSampleBytes(SampleFormat) * Channels; }

    core::stringc FileName;
    u32 Channels = 0;
    u32 SampleRate = 0;
    u32 SampleFormat = ESSF_NONE;
    u32 FrameCount = 0;

private:
    u8* Samples = nullptr;
};

// One filled pool buffer, shared by every clone of a static sound; the
// buffer goes back to the pool with the last clone. Holds the sound data
// only while the buffer uses its memory in place, and a reference on the
// driver whose pool the buffer belongs to.
class CSoundBufferOpenAL : public CRefCounted {
public:
    // Takes a buffer from the pool (none free: no buffer) and fills it.
    CSoundBufferOpenAL(CAudioDriverOpenAL* driver, CSoundData* data);
    ~CSoundBufferOpenAL() override;

    CSoundBufferOpenAL(const CSoundBufferOpenAL&) = delete;
    CSoundBufferOpenAL& operator=(const CSoundBufferOpenAL&) = delete;

    // 0 when the holder has no buffer.
    u32 getBuffer() const { return Buffer; }

private:
    CAudioDriverOpenAL* Driver;
    u32 Buffer = 0;
    CSoundData* Data = nullptr;
};

// A sound held whole in one buffer. It takes a source from the driver's
// pool when it plays and keeps it until it is stopped or destroyed. The
// content manager caches the first and hands out clones, which share the
// buffer. Main thread only.
class CSoundOpenAL : public ISound {
public:
    // Grabs the holder.
    CSoundOpenAL(CAudioDriverOpenAL* driver, CSoundBufferOpenAL* buffer, const SContentKey& key);
    ~CSoundOpenAL() override;

    CSoundOpenAL(const CSoundOpenAL&) = delete;
    CSoundOpenAL& operator=(const CSoundOpenAL&) = delete;

    CSoundOpenAL* clone() override;
    s32 getState() const override;
    f32 getPlayPosition() const override { return 0.f; }
    // Plays from the start, on the source it has or a new one; false when
    // the pool has none free.
    bool play() override;
    // Gives the source back.
    void stop() override;
    void setPaused(bool paused) override;
    f32 getVolume() const override { return Volume; }
    void setVolume(f32 volume) override;
    bool isLooping() const override { return Looping; }
    void setLooping(bool looping) override;

    u32 getBuffer() const { return Buffer->getBuffer(); }
    u32 getSource() const { return Source; }

private:
    CAudioDriverOpenAL* Driver;
    CSoundBufferOpenAL* Buffer;
    u32 Source = 0;
    f32 Volume = 1.f;
    bool Looping = false;
    f32 Position[3] = {0.f, 0.f, 0.f};
};

} // namespace qen
