/*
 * Checks how a hole node reads its list of objects and actions, and how an overlay turns its open
 * holes into a darkened picture with see-through patches. Tests write a small level as text, put
 * it among the in-memory files and load it; on loading, the overlay picks an image for each hole,
 * stamps the open ones into its darkening image and uploads that to a texture. Device, driver and
 * the cached hole images are shared by the fixture and must be in place before a level is loaded.
 * Changes to a task afterwards reach the picture through updateHoles(), while driver events only
 * drop or rebuild the texture.
 */
#include "game/level/GHoleNode.h"
#include "game/level/GMultipleHolesNode.h"

#include "content/events/CEventSystemDriver.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "device/CQENDevice.h"
#include "game/level/GGameLevelScene.h"
#include "video/CSoftwareImage.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include "LevelSceneTestSupport.h"
#include "game/nodes/GameNodesTestSupport.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

// The hole images' paths are relative to this file's folder, so "../common" leads to
// "levels/common".
const wchar_t* const kLevelPath = L"levels/level1/Level.qscn";
const wchar_t* const kHoleImages[] = {
    L"../common/MicroTutorial/Hole110x110.png",
    L"../common/MicroTutorial/Hole155x155.png",
    L"../common/MicroTutorial/Hole175x175.png",
    L"../common/MicroTutorial/Hole200x200.png",
};
// Runs parallel to kHoleImages: the entry at an index is the side of the image at the same index,
// and SetUp() reads both in one loop.
const u32 kHoleSides[] = {110, 155, 175, 200};

// The colour of every pixel of the hole images: red at half alpha, with one
// opaque pixel at (1, 0), which the stamp leaves out.
const core::color kHolePixel(128, 255, 0, 0);
// Full alpha marks this pixel as not part of the hole. It has another colour than the rest, so if
// it were stamped by mistake it would show up as green.
const core::color kOpaquePixel(255, 0, 255, 0);

core::stringc text(const char* value) { return core::stringc(value); }

core::stringc stringOf(const CProperties& properties, const char* name) {
    return propertyValueToString(properties.get(name).get());
}

// The value goes into the text as it is, without escaping, so quotes and angle brackets must stay
// out of it.
std::string stringProperty(const char* name, const char* value) {
    return std::string("<string Name=\"") + name + "\" Value=\"" + value + "\" />";
}

std::string vectorProperty(const char* name, const char* value) {
    return std::string("<vector2d Name=\"") + name + "\" Value=\"" + value + "\" />";
}

// Callers give only "x,y"; the z of 0 is added here, and likewise in boundsProperty().
std::string position(const char* value) {
    return std::string("<vector3d Name=\"Position\" Value=\"") + value + ",0\" />";
}

std::string boundsProperty(const char* value) {
    return std::string("<vector3d Name=\"Bounds\" Value=\"") + value + ",0\" />";
}

// A level whose on-road locations are "Gate1" and "Gate2" under
// "OnRoadLocations", and whose micro tutorial holds the overlay "Hint1"
// of 400 x 300 with the given holes.
std::string levelWithHoles(const std::string& holes) {
    // The parent's name matters as much as the gates' own: an object list may ask for
    // "OnRoadLocations:Gate1", which matches only under a parent of that name.
    const std::string onRoad = test::node("BaseNode",
                                          "OnRoadLocations",
                                          "",
                                          test::node("TestOnRoad", "Gate1", test::templateName("House")) +
                                              test::node("TestOnRoad", "Gate2", test::templateName("House")));
    const std::string overlay = test::node("GMultipleHolesNode", "Hint1", boundsProperty("400,300"), holes);
    return test::node(
        "GGameLevelScene",
        "Level",
        "",
        test::node("BaseNode", "Scene", "", onRoad + test::node("BaseNode", "MicroTutorial", "", overlay)));
}

// At 120 x 120 the nearest image is the one of side 110, so holes made here cover 110 x 110 pixels
// in the painting tests, not the full 120.
std::string hole(const char* name, const std::string& properties) {
    return test::node("GHoleNode", name, boundsProperty("120,120") + properties);
}

