#include "NodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qen;
using namespace qen::test;

namespace {

constexpr f32 kTolerance = 1e-5f;

// A node that is hit inside its rectangle and draws itself with a texture.
class DrawnNode : public RecordingNode {
public:
    using RecordingNode::RecordingNode;
    QEN_NODE_CLONE(DrawnNode)

    bool isHitAt(const core::vector2df& point) const override { return isPointInside(point); }

    void collectRenderItems(RenderList& list) override {
        if (!isVisible())
            return;
        updateDirty();
        list.push_back({this, texture, getAbsoluteTransform()[14]});
        BaseNode::collectRenderItems(list);
    }

    IVideoTexture* texture = nullptr;
};

IVideoTexture* fakeTexture(std::uintptr_t n) { return reinterpret_cast<IVideoTexture*>(n * 16); }

TEST(NodeTransform, PivotLandsOnThePosition) {
    auto root = makeRoot();
    root->setPosition({10.f, 20.f, 0.f});
    root->setPivotPoint({5.f, 5.f});
    root->updateDirty();
    const core::matrix4& a = root->getAbsoluteTransform();
    EXPECT_FLOAT_EQ(a[12], 5.f);
    EXPECT_FLOAT_EQ(a[13], 15.f);
}

TEST(NodeTransform, RotationAndScaleMapTheLocalXAxis) {
    auto root = makeRoot();
    root->setPosition({7.f, 3.f, 0.f});
    root->setRotation({0.f, 0.f, 90.f});
    root->setScale({2.f, 1.f, 1.f});
    const core::matrix4 r = root->getRelativeTransform();
    // The local point (1, 0) lands at (R0, R1) relative to the position.
    EXPECT_NEAR(r[0], 0.f, kTolerance);
    EXPECT_NEAR(r[1], 2.f, kTolerance);
    EXPECT_NEAR(r[4], -1.f, kTolerance);
    EXPECT_NEAR(r[5], 0.f, kTolerance);
    EXPECT_FLOAT_EQ(r[12], 7.f);
    EXPECT_FLOAT_EQ(r[13], 3.f);
}

TEST(NodeTransform, TinyRotationAndScaleCountAsNone) {
    auto root = makeRoot();
    root->setRotation({0.f, 0.f, 0.0000005f});
    root->setScale({1.0000005f, 1.f, 1.f});
    const core::matrix4 r = root->getRelativeTransform();
    EXPECT_EQ(r[0], 1.f);
    EXPECT_EQ(r[1], 0.f);
    EXPECT_EQ(r[4], 0.f);
    EXPECT_EQ(r[5], 1.f);
}

TEST(NodeTransform, SkewIsAppliedOnceItsTangentsAreCached) {
    auto root = makeRoot();
    root->setSkew({45.f, 0.f});
    EXPECT_TRUE(root->isSkewDirty());
    // Before updateDirty the tangents are not known yet.
    EXPECT_FLOAT_EQ(root->getRelativeTransform()[4], 0.f);
    root->updateDirty();
    EXPECT_FALSE(root->isSkewDirty());
    EXPECT_NEAR(root->getAbsoluteTransform()[4], 1.f, kTolerance);
    EXPECT_FLOAT_EQ(root->getAbsoluteTransform()[1], 0.f);
}

TEST(NodeTransform, ChildComposesWithItsParentAndDepthsAdd) {
    auto root = makeRoot();
    root->setPosition({100.f, 50.f, 1.f});
    root->setScale({2.f, 2.f, 1.f});
    auto* child = addNode(root.get(), "child");
    child->setPosition({10.f, 5.f, 2.f});
    auto* grandchild = addNode(child, "grandchild");
    grandchild->setRotation({0.f, 0.f, 90.f});
    root->updateDirty();

    const core::matrix4& a = child->getAbsoluteTransform();
    EXPECT_FLOAT_EQ(a[0], 2.f);
    EXPECT_FLOAT_EQ(a[5], 2.f);
    EXPECT_FLOAT_EQ(a[12], 120.f);
    EXPECT_FLOAT_EQ(a[13], 60.f);
    EXPECT_FLOAT_EQ(a[14], 3.f);

    // The grandchild's local x axis points down, twice as long.
    const core::matrix4& g = grandchild->getAbsoluteTransform();
    EXPECT_NEAR(g[0], 0.f, kTolerance);
    EXPECT_NEAR(g[1], 2.f, kTolerance);
    EXPECT_FLOAT_EQ(g[12], 120.f);
    EXPECT_FLOAT_EQ(g[14], 3.f);
}

TEST(NodeTransform, DirtyFlagsFollowTheSetters) {
    auto root = makeRoot();
    root->updateDirty();
    EXPECT_FALSE(root->isTransformDirty());
    EXPECT_FALSE(root->isColorDirty());
    // Moving nodes around the tree marks nothing.
    auto* child = addNode(root.get(), "child");
    child->updateDirty();
    root->addChild(child);
    EXPECT_FALSE(root->isTransformDirty());

    root->setBounds({10.f, 10.f, 0.f});
    EXPECT_TRUE(root->isTransformDirty());
    root->setTintColor(core::color(0x80FFFFFFu));
    EXPECT_TRUE(root->isColorDirty());
    root->updateDirty();
    EXPECT_FALSE(root->isTransformDirty());
    EXPECT_FALSE(root->isColorDirty());
    EXPECT_EQ(child->getAbsoluteColor().getAlpha(), 0x80u);
}

TEST(NodeColor, ChannelsMultiplyParentToChild) {
    struct Case {
        u32 parentTint;
        u32 childTint;
        u32 expected;
    };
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
    root->setRotation({0.f, 0.f, 90.f});
    root->setBounds({100.f, 20.f, 0.f});
    root->updateDirty();
    // Turned a quarter clockwise: the rectangle now extends left and down.
    EXPECT_TRUE(root->isPointInside({-10.f, 50.f}));
    EXPECT_FALSE(root->isPointInside({10.f, 50.f}));

    root->setScale({0.f, 1.f, 1.f});
    root->updateDirty();
    EXPECT_FALSE(root->isPointInside({-10.f, 50.f}));
}

TEST(NodeHitTest, FindHitNodeSkipsHiddenAndUnhittableSubtrees) {
    core::refptr<DrawnNode> root(new DrawnNode());
    root->setBounds({0.f, 0.f, 0.f}); // the root itself is never hit
    auto* hidden = addNode<DrawnNode>(root.get(), "hidden");
    auto* blocked = addNode<DrawnNode>(root.get(), "blocked");
    auto* open = addNode<DrawnNode>(root.get(), "open");
    auto* inner = addNode<DrawnNode>(blocked, "inner");
    hidden->setVisible(false);
    blocked->setCanBeHit(false);
    root->updateDirty();

    EXPECT_EQ(root->findHitNode({50.f, 50.f}), open);
    open->setCanBeHit(false);
    EXPECT_EQ(root->findHitNode({50.f, 50.f}), nullptr);
    blocked->setCanBeHit(true);
    // The parent is tested before its children.
    EXPECT_EQ(root->findHitNode({50.f, 50.f}), blocked);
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
    addNode<RecordingNode>(root.get(), "emptyClipper")->setChildrenClipped(true);
    hidden->setVisible(false);
    clipper->setChildrenClipped(true);
    clipper->setPosition({0.f, 0.f, 4.f});

    RenderList list;
    root->collectRenderItems(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].node, root.get());
    EXPECT_EQ(list[1].node, a);
    EXPECT_EQ(list[2].node, clipper);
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
    BaseNode* n = nullptr;
    RenderList list;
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
    EXPECT_EQ(clip.x1, -69);
    EXPECT_EQ(clip.y1, 20);
    EXPECT_EQ(clip.x2, 10);
    EXPECT_EQ(clip.y2, 50);
}

} // namespace
