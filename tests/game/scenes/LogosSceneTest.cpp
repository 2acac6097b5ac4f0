/*
 * Starts a whole game on a written data folder and checks the start-up logos: how long each one
 * shows, what skips it, where its picture lies and what follows the last. A test writes its
 * pictures and logo list first and starts the game afterwards. It then moves time on in small
 * steps and watches the list in the game's logos config, which loses an entry when a logo is taken
 * for showing. The dictionary and the thousands delimiter are global, so the tests put them back.
 */
#include "GameDataFixtures.h"

#include "content/CDictionary.h"
#include "core/properties/CProperties.h"
#include "device/DeviceServices.h"
#include "game/app/GLogosConfig.h"
#include "game/app/GThousandsDelimiter.h"
#include "game/nodes/GRectangleNode.h"
#include "game/scenes/GLogosScene.h"
#include "nodes/SpriteNode.h"

namespace qen {
namespace test {
namespace {

class LogosSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFirstRunData(data);
        // The dictionary outlives a single game, so entries of another test would still answer
        // here.
        getDictionary()->clear();
    }
    void TearDown() override { getDictionary()->clear(); }

    void writePicture(const std::string& path, u32 width, u32 height) {
        data.write(path, makePngFile(width, height, [](u32, u32) { return 0xFF808080u; }));
    }

    GLogosScene* logos() const { return core::reflectCast<GLogosScene>(world.currentScene()); }
    u32 logosLeft() const { return world.Game->getLogosConfig()->logos.size(); }

    // Starts and waits until the first logo shows.
    void startAndEnter() {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(world.start(data));
        ASSERT_NE(logos(), nullptr);
        ASSERT_TRUE(world.advanceUntil([&] { return logos()->isTicking(); }, 1000));
    }

    // Milliseconds until the list loses one more logo (or the limit).
    u32 msUntilNextLogo(u32 limitMs = 10000) {
        const u32 before = logosLeft();
        u32 spent = 0;
        // Steps of 10 ms make the result a multiple of 10. When no logo is taken, the loop ends at
        // the limit, and the limit itself is what the caller's upper bound then rejects.
        while (logosLeft() == before && spent < limitMs) {
            world.advance(10);
            spent += 10;
        }
        return spent;
    }