// The level files in memory with the four hole images cached where the
// level's folder finds them, and a device whose video driver keeps its
// textures in memory.
class HoleNodesTest : public testing::Test, public test::LevelSceneFixture {
protected:
    // The images are cached before any test loads a level, because the overlay looks for them
    // while loading. The device and its driver have to exist by then too, since loading also makes
    // the texture.
    void SetUp() override {
        Device = CQENDevice::createDevice(SQENDeviceParameters());
        ASSERT_NE(Device, nullptr);
        Driver = new test::CMemoryVideoDriver();
        // The driver has two holders: the device, which gets the plain pointer, and the fixture.
        // This extra reference is the fixture's own and is given back in TearDown().
        Driver->grab();
        Device->VideoDriver = Driver;
        // makePathAbsolute() works from the folder on top of the manager's stack, so the level's
        // folder is pushed for the loop and popped right after. The keys then equal those the
        // overlay asks for from within the level.
        Manager->pushFolder(kLevelPath);
        for (u32 i = 0; i < 4; ++i)
            cacheHoleImage(kHoleImages[i], kHoleSides[i]);
        Manager->popFolder();
    }

    void TearDown() override {
        Driver->releaseRef();
        Device->releaseRef();
    }

    void cacheHoleImage(const wchar_t* path, u32 side) {
        core::refptr<CSoftwareImage> image(new CSoftwareImage(
            SContentKey(Manager, Manager->makePathAbsolute(path)), ColorFormat::A8R8G8B8, core::size2du(side, side)));
        // The fill comes first, as it would wipe out the single pixel set after it.
        image->fill(kHolePixel);
        image->setPixel(1, 0, kOpaquePixel);
        EXPECT_TRUE(Manager->addToCache(image.get()));
    }

    // Each under a file name of its own: the manager caches what it read.
    core::refptr<GGameLevelScene> loadHoles(const std::string& holes) {
        // The counter gives Level1.qscn, Level2.qscn and so on. With one fixed name, a table test
        // would get the first row's level back from the cache for every later row.
        const std::wstring path = L"levels/level1/Level" + std::to_wstring(++Loads) + L".qscn";
        return loadLevel(path.c_str(), levelWithHoles(holes));
    }

    // The result is owned by the level, so a test has to keep the level's reference for as long as
    // it uses the overlay.
    static GMultipleHolesNode* overlayOf(GGameLevelScene* level) {
        return nodeCast<GMultipleHolesNode>(level->getMicroTutorialNode()->findChildByName(SNameId("Hint1"), 1));
    }

    static test::TestOnRoadNode* gate(GGameLevelScene* level, const char* name) {
        return nodeCast<test::TestOnRoadNode>(level->getOnRoadNode()->findChildByName(SNameId(name), 1));
    }

    test::SDeviceSingletonKeeper Singleton;
    CQENDevice* Device = nullptr;
    test::CMemoryVideoDriver* Driver = nullptr;
    int Loads = 0;
};

// --- GHoleNode -------------------------------------------------------------------------

