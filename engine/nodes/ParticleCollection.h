#pragma once

#include "content/IContent.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"

namespace qen {

class BaseEmitter;
class IXMLReader;
class IXMLWriter;

// A particle file's emitters, content of type 'prtc'. Reading it creates
// every emitter through the engine's emitter factory and puts each named
// one into the content manager's cache as 'pemt' content, where particle
// system nodes find it by name; the collection itself is never cached
// (ECF_NOT_CACHED) and only keeps its emitters alive, one reference each,
// and writes them back in name order. Cannot be cloned.
class ParticleCollection : public IContent {
public:
    explicit ParticleCollection(const SContentKey& key = SContentKey());
    ~ParticleCollection() override;

    ParticleCollection(const ParticleCollection&) = delete;
    ParticleCollection& operator=(const ParticleCollection&) = delete;

    u32 getContentType() const override { return ECT_PARTICLE_COLLECTION; }

    // Releases what the collection held, then reads the "ParticleEmitter"
    // elements up to the end tag "ParticleCollection". Emitters of types
    // the factory does not know and unnamed ones are dropped; of two with
    // one name the first stays. Reads nothing without a content manager in
    // the key (the emitters could not be cached) or without a reader.
    void readXml(IXMLReader* reader);
    // A "ParticleCollection" element with every emitter inside, by
    // ascending name. Nothing without a writer.
    void writeXml(IXMLWriter* writer) const;

    // Holds the emitter under its name unless that name is taken (the
    // earlier emitter stays). Nothing for null.
    void addEmitter(BaseEmitter* emitter);
    // Releases every emitter.
    void clear();

    // The emitter held under the name, or null; no reference for the caller.
    BaseEmitter* getEmitter(const core::stringc& name) const;
    u32 getEmitterCount() const { return Emitters.size(); }

    const core::stringw& getFileName() const { return FileName; }
    void setFileName(const core::stringw& fileName) { FileName = fileName; }

private:
    // Creates, reads and keeps the emitter of the element the reader stands on.
    void readEmitter(IXMLReader* reader);

    core::stringw FileName;
    core::map<core::stringc, BaseEmitter*> Emitters;
};

} // namespace qen
