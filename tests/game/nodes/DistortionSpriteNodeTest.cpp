/*
 * Checks how a sprite stretched over four movable corners builds its vertex grid and index strip,
 * maps its frame, draws, takes hits and goes through its properties. Many tests get their node
 * from spriteWith, which sets the frame and the grid size and runs updateDirty and then
 * rebuildDirty. Where a test then changes something that shapes the grid, it calls rebuildDirty
 * again before it reads the vertices through vertexAt or positionsOf. Expected positions are in
 * the node's own units, in which the default corners span a square of 100.
 */
#include "game/nodes/GDistortionSpriteNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "video/CQuadBatch2D.h"

#include "game/nodes/GameNodesTestSupport.h"
#include "support/AtlasFrames.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qen;

namespace {

using core::refptr;
using core::vector2df;

// Absolute tolerance in node units: rounding inside a map passes, while a vertex placed by the
// wrong map, several units off in these tests, does not.
constexpr f32 kNear = 1e-3f;

// A frame of its whole 64 x 64 texture, with optional margins.
refptr<AtlasTextureResource> squareFrame(const vector2df& before = vector2df(), const vector2df& after = vector2df()) {
    // The rectangle covers the texture from 0 to 1 both ways, so the stored pixels are 64 x 64 and
    // the margins add to that: 16 before them in x gives a full width of 80.
    return test::makeFrame(
        nullptr, L"square.png", test::makeImageTexture(64, 64).get(), core::rectf(0.f, 0.f, 1.f, 1.f), before, after);
}

// Returns a node whose grid is already built with the default corners and map. Frame and grid size
// go in before the two dirty passes because both shape the vertices; a caller that changes the
// node later does its own rebuild.
refptr<GDistortionSpriteNode> spriteWith(AtlasTextureResource* frame, const vector2df& grid) {
    refptr<GDistortionSpriteNode> node(new GDistortionSpriteNode());
    node->setAtlasTexture(frame);
    node->setGridSize(grid);
    node->updateDirty();
    node->rebuildDirty();
    return node;
}

// Takes the corners clockwise from the upper left, so entry 2 is the lower right and entry 3 the
// lower left. Swapping those two would make the sides cross. Rebuilding is left to the caller.
void setCorners(GDistortionSpriteNode& node, const vector2df (&corners)[4]) {
    node.setUpperLeftPoint(corners[0]);
    node.setUpperRightPoint(corners[1]);
    node.setLowerRightPoint(corners[2]);
    node.setLowerLeftPoint(corners[3]);
}

// Vertices are stored row after row, getGridSize().x to a row: in a 5 x 5 grid, row 2 and column 3
// give index 13. Nothing checks the range, so both must lie within a grid that has been built.
vector2df vertexAt(const GDistortionSpriteNode& node, u32 row, u32 column) {
    const SVertex2D& vertex = node.getVertices()[row * static_cast<u32>(node.getGridSize().x) + column];
    return vector2df(vertex.x, vertex.y);
}

// Copies the positions, so they can still be compared after a later rebuild has replaced the
// node's vertices.
std::vector<vector2df> positionsOf(const GDistortionSpriteNode& node) {
    std::vector<vector2df> positions;
    for (const SVertex2D& vertex : node.getVertices())
        positions.push_back(vector2df(vertex.x, vertex.y));
    return positions;
}

void expectNear(const vector2df& actual, const vector2df& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kNear) << what;
    EXPECT_NEAR(actual.y, expected.y, kNear) << what;
}

} // namespace

