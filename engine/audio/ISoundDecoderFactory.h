#pragma once

#include "audio/ISoundDecoder.h"
#include "content/SContentKey.h"
#include "core/CRefCounted.h"
#include "core/containers/String.h"
#include "core/io/IReadFile.h"
#include "core/io/IWriteFile.h"

namespace qen {

// Makes decoders of one sound format. Held by CSoundDecoderRegistry.
class ISoundDecoderFactory : public CRefCounted {
public:
    // True when the lower-cased extension is the format's own.
    virtual bool isLoadableExtension(const core::stringw& extension) const = 0;
    // True when the file, read from its current position, holds the format.
    virtual bool isLoadableContent(IReadFile* file) const = 0;
    // A decoder of the file with one reference for the caller, or null; never
    // one that reports no frames. The decoder grabs the file.
    virtual ISoundDecoder* createDecoder(IReadFile* file, const SContentKey& key) const = 0;
};

// A new decoder of class D over the file, handed out only when it found
// frames; otherwise it is released and the result is null.
template <class D>
ISoundDecoder* createDecoderWithFrames(IReadFile* file) {
    if (!file)
        return nullptr;
    auto* decoder = new D(file);
    if (decoder->getFrameCount() != 0)
        return decoder;
    decoder->releaseRef();
    return nullptr;
}

// Writes a decoder's frames as a file of one format. Held by the registry;
// nothing in the engine writes sounds through it yet.
class ISoundWriter : public CRefCounted {
public:
    virtual bool isWritableExtension(const core::stringw& fileName) const = 0;
    // Writes the frames from the decoder's current position to the end.
    virtual bool writeSound(IWriteFile* file, ISoundDecoder* decoder) const = 0;
};

} // namespace qen
