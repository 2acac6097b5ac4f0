#pragma once

#include "audio/ISoundDecoderFactory.h"

namespace qen {

// Writes a decoder's frames as a PCM WAV file: the 44-byte header, then the
// frames from the decoder's current position, moved in blocks of 4096 bytes.
class CSoundWriterWav : public ISoundWriter {
public:
    static constexpr u32 HeaderSize = 44;
    static constexpr u32 BlockBytes = 4096;

    // Every name containing ".wav", case as written ("a.wav.bak" too).
    bool isWritableExtension(const core::stringw& fileName) const override;
    // The header declares the decoder's frame count. False without a file
    // or a decoder with frames, for a sound too long for the 32-bit sizes,
    // and, with a log line, when a write falls short or the decoder gives
    // fewer frames than the header declared (read from part-way, or cut).
    bool writeSound(IWriteFile* file, ISoundDecoder* decoder) const override;

    // The largest sample data the RIFF sizes can count.
    static constexpr u64 MaxDataSize = 0xFFFFFFFFull - 36;

private:
    static bool writeFailed(ISoundDecoder* decoder);
};

} // namespace qen
