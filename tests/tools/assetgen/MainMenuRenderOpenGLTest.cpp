// The generated main menu drawn the way the game draws it: its scene file,
// the menu templates and the particle collection loaded through the engine's
// content manager, the scene shown by a scene manager and drawn through the
// OpenGL driver on an offscreen context. The frame is written to
// <temp>/qen-assetgen-mainmenu.png for a person to look at; the test checks
// the colours that show the layers are there.

#include "tools/assetgen/Commands.h"
#include "tools/assetgen/ImageFiles.h"

#include "core/io/IFileSystem.h"
#include "device/CContentManager.h"
#include "device/CContentProcessorsManager.h"
#include "device/CDictionary.h"
#include "device/CQENDevice.h"
#include "device/DeviceServices.h"
#include "game/nodes/GameNodeServices.h"
#include "nodes/EngineNodeServices.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/SceneServices.h"
#include "scene/TemplateCollectionNode.h"
#include "support/OpenGLTestContext.h"
#include "video/CQuadBatch2D.h"
#include "video/CSoftwareImage.h"
#include "video/VideoServices.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

namespace fs = std::filesystem;
using core::refptr;

// The offscreen context and the driver's window both take this size, and the pixel probes at the
// end are coordinates in a frame of this size, so the three change together.
constexpr u32 ScreenWidth = 1024, ScreenHeight = 768;

core::stringw wide(const std::string& text) { return core::stringw(text.c_str()); }

