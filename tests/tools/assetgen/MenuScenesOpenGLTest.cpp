// The generated menu scenes drawn the way the game draws them: the scene
// files, the menu templates, the particle collection and the dictionary
// loaded through the engine, each scene shown by a scene manager and drawn
// through the OpenGL driver on an offscreen context. Each frame is written to
// <temp>/qen-assetgen-<name>.png for a person to look at; the tests check the
// colours that show the layers are there.

#include "GeneratedSceneLoading.h"

#include "tools/assetgen/Commands.h"
#include "tools/assetgen/ImageFiles.h"

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/CDictionary.h"
#include "controls/ListNode.h"
#include "core/io/CMemoryFile.h"
#include "core/io/IFileSystem.h"
#include "core/threads/CScheduler.h"
#include "core/xml/CXMLReader.h"
#include "device/CQENDevice.h"
#include "game/nodes/GNineGridHoleNode.h"
#include "game/objectives/GTutorialController.h"
#include "game/objectives/GTutorialSpotlight.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"
#include "support/OpenGLTestContext.h"
#include "video/CSoftwareImage.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

namespace fs = std::filesystem;
using core::refptr;

constexpr u32 ScreenWidth = 1024, ScreenHeight = 768;

// Holds a running engine for one test. Each test gets a fixture of its own, so the content is
// generated and the engine built anew every time. A test calls show() once for each scene, from
// the bottom layer to the top, then draw() for the picture that near() probes.
class AssetgenMenuScenesOpenGL : public ::testing::Test {
protected:
    // A failed assertion here leaves the later members null. The test body is then skipped, but
    // TearDown still runs and has to cope with the null members.
    void SetUp() override {
        Context.ContentDir = std::string(QEN_TEST_DATA_DIR) + "/../../content";
        Context.OutDir = (fs::temp_directory_path() / ("qen-assetgen-render-" + std::to_string(getpid()))).string();
        // The level step is needed besides the scenes, since two of the tests load level files.
        // The chain stops at the first step that fails.
        ASSERT_TRUE(runCopy(Context) && runImages(Context) && runAtlas(Context) && runFonts(Context) &&
                    runScenes(Context) && runLevel(Context));

        // The node classes have to be known to this factory before the first scene is loaded; the
        // content processors below are given the same factory.
        CNodeFactory* factory = registerSceneLoadingClasses();

        // Made before the driver, which receives a plain pointer to it, and released after the
        // driver in TearDown.
        GL = std::make_unique<test::OpenGLTestContext>(ScreenWidth, ScreenHeight);
        ASSERT_TRUE(GL->isReady()) << GL->getError();
        SQENVideoParameters parameters;
        parameters.DriverType = SQENVideoParameters::EDT_OPENGL;
        parameters.WindowSize = core::size2d<int>(ScreenWidth, ScreenHeight);
        parameters.Bits = 32;
        Driver = refptr<CVideoDriverOpenGL>(createVideoDriverOpenGL(parameters, nullptr, GL.get()));
        ASSERT_TRUE(Driver);

        Device = refptr<CQENDevice>(CQENDevice::createDevice(SQENDeviceParameters()));
        ASSERT_TRUE(Device);
        ASSERT_TRUE(Device->FileSystem->addArchive(wide(Context.OutDir + "/assets_en"), nullptr));
        ASSERT_TRUE(Device->FileSystem->addArchive(wide(Context.OutDir + "/assets"), nullptr));
        // The content manager is built on these processors, so they come first, and both need the
        // driver and the file system with its archives.
        Processors = refptr<CContentProcessorsManager>(
            new CContentProcessorsManager(Driver.get(), nullptr, Device->FileSystem, factory));
        Content = refptr<CContentManager>(new CContentManager(Driver.get(), Device->FileSystem, Processors.get()));

        // Texts show their dictionary entries, as in the game.
        refptr<IXMLReader> dictionary(Device->FileSystem->createXMLReader(L"strings/Dictionary.xml"));
        ASSERT_TRUE(dictionary);
        ASSERT_TRUE(getDictionary()->load(dictionary.get()));
        // Loaded ahead of the scenes and held in members for the whole test; show() hands the
        // templates to each manager it makes.
        Particles =
            refptr<IContent>(Content->getContent(ECT_PARTICLE_COLLECTION, L"scenes/ParticleCollection.xml", false));
        Templates =
            refptr<IContent>(Content->getContent(ECT_SCENE_NODE, L"scenes/TemplateCollection_menu.qscn", false));
        // The cast also gives null when nothing was loaded, so this covers both a failed load and
        // a root of another class.
        ASSERT_NE(dynamic_cast<TemplateCollectionNode*>(Templates.get()), nullptr);
    }

