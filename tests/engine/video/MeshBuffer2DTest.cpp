/*
 * Checks how a 2D mesh buffer keeps its vertices, indices, bounding box and primitive count in
 * step as data is appended, and what the null driver records when such a buffer is drawn. Vertices
 * are built from positions alone by a small helper. Each test makes its own buffer, and the append
 * test builds on the state left by its earlier steps, so the order of its checks matters.
 */
#include "core/refptr.h"
#include "video/CMeshBuffer2D.h"
#include "video/CVideoDriverNull.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

SVertex2D vertexAt(f32 x, f32 y, f32 z = 0.f) {
    SVertex2D v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

TEST(MeshBuffer2D, StartsAsAnEmptyTriangleListWithAUnitBox) {
    core::refptr<CMeshBuffer2D> buffer(new CMeshBuffer2D());
    EXPECT_EQ(buffer->getPrimitiveType(), PrimitiveType::Triangles);
    EXPECT_EQ(buffer->getVertexType(), VertexType::Vertex2D);
    EXPECT_EQ(buffer->getPrimitiveCount(), 0u);
    EXPECT_EQ(buffer->getVertexCount(), 0u);
    EXPECT_EQ(buffer->getIndexCount(), 0u);
    EXPECT_EQ(buffer->getBoundingBox().minimum, core::vector3df(-1.f, -1.f, -1.f));
    EXPECT_EQ(buffer->getBoundingBox().maximum, core::vector3df(1.f, 1.f, 1.f));
    // Recalculating goes by the held vertices alone. With none held, the box becomes two default
    // corners and the unit box is lost.
    buffer->recalculateBoundingBox();
    EXPECT_EQ(buffer->getBoundingBox().minimum, core::vector3df());
    EXPECT_EQ(buffer->getBoundingBox().maximum, core::vector3df());
}

TEST(MeshBuffer2D, AppendGrowsTheBoxAndMovesTheIndicesPastWhatIsHeld) {
    core::refptr<CMeshBuffer2D> buffer(new CMeshBuffer2D());
    const SVertex2D quad[] = {vertexAt(0, 0), vertexAt(4, 0), vertexAt(4, 3), vertexAt(0, 3)};
    const u16 indices[] = {0, 1, 2, 0, 2, 3};
    buffer->append(quad, 4, indices, 6);
    const SVertex2D far[] = {vertexAt(-5, 10, 2), vertexAt(1, 1), vertexAt(2, 2)};
    const u16 triangle[] = {0, 1, 2};
    buffer->append(far, 3, triangle, 3);

    ASSERT_EQ(buffer->getVertexCount(), 7u);
    ASSERT_EQ(buffer->getIndexCount(), 9u);
    // The second append begins at vertex 4, so its indices 0 and 2 are stored as 4 and 6.
    EXPECT_EQ(buffer->getIndices()[6], 4u);
    EXPECT_EQ(buffer->getIndices()[8], 6u);
    // The unit box at the start is grown, not replaced.
    EXPECT_EQ(buffer->getBoundingBox().minimum, core::vector3df(-5.f, -1.f, -1.f));
    EXPECT_EQ(buffer->getBoundingBox().maximum, core::vector3df(4.f, 10.f, 2.f));
    buffer->recalculateBoundingBox();
    // The rebuilt box no longer includes the unit box: the lowest y is 0, from the quad, where it
    // was -1 before.
    EXPECT_EQ(buffer->getBoundingBox().minimum, core::vector3df(-5.f, 0.f, 0.f));

    // Its own vertices are refused: copying them could move them mid-read.
    buffer->append(buffer->getVertexArray().const_pointer() + 1, 2, triangle, 3);
    EXPECT_EQ(buffer->getVertexCount(), 7u);
    EXPECT_EQ(buffer->getIndexCount(), 9u);
}

TEST(MeshBuffer2D, DrawsOnlyItsPrimitiveCount) {
    core::refptr<CVideoDriverNull> driver(new CVideoDriverNull(nullptr, core::size2du(64, 64), 32));
    core::refptr<CMeshBuffer2D> buffer(new CMeshBuffer2D());
    const SVertex2D quad[] = {vertexAt(0, 0), vertexAt(4, 0), vertexAt(4, 3), vertexAt(0, 3)};
    const u16 indices[] = {0, 1, 2, 0, 2, 3};
    buffer->append(quad, 4, indices, 6);
    buffer->append(quad, 4, indices, 6);
    // Two quads make 12 indices, or four triangles. The draw must follow the count set here, not
    // the number of indices held.
    buffer->setPrimitiveCount(2);
    driver->setRecordingDraws(true);
    driver->drawMeshBuffer(buffer.get());
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    EXPECT_EQ(driver->getRecordedDraws()[0].primitiveCount, 2u);
    EXPECT_EQ(driver->getRecordedDraws()[0].primitiveType, PrimitiveType::Triangles);
}

} // namespace
} // namespace qen
