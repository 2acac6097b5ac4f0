/*
 * Turns small descriptions of scenes into the XML texts the game loads, and measures the loading
 * bar against its step table. Each scene builder nests `sceneNode` calls inside one `sceneFile`,
 * so the nesting in the code is the node tree in the text. `writeFirstRunData` gathers the results
 * and puts each under the asset path it belongs to. `cumulativeWidths` works out the bar widths a
 * table should give, and `barWidthsPerStep` reads the real ones from a running scene, so that the
 * two lists can be compared entry by entry. Nothing here keeps state between calls.
 */
#pragma once

// The small scene files of the game's first scenes, with just the nodes the
// scene classes look up, for the tests to write into their data folders.

#include "GameTestSupport.h"

#include "game/scenes/GIntroScene.h"
#include "support/ImageFiles.h"

#include <string>
#include <vector>

namespace qen {
namespace test {

// One `Logo` element of the logos file. `logosXml` copies `image` into an attribute without
// escaping, so it must hold no quote, ampersand or angle bracket.
struct SLogoLine {
    std::string image;
    int time;
    bool skippable;
    bool stretched;
};

// A JPEG of one grey, written by the engine's codec.
inline std::string makeJpegFile(u32 width, u32 height) {
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::R8G8B8, core::size2du(width, height)));
    image->fill(core::color(0xFF808080u));
    core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"image.jpg", 0));
    // A failed encoding ends in an empty string, which a caller can tell from a picture.
    if (!getImageCodecRegistry()->writeImage(image.get(), file.get()))
        return std::string();
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    // Writing leaves the position behind the last byte, so the read has to start from the front
    // again.
    file->seek(0);
    file->read(&bytes[0], static_cast<u32>(bytes.size()));
    return bytes;
}

// The bar's width after each step of a table whose full width is `full`.
inline std::vector<f32> cumulativeWidths(const GIntroScene::SStepTable& table, f32 full) {
    // The weights need not add up to 1, so their sum is taken first. An empty table skips both
    // loops and gives no widths, with no division by zero.
    f32 total = 0.f;
    for (s32 i = 0; i < table.count; ++i)
        total += table.steps[i].weight;
    std::vector<f32> widths;
    f32 done = 0.f;
    for (s32 i = 0; i < table.count; ++i) {
        done += table.steps[i].weight;
        // Weights 1 and 3 with a full width of 600 give 1 / 4 * 600 = 150 and then 4 / 4 * 600 =
        // 600. Both loops add in the same order, so the last step comes out at the full width.
        widths.push_back(done / total * full);
    }
    return widths;
}

// The progress bar's width after each step the loading scene runs.
inline std::vector<f32> barWidthsPerStep(SGameWorld& world, GIntroScene* scene) {
    std::vector<f32> widths;
    // The scene must have a node named "Progress", as `introScene` gives it; the pointer is used
    // unchecked below.
    BaseNode* bar = scene->findChildByName(SNameId("Progress"));
    // Steps count from 1 here because the wait is for the number of steps already behind the
    // scene. The test is "at least", so a tick that runs past a step does not leave the loop
    // waiting for an exact number.
    for (s32 step = 1; step <= scene->getStepCount(); ++step) {
        world.advanceUntil([&] { return scene->getNextStep() >= step; }, 1000);
        widths.push_back(bar->getBounds().x);
    }
    return widths;
}

// An empty list still gives a well-formed file, a `Logos` element without children, which is how
// `writeFirstRunData` has no logos to show.
inline std::string logosXml(const std::vector<SLogoLine>& logos) {
    std::string text = "<?xml version=\"1.0\"?>\n<Logos>\n";
    for (const SLogoLine& logo : logos)
        text += "<Logo Image=\"" + logo.image + "\" Time=\"" + std::to_string(logo.time) + "\" Skippable=\"" +
                (logo.skippable ? "true" : "false") + "\" Stretched=\"" + (logo.stretched ? "true" : "false") +
                "\" BgColor=\"FF102030\"/>\n";
    return text + "</Logos>\n";
}

inline std::string logoLayer(const std::string& name) {
    return sceneNode("BaseNode",
                     name,
                     sceneNode("GRectangleNode", "Bg") + sceneNode("SpriteNode", "Logo"),
                     boundsProperty(1024, 768));
}

