#pragma once

#include "audio/ISoundDecoderFactory.h"
#include "core/containers/Array.h"
#include "core/events/IEventHandler.h"

namespace qen {

// The engine's sound decoder factories (WAV, then Ogg Vorbis) and its WAV
// writer. One registry lives in the engine services (see AudioServices.h);
// the audio drivers hold it and open every sound file through it. Holds one
// reference to each factory and writer; handles no events.
class CSoundDecoderRegistry : public IEventHandler {
public:
    CSoundDecoderRegistry();
    ~CSoundDecoderRegistry() override;

    CSoundDecoderRegistry(const CSoundDecoderRegistry&) = delete;
    CSoundDecoderRegistry& operator=(const CSoundDecoderRegistry&) = delete;

    // A decoder of the file with one reference for the caller, or null.
    // Factories that take the lower-cased extension are tried first, then
    // every factory that recognises the content; the file is rewound before
    // each attempt, so a misnamed file is still decoded.
    ISoundDecoder* createDecoder(IReadFile* file, const SContentKey& key) const;

    u32 getWriterCount() const { return Writers.size(); }
    // No reference for the caller; null past the end.
    ISoundWriter* getWriter(u32 index) const { return index < Writers.size() ? Writers[index] : nullptr; }

private:
    core::array<ISoundDecoderFactory*> Factories;
    core::array<ISoundWriter*> Writers;
};

} // namespace qen
