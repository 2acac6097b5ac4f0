/*
 * Turns scene XML into a node tree and back. Reading is recursive: readNode walks one element and
 * hands child elements to readChild, which makes the node, attaches it and calls its readXml, or
 * takes a whole subtree from the content manager. All of them share one reader that only moves
 * forward, so each helper must consume its element through the end tag before returning. A nesting
 * count and the current file name are kept in file-level variables shared by all reads.
 */
#include "scene/SceneFile.h"

#include "content/CContentManager.h"
#include "content/ContentTypes.h"
#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"
#include "scene/NodeState.h"

namespace qen {

const wchar_t* const SceneFile::NodeElement = L"SceneNode";
const wchar_t* const SceneFile::PropertiesElement = L"Properties";
const wchar_t* const SceneFile::StatesElement = L"States";
const wchar_t* const SceneFile::UsesElement = L"Uses";
const wchar_t* const SceneFile::AtlasElement = L"AtlasTextureCollection";
const wchar_t* const SceneFile::TypeAttribute = L"Type";
const wchar_t* const SceneFile::ClassAttribute = L"ClassOverride";
const wchar_t* const SceneFile::FileAttribute = L"File";
const wchar_t* const SceneFile::ValueAttribute = L"Value";
const wchar_t* const SceneFile::FallbackType = L"BaseNode";

namespace {

// How many "SceneNode" elements are being read right now, one inside the
// other, sub-scenes included. Reading happens on the main thread only.
u32 NodeNesting = 0;

// The file named by the innermost FileScope.
const core::stringw* CurrentFile = nullptr;

// Ties the count to a scope, so that each way out of the reading loop lowers it again.
class NestingGuard {
public:
    NestingGuard() { ++NodeNesting; }
    ~NestingGuard() { --NodeNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

bool isElement(const IXMLReader* reader, const wchar_t* name) {
    return reader->getNodeType() == EXNT_ELEMENT && reader->getNodeName() == name;
}

bool isElementEnd(const IXMLReader* reader, const wchar_t* name) {
    return reader->getNodeType() == EXNT_ELEMENT_END && reader->getNodeName() == name;
}

} // namespace

void SceneFile::readNode(BaseNode* node, IXMLReader* reader, CNodeFactory* factory) {
    if (!node || !reader)
        return;
    if (!reader->isEmptyElement()) {
        NestingGuard nested;
        while (reader->read()) {
            // Only this node's own end tag can arrive here, because nested nodes and sub-scenes
            // have consumed theirs. The loop also ends when the reader runs out of input.
            if (isElementEnd(reader, NodeElement))
                break;
            if (reader->getNodeType() != EXNT_ELEMENT)
                continue;
            const core::stringw& name = reader->getNodeName();
            if (name == UsesElement)
                readUses(node, reader);
            else if (name == PropertiesElement)
                readProperties(node, reader);
            else if (name == StatesElement)
                NodeState::readStatesXml(reader, node, node->getContentKey().manager, factory);
            else if (name == NodeElement)
                readChild(node, reader, factory);
            // Any other element is passed over, but not what it holds: its
            // elements are met by this loop as the node's own.
        }
    }
    // Runs for a self-closing element too. Child nodes have finished their own reading by now, so
    // loading completes from the leaves upwards.
    node->onLoaded();
}

void SceneFile::writeNode(const BaseNode* node, IXMLWriter* writer) {
    // A part or transient node is left out together with its whole subtree, since its children are
    // only reached from here.
    if (!node || !writer || node->isPartNode() || node->isTransient())
        return;
    writer->writeElement(NodeElement, false, TypeAttribute, node->getTypeName().c_str());
    writer->writeLineBreak();

    CProperties* properties = new CProperties(node->getContentKey().manager);
    node->writeProperties(*properties);
    // A node with nothing to store gets no properties element at all. Properties go before states
    // and children, so reading the file back in order applies them to the node first.
    if (properties->getCount() > 0)
        properties->writeXml(writer, false, PropertiesElement, true);
    properties->releaseRef();

    NodeState::writeStatesXml(writer, node, node->getContentKey().manager);
    for (BaseNode* child : node->getChildren())
        child->writeXml(writer);

    writer->writeClosingTag(NodeElement);
    writer->writeLineBreak();
}

BaseNode* SceneFile::createNamedNode(CNodeFactory* factory, const IXMLReader* reader, const SContentKey& key) {
    if (!factory || !reader)
        return nullptr;
    const core::stringw& classOverride = reader->getAttributeValue(ClassAttribute);
    // An override the factory does not know gives null and falls through to the type attribute, so
    // an unknown override alone does not lose the node.
    BaseNode* node = classOverride.empty() ? nullptr : factory->createNode(classOverride, key);
    if (!node)
        node = factory->createNode(reader->getAttributeValue(TypeAttribute), key);
    return node;
}

void SceneFile::readUses(BaseNode* node, IXMLReader* reader) {
    // A self-closing element has no end tag to stop at; without this return the loop would run on
    // through the elements that follow.
    if (reader->isEmptyElement())
        return;
    CContentManager* manager = node->getContentKey().manager;
    while (reader->read()) {
        if (isElementEnd(reader, UsesElement))
            return;
        if (!isElement(reader, AtlasElement))
            continue;
        const core::stringw& path = reader->getAttributeValue(ValueAttribute);
        // The manager keeps the collection cached; the node needs no reference.
        IContent* collection = manager ? manager->getContent(ECT_ATLAS_COLLECTION, path, true) : nullptr;
        if (collection)
            collection->releaseRef();
    }
}

void SceneFile::readProperties(BaseNode* node, IXMLReader* reader) {
    // Built once rather than for every node.
    static const core::stringw elementName(PropertiesElement);
    CProperties* properties = new CProperties(node->getContentKey().manager);
    if (properties->readXml(reader, true, elementName)) {
        node->readProperties(*properties);
        // Must come after the node has read its properties, as the report relies on the marks that
        // reading leaves on the entries. The set is released only after that.
        reportMismatchedProperties(node, *properties);
    }
    properties->releaseRef();
}

void SceneFile::reportMismatchedProperties(const BaseNode* node, const CProperties& properties) {
    const u32 count = properties.getCount();
    for (u32 i = 0; i < count; ++i) {
        const u8 marks = properties.getEntryMarks(i);
        // Entries that were used and had the right class need no warning.
        if ((marks & EPEM_USED) && !(marks & EPEM_WRONG_CLASS))
            continue;
        const core::stringc& key = properties.getName(i);
        // An earlier entry of a name given twice is shadowed, not unknown.
        if (!(marks & EPEM_USED) && properties.indexOf(key) != static_cast<s32>(i))
            continue;
        const core::stringw file = CurrentFile ? *CurrentFile : core::stringw(L"(no file)");
        const core::stringw nodeName(node->getName().getName().c_str());
        const core::stringw keyName(key.c_str());
        if (marks & EPEM_WRONG_CLASS) {
            const IPropertyData* value = properties.getValue(i);
            const core::stringw valueClass = value ? value->getTypeName() : core::stringw(L"unknown value");
            core::log(ELL_WARNING,
                      L"Scene file %ls, node \"%ls\" (%ls): property \"%ls\" given as %ls, which it cannot read; "
                      L"it takes its zero value",
                      file.c_str(),
                      nodeName.c_str(),
                      node->getClassName().c_str(),
                      keyName.c_str(),
                      valueClass.c_str());
        } else {
            core::log(ELL_WARNING,
                      L"Scene file %ls, node \"%ls\" (%ls): unknown property \"%ls\" ignored",
                      file.c_str(),
                      nodeName.c_str(),
                      node->getClassName().c_str(),
                      keyName.c_str());
        }
    }
}

// Keeps a pointer, not a copy: the string must outlive the scope, and scopes must end in reverse
// order of their creation for the outer name to come back correctly.
SceneFile::FileScope::FileScope(const core::stringw& fileName) : Outer(CurrentFile) { CurrentFile = &fileName; }

SceneFile::FileScope::~FileScope() { CurrentFile = Outer; }

const core::stringw* SceneFile::currentFile() { return CurrentFile; }

void SceneFile::readChild(BaseNode* node, IXMLReader* reader, CNodeFactory* factory) {
    // Tested before anything is created, and for sub-scene elements as well. With the outermost
    // node as level 1, the count is 128 while level 128 is being read, so its children at level
    // 129 are skipped.
    if (NodeNesting >= MaxNodeNesting) {
        core::log(ELL_WARNING, "Scene nodes nested deeper than %u levels passed over", MaxNodeNesting);
        skipElement(reader);
        return;
    }
    const core::stringw path = reader->getAttributeValue(FileAttribute);
    // A file attribute wins: the type and class attributes of such an element are not looked at.
    if (!path.empty()) {
        readSubScene(node, reader, path);
        return;
    }

    const SContentKey key(node->getContentKey().manager, core::stringw());
    BaseNode* child = createNamedNode(factory, reader, key);
    // An unknown class still yields a node, first from the factory's fallback type and then by
    // direct construction, so its properties and children are read and the reader stays in step.
    if (!child && factory)
        child = factory->createNode(FallbackType, key);
    if (!child)
        child = new BaseNode(key);
    // Added first, so that the child has its parent and scene while it reads.
    node->addChild(child);
    child->readXml(reader, factory);
    // Drops the creation reference last; from here on the parent's hold keeps the child.
    child->releaseRef();
}

void SceneFile::readSubScene(BaseNode* node, IXMLReader* reader, const core::stringw& path) {
    CContentManager* manager = node->getContentKey().manager;
    IContent* content = manager ? manager->getContent(ECT_SCENE_NODE, path, true) : nullptr;
    // Content that is missing or is not a node adds no child, and reading goes on with the next
    // element. The reference from the request is released in either case.
    if (BaseNode* scene = dynamic_cast<BaseNode*>(content))
        node->addChild(scene);
    if (content)
        content->releaseRef();

    // The element stands for the other file: whatever it holds belongs to
    // neither node, and its end tag must not end the enclosing node.
    if (!reader->isEmptyElement()) {
        core::log(ELL_WARNING, L"Content of the sub-scene element for %ls passed over", path.c_str());
        skipElement(reader);
    }
}

void SceneFile::skipElement(IXMLReader* reader) {
    if (reader->isEmptyElement())
        return;
    // The name is copied: reading moves the reader on.
    const core::stringw name = reader->getNodeName();
    // Counts only elements of the same name, as others cannot close this one. With one
    // self-closing and one ordinary element of that name inside, depth goes 1, 1, 2, 1, 0 and the
    // reader stops on the matching end tag.
    u32 depth = 1;
    while (depth > 0 && reader->read()) {
        if (isElement(reader, name.c_str()) && !reader->isEmptyElement())
            ++depth;
        else if (isElementEnd(reader, name.c_str()))
            --depth;
    }
}

} // namespace qen
