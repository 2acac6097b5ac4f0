/*
 * Exercises a node's matrix, colour, hit testing, render list and clipping. The tests set local
 * values on a small tree and call updateDirty on its root, which also brings the nodes below it up
 * to date, before they read absolute matrices and colours; the relative matrix can be read
 * straight after the setters. Hit tests and clip rectangles then work from those absolute values.
 * Each tree is owned by the reference to its root, so the plain child pointers are good only while
 * that root lives.
 */
#include "NodeTestSupport.h"
#include "support/MemoryVideoDriver.h"
#include "video/CQuadBatch2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace qen;
using namespace qen::test;

namespace {

// For elements that pass through a sine, cosine or tangent, where 90 degrees need not give an
// exact 0. Elements made only of sums and products are compared with EXPECT_FLOAT_EQ instead.
constexpr f32 kTolerance = 1e-5f;

// A node that is hit inside its rectangle and draws itself with a texture.
class DrawnNode : public RecordingNode {
public:
    using RecordingNode::RecordingNode;
    QEN_NODE_CLONE(DrawnNode)

    bool isHitAt(const core::vector2df& point) const override { return isPointInside(point); }

    // Lists the node before its children. A hidden node returns before anything else, which keeps
    // its whole subtree off the list and also leaves its transform dirty.
    void collectRenderItems(RenderList& list) override {
        if (!isVisible())
            return;
        // Must come before element 14 is read below, or the entry would carry the depth from
        // before the last move.
        updateDirty();
        list.push_back({this, texture, getAbsoluteTransform()[14]});
        BaseNode::collectRenderItems(list);
    }

    IVideoTexture* texture = nullptr;
};

// Makes an address that stands for a texture but points at none, so it may be compared and never
// dereferenced. Larger numbers give larger addresses, which the sorting test relies on.
IVideoTexture* fakeTexture(std::uintptr_t n) { return reinterpret_cast<IVideoTexture*>(n * 16); }

// Where the 2D part of a node matrix takes a local point.
core::vector2df mapPoint(const core::matrix4& m, const core::vector2df& p) {
    // Elements 0 and 1 are where the local x axis goes, 4 and 5 where the y axis goes, 12 and 13
    // the translation. With a scale of 2 and a translation of (120, 60), the point (1, 0) lands at
    // (122, 60).
    return core::vector2df(m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]);
}

TEST(NodeTransform, PivotLandsOnThePosition) {
    auto root = makeRoot();
    root->setPosition({10.f, 20.f, 0.f});
    root->setPivotPoint({5.f, 5.f});
    root->updateDirty();
    const core::matrix4& a = root->getAbsoluteTransform();
    // The translation is position minus pivot when nothing is turned or scaled: 10 - 5 = 5 and 20
    // - 5 = 15. The local point (5, 5) therefore lands on (10, 20).
    EXPECT_FLOAT_EQ(a[12], 5.f);
    EXPECT_FLOAT_EQ(a[13], 15.f);
}

TEST(NodeTransform, RotationAndScaleMapTheLocalXAxis) {
    auto root = makeRoot();
    root->setPosition({7.f, 3.f, 0.f});
    root->setRotation({0.f, 0.f, 90.f});
    root->setScale({2.f, 1.f, 1.f});
    // Read without updateDirty: the relative matrix comes from the values just set.
    const core::matrix4 r = root->getRelativeTransform();
    // The local point (1, 0) lands at (R0, R1) relative to the position.
    EXPECT_NEAR(r[0], 0.f, kTolerance);
    // The scale acts before the rotation: the x axis (1, 0) is stretched to (2, 0) and then turned
    // to (0, 2). The y axis keeps its length of 1 and turns to (-1, 0). Scaling after the turn
    // would leave elements 1 and 4 at 1 and -2.
    EXPECT_NEAR(r[1], 2.f, kTolerance);
    EXPECT_NEAR(r[4], -1.f, kTolerance);
    EXPECT_NEAR(r[5], 0.f, kTolerance);
    EXPECT_FLOAT_EQ(r[12], 7.f);
    EXPECT_FLOAT_EQ(r[13], 3.f);
}

