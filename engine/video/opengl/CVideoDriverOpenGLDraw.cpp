// The OpenGL driver's drawing: vertex lists (the quad batch's path), the
// driver's own 2D images and primitives, and the state those calls use.

#include "core/Log.h"
#include "video/opengl/CMaterialRendererOpenGL.h"
#include "video/opengl/CTextureOpenGL.h"
#include "video/opengl/CVideoDriverOpenGL.h"
#include "video/opengl/OpenGLColours.h"

#include <cstddef>

namespace qen {

namespace {

// Offset 0.375 puts the image calls' integer corners on pixel centres.
constexpr f32 PixelCentreOffset = 0.375f;

// Where the parts of one vertex type lie, in bytes.
struct SVertexLayout {
    // Distance in bytes from one vertex to the next. Every offset below counts from the start of a
    // vertex, where setVertexArrays reads the position; as the position takes offset 0, no other
    // part can lie there and 0 is free to mean "none".
    u32 stride;
    u32 normal; // 0 for none
    u32 colour;
    u32 texture;       // unit 0
    u32 secondTexture; // unit 1; 0 for the unit-0 coordinates again
    u32 secondSize;    // floats of unit 1's coordinates
    u32 thirdTexture;  // unit 2 (3 floats); 0 for none
};

// The derived vertex types append their members to their base's, packed.
static_assert(sizeof(SVertex2DTwoCoords) == sizeof(SVertex2D) + 2 * sizeof(f32), "packed vertex");
static_assert(sizeof(SVertex3DTwoCoords) == sizeof(SVertex3D) + 2 * sizeof(f32), "packed vertex");
// The six floats are the tangent and then the binormal, three each. layoutOf finds them by adding
// to sizeof(SVertex3D), so padding or a new member in either type would shift what OpenGL reads.
static_assert(sizeof(SVertex3DTangents) == sizeof(SVertex3D) + 6 * sizeof(f32), "packed vertex");

// Gives the one description of a vertex type that both the colour conversion and the array setup
// read, so a new vertex type needs its case here before it can be drawn.
SVertexLayout layoutOf(VertexType type) {
    constexpr u32 Colour2D = offsetof(SVertex2D, color);
    constexpr u32 Texture2D = offsetof(SVertex2D, u);
    constexpr u32 Normal3D = offsetof(SVertex3D, nx);
    constexpr u32 Colour3D = offsetof(SVertex3D, color);
    constexpr u32 Texture3D = offsetof(SVertex3D, u);
    // The tangent starts right behind the base vertex and fills 3 floats, 12 bytes, so the
    // binormal begins 12 bytes after sizeof(SVertex3D).
    constexpr u32 Binormal = sizeof(SVertex3D) + 3 * sizeof(f32);
    switch (type) {
    case VertexType::Vertex2D:
        return {sizeof(SVertex2D), 0, Colour2D, Texture2D, 0, 2, 0};
    case VertexType::Vertex2DTwoCoords:
        return {sizeof(SVertex2DTwoCoords), 0, Colour2D, Texture2D, sizeof(SVertex2D), 2, 0};
    case VertexType::Vertex3D:
        return {sizeof(SVertex3D), Normal3D, Colour3D, Texture3D, 0, 2, 0};
    case VertexType::Vertex3DTwoCoords:
        return {sizeof(SVertex3DTwoCoords), Normal3D, Colour3D, Texture3D, sizeof(SVertex3D), 2, 0};
    case VertexType::Vertex3DTangents:
        // Tangents go to unit 1 as three floats instead of two, and binormals to unit 2, where a
        // shader reads them as texture coordinates.
        return {sizeof(SVertex3DTangents), Normal3D, Colour3D, Texture3D, sizeof(SVertex3D), 3, Binormal};
    }
    // Reached only by a value outside the enumeration. The stride of 0 describes no usable vertex,
    // so callers must have refused such a type first.
    return {0, 0, 0, 0, 0, 0, 0};
}

GLenum glPrimitiveOf(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Points:
    case PrimitiveType::PointSprites:
        return GL_POINTS;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::LineLoop:
        return GL_LINE_LOOP;
    case PrimitiveType::Lines:
        return GL_LINES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    case PrimitiveType::Triangles:
        return GL_TRIANGLES;
    case PrimitiveType::QuadStrip:
        return GL_QUAD_STRIP;
    case PrimitiveType::Quads:
        return GL_QUADS;
    case PrimitiveType::Polygon:
        return GL_POLYGON;
    }
    // A value outside the enumeration is drawn as points.
    return GL_POINTS;
}

bool isPointType(PrimitiveType type) { return type == PrimitiveType::Points || type == PrimitiveType::PointSprites; }

// One textured quad: corners from (x1, y1) clockwise, texture coordinates
// from (s1, t1), each corner's colour when colours are given.
void drawTexturedQuad(const core::rectf& corners, const core::rectf& coords, const core::color* colours = nullptr) {
    // The colour and texture coordinate must come before each glVertex2f, which takes whatever is
    // current at that moment. Without colours the whole quad keeps the colour the caller sent
    // last.
    glBegin(GL_QUADS);
    if (colours)
        sendGLColour(colours[0]);
    glTexCoord2f(coords.x1, coords.y1);
    glVertex2f(corners.x1, corners.y1);
    if (colours)
        sendGLColour(colours[1]);
    glTexCoord2f(coords.x2, coords.y1);
    glVertex2f(corners.x2, corners.y1);
    // The colours are stored row by row (0 and 1 at y1, 2 and 3 at y2) while the quad runs round
    // its edge, so 3 is sent before 2.
    if (colours)
        sendGLColour(colours[3]);
    glTexCoord2f(coords.x2, coords.y2);
    glVertex2f(corners.x2, corners.y2);
    if (colours)
        sendGLColour(colours[2]);
    glTexCoord2f(coords.x1, coords.y2);
    glVertex2f(corners.x1, corners.y2);
    glEnd();
}

core::rectf toFloatRect(const core::recti& r) {
    return core::rectf(static_cast<f32>(r.x1), static_cast<f32>(r.y1), static_cast<f32>(r.x2), static_cast<f32>(r.y2));
}

// Source pixels as texture coordinates: over the texture's own size, which
// a padded texture makes larger than its image.
core::rectf textureCoordsOf(const IVideoTexture* texture, const core::recti& source) {
    // For a texture 128 wide, source pixels 32 to 64 become 0.25 to 0.5. A size of 0 counts as 1,
    // which keeps the division defined.
    const core::size2du& size = texture->getSize();
    const f32 width = static_cast<f32>(size.Width > 0 ? size.Width : 1);
    const f32 height = static_cast<f32>(size.Height > 0 ? size.Height : 1);
    const core::rectf pixels = toFloatRect(source);
    return core::rectf(pixels.x1 / width, pixels.y1 / height, pixels.x2 / width, pixels.y2 / height);
}

} // namespace

