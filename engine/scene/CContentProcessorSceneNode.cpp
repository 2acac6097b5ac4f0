/*
 * Builds a node tree from scene XML and writes a tree back as XML. Loading first looks for the
 * file's name on the folder stack, then opens a reader and walks the top-level elements: a node is
 * created from its element, put in place as root, and then reads its own content from the same
 * reader. The name is on the stack during that inner read, so a nested load of the same file is
 * caught by the first test. Saving pushes the target's name in the same way while the tree writes
 * itself.
 */
#include "scene/CContentProcessorSceneNode.h"

#include "content/ContentFolderScope.h"
#include "content/IContentManager.h"
#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneFile.h"

namespace qen {

CContentProcessorSceneNode::CContentProcessorSceneNode(IFileSystem* fileSystem,
                                                       IVideoDriver* videoDriver,
                                                       CNodeFactory* factory)
    : CVideoContentProcessor(videoDriver), FileSystem(fileSystem), Factory(factory) {
    // Both pointers may be null. Without a file system load() returns null and save() returns
    // false; the factory is only handed on.
    if (FileSystem)
        FileSystem->grab();
    if (Factory)
        Factory->grab();
}

CContentProcessorSceneNode::~CContentProcessorSceneNode() {
    // The null tests mirror the constructor's, so each grab made there is given back exactly once.
    if (Factory)
        Factory->releaseRef();
    if (FileSystem)
        FileSystem->releaseRef();
}

u32 CContentProcessorSceneNode::getContentType() const { return ECT_SCENE_NODE; }

IContent* CContentProcessorSceneNode::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    if (!manager || !file || !FileSystem)
        return nullptr;
    // A sub-scene of this very file: reading it again would never end.
    const core::stringw fileName = file->getFileName();
    // This has to run before readRoot() pushes the name, or the first load of a file would refuse
    // itself. Example: A holds B and B holds A; at the third load the stack has A and B, so A is
    // refused.
    if (manager->isOnFolderStack(fileName)) {
        core::log(ELL_ERROR, L"Scene file includes itself, not read again: %ls", fileName.c_str());
        return nullptr;
    }
    IXMLReader* reader = FileSystem->createXMLReader(file);
    if (!reader)
        return nullptr;
    BaseNode* root = readRoot(manager, reader, fileName, key);
    // The tree is complete by now, so the reader can go. The root leaves with the one reference
    // that readRoot() held for the caller.
    reader->releaseRef();
    return root;
}

BaseNode* CContentProcessorSceneNode::readRoot(IContentManager* manager,
                                               IXMLReader* reader,
                                               const core::stringw& fileName,
                                               const SContentKey& key) {
    BaseNode* root = nullptr;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        // An end tag that surfaces in this loop stops the walk; a root read before it is kept.
        if (type == EXNT_ELEMENT_END && name == SceneFile::NodeElement)
            break;
        if (type != EXNT_ELEMENT || name != SceneFile::NodeElement)
            continue;
        // A further top-level node replaces the one read before it.
        BaseNode* next = SceneFile::createNamedNode(Factory, reader, key);
        // A node that can't be created leaves an earlier root in place.
        if (!next) {
            // Its nested nodes must not stand in for it.
            SceneFile::skipElement(reader);
            continue;
        }
        if (root)
            root->releaseRef();
        root = next;
        // Both scopes must exist before readXml() and last until it returns, because nested paths
        // and nested loads are resolved inside that call. They end with each pass of the loop.
        const ContentFolderScope folder(manager, fileName);
        const SceneFile::FileScope file(fileName);
        root->readXml(reader, Factory);
    }
    return root;
}

bool CContentProcessorSceneNode::save(IContentManager* manager, IContent* content, IWriteFile* file, void*) {
    // The cast gives null for null content as well as for content that is not a node, so one test
    // covers both.
    BaseNode* root = dynamic_cast<BaseNode*>(content);
    if (!root || !file || !FileSystem)
        return false;
    IXMLWriter* writer = FileSystem->createXMLWriter(file);
    if (!writer)
        return false;
    writer->writeXMLHeader();
    {
        // The inner block ends the folder scope as soon as the tree is written, before the writer
        // is released.
        const ContentFolderScope folder(manager, file->getFileName());
        root->writeXml(writer);
    }
    writer->releaseRef();
    return true;
}

} // namespace qen
