/*
 * Checks a rectangle node through what it hands to others: the draws a recording driver keeps, the
 * render items a tree collects and the properties it writes. Tinting is tested first as plain
 * channel arithmetic, and the drawing test then expects the same kind of tinted values in its
 * vertices. Where a node is changed after its first draw, updateDirty runs before it is asked
 * again.
 */
#include "game/nodes/GColorTint.h"
#include "game/nodes/GRectangleNode.h"

#include "core/properties/CProperties.h"

#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

using core::refptr;

// Gives the first recorded draw of that primitive type, or null, so callers assert on the result
// before using it. The pointer reaches into the driver's record and has to be looked up again once
// that record is cleared.
const SRecordedDraw* drawOf(const test::CRecordingDriver& driver, PrimitiveType type) {
    for (const SRecordedDraw& draw : driver.getRecordedDraws())
        if (draw.primitiveType == type)
            return &draw;
    return nullptr;
}

} // namespace

TEST(RectangleNode, ColoursAreTintedChannelByChannelAndTruncated) {
    struct SCase {
        u32 color;
        u32 tint;
        u32 tinted;
    };
    // Each channel is colour times tint over 255 with the fraction dropped: 0x80 under 0x80 is 128
    // * 128 / 255 = 64.25, so 0x40. Dividing by 256 would turn the all-white row into 0xFE. In the
    // last row alpha 1 * 1 / 255 falls to zero.
    const SCase cases[] = {
        {0x80FF0000u, 0x80FFFFFFu, 0x40FF0000u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFF808080u, 0xFF80FF00u, 0xFF408000u},
        {0x01010101u, 0x01FFFFFFu, 0x00010101u},
    };
    for (const SCase& row : cases)
        EXPECT_EQ(tintChannels(core::color(row.color), core::color(row.tint)).value, row.tinted)
            << std::hex << row.color << " under " << row.tint;
}

