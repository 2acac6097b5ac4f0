/*
 * Tests the checks on generated game data by breaking good data and looking for the fault that
 * should be named. The data is generated once for the whole suite, and a test that changes output
 * files works on a copy. Most breakages are rows of a table: a text to find in one file, its
 * replacement and a part of the expected fault line. Other tests cut the video clip short, change
 * the story it is held to, or add level folders.
 */
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/DataChecks.h"
#include "tools/assetgen/EngineChecks.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

namespace fs = std::filesystem;

// The whole phase-1 data, generated once from the project's content into a
// scratch folder; each case copies it and breaks one thing.
class AssetgenValidate : public ::testing::Test {
protected:
    // Runs once before the first test, as generating everything for each case would be repeated
    // work. The results are static and shared, so a test must not write into Good's output folder.
    static void SetUpTestSuite() {
        Root = (fs::temp_directory_path() / ("qen-assetgen-validate-" + std::to_string(getpid()))).string();
        {
            std::error_code ignored;
            fs::remove_all(Root, ignored);
        }
        Good.ContentDir = std::string(QEN_TEST_DATA_DIR) + "/../../content";
        Good.OutDir = Root + "/good";
        // The outcome is stored, not asserted, and each test asserts it first. When one step fails
        // the later ones are skipped, and no test runs on half-made data.
        Generated = runCopy(Good) && runImages(Good) && runAtlas(Good) && runFonts(Good) && runAudio(Good) &&
                    runVoices(Good) && runScenes(Good) && runLevel(Good) && runVideo(Good);
    }
    static void TearDownTestSuite() {
        {
            std::error_code ignored;
            fs::remove_all(Root, ignored);
        }
    }

    // Both checkers append to the same list, the data checks first, so a case need not know which
    // of them finds its fault.
    static std::vector<std::string> faultsOf(const SGenContext& context) {
        std::vector<std::string> faults;
        checkData(context, faults);
        checkWithEngine(context, faults);
        return faults;
    }

    // One of the fault lines holds the expected text.
    static void expectFaultNamed(const std::vector<std::string>& faults, const std::string& expected) {
        // Collects the whole list, so that a failed expectation shows what was reported instead.
        std::string list;
        bool named = false;
        for (const std::string& fault : faults) {
            list += fault + "\n";
            // A part of a line is enough, and other faults are allowed, since one breakage may
            // well cause several.
            named = named || fault.find(expected) != std::string::npos;
        }
        EXPECT_TRUE(named) << "expected \"" << expected << "\" in:\n" << list;
    }

    static std::string Root;
    // Tests copy this context and point the copy at another folder; the files themselves are
    // copied separately.
    static SGenContext Good;
    static bool Generated;
};

std::string AssetgenValidate::Root;
SGenContext AssetgenValidate::Good;
bool AssetgenValidate::Generated = false;

// The counterpart of the broken cases: if the checks complained about good data, finding a fault
// elsewhere would prove little.
TEST_F(AssetgenValidate, TheShippedDataPasses) {
    ASSERT_TRUE(Generated);
    const std::vector<std::string> faults = faultsOf(Good);
    std::string list;
    for (const std::string& fault : faults)
        list += fault + "\n";
    EXPECT_TRUE(faults.empty()) << list;
}

// One change to one file. An empty from means that the file is removed; otherwise its first
// occurrence is replaced by to. The story test uses the same struct but leaves file empty and
// ignores it.
struct SBreakage {
    const char* what;
    const char* file; // below the output folder
    std::string from, to;
    const char* expected; // part of a fault line
};