    SDataFolder data;
    // Declared after the data folder and therefore destroyed before it, so the game does not
    // outlive the files it was started on.
    SGameWorld world;
};

TEST_F(LogosSceneTest, EachLogoStaysItsTimeRoundedUpToTheTick) {
    writePicture("assets/logos/A.png", 16, 16);
    writePicture("assets/logos/B.png", 16, 16);
    data.write(
        "assets/logos/Logos.xml",
        logosXml(
            {{"logos/A.png", 100, true, false}, {"logos/B.png", 90, true, false}, {"logos/A.png", 60, true, false}}));
    startAndEnter();
    // The logo on show has already left the list of three.
    EXPECT_EQ(logosLeft(), 2u);
    // Ticks every 30 ms: 100 ms shows until the fourth tick, 90 ms as well
    // (a time left of exactly 0 still waits a tick).
    const u32 first = msUntilNextLogo();
    // The fourth tick falls at 120 ms. After three ticks 100 ms has 10 left and 90 ms has 0, so
    // both last until then; the range allows for the 10 ms steps.
    EXPECT_GE(first, 100u);
    EXPECT_LE(first, 130u);
    const u32 second = msUntilNextLogo();
    EXPECT_GE(second, 100u);
    EXPECT_LE(second, 130u);
}

TEST_F(LogosSceneTest, OnlySkippableLogosGiveWayToEscapeOrAClick) {
    writePicture("assets/logos/A.png", 16, 16);
    data.write("assets/logos/Logos.xml",
               logosXml({{"logos/A.png", 5000, false, false},
                         {"logos/A.png", 5000, true, false},
                         {"logos/A.png", 5000, true, false},
                         {"logos/A.png", 5000, true, false}}));
    startAndEnter();
    ASSERT_EQ(logosLeft(), 3u);
    EXPECT_FALSE(logos()->isSkippable());
    world.keyUp(27);
    core::refptr<CEvent> click(new CEventMouseInputLeftDown(500, 400));
    // The click is taken by the scene even when it skips nothing.
    EXPECT_TRUE(RouteEvent(world.Device.get(), ERM_TUNNEL, click.get()));
    // Several ticks pass here, so a skip wrongly accepted would have taken a logo by now.
    world.advance(200);
    EXPECT_EQ(logosLeft(), 3u);

    // The rest of the first logo's time, then the skippable ones.
    EXPECT_LE(msUntilNextLogo(6000), 5000u);
    EXPECT_TRUE(logos()->isSkippable());
    world.keyUp(27);
    // A skip takes effect at the next 30 ms tick, and one measuring step of 10 ms comes on top.
    // Unskipped, the logo would stay for 5000 ms.
    EXPECT_LE(msUntilNextLogo(), 40u);
    world.mouse<CEventMouseInputLeftDown>(10, 10);
    EXPECT_LE(msUntilNextLogo(), 40u);
}

TEST_F(LogosSceneTest, PlacesPicturesStretchedOrCentred) {
    // The area is 1024 by 768. A stretched picture keeps its proportions: 600x800 is scaled by 768
    // / 800 = 0.96 to 576x768 and starts at (1024 - 576) / 2 = 224. An unstretched 400x300 keeps
    // its size and is centred at 312, 234.
    struct {
        u32 width, height;
        bool stretched;
        f32 x, y, boundsWidth, boundsHeight;
        s32 stretch;
    } cases[] = {
        {800, 600, true, 0.f, 0.f, 1024.f, 768.f, SpriteNode::EIS_SCALED},
        {600, 800, true, 224.f, 0.f, 576.f, 768.f, SpriteNode::EIS_SCALED},
        {400, 300, false, 312.f, 234.f, 400.f, 300.f, SpriteNode::EIS_FIT_BOUNDS},
    };
    for (const auto& c : cases) {
        SDataFolder folder;
        writeFirstRunData(folder);
        folder.write("assets/logos/P.png", makePngFile(c.width, c.height, [](u32, u32) { return 0xFF808080u; }));
        folder.write("assets/logos/Logos.xml", logosXml({{"logos/P.png", 5000, true, c.stretched}}));
        SGameWorld game;
        ASSERT_TRUE(game.start(folder));
        GLogosScene* scene = core::reflectCast<GLogosScene>(game.currentScene());
        ASSERT_TRUE(game.advanceUntil([&] { return scene->isTicking(); }, 1000));
        SpriteNode* picture = scene->getSecondPicture();
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->getAtlasTexture(), nullptr);
        EXPECT_FLOAT_EQ(picture->getPosition().x, c.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(picture->getPosition().y, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(picture->getImageStretchX(), c.stretch);
        EXPECT_EQ(picture->getImageStretchY(), c.stretch);
        picture->updateDirty();
        EXPECT_FLOAT_EQ(picture->getSize().x, c.boundsWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(picture->getSize().y, c.boundsHeight) << c.width << "x" << c.height;
        EXPECT_EQ(scene->getSecondBackground()->getFillColor().value, 0xFF102030u);
        // Entering the scene must use up next to nothing of the 5000 ms the picture has.
        EXPECT_EQ(scene->getTimeLeft() > 4900, true);
        game.stop();
    }
}

TEST_F(LogosSceneTest, AnEmptyListLoadsTheMainMenuASecondLater) {
    startAndEnter();
    world.advance(900);
    EXPECT_TRUE(world.currentSceneIs(L"GLogosScene"));
    EXPECT_TRUE(world.advanceUntil([&] { return !world.currentSceneIs(L"GLogosScene"); }, 300));
    // The main menu is reached through the loading scene, so that is the scene to expect first.
    EXPECT_TRUE(world.currentSceneIs(L"GIntroScene"));
}

TEST_F(LogosSceneTest, WithoutTheLoadingSceneTheGameClosesInsteadOfStaying) {
    data.remove("assets/scenes/IntroScene.qscn");
    startAndEnter();
    // Well past the second after which the missing scene would have been opened.
    world.advance(1200);
    EXPECT_EQ(world.Device->closeCalls, 1);
}

TEST_F(LogosSceneTest, TheDictionaryNamesTheWindowAndTheDelimiter) {
    // Where the dictionary has no TitleName entry, the caption shows the key between percent
    // signs.
    struct {
        const char* entries;
        const wchar_t* title;
        wchar_t delimiter;
    } cases[] = {
        {"<s n=\"TitleName\">Kettlemere</s><s n=\"ThousandsDelimiter\">.</s>", L"Kettlemere", L'.'},
        {"<s n=\"TitleName\"></s><s n=\"ThousandsDelimiter\">'</s>", L"Pemrik Of Varno", L'\''},
        {"<s n=\"ThousandsDelimiter\"></s>", L"%TitleName%", 0},
        {"", L"%TitleName%", L','},
    };
    for (const auto& c : cases) {
        // Otherwise a title or delimiter from the row before could answer for one this row leaves
        // out.
        getDictionary()->clear();
        SDataFolder folder;
        writeFirstRunData(folder);
        folder.write("assets_en/strings/Dictionary.xml", dictionary(c.entries));
        SGameWorld game;
        ASSERT_TRUE(game.start(folder));
        EXPECT_EQ(game.Device->Properties->get("TitleCaption")->toStringW(), core::stringw(c.title)) << c.entries;
        EXPECT_EQ(thousandsDelimiter, c.delimiter) << c.entries;
        game.stop();
    }
    // A global that later tests in the same process also read.
    thousandsDelimiter = L',';
}

} // namespace
} // namespace test
} // namespace qen
