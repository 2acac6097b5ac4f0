/*
 * Checks when the quad batch turns collected quads and mesh buffers into draw calls, and what
 * those calls contain. The fixture owns a driver that records draws, and the tests feed the
 * driver's batch and then read the record. A draw appears when the batch overflows, when the
 * material or mode changes, or when it is flushed, so most checks look at the number of draws
 * before and after such a step. Quads carry their submission number as x, which lets a draw be
 * traced back to the quads it was made from.
 */
#include "support/LogRecorder.h"
#include "support/MemoryVideoDriver.h"
#include "video/CQuadBatch2D.h"
#include "video/IMeshBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qen;

namespace {

// Materials never dereference their textures, so any distinct address will do.
IVideoTexture* fakeTexture(int& slot) { return reinterpret_cast<IVideoTexture*>(&slot); }

// Materials made here differ in their first texture only, so a flush between two of them must come
// from comparing textures.
SVideoMaterial materialWith(IVideoTexture* texture) {
    SVideoMaterial material;
    material.materialType = EMT_SPRITE_COLOR_MODULATE;
    material.textureLayers[0].texture = texture;
    return material;
}

// A quad at x = index, so that draws show which quads they hold.
SQuadBatchEntry quadAt(const SVideoMaterial* material, f32 index) {
    // All four corners share one x and take their corner number as y. The shape has no area, which
    // does not matter because the tests read the recorded vertices and not an image.
    SQuadBatchEntry entry;
    entry.material = material;
    for (u32 i = 0; i < 4; ++i) {
        entry.vertices[i].x = index;
        entry.vertices[i].y = static_cast<f32>(i);
    }
    return entry;
}

// A 2D mesh buffer of its own vertices and indices.
class MeshBuffer : public IMeshBuffer {
public:
    MeshBuffer(const SVideoMaterial& material, u32 vertexCount, std::vector<u16> indices, PrimitiveType type)
        : Material(material), Vertices(vertexCount), Indices(std::move(indices)), Type(type) {}
    const void* getVertices() const override { return Vertices.data(); }
    u32 getVertexCount() const override { return static_cast<u32>(Vertices.size()); }
    const u16* getIndices() const override { return Indices.data(); }
    u32 getIndexCount() const override { return static_cast<u32>(Indices.size()); }
    VertexType getVertexType() const override { return VertexKind; }
    PrimitiveType getPrimitiveType() const override { return Type; }
    // Dividing by three holds for triangle lists only. The stored type is not consulted, so a
    // buffer built with another type would report a wrong count.
    u32 getPrimitiveCount() const override { return getIndexCount() / 3; }
    const SVideoMaterial& getMaterial() const override { return Material; }

    SVideoMaterial Material;
    std::vector<SVertex2D> Vertices;
    std::vector<u16> Indices;
    PrimitiveType Type;
    // Left out of the constructor and open to change, so that a test can relabel a buffer as 3D
    // after making it.
    VertexType VertexKind = VertexType::Vertex2D;
};

// Gives each test a fresh driver whose batch has already begun. The two slots exist only for their
// addresses, which serve as two different textures. The materials are members so that they outlive
// every entry that points to them.
class QuadBatchTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test adds to a batch that
    // did not begin.
    void SetUp() override { ASSERT_TRUE(batch().begin()); }
    CQuadBatch2D& batch() { return *driver->getQuadBatch(); }
    const core::array<SRecordedDraw>& draws() { return driver->getRecordedDraws(); }

    core::refptr<test::CMemoryVideoDriver> driver{new test::CMemoryVideoDriver()};
    int slotA = 0;
    int slotB = 0;
    SVideoMaterial materialA = materialWith(fakeTexture(slotA));
    SVideoMaterial materialB = materialWith(fakeTexture(slotB));
};

