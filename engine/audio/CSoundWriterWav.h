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
    // The header declares the decoder's frame count. False only without a
    // file or a decoder with frames; write results are not examined.
    bool writeSound(IWriteFile* file, ISoundDecoder* decoder) const override;
};

} // namespace qen