// --- Vertex lists ----------------------------------------------------------------------

void CVideoDriverOpenGL::drawVertexPrimitiveList(const void* vertices,
                                                 u32 vertexCount,
                                                 const void* indices,
                                                 u32 primitiveCount,
                                                 VertexType vertexType,
                                                 IndexWidth indexWidth,
                                                 PrimitiveType primitiveType) {
    // An empty draw is no error and ends silently, as does a vertex type without a size. This also
    // keeps layoutOf from being asked about a type it does not know.
    if (primitiveCount == 0 || vertexCount == 0 || getVertexSize(vertexType) == 0)
        return;
    if (!checkVertices(vertices, vertexCount) || !checkPrimitiveCount(primitiveCount))
        return;
    // The count of vertices or indices that the primitives consume: 10 separate triangles take 30.
    const u32 elementCount = getPrimitiveVertexCount(primitiveType, primitiveCount);
    // Without indices the vertices are read in order: never past the array.
    const bool readsInOrder = !indices || isPointType(primitiveType);
    // Ten separate triangles over 24 vertices would read 6 vertices past the end, so the call is
    // refused as a whole. With indices this test does not apply, and the caller must keep every
    // index below vertexCount, because the converted colours also end there.
    if (readsInOrder && elementCount > vertexCount) {
        core::log(ELL_ERROR,
                  "Could not draw %u primitives from %u vertices: the vertices run out.",
                  primitiveCount,
                  vertexCount);
        return;
    }
    // The base class is called only once the checks have passed, so refused calls never reach it.
    CVideoDriverNull::drawVertexPrimitiveList(
        vertices, vertexCount, indices, primitiveCount, vertexType, indexWidth, primitiveType);

    // Conversion comes before setVertexArrays because sizing ColourBuffer can move its memory, and
    // the colour pointer handed to OpenGL must stay good until the draw call has read it.
    convertVertexColours(vertices, vertexCount, vertexType);
    // The current mode is entered again for each list, which is where pending material and
    // transform changes get sent. It must happen before setVertexArrays, which looks at the
    // texture bound on unit 1. After the driver's own image calls the list is drawn in the
    // material's 2D mode; with no mode chosen yet, the state stays as it is.
    if (CurrentRenderMode == RenderMode::Mode3D)
        setRenderMode3D();
    else if (CurrentRenderMode == RenderMode::Mode2D || CurrentRenderMode == RenderMode::Image2D)
        setRenderMode2D();
    setVertexArrays(vertices, vertexType, primitiveType);

    // Points ignore the indices and take the first primitiveCount vertices in order, which is why
    // they are included in the range check above.
    if (isPointType(primitiveType))
        drawPoints(primitiveCount, primitiveType);
    else if (indices)
        glDrawElements(glPrimitiveOf(primitiveType),
                       static_cast<GLsizei>(elementCount),
                       indexWidth == IndexWidth::Bits32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       indices);
    else
        glDrawArrays(glPrimitiveOf(primitiveType), 0, static_cast<GLsizei>(elementCount));

    // The arrays point into memory of the caller and into ColourBuffer, so they are switched off
    // before either can change.
    resetVertexArrays(vertexType);
}

