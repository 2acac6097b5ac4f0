// The scenes subcommand: every content/scenes/*.qscn.xml becomes
// scenes/*.qscn and every other content/scenes/*.xml scenes/*.xml, with the
// macros expanded for the output's own folder (see SceneMacros.h). The
// result must be well-formed XML; it ships as UTF-8 with a mark.

#include "tools/assetgen/Commands.h"
#include "tools/assetgen/SceneMacros.h"
#include "tools/assetgen/XmlDom.h"

namespace qen {
namespace assetgen {

bool writeSceneSource(const SGenContext& context, const std::string& sourcePath, const std::string& output) {
    std::string text, expanded, error;
    if (!readFile(sourcePath, text)) {
        reportError("cannot read " + sourcePath);
        return false;
    }
    if (hasUtf8Bom(text))
        text = text.substr(3);
    if (!expandMacros(text, output, context.content("templates"), expanded, error)) {
        reportError(sourcePath + ": " + error);
        return false;
    }
    SXmlDocument document;
    if (!parseXml(expanded, document, error)) {
        // Report against the expanded text, which is what the line counts.
        reportError(sourcePath + " (expanded): " + error);
        return false;
    }
    return writeFile(context.assets(output), withUtf8Bom(expanded));
}

bool runScenes(const SGenContext& context) {
    bool ok = true;
    for (const std::string& path : listFiles(context.content("scenes"), ".xml")) {
        const std::string name = baseName(path);
        const std::string output = "scenes/" + (endsWith(name, ".qscn.xml") ? stripSuffix(name, ".xml") : name);
        ok = writeSceneSource(context, path, output) && ok;
    }
    return ok;
}

} // namespace assetgen
} // namespace qen