TEST(HoleNodeTest, ReadsItsObjectsAndActionsAndWritesThemBack) {
    core::refptr<GHoleNode> node(new GHoleNode());
    CProperties in;
    // Split at the semicolons this gives five pieces. Only those with exactly one colon enter the
    // map, as parent and object: "Yard:Gate1", and ":Gate2" under the empty name. "Lonely",
    // "a:b:c" and the empty last piece stay in the list but are not mapped.
    in.setString("ObjectsList", text("Yard:Gate1;:Gate2;Lonely;a:b:c;"));
    in.setString("BuildingName", text("Mill"));
    // Empty pieces are dropped here, unlike in the object list, while an unknown name keeps its
    // place as -1: four pieces give the codes for Build and Repair and then -1.
    in.setString("BuildingActions", text("Build;;Repair;Dance"));
    node->readProperties(in);

    EXPECT_EQ(node->getObjectsList().size(), 5u); // the empty last piece too
    const auto& map = node->getObjectMap();
    EXPECT_EQ(map.size(), 2u);
    ASSERT_NE(map.find(SNameId("Yard")), nullptr);
    EXPECT_EQ(map.find(SNameId("Yard"))->getValue()[0], SNameId("Gate1"));
    ASSERT_NE(map.find(SNameId()), nullptr);
    EXPECT_EQ(map.find(SNameId())->getValue()[0], SNameId("Gate2"));
    const core::array<s32>& codes = node->getActionCodes();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], EHA_BUILD);
    EXPECT_EQ(codes[1], EHA_REPAIR);
    EXPECT_EQ(codes[2], -1);

    // Writing returns the texts as they were read, with the pieces that were not understood, so
    // loading and saving a level loses nothing.
    CProperties out;
    node->writeProperties(out);
    EXPECT_EQ(stringOf(out, "ObjectsList"), text("Yard:Gate1;:Gate2;Lonely;a:b:c;"));
    EXPECT_EQ(stringOf(out, "BuildingName"), text("Mill"));
    EXPECT_EQ(stringOf(out, "BuildingActions"), text("Build;;Repair;Dance"));

    // The parsed map and codes must come along with the texts, since a clone does not go through
    // readProperties() again in this test.
    core::refptr<GHoleNode> copy(static_cast<GHoleNode*>(node->cloneNode()));
    EXPECT_EQ(copy->getObjectsList().size(), 5u);
    EXPECT_EQ(copy->getObjectMap().size(), 2u);
    EXPECT_EQ(copy->getActionCodes().size(), 3u);
    EXPECT_EQ(copy->getBuildingName(), text("Mill"));
}

TEST(HoleNodeTest, AnEmptyHoleWritesNoKeysAndTheTableDoesNotRebuildCodes) {
    core::refptr<GHoleNode> node(new GHoleNode());
    CProperties out;
    node->writeProperties(out);
    for (const char* key : {"ObjectsList", "BuildingName", "BuildingActions"})
        EXPECT_LT(out.indexOf(key), 0) << key;

    // Through the table the text changes, the codes wait for a read.
    ASSERT_TRUE(node->setPropertyByName("BuildingActions",
                                        core::refptr<IPropertyData>(new CPropertyDataString(text("Repair")))));
    EXPECT_EQ(node->getBuildingActions(), text("Repair"));
    EXPECT_TRUE(node->getActionCodes().empty());
}

