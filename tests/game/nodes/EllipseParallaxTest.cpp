/*
 * Exercises a node that carries its children round an ellipse and a layer that scrolls a row of
 * tiles and wraps them. For the ellipse, readProperties draws the start angle from a range, tick
 * advances the angle and places the children, and collecting inside a scene puts the node on the
 * scheduler. For the layer, onLoaded records the tiles as the strip, and moveBy scales the
 * caller's delta, shifts the strip against it and moves an end tile to the other side. Apart from
 * the scheduler test, the tests call tick and moveBy by hand, so nothing depends on real time.
 */
#include "game/nodes/GEllipseMovableNode.h"
#include "game/nodes/GParallaxLayerNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/threads/CScheduler.h"
#include "scene/SceneNode.h"

#include "game/nodes/GameNodesTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qen;

namespace {

using core::refptr;
using core::vector2df;

// Wider than a plain rounding margin, because the angle is summed up from many small steps before
// it is compared.
constexpr f32 kLoose = 1e-2f;

// An ellipse node with two children, read from the given properties.
refptr<GEllipseMovableNode> ellipseFrom(const CProperties& in) {
    refptr<GEllipseMovableNode> node(new GEllipseMovableNode());
    // This child has a depth other than 0, so a test can see that running round the ellipse leaves
    // depth alone.
    test::addNamed(node.get(), "a")->setPosition(core::vector3df(0.f, 0.f, 5.f));
    test::addNamed(node.get(), "b");
    node->readProperties(in);
    return node;
}

// Advances in whole ticks, so the last one may run past ms when ms is not a multiple of the
// interval.
void tickFor(GEllipseMovableNode& node, u32 ms) {
    for (u32 t = 0; t < ms; t += GEllipseMovableNode::kTickIntervalMs)
        node.tick(GEllipseMovableNode::kTickIntervalMs);
}

// Three 100 wide tiles at x 0, 100 and 200, loaded as the strip.
refptr<GParallaxLayerNode> threeTiles(const vector2df& ratio = vector2df(1.f, 1.f)) {
    refptr<GParallaxLayerNode> layer(new GParallaxLayerNode());
    const char* names[] = {"t0", "t1", "t2"};
    for (int i = 0; i < 3; ++i) {
        BaseNode* tile = test::addNamed(layer.get(), names[i]);
        tile->setPosition(core::vector3df(100.f * i, 7.f, 0.f));
    }
    // The tiles must be children before onLoaded runs, since one added later stays out of the
    // strip.
    layer->setVelocityRatio(ratio);
    layer->onLoaded();
    return layer;
}

std::vector<f32> stripXs(const GParallaxLayerNode& layer) {
    std::vector<f32> xs;
    for (BaseNode* tile : layer.getStrip())
        xs.push_back(tile->getPosition().x);
    return xs;
}

} // namespace

TEST(EllipseMovableNode, ChildrenRunAroundTheEllipseAndTheAngleWrapsBothWays) {
    CProperties plain;
    refptr<GEllipseMovableNode> node = ellipseFrom(plain);
    EXPECT_EQ(node->getAngle(), 0.f);
    tickFor(*node, 9000);
    EXPECT_NEAR(node->getAngle(), 90.f, kLoose);
    // Both children share one place. At 90 degrees the cosine is 0 and the sine 1, so y equals the
    // full size of 100: the size counts as a half axis, not as the whole width.
    for (BaseNode* child : node->getChildren()) {
        EXPECT_NEAR(child->getPosition().x, 0.f, kLoose);
        EXPECT_NEAR(child->getPosition().y, 100.f, kLoose);
    }
    EXPECT_EQ(node->getChildren()[0]->getPosition().z, 5.f) << "depth stays";

    CProperties backwards;
    backwards.setInt("AngularVelocity", -10);
    backwards.setInt("EllipseSizeY", 40);
    node = ellipseFrom(backwards);
    node->tick(GEllipseMovableNode::kTickIntervalMs);
    // One tick takes 0.3 degrees off the start angle of 0, and the result wraps to 359.7 instead
    // of turning negative. The child then sits just above the axis, at 40 * sin(359.7 degrees),
    // about -0.21.
    EXPECT_NEAR(node->getAngle(), 359.7f, kLoose);
    EXPECT_NEAR(node->getChildren()[1]->getPosition().y, 40.f * std::sin(359.7 * 0.017453292), kLoose);
}

