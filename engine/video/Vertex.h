#pragma once

#include "core/Types.h"
#include "core/math/Color.h"

namespace qen {

// The layout of the vertices handed to drawVertexPrimitiveList.
enum class VertexType : u32 {
    Vertex2D = 0,
    Vertex2DTwoCoords = 1,
    Vertex3D = 2,
    Vertex3DTwoCoords = 3,
    Vertex3DTangents = 4,
};

// How the vertices (through the indices, when given) form primitives.
enum class PrimitiveType : u32 {
    Points = 0,
    LineStrip = 1,
    LineLoop = 2,
    Lines = 3,
    TriangleStrip = 4,
    TriangleFan = 5,
    Triangles = 6,
    QuadStrip = 7,
    Quads = 8,
    Polygon = 9,
    PointSprites = 10,
};

// The width of one index.
enum class IndexWidth : u32 {
    Bits16 = 0,
    Bits32 = 1,
};

// A 2D vertex of the quad batch: screen position in pixels, depth (0 in 2D),
// ARGB colour and texture coordinates.
struct SVertex2D {
    f32 x = 0.f;
    f32 y = 0.f;
    f32 z = 0.f;
    core::color color{0xFFFFFFFFu};
    f32 u = 0.f;
    f32 v = 0.f;
};

struct SVertex2DTwoCoords : SVertex2D {
    f32 u2 = 0.f;
    f32 v2 = 0.f;
};

struct SVertex3D {
    f32 x = 0.f;
    f32 y = 0.f;
    f32 z = 0.f;
    f32 nx = 0.f;
    f32 ny = 0.f;
    f32 nz = 0.f;
    core::color color{0xFFFFFFFFu};
    f32 u = 0.f;
    f32 v = 0.f;
};

struct SVertex3DTwoCoords : SVertex3D {
    f32 u2 = 0.f;
    f32 v2 = 0.f;
};

struct SVertex3DTangents : SVertex3D {
    f32 tx = 0.f;
    f32 ty = 0.f;
    f32 tz = 0.f;
    f32 bx = 0.f;
    f32 by = 0.f;
    f32 bz = 0.f;
};

// The size of one vertex of the type; 0 for a value that names none.
constexpr u32 getVertexSize(VertexType type) {
    switch (type) {
    case VertexType::Vertex2D:
        return sizeof(SVertex2D);
    case VertexType::Vertex2DTwoCoords:
        return sizeof(SVertex2DTwoCoords);
    case VertexType::Vertex3D:
        return sizeof(SVertex3D);
    case VertexType::Vertex3DTwoCoords:
        return sizeof(SVertex3DTwoCoords);
    case VertexType::Vertex3DTangents:
        return sizeof(SVertex3DTangents);
    }
    return 0;
}

// How many indices (or vertices, without indices) `primitiveCount`
// primitives of the type use.
constexpr u32 getPrimitiveVertexCount(PrimitiveType type, u32 primitiveCount) {
    switch (type) {
    case PrimitiveType::Points:
    case PrimitiveType::PointSprites:
    case PrimitiveType::LineLoop:
    case PrimitiveType::Polygon:
        return primitiveCount;
    case PrimitiveType::LineStrip:
        return primitiveCount + 1;
    case PrimitiveType::Lines:
        return primitiveCount * 2;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primitiveCount + 2;
    case PrimitiveType::Triangles:
        return primitiveCount * 3;
    case PrimitiveType::QuadStrip:
        return primitiveCount * 2 + 2;
    case PrimitiveType::Quads:
        return primitiveCount * 4;
    }
    return 0;
}

} // namespace qen