TEST_F(AssetgenValidate, FindsEachFaultAndNamesIt) {
    ASSERT_TRUE(Generated);
    // Each from text has to occur in the generated file exactly as written, with its line breaks
    // and indentation, so a change to the content or to the generator's layout may call for a
    // change here.
    const SBreakage cases[] = {
        {"a missing frame",
         "assets/atlases/Common.xml",
         "<t n=\"atlases/Common/btn_big_hover.png\"",
         "<x",
         "no frame or image atlases/Common/btn_big_hover.png"},
        {"a missing frame name",
         "assets/scenes/MainMenuScene.qscn",
         "MainMenu/title.png",
         "MainMenu/titel.png",
         "no frame or image atlases/MainMenu/titel.png"},
        {"an XML file without a mark",
         "assets_en/strings/Dictionary.xml",
         "\xEF\xBB\xBF",
         "",
         "strings/Dictionary.xml: no UTF-8 byte-order mark"},
        {"a self-closed emitter",
         "assets/scenes/ParticleCollection.xml",
         "<ParticleEmitter Type=\"PointEmitter\">",
         "<ParticleEmitter Type=\"PointEmitter\"/><ParticleEmitter Type=\"PointEmitter\">",
         "<ParticleEmitter/> is self-closed"},
        {"a self-closed dictionary entry",
         "assets_en/strings/Dictionary.xml",
         "<s n=\"Yes\">Yes</s>",
         "<s n=\"Yes\"/>",
         "<s n=\"Yes\"/> makes no entry"},
        {"a root class nobody registered",
         "assets/scenes/LogosScene.qscn",
         "Type=\"GLogosScene\"",
         "Type=\"GLogoScene\"",
         "the root class GLogoScene is not registered"},
        {"an unknown property key",
         "assets/scenes/MainMenuScene.qscn",
         "Name=\"ImageStretchX\"",
         "Name=\"ImageStretchx\"",
         "has no property ImageStretchx"},
        {"a misspelt emitter property",
         "assets/scenes/ParticleCollection.xml",
         "Name=\"VelocityYRange\"",
         "Name=\"VelocityYrange\"",
         "RectangleEmitter has no property VelocityYrange"},
        {"a value of the wrong class",
         "assets/scenes/LogosScene.qscn",
         "<vector3d Name=\"Bounds\" Value=\"1024;768;0\"/>",
         "<vector2d Name=\"Bounds\" Value=\"1024;768\"/>",
         "Bounds takes a vector3d value, not vector2d"},
        {"a boolean written 1",
         "assets/scenes/MainMenuScene.qscn",
         "<bool Name=\"Play\" Value=\"true\"/>",
         "<bool Name=\"Play\" Value=\"1\"/>",
         "only true and false are read"},
        {"a long transition",
         "assets/scenes/SelectPlayerScene.qscn",
         "<KeyFrame t=\"250\"",
         "<KeyFrame t=\"900\"",
         "must end within 300 ms (900 ms)"},
        {"a transition too deep to play",
         "assets/scenes/MainMenuScene.qscn",
         "<string Name=\"Name\" Value=\"Board\"/>",
         "<string Name=\"Name\" Value=\"Board\"/></Properties><States><State "
         "Name=\"NavTo\"></State></States><Properties>",
         "the transition NavTo is on a node below the scene's direct children"},
        {"buttons in a plain node, where no mouse event reaches them",
         "assets/scenes/MainMenuScene.qscn",
         "<SceneNode Type=\"ControlNode\">\n    <Properties>\n      <string Name=\"Name\" Value=\"Buttons\"/>",
         "<SceneNode Type=\"BaseNode\">\n    <Properties>\n      <string Name=\"Name\" Value=\"Buttons\"/>",
         "the control NewGameButton (ButtonNode) is never pressed: it lies below a BaseNode (Buttons"},
        {"a SetProps that never ends",
         "assets/scenes/TemplateCollection_menu.qscn",
         "<StartAnimator Type=\"SetProps\">",
         "<Animator Type=\"SetProps\"/><StartAnimator Type=\"SetProps\">",
         "never reports an end"},
        {"an animator the engine skips",
         "assets/scenes/IntroScene.qscn",
         "<Animator Type=\"KeyFrame\">",
         "<Animator Type=\"Keyframe\">",
         "the engine warned"},
        {"a frame outside the scene's context",
         "assets/scenes/IntroScene.qscn",
         "Value=\"Loading/Load_BG.jpg\"",
         "Value=\"../atlases/Common/list_row_focus.png\"",
         "frame atlases/Common/list_row_focus.png is of the atlas Common"},
        {"a sound the engine cannot decode",
         "assets/sounds/music/MenuMusic.ogg",
         "vorbis",
         "vorbiz",
         "MenuMusic.ogg: the engine's decoders cannot play it"},
        {"a tutorial action of no kind",
         "assets/levels/level1/L1_Start.xml",
         "Type=\"MouseClick\"",
         "Type=\"MouseKlick\"",
         "L1_Start.xml:11: no tutorial action of the type \"MouseKlick\""},
        {"a tutorial text the dictionary lacks",
         "assets/levels/level1/L1_Start.xml",
         "%Tut_L1_Tree%",
         "%Tut_L1_Tre%",
         "the dictionary has no key Tut_L1_Tre"},
        {"a tutorial without hints",
         "assets/levels/level1/Tutorial.xml",
         "<Hint SmallWindow=\"true\">\n    <Text Value=\"%Tut_L1_Arrive%\"/>\n    <Actions>\n"
         "      <Action Type=\"Timed\" Time=\"3500\"/>\n    </Actions>\n  </Hint>",
         "",
         "level1/Tutorial.xml:3: a tutorial without a Hint finishes at once"},
        {"a button row that passes no clicks on",
         "assets/scenes/MapNewScene.qscn",
         "<SceneNode Type=\"ControlNode\">\n      <Properties>\n        <string Name=\"Name\" Value=\"Buttons\"/>",
         "<SceneNode Type=\"BaseNode\">\n      <Properties>\n        <string Name=\"Name\" Value=\"Buttons\"/>",
         "is never pressed: it lies below a BaseNode (Buttons"},
        {"a missing start-up file",
         "assets/scenes/SelectPlayerInputNameScene.qscn",
         "",
         "",
         "SelectPlayerInputNameScene.qscn: missing"},
    };
    int index = 0;
    for (const SBreakage& breakage : cases) {
        SCOPED_TRACE(breakage.what);
        SGenContext broken = Good;
        // A folder of its own for each case, so that nothing of an earlier breakage can show up in
        // a later one.
        broken.OutDir = Root + "/case" + std::to_string(index++);
        // The copy is complete because the checks go over all the output; only one file in it is
        // then changed.
        fs::copy(Good.OutDir, broken.OutDir, fs::copy_options::recursive);
        const std::string file = broken.OutDir + "/" + breakage.file;
        if (breakage.from.empty()) {
            fs::remove(file);
        } else {
            std::string text;
            ASSERT_TRUE(readFile(file, text));
            // Finds the first occurrence only, so where a text is repeated in the file, the others
            // stay as they were.
            const size_t at = text.find(breakage.from);
            // Without this check a text that is gone from the file would make replace() throw,
            // instead of saying which fixture text is out of date.
            ASSERT_NE(at, std::string::npos) << "the fixture no longer holds " << breakage.from;
            text.replace(at, breakage.from.size(), breakage.to);
            ASSERT_TRUE(writeFile(file, text));
        }
        expectFaultNamed(faultsOf(broken), breakage.expected);
        // Drops the copy at once, so the cases do not pile up on disk. If an assertion ends the
        // test earlier, the suite's teardown removes it with Root.
        fs::remove_all(broken.OutDir);
    }
}