// Rewrites the packed colours of the vertices as separate bytes in red, green, blue, alpha order,
// the order in which glColorPointer reads four unsigned bytes. Red 255, green 64, blue 32 and
// alpha 128 become FF 40 20 80. The caller's vertices are left untouched.
void CVideoDriverOpenGL::convertVertexColours(const void* vertices, u32 vertexCount, VertexType vertexType) {
    const SVertexLayout layout = layoutOf(vertexType);
    // Four bytes for each vertex: 1000 vertices need 4000 bytes. The buffer is a member shared by
    // all lists, so its content holds for one draw only.
    ColourBuffer.set_used(vertexCount * 4);
    const u8* vertex = static_cast<const u8*>(vertices) + layout.colour;
    u8* rgba = ColourBuffer.pointer();
    for (u32 i = 0; i < vertexCount; ++i, vertex += layout.stride, rgba += 4) {
        const core::color colour = *reinterpret_cast<const core::color*>(vertex);
        rgba[0] = static_cast<u8>(colour.getRed());
        rgba[1] = static_cast<u8>(colour.getGreen());
        rgba[2] = static_cast<u8>(colour.getBlue());
        rgba[3] = static_cast<u8>(colour.getAlpha());
    }
}

void CVideoDriverOpenGL::setVertexArrays(const void* vertices, VertexType vertexType, PrimitiveType primitiveType) {
    const SVertexLayout layout = layoutOf(vertexType);
    const u8* base = static_cast<const u8*>(vertices);
    const GLsizei stride = static_cast<GLsizei>(layout.stride);
    const bool multitexture = Extensions.hasMultitexture();
    const SOpenGLEntryPoints::SMultitexture& units = Extensions.calls().multitexture;
    // Texture coordinate arrays belong to the client-active unit, so unit 0 is chosen before its
    // array is enabled and pointed at the vertices.
    if (multitexture)
        units.clientActiveTexture(GL_TEXTURE0_ARB);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Points leave this array off: sprites get their coordinates generated across the point, and
    // plain points use the current texture coordinate.
    if (!isPointType(primitiveType))
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (layout.normal)
        glEnableClientState(GL_NORMAL_ARRAY);
    // A stride of 0 means tightly packed, which fits ColourBuffer with its four bytes per vertex.
    // The other arrays step through the caller's interleaved vertices and need the full vertex
    // stride.
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, ColourBuffer.pointer());
    glVertexPointer(3, GL_FLOAT, stride, base);
    glTexCoordPointer(2, GL_FLOAT, stride, base + layout.texture);
    if (layout.normal)
        glNormalPointer(GL_FLOAT, stride, base + layout.normal);
    if (!multitexture)
        return;
    // Unit 1 gets coordinates of its own, or layer 0's again when a texture
    // is bound there; unit 2 the binormals of tangent vertices.
    if (layout.secondTexture || CurrentTexture[1]) {
        // When layer 0's coordinates are repeated here, secondSize is 2 and matches them; it is 3
        // only for tangent vertices, which have data of their own for this unit.
        units.clientActiveTexture(GL_TEXTURE1_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(static_cast<GLint>(layout.secondSize),
                          GL_FLOAT,
                          stride,
                          base + (layout.secondTexture ? layout.secondTexture : layout.texture));
    }
    if (layout.thirdTexture) {
        units.clientActiveTexture(GL_TEXTURE2_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, stride, base + layout.thirdTexture);
    }
}

