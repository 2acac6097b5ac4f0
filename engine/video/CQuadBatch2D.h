#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/math/Color.h"
#include "core/math/Vector2d.h"
#include "video/SVideoMaterial.h"
#include "video/Vertex.h"

namespace qen {

class IMeshBuffer;
class IVideoDriver;

// The quad a sprite keeps for the batch: its material (the node's own, not
// copied) and its four corners in order around the quad.
struct SQuadBatchEntry {
    const SVideoMaterial* material = nullptr;
    SVertex2D vertices[4];
};

// Collects 2D quads that share one material in a vertex array and draws them
// with a single driver call, flushing when the material or the mode changes
// or the buffers are full: one call and one state change per run of equal
// materials instead of per quad. Owned by its driver (which it does not
// hold); all buffers are allocated once, so batching never allocates.
//
// The scene manager drives it once per frame: flushNow, begin, every item
// adds its quads, flush. Code that draws through the driver in between calls
// flushNow first, so that what was collected is drawn before it.
class CQuadBatch2D : public CRefCounted {
public:
    static constexpr u32 VertexCapacity = 4096;
    static constexpr u32 IndexCapacity = 6144;
    // The quads the fixed index list covers.
    static constexpr u32 QuadIndexQuads = 1024;

    explicit CQuadBatch2D(IVideoDriver* driver);
    ~CQuadBatch2D() override;

    CQuadBatch2D(const CQuadBatch2D&) = delete;
    CQuadBatch2D& operator=(const CQuadBatch2D&) = delete;

    // Puts the driver in 2D mode and drops whatever was not flushed; the
    // driver's answer.
    virtual bool begin();
    virtual void flush();
    // Draws what was collected, if anything; the material copy stays.
    virtual void flushNow();
    // One quad of the material: corner i gets texture coordinate i; all
    // corners share the depth and the colour. A null material adds nothing.
    virtual void addQuad(const SVideoMaterial* material,
                         const core::vector2df corners[4],
                         f32 z,
                         const core::vector2df textureCoords[4],
                         core::color color);
    virtual void addQuadVertices(const SQuadBatchEntry* entry);
    // A mesh buffer of 2D vertices, merged with the buffers before it of the
    // same material and primitive type.
    virtual void addMeshBuffer(IMeshBuffer* buffer);

    // What is collected and not yet drawn.
    u32 getVertexCount() const { return VertexCount; }
    u32 getPrimitiveCount() const { return PrimitiveCount; }
    bool isQuadMode() const { return QuadMode; }

private:
    // Flushes before a quad of this material when the batch cannot take it.
    SVertex2D* reserveQuad(const SVideoMaterial* material);

    IVideoDriver* Driver;
    SVideoMaterial Material;
    PrimitiveType Primitive = PrimitiveType::Triangles;
    bool QuadMode = true;
    u32 PrimitiveCount = 0;
    SVertex2D* Vertices;
    u32 VertexCount = 0;
    u16* Indices;
    u32 IndexCount = 0;
    u16* QuadIndices;
};

} // namespace qen
