#pragma once

#include "audio/ISoundDecoderFactory.h"

#include <vorbis/vorbisfile.h>

namespace qen {

// 16-bit PCM frames of an Ogg Vorbis file (mono or stereo), decoded by
// vorbisfile through callbacks over the engine's file. Holds its file and the
// library's stream state from construction to destruction; decoding costs the
// library's buffers (some tens of kilobytes) and no copy of the file.
class CSoundDecoderOgg : public ISoundDecoder {
public:
    // Grabs the file and opens the stream from the file's current position;
    // the frame count stays 0 when that fails, when the stream has other than
    // one or two channels, when it holds no samples, or when it is a chain of
    // links that differ in channel count or sample rate (logged).
    explicit CSoundDecoderOgg(IReadFile* file);
    ~CSoundDecoderOgg() override;

    CSoundDecoderOgg(const CSoundDecoderOgg&) = delete;
    CSoundDecoderOgg& operator=(const CSoundDecoderOgg&) = delete;

    bool rewind() override;
    // Never past the frame count: a damaged file can decode more samples
    // than its last page declares.
    u32 readFrames(void* buffer, u32 frames) override;

    // True when the library opens the file and reports its stream information.
    static bool isOggVorbis(IReadFile* file);

private:
    // Every link of a chained stream has the first link's channels and rate.
    bool linksMatch(const vorbis_info* first);

    IReadFile* File;
    OggVorbis_File Stream;
    bool Open = false;
    // Frames handed out since the start.
    u32 FramesRead = 0;
};

class CSoundDecoderFactoryOgg : public ISoundDecoderFactory {
public:
    bool isLoadableExtension(const core::stringw& extension) const override;
    bool isLoadableContent(IReadFile* file) const override;
    ISoundDecoder* createDecoder(IReadFile* file, const SContentKey& key) const override;
};

} // namespace qen
