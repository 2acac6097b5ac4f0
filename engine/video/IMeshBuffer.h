#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "video/SVideoMaterial.h"
#include "video/Vertex.h"

namespace qen {

// A block of vertices with 16-bit indices and one material, drawn by the
// driver's drawMeshBuffer or merged into the quad batch. Reference counted.
class IMeshBuffer : public virtual CRefCounted {
public:
    virtual const void* getVertices() const = 0;
    virtual u32 getVertexCount() const = 0;
    virtual const u16* getIndices() const = 0;
    virtual u32 getIndexCount() const = 0;
    virtual VertexType getVertexType() const = 0;
    virtual PrimitiveType getPrimitiveType() const = 0;
    virtual u32 getPrimitiveCount() const = 0;
    virtual const SVideoMaterial& getMaterial() const = 0;
};

} // namespace qen
