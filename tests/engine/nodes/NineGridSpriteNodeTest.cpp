/*
 * Checks how a node stretches one atlas frame over nine quads: where the grid lines fall, when the
 * quads are rebuilt, and how they are drawn, hit and saved. The geometry tests set up a node,
 * render it once with the memory driver, because the quads are built during render, and then read
 * the lines back through gridOf and compare them with expectNear. HoleGrid replaces the inner
 * lines and counts the calls to its hook, so its counter doubles as a count of rebuilds. The
 * fixture's image and frame are both 64 x 64 texels, which is why the expected texture coordinates
 * are fractions of 64.
 */
#include "nodes/NineGridSpriteNode.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "support/AtlasFrames.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace qen {
namespace {

using core::refptr;

// The grid lines of the built quads: the x of the columns' edges and the y
// of the rows' edges, and the same for the texture coordinates.
struct SGridLines {
    // Each list ends up with four values, left to right or top to bottom; two neighbours are equal
    // when a column or row is empty.
    std::vector<f32> xs, ys, us, vs;
};

// Quads lie row by row, so the quad of a row and column is 3 * row + column. Corner 0 is the top
// left, 1 the top right and 3 the bottom left. The top row supplies the x lines and the left
// column the y lines.
SGridLines gridOf(const NineGridSpriteNode& node) {
    const SQuadBatchEntry* quads = node.getQuads();
    SGridLines lines;
    for (u32 column = 0; column < 3; ++column) {
        lines.xs.push_back(quads[column].vertices[0].x);
        lines.us.push_back(quads[column].vertices[0].u);
    }
    // Three columns have four edges: the last one is the right side of quad 2, the top right quad.
    lines.xs.push_back(quads[2].vertices[1].x);
    lines.us.push_back(quads[2].vertices[1].u);
    for (u32 row = 0; row < 3; ++row) {
        lines.ys.push_back(quads[3 * row].vertices[0].y);
        lines.vs.push_back(quads[3 * row].vertices[0].v);
    }
    // Likewise the lowest line is the bottom side of quad 6, the first quad of the last row.
    lines.ys.push_back(quads[6].vertices[3].y);
    lines.vs.push_back(quads[6].vertices[3].v);
    return lines;
}

// The size check comes first because a failed ASSERT leaves this helper before a shorter list is
// indexed; the calling test still goes on. The tolerance of 1e-5 is little more than one float
// step at values near 100.
void expectNear(const std::vector<f32>& actual, const std::vector<f32>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " " << i;
}

// A nine-grid node whose hole the test places, as the spotlight does.
class HoleGrid : public NineGridSpriteNode {
public:
    // The hole differs from the default lines at 10 and 90, and its bottom right is uneven (60 and
    // 70), so a swap of x and y would show.
    core::vector2df holeTopLeft{30.f, 30.f};
    core::vector2df holeBottomRight{60.f, 70.f};
    u32 calls = 0;

protected:
    // Runs once for each rebuild of the quads. Only the two inner points are replaced, one giving
    // the left and top lines and the other the right and bottom lines; the outer points stay as
    // the node computed them.
    void getHoleRect(SGrid& grid) override {
        ++calls;
        grid.points[1] = holeTopLeft;
        grid.points[2] = holeBottomRight;
    }
};

// A node that always asks to be drawn, whatever its colour.
class AlwaysDrawn : public BaseNode {
public:
    using BaseNode::BaseNode;
    // Adds itself without looking at its tint, so its entry in a list shows that the parent passed
    // the collection on.
    void collectRenderItems(RenderList& list) override { list.push_back({this, nullptr, 0.f}); }
};

class NineGridSpriteNodeTest : public ::testing::Test {
protected:
    refptr<test::CMemoryVideoDriver> driver{new test::CMemoryVideoDriver()};
    refptr<ImageTextureResource> image = test::makeImageTexture(64, 64);
    refptr<AtlasTextureResource> frame = test::makeFrame(nullptr, L"panel.png", image.get());