// Undoes setVertexArrays without knowing which of its arrays were enabled, since disabling an
// array that is already off changes nothing.
void CVideoDriverOpenGL::resetVertexArrays(VertexType vertexType) {
    if (Extensions.hasMultitexture()) {
        const SOpenGLEntryPoints::SMultitexture& units = Extensions.calls().multitexture;
        // Tangent vertices are the one type with a third set of coordinates, so unit 2 is touched
        // for them alone.
        if (vertexType == VertexType::Vertex3DTangents) {
            units.clientActiveTexture(GL_TEXTURE2_ARB);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        units.clientActiveTexture(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // Unit 0 must be the client-active unit again before the last call below, which would
        // otherwise leave the unit 0 texture coordinate array enabled.
        units.clientActiveTexture(GL_TEXTURE0_ARB);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void CVideoDriverOpenGL::drawPoints(u32 count, PrimitiveType primitiveType) {
    // The material's thickness is the point size, held within what the implementation supports:
    // with limits of 1 and 64, a thickness of 0 gives 1 and one of 100 gives 64.
    f32 size = Material.thickness;
    size = size < Extensions.getMinPointSize() ? Extensions.getMinPointSize() : size;
    size = size > Extensions.getMaxPointSize() ? Extensions.getMaxPointSize() : size;
    if (Extensions.hasPointParameters()) {
        const SOpenGLEntryPoints::SPointParameters& points = Extensions.calls().pointParameters;
        // OpenGL multiplies the size by the root of 1 / (a + b*d + c*d*d) for eye distance d. With
        // 1, 1, 0 a point of size 8 at distance 3 is scaled by the root of 1/4 and appears at size
        // 4. The maximum set next caps the result at the unscaled size.
        const GLfloat attenuation[3] = {1.f, 1.f, 0.f};
        points.pointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
        points.pointParameterf(GL_POINT_SIZE_MAX_ARB, size);
        points.pointParameterf(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.f);
    }
    glPointSize(size);
    // Without the extension, sprites are drawn as plain points.
    const bool sprites = primitiveType == PrimitiveType::PointSprites && Extensions.isPresent(KE_ARB_point_sprite);
    if (sprites) {
        glEnable(GL_POINT_SPRITE_ARB);
        // Coordinate replacement stretches the whole texture over each point. It is state of the
        // active texture unit, so unit 0 has to be active here and when it is switched off again.
        glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    }
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    if (sprites) {
        glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
        glDisable(GL_POINT_SPRITE_ARB);
    }
}

// --- 2D state of the image calls -------------------------------------------------------------

void CVideoDriverOpenGL::prepare2DState() {
    // Coming from the image calls themselves, the plain state is already in place and this block
    // is skipped, which keeps a run of images cheap.
    if (CurrentRenderMode == RenderMode::Mode3D || CurrentRenderMode == RenderMode::Mode2D) {
        // The material's renderer lets go of its state (blending, programs)
        // and the images draw over plain fixed-function state.
        if (IMaterialRenderer* renderer = getRendererOf(Material.materialType))
            renderer->onUnsetMaterial();
        SVideoMaterial plain;
        plain.lighting = false;
        plain.zBuffer = EDC_OFF;
        // The reset flag sends every group of states, so passing the same material twice hides no
        // difference. LastMaterial then records what OpenGL really holds, and later comparisons
        // start from there.
        setBasicRenderStates(plain, plain, true);
        LastMaterial = plain;
    }
    // A run of image calls sets the matrices once. A transform changed in between makes them load
    // again, as it may have replaced the projection or the modelview matrix used here.
    if (CurrentRenderMode != RenderMode::Image2D || TransformChanged) {
        load2DProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A rectangle from 10 to 20 is moved to 10.375 to 20.375 and covers the pixel centres 10.5
        // to 19.5, exactly ten pixels.
        glTranslatef(PixelCentreOffset, PixelCentreOffset, 0.f);
        // The texture matrix belongs to the active unit, so unit 0 is selected before it is
        // loaded. TextureMatrices must record the load, because applyTextureMatrices2D works from
        // that record.
        selectTextureUnit(0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        TextureMatrices[0] = TextureMatrixState::Identity;
        TransformChanged = false;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_FOG);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_ALPHA_TEST);
        glCullFace(GL_BACK);
    }
    // Set last, since both tests above need the mode the driver came from.
    CurrentRenderMode = RenderMode::Image2D;
}

// Picks the combiner and blending from three questions: is there a texture, does its own alpha
// count (alphaChannel), and is the drawing colour translucent (alpha). In each textured case the
// texture's colour is multiplied by the drawing colour; the cases differ in where the alpha comes
// from.
bool CVideoDriverOpenGL::prepare2DImageState(bool alpha, const IVideoTexture* texture, bool alphaChannel) {
    prepare2DState();
    // A texture left on a higher unit would be combined into the image.
    unbindTextureUnitsFrom(1);
    if (!bindTextureUnit(0, texture))
        return false;
    applyTextureMatrices2D();
    if (texture) {
        // Sampling applies to the texture now bound.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // These settings are stored in the texture object, not in the unit, so the texture keeps
        // nearest filtering and repeating until other code sets them again.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    if (texture && alphaChannel) {
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // With a translucent colour the two alphas are multiplied: half from the texture and half
        // from the colour leave a quarter of the image over the background. With an opaque colour
        // the texture's alpha is used alone.
        setTextureEnv(GL_COMBINE_ALPHA, alpha ? GL_MODULATE : GL_REPLACE);
        setTextureEnv(GL_SOURCE0_ALPHA, GL_TEXTURE);
        if (alpha)
            setTextureEnv(GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
        setTextureEnv(GL_COMBINE_RGB, GL_MODULATE);
        setTextureEnv(GL_SOURCE0_RGB, GL_TEXTURE);
        setTextureEnv(GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    } else if (texture && !alpha) {
        // Neither alpha counts, so the image replaces what lies below it, even where the texture
        // is transparent.
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
    } else if (texture) {
        // The texture's alpha is ignored and the colour's alone is used, fading the whole image
        // evenly: a colour alpha of 128 shows about half of it.
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
        setTextureEnv(GL_COMBINE_ALPHA, GL_REPLACE);
        setTextureEnv(GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
        setTextureEnv(GL_COMBINE_RGB, GL_MODULATE);
        setTextureEnv(GL_SOURCE0_RGB, GL_TEXTURE);
        setTextureEnv(GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        glDisable(GL_ALPHA_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    } else if (!alpha) {
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    } else {
        setTextureEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        setTextureEnv(GL_COMBINE_ALPHA, GL_REPLACE);
        setTextureEnv(GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }
    return true;
}

// True means the caller may draw and must then call endImageScissor with the same rectangle; false
// means nothing was switched on and nothing is to be drawn. The rectangle takes the place of the
// driver's own clip rectangle, it is not cut by it.
bool CVideoDriverOpenGL::beginImageScissor(const core::recti* clipRect) {
    if (!clipRect)
        return true;
    if (!clipRect->isValid())
        return false;
    const s32 height = static_cast<s32>(getCurrentRenderTargetSize().Height);
    glEnable(GL_SCISSOR_TEST);
    // Scissor rows count from the bottom while the rectangle counts from the top. On a target 600
    // high, rows 10 to 110 become a scissor starting at 600 - 110 = 490 with height 100.
    glScissor(clipRect->x1, height - clipRect->y2, clipRect->getWidth(), clipRect->getHeight());
    return true;
}

void CVideoDriverOpenGL::endImageScissor(const core::recti* clipRect) {
    if (!clipRect)
        return;
    // The driver's own clip rectangle holds again, as it did before.
    if (ClipEnabled)
        applyClipRect();
    else
        glDisable(GL_SCISSOR_TEST);
}

// --- Images -------------------------------------------------------------------------------------

void CVideoDriverOpenGL::drawImage2DRect(IVideoTexture* texture,
                                         const core::vector2di& position,
                                         const core::recti& sourceRect,
                                         const core::recti* clipRect,
                                         core::color color,
                                         bool useAlphaChannel) {
    if (!texture || !sourceRect.isValid())
        return;
    // The image is drawn one source pixel to one target pixel, so clipping can be done on these
    // whole numbers: whatever is cut from the target side is cut from the source side too, and no
    // scissor is needed.
    s32 x = position.x;
    s32 y = position.y;
    s32 width = sourceRect.getWidth();
    s32 height = sourceRect.getHeight();
    s32 sourceX = sourceRect.x1;
    s32 sourceY = sourceRect.y1;
    // Cuts one axis of the image to [low, high).
    auto clipAxis = [](s32& start, s32& length, s32& source, s32 low, s32 high) {
        // An image 64 wide at -10 with low 0 loses 10 pixels: its length becomes 54, its source
        // starts 10 further right and it is drawn from 0.
        if (start < low) {
            length -= low - start;
            source += low - start;
            start = low;
        }
        if (start + length > high)
            length = high - start;
        // An image wholly outside the range ends with a length of 0 or less, which tells the
        // caller to draw nothing.
        return length >= 1;
    };
    if (clipRect && (!clipAxis(x, width, sourceX, clipRect->x1, clipRect->x2) ||
                     !clipAxis(y, height, sourceY, clipRect->y1, clipRect->y2)))
        return;
    // The target's own bounds cut the image a second time, whether or not there was a clip
    // rectangle.
    const core::size2du& target = getCurrentRenderTargetSize();
    if (!clipAxis(x, width, sourceX, 0, static_cast<s32>(target.Width)) ||
        !clipAxis(y, height, sourceY, 0, static_cast<s32>(target.Height)))
        return;

    // State is touched only after clipping, so an image that cannot be seen costs no OpenGL calls.
    if (!prepare2DImageState(color.getAlpha() != 255, texture, useAlphaChannel))
        return;
    sendGLColour(color);
    drawTexturedQuad(toFloatRect(core::recti(x, y, x + width, y + height)),
                     textureCoordsOf(texture, core::recti(sourceX, sourceY, sourceX + width, sourceY + height)));
}

void CVideoDriverOpenGL::drawImageScaled2D(IVideoTexture* texture,
                                           const core::recti& destinationRect,
                                           const core::recti& sourceRect,
                                           const core::recti* clipRect,
                                           const core::color* colors,
                                           bool useAlphaChannel) {
    if (!texture)
        return;
    // Opaque white leaves the texture's colours unchanged when the caller gives none. Given
    // colours must be an array of four, in the order drawTexturedQuad expects.
    static const core::color White[4] = {
        core::color(0xFFFFFFFFu), core::color(0xFFFFFFFFu), core::color(0xFFFFFFFFu), core::color(0xFFFFFFFFu)};
    const core::color* corners = colors ? colors : White;
    bool alpha = false;
    // A single translucent corner is enough to need blending for the whole quad, as alpha is
    // interpolated between the corners.
    for (u32 i = 0; i < 4; ++i)
        alpha = alpha || corners[i].getAlpha() < 255;
    if (!prepare2DImageState(alpha, texture, useAlphaChannel))
        return;
    // The scissor leaves the quad whole, so the scaling and the colour gradient look the same with
    // and without clipping.
    if (!beginImageScissor(clipRect))
        return;
    drawTexturedQuad(toFloatRect(destinationRect), textureCoordsOf(texture, sourceRect), corners);
    endImageScissor(clipRect);
}

void CVideoDriverOpenGL::drawImageBatch2D(IVideoTexture* texture,
                                          const core::vector2di& position,
                                          const core::array<core::recti>& sourceRects,
                                          const core::array<s32>& indices,
                                          const core::recti* clipRect,
                                          core::color color,
                                          bool useAlphaChannel) {
    if (!texture)
        return;
    if (!prepare2DImageState(color.getAlpha() != 255, texture, useAlphaChannel))
        return;
    // One state setup and one colour serve all images of the batch, which share one texture.
    sendGLColour(color);
    if (!beginImageScissor(clipRect))
        return;
    // The running left edge: from 100, images 8 and 12 wide cover 100 to 108 and 108 to 120. All
    // share the same top edge.
    s32 x = position.x;
    for (s32 index : indices) {
        // A bad index or an invalid source rectangle ends the batch there. The images before it
        // stay drawn, and leaving by break still reaches endImageScissor.
        if (index < 0 || static_cast<u32>(index) >= sourceRects.size())
            break;
        const core::recti& source = sourceRects[static_cast<u32>(index)];
        if (!source.isValid())
            break;
        const core::recti drawn(x, position.y, x + source.getWidth(), position.y + source.getHeight());
        drawTexturedQuad(toFloatRect(drawn), textureCoordsOf(texture, source));
        x += source.getWidth();
    }
    endImageScissor(clipRect);
}

// --- Primitives --------------------------------------------------------------------------------

void CVideoDriverOpenGL::prepareUntextured2DState() {
    // The mode comes first because it may bind the material's textures; unbinding before it could
    // leave one of them on the shape.
    setRenderMode2D();
    unbindTextureUnitsFrom(0);
    // The material's textures were let go: they are bound again for its
    // next draw.
    ResetRenderStates = true;
}

void CVideoDriverOpenGL::drawRectangle2D(core::color color, const core::recti& rect, const core::recti* clipRect) {
    // Clipping is done on a copy of the rectangle itself. An area with nothing left returns before
    // any state changes, so the material need not be sent again.
    core::recti area = rect;
    if (clipRect)
        area.clipTo(*clipRect);
    if (!area.isValid())
        return;
    prepareUntextured2DState();
    sendGLColour(color);
    glRectf(static_cast<f32>(area.x1), static_cast<f32>(area.y1), static_cast<f32>(area.x2), static_cast<f32>(area.y2));
}

void CVideoDriverOpenGL::drawGradientRectangle2D(const core::recti& rect,
                                                 core::color upperLeft,
                                                 core::color upperRight,
                                                 core::color lowerLeft,
                                                 core::color lowerRight,
                                                 const core::recti* clipRect) {
    core::recti area = rect;
    if (clipRect)
        area.clipTo(*clipRect);
    if (!area.isValid())
        return;
    prepareUntextured2DState();
    glBegin(GL_QUADS);
    // The corner colours go to the corners of the clipped area: a rectangle from 0 to 100 clipped
    // at 50 has its right-hand colours at 50.
    sendGLColour(upperLeft);
    glVertex2f(static_cast<f32>(area.x1), static_cast<f32>(area.y1));
    sendGLColour(upperRight);
    glVertex2f(static_cast<f32>(area.x2), static_cast<f32>(area.y1));
    // The lower right comes before the lower left to keep going round the edge; the other order
    // would cross the quad over itself.
    sendGLColour(lowerRight);
    glVertex2f(static_cast<f32>(area.x2), static_cast<f32>(area.y2));
    sendGLColour(lowerLeft);
    glVertex2f(static_cast<f32>(area.x1), static_cast<f32>(area.y2));
    glEnd();
}

void CVideoDriverOpenGL::drawLine2D(const core::vector2di& start, const core::vector2di& end, core::color color) {
    // There is no clip rectangle for lines, so only the driver's own, when enabled, limits them.
    prepareUntextured2DState();
    glBegin(GL_LINES);
    sendGLColour(color);
    glVertex2f(static_cast<f32>(start.x), static_cast<f32>(start.y));
    glVertex2f(static_cast<f32>(end.x), static_cast<f32>(end.y));
    glEnd();
}

void CVideoDriverOpenGL::drawPixel(u32 x, u32 y, core::color color) {
    const core::size2du& target = getCurrentRenderTargetSize();
    if (x > target.Width || y > target.Height)
        return;
    // Every pixel goes through the full 2D setup and makes the material be sent again afterwards,
    // so large numbers of pixels are better drawn as one image or point list.
    prepareUntextured2DState();
    glBegin(GL_POINTS);
    sendGLColour(color);
    glVertex2i(static_cast<GLint>(x), static_cast<GLint>(y));
    glEnd();
}

} // namespace qen
