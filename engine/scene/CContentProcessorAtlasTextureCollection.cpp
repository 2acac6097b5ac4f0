/*
 * Loads an atlas texture collection from an XML file and saves it back, using the file system to
 * create the XML reader and writer.
 */
#include "scene/CContentProcessorAtlasTextureCollection.h"

#include "content/ContentFolderScope.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "scene/AtlasTextureCollection.h"

namespace qen {

CContentProcessorAtlasTextureCollection::CContentProcessorAtlasTextureCollection(IFileSystem* fileSystem)
    : FileSystem(fileSystem) {
    // Held for the processor's lifetime and released in the destructor; with a null file system,
    // load and save simply fail.
    if (FileSystem)
        FileSystem->grab();
}

CContentProcessorAtlasTextureCollection::~CContentProcessorAtlasTextureCollection() {
    if (FileSystem)
        FileSystem->releaseRef();
}

IContent*
CContentProcessorAtlasTextureCollection::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    IXMLReader* reader = FileSystem && file ? FileSystem->createXMLReader(file) : nullptr;
    if (!reader)
        return nullptr;
    auto* collection = new AtlasTextureCollection(key);
    {
        // The file's folder scope lasts only for this block, so it covers the reading and ends
        // before the reader is released.
        const ContentFolderScope folder(manager, file->getFileName());
        collection->readXml(reader);
    }
    reader->releaseRef();
    return collection;
}

bool CContentProcessorAtlasTextureCollection::save(IContentManager*, IContent* content, IWriteFile* file, void*) {
    // Content of another type becomes null here, so save returns false before a writer is created.
    const auto* collection = dynamic_cast<AtlasTextureCollection*>(content);
    IXMLWriter* writer = FileSystem && file && collection ? FileSystem->createXMLWriter(file) : nullptr;
    if (!writer)
        return false;
    writer->writeXMLHeader();
    collection->writeXml(writer);
    writer->releaseRef();
    return true;
}

} // namespace qen
