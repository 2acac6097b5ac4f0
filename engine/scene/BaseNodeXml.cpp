#include "scene/BaseNode.h"

#include "scene/SceneFile.h"

// A node's element of a scene file; the format lives in SceneFile.

namespace qen {

void BaseNode::readXml(IXMLReader* reader, CNodeFactory* factory) { SceneFile::readNode(this, reader, factory); }

void BaseNode::writeXml(IXMLWriter* writer) const { SceneFile::writeNode(this, writer); }

} // namespace qen
