/*
 * Builds a bitmap font from XML. `load` walks the nodes with a reader it owns and, at a fitting
 * element, passes that same reader to the new font, which carries on from there. The reader is
 * released before the font, or null, goes back to the caller.
 */
#include "nodes/CContentProcessorFont.h"

#include "content/ContentFolderScope.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "nodes/CBitmapFont.h"

namespace qen {

CContentProcessorFont::CContentProcessorFont(IFileSystem* fileSystem) : FileSystem(fileSystem) {
    if (FileSystem)
        FileSystem->grab();
}

CContentProcessorFont::~CContentProcessorFont() {
    if (FileSystem)
        FileSystem->releaseRef();
}

IContent* CContentProcessorFont::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    IXMLReader* reader = FileSystem && file ? FileSystem->createXMLReader(file) : nullptr;
    if (!reader)
        return nullptr;
    CBitmapFont* font = nullptr;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        // The first closing tag the loop meets ends the walk, whether or not a font was made.
        if (type == EXNT_ELEMENT_END && name == CBitmapFont::FontElement)
            break;
        // Once a font exists, later elements are passed over, so a second one cannot replace the
        // first and leak it.
        if (font || type != EXNT_ELEMENT || name != CBitmapFont::FontElement)
            continue;
        if (reader->getAttributeValue(CBitmapFont::TypeAttribute) != CBitmapFont::BitmapType)
            continue;
        font = new CBitmapFont(key);
        const ContentFolderScope folder(manager, file->getFileName());
        font->load(reader);
    }
    reader->releaseRef();
    return font;
}

} // namespace qen