    // Releases everything in the reverse of SetUp's order, the scenes first and the GL context
    // last, so that whatever depends on the driver or the device goes before it. After a failed
    // SetUp the list is empty and the assignments of null do no harm.
    void TearDown() override {
        for (const refptr<SceneManager>& manager : Managers)
            manager->removeAllChildren();
        Managers.clear();
        Templates = nullptr;
        Particles = nullptr;
        Content = nullptr;
        Processors = nullptr;
        Device = nullptr;
        Driver = nullptr;
        GL.reset();
        // With an error code remove_all reports a failed deletion instead of throwing, so cleaning
        // up cannot fail a test.
        std::error_code ignored;
        fs::remove_all(Context.OutDir, ignored);
    }

    // The scene shown at once (a state nobody has skips its fade) by a scene
    // manager of its own, drawn over the ones shown before it.
    SceneNode* show(const wchar_t* path) {
        // This reference ends with the function. The returned pointer carries none of its own, so
        // use it only while the scene's manager is still in Managers.
        refptr<IContent> loaded(Content->getContent(ECT_SCENE_NODE, path, false));
        auto* scene = dynamic_cast<SceneNode*>(loaded.get());
        refptr<SceneManager> manager(Device->createSceneManager());
        // The cast result is null for a failed load and for a root that is no SceneNode; callers
        // see null in either case.
        if (!scene || !manager)
            return nullptr;
        manager->setTemplateCollection(dynamic_cast<TemplateCollectionNode*>(Templates.get()));
        if (!manager->setScene(scene, SNameId("Shown")))
            return nullptr;
        // Only a manager that accepted its scene joins the list, and it joins at the end, which
        // puts its scene on top in draw().
        Managers.push_back(manager);
        return scene;
    }

    // Draws every manager's scene and writes the frame for a person to see.
    SImage draw(const std::string& name) {
        // The image has the full screen size from the start, so the probes stay inside it even
        // when the screenshot fails and it is returned unfilled.
        SImage image(ScreenWidth, ScreenHeight);
        EXPECT_TRUE(Driver->beginFrame(true, true, core::color(0xFF000000u)));
        // Drawn in the order of show(), so a later scene covers or dims the earlier ones.
        for (const refptr<SceneManager>& manager : Managers)
            manager->render(Driver.get());
        refptr<CSoftwareImage> frame(Driver->createScreenShot());
        // Comes before the null check, so the frame is closed even when there is no screenshot.
        Driver->endFrame();
        if (!frame)
            return image;
        // The loop runs over the fixed screen size, not the screenshot's, so the screenshot must
        // be at least as large.
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                const u32 argb = frame->getPixel(x, y).value;
                uint8_t* pixel = image.at(x, y);
                // Unpacks ARGB into the bytes R, G, B, A, with alpha forced opaque for the PNG.
                pixel[0] = (argb >> 16) & 0xFF;
                pixel[1] = (argb >> 8) & 0xFF;
                pixel[2] = argb & 0xFF;
                pixel[3] = 0xFF;
            }
        std::string png;
        const std::string shown = (fs::temp_directory_path() / ("qen-assetgen-" + name + ".png")).string();
        // A picture that cannot be written does not fail the test; only the line that names its
        // path is left out.
        if (encodePng(image, png) && writeFile(shown, png))
            std::printf("%s: %s\n", name.c_str(), shown.c_str());
        return image;
    }

    // Compares channel by channel: for 0x42 (66) and a tolerance of 24, values from 42 to 90 pass.
    // All three channels have to fit.
    static bool near(const SImage& image, int x, int y, uint32_t rgb, int tolerance) {
        const uint8_t* pixel = image.at(x, y);
        const int dr = pixel[0] - int(rgb >> 16), dg = pixel[1] - int((rgb >> 8) & 0xFF),
                  db = pixel[2] - int(rgb & 0xFF);
        return std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance;
    }

    SGenContext Context;
    // Declared before Driver, so that destruction in reverse member order would also end the
    // driver first.
    std::unique_ptr<test::OpenGLTestContext> GL;
    refptr<CVideoDriverOpenGL> Driver;
    refptr<CQENDevice> Device;
    refptr<CContentProcessorsManager> Processors;
    refptr<CContentManager> Content;
    refptr<IContent> Particles, Templates;
    // One manager for each shown scene, bottom layer first. Tests use back() to reach the scene
    // shown last.
    std::vector<refptr<SceneManager>> Managers;
};