// The names are matched by case, so "build" is as unknown as the empty text; both give -1, which
// stands apart from the valid codes starting at 0.
TEST(HoleNodeTest, ActionNamesTranslateToHistoryCodes) {
    const struct {
        const char* name;
        s32 code;
    } cases[] = {{"Build", 0}, {"Repair", 1}, {"PutOutFire", 2}, {"TakeOnRoadMaterials", 3}, {"build", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(historyActionFromName(text(c.name)), c.code) << c.name;
}

// --- Overlay: loading and painting -----------------------------------------------------

TEST_F(HoleNodesTest, EachHoleGetsTheImageOfTheNearestDiagonal) {
    const struct {
        const char* bounds;
        u32 side;
    } cases[] = {{"120,120", 110}, {"170,170", 175}, {"10,10", 110}, {"155,155", 155}, {"400,400", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bounds);
        // This hole has neither objects nor actions and so is not open in a level, yet it is
        // listed with its image: choosing an image does not depend on whether a hole is open.
        core::refptr<GGameLevelScene> level = loadHoles(test::node("GHoleNode", "Hole", boundsProperty(c.bounds)));
        ASSERT_TRUE(level);
        GMultipleHolesNode* overlay = overlayOf(level.get());
        ASSERT_NE(overlay, nullptr);
        ASSERT_EQ(overlay->getHoleImages().size(), 4u);
        ASSERT_EQ(overlay->getHoles().size(), 1u);
        EXPECT_EQ(overlay->getHoles()[0].Image->getSize().Width, c.side);
        // Loading again neither doubles the holes nor loses them.
        overlay->onLoaded();
        EXPECT_EQ(overlay->getHoles().size(), 1u);
    }
}

TEST_F(HoleNodesTest, AnOpenHoleIsStampedIntoTheDarkening) {
    // Without a level every hole is open; the hole's corner is its position
    // minus its pivot.
    core::refptr<BaseNode> root = load(kLevelPath);
    // The overlay is the root of its own file, so there is no level above it. The hole names no
    // task and would be closed inside a level; here it is painted, with its corner at (30 - 10, 20
    // - 10).
    Files->files[L"levels/level1/Overlay.qscn"] =
        test::node("GMultipleHolesNode",
                   "Hint1",
                   boundsProperty("400,300"),
                   hole("Hole", position("30,20") + vectorProperty("PivotPoint", "10,10")));
    core::refptr<BaseNode> loaded = load(L"levels/level1/Overlay.qscn");
    GMultipleHolesNode* overlay = nodeCast<GMultipleHolesNode>(loaded.get());
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->getHoles().size(), 1u);
    EXPECT_EQ(overlay->getHoles()[0].X, 20);
    EXPECT_EQ(overlay->getHoles()[0].Y, 10);
    CSoftwareImage* darkening = overlay->getDarkeningImage();
    ASSERT_NE(darkening, nullptr);
    EXPECT_EQ(darkening->getSize(), core::size2du(400, 300));
    ASSERT_NE(overlay->getTextureFrame(), nullptr);
    EXPECT_EQ(overlay->getAtlasTexture(), overlay->getTextureFrame());

    // (128 x 100) >> 8 = 50 under the hole, in the hole's colour.
    EXPECT_EQ(darkening->getPixel(20, 10), core::color(50, 255, 0, 0));
    // The last pixel of the 110-wide image is at offset 109, so this corner is still inside and
    // offset 110, tested below, is the first one outside.
    EXPECT_EQ(darkening->getPixel(20 + 109, 10 + 109), core::color(50, 255, 0, 0));
    // The opaque hole pixel and everything outside the hole keep the black.
    EXPECT_EQ(darkening->getPixel(21, 10), core::color(100, 0, 0, 0));
    EXPECT_EQ(darkening->getPixel(19, 10), core::color(100, 0, 0, 0));
    EXPECT_EQ(darkening->getPixel(20 + 110, 10), core::color(100, 0, 0, 0));

    // The upload put the same pixels into the texture.
    auto* texture = dynamic_cast<test::CMemoryTexture*>(overlay->getTextureFrame()->getImageTexture()->getTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_GE(texture->locks, 1);
    EXPECT_EQ(texture->texel(20, 10), core::color(50, 255, 0, 0).value);
    EXPECT_EQ(texture->texel(0, 0), core::color(100, 0, 0, 0).value);
}

// The left hole starts at (-50, -60) and reaches x 59 and y 49, so (0, 0) shows its pixel (50,
// 60). The right one starts at (60, 50) and runs past the 100 x 80 picture. The point (70, 10) is
// right of the first and above the second, so it stays black.
TEST_F(HoleNodesTest, HolePixelsOutsideTheDarkeningAreClipped) {
    Files->files[L"levels/level1/Overlay.qscn"] =
        test::node("GMultipleHolesNode",
                   "Hint1",
                   boundsProperty("100,80"),
                   hole("Left", position("-50,-60")) + hole("Right", position("60,50")));
    core::refptr<BaseNode> loaded = load(L"levels/level1/Overlay.qscn");
    GMultipleHolesNode* overlay = nodeCast<GMultipleHolesNode>(loaded.get());
    ASSERT_NE(overlay, nullptr);
    CSoftwareImage* darkening = overlay->getDarkeningImage();
    ASSERT_NE(darkening, nullptr);
    EXPECT_EQ(darkening->getPixel(0, 0), core::color(50, 255, 0, 0));
    EXPECT_EQ(darkening->getPixel(99, 79), core::color(50, 255, 0, 0));
    EXPECT_EQ(darkening->getPixel(70, 10), core::color(100, 0, 0, 0));
}

TEST_F(HoleNodesTest, APowerOfTwoTextureKeepsThePaintedAreaInItsCorner) {
    // Must be set before loading, as the overlay makes its texture then. Both 400 and 300 round up
    // to 512, and the texture rectangle keeps drawing to the painted part.
    Driver->powerOfTwoTextures = true;
    Files->files[L"levels/level1/Overlay.qscn"] =
        test::node("GMultipleHolesNode", "Hint1", boundsProperty("400,300"), hole("Hole", ""));
    core::refptr<BaseNode> loaded = load(L"levels/level1/Overlay.qscn");
    GMultipleHolesNode* overlay = nodeCast<GMultipleHolesNode>(loaded.get());
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->getDarkeningImage(), nullptr);
    EXPECT_EQ(overlay->getDarkeningImage()->getSize(), core::size2du(512, 512));
    EXPECT_FLOAT_EQ(overlay->getTextureRect().x2, 400.f / 512.f);
    EXPECT_FLOAT_EQ(overlay->getTextureRect().y2, 300.f / 512.f);

    // Drawn as one quad over the node's area showing just the painted part.
    overlay->updateDirty();
    RenderList items;
    overlay->collectRenderItems(items);
    ASSERT_EQ(items.size(), 1u); // the hole sprite has no frame of its own
    EXPECT_EQ(items[0].node, overlay);
    overlay->render(Driver);
    const core::array<SRecordedDraw>& draws = Driver->getRecordedDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    const SVertex2D& upperLeft = draws[0].vertices[0];
    // Vertices 0 and 2 are opposite corners of the quad. It must measure 400 x 300 like the node,
    // not 512 x 512 like the texture.
    const SVertex2D& lowerRight = draws[0].vertices[2];
    EXPECT_FLOAT_EQ(upperLeft.x, 0.f);
    EXPECT_FLOAT_EQ(upperLeft.y, 0.f);
    EXPECT_FLOAT_EQ(lowerRight.x, 400.f);
    EXPECT_FLOAT_EQ(lowerRight.y, 300.f);
    EXPECT_FLOAT_EQ(upperLeft.u, 0.f);
    EXPECT_FLOAT_EQ(lowerRight.u, 400.f / 512.f);
    EXPECT_FLOAT_EQ(lowerRight.v, 300.f / 512.f);
    EXPECT_EQ(draws[0].material.textureLayers[0].texture, overlay->getTextureFrame()->getDriverTexture());
}

// --- Overlay: which holes are open ------------------------------------------------------

TEST_F(HoleNodesTest, HolesStayOpenWhileTheirTaskWaits) {
    struct SHoleCase {
        const char* name;
        std::string properties;
        bool gate1Enabled;
        bool gate1Completed;
        int builds; // Build records on "Mill"
        bool open;
    };
    const std::string anyGate1 = stringProperty("ObjectsList", ":Gate1");
    // Naming an action twice asks for two records of it: one Build on "Mill" leaves the hole open,
    // two close it. "Dance" has no code that a record could match, so five Builds do not close
    // that hole.
    const std::string buildTwice =
        stringProperty("BuildingName", "Mill") + stringProperty("BuildingActions", "Build;Build");
    const SHoleCase cases[] = {
        {"any parent, location open", anyGate1, true, false, 0, true},
        {"any parent, location completed", anyGate1, true, true, 0, false},
        {"any parent, location disabled", anyGate1, false, false, 0, false},
        {"named parent", stringProperty("ObjectsList", "OnRoadLocations:Gate1"), true, false, 0, true},
        {"other parent", stringProperty("ObjectsList", "Yard:Gate1"), true, false, 0, false},
        {"unknown object", stringProperty("ObjectsList", ":Gate9"), true, false, 0, false},
        {"Build twice, one recorded", buildTwice, true, false, 1, true},
        {"Build twice, two recorded", buildTwice, true, false, 2, false},
        {"an action not in the table",
         stringProperty("BuildingName", "Mill") + stringProperty("BuildingActions", "Dance"),
         true,
         false,
         5,
         true},
        {"neither objects nor actions", "", true, false, 0, false},
    };
    for (const SHoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::refptr<GGameLevelScene> level = loadHoles(hole("Hole", c.properties));
        ASSERT_TRUE(level);
        GMultipleHolesNode* overlay = overlayOf(level.get());
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getLevel(), level.get());
        test::TestOnRoadNode* gate1 = gate(level.get(), "Gate1");
        ASSERT_NE(gate1, nullptr);
        // The gate is changed after loading and nothing is repainted in between: isHoleActive()
        // looks at the level's present state, not at what was painted.
        gate1->setEnabled(c.gate1Enabled);
        gate1->WorkState = c.gate1Completed ? IWalkSite::kWorkStateCompleted : IWalkSite::kWorkStateOpen;
        GHistoryRecord build;
        build.Action = EHA_BUILD;
        build.Place = SNameId("Mill");
        for (int i = 0; i < c.builds; ++i)
            level->addHistoryRecord(build);
        // A record on another building never counts.
        build.Place = SNameId("Smithy");
        level->addHistoryRecord(build);

        auto* holeNode = nodeCast<GHoleNode>(overlay->findChildByName(SNameId("Hole"), 1));
        EXPECT_EQ(overlay->isHoleActive(holeNode), c.open);
    }
}

