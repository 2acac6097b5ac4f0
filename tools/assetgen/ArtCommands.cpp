// The image family of subcommands: art (render), atlas (render and pack) and
// images (render whole pictures). All three draw from the art frames.

#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/Commands.h"

#include <cstdlib>
#include <memory>

namespace qen {
namespace assetgen {

namespace {

// content/atlases/<Collection>.list: "page W H", "padding N", then frame
// names one a line; a name ending in '*' takes every frame it begins, and a
// trailing "notrim" keeps a frame whole (nine-grids, stretched strips).
struct SAtlasList {
    // These values hold for a list that has no page or padding line. The settings cover the whole
    // list wherever they stand in it, because packing starts only after the last line is read; of
    // repeated lines the last one counts.
    int PageWidth = 1024, PageHeight = 1024, Padding = 2;
    std::vector<std::pair<std::string, bool>> Patterns; // pattern, trim
};

// Pages are powers of two, as textures are, and at most this large.
constexpr int MaxPageSize = 4096;

// A power of two has a single bit set, which value - 1 clears: 1024 & 1023 is 0, while 1000 & 999
// is 992. The test for a positive value comes first because 0 would pass the bit test, and 0 is
// also what atoi returns for a word that is no number.
bool isPageSize(int value) { return value > 0 && value <= MaxPageSize && (value & (value - 1)) == 0; }

bool readAtlasList(const std::string& path, SAtlasList& list) {
    std::string text;
    if (!readFile(path, text)) {
        reportError("cannot read " + path);
        return false;
    }
    int lineNumber = 0;
    for (const std::string& raw : split(text, "\n")) {
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> words = split(line, " \t");
        // The word count is part of the match, so "page 1024" is not taken for a page line. It
        // falls through to the error below instead of being read as a frame name.
        if (words[0] == "page" && words.size() == 3) {
            list.PageWidth = std::atoi(words[1].c_str());
            list.PageHeight = std::atoi(words[2].c_str());
            if (!isPageSize(list.PageWidth) || !isPageSize(list.PageHeight)) {
                reportError(path + ":" + std::to_string(lineNumber) + ": pages are powers of two up to " +
                            std::to_string(MaxPageSize));
                return false;
            }
        } else if (words[0] == "padding" && words.size() == 2) {
            list.Padding = std::atoi(words[1].c_str());
        } else if (words.size() == 1 || (words.size() == 2 && words[1] == "notrim")) {
            // A single word means the frame may be trimmed, so the flag is false exactly when
            // "notrim" follows.
            list.Patterns.emplace_back(words[0], words.size() == 1);
        } else {
            reportError(path + ":" + std::to_string(lineNumber) + ": cannot read \"" + line + "\"");
            return false;
        }
    }
    return true;
}

bool matches(const std::string& pattern, const std::string& name) {
    if (endsWith(pattern, "*"))
        return startsWith(name, pattern.substr(0, pattern.size() - 1));
    return pattern == name;
}

// Describes the packed pages as XML, each page's image element followed by the frames that lie on
// it. The image names are built from collection and page index just as writeCollection builds its
// file names, so the two must be changed together.
std::string atlasXml(const std::string& collection, const SPackResult& packed) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AtlasTextureCollection>\n";
    for (size_t page = 0; page < packed.Pages.size(); ++page) {
        xml += "  <a f=\"" + collection + "_" + std::to_string(page) + ".png\"/>\n";
        for (const SPackedFrame& frame : packed.Frames) {
            if (frame.Page != static_cast<int>(page))
                continue;
            // Names are root-relative pseudo paths: the path a scene's
            // reference resolves to.
            xml += "  <t n=\"atlases/" + frame.Name + ".png\" i=\"" + std::to_string(page) + "\" r=\"" +
                   std::to_string(frame.Left) + "," + std::to_string(frame.Top) + "," + std::to_string(frame.Right) +
                   "," + std::to_string(frame.Bottom) + "\" b=\"" + std::to_string(frame.BeforeX) + "," +
                   std::to_string(frame.BeforeY) + "\" a=\"" + std::to_string(frame.AfterX) + "," +
                   std::to_string(frame.AfterY) + "\"/>\n";
        }
    }
    return withUtf8Bom(xml + "</AtlasTextureCollection>\n");
}

// Turns one list file into its page images and the XML that describes them. Frames are collected
// in the order of the list's patterns, packed in one go, and written page by page.
bool writeCollection(const SGenContext& context, const CArtLibrary& art, const std::string& listPath) {
    const std::string collection = stripSuffix(baseName(listPath), ".list");
    SAtlasList list;
    if (!readAtlasList(listPath, list))
        return false;
    std::vector<SPackInput> inputs;
    for (const auto& pattern : list.Patterns) {
        size_t found = 0;
        for (const std::string& name : art.names()) {
            if (!matches(pattern.first, name))
                continue;
            // A frame matched by several patterns is packed once, and the first pattern decides
            // whether it is trimmed. A "notrim" line for a single frame must therefore stand above
            // a wildcard that also covers it.
            bool taken = false;
            for (const SPackInput& input : inputs)
                taken = taken || input.Name == name;
            if (taken)
                continue;
            inputs.push_back({name, art.frame(name)->toImage(), pattern.second});
            ++found;
        }
        if (found == 0 && !endsWith(pattern.first, "*")) {
            reportError(listPath + ": no art frame " + pattern.first);
            return false;
        }
    }
    SPackResult packed;
    std::string error;
    if (!packFrames(inputs, list.PageWidth, list.PageHeight, list.Padding, packed, error)) {
        reportError(listPath + ": " + error);
        return false;
    }
    for (size_t page = 0; page < packed.Pages.size(); ++page) {
        std::string png;
        if (!encodePng(packed.Pages[page], png) ||
            !writeFile(context.assets("atlases/" + collection + "_" + std::to_string(page) + ".png"), png))
            return false;
    }
    // The XML goes last, so it is written only after all the pages it refers to.
    return writeFile(context.assets("atlases/" + collection + ".xml"), atlasXml(collection, packed));
}

} // namespace

// Loads the art once and hands the same library to each command that runs on the same content
// folder. The library stays owned here, and the returned pointer is good until a call with a
// different ContentDir replaces it. Null means that loading failed.
const CArtLibrary* sharedArt(const SGenContext& context) {
    static std::unique_ptr<CArtLibrary> library;
    static std::string loadedFrom;
    static bool loadedOk = false;
    // The outcome of a load is remembered along with its folder, so after a failure further calls
    // return null at once without trying again.
    if (!library || loadedFrom != context.ContentDir) {
        library = std::make_unique<CArtLibrary>();
        loadedFrom = context.ContentDir;
        loadedOk = library->loadFolder(context.content("art"));
    }
    return loadedOk ? library.get() : nullptr;
}

// Loading the art is already a check of it, so without a preview folder the command ends after the
// count. With one, each frame becomes a PNG named after it; a name such as "Test/wall" lands in a
// subfolder, which writeFile creates.
bool runArt(const SGenContext& context, const std::string& previewFolder) {
    const CArtLibrary* art = sharedArt(context);
    if (!art)
        return false;
    reportInfo(std::to_string(art->names().size()) + " art frames");
    if (previewFolder.empty())
        return true;
    for (const std::string& name : art->names()) {
        std::string png;
        if (!encodePng(art->frame(name)->toImage(), png) || !writeFile(previewFolder + "/" + name + ".png", png))
            return false;
    }
    return true;
}

bool runAtlas(const SGenContext& context) {
    const CArtLibrary* art = sharedArt(context);
    if (!art)
        return false;
    bool ok = true;
    // The call stands before `&& ok` on purpose: the other way round, the first failing list would
    // stop the remaining ones from being processed and from reporting their own errors.
    for (const std::string& listPath : listFiles(context.content("atlases"), ".list"))
        ok = writeCollection(context, *art, listPath) && ok;
    return ok;
}

// content/images.list: "output frame [quality]" a line; an output ending in
// .jpg is a JFIF JPEG of that quality (default 90), "grey" writes a
// grey-with-alpha PNG.
bool runImages(const SGenContext& context) {
    const CArtLibrary* art = sharedArt(context);
    if (!art)
        return false;
    std::string text;
    if (!readFile(context.content("images.list"), text)) {
        reportError("cannot read " + context.content("images.list"));
        return false;
    }
    bool ok = true;
    for (const std::string& raw : split(text, "\n")) {
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> words = split(line, " \t");
        // A line with fewer than two words gets a null frame, just like an unknown frame name, so
        // the one check below covers both. The bad line is reported and the following ones are
        // still handled.
        const CCanvas* frame = words.size() >= 2 ? art->frame(words[1]) : nullptr;
        if (!frame) {
            reportError("images.list: no frame for \"" + line + "\"");
            ok = false;
            continue;
        }
        std::string bytes;
        const SImage image = frame->toImage();
        // The optional third word depends on the output's ending: a quality for .jpg, the word
        // "grey" for everything else, which is encoded as PNG. So "a.jpg Test/wall" is written at
        // quality 90.
        if (endsWith(words[0], ".jpg"))
            encodeJpeg(image, words.size() > 2 ? std::atoi(words[2].c_str()) : 90, bytes);
        else
            encodePng(image, bytes, words.size() > 2 && words[2] == "grey");
        ok = writeFile(context.assets(words[0]), bytes) && ok;
    }
    return ok;
}

} // namespace assetgen
} // namespace qen