    // The node comes back already rendered once, so its quads are built and no longer dirty. Tests
    // that count rebuilds start from that state.
    template <class Node = NineGridSpriteNode>
    refptr<Node> gridNode(f32 width, f32 height) {
        refptr<Node> node(new Node());
        node->setBounds(core::vector3df(width, height, 0.f));
        node->setAtlasTexture(frame.get());
        node->updateDirty();
        node->render(driver.get());
        return node;
    }
};

TEST_F(NineGridSpriteNodeTest, CornersKeepTheirTexelsAndTheRestStretches) {
    refptr<NineGridSpriteNode> node = gridNode(100.f, 100.f);
    const SGridLines lines = gridOf(*node);
    expectNear(lines.xs, {0, 10, 90, 100}, "x");
    expectNear(lines.ys, {0, 10, 90, 100}, "y");
    // The default borders are 10 wide: 10 of 64 texels on the left, and 64 - 10 = 54 on the right.
    expectNear(lines.us, {0, 10.f / 64, 54.f / 64, 1}, "u");
    expectNear(lines.vs, {0, 10.f / 64, 54.f / 64, 1}, "v");
    for (u32 i = 0; i < NineGridSpriteNode::kQuadCount; ++i) {
        // The batch entries refer to the node's own material, so a change of blending or texture
        // reaches all nine without touching the quads.
        EXPECT_EQ(node->getQuads()[i].material, &node->getMaterial());
        EXPECT_EQ(node->getQuads()[i].vertices[0].z, 0.f);
    }
    EXPECT_EQ(node->getMaterial().textureLayers[0].texture, image->getTexture());
    EXPECT_EQ(node->getMaterial().materialType, EMT_SPRITE_COLOR_MODULATE);
}

TEST_F(NineGridSpriteNodeTest, BordersWiderThanTheNodeShrinkInProportion) {
    refptr<NineGridSpriteNode> node(new NineGridSpriteNode());
    node->setBounds(core::vector3df(15.f, 100.f, 0.f));
    node->setTopLeftDelta(core::vector2df(10.f, 10.f));
    // The borders need 10 + 20 = 30 units but the node is 15 wide, so both are halved to 5 and 10.
    // Vertically 10 + 10 fits into 100 and nothing shrinks.
    node->setBottomRightDelta(core::vector2df(20.f, 10.f));
    node->setAtlasTexture(frame.get());
    node->render(driver.get());
    const SGridLines lines = gridOf(*node);
    // 5 and 10 units wide, the centre column empty; the texture spans lose
    // as much, so the corners are cropped rather than squeezed.
    expectNear(lines.xs, {0, 5, 5, 15}, "x");
    expectNear(lines.us, {0, 5.f / 64, 54.f / 64, 1}, "u");
    expectNear(lines.ys, {0, 10, 90, 100}, "y");
}

TEST_F(NineGridSpriteNodeTest, TrimmedMarginsPlaceTheOuterLines) {
    // 2 pixels were cut on the left and top, 4 on the right and bottom.
    refptr<AtlasTextureResource> trimmed =
        test::makeFrame(nullptr, L"trimmed.png", image.get(), core::rectf(0.f, 0.f, 1.f, 1.f), {2.f, 2.f}, {4.f, 4.f});
    refptr<NineGridSpriteNode> node(new NineGridSpriteNode());
    node->setBounds(core::vector3df(100.f, 100.f, 0.f));
    node->setAtlasTexture(trimmed.get());
    node->setPosition(core::vector3df(5.f, 7.f, 0.f));
    node->updateDirty();
    node->render(driver.get());
    const SGridLines lines = gridOf(*node);
    // From left to right: 5 + 2 = 7, 5 + 10 = 15, 5 + 100 - 10 = 95 and 5 + 100 - 4 = 101. Margins
    // move only the outer lines; the inner ones stay at the full border width.
    expectNear(lines.xs, {7, 15, 95, 101}, "x, moved by the node's position");
    // The cut pixels are missing from the texture, so the left border has 10 - 2 = 8 texels left
    // and the right one 10 - 4 = 6, which starts at 64 - 6 = 58.
    expectNear(lines.us, {0, 8.f / 64, 58.f / 64, 1}, "u");
}

TEST_F(NineGridSpriteNodeTest, TheHoleHookMovesTheInnerLinesButNotTheTexture) {
    refptr<HoleGrid> node = gridNode<HoleGrid>(100.f, 100.f);
    EXPECT_EQ(node->calls, 1u);
    const SGridLines lines = gridOf(*node);
    expectNear(lines.xs, {0, 30, 60, 100}, "x");
    expectNear(lines.ys, {0, 30, 70, 100}, "y");
    expectNear(lines.us, {0, 10.f / 64, 54.f / 64, 1}, "u");
}

// The cases run in sequence on one node and their changes add up, so the tint of the first is
// still set when the vertex colours are checked at the end. Setting a delta to the value it
// already has counts as a change too.
TEST_F(NineGridSpriteNodeTest, QuadsAreRebuiltForFramesDeltasAndTransformsOnly) {
    refptr<HoleGrid> node = gridNode<HoleGrid>(100.f, 100.f);
    EXPECT_FALSE(node->areQuadsDirty());
    struct Case {
        const char* what;
        void (*change)(HoleGrid&, AtlasTextureResource*);
        bool rebuilds;
    };
    const Case cases[] = {
        {"tint", [](HoleGrid& n, AtlasTextureResource*) { n.setTintColor(core::color(0x80102030u)); }, false},
        {"frame", [](HoleGrid& n, AtlasTextureResource* f) { n.setAtlasTexture(f); }, true},
        {"same delta", [](HoleGrid& n, AtlasTextureResource*) { n.setTopLeftDelta(n.getTopLeftDelta()); }, true},
        {"position", [](HoleGrid& n, AtlasTextureResource*) { n.setPosition(core::vector3df(1.f, 2.f, 0.f)); }, true},
        {"additive", [](HoleGrid& n, AtlasTextureResource*) { n.setAdditiveBlending(true); }, false},
    };
    for (const Case& c : cases) {
        // The count is taken relative to the previous case, since the counter already stands at 1
        // from the first render.
        const u32 before = node->calls;
        c.change(*node, frame.get());
        node->updateDirty();
        node->render(driver.get());
        EXPECT_EQ(node->calls - before, c.rebuilds ? 1u : 0u) << c.what;
    }
    // A colour change rewrites the 36 vertex colours in place.
    for (u32 i = 0; i < NineGridSpriteNode::kQuadCount; ++i)
        for (const SVertex2D& vertex : node->getQuads()[i].vertices)
            EXPECT_EQ(vertex.color, core::color(0x80102030u));
}

TEST_F(NineGridSpriteNodeTest, NineQuadsGoToTheBatchAsOneDraw) {
    refptr<BaseNode> root(new BaseNode());
    auto* grid = new NineGridSpriteNode(SContentKey(), root.get());
    grid->setAtlasTexture(frame.get());
    // Alpha is zero here, which alone keeps the node out of the list; its frame is set.
    grid->setTintColor(core::color(0x00FFFFFFu));
    auto* child = new AlwaysDrawn(SContentKey(), grid);
    // The parents hold the nodes from here on, so the plain pointers stay valid as long as root
    // lives.
    grid->releaseRef();
    child->releaseRef();
    RenderList list;
    root->collectRenderItems(list);
    // A clear node drops out, its children still collect.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].node, child);
    grid->setTintColor(core::color(0xFFFFFFFFu));
    // Emptied first, or the child's earlier entry would be counted again.
    list.set_used(0);
    root->collectRenderItems(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].node, grid);
    EXPECT_EQ(list[0].texture, image->getTexture());

