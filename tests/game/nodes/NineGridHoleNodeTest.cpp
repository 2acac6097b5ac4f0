/*
 * Checks a nine-cell overlay that takes pointer events everywhere but inside a rectangular hole.
 * Events are handed straight to the overlay's onEvent, whose return value tells whether the event
 * was taken or let through. Crossing between the two parts makes the overlay post game events,
 * which the scene manager's tick delivers to the recorder above it. The rest covers how the hole's
 * corners and hit shifts pass through properties, files and clones, and when the quads need
 * building again.
 */
#include "game/nodes/GNineGridHoleNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "device/events/CEventMouseInput.h"
#include "video/CQuadBatch2D.h"
#include "video/textures/AtlasTextureResource.h"

#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qen;

namespace {

// Notes the game events that rise to it and takes them.
class GameEventRecorder : public BaseNode {
public:
    using BaseNode::BaseNode;
    // Returning true ends the event's way up, so nothing above the recorder sees a game event;
    // other events keep the base behaviour.
    bool handleEvent(CEvent* event) override {
        if (event->category == EEC_GAME) {
            received.push_back(event->getTypeId());
            return true;
        }
        return BaseNode::handleEvent(event);
    }
    std::vector<u32> received;
};

// An overlay of 400 x 300 at the scene's origin with the hole
// (100, 100)-(300, 200), under a recorder, in an open scene.
class NineGridHoleNodeTest : public testing::Test {
protected:
    // The parent holds the only reference after releaseRef, so both raw pointers are good as long
    // as the scene keeps the nodes. The overlay needs a frame to be hittable at all, and
    // updateDirty comes last, after the bounds and corners it works from.
    void SetUp() override {
        Recorder = new GameEventRecorder(SContentKey(), Scene.scene.get());
        Recorder->releaseRef();
        Overlay = new GNineGridHoleNode(SContentKey(), Recorder);
        Overlay->releaseRef();
        Frame = test::makeAtlasFrame(nullptr, nullptr, 64, 64);
        Overlay->setAtlasTexture(Frame.get());
        Overlay->setBounds(core::vector3df(400.f, 300.f, 0.f));
        Overlay->setHoleTopLeft(core::vector2df(100.f, 100.f));
        Overlay->setHoleBottomRight(core::vector2df(300.f, 200.f));
        Overlay->updateDirty();
    }

    bool click(s32 x, s32 y) {
        core::refptr<CEventMouseInputLeftDown> down(new CEventMouseInputLeftDown(x, y));
        core::refptr<CEventMouseInputLeftUp> up(new CEventMouseInputLeftUp(x, y));
        const bool pressed = Overlay->onEvent(down.get());
        // A release has to be answered like its press: taking one and letting the other through
        // would leave a node below with half a click.
        EXPECT_EQ(Overlay->onEvent(up.get()), pressed);
        return pressed;
    }

    bool move(s32 x, s32 y) {
        core::refptr<CEventMouseInputMove> event(new CEventMouseInputMove(x, y));
        const bool handled = Overlay->onEvent(event.get());
        // Posted events wait for the tick; a step of 0 delivers them without advancing time.
        Scene.manager->tick(0);
        return handled;
    }

    test::SOpenScene Scene;
    GameEventRecorder* Recorder = nullptr;
    GNineGridHoleNode* Overlay = nullptr;
    core::refptr<AtlasTextureResource> Frame;
};

struct SClickCase {
    const char* name;
    s32 x;
    s32 y;
    bool swallowed;
};

// The edges belong to the border, so x = 100 is swallowed. A point beyond the 400 x 300 node is
// swallowed as well: the hole is the only way through.
TEST_F(NineGridHoleNodeTest, ClicksPassOnlyStrictlyInsideTheHole) {
    const SClickCase cases[] = {
        {"inside", 200, 150, false},
        {"on the left edge", 100, 150, true},
        {"on the bottom edge", 200, 200, true},
        {"over the border", 50, 50, true},
        {"outside the node", 500, 400, true},
    };
    for (const SClickCase& c : cases)
        EXPECT_EQ(click(c.x, c.y), c.swallowed) << c.name;
}

TEST_F(NineGridHoleNodeTest, HitShiftsNarrowThePassThroughArea) {
    Overlay->setHitShiftTopLeft(core::vector2df(10.f, 20.f));
    Overlay->setHitShiftBottomRight(core::vector2df(10.f, 20.f));
    // The area becomes (120, 120)-(280, 180).
    const SClickCase cases[] = {
        {"just inside the top left", 121, 121, false},
        {"just inside the bottom right", 279, 179, false},
        {"left of the area", 119, 150, true},
        {"above the area", 200, 119, true},
        {"below the area", 200, 181, true},
    };
    for (const SClickCase& c : cases)
        EXPECT_EQ(click(c.x, c.y), c.swallowed) << c.name;
}

TEST_F(NineGridHoleNodeTest, TheTableLimitsHitShiftsAndSceneFilesDoNot) {
    ASSERT_TRUE(Overlay->setPropertyByName(
        "HitShiftTopLeft", core::refptr<IPropertyData>(new CPropertyDataVector2d(core::vector2df(150.f, -5.f)))));
    // The limit cuts 150 to 100 and leaves the negative -5 alone.
    EXPECT_EQ(Overlay->getHitShiftTopLeft(), core::vector2df(100.f, -5.f));

    CProperties in;
    in.setVector2d("HitShiftTopLeft", core::vector2df(150.f, -5.f));
    in.setInt("HoleBottomRight", 7); // another type reads as (0, 0)
    Overlay->readProperties(in);
    EXPECT_EQ(Overlay->getHitShiftTopLeft(), core::vector2df(150.f, -5.f));
    EXPECT_EQ(Overlay->getHoleBottomRight(), core::vector2df(0.f, 0.f));
    // The file has no key for this corner, so its former value stays.
    EXPECT_EQ(Overlay->getHoleTopLeft(), core::vector2df(100.f, 100.f));

    CProperties out;
    Overlay->writeProperties(out);
    EXPECT_GE(out.indexOf("HoleTopLeft"), 0);
    EXPECT_GE(out.indexOf("HitShiftTopLeft"), 0);
    EXPECT_LT(out.indexOf("HoleBottomRight"), 0); // (0, 0) is not written
    EXPECT_LT(out.indexOf("HitShiftBottomRight"), 0);

    core::refptr<BaseNode> copy(Overlay->cloneNode());
    auto* hole = nodeCast<GNineGridHoleNode>(copy.get());
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->getHoleTopLeft(), core::vector2df(100.f, 100.f));
    // 150 is above the table's limit, so the clone took the value without passing through it.
    EXPECT_EQ(hole->getHitShiftTopLeft(), core::vector2df(150.f, -5.f));
}

