#include "tools/assetgen/Commands.h"
#include "tools/assetgen/FontFaces.h"
#include "tools/assetgen/XmlDom.h"

namespace qen {
namespace assetgen {

namespace {

// content/copy.list: one "source destination" pair a line, both relative
// (the source to content/, the destination to the output folder); '#' starts
// a comment.
const char* const CopyListName = "copy.list";

bool copyOne(const SGenContext& context, const std::string& source, const std::string& destination) {
    std::string bytes;
    if (!readFile(context.content(source), bytes)) {
        reportError("cannot read " + context.content(source));
        return false;
    }
    if (endsWith(source, ".xml")) {
        // The engine takes a file without the mark for 8-bit text, so every
        // XML file ships as UTF-8 with one; a broken source stops here rather
        // than in the game.
        SXmlDocument document;
        std::string error;
        if (!parseXml(bytes, document, error)) {
            reportError(context.content(source) + ": " + error);
            return false;
        }
        // Text in another encoding (a Latin-1 editor's) would ship garbled.
        for (uint32_t c : decodeUtf8(bytes)) {
            if (c == 0xFFFD) {
                reportError(context.content(source) + ": not UTF-8 text");
                return false;
            }
        }
        bytes = withUtf8Bom(bytes);
    }
    return writeFile(context.OutDir + "/" + destination, bytes);
}

} // namespace

bool runCopy(const SGenContext& context) {
    std::string list;
    if (!readFile(context.content(CopyListName), list)) {
        reportError("cannot read " + context.content(CopyListName));
        return false;
    }
    bool ok = true;
    int lineNumber = 0;
    for (const std::string& rawLine : split(list, "\n")) {
        ++lineNumber;
        const std::string line = trim(rawLine);
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> pair = split(line, " \t");
        if (pair.size() != 2) {
            reportError(std::string(CopyListName) + ":" + std::to_string(lineNumber) +
                        ": want a source and a destination");
            ok = false;
            continue;
        }
        ok = copyOne(context, pair[0], pair[1]) && ok;
    }
    return ok;
}

} // namespace assetgen
} // namespace qen