TEST(RectangleNode, DrawsItsFillAndOutlineOneUnitInsideItsOrigin) {
    refptr<test::CRecordingDriver> driver(new test::CRecordingDriver());
    refptr<BaseNode> parent(new BaseNode());
    // Only alpha is lowered, and the child inherits it: fill alpha 0x80 is drawn as 0x40 and
    // border alpha 0xFF as 0x80.
    parent->setTintColor(core::color(0x80FFFFFFu));
    auto* rectangle = new GRectangleNode(SContentKey(), parent.get());
    // The parent keeps its own reference, so the raw pointer stays good while the parent lives.
    rectangle->releaseRef();
    rectangle->setBounds(core::vector3df(40.f, 30.f, 0.f));
    rectangle->setPosition(core::vector3df(5.f, 6.f, 3.f));
    rectangle->setFillColor(core::color(0x80FF0000u));
    rectangle->setBorderColor(core::color(0xFF00FF00u));
    RenderList list;
    parent->collectRenderItems(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].node, rectangle);
    EXPECT_EQ(list[0].texture, nullptr);
    EXPECT_EQ(list[0].z, 3.f);
    rectangle->render(driver.get());

    ASSERT_EQ(driver->getRecordedDraws().size(), 2u);
    const SRecordedDraw* fill = drawOf(*driver, PrimitiveType::TriangleFan);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->primitiveCount, 2u);
    // The near edges move in by one but the far ones stay on the bounds, so 40 by 30 is filled as
    // 39 by 29.
    const f32 corners[4][2] = {{1.f, 1.f}, {40.f, 1.f}, {40.f, 30.f}, {1.f, 30.f}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(fill->vertices[i].x, corners[i][0]);
        EXPECT_EQ(fill->vertices[i].y, corners[i][1]);
        EXPECT_EQ(fill->vertices[i].color.value, 0x40FF0000u);
    }
    EXPECT_EQ(fill->material.materialType, EMT_TRANS_VERTEX_ALPHA);
    EXPECT_TRUE(fill->material.backfaceCulling);
    EXPECT_FALSE(fill->material.lighting);

    const SRecordedDraw* outline = drawOf(*driver, PrimitiveType::Lines);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->primitiveCount, 4u);
    // Five vertices make four separate segments. The last one ends on vertex 4 instead of
    // returning to vertex 0, because the two differ in x.
    EXPECT_EQ(std::vector<u16>(outline->indices.begin(), outline->indices.end()),
              (std::vector<u16>{0, 1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(outline->vertices[0].x, 0.f) << "at full scale the top line covers the corner pixel";
    EXPECT_EQ(outline->vertices[4].x, 1.f);
    EXPECT_EQ(outline->vertices[0].color.value, 0x8000FF00u);

    // The node's place comes from the world transform, set back afterwards.
    ASSERT_EQ(driver->worlds.size(), 2u);
    // Elements 12 and 13 of the matrix hold the x and y translation.
    EXPECT_EQ(driver->worlds[0][12], 5.f);
    EXPECT_EQ(driver->worlds[0][13], 6.f);
    EXPECT_TRUE(driver->worlds[1].isIdentity());

    // Scaled down horizontally, the top line starts one unit in as well.
    driver->clearRecordedDraws();
    rectangle->setScale(core::vector3df(0.5f, 1.f, 1.f));
    rectangle->updateDirty();
    rectangle->render(driver.get());
    outline = drawOf(*driver, PrimitiveType::Lines);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->vertices[0].x, 1.f);
}

TEST(RectangleNode, ClearColoursDrawNothingAndTheRectangleIsNeverHit) {
    refptr<test::CRecordingDriver> driver(new test::CRecordingDriver());
    refptr<GRectangleNode> rectangle(new GRectangleNode());
    RenderList list;
    rectangle->collectRenderItems(list);
    EXPECT_EQ(list.size(), 1u) << "listed, though it draws nothing";
    rectangle->render(driver.get());
    EXPECT_EQ(driver->getRecordedDraws().size(), 0u);

    // An opaque fill rules out transparency as the reason for the missed hits below.
    rectangle->setFillColor(core::color(0xFFFFFFFFu));
    rectangle->updateDirty();
    EXPECT_FALSE(rectangle->isHitAt(core::vector2df(50.f, 50.f)));
    EXPECT_EQ(rectangle->findHitNode(core::vector2df(50.f, 50.f)), nullptr);

    list.clear();
    // Alpha alone is zero here, with the other channels full, so it is alpha that keeps the node
    // off the list.
    rectangle->setTintColor(core::color(0x00FFFFFFu));
    rectangle->updateDirty();
    rectangle->collectRenderItems(list);
    EXPECT_EQ(list.size(), 0u) << "a transparent rectangle is left out";
}

TEST(RectangleNode, WritesOnlyColoursThatAreSetAndReadsThemBack) {
    refptr<GRectangleNode> plain(new GRectangleNode());
    CProperties empty;
    plain->writeProperties(empty);
    // A negative index means the key was not written.
    EXPECT_LT(empty.indexOf("BorderColor"), 0);
    EXPECT_LT(empty.indexOf("FillColor"), 0);

    refptr<GRectangleNode> rectangle(new GRectangleNode());
    // The four bytes all differ, so a swapped or lost channel would show after reading or cloning.
    rectangle->setFillColor(core::color(0x12345678u));
    CProperties out;
    rectangle->writeProperties(out);
    EXPECT_LT(out.indexOf("BorderColor"), 0);
    refptr<GRectangleNode> copy(new GRectangleNode());
    copy->readProperties(out);
    EXPECT_EQ(copy->getFillColor().value, 0x12345678u);
    EXPECT_EQ(copy->getBorderColor().value, 0u);

    refptr<BaseNode> clone(rectangle->cloneNode());
    ASSERT_NE(nodeCast<GRectangleNode>(clone.get()), nullptr);
    EXPECT_EQ(nodeCast<GRectangleNode>(clone.get())->getFillColor().value, 0x12345678u);
}