TEST(EllipseMovableNode, TheStartAngleIsDrawnFromTheInitialRangeAndAReversedRangeIsSwapped) {
    test::seededRandom(7);
    CProperties fixed;
    // Equal limits leave one possible start angle, so each load must give exactly 45.
    fixed.setInt("InitialAngleMin", 45);
    fixed.setInt("InitialAngleMax", 45);
    for (int load = 0; load < 3; ++load) {
        refptr<GEllipseMovableNode> node = ellipseFrom(fixed);
        EXPECT_EQ(node->getAngle(), 45.f);
        node->tick(GEllipseMovableNode::kTickIntervalMs);
        // 45 degrees and the small advance of one tick.
        const f64 radians = 45.3 * 0.017453292;
        EXPECT_NEAR(node->getChildren()[0]->getPosition().x, 100.0 * std::cos(radians), kLoose);
        EXPECT_NEAR(node->getChildren()[0]->getPosition().y, 100.0 * std::sin(radians), kLoose);
    }

    CProperties reversed;
    reversed.setInt("InitialAngleMin", 200);
    reversed.setInt("InitialAngleMax", 100);
    for (int load = 0; load < 20; ++load) {
        // Each load gets a new recorder, made before the node reads its properties, so the count
        // of one warning belongs to that load alone.
        test::LogRecorder log;
        refptr<GEllipseMovableNode> node = ellipseFrom(reversed);
        EXPECT_GE(node->getAngle(), 100.f);
        EXPECT_LE(node->getAngle(), 200.f);
        EXPECT_EQ(node->getInitialAngleMin(), 100);
        EXPECT_EQ(node->getInitialAngleMax(), 200);
        EXPECT_EQ(log.count(core::ELL_WARNING, "InitialAngleMin 200 is above InitialAngleMax 100"), 1u) << log.all();
    }

    // The table sets a range without moving the current angle.
    refptr<GEllipseMovableNode> node = ellipseFrom(fixed);
    node->setPropertyByName("InitialAngleMax", refptr<IPropertyData>(new CPropertyDataInt(300)));
    EXPECT_EQ(node->getAngle(), 45.f);
    EXPECT_EQ(node->getInitialAngleMax(), 300);
}

TEST(EllipseMovableNode, WritesSizesAndSpeedUnlessZeroAndStartAnglesWithinAFullTurn) {
    struct SCase {
        s32 sizeX;
        s32 minAngle;
        s32 maxAngle;
        bool sizeWritten;
        bool minWritten;
        bool maxWritten;
    };
    // A zero size is left out. An angle is left out when it is 0, negative or above 360, and both
    // are left out when the lower limit exceeds the upper one, as in 90..10. 360 itself is still
    // written, 400 is not.
    const SCase cases[] = {
        {100, 0, 0, true, false, false},
        {0, 10, 90, false, true, true},
        {5, 90, 10, true, false, false},
        {5, 360, 400, true, true, false},
        {5, -10, 30, true, false, true},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.sizeX << " " << row.minAngle << ".." << row.maxAngle);
        refptr<GEllipseMovableNode> node(new GEllipseMovableNode());
        // The values are set by name because readProperties would swap the reversed pair before it
        // could be written.
        node->setPropertyByName("EllipseSizeX", refptr<IPropertyData>(new CPropertyDataInt(row.sizeX)));
        node->setPropertyByName("InitialAngleMin", refptr<IPropertyData>(new CPropertyDataInt(row.minAngle)));
        node->setPropertyByName("InitialAngleMax", refptr<IPropertyData>(new CPropertyDataInt(row.maxAngle)));
        CProperties out;
        node->writeProperties(out);
        EXPECT_EQ(out.indexOf("EllipseSizeX") >= 0, row.sizeWritten);
        EXPECT_EQ(out.indexOf("InitialAngleMin") >= 0, row.minWritten);
        EXPECT_EQ(out.indexOf("InitialAngleMax") >= 0, row.maxWritten);
        // Since a size of 0 leaves no entry, reading the result back gives the default size and
        // not 0.
        refptr<GEllipseMovableNode> back = ellipseFrom(out);
        EXPECT_EQ(back->getEllipseSizeX(), row.sizeX == 0 ? GEllipseMovableNode::kDefaultEllipseSize : row.sizeX);
    }
}

TEST(EllipseMovableNode, StartsOnTheScenesSchedulerWhenFirstCollected) {
    test::SOpenScene open;
    refptr<GEllipseMovableNode> loose(new GEllipseMovableNode());
    RenderList list;
    loose->collectRenderItems(list);
    EXPECT_EQ(loose->getScheduler(), nullptr) << "outside a scene it waits";

    open.scene->addChild(loose.get());
    open.collect();
    EXPECT_EQ(loose->getScheduler(), open.scheduler());
    EXPECT_EQ(loose->getInterval(), GEllipseMovableNode::kTickIntervalMs);

    refptr<BaseNode> copy(loose->cloneNode());
    EXPECT_EQ(nodeCast<GEllipseMovableNode>(copy.get())->getAngularVelocity(), loose->getAngularVelocity());
    // The node leaves the scheduler first and the scene second, while loose still holds it.
    loose->setScheduler(nullptr);
    open.scene->removeChild(loose.get());
}