// A full batch is 1023 quads: 1023 × 4 = 4092 vertices, 1023 × 2 = 2046 triangles and 1023 × 6 =
// 6138 indices. Reaching that number draws nothing yet. The next quad pushes the full batch out
// and is itself kept for the following draw.
TEST_F(QuadBatchTest, DrawsAFullBatchInOneCallAndFlushesBeforeOverflowing) {
    for (u32 i = 0; i < 1023; ++i) {
        const SQuadBatchEntry entry = quadAt(&materialA, static_cast<f32>(i));
        batch().addQuadVertices(&entry);
    }
    EXPECT_TRUE(draws().empty());
    const SQuadBatchEntry last = quadAt(&materialA, 1023.f);
    batch().addQuadVertices(&last);
    ASSERT_EQ(draws().size(), 1u);
    // This refers into the driver's record, which the next flush extends and may move, so every
    // check through it comes before that flush.
    const SRecordedDraw& full = draws()[0];
    EXPECT_EQ(full.vertexCount, 4092u);
    EXPECT_EQ(full.primitiveCount, 2046u);
    EXPECT_EQ(full.primitiveType, PrimitiveType::Triangles);
    EXPECT_EQ(full.vertexType, VertexType::Vertex2D);
    EXPECT_EQ(full.material.textureLayers[0].texture, fakeTexture(slotA));
    // Quad k is the triangles (0, 1, 2) and (0, 2, 3) of its corners.
    ASSERT_EQ(full.indices.size(), 6138u);
    const u16 firstTwo[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(full.indices[i], firstTwo[i]) << i;
    // The last index belongs to corner 3 of quad 1022: 1022 × 4 + 3 = 4091.
    EXPECT_EQ(full.indices[6137], 4091u);
    EXPECT_EQ(full.vertices[4091].x, 1022.f);

    batch().flush();
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[1].vertexCount, 4u);
    EXPECT_EQ(draws()[1].vertices[0].x, 1023.f);
}

TEST_F(QuadBatchTest, FlushesOnEveryMaterialChangeInSubmissionOrder) {
    // The five quads form the runs A, B, AA, B, hence four draws of 1, 1, 2 and 1 quads that start
    // at quads 0, 1, 2 and 4. Gathering all quads of one material together would give two draws
    // and break the painting order.
    const SVideoMaterial* order[] = {&materialA, &materialB, &materialA, &materialA, &materialB};
    for (u32 i = 0; i < 5; ++i) {
        const SQuadBatchEntry entry = quadAt(order[i], static_cast<f32>(i));
        batch().addQuadVertices(&entry);
    }
    // No material change follows the last quad, so it needs an explicit flush to be drawn.
    batch().flush();
    ASSERT_EQ(draws().size(), 4u);
    const IVideoTexture* textures[] = {fakeTexture(slotA), fakeTexture(slotB), fakeTexture(slotA), fakeTexture(slotB)};
    const u32 quads[] = {1, 1, 2, 1};
    const f32 firstX[] = {0.f, 1.f, 2.f, 4.f};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(draws()[i].material.textureLayers[0].texture, textures[i]) << i;
        EXPECT_EQ(draws()[i].vertexCount, quads[i] * 4) << i;
        EXPECT_EQ(draws()[i].vertices[0].x, firstX[i]) << i;
    }
}

TEST_F(QuadBatchTest, EmptyFlushAndDroppedQuadsDrawNothing) {
    batch().flushNow();
    EXPECT_TRUE(draws().empty());

    const SQuadBatchEntry entry = quadAt(&materialA, 0.f);
    batch().addQuadVertices(&entry);
    // Beginning again throws away the quad added above, so the flush that follows has nothing to
    // draw.
    EXPECT_TRUE(batch().begin());
    batch().flush();
    EXPECT_TRUE(draws().empty());

    SQuadBatchEntry noMaterial = quadAt(nullptr, 0.f);
    // Three ways to hand over nothing usable: an entry without a material, no entry, and loose
    // corners without a material. Each must leave the vertex count at zero.
    batch().addQuadVertices(&noMaterial);
    batch().addQuadVertices(nullptr);
    const core::vector2df corners[4];
    batch().addQuad(nullptr, corners, 0.f, corners, core::color(0));
    EXPECT_EQ(batch().getVertexCount(), 0u);
    batch().flush();
    EXPECT_TRUE(draws().empty());
}

