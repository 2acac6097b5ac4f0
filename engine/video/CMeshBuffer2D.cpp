/*
 * Fills a 2D mesh buffer and keeps its bounding box. append grows the box along with the arrays,
 * while recalculateBoundingBox rebuilds it, which is needed after vertices were edited through the
 * array accessors, since those leave the box alone.
 */
#include "video/CMeshBuffer2D.h"

#include <functional>

namespace qen {

void CMeshBuffer2D::SBox::addPoint(f32 x, f32 y, f32 z) {
    if (x < minimum.x)
        minimum.x = x;
    if (y < minimum.y)
        minimum.y = y;
    if (z < minimum.z)
        minimum.z = z;
    if (x > maximum.x)
        maximum.x = x;
    if (y > maximum.y)
        maximum.y = y;
    if (z > maximum.z)
        maximum.z = z;
}

void CMeshBuffer2D::recalculateBoundingBox() {
    if (Vertices.empty()) {
        Box.minimum = Box.maximum = core::vector3df();
        return;
    }
    const SVertex2D& first = Vertices[0];
    // Starting from a real vertex keeps the default box, -1 to 1, out of the result.
    Box.minimum = Box.maximum = core::vector3df(first.x, first.y, first.z);
    for (const SVertex2D& vertex : Vertices)
        Box.addPoint(vertex.x, vertex.y, vertex.z);
}

void CMeshBuffer2D::append(const SVertex2D* vertices, u32 vertexCount, const u16* indices, u32 indexCount) {
    // Pushing its own vertices could move them while they are being read.
    const std::less<const SVertex2D*> before;
    // std::less orders pointers into unrelated arrays, which a plain < does not guarantee.
    if (vertices && !before(vertices, Vertices.begin()) && before(vertices, Vertices.end()))
        return;
    // Taken before any vertex is added: with 4 held, incoming index 2 becomes 6.
    const u32 offset = Vertices.size();
    for (u32 i = 0; i < vertexCount; ++i) {
        Vertices.push_back(vertices[i]);
        Box.addPoint(vertices[i].x, vertices[i].y, vertices[i].z);
    }
    for (u32 i = 0; i < indexCount; ++i)
        Indices.push_back(static_cast<u16>(indices[i] + offset));
}

} // namespace qen