    CQuadBatch2D* batch = driver->getQuadBatch();
    // Between begin and flush, render only hands its quads to the batch, so the driver records
    // nothing until the flush.
    batch->begin();
    grid->render(driver.get());
    EXPECT_TRUE(driver->getRecordedDraws().empty()) << "no draw of its own";
    batch->flush();
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    // Nine quads of two triangles each.
    EXPECT_EQ(driver->getRecordedDraws()[0].primitiveCount, 18u);

    refptr<NineGridSpriteNode> bare(new NineGridSpriteNode());
    RenderList none;
    bare->collectRenderItems(none);
    EXPECT_TRUE(none.empty()) << "no frame, no item";
}

// The alpha limit lies between 0x14 (20), which misses, and 0x15 (21), which hits. The node sits
// at the origin, so x = 150 is beyond its right edge at 100.
TEST_F(NineGridSpriteNodeTest, HitsCoverTheNodesRectangleWithEnoughTint) {
    refptr<NineGridSpriteNode> node = gridNode(100.f, 50.f);
    struct Case {
        u32 tint;
        f32 x, y;
        bool hit;
    };
    for (const Case& c : {Case{0xFFFFFFFFu, 50, 25, true},
                          Case{0xFFFFFFFFu, 150, 25, false},
                          Case{0x15FFFFFFu, 50, 25, true},
                          Case{0x14FFFFFFu, 50, 25, false}}) {
        node->setTintColor(core::color(c.tint));
        EXPECT_EQ(node->isHitAt(core::vector2df(c.x, c.y)), c.hit) << std::hex << c.tint << " " << c.x;
    }
}

