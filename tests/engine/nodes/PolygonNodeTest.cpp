/*
 * Builds polygon nodes from short vertex texts and compares their hit tests, simplified outlines,
 * saved properties and draw calls with worked-out results. Tests on geometry go through one helper
 * that parses the text and updates the node before handing it over. The drawing test swaps in a
 * driver that keeps 2D lines and markers in lists of its own, so they can be checked apart from
 * the outline. Each test makes its own nodes, so no state passes between them.
 */
#include "nodes/PolygonNode.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;

// The text holds "x;y" pairs split by commas. The node is updated after the vertices are set, so
// callers can query it at once; the returned refptr keeps it alive.
refptr<PolygonNode> polygonOf(const char* vertices) {
    refptr<PolygonNode> polygon(new PolygonNode());
    polygon->setVerticesText(vertices);
    polygon->updateDirty();
    return polygon;
}

// The memory driver, noting the lines and markers it is asked for.
class CShapeRecordingDriver : public test::CMemoryVideoDriver {
public:
    // The call is only stored and not passed to the base class, so lines and markers add nothing
    // to getRecordedDraws(). Entries pile up over several renders until a test clears them.
    void drawLine2D(const core::vector2di& start, const core::vector2di& end, core::color color) override {
        lines.push_back({start, end, color});
    }
    void drawPolygon2D(const core::vector2df& center, f32 radius, core::color color, s32 vertexCount) override {
        markers.push_back({center, radius, color, vertexCount});
    }

    struct SLine {
        core::vector2di start, end;
        core::color color;
    };
    struct SMarker {
        core::vector2df center;
        f32 radius;
        core::color color;
        s32 corners;
    };
    std::vector<SLine> lines;
    std::vector<SMarker> markers;
};