TEST_F(AssetgenValidate, FindsAClipCutShort) {
    ASSERT_TRUE(Generated);
    struct SCut {
        const char* what;
        size_t keep; // bytes of the clip left
        const char* expected;
    };
    // The cuts fall in different parts of the clip: 60000 bytes keep the headers and lose
    // pictures, 3000 end inside the headers, and 0 leave an empty file. The first expected text
    // stops before the number of frames, so it does not depend on how many survive.
    const SCut cuts[] = {
        {"within the pictures", 60000, "video/Intro.ogv: the engine decodes "},
        {"within the headers", 3000, "video/Intro.ogv: the engine's Theora reader does not open it"},
        {"to nothing", 0, "video/Intro.ogv: the engine's Theora reader does not open it"},
    };
    for (const SCut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        SGenContext broken = Good;
        broken.OutDir = Root + "/cut";
        fs::copy(Good.OutDir, broken.OutDir, fs::copy_options::recursive);
        // Resizing shortens the file only if it is longer than keep; a shorter one would be padded
        // with zeros. The clip must therefore stay above 60000 bytes for the first case to be a
        // cut.
        fs::resize_file(broken.assets("video/Intro.ogv"), cut.keep);
        expectFaultNamed(faultsOf(broken), cut.expected);
        // The next round copies to the same folder, and fs::copy without an overwrite option fails
        // on files that already exist.
        fs::remove_all(broken.OutDir);
    }
}