TEST_F(HoleNodesTest, AnOverlayWithoutOpenHolesIsSpentAndStaysHidden) {
    // "Done" waits for nothing and is closed from the start, while "Waiting" depends on Gate1. One
    // overlay thus holds both kinds, and only the open one may be visible.
    core::refptr<GGameLevelScene> level =
        loadHoles(hole("Done", "") + hole("Waiting", stringProperty("ObjectsList", ":Gate1")));
    ASSERT_TRUE(level);
    GMultipleHolesNode* overlay = overlayOf(level.get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible()); // the level hides its overlays
    // Shown by the level: the open hole is painted and the overlay appears.
    level->showMicroTutorial(SNameId("Hint1"), 0);
    EXPECT_NE(overlay->getDarkeningImage(), nullptr);
    EXPECT_FALSE(overlay->findChildByName(SNameId("Done"), 1)->isVisible());
    EXPECT_TRUE(overlay->findChildByName(SNameId("Waiting"), 1)->isVisible());

    gate(level.get(), "Gate1")->WorkState = IWalkSite::kWorkStateCompleted;
    // Completing the gate does not touch the picture by itself; this call looks at the holes
    // again. With none left open, it drops the image along with the frame and its texture.
    overlay->updateHoles();
    EXPECT_EQ(overlay->getDarkeningImage(), nullptr);
    EXPECT_EQ(overlay->getTextureFrame(), nullptr);
    EXPECT_EQ(overlay->getAtlasTexture(), nullptr);
    // Even when made visible from outside, a spent overlay hides itself again in appear(), because
    // it has no picture to show.
    overlay->setVisible(true);
    overlay->appear();
    EXPECT_FALSE(overlay->isVisible());
    // A new driver finds nothing to rebuild.
    core::refptr<CEventSystemDriverVideoCreated> created(new CEventSystemDriverVideoCreated(Driver));
    overlay->onEvent(created.get());
    EXPECT_EQ(overlay->getTextureFrame(), nullptr);
}