TEST_F(NineGridSpriteNodeTest, PropertiesWriteWhatDiffersAndResetReadsFalse) {
    refptr<NineGridSpriteNode> plain(new NineGridSpriteNode());
    refptr<CProperties> none(new CProperties());
    plain->writeProperties(*none);
    for (const char* own : {"AdditiveBlending", "AtlasTexture", "TopLeftDelta", "BottomRightDelta", "Reset"})
        EXPECT_LT(none->indexOf(own), 0) << own;

    refptr<NineGridSpriteNode> node = gridNode(100.f, 100.f);
    node->setBottomRightDelta(core::vector2df(10.f, 12.f));
    node->setAdditiveBlending(true);
    // The write is accepted, yet the value reads false afterwards and is not saved. The bottom
    // right delta set before it survives.
    EXPECT_TRUE(node->setPropertyByName("Reset", refptr<IPropertyData>(new CPropertyDataBool(true))));
    EXPECT_FALSE(propertyCast<CPropertyDataBool>(node->getPropertyByName("Reset").get())->value);
    refptr<CProperties> saved(new CProperties());
    node->writeProperties(*saved);
    EXPECT_LT(saved->indexOf("TopLeftDelta"), 0);
    EXPECT_LT(saved->indexOf("Reset"), 0);
    refptr<NineGridSpriteNode> loaded(new NineGridSpriteNode());
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getBottomRightDelta(), core::vector2df(10.f, 12.f));
    EXPECT_TRUE(loaded->getAdditiveBlending());
    EXPECT_EQ(loaded->getAtlasTexture(), frame.get());
    // Loading only marks the quads; building them is left to the next render.
    EXPECT_TRUE(loaded->areQuadsDirty());

    // Values of another class: no frame, zero deltas.
    refptr<CProperties> odd(new CProperties());
    odd->setInt("AtlasTexture", 1);
    odd->setBool("TopLeftDelta", true);
    loaded->readProperties(*odd);
    EXPECT_EQ(loaded->getAtlasTexture(), nullptr);
    // Zero is not the default, which is 10, so this shows that the value was overwritten and not
    // skipped.
    EXPECT_EQ(loaded->getTopLeftDelta(), core::vector2df(0.f, 0.f));

    refptr<BaseNode> copy(node->cloneNode());
    auto* clone = nodeCast<NineGridSpriteNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getAtlasTexture(), frame.get());
    EXPECT_EQ(clone->getBottomRightDelta(), core::vector2df(10.f, 12.f));
    EXPECT_TRUE(clone->getAdditiveBlending());
    // The centre quad must point to the clone's material; a pointer copied from the source would
    // dangle once the source is gone.
    EXPECT_EQ(clone->getQuads()[4].material, &clone->getMaterial());
}

} // namespace
} // namespace qen