// Halves round up, so 4.5 gives 5 while 4.49 gives 4. Values beyond the limits end on the nearer
// one: 2.4 and -7 give 3, 15.5 and 20 give 15.
TEST(DistortionSpriteNode, GridSizesAreRoundedAndKeptWithinThreeToFifteen) {
    struct SCase {
        vector2df written;
        vector2df kept;
    };
    const SCase cases[] = {
        {{2.4f, 20.f}, {3.f, 15.f}},
        {{4.5f, 4.49f}, {5.f, 4.f}},
        {{-7.f, 15.5f}, {3.f, 15.f}},
        {{9.f, 3.f}, {9.f, 3.f}},
    };
    refptr<AtlasTextureResource> frame = squareFrame();
    for (const SCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.written.x << " x " << row.written.y);
        refptr<GDistortionSpriteNode> node = spriteWith(frame.get(), row.written);
        EXPECT_EQ(node->getGridSize(), row.kept);
        const u32 columns = static_cast<u32>(row.kept.x);
        const u32 rows = static_cast<u32>(row.kept.y);
        EXPECT_EQ(node->getVertices().size(), columns * rows);
        // Between the rows lie rows - 1 bands. A band takes two indices per column and one more
        // for the turn, so 9 x 3 gives 2 * 19 = 38 indices.
        EXPECT_EQ(node->getIndices().size(), (rows - 1) * (2 * columns + 1));
    }
    // A value of another type counts as (0, 0): the smallest grid.
    refptr<GDistortionSpriteNode> node(new GDistortionSpriteNode());
    node->setPropertyByName("GridSize", core::refptr<IPropertyData>(new CPropertyDataInt(7)));
    EXPECT_EQ(node->getGridSize(), vector2df(3.f, 3.f));
}

TEST(DistortionSpriteNode, TheStripRunsBandByBandWithDegenerateTurns) {
    refptr<AtlasTextureResource> frame = squareFrame();
    refptr<GDistortionSpriteNode> node = spriteWith(frame.get(), vector2df(3.f, 3.f));
    // The first band runs left to right as 3 0 4 1 5 2, lower vertex before upper, and repeats 5.
    // The second runs back as 8 5 7 4 6 3 and ends on an extra 6. The repeated 5 makes triangles
    // such as 5 2 5 and 5 8 5, which have no area, so both bands fit into one strip.
    const std::vector<u16> expected = {3, 0, 4, 1, 5, 2, 5, 8, 5, 7, 4, 6, 3, 6};
    EXPECT_EQ(std::vector<u16>(node->getIndices().begin(), node->getIndices().end()), expected);

    // The largest grid stays within 16-bit indices.
    node = spriteWith(frame.get(), vector2df(15.f, 15.f));
    // 15 x 15 vertices make 224 the highest index, and 14 bands of 31 indices make 434.
    EXPECT_EQ(node->getVertices().size(), 225u);
    EXPECT_EQ(node->getIndices().size(), 434u);
}

TEST(DistortionSpriteNode, AnUntrimmedFrameSpansTheDefaultSquareEvenlyByEitherMap) {
    refptr<AtlasTextureResource> frame = squareFrame();
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "bilinear");
        refptr<GDistortionSpriteNode> node = spriteWith(frame.get(), vector2df(5.f, 5.f));
        // spriteWith has already built the grid with the default map, so the switch needs another
        // rebuild before the vertices are read.
        node->setPerspective(perspective);
        node->rebuildDirty();
        for (u32 row = 0; row < 5; ++row)
            for (u32 column = 0; column < 5; ++column) {
                // Five columns leave four steps, each a quarter of the 100 wide side: column 3
                // stands at x 75 with u 0.75. A square has no foreshortening, so both maps must
                // agree on this.
                expectNear(vertexAt(*node, row, column), vector2df(25.f * column, 25.f * row), "vertex");
                const SVertex2D& vertex = node->getVertices()[row * 5 + column];
                EXPECT_FLOAT_EQ(vertex.u, 0.25f * column);
                EXPECT_FLOAT_EQ(vertex.v, 0.25f * row);
            }
    }
}

TEST(DistortionSpriteNode, PerspectiveFollowsTheTrapezoidWhereTheBilinearMapSpacesEvenly) {
    const vector2df trapezoid[4] = {{0.f, 0.f}, {100.f, 0.f}, {80.f, 100.f}, {20.f, 100.f}};
    struct SCase {
        bool perspective;
        vector2df middleRow[3];
    };
    // In perspective the middle vertex lies where the diagonals cross. The lines from (0, 0) to
    // (80, 100) and from (100, 0) to (20, 100) meet at (50, 62.5), and at that height the left
    // side is at 20 * 0.625 = 12.5. The bilinear map takes the middle of each side instead, so its
    // row lies at y 50 and starts at x 10.
    const SCase cases[] = {
        {true, {{12.5f, 62.5f}, {50.f, 62.5f}, {87.5f, 62.5f}}},
        {false, {{10.f, 50.f}, {50.f, 50.f}, {90.f, 50.f}}},
    };
    refptr<AtlasTextureResource> frame = squareFrame();
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.perspective ? "perspective" : "bilinear");
        refptr<GDistortionSpriteNode> node = spriteWith(frame.get(), vector2df(3.f, 3.f));
        setCorners(*node, trapezoid);
        node->setPerspective(row.perspective);
        node->rebuildDirty();
        for (u32 column = 0; column < 3; ++column)
            expectNear(vertexAt(*node, 1, column), row.middleRow[column], "middle row");
        // However a map spaces the vertices in between, its outer ones must meet the corners. The
        // array runs clockwise, so the lower left corner is entry 3, not entry 2.
        expectNear(vertexAt(*node, 2, 0), trapezoid[3], "lower left corner");
        expectNear(vertexAt(*node, 2, 2), trapezoid[2], "lower right corner");
    }
}