TEST_F(NineGridHoleNodeTest, ThePointerEnteringAndLeavingTheBlockingPartIsPostedOnce) {
    EXPECT_TRUE(move(50, 50));
    EXPECT_TRUE(move(60, 60));
    // Two moves, one event: only the change from outside to inside is reported.
    EXPECT_EQ(Recorder->received, std::vector<u32>{GET_HOLE_OVERLAY_ENTER});
    EXPECT_TRUE(Overlay->isPointerInside());

    EXPECT_FALSE(move(200, 150));
    EXPECT_FALSE(move(210, 150));
    EXPECT_EQ(Recorder->received, (std::vector<u32>{GET_HOLE_OVERLAY_ENTER, GET_HOLE_OVERLAY_LEAVE}));
    EXPECT_FALSE(Overlay->isPointerInside());
}

TEST_F(NineGridHoleNodeTest, AnOverlayThatCannotBeHitLetsEverythingThrough) {
    struct SCase {
        const char* name;
        void (*apply)(GNineGridHoleNode&);
    };
    const SCase cases[] = {
        {"tint alpha 20", [](GNineGridHoleNode& node) { node.setTintColor(core::color(20, 255, 255, 255)); }},
        {"hidden", [](GNineGridHoleNode& node) { node.setVisible(false); }},
        {"not hittable", [](GNineGridHoleNode& node) { node.setCanBeHit(false); }},
        {"no frame", [](GNineGridHoleNode& node) { node.setAtlasTexture(nullptr); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh overlay. Those of earlier rows stay in the scene, but click and
        // move send their events to the newest one only.
        SetUp();
        c.apply(*Overlay);
        EXPECT_FALSE(click(50, 50));
        EXPECT_FALSE(move(50, 50));
        EXPECT_FALSE(Overlay->isPointerInside());
    }
}

TEST_F(NineGridHoleNodeTest, TheCentreCellCoversTheHoleAndAnUnchangedCornerCostsNothing) {
    test::CMemoryVideoDriver driver;
    Overlay->render(&driver);
    driver.getQuadBatch()->flushNow();
    EXPECT_FALSE(Overlay->areQuadsDirty());
    // The nine cells run row by row from the top left, so 4 is the centre and 8 the bottom right;
    // in a cell, vertex 0 is the top left corner and vertex 2 the bottom right.
    const SQuadBatchEntry& centre = Overlay->getQuads()[4];
    EXPECT_FLOAT_EQ(centre.vertices[0].x, 100.f);
    EXPECT_FLOAT_EQ(centre.vertices[0].y, 100.f);
    EXPECT_FLOAT_EQ(centre.vertices[2].x, 300.f);
    EXPECT_FLOAT_EQ(centre.vertices[2].y, 200.f);
    // The outer cells reach the node's edges.
    EXPECT_FLOAT_EQ(Overlay->getQuads()[0].vertices[0].x, 0.f);
    EXPECT_FLOAT_EQ(Overlay->getQuads()[8].vertices[2].x, 400.f);

    Overlay->setHoleTopLeft(core::vector2df(100.f, 100.f));
    EXPECT_FALSE(Overlay->areQuadsDirty());
    Overlay->setHoleTopLeft(core::vector2df(120.f, 100.f));
    EXPECT_TRUE(Overlay->areQuadsDirty());
}

} // namespace