TEST(AssetgenMainMenuOpenGL, DrawsTheSkyTheTitleAndTheButtons) {
    SGenContext context;
    context.ContentDir = std::string(QEN_TEST_DATA_DIR) + "/../../content";
    // The process id keeps test processes that run side by side apart. The removal below clears
    // what an earlier process with the same id may have left.
    context.OutDir = (fs::temp_directory_path() / ("qen-assetgen-render-" + std::to_string(getpid()))).string();
    fs::remove_all(context.OutDir);
    // The steps run from left to right and stop at the first one that fails, so a broken generator
    // ends the test before the engine is set up.
    ASSERT_TRUE(runCopy(context) && runImages(context) && runAtlas(context) && runFonts(context) && runScenes(context));

    // The services and node classes are registered before content is loaded, because a scene file
    // names its node classes and the factory has to know them by then.
    registerDeviceServices();
    registerVideoServices();
    registerEngineNodeServices();
    registerEngineContentProcessors();
    registerSceneServices();
    CNodeFactory* factory = getNodeFactory();
    registerEngineNodeClasses(*factory);
    registerGameNodeClasses(*factory);
    // The game registers its own scene root; a plain scene stands in.
    factory->registerNode(L"GMainMenuScene", &core::createInstance<SceneNode, BaseNode, const SContentKey&>);

    // Declared before the driver, which is given its address: locals are destroyed in reverse
    // order, so the context outlives the driver.
    test::OpenGLTestContext gl(ScreenWidth, ScreenHeight);
    ASSERT_TRUE(gl.isReady()) << gl.getError();
    SQENVideoParameters parameters;
    parameters.DriverType = SQENVideoParameters::EDT_OPENGL;
    parameters.WindowSize = core::size2d<int>(ScreenWidth, ScreenHeight);
    parameters.Bits = 32;
    refptr<CVideoDriverOpenGL> driver(createVideoDriverOpenGL(parameters, nullptr, &gl));
    ASSERT_TRUE(driver);

    refptr<CQENDevice> device(CQENDevice::createDevice(SQENDeviceParameters()));
    ASSERT_TRUE(device);
    // Both folders are needed: the dictionary lies under assets_en, the scenes under assets. Later
    // paths are relative to these two roots.
    ASSERT_TRUE(device->FileSystem->addArchive(wide(context.OutDir + "/assets_en"), nullptr));
    ASSERT_TRUE(device->FileSystem->addArchive(wide(context.OutDir + "/assets"), nullptr));
    refptr<CContentProcessorsManager> processors(
        new CContentProcessorsManager(driver.get(), nullptr, device->FileSystem, factory));
    refptr<CContentManager> content(new CContentManager(driver.get(), device->FileSystem, processors.get()));

    // Texts show their dictionary entries, as in the game.
    refptr<IXMLReader> dictionary(device->FileSystem->createXMLReader(L"strings/Dictionary.xml"));
    ASSERT_TRUE(dictionary);
    ASSERT_TRUE(getDictionary()->load(dictionary.get()));
    // The particles and templates are loaded ahead of the scene, and these references hold them
    // until the test ends.
    refptr<IContent> particles(content->getContent(ECT_PARTICLE_COLLECTION, L"scenes/ParticleCollection.xml", false));
    refptr<IContent> templates(content->getContent(ECT_SCENE_NODE, L"scenes/TemplateCollection_menu.qscn", false));
    // A cast of null gives null, so the assertion below catches a failed load as well as a root of
    // another class.
    auto* collection = dynamic_cast<TemplateCollectionNode*>(templates.get());
    ASSERT_NE(collection, nullptr);
    refptr<IContent> loaded(content->getContent(ECT_SCENE_NODE, L"scenes/MainMenuScene.qscn", false));
    auto* scene = dynamic_cast<SceneNode*>(loaded.get());
    ASSERT_NE(scene, nullptr);

    refptr<SceneManager> manager(device->createSceneManager());
    ASSERT_TRUE(manager);
    // The manager gets the templates before it takes the scene.
    manager->setTemplateCollection(collection);
    // A state nobody has: the scene shows at once, without its fade.
    ASSERT_TRUE(manager->setScene(scene, SNameId("Shown")));

    // The frame starts from opaque black, which none of the probes below accepts, so a layer that
    // was not drawn cannot pass as drawn.
    ASSERT_TRUE(driver->beginFrame(true, true, core::color(0xFF000000u)));
    manager->render(driver.get());
    // Taken after the render and before endFrame, while the frame is still open.
    refptr<CSoftwareImage> frame(driver->createScreenShot());
    ASSERT_TRUE(frame);
    driver->endFrame();

    SImage image(static_cast<int>(frame->getSize().Width), static_cast<int>(frame->getSize().Height));
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const u32 argb = frame->getPixel(x, y).value;
            uint8_t* pixel = image.at(x, y);
            // The pixel value is packed as ARGB and the image wants the bytes R, G, B, A:
            // 0xFFA7D3E8 becomes A7, D3, E8, FF. Alpha is forced to FF so that the PNG is opaque
            // whatever the frame holds there.
            pixel[0] = (argb >> 16) & 0xFF;
            pixel[1] = (argb >> 8) & 0xFF;
            pixel[2] = argb & 0xFF;
            pixel[3] = 0xFF;
        }
    std::string png;
    ASSERT_TRUE(encodePng(image, png));
    const std::string shown = (fs::temp_directory_path() / "qen-assetgen-mainmenu.png").string();
    ASSERT_TRUE(writeFile(shown, png));
    std::printf("the main menu: %s\n", shown.c_str());

    // Each channel is compared on its own. The casts to int keep the differences signed; unsigned
    // ones would wrap below zero. The colour must be 0xRRGGBB with a zero top byte, as the red
    // shift is not masked.
    auto near = [&](int x, int y, uint32_t rgb, int tolerance) {
        const uint8_t* pixel = image.at(x, y);
        const int dr = pixel[0] - int(rgb >> 16), dg = pixel[1] - int((rgb >> 8) & 0xFF),
                  db = pixel[2] - int(rgb & 0xFF);
        return std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance;
    };
    EXPECT_TRUE(near(4, 4, 0xA7D3E8, 12)) << "the sky's top";
    // Even with a tolerance of 60 the sky cannot pass here: blue may be 18 to 138, and the sky's
    // is 232.
    EXPECT_TRUE(near(395, 320, 0xF2C14E, 60)) << "the first button's face";
    EXPECT_TRUE(near(300, 185, 0xC9503C, 40)) << "the title's ribbon over the sky";

    // The manager lets go of its children while the driver and the device still exist.
    manager->removeAllChildren();
    // The PNG lies beside this folder, not in it, so it stays for viewing.
    fs::remove_all(context.OutDir);
}

} // namespace
} // namespace assetgen
} // namespace qen
