#pragma once

// A small XML tree for the generator's own sources and for checking the files
// it wrote. It keeps what the checks need and the engine's reader cares about:
// element order, attributes in order, whether an element closed itself, its
// line, and the entities the engine would not decode.

#include <string>
#include <utility>
#include <vector>

namespace qen {
namespace assetgen {

struct SXmlElement {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<SXmlElement> Children;
    // The element's own text pieces joined, entities decoded.
    std::string Text;
    bool SelfClosed = false;
    int Line = 0;

    // Null when absent.
    const std::string* attribute(const std::string& name) const;
    std::string attributeOr(const std::string& name, const std::string& fallback) const;
    double numberOr(const std::string& name, double fallback) const;
    // The first child of that name, or null.
    const SXmlElement* child(const std::string& name) const;
};

struct SXmlDocument {
    SXmlElement Root;
    bool HadBom = false;
    // Entities other than the seven the engine decodes, as written, with
    // their lines.
    std::vector<std::pair<int, std::string>> UnknownEntities;
};

// Parses UTF-8 text (with or without a byte-order mark). False with a message
// naming the line when the text is not well-formed.
bool parseXml(const std::string& text, SXmlDocument& document, std::string& error);

// Text for an attribute value or element text: & < > " escaped, and line
// breaks as &#xA;.
std::string xmlEscape(const std::string& text);

// The element and its children as indented text, each element self-closed
// exactly when it was in its source, so that a reader that needs end tags
// gets them back. `depth` is the indentation of the element itself.
std::string writeXml(const SXmlElement& element, int depth = 0);

} // namespace assetgen
} // namespace qen