TEST(DistortionSpriteNode, ATrimmedFrameKeepsItsPlaceInsideTheQuadrilateralAndFlipsMirrorIt) {
    // 16 transparent pixels cut off on the left of an 80 wide image: the
    // stored pixels fill the right 80 % of the quadrilateral.
    refptr<AtlasTextureResource> frame = squareFrame(vector2df(16.f, 0.f), vector2df(0.f, 0.f));
    struct SCase {
        bool flipX;
        f32 left;
        f32 right;
        f32 leftU;
    };
    // The margin is 16 / 80 = 0.2 of the full width, so the pixels start at x 20 of 100. A flip
    // moves the gap to the right, which leaves 0 to 80, and reverses the texture, so the left
    // vertex gets u 1.
    const SCase cases[] = {
        {false, 20.f, 100.f, 0.f},
        {true, 0.f, 80.f, 1.f},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.flipX ? "flipped" : "unflipped");
        refptr<GDistortionSpriteNode> node = spriteWith(frame.get(), vector2df(3.f, 3.f));
        node->setFlipX(row.flipX);
        node->rebuildDirty();
        EXPECT_NEAR(vertexAt(*node, 0, 0).x, row.left, kNear);
        EXPECT_NEAR(vertexAt(*node, 0, 2).x, row.right, kNear);
        EXPECT_FLOAT_EQ(node->getVertices()[0].u, row.leftU);
    }
}

// Each node keeps its own map: a node whose corners cannot be solved keeps
// its own last map (or none yet) and never takes the map another node
// solved since.
TEST(DistortionSpriteNode, EachNodeKeepsItsOwnMapWhenASolveFails) {
    const vector2df wide[4] = {{0.f, 0.f}, {200.f, 0.f}, {200.f, 50.f}, {0.f, 50.f}};
    const vector2df collapsed[4] = {{30.f, 30.f}, {30.f, 30.f}, {30.f, 30.f}, {30.f, 30.f}};
    refptr<AtlasTextureResource> frame = squareFrame();
    // A frame of no width cannot give a bilinear map either.
    refptr<AtlasTextureResource> sliver = test::makeFrame(
        nullptr, L"sliver.png", test::makeImageTexture(64, 64).get(), core::rectf(0.5f, 0.f, 0.5f, 1.f));
    struct SCase {
        const char* what;
        bool perspective;
        AtlasTextureResource* badFrame;
        // Points to a whole array of four corners. Null means that the frame is the bad input of
        // this row and the corners stay as they are.
        const vector2df (*badCorners)[4];
    };
    const SCase cases[] = {
        {"perspective, collapsed corners", true, frame.get(), &collapsed},
        {"bilinear, a frame of no width", false, sliver.get(), nullptr},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        refptr<GDistortionSpriteNode> good = spriteWith(frame.get(), vector2df(3.f, 3.f));
        good->setPerspective(row.perspective);
        good->rebuildDirty();
        // Kept for the later check that the wide corners did move the grid. Without it, a node
        // that ignored its corners could pass the comparisons that follow.
        const std::vector<vector2df> goodBefore = positionsOf(*good);

        // Never solved: the grid stays where it was built, at the origin.
        refptr<GDistortionSpriteNode> bad(new GDistortionSpriteNode());
        bad->setPerspective(row.perspective);
        bad->setGridSize(vector2df(3.f, 3.f));
        bad->setAtlasTexture(row.badFrame);
        if (row.badCorners)
            setCorners(*bad, *row.badCorners);
        // The good node solves first, so the newest solved map is its own when the bad node fails.
        // If nodes shared one map, the bad vertices would land on the wide corners instead of
        // staying at the origin.
        setCorners(*good, wide);
        good->rebuildDirty();
        bad->rebuildDirty();
        EXPECT_FALSE(
            bad->getMapping().isSolved(row.perspective ? GQuadMapping::EQK_PERSPECTIVE : GQuadMapping::EQK_BILINEAR));
        for (const vector2df& position : positionsOf(*bad))
            expectNear(position, vector2df(0.f, 0.f), "unsolved vertex");

        // Solved once, then made degenerate: the node keeps its own map.
        const GQuadMapping::EKind kind = row.perspective ? GQuadMapping::EQK_PERSPECTIVE : GQuadMapping::EQK_BILINEAR;
        // Three corners and an inner point are sampled while the map is good. The same points are
        // asked for again after the failed solve, which must not have changed the answers.
        const vector2df probes[] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.5f, 0.25f}};
        std::vector<vector2df> wideMap;
        for (const vector2df& probe : probes)
            wideMap.push_back(good->getMapping().map(kind, probe.x, probe.y));
        EXPECT_NE(positionsOf(*good), goodBefore) << "the wide corners moved the grid";
        // The good node now gets the bad input of its row, so the next rebuild fails to solve and
        // has to place the vertices with the map it kept.
        if (row.badCorners)
            setCorners(*good, *row.badCorners);
        else
            good->setAtlasTexture(sliver.get());
        good->rebuildDirty();
        for (size_t i = 0; i < wideMap.size(); ++i)
            expectNear(good->getMapping().map(kind, probes[i].x, probes[i].y), wideMap[i], "kept map");
        // With collapsed corners the frame is still whole, so the vertex stays on the old lower
        // left corner, (0, 50). The sliver lies at u 0.5, which the kept map puts halfway along
        // the 200 wide side, hence (100, 50).
        expectNear(vertexAt(*good, 2, 0), row.badCorners ? wide[3] : vector2df(100.f, 50.f), "lower left vertex");
    }
}

