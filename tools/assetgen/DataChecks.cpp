/*
 * Gathers the generated data under the output folder into in-memory indexes and tests them against
 * each other, so that a dangling reference or a value the engine would misread shows up as a fault
 * line instead of in the game. Control enters at checkData, which builds one CDataChecker and runs
 * it once. The checker first lists and parses the files, next pools the names they define (frames,
 * templates, cues, dictionary keys), and only then walks scenes, sounds, fonts and tutorials,
 * looking their references up in those pools. The order matters, because a pool filled late would
 * turn good references into faults. Problems are appended to the caller's list and do not stop the
 * run.
 */
#include "tools/assetgen/DataChecks.h"

#include "game/objectives/GTutorialAction.h"
#include "tools/assetgen/FontFaces.h"
#include "tools/assetgen/XmlDom.h"

#include <cstdlib>
#include <map>
#include <set>

namespace qen {
namespace assetgen {

namespace {

// The assets_en folder is mounted first and shadows assets.
const char* const DataRoots[] = {"assets_en", "assets"};

// Containers whose readers have not been checked with a self-closed form:
// they keep their end tags.
const std::set<std::string> NeedEndTag = {
    "Tutorial", "Hint", "Arrows", "Actions", "Objectives", "Stage", "ObjectivesGroup", "ParticleEmitter"};
// The Type values accepted on Animator, StartAnimator and EndAnimator elements; a missing Type
// reads as an empty string and is therefore reported too.
const std::set<std::string> AnimatorTypes = {"KeyFrame", "SetProps", "SetStates"};
// A scene in transition takes no input, so these stay short and finite.
constexpr long MaxTransitionMs = 300;
// Written relative to a data root, as the keys of Files and Documents are, so it can be looked up
// in them directly whichever root supplied the file.
const char* const DictionaryPath = "strings/Dictionary.xml";
// Fonts that carry dictionary texts; the number and caption fonts do not.
const char* const TextFonts[] = {"fonts/Title.qfnt", "fonts/Button.qfnt", "fonts/Text.qfnt", "fonts/Small.qfnt"};
// What the start-up reads before the main menu is usable.
const char* const StartupFiles[] = {
    "scenes/CursorFullScreen.png",
    "scenes/CursorWindow.png",
    "levels/common/GlobalConfig.xml",
    "logos/Logos.xml",
    "logos/DemoLogo.png",
    "logos/ToolsLogo.png",
    "scenes/LogosScene.qscn",
    "strings/Dictionary.xml",
    "scenes/IntroScene.qscn",
    "scenes/Loading/Load_BG.jpg",
    "scenes/Loading/Load_BG0.jpg",
    "scenes/Loading/Load_BG1.jpg",
    "scenes/Loading/BarBg.png",
    "scenes/Loading/BarFill.png",
    "fonts/Text.qfnt",
    "sounds/SoundPack.xml",
    "atlases/Common.xml",
    "atlases/MainMenu.xml",
    "atlases/MainMenuFons.xml",
    "scenes/ParticleCollection.xml",
    "scenes/TemplateCollection_menu.qscn",
    "scenes/MainMenuScene.qscn",
    "sounds/music/MenuMusic.ogg",
    "sounds/music/MainMenuAmbient.ogg",
    "scenes/SelectPlayerScene.qscn",
    "scenes/SelectPlayerInputNameScene.qscn",
    "fonts/Title.qfnt",
    "fonts/Button.qfnt",
    "fonts/Small.qfnt",
    "fonts/Number.qfnt",
    "fonts/Caption.qfnt",
};

// The atlases each scene may take its frames from: those its loading scene
// holds in its context, plus those the file uses itself. A frame of another
// collection is dropped when unused content is freed, and a sprite without a
// frame is never hit. A file missing here is not checked for its context.
const std::map<std::string, std::set<std::string>> AtlasContexts = {
    {"scenes/LogosScene.qscn", {}},
    {"scenes/IntroScene.qscn", {}}, // whole images only: it loads before any atlas
    {"scenes/MainMenuScene.qscn", {"Common", "MainMenu", "MainMenuFons"}},
    {"scenes/SelectPlayerScene.qscn", {"Common", "MainMenu", "MainMenuFons"}},
    {"scenes/SelectPlayerInputNameScene.qscn", {"Common", "MainMenu", "MainMenuFons"}},
    {"scenes/TemplateCollection_menu.qscn", {"Common", "MainMenu", "MainMenuFons"}},
    {"scenes/ParticleCollection.xml", {"Common", "MainMenu", "MainMenuFons"}},
    {"scenes/OptionsScene.qscn", {"Common"}},
    {"scenes/QuitConfirmationScene.qscn", {"Common"}},
    {"scenes/CreditsScene.qscn", {"Common"}},
    {"scenes/SelectModeScene.qscn", {"Common"}},
    {"scenes/VideoScene.qscn", {"Common"}},
    {"scenes/MapNewScene.qscn", {"Common", "MapMenu", "MapMenuSelectors", "Characters"}},
    {"scenes/TemplateCollection_map.qscn", {"Common", "MapMenu", "MapMenuSelectors", "Characters"}},
    {"scenes/InGameMenuScene.qscn", {"Common", "Buildings", "Env1", "Workers", "GameMenu", "Characters"}},
    {"scenes/LevelCompletedScene.qscn", {"Common", "Buildings", "Env1", "Workers", "GameMenu", "Characters"}},
    {"scenes/GamePlayScene.qscn", {"Common", "Buildings", "Env1", "Workers", "GameMenu", "Characters"}},
    {"scenes/TemplateCollection.qscn", {"Common", "Buildings", "Env1", "Workers", "GameMenu", "Characters"}},
    {"levels/common/TemplateCollection.qscn", {"Common", "Buildings", "Env1", "Workers", "GameMenu", "Characters"}},
};

// Decides by extension alone which files are parsed. Scenes and fonts are XML under their own
// extensions, so they get the same well-formedness and byte-order-mark checks as .xml files.
bool isXmlFile(const std::string& path) {
    return endsWith(path, ".xml") || endsWith(path, ".qscn") || endsWith(path, ".qfnt");
}

// The states held to the transition rules: the five fixed names, plus names that begin with Nav
// and end with Slide. checkSceneTree limits their length and how deep in the scene they may sit.
bool isTransition(const std::string& state) {
    return state == "NavTo" || state == "NavFrom" || state == "NavBackTo" || state == "NavBackFrom" ||
           state == "NavToFirst" || (startsWith(state, "Nav") && endsWith(state, "Slide"));
}

// The folder of `file` joined with `relative`, ".." resolved.
std::string resolvePath(const std::string& file, const std::string& relative) {
    // The last part is the file's own name, so it is dropped to leave the folder. For
    // "scenes/MainMenuScene.qscn" that leaves "scenes", and a relative "../atlases/Common.xml"
    // then gives "atlases/Common.xml".
    std::vector<std::string> parts = split(file, "/");
    if (!parts.empty())
        parts.pop_back();
    // Both slash directions separate pieces, so a path written with backslashes ends up as the
    // same key as one written with forward slashes.
    for (const std::string& piece : split(relative, "/\\")) {
        if (piece == "..") {
            // A ".." with no folder left to remove is ignored, so the result cannot climb above
            // the data root.
            if (!parts.empty())
                parts.pop_back();
        } else if (piece != ".") {
            parts.push_back(piece);
        }
    }
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i)
        path += (i ? "/" : "") + parts[i];
    return path;
}

// The %KEY% references of a text ("%%" is a literal percent sign).
std::vector<std::string> dictionaryKeys(const std::string& text) {
    std::vector<std::string> keys;
    // Percent signs are taken in pairs from the left. In "%A% %B%" the first pair, at 0 and 2,
    // gives A; the search goes on at 3 and the next pair gives B. A literal percent has to be
    // doubled, because a lone one would pair with the opening sign of the next key.
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        const size_t end = text.find('%', at + 1);
        if (end == std::string::npos)
            break;
        // Two adjacent signs enclose nothing and yield no key; an empty key would otherwise be
        // looked up in the dictionary and reported.
        if (end > at + 1)
            keys.push_back(text.substr(at + 1, end - at - 1));
        // Continues behind the closing sign, so that it is not taken for the opening sign of
        // another key.
        at = end;
    }
    return keys;
}

// Holds everything known about the data during one pass. The members are filled by readEverything,
// collectReferences and collectUses, and the check methods rely on them being complete, so a new
// check belongs after those calls in run.
class CDataChecker {
public:
    // Keeps references to both arguments and copies neither, so the context and the fault list
    // must outlive the checker.
    CDataChecker(const SGenContext& context, std::vector<std::string>& faults) : Context(context), Faults(faults) {}