TEST(ParallaxLayerNode, MovesItsTilesByTheScaledDeltaAndWrapsOneTileEitherWay) {
    refptr<GParallaxLayerNode> layer = threeTiles(vector2df(0.5f, 1.f));
    vector2df delta(10.f, 0.f);
    // The call writes 10 * 0.5 = 5 back into delta and moves the tiles the other way, so 0, 100,
    // 200 become -5, 95, 195.
    layer->moveBy(delta, 0.f);
    EXPECT_EQ(delta, vector2df(5.f, 0.f)) << "the caller sees the scaled delta";
    EXPECT_EQ(stripXs(*layer), (std::vector<f32>{-5.f, 95.f, 195.f}));
    // threeTiles placed its tiles at depth 0, so this 2 comes from the tile's place in the strip.
    EXPECT_EQ(layer->getStrip()[2]->getPosition().z, 2.f);
    for (int i = 0; i < 19; ++i) {
        // The delta is set anew for each step because the call before left it scaled to 5. Passing
        // that on would halve the step every time.
        delta = vector2df(10.f, 0.f);
        layer->moveBy(delta, 0.f);
    }
    EXPECT_EQ(stripXs(*layer), (std::vector<f32>{-100.f, 0.f, 100.f})) << "not wholly before the edge yet";
    // Twenty steps of 5 have brought the first tile to -100, where its right edge just touches 0.
    // This step takes it wholly past the edge, so it goes behind the last tile, to 95 + 100 = 195,
    // with a depth one higher than that tile's 2.
    delta = vector2df(10.f, 0.f);
    layer->moveBy(delta, 0.f);
    EXPECT_EQ(stripXs(*layer), (std::vector<f32>{-5.f, 95.f, 195.f}));
    EXPECT_EQ(layer->getStrip()[2]->getName(), SNameId("t0"));
    EXPECT_EQ(layer->getStrip()[2]->getPosition().z, 3.f);

    refptr<GParallaxLayerNode> back = threeTiles();
    // Moving back would leave a gap before the first tile, now at 10, so the last tile goes to 10
    // - 100 = -90. It keeps its y and gets a depth one below the first tile's 0.
    delta = vector2df(-10.f, 0.f);
    back->moveBy(delta, 0.f);
    EXPECT_EQ(stripXs(*back), (std::vector<f32>{-90.f, 10.f, 110.f}));
    EXPECT_EQ(back->getStrip()[0]->getName(), SNameId("t2"));
    EXPECT_EQ(back->getStrip()[0]->getPosition().y, 7.f);
    EXPECT_EQ(back->getStrip()[0]->getPosition().z, -1.f);
}

TEST(ParallaxLayerNode, OneTileScrollsWithoutWrappingAndTilesLeavingTheLayerLeaveTheStrip) {
    refptr<GParallaxLayerNode> single(new GParallaxLayerNode());
    test::addNamed(single.get(), "only");
    single->onLoaded();
    // A lone tile has no neighbour to be placed behind, so it runs on far past its own width: 30 *
    // 10 = 300 and 30 * 2 = 60, both against the delta.
    for (int i = 0; i < 30; ++i) {
        vector2df delta(10.f, 2.f);
        single->moveBy(delta, 0.f);
    }
    EXPECT_EQ(single->getStrip()[0]->getPosition(), core::vector3df(-300.f, -60.f, 0.f));

    refptr<GParallaxLayerNode> layer = threeTiles();
    refptr<BaseNode> gone(layer->getStrip()[1]);
    // The extra grab gives gone a reference of its own, so the tile outlives removeChild and is
    // let go by the assignment below. That happens before moveBy walks the strip, which therefore
    // must have dropped the tile by then.
    gone->grab();
    layer->removeChild(gone.get());
    gone = nullptr;
    // With a ratio of 1 the call leaves delta unchanged, so it can be passed twice. The gap left
    // by the removed tile is not closed: 0 and 200 become -1 and 199.
    vector2df delta(1.f, 0.f);
    layer->moveBy(delta, 0.f);
    EXPECT_EQ(stripXs(*layer), (std::vector<f32>{-1.f, 199.f}));
    // Tiles added later are not in the strip.
    test::addNamed(layer.get(), "late");
    layer->moveBy(delta, 0.f);
    EXPECT_EQ(layer->getStrip().size(), 2u);
}

TEST(ParallaxLayerNode, VelocityRatioIsWrittenUnlessOneToOne) {
    refptr<GParallaxLayerNode> layer(new GParallaxLayerNode());
    CProperties none;
    layer->writeProperties(none);
    EXPECT_LT(none.indexOf("VelocityRatio"), 0);
    layer->setVelocityRatio(vector2df(0.25f, 0.f));
    CProperties out;
    layer->writeProperties(out);
    refptr<GParallaxLayerNode> back(new GParallaxLayerNode());
    back->readProperties(out);
    EXPECT_EQ(back->getVelocityRatio(), vector2df(0.25f, 0.f));
    CProperties wrong;
    // The node already holds (0.25, 0), so a value of the wrong type has to overwrite that with
    // (0, 0) and not leave it standing.
    wrong.setInt("VelocityRatio", 3);
    back->readProperties(wrong);
    EXPECT_EQ(back->getVelocityRatio(), vector2df(0.f, 0.f));
}