TEST_F(QuadBatchTest, AddQuadSharesDepthAndColourOverTheCorners) {
    const core::vector2df corners[4] = {{0.f, 0.f}, {10.f, 0.f}, {10.f, 5.f}, {0.f, 5.f}};
    const core::vector2df uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 0.5f}, {0.f, 0.5f}};
    batch().addQuad(&materialA, corners, 3.f, uv, core::color(0x80FF0000u));
    batch().flush();
    ASSERT_EQ(draws().size(), 1u);
    for (u32 i = 0; i < 4; ++i) {
        const SVertex2D& v = draws()[0].vertices[i];
        EXPECT_EQ(v.x, corners[i].x);
        EXPECT_EQ(v.y, corners[i].y);
        EXPECT_EQ(v.z, 3.f);
        EXPECT_EQ(v.u, uv[i].x);
        EXPECT_EQ(v.v, uv[i].y);
        EXPECT_EQ(v.color.value, 0x80FF0000u);
    }
}

TEST_F(QuadBatchTest, MergesMeshBuffersAndLeavesQuadModeForThem) {
    core::refptr<MeshBuffer> first(new MeshBuffer(materialA, 3, {0, 1, 2}, PrimitiveType::Triangles));
    core::refptr<MeshBuffer> second(new MeshBuffer(materialA, 3, {0, 1, 2}, PrimitiveType::Triangles));
    batch().addMeshBuffer(first.get());
    // The first mesh buffer switches the mode at once, but it is only collected and not yet drawn.
    EXPECT_FALSE(batch().isQuadMode());
    batch().addMeshBuffer(second.get());
    batch().flush();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].vertexCount, 6u);
    EXPECT_EQ(draws()[0].primitiveCount, 2u);
    // The second buffer's indices 0, 1, 2 are moved up by the three vertices already held and
    // become 3, 4, 5.
    const u16 merged[6] = {0, 1, 2, 3, 4, 5};
    ASSERT_EQ(draws()[0].indices.size(), 6u);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(draws()[0].indices[i], merged[i]);

    // The same material in quad mode is still a change of mode.
    batch().addMeshBuffer(first.get());
    const SQuadBatchEntry entry = quadAt(&materialA, 0.f);
    batch().addQuadVertices(&entry);
    // The second draw is the mesh buffer added again above. The quad that forced it out is still
    // waiting in the batch.
    EXPECT_EQ(draws().size(), 2u);
    EXPECT_TRUE(batch().isQuadMode());
}

TEST_F(QuadBatchTest, RefusesMeshBuffersItCannotHold) {
    test::LogRecorder log;
    // One vertex over the capacity with only three indices, so the vertex count alone is the
    // reason for refusal.
    core::refptr<MeshBuffer> huge(
        new MeshBuffer(materialA, CQuadBatch2D::VertexCapacity + 1, {0, 1, 2}, PrimitiveType::Triangles));
    core::refptr<MeshBuffer> solid(new MeshBuffer(materialA, 3, {0, 1, 2}, PrimitiveType::Triangles));
    solid->VertexKind = VertexType::Vertex3D;
    batch().addMeshBuffer(huge.get());
    batch().addMeshBuffer(solid.get());
    batch().addMeshBuffer(nullptr);
    batch().flush();
    EXPECT_TRUE(draws().empty());
    // Three calls but two log lines: the null buffer is passed over without one.
    EXPECT_EQ(log.count(ELL_ERROR, "refused a mesh buffer"), 2u);
}

} // namespace