TEST(DistortionSpriteNode, ResetTakesTheFramesFullSizeOrAHundredSquare) {
    // A 48 x 32 frame with 16 pixels of margin on its right: 64 x 32 in full.
    refptr<AtlasTextureResource> frame = test::makeFrame(nullptr,
                                                         L"wide.png",
                                                         test::makeImageTexture(64, 32).get(),
                                                         core::rectf(0.f, 0.f, 0.75f, 1.f),
                                                         vector2df(),
                                                         vector2df(16.f, 0.f));
    refptr<GDistortionSpriteNode> node(new GDistortionSpriteNode());
    node->setAtlasTexture(frame.get());
    setCorners(*node, {{5.f, 5.f}, {6.f, 5.f}, {6.f, 6.f}, {5.f, 6.f}});
    // Writing true works as a command: the corners set just before are replaced at once, without a
    // rebuild, and the property still reads false afterwards.
    node->setPropertyByName("Reset", core::refptr<IPropertyData>(new CPropertyDataBool(true)));
    EXPECT_EQ(node->getBounds(), core::vector3df(64.f, 32.f, 100.f));
    EXPECT_EQ(node->getUpperRightPoint(), vector2df(64.f, 0.f));
    EXPECT_EQ(node->getLowerLeftPoint(), vector2df(0.f, 32.f));
    EXPECT_EQ(node->getLowerRightPoint(), vector2df(64.f, 32.f));
    EXPECT_FALSE(PropertyValueTraits<bool>::read(node->getPropertyByName("Reset").get()));

    // Without a frame: a 100 square, the Bounds left alone.
    refptr<GDistortionSpriteNode> bare(new GDistortionSpriteNode());
    // Bounds and corner get values unlike those a reset gives, so a reset that changes too much or
    // too little shows up.
    bare->setBounds(core::vector3df(7.f, 8.f, 0.f));
    bare->setLowerRightPoint(vector2df(1.f, 1.f));
    bare->resetCorners(false);
    EXPECT_EQ(bare->getLowerRightPoint(), vector2df(1.f, 1.f)) << "false resets nothing";
    bare->resetCorners(true);
    EXPECT_EQ(bare->getLowerRightPoint(), vector2df(100.f, 100.f));
    EXPECT_EQ(bare->getBounds(), core::vector3df(7.f, 8.f, 0.f));
}