TEST(NodeTransform, TinyRotationAndScaleCountAsNone) {
    // Rotation and scale count only when they pass 1e-6; at 1e-6 itself
    // they do not.
    struct Case {
        const char* what;
        f32 rotation;
        f32 scaleX;
        f32 scaleY;
        bool rotated;
        bool scaled;
    };
    // Floats just above 1 are about 1.2e-7 apart, so a sum such as 1 + 1e-6 is itself rounded. The
    // cases that must count use 4e-6, far enough from the threshold for rounding not to matter.
    const Case cases[] = {
        {"tiny rotation and scale", 0.0000005f, 1.0000005f, 1.f, false, false},
        {"rotation at the threshold", 1e-6f, 1.f, 1.f, false, false},
        {"negative rotation at the threshold", -1e-6f, 1.f, 1.f, false, false},
        {"rotation past the threshold", 4e-6f, 1.f, 1.f, true, false},
        {"scale x at the threshold above", 0.f, 1.f + 1e-6f, 1.f, false, false},
        {"scale x at the threshold below", 0.f, 1.f - 1e-6f, 1.f, false, false},
        {"scale y at the threshold above", 0.f, 1.f, 1.f + 1e-6f, false, false},
        {"scale x past the threshold", 0.f, 1.f + 4e-6f, 1.f, false, true},
        {"scale y past the threshold", 0.f, 1.f, 1.f - 4e-6f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = makeRoot();
        root->setRotation({0.f, 0.f, c.rotation});
        root->setScale({c.scaleX, c.scaleY, 1.f});
        const core::matrix4 r = root->getRelativeTransform();
        // The comparisons are exact on purpose: a value that counts as none must leave precisely 1
        // and 0 behind, not something close. Rotation does not disturb the scale check, because
        // the cosine of 4e-6 degrees rounds to 1, while its sine, about 7e-8, still shows in
        // elements 1 and 4.
        EXPECT_EQ(r[0] != 1.f || r[5] != 1.f, c.scaled);
        EXPECT_EQ(r[1] != 0.f, c.rotated);
        EXPECT_EQ(r[4] != 0.f, c.rotated);
    }
}

TEST(NodeTransform, SkewIsAppliedOnceItsTangentsAreCached) {
    auto root = makeRoot();
    root->setSkew({45.f, 0.f});
    EXPECT_TRUE(root->isSkewDirty());
    // Before updateDirty the tangents are not known yet.
    EXPECT_FLOAT_EQ(root->getRelativeTransform()[4], 0.f);
    // One call has to do both steps in order, first the tangents and then the matrix, since the
    // absolute matrix is expected to lean straight afterwards.
    root->updateDirty();
    EXPECT_FALSE(root->isSkewDirty());
    // The tangent of 45 degrees is 1, so a point moves one unit along x for each unit of y.
    // Element 1 stays 0 because the second angle is 0.
    EXPECT_NEAR(root->getAbsoluteTransform()[4], 1.f, kTolerance);
    EXPECT_FLOAT_EQ(root->getAbsoluteTransform()[1], 0.f);
    // The other axis leans the other column.
    root->setSkew({0.f, 45.f});
    root->updateDirty();
    EXPECT_FLOAT_EQ(root->getAbsoluteTransform()[4], 0.f);
    EXPECT_NEAR(root->getAbsoluteTransform()[1], 1.f, kTolerance);
}

TEST(NodeTransform, ChildComposesWithItsParentAndDepthsAdd) {
    // Only the root is updated below, so the values read from the child and grandchild also show
    // that the update goes down the tree.
    auto root = makeRoot();
    root->setPosition({100.f, 50.f, 1.f});
    root->setScale({2.f, 2.f, 1.f});
    auto* child = addNode(root.get(), "child");
    child->setPosition({10.f, 5.f, 2.f});
    auto* grandchild = addNode(child, "grandchild");
    grandchild->setRotation({0.f, 0.f, 90.f});
    root->updateDirty();

    // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120 and 50 + 2 * 5 = 60.
    // The depth is 1 + 2 = 3.
    const core::matrix4& a = child->getAbsoluteTransform();
    EXPECT_FLOAT_EQ(a[0], 2.f);
    EXPECT_FLOAT_EQ(a[5], 2.f);
    EXPECT_FLOAT_EQ(a[12], 120.f);
    EXPECT_FLOAT_EQ(a[13], 60.f);
    EXPECT_FLOAT_EQ(a[14], 3.f);

    // The grandchild's local x axis points down, twice as long.
    const core::matrix4& g = grandchild->getAbsoluteTransform();
    // The grandchild sits at the child's origin, so it shares the translation (120, 60) and the
    // depth 3. Its own quarter turn sends the x axis to (0, 1), and the root's scale doubles that
    // to (0, 2).
    EXPECT_NEAR(g[0], 0.f, kTolerance);
    EXPECT_NEAR(g[1], 2.f, kTolerance);
    EXPECT_FLOAT_EQ(g[12], 120.f);
    EXPECT_FLOAT_EQ(g[14], 3.f);

    // Under a turned, skewed and unevenly scaled parent every element of the
    // 2D part mixes: the child's absolute matrix maps a point as the child's
    // relative matrix and then the parent's do.
    auto tilted = makeRoot();
    // The angles and the unequal scales leave no element of the 2D part at 0 or 1, so a product
    // taken in the wrong order, or with a swapped element, cannot agree by chance.
    tilted->setPosition({30.f, -20.f, 0.f});
    tilted->setRotation({0.f, 0.f, 30.f});
    tilted->setScale({2.f, 3.f, 1.f});
    tilted->setSkew({20.f, 10.f});
    auto* turned = addNode(tilted.get(), "turned");
    turned->setPosition({5.f, 7.f, 0.f});
    turned->setRotation({0.f, 0.f, -50.f});
    turned->setScale({1.5f, 0.5f, 1.f});
    tilted->updateDirty();
    const core::matrix4& parent = tilted->getAbsoluteTransform();
    const core::matrix4 relative = turned->getRelativeTransform();
    // The origin and the ends of both axes fix a 2D affine map completely. Agreement at these
    // three points therefore means agreement at all others.
    for (const core::vector2df& local :
         {core::vector2df(0.f, 0.f), core::vector2df(1.f, 0.f), core::vector2df(0.f, 1.f)}) {
        const core::vector2df expected = mapPoint(parent, mapPoint(relative, local));
        const core::vector2df actual = mapPoint(turned->getAbsoluteTransform(), local);
        // Wider than kTolerance, because the coordinates run into the tens and rounding from two
        // successive mappings adds up.
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << local.x << "," << local.y;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << local.x << "," << local.y;
    }
}

TEST(NodeTransform, DirtyFlagsFollowTheSetters) {
    auto root = makeRoot();
    // Clears whatever flags a new node starts with, so that the flags seen later come from the
    // calls under test.
    root->updateDirty();
    EXPECT_FALSE(root->isTransformDirty());
    EXPECT_FALSE(root->isColorDirty());
    // Moving nodes around the tree marks nothing.
    auto* child = addNode(root.get(), "child");
    child->updateDirty();
    // The child already hangs under the root, so this adds it a second time. The root's flag has
    // to stay clear through that.
    root->addChild(child);
    EXPECT_FALSE(root->isTransformDirty());

    // Each transform setter alone marks the transform.
    const std::function<void(BaseNode&)> setters[] = {
        [](BaseNode& n) {
            n.setPosition({1.f, 2.f, 0.f});
        },
        [](BaseNode& n) {
            n.setRotation({0.f, 0.f, 10.f});
        },
        [](BaseNode& n) {
            n.setScale({2.f, 2.f, 1.f});
        },
        [](BaseNode& n) {
            n.setPivotPoint({3.f, 4.f});
        },
    };
    // Each round ends with a clean node. Without that, the mark left by one setter would hide
    // another that marks nothing.
    for (const auto& set : setters) {
        set(*root);
        EXPECT_TRUE(root->isTransformDirty());
        root->updateDirty();
        EXPECT_FALSE(root->isTransformDirty());
    }

    // Bounds mark the transform and the tint marks the colour. Both flags are then cleared by a
    // single updateDirty.
    root->setBounds({10.f, 10.f, 0.f});
    EXPECT_TRUE(root->isTransformDirty());
    root->setTintColor(core::color(0x80FFFFFFu));
    EXPECT_TRUE(root->isColorDirty());
    root->updateDirty();
    EXPECT_FALSE(root->isTransformDirty());
    EXPECT_FALSE(root->isColorDirty());
    // The child's own tint was left alone, so the root's alpha arrives unchanged, although only
    // the root was told to update.
    EXPECT_EQ(child->getAbsoluteColor().getAlpha(), 0x80u);
}

TEST(NodeColor, ChannelsMultiplyParentToChild) {
    struct Case {
        u32 parentTint;
        u32 childTint;
        u32 expected;
    };
    // Values are alpha, red, green, blue from the top byte down, and each channel is multiplied on
    // its own. In the last case alpha becomes 0 while green stays 255: a fully transparent colour
    // still keeps its other channels.
    const Case cases[] = {
        {0x80FFFFFFu, 0x80FFFFFFu, 0x40FFFFFFu}, // 128 x 128 / 255 = 64.25, truncated
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, // full stays full
        {0xFF804020u, 0xFFFFFFFFu, 0xFF804020u}, // white child shows the parent
        {0xFFFFFFFFu, 0x00102030u, 0x00102030u},
        {0x00FFFFFFu, 0xFF00FF00u, 0x0000FF00u},
    };
    for (const Case& c : cases) {
        auto root = makeRoot();
        root->setTintColor(core::color(c.parentTint));
        auto* child = addNode(root.get(), "child");
        child->setTintColor(core::color(c.childTint));
        root->updateDirty();
        // A root has no parent to multiply with, so its absolute colour is its tint.
        EXPECT_EQ(root->getAbsoluteColor().value, c.parentTint);
        EXPECT_EQ(child->getAbsoluteColor().value, c.expected) << std::hex << c.parentTint << " " << c.childTint;
    }
}

TEST(NodeHitTest, PointInsideIsStrictOnEveryEdge) {
    auto root = makeRoot();
    root->setPosition({10.f, 10.f, 0.f});
    root->setBounds({100.f, 50.f, 0.f});
    root->updateDirty();
    struct Case {
        core::vector2df point;
        bool inside;
    };
    // The rectangle runs from (10, 10) to (110, 60). Points with x at 10 or 110, or y at 10 or 60,
    // lie on an edge and count as outside.
    const Case cases[] = {
        {{11.f, 11.f}, true},
        {{109.9f, 59.9f}, true},
        {{10.f, 30.f}, false},
        {{110.f, 30.f}, false},
        {{50.f, 10.f}, false},
        {{50.f, 60.f}, false},
        {{0.f, 0.f}, false},
        {{200.f, 30.f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->isPointInside(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(NodeHitTest, PointInsideFollowsRotationAndFailsWhenSingular) {
    auto root = makeRoot();
    // A quarter turn takes local (x, y) to (-y, x). The point (-10, 50) goes back to local (50,
    // 10), inside the 100 by 20 rectangle, while (10, 50) goes back to (50, -10), above it.
    root->setRotation({0.f, 0.f, 90.f});
    root->setBounds({100.f, 20.f, 0.f});
    root->updateDirty();
    // Turned a quarter clockwise: the rectangle now extends left and down.
    EXPECT_TRUE(root->isPointInside({-10.f, 50.f}));
    EXPECT_FALSE(root->isPointInside({10.f, 50.f}));

    // With no extent along x the matrix has no inverse, so no point can be taken back to local
    // space. The test then has to answer false, even for the point that was inside before.
    root->setScale({0.f, 1.f, 1.f});
    root->updateDirty();
    EXPECT_FALSE(root->isPointInside({-10.f, 50.f}));
}

TEST(NodeHitTest, FindHitNodeSkipsHiddenAndUnhittableSubtrees) {
    // The children's bounds are not set here: the test relies on a new node covering (50, 50) but
    // not (150, 50).
    core::refptr<DrawnNode> root(new DrawnNode());
    root->setBounds({0.f, 0.f, 0.f}); // the root itself is never hit
    auto* hidden = addNode<DrawnNode>(root.get(), "hidden");
    auto* blocked = addNode<DrawnNode>(root.get(), "blocked");
    auto* open = addNode<DrawnNode>(root.get(), "open");
    auto* inner = addNode<DrawnNode>(blocked, "inner");
    hidden->setVisible(false);
    // Closes the whole branch: inner could be hit itself, yet is not reached through blocked.
    blocked->setCanBeHit(false);
    root->updateDirty();

    EXPECT_EQ(root->findHitNode({50.f, 50.f}), open);
    // Changing only whether a node can be hit needs no updateDirty before the next search, unlike
    // the change of bounds further down.
    open->setCanBeHit(false);
    EXPECT_EQ(root->findHitNode({50.f, 50.f}), nullptr);
    blocked->setCanBeHit(true);
    // The parent is tested before its children.
    EXPECT_EQ(root->findHitNode({50.f, 50.f}), blocked);
    // Empty bounds only make blocked itself miss. Its children are still searched, which is the
    // difference from setCanBeHit(false).
    blocked->setBounds({0.f, 0.f, 0.f});
    root->updateDirty();
    EXPECT_EQ(root->findHitNode({50.f, 50.f}), inner);
    EXPECT_EQ(root->findHitNode({150.f, 50.f}), nullptr);
    root->setVisible(false);
    EXPECT_EQ(root->findHitNode({50.f, 50.f}), nullptr);
}

TEST(NodeRenderItems, HiddenSubtreesAddNothingAndClippedNodesStandForTheirChildren) {
    core::refptr<DrawnNode> root(new DrawnNode());
    auto* a = addNode<DrawnNode>(root.get(), "a");
    auto* hidden = addNode<DrawnNode>(root.get(), "hidden");
    addNode<DrawnNode>(hidden, "underHidden");
    auto* clipper = addNode<RecordingNode>(root.get(), "clipper");
    addNode<DrawnNode>(clipper, "clipped");
    // Clips but has no children, so there is nothing to draw on their behalf and no entry for it.
    addNode<RecordingNode>(root.get(), "emptyClipper")->setChildrenClipped(true);
    hidden->setVisible(false);
    clipper->setChildrenClipped(true);
    clipper->setPosition({0.f, 0.f, 4.f});

    RenderList list;
    // No updateDirty is called first: collecting brings the visible nodes up to date itself, which
    // is how the clipper's depth of 4 reaches its entry.
    root->collectRenderItems(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].node, root.get());
    EXPECT_EQ(list[1].node, a);
    EXPECT_EQ(list[2].node, clipper);
    // The clipper's entry stands for children that may use several textures, so it names none.
    EXPECT_EQ(list[2].texture, nullptr);
    EXPECT_FLOAT_EQ(list[2].z, 4.f);
    // A hidden node's transform is not brought up to date on its own.
    hidden->setPosition({1.f, 1.f, 0.f});
    list.clear();
    root->collectRenderItems(list);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(hidden->isTransformDirty());
}

TEST(NodeRenderItems, ListsSortByDepthThenTexture) {
    // The five entries differ in depth or texture, so their order is settled without the node, and
    // all can share a null one.
    BaseNode* n = nullptr;
    RenderList list;
    // Texture 1 appears at both the smallest and the largest depth, which shows that depth is
    // compared first. Among the three entries at depth 1, the null texture comes before the
    // others.
    list.push_back({n, fakeTexture(2), 1.f});
    list.push_back({n, fakeTexture(1), 3.f});
    list.push_back({n, fakeTexture(3), 1.f});
    list.push_back({n, fakeTexture(1), -2.f});
    list.push_back({n, nullptr, 1.f});
    sortRenderList(list);
    const f32 zs[] = {-2.f, 1.f, 1.f, 1.f, 3.f};
    IVideoTexture* textures[] = {fakeTexture(1), nullptr, fakeTexture(2), fakeTexture(3), fakeTexture(1)};
    for (u32 i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].z, zs[i]) << i;
        EXPECT_EQ(list[i].texture, textures[i]) << i;
    }
}

TEST(NodeRenderItems, ClipRectangleBoundsTheTransformedCorners) {
    auto root = makeRoot();
    // Mirrored: the left and right bounds come from swapped corners.
    root->setPosition({10.5f, 20.7f, 0.f});
    root->setScale({-2.f, 1.f, 1.f});
    root->setBounds({40.f, 30.f, 0.f});
    root->updateDirty();
    const core::rect<s32> clip = root->getClipRectangle();
    // The x corners are 10.5 and 10.5 - 2 * 40 = -69.5, the y corners 20.7 and 50.7. Fractions are
    // cut towards zero, giving -69 rather than -70. The smaller x must become x1, although it
    // comes from the right-hand corner.
    EXPECT_EQ(clip.x1, -69);
    EXPECT_EQ(clip.y1, 20);
    EXPECT_EQ(clip.x2, 10);
    EXPECT_EQ(clip.y2, 50);

    // Wholly above the top edge: both vertical bounds are negative.
    root->setScale({1.f, 1.f, 1.f});
    root->setPosition({10.f, -50.f, 0.f});
    root->setBounds({20.f, 20.f, 0.f});
    root->updateDirty();
    const core::rect<s32> above = root->getClipRectangle();
    // The rectangle is not cut off at the screen's edge: y runs from -50 to -50 + 20 = -30.
    EXPECT_EQ(above, core::rect<s32>(10, -50, 30, -30));
}

// A driver that counts the calls that change its clipping.
class ClipCountingDriver : public test::CMemoryVideoDriver {
public:
    // Counts and then passes the call on, so the driver still clips as usual and its state can be
    // read back. The enabling call below does the same.
    void setClipRect(const core::recti& rect) override {
        ++clipCalls;
        CMemoryVideoDriver::setClipRect(rect);
    }
    void setClipRectEnabled(bool enabled) override {
        ++clipCalls;
        CMemoryVideoDriver::setClipRectEnabled(enabled);
    }
    int clipCalls = 0;
};

// A drawn node that notes the clipping in force when it is drawn.
class ClipProbe : public DrawnNode {
public:
    using DrawnNode::DrawnNode;
    // Draws nothing and only notes the state. The flag and the rectangle are both kept, because
    // the driver holds a rectangle even while clipping is off.
    void render(IVideoDriver* driver) override {
        clipped = driver->isClipRectEnabled();
        clip = driver->getClipRect();
    }
    bool clipped = false;
    core::recti clip;
};

// A quad waiting in the batch, which a flush would draw.
void queueQuad(IVideoDriver* driver, const SVideoMaterial& material) {
    const core::vector2df corners[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    driver->getQuadBatch()->addQuad(&material, corners, 0.f, corners, core::color(0xFFFFFFFFu));
}

TEST(NodeRenderItems, AClippedNodeWithNothingToDrawLeavesTheDriverAlone) {
    core::refptr<ClipCountingDriver> driver(new ClipCountingDriver());
    auto root = makeRoot();
    root->setChildrenClipped(true);
    addNode<ClipProbe>(root.get(), "hidden")->setVisible(false);
    SVideoMaterial material;
    queueQuad(driver.get(), material);
    const u32 pending = driver->getQuadBatch()->getVertexCount();
    // Guards the comparison at the end: with an empty batch, an unchanged count would prove
    // nothing.
    ASSERT_GT(pending, 0u);

    root->render(driver.get());
    // Not even a pair of calls that sets the clipping and puts it back is allowed, since the only
    // child is hidden.
    EXPECT_EQ(driver->clipCalls, 0);
    EXPECT_EQ(driver->getQuadBatch()->getVertexCount(), pending) << "nothing was flushed";
}

TEST(NodeRenderItems, NestedClippingIntersectsWithTheClippingInForce) {
    core::refptr<ClipCountingDriver> driver(new ClipCountingDriver());
    auto outer = makeRoot();
    outer->setChildrenClipped(true);
    outer->setBounds({100.f, 100.f, 0.f});
    auto* inner = addNode<RecordingNode>(outer.get(), "inner");
    inner->setChildrenClipped(true);
    inner->setPosition({50.f, 60.f, 0.f});
    inner->setBounds({100.f, 100.f, 0.f});
    auto* probe = addNode<ClipProbe>(inner, "probe");
    outer->updateDirty();

    outer->render(driver.get());
    EXPECT_TRUE(probe->clipped);
    // The outer rectangle ends at (100, 100) and the inner one runs from (50, 60) to (150, 160).
    // Their overlap is (50, 60) to (100, 100).
    EXPECT_EQ(probe->clip, core::recti(50, 60, 100, 100));
    EXPECT_FALSE(driver->isClipRectEnabled()) << "the driver's clipping is put back";

    // A rectangle stored while clipping is off is not in force.
    driver->setClipRect(core::recti(0, 0, 10, 10));
    // Rendering starts at inner, so outer's rectangle plays no part and inner's full one applies.
    // Had the stored 10 by 10 rectangle been intersected, nothing would be left. It still has to
    // be there afterwards.
    inner->render(driver.get());
    EXPECT_EQ(probe->clip, core::recti(50, 60, 150, 160));
    EXPECT_EQ(driver->getClipRect(), core::recti(0, 0, 10, 10));
}

} // namespace
