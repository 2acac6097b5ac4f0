/*
 * Moves particle collections and single emitters between XML files and objects. Each `load` opens
 * a reader, lets the new object read itself while the file's folder is in scope, and then releases
 * the reader. Each `save` checks the content's type first and leaves the writer's handling to the
 * shared `writeFile`. Single emitters also need the emitter factory, which is looked up anew on
 * each load.
 */
#include "nodes/CContentProcessorParticles.h"

#include "content/ContentFolderScope.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "nodes/BaseEmitter.h"
#include "nodes/CEmitterFactory.h"
#include "nodes/ContentNodeServices.h"
#include "nodes/ParticleCollection.h"

namespace qen {

CParticleContentProcessor::CParticleContentProcessor(IFileSystem* fileSystem) : FileSystem(fileSystem) {
    if (FileSystem)
        FileSystem->grab();
}

CParticleContentProcessor::~CParticleContentProcessor() {
    if (FileSystem)
        FileSystem->releaseRef();
}

template <class WriteBody>
bool CParticleContentProcessor::writeFile(IContentManager* manager, IWriteFile* file, WriteBody writeBody) {
    // With no file system or no file no writer is requested, so the body never runs and the caller
    // gets false.
    IXMLWriter* writer = FileSystem && file ? FileSystem->createXMLWriter(file) : nullptr;
    if (!writer)
        return false;
    writer->writeXMLHeader();
    {
        // The inner block ends the folder scope before the writer is released. `writeBody` reports
        // nothing back, so true means that a writer existed and the body ran, not that the body
        // succeeded.
        const ContentFolderScope folder(manager, file->getFileName());
        writeBody(writer);
    }
    writer->releaseRef();
    return true;
}

// --- Collections -------------------------------------------------------------------

IContent* CContentProcessorParticleCollection::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    IXMLReader* reader = getFileSystem() && file ? getFileSystem()->createXMLReader(file) : nullptr;
    if (!reader)
        return nullptr;
    // From here on the result is never null: a file with nothing useful in it still gives a
    // collection.
    auto* collection = new ParticleCollection(key);
    // The name is set before reading, so it is already in place while `readXml` runs.
    collection->setFileName(file->getFileName());
    {
        const ContentFolderScope folder(manager, file->getFileName());
        collection->readXml(reader);
    }
    reader->releaseRef();
    return collection;
}

bool CContentProcessorParticleCollection::save(IContentManager* manager, IContent* content, IWriteFile* file, void*) {
    // Null content or content of another class casts to null and is refused before a writer is
    // created, so nothing is written.
    const auto* collection = dynamic_cast<ParticleCollection*>(content);
    if (!collection)
        return false;
    return writeFile(manager, file, [collection](IXMLWriter* writer) { collection->writeXml(writer); });
}

// --- Emitters ------------------------------------------------------------------------

IContent* CContentProcessorParticleEmitter::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    IXMLReader* reader = getFileSystem() && file ? getFileSystem()->createXMLReader(file) : nullptr;
    if (!reader)
        return nullptr;
    // This may be null when the services are not available; the first emitter element then ends
    // the loop just as an unknown type does, and the result is null.
    CEmitterFactory* factory = getEmitterFactory();
    BaseEmitter* emitter = nullptr;
    // Stops at the first emitter made. Elements of other names before it are skipped, and anything
    // `readXml` leaves unread after it is ignored.
    while (!emitter && reader->read()) {
        if (reader->getNodeType() != EXNT_ELEMENT || reader->getNodeName() != BaseEmitter::kEmitterElement)
            continue;
        emitter =
            factory ? factory->createEmitter(reader->getAttributeValue(BaseEmitter::kTypeAttribute), key) : nullptr;
        // An emitter of an unknown type ends the file's reading as well.
        if (!emitter)
            break;
        const ContentFolderScope folder(manager, file->getFileName());
        emitter->readXml(reader);
    }
    reader->releaseRef();
    // The name is checked after `readXml` has run, so that a name read from the file counts. The
    // second key keeps the manager part of the requested key and replaces only the name.
    if (emitter && manager && !emitter->getName().empty())
        manager->addToCache(SContentKey(key.manager, core::stringw(emitter->getName())), emitter);
    return emitter;
}

bool CContentProcessorParticleEmitter::save(IContentManager* manager, IContent* content, IWriteFile* file, void*) {
    const auto* emitter = dynamic_cast<BaseEmitter*>(content);
    if (!emitter)
        return false;
    // The lambda holds a bare pointer, which is enough because `writeFile` calls it before
    // returning.
    return writeFile(manager, file, [emitter](IXMLWriter* writer) { emitter->writeXml(writer); });
}

} // namespace qen
