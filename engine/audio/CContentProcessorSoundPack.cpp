/*
 * Builds a sound pack from an XML file, using the file system it holds a reference on to create
 * the reader. Without a file system, file or reader, load returns null before a pack is made.
 */
#include "audio/CContentProcessorSoundPack.h"

#include "audio/CSoundPack.h"
#include "content/ContentFolderScope.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"

namespace qen {

CContentProcessorSoundPack::CContentProcessorSoundPack(IFileSystem* fileSystem) : FileSystem(fileSystem) {
    if (FileSystem)
        FileSystem->grab();
}

CContentProcessorSoundPack::~CContentProcessorSoundPack() {
    if (FileSystem)
        FileSystem->releaseRef();
}

u32 CContentProcessorSoundPack::getContentType() const { return ECT_SOUND_PACK; }

IContent* CContentProcessorSoundPack::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    IXMLReader* reader = FileSystem && file ? FileSystem->createXMLReader(file) : nullptr;
    if (!reader)
        return nullptr;
    auto* pack = new CSoundPack(key);
    {
        // The inner block keeps the file's folder in scope just while the pack is read, and ends
        // it before the reader is released.
        ContentFolderScope folder(manager, file->getFileName());
        pack->readXml(reader, manager);
    }
    reader->releaseRef();
    return pack;
}

} // namespace qen