TEST_F(HoleNodesTest, WithoutHoleImagesNoHoleIsMadeAndTheOverlayIsSpent) {
    // Throws out the images that SetUp() cached. They exist only in the cache, not among the
    // files, so the overlay cannot load them again. Gate1 is still waiting, which shows that the
    // missing images alone leave the overlay empty.
    Manager->clearCache();
    core::refptr<GGameLevelScene> level = loadHoles(hole("Waiting", stringProperty("ObjectsList", ":Gate1")));
    ASSERT_TRUE(level);
    GMultipleHolesNode* overlay = overlayOf(level.get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->getHoleImages().empty());
    EXPECT_TRUE(overlay->getHoles().empty());
    EXPECT_EQ(overlay->getDarkeningImage(), nullptr);
}

TEST_F(HoleNodesTest, ALostDriverDropsOnlyTheTextureAndTheNextOneRepaints) {
    core::refptr<GGameLevelScene> level = loadHoles(hole("Waiting", stringProperty("ObjectsList", ":Gate1")));
    ASSERT_TRUE(level);
    GMultipleHolesNode* overlay = overlayOf(level.get());
    ASSERT_NE(overlay->getTextureFrame(), nullptr);
    // The texture belongs to the driver and must go with it, while the darkening image lives in
    // plain memory and stays. That image is what the next driver's texture is filled from.
    core::refptr<CEventSystemDriverVideoRemoving> removing(new CEventSystemDriverVideoRemoving());
    EXPECT_FALSE(overlay->onEvent(removing.get()));
    EXPECT_EQ(overlay->getTextureFrame(), nullptr);
    EXPECT_NE(overlay->getDarkeningImage(), nullptr);

    core::refptr<test::CMemoryVideoDriver> replacement(new test::CMemoryVideoDriver());
    core::refptr<CEventSystemDriverVideoCreated> created(new CEventSystemDriverVideoCreated(replacement.get()));
    EXPECT_FALSE(overlay->onEvent(created.get()));
    ASSERT_NE(overlay->getTextureFrame(), nullptr);
    // One request shows that the new texture came from the replacement driver and was made just
    // once. The hole sits at the default position, so its first pixel is at (0, 0).
    EXPECT_EQ(replacement->textureRequests, 1);
    auto* texture = dynamic_cast<test::CMemoryTexture*>(overlay->getTextureFrame()->getImageTexture()->getTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->texel(0, 0), core::color(50, 255, 0, 0).value);
    // The texture goes before its driver does.
    overlay->onEvent(removing.get());
}

