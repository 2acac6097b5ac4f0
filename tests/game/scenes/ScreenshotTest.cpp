// The developer screenshot, drawn by the real OpenGL driver on the
// device's own window (SDL's offscreen driver under CTest).

#include "GameDataFixtures.h"

#include "core/io/CReadFile.h"
#include "core/io/IFileSystem.h"
#include "video/codecs/CPngImageCodec.h"

#include <filesystem>

namespace qen {
namespace test {
namespace {

// The real device, made by the application and dropped with it.
class ScreenshotTest : public ::testing::Test {
protected:
    void TearDown() override {
        CQENDevice* device = getDevice();
        Game = nullptr;
        GGameApplication::developerMode = false;
        device->releaseRef();
    }

    core::refptr<GGameApplication> Game;
};

TEST_F(ScreenshotTest, KeepsTheOpacityAndLeavesTheClearColourAsItWas) {
    SDataFolder data;
    writeFirstRunData(data);
    Game = core::refptr<GGameApplication>(new GGameApplication());
    SGameStartOptions options;
    options.dataFolder = data.root();
    options.languageFolder = L"assets_en";
    options.developer = true;
    ASSERT_TRUE(Game->init(options));
    IFileSystem* files = getDevice()->FileSystem;
    const core::stringw folder = files->getUserFolder();
    for (const wchar_t* name : {L"/screenshot0.png", L"/screenshot1.png"})
        std::filesystem::remove(core::stringc(folder + name).c_str());

    core::refptr<CEvent> keys(new CEventKeyInputDown(0, 83, true, true));
    RouteEvent(getDevice(), ERM_TUNNEL, keys.get());
    RouteEvent(getDevice(), ERM_TUNNEL, keys.get());
    EXPECT_EQ(Game->getClearColor(), 0u);

    core::refptr<CReadFile> file(CReadFile::create(folder + L"/screenshot0.png"));
    ASSERT_TRUE(file);
    core::refptr<CSoftwareImage> shot(decodePngImage(file.get(), SContentKey()));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getColorFormat(), ColorFormat::A8R8G8B8);
    // Nothing is drawn but the bars: transparent where the scene is, opaque
    // black in the bars.
    const core::recti bar = Game->getFirstBar();
    const u32 midX = shot->getSize().Width / 2, midY = shot->getSize().Height / 2;
    EXPECT_EQ(shot->getPixel(midX, midY).getAlpha(), 0u);
    if (bar.getWidth() > 0 && bar.getHeight() > 0) {
        EXPECT_EQ(shot->getPixel(static_cast<u32>(bar.x1), static_cast<u32>(bar.y1)).value, 0xFF000000u);
    }
    EXPECT_TRUE(files->fileExists(folder + L"/screenshot1.png", false));
}

} // namespace
} // namespace test
} // namespace qen
