#pragma once

#include "content/SContentKey.h"
#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

class BaseNode;
class CNodeFactory;
class CProperties;
class IXMLReader;
class IXMLWriter;

// The node level of scene files (.qscn): one "SceneNode" element per node,
// holding its "Properties", "States", the "Uses" list of atlas collections
// its subtree needs, its child "SceneNode" elements, and sub-scenes that
// stand for a whole other file ("File"). BaseNode's readXml and writeXml
// come here; the scene content processor reads the root element. Stateless;
// reading costs one factory lookup per node and one content request per
// sub-scene or atlas collection. Main thread only.
class SceneFile {
public:
    // Element and attribute names of the format, case-sensitive.
    static const wchar_t* const NodeElement;       // "SceneNode"
    static const wchar_t* const PropertiesElement; // "Properties"
    static const wchar_t* const StatesElement;     // "States"
    static const wchar_t* const UsesElement;       // "Uses"
    static const wchar_t* const AtlasElement;      // "AtlasTextureCollection"
    static const wchar_t* const TypeAttribute;     // "Type"
    static const wchar_t* const ClassAttribute;    // "ClassOverride"
    static const wchar_t* const FileAttribute;     // "File"
    static const wchar_t* const ValueAttribute;    // "Value"
    // The class of a nested node whose own names the factory does not know.
    static const wchar_t* const FallbackType; // "BaseNode"

    // "SceneNode" elements nested deeper than this, counting those of the
    // sub-scenes they load, are passed over with a warning: a hostile or
    // broken file must not exhaust the stack.
    static constexpr u32 MaxNodeNesting = 128;

    // Reads the content of the node's element up to its end tag (the reader
    // stands on the node's start element) and builds the subtree, then calls
    // the node's onLoaded. A self-closing element has no content.
    static void readNode(BaseNode* node, IXMLReader* reader, CNodeFactory* factory);

    // Writes the node's element and its subtree; nothing for a null writer
    // or a part node. Only "Type" is written; properties that differ from
    // the defaults, states and children follow.
    static void writeNode(const BaseNode* node, IXMLWriter* writer);

    // A new node (one reference for the caller) of the class the element the
    // reader stands on names: "ClassOverride" when it is set and known, else
    // "Type"; null when neither is known or there is no factory.
    static BaseNode* createNamedNode(CNodeFactory* factory, const IXMLReader* reader, const SContentKey& key);

    // Moves the reader past the end of the element it stands on.
    static void skipElement(IXMLReader* reader);

    // Names the file being read for the warnings of the nodes read while it
    // lives; scopes nest with sub-scenes.
    class FileScope {
    public:
        explicit FileScope(const core::stringw& fileName);
        ~FileScope();
        FileScope(const FileScope&) = delete;
        FileScope& operator=(const FileScope&) = delete;

    private:
        const core::stringw* Outer;
    };

    // The file named by the innermost scope, null outside any.
    static const core::stringw* currentFile();

private:
    // One warning line for every entry the node's reading left unused (an
    // unknown or misspelt key) or read as a value of the wrong class.
    static void reportMismatchedProperties(const BaseNode* node, const CProperties& properties);
    static void readUses(BaseNode* node, IXMLReader* reader);
    static void readProperties(BaseNode* node, IXMLReader* reader);
    static void readChild(BaseNode* node, IXMLReader* reader, CNodeFactory* factory);
    static void readSubScene(BaseNode* node, IXMLReader* reader, const core::stringw& path);
};

} // namespace qen
