/*
 * Fills fixed lists of decoder factories and writers at construction, then finds a decoder for a
 * file by passing the factory list to the shared codec chooser.
 */
#include "audio/CSoundDecoderRegistry.h"

#include "audio/CSoundDecoderOgg.h"
#include "audio/CSoundDecoderWav.h"
#include "audio/CSoundWriterWav.h"
#include "core/io/CodecChoice.h"

namespace qen {

CSoundDecoderRegistry::CSoundDecoderRegistry() {
    // The order decides which factory sees an ambiguous file first.
    Factories.push_back(new CSoundDecoderFactoryWav());
    Factories.push_back(new CSoundDecoderFactoryOgg());
    Writers.push_back(new CSoundWriterWav());
}

// Gives back the reference kept from creating each object.
CSoundDecoderRegistry::~CSoundDecoderRegistry() {
    for (ISoundDecoderFactory* factory : Factories)
        factory->releaseRef();
    for (ISoundWriter* writer : Writers)
        writer->releaseRef();
}

ISoundDecoder* CSoundDecoderRegistry::createDecoder(IReadFile* file, const SContentKey& key) const {
    // The lambda runs for a factory the chooser wants to try.
    return core::chooseCodec(
        Factories, file, [&](ISoundDecoderFactory* factory) { return factory->createDecoder(file, key); });
}

} // namespace qen