TEST(PolygonNodeTest, PointsAreInsideByTheEvenOddRule) {
    refptr<PolygonNode> square = polygonOf("0;0,100;0,100;100,0;100");
    ASSERT_EQ(square->getVertices().size(), 4u);
    EXPECT_EQ(square->getBoundingBox(), core::rectf(0.f, 0.f, 100.f, 100.f));
    // A "U" whose notch is outside although it lies in the bounding box.
    refptr<PolygonNode> cup = polygonOf("0;0,30;0,30;60,70;60,70;0,100;0,100;100,0;100");
    // Two loops crossing over: their overlap counts twice, so it is out.
    refptr<PolygonNode> bow = polygonOf("0;0,100;100,100;0,0;100");
    // The cases borrow plain pointers; square, cup and bow above hold the references and outlive
    // the table.
    struct Case {
        PolygonNode* polygon;
        f32 x, y;
        bool inside;
    };
    // Inside means an odd number of edges to one side of the point. Going right from 50,30 in the
    // cup crosses x = 70 and x = 100, two edges, so it is out; from 50,80 only x = 100 is crossed,
    // so it is in. In the bow, 50,20 meets the slanted edge at x = 80 and the side at x = 100, so
    // it is out too. A left border counts as inside and a right border as outside, so squares laid
    // side by side don't both claim the shared edge.
    const Case cases[] = {
        {square.get(), 50, 50, true},
        {square.get(), 150, 50, false},
        {square.get(), 50, -1, false},
        {square.get(), 100, 50, false},
        {square.get(), 0, 50, true},
        {cup.get(), 50, 30, false},
        {cup.get(), 50, 80, true},
        {cup.get(), 15, 30, true},
        {bow.get(), 20, 50, true},
        {bow.get(), 50, 20, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.polygon->containsPoint(core::vector2df(c.x, c.y)), c.inside)
            << c.polygon->getVerticesText().c_str() << " at " << c.x << "," << c.y;

    // Two vertices make no area.
    EXPECT_FALSE(polygonOf("0;0,100;100")->containsPoint(core::vector2df(50.f, 50.f)));
}

TEST(PolygonNodeTest, HitsTakeThePointThroughTheNodesTransform) {
    refptr<PolygonNode> square = polygonOf("0;0,100;0,100;100,0;100");
    square->setPosition(core::vector3df(200.f, 100.f, 0.f));
    square->setScale(core::vector3df(0.5f, 0.5f, 1.f));
    square->updateDirty();
    // The point goes through the inverse transform: (240 - 200) / 0.5 = 80 and (140 - 100) / 0.5 =
    // 80, inside the square. For x = 260 the local x is 120, past the right side.
    EXPECT_TRUE(square->isHitAt(core::vector2df(240.f, 140.f)));
    EXPECT_FALSE(square->isHitAt(core::vector2df(260.f, 140.f)));
    // Drawn or not, the polygon is a hit area.
    EXPECT_FALSE(square->isVisibleInGame());
    // This flag, unlike visibility in the game, does switch hits off, and needs no update in
    // between.
    square->setVisible(false);
    EXPECT_FALSE(square->isHitAt(core::vector2df(240.f, 140.f)));
    square->setVisible(true);
    square->setScale(core::vector3df(0.f, 0.f, 1.f));
    square->updateDirty();
    EXPECT_FALSE(square->isHitAt(core::vector2df(200.f, 100.f))) << "a flat transform has no inverse";
}

TEST(PolygonNodeTest, SimplifyingDropsVerticesThatAddLessThanTheTolerance) {
    struct Case {
        const char* vertices;
        f32 tolerance;
        const char* expected;
    };
    // The tolerance is measured against the length a vertex adds to the outline, not its distance
    // from the line. Going from 0;0 to 100;0 by way of 50;10 takes 2 * sqrt(50² + 10²) = 101.98,
    // which adds 1.98: kept at tolerance 1, dropped at 2. By way of 50;2 only 0.08 is added.
    const Case cases[] = {
        {"0;0,50;0,100;0,100;100,0;100", 1, "0;0,100;0,100;100,0;100"},
        {"0;0,50;2,100;0,100;100,0;100", 1, "0;0,100;0,100;100,0;100"},
        {"0;0,50;10,100;0,100;100,0;100", 1, "0;0,50;10,100;0,100;100,0;100"},
        {"0;0,50;10,100;0,100;100,0;100", 2, "0;0,100;0,100;100,0;100"},
        // Never fewer than three.
        {"0;0,100;0,100;100,0;100", 1000, "0;0,100;100,0;100"},
        {"0;0,1;0,2;0", 1000, "0;0,1;0,2;0"},
        // A run of vertices on a line goes one by one.
        {"0;0,25;0,50;0,75;0,100;0,100;100,0;100", 1, "0;0,100;0,100;100,0;100"},
    };
    for (const Case& c : cases) {
        refptr<PolygonNode> polygon = polygonOf(c.vertices);
        polygon->optimize(c.tolerance);
        // The std::string makes this compare characters; two plain char pointers would be compared
        // by address.
        EXPECT_EQ(std::string(polygon->getVerticesText().c_str()), c.expected) << c.vertices;
    }

    // The property row runs it with the node's own tolerance.
    refptr<PolygonNode> polygon = polygonOf("0;0,50;10,100;0,100;100,0;100");
    polygon->setOptimizationTolerance(2.f);
    // Writing true acts as a button press: the vertex adding 1.98 goes under the tolerance of 2,
    // and the property still reads false afterwards.
    EXPECT_TRUE(polygon->setPropertyByName("OptimizePolygon", refptr<IPropertyData>(new CPropertyDataBool(true))));
    EXPECT_EQ(polygon->getVertices().size(), 4u);
    EXPECT_FALSE(propertyCast<CPropertyDataBool>(polygon->getPropertyByName("OptimizePolygon").get())->value);
}

TEST(PolygonNodeTest, VertexTextsAreReadLeniently) {
    struct Case {
        const char* text;
        const char* written;
    };
    // Coordinates round to the nearest whole number, with -10.5 going up to -10. A missing number
    // becomes 0, so an empty text still gives one vertex; letters only separate numbers, and a
    // third number in a pair is ignored. 1e40 exceeds the f32 range and is written as 0, while
    // 99999999999 fits an f32 but is held at the largest s32.
    const Case cases[] = {
        {"10.4;20.6", "10;21"},
        {"-10.5;-0.4,3", "-10;0,3;0"},
        {"", "0;0"},
        {",,", "0;0,0;0,0;0"},
        {"a1b2c3,x", "1;2,0;0"},
        {"1e3;2", "1000;2"},
        {"1e40;-1e40", "0;0"},
        {"99999999999;1", "2147483647;1"},
    };
    for (const Case& c : cases) {
        refptr<PolygonNode> polygon = polygonOf(c.text);
        EXPECT_EQ(std::string(polygon->getVerticesText().c_str()), c.written) << c.text;
    }
}

TEST(PolygonNodeTest, PropertiesSaveTheFlagsAndTheVertices) {
    refptr<PolygonNode> plain(new PolygonNode());
    refptr<CProperties> none(new CProperties());
    plain->writeProperties(*none);
    // A node with default values writes none of its own properties, so a negative index is
    // expected for each name.
    for (const char* own : {"VisibleInGame", "ShowVertices", "AutoAdjust", "Vertices", "OptimizationTolerance"})
        EXPECT_LT(none->indexOf(own), 0) << own;

    refptr<PolygonNode> polygon = polygonOf("0;0,10;0,10;10");
    polygon->setVisibleInGame(true);
    polygon->setAutoAdjust(true);
    refptr<CProperties> saved(new CProperties());
    polygon->writeProperties(*saved);
    EXPECT_EQ(propertyValueToString(saved->get("Vertices").get()), core::stringc("0;0,10;0,10;10"));
    refptr<PolygonNode> loaded(new PolygonNode());
    loaded->readProperties(*saved);
    EXPECT_TRUE(loaded->isVisibleInGame());
    EXPECT_TRUE(loaded->getAutoAdjust());
    // ShowVertices was never changed, so loading has to leave it at its default.
    EXPECT_FALSE(loaded->getShowVertices());
    EXPECT_EQ(loaded->getVertices().size(), 3u);
    // Reading the properties must also bring the bounding box up to date, as no update is called
    // here.
    EXPECT_EQ(loaded->getBoundingBox(), core::rectf(0.f, 0.f, 10.f, 10.f));

    refptr<BaseNode> copy(polygon->cloneNode());
    // The cast pointer is only borrowed; copy holds the reference to the clone.
    auto* clone = nodeCast<PolygonNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::string(clone->getVerticesText().c_str()), "0;0,10;0,10;10");
    EXPECT_TRUE(clone->containsPoint(core::vector2df(8.f, 2.f)));
}