    // Runs the phases in their required order. The element checks need only the parsed documents,
    // while the later ones also need the name pools.
    void run() {
        readEverything();
        for (const auto& entry : Documents)
            checkElementTree(entry.first, entry.second.Root);
        // Has to finish over all documents before the first scene is checked, since a scene may
        // name a template, frame or cue defined in a file that sorts after it.
        collectReferences();
        for (const auto& entry : Documents) {
            const SXmlElement& root = entry.second.Root;
            if (endsWith(entry.first, ".qscn") || endsWith(entry.first, "ParticleCollection.xml")) {
                // Collects the atlases used anywhere in the file before its values are checked, so
                // a frame may stand earlier in the file than the element that brings in its atlas.
                collectUses(entry.first, root);
                // The last argument marks a template collection, whose nodes are exempt from the
                // depth rule for transitions.
                checkSceneTree(entry.first, root, 0, root.attributeOr("Type", "") == "TemplateCollectionNode");
            }
        }
        checkLogos();
        checkGlobalConfig();
        checkSoundPacks();
        checkFonts();
        checkSounds();
        checkTutorials();
        for (const char* path : StartupFiles)
            if (!Files.count(path))
                fault(path, 0, "missing: the start-up reads it");
    }

private:
    // Builds "file:line: what", for example "logos/Logos.xml:4: no logo image x.png". A line of 0
    // leaves the number out and is passed for faults that concern a whole file.
    void fault(const std::string& file, int line, const std::string& what) {
        Faults.push_back(file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
    }

    // Fills Files, Roots and Documents, which the other methods depend on. Paths are stored
    // without the root folder, in the form the engine's references resolve to.
    void readEverything() {
        for (const char* root : DataRoots) {
            const std::string folder = Context.OutDir + "/" + root;
            for (const std::string& full : listFiles(folder, "", true)) {
                // Cuts off the folder and the slash after it, so "<folder>/fonts/Text.qfnt"
                // becomes "fonts/Text.qfnt".
                const std::string path = full.substr(folder.size() + 1);
                // The roots are visited in mount order, so the first insertion wins and the later
                // copy is neither parsed nor checked. Reordering DataRoots would change which copy
                // is examined.
                if (!Files.insert(path).second)
                    continue; // shadowed by assets_en
                // Remembers the root that supplied the file, because pngSize and checkSounds have
                // to rebuild the full path from the relative one.
                Roots[path] = root;
                if (!isXmlFile(path))
                    continue;
                std::string bytes, error;
                readFile(full, bytes);
                SXmlDocument document;
                // A malformed file stays in Files but gets no entry in Documents. References to it
                // still resolve, while the checks of its content pass it by, so the parse error is
                // not followed by a string of secondary faults.
                if (!parseXml(bytes, document, error)) {
                    fault(path, 0, "not well-formed XML: " + error);
                    continue;
                }
                if (!document.HadBom)
                    fault(path, 0, "no UTF-8 byte-order mark: the engine reads the file as 8-bit text");
                for (const auto& entity : document.UnknownEntities)
                    fault(path, entity.first, "the entity " + entity.second + " is not decoded by the engine");
                // The document is moved in, so its mark and unknown entities have to be examined
                // before this line.
                Documents[path] = std::move(document);
            }
        }
    }

    // Self-closing, booleans and animator types, in every XML file.
    void checkElementTree(const std::string& path, const SXmlElement& element) {
        // Recurses over the whole document with tests that look at one element at a time. They
        // need no name pool, which is why this walk can run before collectReferences.
        if (element.SelfClosed && NeedEndTag.count(element.Name))
            fault(path, element.Line, "<" + element.Name + "/> is self-closed; its reader needs an end tag");
        if (element.SelfClosed && element.Name == "s" && path == DictionaryPath)
            fault(path,
                  element.Line,
                  "<s n=\"" + element.attributeOr("n", "") + "\"/> makes no entry; an empty text is <s n=\"K\"></s>");
        if (element.SelfClosed && element.Name == "SoundCue")
            fault(
                path, element.Line, "the cue " + element.attributeOr("Name", "") + " is self-closed: it has no sound");
        if (element.Name == "bool") {
            const std::string value = element.attributeOr("Value", "");
            if (value != "true" && value != "false")
                fault(path,
                      element.Line,
                      "boolean " + element.attributeOr("Name", "") + " is \"" + value +
                          "\"; only true and false are read");
        }
        // These attributes are tested on every element, whatever its name. An absent attribute is
        // accepted; a present one must be exactly true or false in lower case, so "True" and "1"
        // are faults.
        for (const char* attribute : {"Loop", "TrackPlayStates", "Skippable", "Stretched"}) {
            const std::string* value = element.attribute(attribute);
            if (value && *value != "true" && *value != "false")
                fault(path, element.Line, std::string(attribute) + "=\"" + *value + "\"; only true and false are read");
        }
        if ((element.Name == "Animator" || element.Name == "StartAnimator" || element.Name == "EndAnimator") &&
            !AnimatorTypes.count(element.attributeOr("Type", "")))
            fault(path, element.Line, "unknown animator type \"" + element.attributeOr("Type", "") + "\"");
        for (const SXmlElement& child : element.Children)
            checkElementTree(path, child);
    }

    // Sorts documents by their root element rather than their path and adds what they define to
    // shared pools. Being sets, the pools merge equal names from different files, and a lookup
    // tells only that a name exists somewhere.
    void collectReferences() {
        for (const auto& entry : Documents) {
            const std::string& path = entry.first;
            const SXmlElement& root = entry.second.Root;
            if (root.Name == "AtlasTextureCollection")
                collectAtlas(path, root);
            else if (root.Name == "SoundPack")
                for (const SXmlElement& cue : root.Children)
                    Cues.insert(cue.attributeOr("Name", ""));
            else if (root.Name == "SceneNode" && root.attributeOr("Type", "") == "TemplateCollectionNode")
                for (const SXmlElement& child : root.Children)
                    if (child.Name == "SceneNode")
                        Templates.insert(nameOf(child));
        }
        // Without a parsed dictionary, Keys and DictionaryCharacters stay empty.
        // checkReferencedKeys then skips its lookups, and the glyph test has nothing to compare.
        const auto dictionary = Documents.find(DictionaryPath);
        if (dictionary == Documents.end())
            return;
        for (const SXmlElement& entry : dictionary->second.Root.Children) {
            if (entry.Name != "s")
                continue;
            const std::string key = entry.attributeOr("n", "");
            // A self-closed entry makes no key in the engine, so it is left out here as well and
            // texts that refer to it are reported.
            if (!entry.SelfClosed)
                Keys.insert(key);
            // Collects each character the fonts must be able to draw. Codes below 32, such as line
            // breaks and tabs, are control characters that need no glyph.
            for (uint32_t c : decodeUtf8(entry.Text))
                if (c >= 32)
                    DictionaryCharacters.insert(c);
        }
    }

    // Reads the children in order, because a frame belongs to the page element before it; the page
    // state is carried from one element to the next. Only frames that pass go into Frames, so a
    // scene that uses a rejected frame is normally reported too.
    void collectAtlas(const std::string& path, const SXmlElement& root) {
        bool pageSeen = false;
        int pageWidth = 0, pageHeight = 0;
        for (const SXmlElement& element : root.Children) {
            if (element.Name == "a") {
                const std::string page = resolvePath(path, element.attributeOr("f", ""));
                pageSeen = Files.count(page) > 0;
                if (!pageSeen)
                    fault(path, element.Line, "the page " + page + " is missing");
                else
                    pngSize(page, pageWidth, pageHeight);
            } else if (element.Name == "t") {
                const std::string name = element.attributeOr("n", "");
                // The four numbers are left, top, right and bottom edges, not a position and a
                // size. On a page 256 wide, the edges 200, 0, 300, 50 fail because 300 lies beyond
                // 256, while a right edge of exactly 256 passes.
                std::vector<double> rect;
                if (!pageSeen)
                    fault(path, element.Line, "the frame " + name + " has no page before it");
                else if (!parseNumbers(element.attributeOr("r", ""), rect) || rect.size() != 4 || rect[0] < 0 ||
                         rect[1] < 0 || rect[2] > pageWidth || rect[3] > pageHeight || rect[2] < rect[0] ||
                         rect[3] < rect[1])
                    fault(path, element.Line, "the frame " + name + " leaves its page");
                else
                    Frames.insert(name);
            }
        }
    }

    // Takes the size from the fixed start of a PNG without decoding the picture. The path must be
    // one in Files, so that Roots holds its folder. On failure the outputs are left as they were.
    bool pngSize(const std::string& path, int& width, int& height) {
        std::string bytes;
        if (!readFile(Context.OutDir + "/" + Roots[path] + "/" + path, bytes) || bytes.size() < 24 ||
            bytes.compare(1, 3, "PNG") != 0)
            return false;
        // PNG stores numbers with the highest byte first, so the bytes 0, 0, 1, 64 give 1 * 256 +
        // 64 = 320. The casts to uint8_t keep bytes of 128 and more from turning negative.
        auto big32 = [&](size_t at) {
            return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 |
                   int(uint8_t(bytes[at + 2])) << 8 | int(uint8_t(bytes[at + 3]));
        };
        // The 8-byte signature is followed by the header chunk's length and type, 4 bytes each,
        // which puts the width at 16 and the height at 20. Both end within the 24 bytes required
        // above.
        width = big32(16);
        height = big32(20);
        return true;
    }

    // A node's name is not an attribute of the node but a value element called Name under its
    // Properties. A node without one gives an empty string.
    static std::string nameOf(const SXmlElement& node) {
        if (const SXmlElement* properties = node.child("Properties"))
            for (const SXmlElement& value : properties->Children)
                if (value.attributeOr("Name", "") == "Name")
                    return value.attributeOr("Value", "");
        return std::string();
    }

    // Reports each key of the text that the dictionary does not define. When the dictionary itself
    // is missing or malformed, that is reported once elsewhere, and repeating it for every text
    // would bury the cause.
    void checkReferencedKeys(const std::string& path, int line, const std::string& text) {
        if (!Documents.count(DictionaryPath))
            return;
        for (const std::string& key : dictionaryKeys(text))
            if (!Keys.count(key))
                fault(path, line, "the dictionary has no key " + key);
    }

    // A property value of a scene, a state or an emitter.
    void checkValue(const std::string& path, const SXmlElement& value) {
        // The element's tag gives the value's type and its Name attribute the property, so the
        // branches test one or both. Empty references count as not set and are accepted.
        const std::string name = value.attributeOr("Name", "");
        const std::string text = value.attributeOr("Value", "");
        if (value.Name == "atlasTexture" && !text.empty()) {
            // Frame names and file paths share one form, so the resolved target may be either a
            // frame in an atlas or a whole image on disk. Only a frame depends on the scene's
            // atlas context.
            const std::string target = resolvePath(path, text);
            if (!Frames.count(target) && !Files.count(target))
                fault(path, value.Line, name + ": no frame or image " + target);
            else if (Frames.count(target))
                checkContext(path, value.Line, target);
        } else if ((value.Name == "font" || value.Name == "filePath") && !text.empty()) {
            if (!Files.count(resolvePath(path, text)))
                fault(path, value.Line, name + ": no file " + resolvePath(path, text));
        } else if (value.Name == "string" && name == "TemplateName" && !text.empty()) {
            if (!Templates.count(text))
                fault(path, value.Line, "no template " + text + " in any template collection");
        } else if (value.Name == "string" && name == "SoundCueName" && !text.empty()) {
            if (!Cues.count(text))
                fault(path, value.Line, "no sound cue " + text);
        } else if (value.Name == "stringw" || value.Name == "string") {
            // Reached by strings that are not a template or cue name; these may carry dictionary
            // references in their text.
            checkReferencedKeys(path, value.Line, text);
        } else if (value.Name == "vector2d" && endsWith(name, "Range")) {
            // A range is a lower and an upper bound, so 5 and 2 is reversed while 3 and 3 is
            // allowed. PPSRange must in addition not start below 0; other ranges may.
            std::vector<double> range;
            if (parseNumbers(text, range) && range.size() == 2 &&
                (range[0] > range[1] || (name == "PPSRange" && range[0] < 0)))
                fault(path, value.Line, name + " " + text + " is reversed or negative");
        }
    }

    // The collection is the second part of the frame's path, so "atlases/Common/x.png" belongs to
    // Common. Frames with fewer than three parts name no collection and are passed over, as are
    // files without an entry in AtlasContexts.
    void checkContext(const std::string& path, int line, const std::string& frame) {
        const auto context = AtlasContexts.find(path);
        const std::vector<std::string> parts = split(frame, "/");
        if (context == AtlasContexts.end() || parts.size() < 3)
            return;
        const std::string& collection = parts[1];
        // Either source is enough: the context that the loading scene holds, or an atlas this file
        // uses itself, as gathered by collectUses.
        if (context->second.count(collection) || UsedAtlases[path].count(collection))
            return;
        fault(path,
              line,
              "the frame " + frame + " is of the atlas " + collection +
                  ", which this scene's context does not hold and the file does not use");
    }

    // Notes collections by bare name, to match the folder part of a frame's path: in a scene file,
    // "../atlases/MapMenu.xml" is stored as MapMenu. Only elements with a Value attribute are
    // uses.
    void collectUses(const std::string& path, const SXmlElement& element) {
        if (element.Name == "AtlasTextureCollection" && element.attribute("Value"))
            UsedAtlases[path].insert(
                stripSuffix(baseName(resolvePath(path, element.attributeOr("Value", ""))), ".xml"));
        for (const SXmlElement& child : element.Children)
            collectUses(path, child);
    }

    // How long a state lasts in ms; -1 when it never ends by itself.
    long stateLength(const std::string& path, const SXmlElement& state) {
        // The animators of a state run side by side and the key frames of one animator run in
        // sequence, so times are added within an animator and the longest sum wins. Animators of
        // 100 + 150 ms and 200 ms give 250. A state without animators lasts 0.
        long longest = 0;
        for (const SXmlElement& animator : state.Children) {
            if (animator.Name != "Animator")
                continue;
            const std::string type = animator.attributeOr("Type", "");
            if (type == "SetProps" || type == "SetStates") {
                fault(path,
                      animator.Line,
                      "a " + type + " animator in the Animator list of " + state.attributeOr("Name", "") +
                          " never reports an end; it belongs in StartAnimator or EndAnimator");
                // Counts the state as endless, so a transition or Press state holding such an
                // animator gets the length fault as well.
                return -1;
            }
            long total = 0;
            for (const SXmlElement& frame : animator.Children) {
                if (frame.Name != "KeyFrame")
                    continue;
                // One key frame with this attribute makes the whole state endless, whatever the
                // other animators add up to.
                if (frame.attribute("g"))
                    return -1;
                total += std::atol(frame.attributeOr("t", "0").c_str());
            }
            longest = std::max(longest, total);
        }
        return longest;
    }

    // `depth` counts the scene nodes from the file's root (0) to the one the
    // element belongs to.
    void checkSceneTree(const std::string& path, const SXmlElement& element, int depth, bool templates) {
        // Checks one element, then its children, passing down the depth. These three elements hold
        // property values directly, the two animator lists because they set properties at the
        // start and end of a state.
        if (element.Name == "Properties" || element.Name == "StartAnimator" || element.Name == "EndAnimator")
            for (const SXmlElement& value : element.Children)
                checkValue(path, value);
        if (element.Name == "AtlasTextureCollection" && element.attribute("Value") &&
            !Files.count(resolvePath(path, element.attributeOr("Value", ""))))
            fault(path,
                  element.Line,
                  "the used atlas " + resolvePath(path, element.attributeOr("Value", "")) + " is missing");
        if (element.Name == "SceneNode" && element.attribute("File") &&
            !Files.count(resolvePath(path, element.attributeOr("File", ""))))
            fault(path,
                  element.Line,
                  "the scene file " + resolvePath(path, element.attributeOr("File", "")) + " is missing");
        if (element.Name == "State") {
            const std::string name = element.attributeOr("Name", "");
            const long length = stateLength(path, element);
            // The length limit covers Press as well as the transitions; other states may be longer
            // or endless. With the limit at 300 ms, 300 passes and 301 fails.
            if ((isTransition(name) || name == "Press") && (length < 0 || length > MaxTransitionMs))
                fault(path,
                      element.Line,
                      "the state " + name + " must end within " + std::to_string(MaxTransitionMs) + " ms (" +
                          (length < 0 ? "never ends" : std::to_string(length) + " ms") + ")");
            // The scene manager plays transitions on a scene's direct
            // children only; deeper, they never play.
            if (isTransition(name) && depth > 1 && !templates)
                fault(path,
                      element.Line,
                      "the transition " + name +
                          " is on a node below the scene's direct children, where it never plays");
        }
        // Only a nested SceneNode raises the depth; a States or Properties element keeps that of
        // its node. The root is 0 and its direct child nodes are 1, so transitions are reported
        // from 2 on.
        for (const SXmlElement& child : element.Children)
            checkSceneTree(path, child, child.Name == "SceneNode" ? depth + 1 : depth, templates);
    }

    // Every tutorial file: its hints, their action kinds and their texts.
    void checkTutorials() {
        // Tutorials are recognised by their root element, so the check does not depend on where
        // the files are stored.
        for (const auto& entry : Documents) {
            const SXmlElement& root = entry.second.Root;
            if (root.Name != "Tutorial")
                continue;
            if (!root.child("Hint"))
                fault(entry.first, root.Line, "a tutorial without a Hint finishes at once");
            for (const SXmlElement& hint : root.Children)
                if (hint.Name == "Hint")
                    checkTutorialActions(entry.first, hint);
            checkKeysBelow(entry.first, root);
        }
    }

    void checkTutorialActions(const std::string& path, const SXmlElement& hint) {
        const SXmlElement* actions = hint.child("Actions");
        if (!actions)
            return;
        for (const SXmlElement& action : actions->Children) {
            if (action.Name != "Action")
                continue;
            const std::string type = action.attributeOr("Type", "");
            // Asks the game's own factory instead of keeping a list of types here, so a kind added
            // to the game is accepted at once. The action is made only for this test, and its
            // reference is given back below.
            GTutorialAction* made = createTutorialAction(core::stringw(type.c_str()));
            if (!made)
                fault(path, action.Line, "no tutorial action of the type \"" + type + "\"");
            else
                made->releaseRef();
        }
    }

    void checkLogos() {
        const auto found = Documents.find("logos/Logos.xml");
        if (found == Documents.end())
            return;
        for (const SXmlElement& logo : found->second.Root.Children) {
            // Unlike scene references, the image path is compared as it stands: it is relative to
            // the data root, not to the logos folder.
            const std::string image = logo.attributeOr("Image", "");
            if (logo.Name == "Logo" && !Files.count(image))
                fault("logos/Logos.xml", logo.Line, "no logo image " + image);
        }
    }

    void checkGlobalConfig() {
        const char* const path = "levels/common/GlobalConfig.xml";
        const auto found = Documents.find(path);
        if (found == Documents.end())
            return;
        for (const SXmlElement& element : found->second.Root.Children) {
            // A missing Value counts as 1, which passes both lower limits, but it is still
            // compared with the number of level folders.
            const double value = element.numberOr("Value", 1);
            if (element.Name == "DistanceImpendingPointPath" && value <= 0)
                fault(path, element.Line, "DistanceImpendingPointPath must be above 0");
            if (element.Name == "MaxLevelIndex" && value < 0)
                fault(path, element.Line, "MaxLevelIndex must not be negative");
            // Checked once level folders ship: one folder for every index.
            const int levels = levelFolderCount();
            // Level indexes start at 0, so 10 level folders call for 9. With no level folder
            // present the comparison is skipped.
            if (element.Name == "MaxLevelIndex" && levels > 0 && value != levels - 1)
                fault(path,
                      element.Line,
                      "MaxLevelIndex must be " + std::to_string(levels - 1) + ", one less than the " +
                          std::to_string(levels) + " level folders");
        }
        checkKeysBelow(path, found->second.Root);
    }

    // Counts distinct folders holding a configuration, such as
    // "levels/level3/LevelConfiguration.xml". The prefix test keeps "levels/common" out.
    int levelFolderCount() const {
        std::set<std::string> folders;
        for (const std::string& path : Files) {
            const std::vector<std::string> parts = split(path, "/");
            // A folder is a level once its configuration ships: its
            // tutorials may come before it.
            if (parts.size() == 3 && parts[0] == "levels" && startsWith(parts[1], "level") &&
                parts[2] == "LevelConfiguration.xml")
                folders.insert(parts[1]);
        }
        return static_cast<int>(folders.size());
    }

    // Looks for dictionary references in every attribute value below the element, for files whose
    // texts are not typed property values as in scenes.
    void checkKeysBelow(const std::string& path, const SXmlElement& element) {
        for (const auto& attribute : element.Attributes)
            checkReferencedKeys(path, element.Line, attribute.second);
        for (const SXmlElement& child : element.Children)
            checkKeysBelow(path, child);
    }

    void checkSoundPacks() {
        for (const auto& entry : Documents) {
            if (entry.second.Root.Name != "SoundPack")
                continue;
            for (const SXmlElement& cue : entry.second.Root.Children) {
                // A cue without a GroupID is accepted as group 0, but one that is present and
                // empty is a fault. Signs and spaces are rejected along with letters.
                const std::string group = cue.attributeOr("GroupID", "0");
                if (group.empty() || group.find_first_not_of("0123456789") != std::string::npos)
                    fault(
                        entry.first, cue.Line, "GroupID \"" + group + "\" is not decimal digits: the cue stays silent");
                for (const SXmlElement& sound : cue.Children) {
                    // Sound files are named relative to the folder of the pack that lists them,
                    // not to the data root.
                    const std::string file = resolvePath(entry.first, sound.attributeOr("Filename", ""));
                    if (!Files.count(file))
                        fault(entry.first, sound.Line, "no sound file " + file);
                }
            }
        }
    }

    // Tests every document with a Font root, but holds only the fonts in TextFonts to the
    // dictionary's characters, so number and caption fonts may carry a small set of glyphs.
    void checkFonts() {
        for (const auto& entry : Documents) {
            const SXmlElement& root = entry.second.Root;
            if (root.Name != "Font")
                continue;
            if (root.attributeOr("Type", "") != "Bitmap")
                fault(entry.first, root.Line, "a font without Type=\"Bitmap\" gives no font");
            std::set<uint32_t> glyphs;
            for (const SXmlElement& element : root.Children) {
                if (element.Name == "c") {
                    const std::vector<uint32_t> c = decodeUtf8(element.attributeOr("c", ""));
                    if (!c.empty())
                        glyphs.insert(c[0]);
                } else if (element.Name == "Texture") {
                    const std::string page = resolvePath(entry.first, element.attributeOr("Filename", ""));
                    if (!Files.count(page))
                        fault(entry.first, element.Line, "the page " + page + " is missing");
                }
            }
            if (!glyphs.count(' '))
                fault(entry.first, root.Line, "no space glyph (the default glyph)");
            for (const char* textFont : TextFonts) {
                if (entry.first != textFont)
                    continue;
                // A character the dictionary uses many times is reported once per font, because
                // the characters are kept in a set.
                for (uint32_t c : DictionaryCharacters)
                    if (!glyphs.count(c))
                        fault(entry.first,
                              0,
                              "no glyph for \"" + encodeUtf8(c) + "\" (U+" + std::to_string(c) +
                                  "), which the dictionary uses");
            }
        }
    }

    // Judges sounds by their headers without decoding them, and covers every .wav and .ogg file in
    // the data, whether or not a cue names it.
    void checkSounds() {
        for (const std::string& path : Files) {
            if (!endsWith(path, ".wav") && !endsWith(path, ".ogg"))
                continue;
            std::string bytes;
            readFile(Context.OutDir + "/" + Roots[path] + "/" + path, bytes);
            if (endsWith(path, ".ogg")) {
                // An Ogg file can carry other codecs too, so the container mark alone is not
                // enough. A Vorbis stream also contains its identification header, a byte 1
                // followed by "vorbis".
                if (bytes.compare(0, 4, "OggS") != 0 || bytes.find("\x01vorbis") == std::string::npos)
                    fault(path, 0, "not an Ogg Vorbis stream");
                continue;
            }
            // The length test has to come first: comparing from offset 8 throws on a shorter
            // string, and the fields read below reach up to byte 35.
            if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
                fault(path, 0, "not a WAV file");
                continue;
            }
            // WAV fields store the low byte first, so the bytes 16 and 0 mean 16 bits. The offsets
            // hold for a file whose format chunk directly follows the 12-byte RIFF header; format
            // 1 is uncompressed PCM.
            const int format = uint8_t(bytes[20]) | uint8_t(bytes[21]) << 8;
            const int channels = uint8_t(bytes[22]) | uint8_t(bytes[23]) << 8;
            const int bits = uint8_t(bytes[34]) | uint8_t(bytes[35]) << 8;
            if (format != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16))
                fault(path, 0, "the engine plays 1-2 channel 8/16-bit PCM");
        }
    }

    const SGenContext& Context;
    std::vector<std::string>& Faults;
    // Paths relative to a data root, for files of every kind, including XML that did not parse.
    // Existence checks use this set and not Documents.
    std::set<std::string> Files;
    // The data root that supplied each path in Files.
    std::map<std::string, std::string> Roots;
    // The parsed XML files by relative path. The map is sorted, so documents are visited, and
    // their faults listed, in the same order on each run.
    std::map<std::string, SXmlDocument> Documents;
    // Names defined anywhere in the data, filled by collectReferences and collectAtlas before any
    // reference is looked up.
    std::set<std::string> Frames, Templates, Cues, Keys;
    // For each scene or particle file, the collections it uses itself; these add to the file's
    // entry in AtlasContexts.
    std::map<std::string, std::set<std::string>> UsedAtlases;
    std::set<uint32_t> DictionaryCharacters;
};

} // namespace

// Adds to the list without clearing it, so faults from other checks are kept. A fresh checker for
// each call means that no index survives from an earlier run.
void checkData(const SGenContext& context, std::vector<std::string>& faults) {
    CDataChecker checker(context, faults);
    checker.run();
}

} // namespace assetgen
} // namespace qen
