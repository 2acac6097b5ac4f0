/*
 * Gathers 2D geometry in fixed arrays and hands it to the driver in runs that share material, mode
 * and primitive type. Two modes share the vertex array: quad mode draws with an index list built
 * once in the constructor, while mesh buffer mode copies each buffer's indices and shifts them. An
 * add first decides whether the pending run can go on, flushing if it cannot, and then writes at
 * the current counts. Pending geometry reaches the driver only through a flush, and begin discards
 * it.
 */
#include "video/CQuadBatch2D.h"

#include "core/Log.h"
#include "video/IMeshBuffer.h"
#include "video/IVideoDriver.h"

#include <cstring>

namespace qen {

namespace {

constexpr u32 VerticesPerQuad = 4;
constexpr u32 IndicesPerQuad = 6;
constexpr u32 TrianglesPerQuad = 2;

} // namespace

CQuadBatch2D::CQuadBatch2D(IVideoDriver* driver)
    : Driver(driver), Vertices(new SVertex2D[VertexCapacity]), Indices(new u16[IndexCapacity]),
      QuadIndices(new u16[QuadIndexQuads * IndicesPerQuad]) {
    // Quad k is drawn as the triangles (0, 1, 2) and (0, 2, 3) of its corners.
    for (u32 k = 0; k < QuadIndexQuads; ++k) {
        // The last quad, k = 1023, uses vertices 4092 to 4095, so every index fits in 16 bits.
        const u16 first = static_cast<u16>(k * VerticesPerQuad);
        u16* quad = QuadIndices + k * IndicesPerQuad;
        quad[0] = first;
        quad[1] = static_cast<u16>(first + 1);
        quad[2] = static_cast<u16>(first + 2);
        quad[3] = first;
        quad[4] = static_cast<u16>(first + 2);
        quad[5] = static_cast<u16>(first + 3);
    }
}

CQuadBatch2D::~CQuadBatch2D() {
    delete[] Vertices;
    delete[] Indices;
    delete[] QuadIndices;
}

bool CQuadBatch2D::begin() {
    const bool result = Driver->setRenderMode2D();
    // Material, mode and primitive type carry over; with nothing pending, changing them later
    // costs no draw call.
    VertexCount = 0;
    IndexCount = 0;
    PrimitiveCount = 0;
    return result;
}

void CQuadBatch2D::flush() { flushNow(); }

void CQuadBatch2D::flushNow() {
    if (PrimitiveCount == 0)
        return;
    Driver->setMaterial(Material);
    // Quad mode writes nothing to Indices, so the prebuilt list is used. Its pattern fits because
    // quad vertices are stored in fours from vertex 0.
    Driver->drawVertexPrimitiveList(Vertices,
                                    VertexCount,
                                    QuadMode ? QuadIndices : Indices,
                                    PrimitiveCount,
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    Primitive);
    VertexCount = 0;
    IndexCount = 0;
    PrimitiveCount = 0;
}

// Claims room for one quad and counts it as collected before it is written, so the caller must
// fill all four returned vertices before the next flush.
SVertex2D* CQuadBatch2D::reserveQuad(const SVideoMaterial* material) {
    if (*material != Material || !QuadMode) {
        // The pending run is drawn before Material is overwritten, because flushNow draws with
        // that copy.
        flushNow();
        Material = *material;
        QuadMode = true;
        Primitive = PrimitiveType::Triangles;
    }
    // Keeps one quad's room free, so a batch draws at most 1023 quads.
    if (VertexCount + VerticesPerQuad >= VertexCapacity)
        flushNow();
    SVertex2D* quad = Vertices + VertexCount;
    VertexCount += VerticesPerQuad;
    IndexCount += IndicesPerQuad;
    PrimitiveCount += TrianglesPerQuad;
    return quad;
}

void CQuadBatch2D::addQuad(const SVideoMaterial* material,
                           const core::vector2df corners[4],
                           f32 z,
                           const core::vector2df textureCoords[4],
                           core::color color) {
    if (!material)
        return;
    SVertex2D* quad = reserveQuad(material);
    for (u32 i = 0; i < VerticesPerQuad; ++i) {
        SVertex2D& vertex = quad[i];
        vertex.x = corners[i].x;
        vertex.y = corners[i].y;
        vertex.z = z;
        vertex.color = color;
        vertex.u = textureCoords[i].x;
        vertex.v = textureCoords[i].y;
    }
}

void CQuadBatch2D::addQuadVertices(const SQuadBatchEntry* entry) {
    if (!entry || !entry->material)
        return;
    SVertex2D* quad = reserveQuad(entry->material);
    // The entry's vertices are an array member, so sizeof covers all four corners.
    std::memcpy(quad, entry->vertices, sizeof(entry->vertices));
}

void CQuadBatch2D::addMeshBuffer(IMeshBuffer* buffer) {
    // A buffer at or above the driver's primitive limit is skipped without the log entry that the
    // check below writes.
    if (!buffer || buffer->getPrimitiveCount() >= Driver->getMaxPrimitiveCount())
        return;
    const u32 vertexCount = buffer->getVertexCount();
    const u32 indexCount = buffer->getIndexCount();
    // The batch holds 2D vertices only, and a buffer that could never fit
    // would be copied past the end of the arrays.
    if (buffer->getVertexType() != VertexType::Vertex2D || vertexCount >= VertexCapacity ||
        indexCount >= IndexCapacity || (vertexCount && !buffer->getVertices()) ||
        (indexCount && !buffer->getIndices())) {
        core::log(ELL_ERROR,
                  "Quad batch: refused a mesh buffer of %u vertices and %u indices of vertex type %u",
                  vertexCount,
                  indexCount,
                  static_cast<u32>(buffer->getVertexType()));
        return;
    }
    // A pending quad run has to be drawn even when material and primitive type match, because its
    // indices are not in Indices and the two index lists cannot be mixed in one call.
    if (buffer->getMaterial() != Material || buffer->getPrimitiveType() != Primitive || QuadMode) {
        flushNow();
        Material = buffer->getMaterial();
        QuadMode = false;
        Primitive = buffer->getPrimitiveType();
    }
    if (VertexCount + vertexCount >= VertexCapacity || IndexCount + indexCount >= IndexCapacity)
        flushNow();

    // Taken after the flushes above, since drawing resets VertexCount. With 8 vertices pending,
    // the buffer's index 2 is stored as 10.
    const u16 base = static_cast<u16>(VertexCount);
    if (vertexCount)
        std::memcpy(Vertices + VertexCount, buffer->getVertices(), vertexCount * sizeof(SVertex2D));
    const u16* indices = buffer->getIndices();
    for (u32 i = 0; i < indexCount; ++i)
        Indices[IndexCount + i] = static_cast<u16>(indices[i] + base);
    VertexCount += vertexCount;
    IndexCount += indexCount;
    PrimitiveCount += buffer->getPrimitiveCount();
}

} // namespace qen