inline std::string logosScene() {
    return sceneFile("GLogosScene", "Logos", sceneNode("BaseNode", "Scene", logoLayer("Logo1") + logoLayer("Logo2")));
}

// "Progress" is 600 wide, like its background, so 600 is the full width to hand to
// `cumulativeWidths` for this scene.
inline std::string introScene() {
    return sceneFile("GIntroScene",
                     "Intro",
                     sceneNode("BaseNode",
                               "Scene",
                               sceneNode("SpriteNode", "Bg") +
                                   sceneNode("BaseNode", "ProgressBg", "", boundsProperty(600, 28)) +
                                   sceneNode("BaseNode", "Progress", "", boundsProperty(600, 28))));
}

// Own states that last long enough to be seen as the node's current state.
inline std::string lastingStates(const std::vector<std::string>& names) {
    std::string text = "<States>";
    for (const std::string& name : names)
        text += "<State Name=\"" + name +
                "\"><Animator Type=\"KeyFrame\" Dummy=\"1\"><KeyFrame t=\"0\"/><KeyFrame t=\"100000\"/></Animator>"
                "</State>";
    return text + "</States>";
}

inline std::string button(const std::string& name) {
    return sceneNode("ButtonNode", name, "", boundsProperty(100, 40));
}

inline std::string mainMenuScene() {
    return sceneFile("GMainMenuScene",
                     "MainMenu",
                     sceneNode("BaseNode", "Scene_bubl", sceneNode("TextNode", "WelcomeText")) +
                         sceneNode("BaseNode",
                                   "Buttons",
                                   button("NewGameButton") + button("OptionsButton") + button("ChangePlayerButton") +
                                       button("QuitButton")));
}

inline std::string selectPlayerScene() {
    return sceneFile("GSelectPlayerScene",
                     "SelectPlayer",
                     sceneNode("BaseNode",
                               "Scene",
                               sceneNode("ListNode", "PlayersList", "", boundsProperty(380, 300)) + button("OkButton") +
                                   button("NewPlayerButton") + button("DeletePlayerButton")));
}

inline std::string inputNameScene() {
    return sceneFile("GSelectPlayerInputNameScene",
                     "InputName",
                     sceneNode("BaseNode",
                               "Scene",
                               sceneNode("EditNode", "NameEdit", "", boundsProperty(300, 40)) + button("OkButton") +
                                   button("CancelButton")));
}

// The two templates stand side by side directly under the collection, without the "Scene" node
// that the other files put between.
inline std::string menuTemplates() {
    return sceneFile("TemplateCollectionNode",
                     "Templates",
                     sceneNode("BaseNode", "MessageBox1Button", "", boundsProperty(400, 200)) +
                         sceneNode("BaseNode", "MessageBox2Buttons", "", boundsProperty(400, 200)));
}

// The text starts with the three bytes of the UTF-8 byte order mark. `entries` is taken as ready
// markup, so the caller writes whole `s` elements and escapes their text.
inline std::string dictionary(const std::string& entries) {
    return "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<Dictionary>" + entries + "</Dictionary>\n";
}

// The whole way from the logos to the player scenes, with no logos.
inline void writeFirstRunData(const SDataFolder& data) {
    data.write("assets/scenes/LogosScene.qscn", logosScene());
    data.write("assets/logos/Logos.xml", logosXml({}));
    data.write("assets/scenes/IntroScene.qscn", introScene());
    data.write("assets/scenes/MainMenuScene.qscn", mainMenuScene());
    data.write("assets/scenes/SelectPlayerScene.qscn", selectPlayerScene());
    data.write("assets/scenes/SelectPlayerInputNameScene.qscn", inputNameScene());
    data.write("assets/scenes/TemplateCollection_menu.qscn", menuTemplates());
    // Strings live in the language's own tree, `assets_en`, not in `assets`. `writeLevelData`
    // writes this same path again after calling this function, so an entry added here has to be
    // added there too.
    data.write("assets_en/strings/Dictionary.xml",
               dictionary("<s n=\"PlayerName\">Wren</s><s n=\"TitleName\">Kettlemere</s>"
                          "<s n=\"MainMenu_WelcomeTxt\">Hello, #P!</s>"));
}

} // namespace test
} // namespace qen
