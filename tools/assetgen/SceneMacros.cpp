/*
 * Scans source text for '@name(argument)' macros and copies the rest through unchanged. SExpander
 * holds the output path, the template folder and the error of one run, and its methods recurse:
 * expand finds a macro, expandOne turns it into a relative path or hands it to include, and
 * include fills a template and sends it back to expand one level deeper. They append to one output
 * string, so text comes out in source order. The first fault sets Error and unwinds every level
 * with false.
 */
#include "tools/assetgen/SceneMacros.h"

#include "tools/assetgen/AgCommon.h"

#include <vector>

namespace qen {
namespace assetgen {

namespace {

// The source itself is depth 0, so eight includes may nest and the ninth fails. This also stops a
// template that includes itself.
constexpr int MaxIncludeDepth = 8;

struct SExpander {
    const std::string& OutputPath;
    const std::string& TemplatesFolder;
    std::string& Error;

    bool expand(const std::string& text, int depth, std::string& out) {
        if (depth > MaxIncludeDepth) {
            Error = "includes nested deeper than " + std::to_string(MaxIncludeDepth);
            return false;
        }
        size_t at = 0;
        while (at < text.size()) {
            const size_t macro = text.find('@', at);
            if (macro == std::string::npos) {
                out.append(text, at, std::string::npos);
                break;
            }
            out.append(text, at, macro - at);
            // The name is whatever stands between the '@' and the next '('. In "a@b @frame(x)" the
            // first '@' gives "b @frame", which is no macro, so it is kept and the scan resumes
            // just behind it and finds the real one.
            const size_t open = text.find('(', macro);
            const std::string name = open == std::string::npos ? "" : text.substr(macro + 1, open - macro - 1);
            if (name != "frame" && name != "image" && name != "font" && name != "atlas" && name != "include") {
                // An '@' that starts no macro stays as written.
                out += '@';
                at = macro + 1;
                continue;
            }
            // The first ')' ends the argument, so an argument can't contain one.
            const size_t close = text.find(')', open);
            if (close == std::string::npos) {
                Error = "@" + name + " without its ')'";
                return false;
            }
            const std::string argument = trim(text.substr(open + 1, close - open - 1));
            if (!expandOne(name, argument, depth, out))
                return false;
            at = close + 1;
        }
        return true;
    }

    bool expandOne(const std::string& name, const std::string& argument, int depth, std::string& out) {
        if (argument.empty()) {
            Error = "@" + name + "() needs an argument";
            return false;
        }
        if (name == "frame")
            out += relativePath(OutputPath, "atlases/" + argument + ".png");
        else if (name == "image")
            out += relativePath(OutputPath, argument);
        else if (name == "font")
            out += relativePath(OutputPath, "fonts/" + argument + ".qfnt");
        else if (name == "atlas")
            out += relativePath(OutputPath, "atlases/" + argument + ".xml");
        else
            return include(argument, depth, out);
        return true;
    }

    bool include(const std::string& argument, int depth, std::string& out) {
        const std::vector<std::string> parts = split(argument, ",");
        const std::string templateName = trim(parts[0]);
        std::string text;
        if (!readFile(TemplatesFolder + "/" + templateName + ".xml", text)) {
            Error = "no template " + templateName + " in " + TemplatesFolder;
            return false;
        }
        if (hasUtf8Bom(text))
            text = text.substr(3);
        // Pairs are applied in order to the whole text, so a value may hold a ${key} that a later
        // pair fills. The first '=' splits a pair, and a value can't contain a comma.
        for (size_t i = 1; i < parts.size(); ++i) {
            const size_t equals = parts[i].find('=');
            if (equals == std::string::npos) {
                Error = "@include(" + templateName + "): \"" + trim(parts[i]) + "\" is no key=value";
                return false;
            }
            text = replaceAll(text, "${" + trim(parts[i].substr(0, equals)) + "}", trim(parts[i].substr(equals + 1)));
        }
        // Checked before the opening comment is dropped, so a placeholder mentioned there must be
        // set too.
        const size_t unset = text.find("${");
        if (unset != std::string::npos) {
            Error = "@include(" + templateName + ") leaves " + text.substr(unset, text.find('}', unset) - unset + 1) +
                    " unset";
            return false;
        }
        text = trim(text);
        // A fragment's opening comment documents the fragment, not the output.
        if (startsWith(text, "<!--") && text.find("-->") != std::string::npos)
            text = trim(text.substr(text.find("-->") + 3));
        // Variables are filled by now, so @frame(${icon}) sees its final argument. OutputPath is
        // the same at each level, which makes paths inside a template relative to the shipped
        // file.
        return expand(text, depth + 1, out);
    }
};

} // namespace

std::string relativePath(const std::string& from, const std::string& target) {
    std::vector<std::string> fromParts = split(from, "/");
    if (!fromParts.empty())
        fromParts.pop_back(); // the file's own name
    const std::vector<std::string> targetParts = split(target, "/");
    size_t common = 0;
    // Stops short of the target's last part, so its file name is kept. From "levels/level1/a.xml"
    // to "levels/b.png" one folder is shared, giving "../b.png".
    while (common < fromParts.size() && common + 1 < targetParts.size() && fromParts[common] == targetParts[common])
        ++common;
    std::string path;
    for (size_t i = common; i < fromParts.size(); ++i)
        path += "../";
    for (size_t i = common; i < targetParts.size(); ++i)
        path += targetParts[i] + (i + 1 < targetParts.size() ? "/" : "");
    return path;
}

bool expandMacros(const std::string& text,
                  const std::string& outputPath,
                  const std::string& templatesFolder,
                  std::string& expanded,
                  std::string& error) {
    // Cleared before `text` is read, so the two must be different strings. After a failure it
    // holds what was expanded up to the fault.
    expanded.clear();
    SExpander expander{outputPath, templatesFolder, error};
    return expander.expand(text, 0, expanded);
}

} // namespace assetgen
} // namespace qen
