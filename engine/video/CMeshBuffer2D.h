#pragma once

#include "core/containers/Array.h"
#include "core/math/Vector3d.h"
#include "video/IMeshBuffer.h"

namespace qen {

// A mesh buffer of 2D vertices and 16-bit indices that its owner fills
// directly, drawn by the driver's drawMeshBuffer as its primitive type with
// its primitive count (which may cover less than the arrays hold, so that
// the arrays can stay at their largest size). Particle systems keep their
// quads in one. Reference counted; the owner edits the arrays in place.
class CMeshBuffer2D : public IMeshBuffer {
public:
    // An axis-aligned box of two corners.
    struct SBox {
        core::vector3df minimum{-1.f, -1.f, -1.f};
        core::vector3df maximum{1.f, 1.f, 1.f};

        // Grows the box, when needed, to take in the point.
        void addPoint(f32 x, f32 y, f32 z);
    };

    CMeshBuffer2D() = default;
    CMeshBuffer2D(const CMeshBuffer2D&) = delete;
    CMeshBuffer2D& operator=(const CMeshBuffer2D&) = delete;

    // --- IMeshBuffer ----------------------------------------------------------

    const void* getVertices() const override { return Vertices.const_pointer(); }
    u32 getVertexCount() const override { return Vertices.size(); }
    const u16* getIndices() const override { return Indices.const_pointer(); }
    u32 getIndexCount() const override { return Indices.size(); }
    VertexType getVertexType() const override { return VertexType::Vertex2D; }
    PrimitiveType getPrimitiveType() const override { return Primitive; }
    u32 getPrimitiveCount() const override { return PrimitiveCount; }
    const SVideoMaterial& getMaterial() const override { return Material; }

    // --- Editing --------------------------------------------------------------

    core::array<SVertex2D>& getVertexArray() { return Vertices; }
    const core::array<SVertex2D>& getVertexArray() const { return Vertices; }
    core::array<u16>& getIndexArray() { return Indices; }
    const core::array<u16>& getIndexArray() const { return Indices; }

    void setPrimitiveType(PrimitiveType type) { Primitive = type; }
    void setPrimitiveCount(u32 count) { PrimitiveCount = count; }
    SVideoMaterial& getMaterial() { return Material; }

    const SBox& getBoundingBox() const { return Box; }
    void setBoundingBox(const SBox& box) { Box = box; }
    // The box of every vertex position; all zero without vertices.
    void recalculateBoundingBox();

    // Adds the vertices, each growing the box, and the indices, each moved
    // past the vertices already held. Ignored when given this buffer's own
    // vertices.
    void append(const SVertex2D* vertices, u32 vertexCount, const u16* indices, u32 indexCount);

private:
    PrimitiveType Primitive = PrimitiveType::Triangles;
    u32 PrimitiveCount = 0;
    SVideoMaterial Material;
    core::array<SVertex2D> Vertices;
    core::array<u16> Indices;
    SBox Box;
};

} // namespace qen