TEST_F(AssetgenMenuScenesOpenGL, TheMainMenuShowsItsSkyTitleAndButtons) {
    ASSERT_NE(show(L"scenes/MainMenuScene.qscn"), nullptr);
    const SImage frame = draw("mainmenu");
    EXPECT_TRUE(near(frame, 4, 4, 0xA7D3E8, 12)) << "the sky's top";
    EXPECT_TRUE(near(frame, 395, 320, 0xF2C14E, 60)) << "the first button's face";
    EXPECT_TRUE(near(frame, 300, 185, 0xC9503C, 40)) << "the title's ribbon over the sky";
}

TEST_F(AssetgenMenuScenesOpenGL, ThePlayerListAndTheNameInputDimTheMenu) {
    ASSERT_NE(show(L"scenes/MainMenuScene.qscn"), nullptr);
    // Shown by a second manager, so the menu below is still drawn and can be seen dimmed.
    SceneNode* players = show(L"scenes/SelectPlayerScene.qscn");
    ASSERT_NE(players, nullptr);
    auto* list = dynamic_cast<ListNode*>(players->findChildByName(SNameId("PlayersList"), 3));
    ASSERT_NE(list, nullptr);
    // The rows are filled by hand here, so the test depends on no saved players.
    core::array<core::stringw> names;
    names.push_back(L"Wren");
    names.push_back(L"Ada");
    list->setStrings(names);
    const SImage listed = draw("selectplayer");
    // A darkening of 60 % leaves 40 % of the sky 0xA7D3E8: 167, 211 and 232 become about 66, 84
    // and 92, which is 0x42545C. The undimmed sky is 101 off in red and fails.
    EXPECT_TRUE(near(listed, 4, 4, 0x42545C, 24)) << "the sky under the 60 % darkening";
    EXPECT_TRUE(near(listed, 270, 400, 0xF4E9D0, 24)) << "the panel's cream";

    // Takes the player list off the top, so that the name input is drawn over the menu alone.
    Managers.back()->removeAllChildren();
    Managers.pop_back();
    ASSERT_NE(show(L"scenes/SelectPlayerInputNameScene.qscn"), nullptr);
    const SImage input = draw("inputname");
    // The tolerance keeps the field apart from the panel's cream: blue must be at least 239, and
    // the cream's is 208.
    EXPECT_TRUE(near(input, 360, 340, 0xFFFFFF, 16)) << "the name field";
}

TEST_F(AssetgenMenuScenesOpenGL, TheLoadingSceneShowsItsPictureBarAndText) {
    ASSERT_NE(show(L"scenes/IntroScene.qscn"), nullptr);
    const SImage frame = draw("loading");
    EXPECT_TRUE(near(frame, 4, 4, 0xA7D3E8, 16)) << "the picture's sky";
    // Nothing is loaded yet: the empty bar shows its frame, not its fill.
    EXPECT_TRUE(near(frame, 512, 718, 0x623C20, 40)) << "the bar's frame";
    // Probes the same pixel as the line above. The red ranges, 58 to 138 for the frame and 182 and
    // up for the fill, do not meet, so one pixel cannot pass for both.
    EXPECT_FALSE(near(frame, 512, 718, 0xF2C14E, 60)) << "the bar's fill";
}

