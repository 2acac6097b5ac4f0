/*
 * Reads XML text into a tree of elements and writes such a tree back as indented text. parseXml
 * drives a one-pass recursive descent parser: parseElement reads a tag, parseAttributes its
 * attributes, and parseContent the text and the child elements, for which it calls parseElement
 * again. They share one read position and one line count, which move together, and the first error
 * ends the parse. Entities are decoded on the way in, and xmlEscape puts escapes back on the way
 * out.
 */
#include "tools/assetgen/XmlDom.h"

#include "tools/assetgen/AgCommon.h"

#include <cstdlib>

namespace qen {
namespace assetgen {

const std::string* SXmlElement::attribute(const std::string& name) const {
    for (const auto& pair : Attributes)
        if (pair.first == name)
            return &pair.second;
    return nullptr;
}

std::string SXmlElement::attributeOr(const std::string& name, const std::string& fallback) const {
    // An attribute that is present but empty gives the empty string here, not the fallback;
    // numberOr treats the two alike.
    const std::string* value = attribute(name);
    return value ? *value : fallback;
}

double SXmlElement::numberOr(const std::string& name, double fallback) const {
    const std::string* value = attribute(name);
    if (!value || value->empty())
        return fallback;
    // strtod reads as far as the number goes, so 12px gives 12, and a value without a number gives
    // 0 and not the fallback.
    return std::strtod(value->c_str(), nullptr);
}

const SXmlElement* SXmlElement::child(const std::string& name) const {
    for (const SXmlElement& element : Children)
        if (element.Name == name)
            return &element;
    return nullptr;
}

namespace {

class CXmlParser {
public:
    CXmlParser(const std::string& text, SXmlDocument& document) : Text(text), Document(document) {}

    bool parse(std::string& error) {
        if (hasUtf8Bom(Text)) {
            Document.HadBom = true;
            At = 3;
        }
        if (!skipMisc())
            return fail(error, "no root element");
        if (!parseElement(Document.Root))
            return fail(error, Error);
        // The result is not needed: whatever is left after trailing comments and space, a second
        // root or an unclosed comment included, fails the test below.
        skipMisc();
        if (At < Text.size())
            return fail(error, "text after the root element");
        return true;
    }

private:
    bool fail(std::string& error, const std::string& what) {
        error = "line " + std::to_string(Line) + ": " + what;
        return false;
    }

    bool setError(const std::string& what) {
        if (Error.empty())
            Error = what;
        return false;
    }

    void advance(size_t count) {
        // Apart from the skipped byte-order mark, At moves only through here, so that Line counts
        // each line break. Stopping at the end keeps At within the text, as compare() and substr()
        // throw for a position beyond it.
        for (size_t i = 0; i < count && At < Text.size(); ++i, ++At)
            if (Text[At] == '\n')
                ++Line;
    }

    bool looking(const char* literal) const {
        return Text.compare(At, std::char_traits<char>::length(literal), literal) == 0;
    }

    void skipSpace() {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\r' || Text[At] == '\n'))
            advance(1);
    }

    bool skipPast(const char* end) {
        // When the end mark is missing the position stays put, so the error names the line where
        // the construct began.
        const size_t found = Text.find(end, At);
        if (found == std::string::npos)
            return false;
        advance(found + std::char_traits<char>::length(end) - At);
        return true;
    }

