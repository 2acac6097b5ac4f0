#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

// The PCM layouts a decoder hands out. 8-bit samples are unsigned, 16-bit
// samples signed little-endian; channels are interleaved.
enum E_SOUND_SAMPLE_FORMAT : u32 {
    ESSF_NONE = 0,
    ESSF_MONO8 = 1,
    ESSF_STEREO8 = 2,
    ESSF_MONO16 = 3,
    ESSF_STEREO16 = 4
};

// Bytes of one sample of the format: 1 for the 8-bit formats, else 2.
constexpr u32 getSampleBytes(u32 format) { return format == ESSF_MONO8 || format == ESSF_STEREO8 ? 1 : 2; }

// A sound file opened for decoding: its channels, rate, sample format and
// length, and its PCM frames on request from the current position. A frame
// holds one sample per channel. The decoders themselves (WAV, Ogg Vorbis)
// come from CSoundDecoderRegistry with one reference for the caller; a
// decoder holds its file and is read by one sound only, on one thread at a
// time. The base decodes nothing.
class ISoundDecoder : public virtual CRefCounted {
public:
    // Back to the first frame; true when that worked.
    virtual bool rewind() { return true; }
    // Reads up to `frames` frames into the buffer; the number of frames read,
    // 0 at the end.
    virtual u32 readFrames(void* buffer, u32 frames) {
        (void)buffer;
        (void)frames;
        return 0;
    }

    const core::stringc& getFileName() const { return FileName; }
    u32 getChannels() const { return Channels; }
    // Frames per second.
    u32 getSampleRate() const { return SampleRate; }
    // One of E_SOUND_SAMPLE_FORMAT.
    u32 getSampleFormat() const { return SampleFormat; }
    u32 getFrameCount() const { return FrameCount; }

    u32 getBytesPerFrame() const { return getSampleBytes(SampleFormat) * Channels; }
    // The size of the whole sound decoded, in bytes (64 bits: a long file's
    // frame count times its frame size passes 32 bits).
    u64 getDecodedSize() const { return static_cast<u64>(FrameCount) * getBytesPerFrame(); }

protected:
    core::stringc FileName;
    u32 Channels = 0;
    u32 SampleRate = 0;
    u32 SampleFormat = ESSF_NONE;
    u32 FrameCount = 0;
};

} // namespace qen