// --- Teardown ---------------------------------------------------------------------------

TEST_F(HoleNodesTest, TheLevelMayGoBeforeItsOverlay) {
    core::refptr<GGameLevelScene> level = loadHoles(hole("Waiting", stringProperty("ObjectsList", ":Gate1")));
    ASSERT_TRUE(level);
    // With the level alive this completed gate would close the hole. The picture expected at the
    // end therefore goes with the rule that without a level a hole is open.
    gate(level.get(), "Gate1")->WorkState = IWalkSite::kWorkStateCompleted;
    core::refptr<GMultipleHolesNode> overlay(overlayOf(level.get()));
    // The refptr takes over the pointer without counting it, so this adds the reference it will
    // later give back. It has to come before setParent(nullptr), which drops the parent's
    // reference.
    overlay->grab();
    overlay->setParent(nullptr);
    level = nullptr;
    // The level is destroyed only when its last holder lets go, and the cache is one of them;
    // without this call getLevel() would not be null yet.
    this->Manager->clearCache(); // the cache held the level too
    EXPECT_EQ(overlay->getLevel(), nullptr);
    // Without a level the hole counts as open again.
    overlay->updateHoles();
    EXPECT_NE(overlay->getDarkeningImage(), nullptr);
}

TEST_F(HoleNodesTest, TheOverlayMayGoBeforeItsLevel) {
    core::refptr<GGameLevelScene> level = loadHoles(hole("Waiting", stringProperty("ObjectsList", ":Gate1")));
    ASSERT_TRUE(level);
    GMultipleHolesNode* overlay = overlayOf(level.get());
    ASSERT_NE(overlay, nullptr);
    level->showMicroTutorial(SNameId("Hint1"), 0);
    // The parent held the only reference, so the pointer is dead after this line and must not be
    // used again. The overlay was being shown at the time, so the level's hide call that follows
    // must manage without it.
    EXPECT_TRUE(level->getMicroTutorialNode()->removeChild(overlay)); // destroys it
    level->hideMicroTutorial(true);
    level = nullptr;
}

} // namespace