TEST(DistortionSpriteNode, DrawsOneStripInItsOwnUnitsAfterFlushingTheBatch) {
    refptr<test::CRecordingDriver> driver(new test::CRecordingDriver());
    refptr<AtlasTextureResource> frame = squareFrame();
    refptr<GDistortionSpriteNode> node = spriteWith(frame.get(), vector2df(4.f, 3.f));
    node->setPosition(core::vector3df(10.f, 20.f, 7.f));
    node->setTintColor(core::color(0x80FF0000u));
    RenderList list;
    node->collectRenderItems(list);
    ASSERT_EQ(list.size(), 1u);
    // The depth of 7 goes into the render list item, while the transform checked further down
    // carries a depth of 0.
    EXPECT_EQ(list[0].z, 7.f);
    EXPECT_EQ(list[0].texture, frame->getDriverTexture());

    // A quad waiting in the batch goes out before the strip.
    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->begin();
    SQuadBatchEntry waiting;
    // The batch entry stores the address of its material, so the material is a named local that
    // outlives the draw.
    const SVideoMaterial waitingMaterial = makeSpriteMaterial();
    waiting.material = &waitingMaterial;
    batch->addQuadVertices(&waiting);
    node->render(driver.get());
    const core::array<SRecordedDraw>& draws = driver->getRecordedDraws();
    // The strip may be read from draws[1] only if there are two draws: the waiting quad first,
    // then the strip. In the other order the older quad would be painted over the sprite.
    ASSERT_EQ(draws.size(), 2u);
    const SRecordedDraw& strip = draws[1];
    EXPECT_EQ(strip.primitiveType, PrimitiveType::TriangleStrip);
    // 4 columns by 3 rows give 12 vertices and two bands of 9 indices. A strip of 18 indices makes
    // 16 triangles, counting those without area.
    EXPECT_EQ(strip.vertexCount, 12u);
    EXPECT_EQ(strip.indices.size(), 2u * 9u);
    EXPECT_EQ(strip.primitiveCount, 2u * 9u - 2u);
    EXPECT_EQ(strip.material.materialType, EMT_SPRITE_COLOR_MODULATE);
    EXPECT_TRUE(strip.material.backfaceCulling);
    EXPECT_EQ(strip.material.textureLayers[0].texture, frame->getDriverTexture());
    EXPECT_EQ(strip.material.textureLayers[0].wrapMode, ETW_CLAMP);
    EXPECT_EQ(strip.vertices[0].color.value, 0x80FF0000u);
    // The vertices stay in node units; the transform places them, without
    // its depth, and is put back afterwards.
    EXPECT_FLOAT_EQ(strip.vertices[11].x, 100.f);
    // The size check keeps the unsigned size() - 2 from wrapping round. The last world is the
    // identity put back after the draw, and the one before it is the node's transform, with its
    // translation in elements 12 to 14. Vertex 11, the lower right one, is at x 100 and not 110
    // because the position is applied there.
    ASSERT_GE(driver->worlds.size(), 2u);
    EXPECT_EQ(driver->worlds[driver->worlds.size() - 2][12], 10.f);
    EXPECT_EQ(driver->worlds[driver->worlds.size() - 2][13], 20.f);
    EXPECT_EQ(driver->worlds[driver->worlds.size() - 2][14], 0.f);
    EXPECT_TRUE(driver->worlds.back().isIdentity());

    // Turned face down it is culled, unless the back side is drawn.
    node->setRenderBackSide(true);
    // The material follows the setter at once, with no rebuild in between.
    EXPECT_FALSE(node->getMaterial().backfaceCulling);
    node->setRenderBackSide(false);
    EXPECT_TRUE(node->getMaterial().backfaceCulling);

    // Without a frame, or transparent, it is not collected.
    refptr<GDistortionSpriteNode> bare(new GDistortionSpriteNode());
    // The list still holds the item collected above, so it is emptied before two nodes that must
    // add nothing. The second one still has its frame, so its zero alpha alone keeps it out.
    list.clear();
    bare->collectRenderItems(list);
    node->setTintColor(core::color(0x00FFFFFFu));
    node->collectRenderItems(list);
    EXPECT_EQ(list.size(), 0u);
}