    // Declarations, comments and space before or after the root. True when an
    // element starts.
    bool skipMisc() {
        for (;;) {
            skipSpace();
            // The comment test must come before the one for <!, which ends at the first > and
            // would cut short a comment holding one.
            if (looking("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (looking("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (looking("<!")) {
                if (!skipPast(">"))
                    return false;
            } else {
                return looking("<");
            }
        }
    }

    std::string decode(const std::string& raw) {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const size_t semicolon = raw.find(';', i);
            const std::string entity =
                semicolon == std::string::npos ? raw.substr(i) : raw.substr(i, semicolon - i + 1);
            static const std::pair<const char*, const char*> Known[] = {{"&amp;", "&"},
                                                                        {"&lt;", "<"},
                                                                        {"&gt;", ">"},
                                                                        {"&quot;", "\""},
                                                                        {"&apos;", "'"},
                                                                        {"&#xA;", "\n"},
                                                                        {"&#xD;", "\r"}};
            bool decoded = false;
            for (const auto& known : Known) {
                // A match moves i to the semicolon and the loop steps past it. The output is not
                // scanned again, so &amp;lt; becomes &lt; and not <.
                if (entity == known.first) {
                    out += known.second;
                    i += entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
            if (!decoded) {
                // Only the & of an unknown entity is copied here; the loop then copies the rest,
                // so &nbsp; stays as written. Without a semicolon, all that remains of the text
                // counts as the entity.
                Document.UnknownEntities.emplace_back(Line, entity);
                out += '&';
            }
        }
        return out;
    }

    std::string readName() {
        const size_t start = At;
        while (At < Text.size()) {
            const char c = Text[At];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '=')
                break;
            advance(1);
        }
        return Text.substr(start, At - start);
    }

    bool parseAttributes(SXmlElement& element) {
        for (;;) {
            skipSpace();
            if (At >= Text.size())
                return setError("unterminated tag <" + element.Name + ">");
            if (looking("/>")) {
                advance(2);
                element.SelfClosed = true;
                return true;
            }
            if (looking(">")) {
                advance(1);
                return true;
            }
            const std::string name = readName();
            if (name.empty())
                return setError("bad attribute in <" + element.Name + ">");
            skipSpace();
            if (!looking("="))
                return setError("attribute " + name + " without a value in <" + element.Name + ">");
            advance(1);
            skipSpace();
            if (At >= Text.size() || (Text[At] != '"' && Text[At] != '\''))
                return setError("attribute " + name + " not quoted in <" + element.Name + ">");
            const char quote = Text[At];
            advance(1);
            // The value runs to the next quote of the same kind, so "it's" is read whole.
            const size_t end = Text.find(quote, At);
            if (end == std::string::npos)
                return setError("unterminated attribute " + name);
            const std::string raw = Text.substr(At, end - At);
            advance(end - At + 1);
            if (element.attribute(name))
                return setError("attribute " + name + " twice in <" + element.Name + ">");
            element.Attributes.emplace_back(name, decode(raw));
        }
    }

    bool parseElement(SXmlElement& element) {
        if (!looking("<"))
            return setError("element expected");
        advance(1);
        // Taken before the attributes, which may span several lines, so that later messages name
        // the line the tag starts on.
        element.Line = Line;
        element.Name = readName();
        if (element.Name.empty())
            return setError("element without a name");
        if (!parseAttributes(element))
            return false;
        if (element.SelfClosed)
            return true;
        return parseContent(element);
    }

    bool parseContent(SXmlElement& element) {
        for (;;) {
            if (At >= Text.size())
                return setError("<" + element.Name + "> from line " + std::to_string(element.Line) + " is not closed");
            // The longer marks are tested before the plain <, which would otherwise take a closing
            // tag, a comment or CDATA for a child element.
            if (looking("</")) {
                advance(2);
                const std::string name = readName();
                skipSpace();
                if (name != element.Name || !looking(">"))
                    return setError("</" + name + "> closes <" + element.Name + "> from line " +
                                    std::to_string(element.Line));
                advance(1);
                return true;
            }
            if (looking("<!--")) {
                if (!skipPast("-->"))
                    return setError("unterminated comment");
            } else if (looking("<![CDATA[")) {
                advance(9);
                const size_t end = Text.find("]]>", At);
                if (end == std::string::npos)
                    return setError("unterminated CDATA");
                // CDATA is copied without decoding, so &lt; inside it stays four characters. The 9
                // and 3 are the lengths of its opening and closing marks.
                element.Text += Text.substr(At, end - At);
                advance(end + 3 - At);
            } else if (looking("<?")) {
                if (!skipPast("?>"))
                    return setError("unterminated declaration");
            } else if (looking("<")) {
                // The reference to the new child holds during the recursion because no sibling is
                // added until the child is read. Each level of nesting takes more of the call
                // stack.
                element.Children.emplace_back();
                if (!parseElement(element.Children.back()))
                    return false;
            } else {
                // Text before, between and after children is joined: from a<b/>c the element keeps
                // ac, and where b stood is lost. writeXml therefore puts the text before the first
                // child.
                const size_t end = Text.find('<', At);
                const size_t stop = end == std::string::npos ? Text.size() : end;
                element.Text += decode(Text.substr(At, stop - At));
                advance(stop - At);
            }
        }
    }

    const std::string& Text;
    SXmlDocument& Document;
    size_t At = 0;
    int Line = 1;
    std::string Error;
};

} // namespace

bool parseXml(const std::string& text, SXmlDocument& document, std::string& error) {
    // Clearing first means a document used again keeps nothing from the last parse. After a
    // failure it holds what was read until then.
    document = SXmlDocument();
    CXmlParser parser(text, document);
    return parser.parse(error);
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    // Going byte by byte is enough for UTF-8, whose multi-byte characters hold no byte below 128.
    // The single quote passes as it is, so attribute values must stand in double quotes, as in
    // writeXml.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#xA;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string writeXml(const SXmlElement& element, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    std::string out = indent + "<" + element.Name;
    for (const auto& attribute : element.Attributes)
        out += " " + attribute.first + "=\"" + xmlEscape(attribute.second) + "\"";
    // The parser collects the indentation between children as text; without trim it would be
    // written out as escaped line breaks.
    const std::string text = trim(element.Text);
    // An element read as self-closed still gets an end tag once text or children have been added
    // to it.
    if (element.SelfClosed && element.Children.empty() && text.empty())
        return out + "/>\n";
    out += ">";
    if (element.Children.empty())
        return out + xmlEscape(text) + "</" + element.Name + ">\n";
    out += xmlEscape(text) + "\n";
    for (const SXmlElement& child : element.Children)
        out += writeXml(child, depth + 1);
    return out + indent + "</" + element.Name + ">\n";
}

} // namespace assetgen
} // namespace qen