TEST_F(AssetgenMenuScenesOpenGL, ATutorialWindowShowsOverTheDimmedSceneAndAHoleLetsItShowThrough) {
    SceneNode* menu = show(L"scenes/MainMenuScene.qscn");
    ASSERT_NE(menu, nullptr);
    // As the game's main scene manager does: the windows over the hole.
    Managers.back()->setDepthSorting(true);
    refptr<GTutorialController> tutorial(new GTutorialController(
        menu, dynamic_cast<TemplateCollectionNode*>(Templates.get()), Content.get(), nullptr, nullptr));
    // The window and the hole must exist before the script runs, since the probes below look for
    // both.
    ASSERT_NE(tutorial->getWindow(SNameId("TutorialWindow")), nullptr);
    ASSERT_NE(tutorial->getHole(), nullptr);
    // A script of a single hint, written here so that the test does not change with the shipped
    // tutorials. The first probe below sits at the hole's Position; the text is a dictionary key.
    const std::string script = "<Tutorial><Hint><Text Value=\"%Tut_L1_Menders%\"/>"
                               "<Hole Position=\"160 120\" Size=\"200 120\"/>"
                               "<Arrows><Arrow Position=\"512 300\" Rotation=\"270\" Shift=\"20\"/></Arrows>"
                               "<Actions><Action Type=\"MouseClick\"/></Actions></Hint></Tutorial>";
    // A copy that is not const, because data() must give a writable pointer here. It is declared
    // before the file, so its buffer outlives the file and the reader.
    std::string bytes = script;
    refptr<CMemoryFile> file(new CMemoryFile(bytes.data(), static_cast<s64>(bytes.size()), L"t.xml", false));
    refptr<IXMLReader> reader(new CXMLReader(file.get()));
    tutorial->loadScript(*reader, nullptr);
    tutorial->start(0);
    // The window fades in and the hole moves on the menu's scheduler.
    CScheduler* scheduler = Managers.back()->findSceneScheduler(menu);
    ASSERT_NE(scheduler, nullptr);
    // No main loop runs in the test, so time is moved by hand: 40 updates of 30 make 1200, in
    // small steps as frames would.
    for (int i = 0; i < 40; ++i)
        scheduler->update(30);
    // The spotlight is given time through its own tick, apart from the scheduler's updates.
    tutorial->getSpotlight()->tick(1000);
    const SImage frame = draw("tutorial");
    EXPECT_TRUE(near(frame, 160, 120, 0xA7D3E8, 16)) << "the sky in the hole";
    // Belongs with the probe above: if nothing were dimmed, the sky in the hole would pass too,
    // and only this check would notice.
    EXPECT_FALSE(near(frame, 4, 4, 0xA7D3E8, 16)) << "the sky outside the hole is dimmed";
    EXPECT_TRUE(near(frame, 512, 700, 0xF6EDD7, 30)) << "the hint window's panel, not dimmed";
    // The tutorial is stopped and ticked once more while the menu and its manager still exist;
    // TearDown takes those away after the test body.
    tutorial->stop();
    tutorial->tick(10);
}

TEST_F(AssetgenMenuScenesOpenGL, LevelOneShowsItsGroundRoadsAndObjects) {
    // Replaces the menu templates set in SetUp. It has to come before show(), which passes on
    // whatever Templates holds at that moment.
    Templates = refptr<IContent>(Content->getContent(ECT_SCENE_NODE, L"levels/common/TemplateCollection.qscn", false));
    ASSERT_NE(show(L"levels/level1/Level.qscn"), nullptr);
    const SImage frame = draw("level1");
    // The tolerance of 8 is tight, so the pixel has to be the road's own paint and not a mere
    // neighbour in colour.
    EXPECT_TRUE(near(frame, 420, 624, 0xD8B47A, 8)) << "the road to the crossroads, painted on the ground";
    EXPECT_TRUE(near(frame, 560, 300, 0xD8B47A, 8)) << "the road up to the garden";
    // Passes for the edge colour or for whatever is not the road's. The plain road colour fails:
    // its green, 180, is 44 from the edge's 136, and it matches the road exactly.
    EXPECT_TRUE(near(frame, 420, 660, 0xB08850, 40) || !near(frame, 420, 660, 0xD8B47A, 8)) << "the road's edge";
    EXPECT_TRUE(near(frame, 288, 586, 0xB9763F, 50)) << "the packed camp, from its template";
    EXPECT_TRUE(near(frame, 960, 390, 0xB9763F, 70)) << "the sawmill's wooden walls";
}

TEST_F(AssetgenMenuScenesOpenGL, LevelTwoShowsItsRidgeRoadAndBothCamps) {
    // Each test has a new fixture, so the menu templates are back in place and have to be replaced
    // again before show().
    Templates = refptr<IContent>(Content->getContent(ECT_SCENE_NODE, L"levels/common/TemplateCollection.qscn", false));
    ASSERT_NE(show(L"levels/level2/Level.qscn"), nullptr);
    const SImage frame = draw("level2");
    EXPECT_TRUE(near(frame, 560, 280, 0xD8B47A, 8)) << "the ridge road";
    EXPECT_TRUE(near(frame, 300, 688, 0xD8B47A, 8)) << "the landing road";
    // The two camps are probed for the same colour at places far apart, so one camp cannot stand
    // for both.
    EXPECT_TRUE(near(frame, 224, 650, 0xB9763F, 50)) << "the lower camp";
    EXPECT_TRUE(near(frame, 872, 234, 0xB9763F, 50)) << "the camp on the hill";
}

} // namespace
} // namespace assetgen
} // namespace qen
