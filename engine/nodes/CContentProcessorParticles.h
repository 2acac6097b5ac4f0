#pragma once

#include "content/IContentProcessor.h"

namespace qen {

class IFileSystem;

// The base of the two particle processors: both read and write XML through
// the grabbed file system and hold no driver resources, so they want no
// driver events.
class CParticleContentProcessor : public IContentProcessor {
public:
    explicit CParticleContentProcessor(IFileSystem* fileSystem);
    ~CParticleContentProcessor() override;

    CParticleContentProcessor(const CParticleContentProcessor&) = delete;
    CParticleContentProcessor& operator=(const CParticleContentProcessor&) = delete;

    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}

protected:
    IFileSystem* getFileSystem() const { return FileSystem; }
    // Writes the XML header, then `writeBody` with the written file on the
    // folder stack; false without a writer.
    template <class WriteBody>
    bool writeFile(IContentManager* manager, IWriteFile* file, WriteBody writeBody);

private:
    IFileSystem* FileSystem;
};

// Loads particle files as particle collections ("prtc" content): every
// named emitter of the file goes into the content manager's cache.
class CContentProcessorParticleCollection : public CParticleContentProcessor {
public:
    using CParticleContentProcessor::CParticleContentProcessor;

    u32 getContentType() const override { return ECT_PARTICLE_COLLECTION; }
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContent* content, IWriteFile* file, void* userData) override;
};

// Loads a file of one particle emitter ("pemt" content): the first
// "ParticleEmitter" element makes the emitter its type names. A named
// emitter is cached under its name as well as under its file's.
class CContentProcessorParticleEmitter : public CParticleContentProcessor {
public:
    using CParticleContentProcessor::CParticleContentProcessor;

    u32 getContentType() const override { return ECT_PARTICLE_EMITTER; }
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContent* content, IWriteFile* file, void* userData) override;
};

} // namespace qen