TEST_F(AssetgenValidate, HoldsEachClipToItsStory) {
    ASSERT_TRUE(Generated);
    // Each change appears twice because it should cause two faults, and a row names one. For the
    // frame rate, 300 frames at 25 a second last 12 seconds, and 12 seconds at 30 would need 360
    // frames.
    const SBreakage cases[] = {
        {"another picture size", "", "Size=\"320x240\"", "Size=\"640x480\"", "the game's clips are 320x240"},
        {"another picture size", "", "Size=\"320x240\"", "Size=\"640x480\"", "the picture is 320x240, its story"},
        {"another frame rate", "", "Fps=\"25\"", "Fps=\"30\"", "plays at 25.000000 frames a second, not 30"},
        {"another frame rate", "", "Fps=\"25\"", "Fps=\"30\"", "decodes 300 of its 360 frames"},
    };
    for (const SBreakage& breakage : cases) {
        SCOPED_TRACE(breakage.what);
        // The clips as made, checked against a story changed after them.
        SGenContext changed = Good;
        // Only the content folder is changed; the output folder is still Good's, so the clips are
        // read from there and not copied.
        changed.ContentDir = Root + "/stories";
        std::string story;
        ASSERT_TRUE(readFile(Good.content("video/Intro.story.xml"), story));
        const size_t at = story.find(breakage.from);
        ASSERT_NE(at, std::string::npos) << "the story no longer holds " << breakage.from;
        story.replace(at, breakage.from.size(), breakage.to);
        // The stories folder does not exist at this point in any round, so this relies on
        // writeFile to make it.
        ASSERT_TRUE(writeFile(changed.content("video/Intro.story.xml"), story));
        std::vector<std::string> faults;
        // Only the engine checks are run, as they are the ones that compare a clip with its story.
        checkWithEngine(changed, faults);
        expectFaultNamed(faults, breakage.expected);
        // Removes the scratch stories, not the project's content, because ContentDir was changed
        // above.
        fs::remove_all(changed.ContentDir);
    }
}

TEST_F(AssetgenValidate, CountsTheLevelFoldersOnceTheyShip) {
    ASSERT_TRUE(Generated);
    SGenContext levels = Good;
    levels.OutDir = Root + "/levels";
    fs::copy(Good.OutDir, levels.OutDir, fs::copy_options::recursive);
    // Two level folders of nothing but a configuration, whatever ships.
    fs::remove_all(levels.assets("levels/level1"));
    fs::remove_all(levels.assets("levels/level2"));
    std::string global;
    ASSERT_TRUE(readFile(levels.assets("levels/common/GlobalConfig.xml"), global));
    const std::string key = "<MaxLevelIndex Value=\"";
    const size_t at = global.find(key);
    ASSERT_NE(at, std::string::npos);
    // Replaces just the characters between the quotes. The value starts right after the key and
    // the count is the distance to the closing quote, so \"12\" would give a count of 2. This
    // works for a value of whatever length ships.
    global.replace(at + key.size(), global.find('"', at + key.size()) - at - key.size(), "1");
    ASSERT_TRUE(writeFile(levels.assets("levels/common/GlobalConfig.xml"), global));
    // The byte-order mark is needed because the data checks report an XML file without one, and
    // this test expects no faults at first.
    const std::string level = std::string(Utf8Bom) + "<Level></Level>";
    ASSERT_TRUE(writeFile(levels.assets("levels/level1/LevelConfiguration.xml"), level));
    ASSERT_TRUE(writeFile(levels.assets("levels/level2/LevelConfiguration.xml"), level));
    std::vector<std::string> faults;
    checkData(levels, faults);
    // The index counts from zero, so two folders go with MaxLevelIndex 1.
    EXPECT_TRUE(faults.empty()) << "two folders for MaxLevelIndex 1";
    // Adds a third folder and leaves the index at 1, so the two no longer agree and the check
    // should ask for 2.
    ASSERT_TRUE(writeFile(levels.assets("levels/level3/LevelConfiguration.xml"), level));
    // checkData appends to the list, so it is emptied to keep the count below to this run alone.
    faults.clear();
    checkData(levels, faults);
    // Asserted, not just expected, because the next line reads the first element. Exactly one
    // fault also shows that the added folder upsets nothing else.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("MaxLevelIndex must be 2"), std::string::npos) << faults[0];
    std::error_code ignored;
    fs::remove_all(levels.OutDir, ignored);
}

} // namespace
} // namespace assetgen
} // namespace qen