TEST(DistortionSpriteNode, HitsTestTheStraightQuadrilateral) {
    refptr<AtlasTextureResource> frame = squareFrame();
    refptr<GDistortionSpriteNode> node = spriteWith(frame.get(), vector2df(3.f, 3.f));
    node->setPosition(core::vector3df(100.f, 100.f, 0.f));
    setCorners(*node, {{0.f, 0.f}, {100.f, 0.f}, {80.f, 100.f}, {20.f, 100.f}});
    // No rebuildDirty follows the new corners, so the hit test has to answer from the corners
    // themselves and not from rebuilt vertices.
    node->updateDirty();
    struct SCase {
        vector2df point;
        bool hit;
    };
    // Less the position, (115, 190) becomes (15, 90). At y 90 the left side has come in to x 18,
    // so this point misses, while (125, 190), at x 25, hits. (201, 120) becomes (101, 20), beyond
    // the right side, which is at x 96 there.
    const SCase cases[] = {
        {{150.f, 150.f}, true},
        {{150.f, 99.f}, false},
        {{115.f, 190.f}, false},
        {{125.f, 190.f}, true},
        {{201.f, 120.f}, false},
    };
    for (const SCase& row : cases)
        EXPECT_EQ(node->isHitAt(row.point), row.hit) << row.point.x << ", " << row.point.y;
    node->setTintColor(core::color(0x02FFFFFFu));
    EXPECT_FALSE(node->isHitAt(vector2df(150.f, 150.f))) << "nearly transparent";
    // Full alpha comes back first, so the miss below is due to setCanBeHit alone.
    node->setTintColor(core::color(0xFFFFFFFFu));
    node->setCanBeHit(false);
    EXPECT_FALSE(node->isHitAt(vector2df(150.f, 150.f)));
}

TEST(DistortionSpriteNode, WritesCornersAlwaysAndTheRestOnlyWhenSetAndReadsThemBack) {
    refptr<GDistortionSpriteNode> plain(new GDistortionSpriteNode());
    CProperties written;
    plain->writeProperties(written);
    const std::vector<std::string> names = test::entryNames(written);
    const std::vector<std::string> corners = {"UpperLeftPoint", "UpperRightPoint", "LowerLeftPoint", "LowerRightPoint"};
    // The corners are the last four entries, with the lower left before the lower right, unlike
    // the clockwise order of setCorners. Counting from the end leaves the entries before them out
    // of the comparison.
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()), corners);
    for (const char* absent : {"FlipX", "GridSize", "Perspective", "RenderBackSide", "ShowGrid", "Reset"})
        EXPECT_LT(written.indexOf(absent), 0) << absent;

    refptr<AtlasTextureResource> frame = squareFrame();
    refptr<GDistortionSpriteNode> node(new GDistortionSpriteNode());
    node->setAtlasTexture(frame.get());
    // The grid is not square and one flip of the two is set, so a mix-up of x and y in writing or
    // reading would show in the copy.
    node->setGridSize(vector2df(7.f, 4.f));
    node->setFlipY(true);
    node->setPerspective(true);
    node->setRenderBackSide(true);
    node->setAdditiveBlending(true);
    node->setUpperRightPoint(vector2df(90.f, 10.f));
    CProperties out;
    node->writeProperties(out);
    refptr<GDistortionSpriteNode> copy(new GDistortionSpriteNode());
    copy->readProperties(out);
    EXPECT_EQ(copy->getGridSize(), vector2df(7.f, 4.f));
    EXPECT_TRUE(copy->getFlipY());
    EXPECT_FALSE(copy->getFlipX());
    EXPECT_TRUE(copy->getPerspective());
    EXPECT_FALSE(copy->getMaterial().backfaceCulling);
    EXPECT_TRUE(copy->getAdditiveBlending());
    EXPECT_EQ(copy->getUpperRightPoint(), vector2df(90.f, 10.f));
    EXPECT_EQ(copy->getAtlasTexture(), frame.get());

    // A clone has the same look and builds the same grid.
    refptr<BaseNode> clone(node->cloneNode());
    auto* cloned = nodeCast<GDistortionSpriteNode>(clone.get());
    ASSERT_NE(cloned, nullptr);
    // Neither node has been rebuilt since its setup. Without these two calls the comparison could
    // pass on two empty lists.
    node->rebuildDirty();
    cloned->rebuildDirty();
    EXPECT_EQ(positionsOf(*cloned), positionsOf(*node));
    EXPECT_FALSE(cloned->getMaterial().backfaceCulling);
}
