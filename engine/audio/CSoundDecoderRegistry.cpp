#include "audio/CSoundDecoderRegistry.h"

#include "audio/CSoundDecoderOgg.h"
#include "audio/CSoundDecoderWav.h"
#include "audio/CSoundWriterWav.h"
#include "core/io/Path.h"

namespace qen {

CSoundDecoderRegistry::CSoundDecoderRegistry() {
    // The order decides which factory sees an ambiguous file first.
    Factories.push_back(new CSoundDecoderFactoryWav());
    Factories.push_back(new CSoundDecoderFactoryOgg());
    Writers.push_back(new CSoundWriterWav());
}

CSoundDecoderRegistry::~CSoundDecoderRegistry() {
    for (ISoundDecoderFactory* factory : Factories)
        factory->releaseRef();
    for (ISoundWriter* writer : Writers)
        writer->releaseRef();
}

ISoundDecoder* CSoundDecoderRegistry::createDecoder(IReadFile* file, const SContentKey& key) const {
    if (!file)
        return nullptr;
    core::stringw extension = core::getFileExtension(file->getFileName());
    extension.makeLower();
    for (const ISoundDecoderFactory* factory : Factories) {
        if (!factory->isLoadableExtension(extension))
            continue;
        file->seek(0);
        if (ISoundDecoder* decoder = factory->createDecoder(file, key))
            return decoder;
    }
    for (const ISoundDecoderFactory* factory : Factories) {
        // A factory that failed on the same bytes by extension fails again
        // (and would log its refusal twice).
        if (factory->isLoadableExtension(extension))
            continue;
        file->seek(0);
        if (!factory->isLoadableContent(file))
            continue;
        file->seek(0);
        if (ISoundDecoder* decoder = factory->createDecoder(file, key))
            return decoder;
    }
    return nullptr;
}

} // namespace qen