TEST(PolygonNodeTest, TheOutlineIsDrawnOnlyWhenVisibleInGame) {
    refptr<CShapeRecordingDriver> driver(new CShapeRecordingDriver());
    refptr<PolygonNode> polygon = polygonOf("0;0,10;0,10;10");
    polygon->setPosition(core::vector3df(100.f, 50.f, 4.f));
    polygon->setTintColor(core::color(0x80FFFFFFu));
    RenderList list;
    polygon->collectRenderItems(list);
    // The node is queued even while hidden in the game, with its z position as the depth; it is
    // render() that then draws nothing.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].z, 4.f);

    polygon->render(driver.get());
    EXPECT_TRUE(driver->getRecordedDraws().empty());

    polygon->setVisibleInGame(true);
    polygon->setShowVertices(true);
    // Edge 2 runs from vertex 2 back to vertex 0, which covers the wrap-around at the end of the
    // list.
    polygon->setSelectedEdge(2);
    polygon->setSelectedVertex(1);
    polygon->render(driver.get());
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    const SRecordedDraw& loop = driver->getRecordedDraws()[0];
    EXPECT_EQ(loop.primitiveType, PrimitiveType::LineLoop);
    EXPECT_EQ(loop.primitiveCount, 3u);
    EXPECT_EQ(loop.material.materialType, EMT_TRANS_VERTEX_ALPHA);
    EXPECT_EQ(loop.vertices[1].x, 10.f) << "local space, drawn under the world transform";
    EXPECT_EQ(loop.vertices[0].color, core::color(0x80FFFFFFu)) << "the fill colour times the tint";
    // The world transform must be identity again after rendering, or later draws would be shifted
    // by this node's position.
    EXPECT_EQ(driver->getTransform(TransformState::World), core::matrix4());
    // The last edge closes the loop.
    ASSERT_EQ(driver->lines.size(), 1u);
    EXPECT_EQ(driver->lines[0].start, core::vector2di(10, 10));
    EXPECT_EQ(driver->lines[0].end, core::vector2di(0, 0));
    ASSERT_EQ(driver->markers.size(), 3u);
    // Vertex 1 at 10,0 plus the node's position 100,50 gives 110,50. Being the selected one it is
    // red, while the others are green.
    EXPECT_EQ(driver->markers[1].center, core::vector2df(110.f, 50.f)) << "markers in screen space";
    EXPECT_EQ(driver->markers[1].color, core::color(0xFFFF0000u));
    EXPECT_EQ(driver->markers[0].color, core::color(0xFF00FF00u));
    EXPECT_EQ(driver->markers[0].corners, PolygonNode::kMarkerCorners);

    // An edge index past the vertices draws no line.
    driver->lines.clear();
    // With three vertices the edges are 0 to 2, so 3 is the first index out of range. The list was
    // emptied first because it still held the line from the earlier render.
    polygon->setSelectedEdge(3);
    polygon->render(driver.get());
    EXPECT_TRUE(driver->lines.empty());
}

} // namespace
} // namespace qen
