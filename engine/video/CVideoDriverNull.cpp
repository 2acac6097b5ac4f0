/*
 * Implements a video driver without a device: calls that would reach hardware do nothing or report
 * failure, while the bookkeeping for frames, lights, texture flags and material renderers works.
 * Triangle, polygon and mesh calls end in drawVertexPrimitiveList, and whole images and image rows
 * in drawImage2DRect. Primitives counted after beginFrame are handed to FpsCounter by endFrame.
 * While RecordingDraws is on, each accepted list is also stored in RecordedDraws with the material
 * last kept by setMaterial. The material renderer table owns one reference for each renderer in
 * it.
 */
#include "video/CVideoDriverNull.h"

#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/properties/CProperties.h"
#include "device/CTimer.h"
#include "device/SQENDeviceParameters.h"
#include "video/CQuadBatch2D.h"
#include "video/CSoftwareImage.h"
#include "video/IMaterialRenderer.h"
#include "video/IMeshBuffer.h"
#include "video/IVideoTexture.h"
#include "video/MaterialType.h"

#include <cmath>

namespace qen {

namespace {

const wchar_t* const NullDriverName = L"Null Device";
const c8* const EmptyRendererName = "null";
const c8* const NoVendorInfo = "Not available on this driver.";
// The largest u32, so checkPrimitiveCount lets every count pass while this is the maximum.
constexpr u32 UnlimitedPrimitives = 0xFFFFFFFFu;
constexpr f32 FullCircle = 6.2831855f;

u32 toIndex(TransformState state) { return static_cast<u32>(state); }

} // namespace

// --- Construction -----------------------------------------------------------------

CVideoDriverNull::CVideoDriverNull(IFileSystem* fileSystem, const core::size2du& screenSize, u32 colorBits)
    : ScreenSize(screenSize), ColorBits(colorBits) {
    // During construction getName resolves to this class's version, even if a derived driver is
    // being built, so the line logged here names the null device.
    logRendererName();
    ViewPort = core::recti(0, 0, static_cast<s32>(screenSize.Width), static_cast<s32>(screenSize.Height));
    // The batch receives a driver whose constructor is still running: the screen size and viewport
    // are set by now, but FileSystem and the feature switches are not.
    QuadBatch = new CQuadBatch2D(this);
    FileSystem = fileSystem;
    if (FileSystem)
        FileSystem->grab();
    // These switches only record what setFeatureEnabled was told; hasFeature answers false here
    // whatever they hold.
    for (bool& enabled : FeatureEnabled)
        enabled = true;
}

CVideoDriverNull::~CVideoDriverNull() {
    if (FileSystem)
        FileSystem->releaseRef();
    QuadBatch->releaseRef();
    releaseMaterialRenderers();
    Lights.clear();
}

// Placeholder entries made by addMaterialRenderer have no renderer, hence the null test. Clearing
// the table afterwards means that a second call finds nothing and cannot release a reference
// twice.
void CVideoDriverNull::releaseMaterialRenderers() {
    for (SMaterialRendererEntry& entry : MaterialRenderers) {
        if (entry.renderer)
            entry.renderer->releaseRef();
    }
    MaterialRenderers.clear();
}

// Negative sizes become 0 before the cast, since -1 would otherwise turn into 4294967295 pixels.
core::size2du getScreenSizeOf(const SQENVideoParameters& parameters) {
    return core::size2du(static_cast<u32>(parameters.WindowSize.Width > 0 ? parameters.WindowSize.Width : 0),
                         static_cast<u32>(parameters.WindowSize.Height > 0 ? parameters.WindowSize.Height : 0));
}

// Fills the slots from 0 upwards, so each call appends exactly one entry and no placeholder is
// left among the built-in types. Passing a null name lets every entry take its built-in name. The
// caller receives the driver with its creation reference.
CVideoDriverNull* createVideoDriverNull(const SQENVideoParameters& parameters, IFileSystem* fileSystem) {
    CVideoDriverNull* driver = new CVideoDriverNull(fileSystem, getScreenSizeOf(parameters), parameters.Bits);
    for (s32 type = 0; type < BuiltInMaterialTypeCount; ++type)
        driver->addAndDropMaterialRenderer(type, new IMaterialRenderer());
    return driver;
}

void CVideoDriverNull::logRendererName() const {
    // The wide name is narrowed for the %s format. Both temporary strings live until the end of
    // the full statement, so the pointer stays valid during the log call.
    core::log(ELL_INFORMATION, "Using renderer: %s", core::stringc(core::stringw(getName())).c_str());
}

// --- Frames and modes -----------------------------------------------------------------

bool CVideoDriverNull::beginFrame(bool, bool, core::color) {
    // Restarts the count that drawVertexPrimitiveList adds to; without this each frame would also
    // report the primitives of the frames before it.
    FramePrimitives = 0;
    return true;
}

bool CVideoDriverNull::endFrame() {
    // The count has to be handed over before the next beginFrame sets it back to 0.
    FpsCounter.registerFrame(CTimer::getRealTime(), FramePrimitives);
    return true;
}

bool CVideoDriverNull::hasFeature(u32) const { return false; }

void CVideoDriverNull::setFeatureEnabled(u32 feature, bool on) {
    // The bound keeps an unknown feature number from writing past the array; such a request is
    // ignored.
    if (feature < VideoDriverFeatureCount)
        FeatureEnabled[feature] = on;
}

bool CVideoDriverNull::setRenderMode3D() { return false; }

bool CVideoDriverNull::setRenderMode2D() { return false; }

void CVideoDriverNull::setTransform(TransformState, const core::matrix4&) {}

// An out-of-range state yields the first matrix, because a reference has to be returned in any
// case. setTransform is empty in this class, so it does not change what is read here.
const core::matrix4& CVideoDriverNull::getTransform(TransformState state) const {
    const u32 index = toIndex(state);
    return Transforms[index < TransformStateCount ? index : 0];
}

void CVideoDriverNull::setMaterial(const SVideoMaterial& material) {
    // Nothing to apply; kept only so that recorded draws show their material.
    if (RecordingDraws)
        RecordedMaterial = material;
}

// --- Textures and render targets --------------------------------------------------------

IVideoTexture* CVideoDriverNull::createTexture(const core::size2du& size, ColorFormat format) {
    // The image is a zero-filled staging buffer, so a format or size that CSoftwareImage refuses
    // is logged and ends here, before createDeviceTexture is asked.
    CSoftwareImage* image = CSoftwareImage::create(SContentKey(), format, size);
    if (!image)
        return nullptr;
    IVideoTexture* texture = createDeviceTexture(image);
    // Drops the creation reference whether or not a texture was made. A createDeviceTexture that
    // needs the image after it returns must therefore hold a reference of its own.
    image->releaseRef();
    return texture;
}

IVideoTexture* CVideoDriverNull::addTexture(CSoftwareImage* image) {
    return image ? createDeviceTexture(image) : nullptr;
}

IVideoTexture* CVideoDriverNull::addRenderTargetTexture(const core::size2du&, u32) { return nullptr; }

// With no device there is no texture to make, so createTexture and addTexture also give null, even
// for a valid image.
IVideoTexture* CVideoDriverNull::createDeviceTexture(CSoftwareImage*) { return nullptr; }

bool CVideoDriverNull::setRenderTarget(IVideoTexture*, bool, bool, core::color) { return false; }

bool CVideoDriverNull::setRenderTargetKind(u32 kind, bool clearBackBuffer, bool clearZBuffer, core::color color) {
    // Kind 0 goes to setRenderTarget with a null texture; for every other kind the short circuit
    // returns false without calling it.
    return kind == 0 && setRenderTarget(nullptr, clearBackBuffer, clearZBuffer, color);
}

void CVideoDriverNull::setViewPort(const core::recti&) {}

// --- Drawing ------------------------------------------------------------------------------

bool CVideoDriverNull::checkPrimitiveCount(u32 primitiveCount) const {
    const u32 maximum = getMaxPrimitiveCount();
    if (primitiveCount <= maximum)
        return true;
    core::log(ELL_ERROR, "Could not draw triangles, too many primitives(%u), maxium is %u.", primitiveCount, maximum);
    return false;
}

// A null pointer is accepted together with a count of 0, since nothing would be read from it.
bool CVideoDriverNull::checkVertices(const void* vertices, u32 vertexCount) const {
    if (vertices || vertexCount == 0)
        return true;
    core::log(ELL_ERROR, "Could not draw %u vertices: no vertex data was given.", vertexCount);
    return false;
}

// Shared end point of the list drawing calls. A list without its vertex data is dropped before it
// is counted, so it appears neither in the frame's primitive count nor among the recorded draws.
// Counting happens whether or not draws are being recorded.
void CVideoDriverNull::drawVertexPrimitiveList(const void* vertices,
                                               u32 vertexCount,
                                               const void* indices,
                                               u32 primitiveCount,
                                               VertexType vertexType,
                                               IndexWidth indexWidth,
                                               PrimitiveType primitiveType) {
    if (!checkVertices(vertices, vertexCount))
        return;
    FramePrimitives += primitiveCount;
    if (RecordingDraws)
        recordDraw(vertices, vertexCount, indices, primitiveCount, vertexType, indexWidth, primitiveType);
}

// Copies what it keeps, because the caller may reuse its buffers after the call; drawPolygon2D,
// for one, refills the same array each time. Vertices are copied only for the 2D type and indices
// only at 16 bits. For other kinds the counts and types are stored and the arrays stay empty.
void CVideoDriverNull::recordDraw(const void* vertices,
                                  u32 vertexCount,
                                  const void* indices,
                                  u32 primitiveCount,
                                  VertexType vertexType,
                                  IndexWidth indexWidth,
                                  PrimitiveType primitiveType) {
    SRecordedDraw draw;
    draw.vertexCount = vertexCount;
    draw.primitiveCount = primitiveCount;
    draw.vertexType = vertexType;
    draw.indexWidth = indexWidth;
    draw.primitiveType = primitiveType;
    draw.material = RecordedMaterial;
    if (vertexType == VertexType::Vertex2D) {
        const SVertex2D* source = static_cast<const SVertex2D*>(vertices);
        draw.vertices.setCapacity(vertexCount);
        for (u32 i = 0; i < vertexCount; ++i)
            draw.vertices.push_back(source[i]);
    }
    if (indices && indexWidth == IndexWidth::Bits16) {
        const u16* source = static_cast<const u16*>(indices);
        // The number of indices follows from the primitive type as well as the count: two separate
        // triangles use 6 indices, while a fan of two triangles needs 4. The caller's index array
        // must hold at least that many.
        const u32 count = getPrimitiveVertexCount(primitiveType, primitiveCount);
        draw.indices.setCapacity(count);
        for (u32 i = 0; i < count; ++i)
            draw.indices.push_back(source[i]);
    }
    RecordedDraws.push_back(std::move(draw));
}

void CVideoDriverNull::drawIndexed(const void* vertices,
                                   u32 vertexCount,
                                   const u16* indices,
                                   u32 primitiveCount,
                                   VertexType vertexType,
                                   PrimitiveType primitiveType) {
    // Fixes the index width at 16 bits to match the pointer type. The overloads below add only the
    // vertex type and the primitive type, which must describe the data behind the untyped pointer.
    drawVertexPrimitiveList(
        vertices, vertexCount, indices, primitiveCount, vertexType, IndexWidth::Bits16, primitiveType);
}

void CVideoDriverNull::drawIndexedTriangleList(const SVertex3D* vertices,
                                               u32 count,
                                               const u16* indices,
                                               u32 triangles) {
    drawIndexed(vertices, count, indices, triangles, VertexType::Vertex3D, PrimitiveType::Triangles);
}

void CVideoDriverNull::drawIndexedTriangleList(const SVertex3DTwoCoords* vertices,
                                               u32 count,
                                               const u16* indices,
                                               u32 triangles) {
    drawIndexed(vertices, count, indices, triangles, VertexType::Vertex3DTwoCoords, PrimitiveType::Triangles);
}

void CVideoDriverNull::drawIndexedTriangleList(const SVertex3DTangents* vertices,
                                               u32 count,
                                               const u16* indices,
                                               u32 triangles) {
    drawIndexed(vertices, count, indices, triangles, VertexType::Vertex3DTangents, PrimitiveType::Triangles);
}

void CVideoDriverNull::drawIndexedTriangleFan(const SVertex3D* vertices, u32 count, const u16* indices, u32 triangles) {
    drawIndexed(vertices, count, indices, triangles, VertexType::Vertex3D, PrimitiveType::TriangleFan);
}

void CVideoDriverNull::drawIndexedTriangleFan(const SVertex3DTwoCoords* vertices,
                                              u32 count,
                                              const u16* indices,
                                              u32 triangles) {
    drawIndexed(vertices, count, indices, triangles, VertexType::Vertex3DTwoCoords, PrimitiveType::TriangleFan);
}

void CVideoDriverNull::drawImage2D(IVideoTexture* texture, const core::vector2di& position) {
    if (!texture)
        return;
    // The source rectangle spans the texture's original size and is passed on with opaque white,
    // no clipping and the alpha channel off.
    const core::size2du& size = texture->getOriginalSize();
    const core::recti source(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
    drawImage2DRect(texture, position, source, nullptr, core::color(0xFFFFFFFFu), false);
}

void CVideoDriverNull::drawImage2DRect(
    IVideoTexture*, const core::vector2di&, const core::recti&, const core::recti*, core::color, bool) {}

void CVideoDriverNull::drawImageRow2D(IVideoTexture* texture,
                                      const core::vector2di& position,
                                      const core::array<core::recti>& sourceRects,
                                      const core::array<s32>& indices,
                                      s32 spacing,
                                      const core::recti* clipRect,
                                      core::color color,
                                      bool useAlphaChannel) {
    // The pen position moves by the rectangle's width plus the spacing after each image. From x =
    // 10 with a spacing of 2, widths of 8 and 6 are drawn at 10 and 20 and leave the pen at 28. A
    // skipped index moves it by nothing, not even the spacing.
    core::vector2di target = position;
    for (s32 index : indices) {
        // The indices come from the caller's layout: one that names no
        // rectangle is skipped rather than read past the array.
        if (index < 0 || static_cast<u32>(index) >= sourceRects.size())
            continue;
        const core::recti& source = sourceRects[static_cast<u32>(index)];
        drawImage2DRect(texture, target, source, clipRect, color, useAlphaChannel);
        target.x += spacing + source.getWidth();
    }
}

void CVideoDriverNull::drawImageScaled2D(
    IVideoTexture*, const core::recti&, const core::recti&, const core::recti*, const core::color*, bool) {}

void CVideoDriverNull::drawRectangle2D(core::color color, const core::recti& rect, const core::recti* clipRect) {
    // A plain rectangle is a gradient with four equal corners, so a driver that implements the
    // gradient call gets this one with it.
    drawGradientRectangle2D(rect, color, color, color, color, clipRect);
}

void CVideoDriverNull::drawGradientRectangle2D(
    const core::recti&, core::color, core::color, core::color, core::color, const core::recti*) {}

void CVideoDriverNull::drawLine2D(const core::vector2di&, const core::vector2di&, core::color) {}

void CVideoDriverNull::drawPixel(u32, u32, core::color) {}

// Draws the outline of a regular polygon as a closed line strip. Four vertices around (0, 0) with
// radius 10 are (0, 10), (10, 0), (0, -10) and (-10, 0), give or take rounding. Fewer than three
// corners enclose no area and are ignored, which also keeps the division and the access to element
// 0 valid.
void CVideoDriverNull::drawPolygon2D(const core::vector2df& center, f32 radius, core::color color, s32 vertexCount) {
    if (vertexCount < 3)
        return;
    // The array is a member reused between calls, so the points of the previous polygon have to be
    // dropped first.
    PolygonVertices.set_used(0);
    for (s32 i = 0; i < vertexCount; ++i) {
        const f32 angle = static_cast<f32>(i) / static_cast<f32>(vertexCount) * FullCircle;
        SVertex2D vertex;
        vertex.x = static_cast<f32>(center.x + std::sin(static_cast<double>(angle)) * radius);
        vertex.y = static_cast<f32>(center.y + std::cos(static_cast<double>(angle)) * radius);
        vertex.color = color;
        PolygonVertices.push_back(vertex);
    }
    // Copied by value before the append, because push_back may move the storage and a reference
    // into the array would then dangle.
    const SVertex2D first = PolygonVertices[0];
    PolygonVertices.push_back(first);
    setRenderMode2D();
    // The repeated first point closes the strip: n corners give n + 1 vertices and n lines, which
    // is why the primitive count is vertexCount and not the array size. The null index pointer
    // means that the vertices are taken in order.
    drawVertexPrimitiveList(PolygonVertices.pointer(),
                            PolygonVertices.size(),
                            nullptr,
                            static_cast<u32>(vertexCount),
                            VertexType::Vertex2D,
                            IndexWidth::Bits16,
                            PrimitiveType::LineStrip);
}

void CVideoDriverNull::drawShadowVolume(const core::vector3df*, u32, bool) {}

void CVideoDriverNull::drawShadowOverlay(core::color, core::color, core::color, core::color) {}

void CVideoDriverNull::drawMeshBuffer(const IMeshBuffer* buffer) {
    if (!buffer)
        return;
    // The buffer supplies its own vertex and primitive types, while its indices are passed on as
    // 16-bit values.
    drawVertexPrimitiveList(buffer->getVertices(),
                            buffer->getVertexCount(),
                            buffer->getIndices(),
                            buffer->getPrimitiveCount(),
                            buffer->getVertexType(),
                            IndexWidth::Bits16,
                            buffer->getPrimitiveType());
}

// --- State ------------------------------------------------------------------------------------

void CVideoDriverNull::setFog(
    core::color color, u8 type, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) {
    FogColor = color;
    FogType = type;
    FogStart = start;
    FogEnd = end;
    FogDensity = density;
    PixelFog = pixelFog;
    RangeFog = rangeFog;
}

ColorFormat CVideoDriverNull::getColorFormat() const { return ColorFormat::R5G6B5; }

// The figures come from frames already closed by endFrame, so draws of the current frame are not
// in them yet. Any mode other than the two named ones gives the running total.
u32 CVideoDriverNull::getDrawnPrimitiveCount(u32 mode) const {
    switch (mode) {
    case EDPC_LAST_FRAME:
        return FpsCounter.getPrimitivesLastFrame();
    case EDPC_PER_SECOND:
        return FpsCounter.getPrimitivesPerSecond();
    default:
        return FpsCounter.getPrimitivesTotal();
    }
}

void CVideoDriverNull::clearLights() { Lights.clear(); }

s32 CVideoDriverNull::addLight(const SLight& light) {
    Lights.push_back(light);
    // The returned index is the light's place in the array and can be passed to getLight. It holds
    // until clearLights empties the array, after which numbering starts at 0 again.
    return static_cast<s32>(Lights.size()) - 1;
}

void CVideoDriverNull::setLightEnabled(s32, bool) {}

// The pointer leads into the array itself, so edits through it change the stored light. Do not
// keep it across clearLights or a later addLight, which may move the elements.
SLight* CVideoDriverNull::getLight(u32 index) { return index < Lights.size() ? &Lights[index] : nullptr; }

const wchar_t* CVideoDriverNull::getName() const { return NullDriverName; }

u32 CVideoDriverNull::getMaxPrimitiveCount() const { return UnlimitedPrimitives; }

// Turning on one depth flag first clears both, so asking for 32 bits while 16 is set leaves only
// 32. The inner calls pass false and skip this branch, so the recursion ends after one level.
// Turning a flag off does not turn the other one on.
void CVideoDriverNull::setTextureCreationFlag(TextureCreationFlag flag, bool on) {
    if (on && (flag == ETCF_ALWAYS_16_BIT || flag == ETCF_ALWAYS_32_BIT)) {
        // The two exclude each other.
        setTextureCreationFlag(ETCF_ALWAYS_16_BIT, false);
        setTextureCreationFlag(ETCF_ALWAYS_32_BIT, false);
    }
    if (on)
        TextureCreationFlags |= flag;
    else
        TextureCreationFlags &= ~static_cast<u32>(flag);
}

bool CVideoDriverNull::getTextureCreationFlag(TextureCreationFlag flag) const {
    return (TextureCreationFlags & flag) != 0;
}

CSoftwareImage* CVideoDriverNull::createImageFromData(
    ColorFormat format, const core::size2du& size, void* data, bool ownForeignMemory, bool deleteMemory) {
    return CSoftwareImage::create(SContentKey(), format, size, data, ownForeignMemory, deleteMemory);
}

// A viewport as large as the old screen follows the new size; a smaller one is kept. Going from
// 800 x 600 to 1024 x 768 enlarges an 800 x 600 viewport but leaves one of 400 x 300 alone. Only
// the dimensions are compared, not the position, and this must happen before ScreenSize is
// overwritten.
void CVideoDriverNull::onResize(const core::size2du& size) {
    const bool coversScreen = static_cast<u32>(ViewPort.getWidth()) == ScreenSize.Width &&
                              static_cast<u32>(ViewPort.getHeight()) == ScreenSize.Height;
    if (coversScreen)
        ViewPort = core::recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
    ScreenSize = size;
}

// Matches the side limit of CSoftwareImage, as a larger image would be refused before it could
// become a texture.
u32 CVideoDriverNull::getMaxTextureSize() const { return CSoftwareImage::MaxSideLength; }

ColorFormat CVideoDriverNull::getTextureFormatFor(ColorFormat imageFormat) const {
    const bool always16 = getTextureCreationFlag(ETCF_ALWAYS_16_BIT);
    const bool always32 = getTextureCreationFlag(ETCF_ALWAYS_32_BIT);
    const bool noAlpha = getTextureCreationFlag(ETCF_NO_ALPHA_CHANNEL);
    switch (imageFormat) {
    case ColorFormat::A1R5G5B5:
    case ColorFormat::A4R4G4B4:
        if (always32)
            return ColorFormat::A8R8G8B8;
        return noAlpha ? ColorFormat::R5G6B5 : imageFormat;
    case ColorFormat::R5G6B5:
        return always32 ? ColorFormat::A8R8G8B8 : ColorFormat::R5G6B5;
    case ColorFormat::R8G8B8:
        return always16 ? ColorFormat::R5G6B5 : ColorFormat::R8G8B8;
    case ColorFormat::A8R8G8B8:
        // With 16 bits forced, A8R8G8B8 becomes A4R4G4B4 and so keeps some alpha; with the
        // no-alpha flag as well it becomes R5G6B5, which spends all 16 bits on colour.
        if (always16)
            return noAlpha ? ColorFormat::R5G6B5 : ColorFormat::A4R4G4B4;
        return noAlpha ? ColorFormat::R8G8B8 : ColorFormat::A8R8G8B8;
    }
    // Reached for a format that is not among the cases above.
    return ColorFormat::A8R8G8B8;
}

// --- Material renderers -------------------------------------------------------------------

s32 CVideoDriverNull::addMaterialRenderer(s32 index, IMaterialRenderer* renderer, const c8* name) {
    if (!renderer)
        return -1;
    // Renderers made at run time (the shader materials) ask for no index of
    // their own: they take the next free one.
    if (index < 0)
        index = static_cast<s32>(MaterialRenderers.size());
    const c8* builtInName = getBuiltInMaterialTypeName(index);
    // Grows the table up to the index: with 3 entries and index 5, places 3, 4 and 5 are added as
    // placeholders without a renderer, and the last is filled below. An index already in the table
    // skips the loop.
    while (MaterialRenderers.size() < static_cast<u32>(index) + 1) {
        SMaterialRendererEntry empty;
        empty.name = EmptyRendererName;
        MaterialRenderers.push_back(empty);
    }
    // Taken only after the growth, since push_back may move the entries. The given name comes
    // first, then the built-in one, then an empty string.
    SMaterialRendererEntry& entry = MaterialRenderers[static_cast<u32>(index)];
    entry.name = name ? name : (builtInName ? builtInName : "");
    // Grabbed before the old renderer is released, so registering the same object again in its own
    // slot cannot destroy it.
    renderer->grab();
    // The entry holds one reference of its renderer, so a replaced one is
    // let go here rather than leaked.
    if (entry.renderer)
        entry.renderer->releaseRef();
    entry.renderer = renderer;
    return index;
}

// For a renderer made just for this call: the table takes its own reference and the caller's is
// given up, leaving the table as owner. A null renderer gives -1 and there is nothing to release.
s32 CVideoDriverNull::addAndDropMaterialRenderer(s32 index, IMaterialRenderer* renderer) {
    const s32 result = addMaterialRenderer(index, renderer, nullptr);
    if (renderer)
        renderer->releaseRef();
    return result;
}

// Null can mean an index beyond the table or a placeholder entry. No reference is added for the
// caller.
IMaterialRenderer* CVideoDriverNull::getMaterialRenderer(u32 index) const {
    return index < MaterialRenderers.size() ? MaterialRenderers[index].renderer : nullptr;
}

// The text belongs to the entry, so the pointer must not be kept across a rename or an addition to
// the table.
const c8* CVideoDriverNull::getMaterialRendererName(u32 index) const {
    return index < MaterialRenderers.size() ? MaterialRenderers[index].name.c_str() : nullptr;
}

void CVideoDriverNull::setMaterialRendererName(s32 index, const c8* name) {
    // Built-in names cannot be changed. The same test turns away negative indices, so the cast
    // that follows it works on a value of 0 or more.
    if (index < BuiltInMaterialTypeCount || static_cast<u32>(index) >= MaterialRenderers.size())
        return;
    MaterialRenderers[static_cast<u32>(index)].name = name ? name : "";
}

// --- Everything else ----------------------------------------------------------------------

CProperties* CVideoDriverNull::createProperties() const { return new CProperties(); }

void CVideoDriverNull::clearDepthBuffer() {}

bool CVideoDriverNull::setClipPlane(u32, const SClipPlane&, bool) { return false; }

void CVideoDriverNull::enableClipPlane(u32, bool) {}

void CVideoDriverNull::setAmbientLight(const core::colorf&) {}

core::stringc CVideoDriverNull::getVendorInfo() const { return core::stringc(NoVendorInfo); }

} // namespace qen
