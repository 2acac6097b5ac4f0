#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Rect.h"
#include "core/math/Size2d.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "video/ColorFormat.h"
#include "video/IShaderServices.h"
#include "video/Vertex.h"
#include "video/VideoDriverTypes.h"

namespace qen {

class CProperties;
class CQuadBatch2D;
class CSoftwareImage;
class IMaterialRenderer;
class IMeshBuffer;
class IVideoTexture;
struct SVideoMaterial;

// The engine's one rendering interface: the device makes one driver, and
// everything that draws, makes textures or asks for the screen size goes
// through it. Frames are beginFrame, drawing (mostly through the 2D quad
// batch of getQuadBatch), endFrame. Textures and images it creates carry one
// reference for the caller. Main thread only (the thread of the frame loop).
//
// Optional clip rectangles are passed as pointers (null: no clip); colour
// arrays of four are the corners upper left, upper right, lower left, lower
// right. Shader materials are made through the IShaderServices operations,
// which every driver has; getShaderServices tells whether they can succeed.
class IVideoDriver : public virtual CRefCounted, public IShaderServices {
public:
    // --- Frames and modes ------------------------------------------------------

    virtual bool beginFrame(bool clearBackBuffer, bool clearZBuffer, core::color color) = 0;
    virtual bool endFrame() = 0;
    virtual bool hasFeature(u32 feature) const = 0;
    // Ids outside the feature table are ignored.
    virtual void setFeatureEnabled(u32 feature, bool on) = 0;
    virtual bool setRenderMode3D() = 0;
    virtual bool setRenderMode2D() = 0;
    virtual void setTransform(TransformState state, const core::matrix4& matrix) = 0;
    virtual const core::matrix4& getTransform(TransformState state) const = 0;
    virtual void setMaterial(const SVideoMaterial& material) = 0;

    // --- Textures and render targets ------------------------------------------

    // A blank texture of the size and format.
    virtual IVideoTexture* createTexture(const core::size2du& size, ColorFormat format) = 0;
    // A texture made from the image; null for a null image.
    virtual IVideoTexture* addTexture(CSoftwareImage* image) = 0;
    virtual IVideoTexture* addRenderTargetTexture(const core::size2du& size, u32 format) = 0;
    // Texels of the key colour become fully transparent, every other texel
    // opaque. A1R5G5B5 and A8R8G8B8 textures only.
    virtual void applyColorKey(IVideoTexture* texture, core::color key) = 0;
    // As applyColorKey, with the colour of the texel at the pixel as the key.
    virtual void applyColorKeyAt(IVideoTexture* texture, const core::vector2di& pixel) = 0;
    // Null draws into the frame buffer again.
    virtual bool
    setRenderTarget(IVideoTexture* texture, bool clearBackBuffer, bool clearZBuffer, core::color color) = 0;
    virtual bool setRenderTargetKind(u32 kind, bool clearBackBuffer, bool clearZBuffer, core::color color) = 0;
    virtual void setViewPort(const core::recti& area) = 0;
    virtual const core::recti& getViewPort() const = 0;
    // The driver's own texture of the image; null when the driver makes none.
    virtual IVideoTexture* createDeviceTexture(CSoftwareImage* image) = 0;

    // --- Drawing ---------------------------------------------------------------

    // Indices may be null for the primitive types that run through the
    // vertices in order; vertices must not be null.
    virtual void drawVertexPrimitiveList(const void* vertices,
                                         u32 vertexCount,
                                         const void* indices,
                                         u32 primitiveCount,
                                         VertexType vertexType,
                                         IndexWidth indexWidth,
                                         PrimitiveType primitiveType) = 0;
    virtual void
    drawIndexedTriangleList(const SVertex3D* vertices, u32 vertexCount, const u16* indices, u32 triangleCount) = 0;
    virtual void drawIndexedTriangleList(const SVertex3DTwoCoords* vertices,
                                         u32 vertexCount,
                                         const u16* indices,
                                         u32 triangleCount) = 0;
    virtual void drawIndexedTriangleList(const SVertex3DTangents* vertices,
                                         u32 vertexCount,
                                         const u16* indices,
                                         u32 triangleCount) = 0;
    virtual void
    drawIndexedTriangleFan(const SVertex3D* vertices, u32 vertexCount, const u16* indices, u32 triangleCount) = 0;
    virtual void drawIndexedTriangleFan(const SVertex3DTwoCoords* vertices,
                                        u32 vertexCount,
                                        const u16* indices,
                                        u32 triangleCount) = 0;
    // The whole image the texture was made from, white, without alpha.
    virtual void drawImage2D(IVideoTexture* texture, const core::vector2di& position) = 0;
    virtual void drawImage2DRect(IVideoTexture* texture,
                                 const core::vector2di& position,
                                 const core::recti& sourceRect,
                                 const core::recti* clipRect,
                                 core::color color,
                                 bool useAlphaChannel) = 0;
    // The source rectangles named by the indices side by side from the
    // position, `spacing` pixels apart.
    virtual void drawImageRow2D(IVideoTexture* texture,
                                const core::vector2di& position,
                                const core::array<core::recti>& sourceRects,
                                const core::array<s32>& indices,
                                s32 spacing,
                                const core::recti* clipRect,
                                core::color color,
                                bool useAlphaChannel) = 0;
    // Null colours draw white.
    virtual void drawImageScaled2D(IVideoTexture* texture,
                                   const core::recti& destinationRect,
                                   const core::recti& sourceRect,
                                   const core::recti* clipRect,
                                   const core::color* colors,
                                   bool useAlphaChannel) = 0;
    virtual void drawRectangle2D(core::color color, const core::recti& rect, const core::recti* clipRect) = 0;
    virtual void drawGradientRectangle2D(const core::recti& rect,
                                         core::color upperLeft,
                                         core::color upperRight,
                                         core::color lowerLeft,
                                         core::color lowerRight,
                                         const core::recti* clipRect) = 0;
    virtual void drawLine2D(const core::vector2di& start, const core::vector2di& end, core::color color) = 0;
    virtual void drawPixel(u32 x, u32 y, core::color color) = 0;
    // The outline of a regular polygon of `vertexCount` corners, the first
    // straight below the centre (y grows downwards).
    virtual void drawPolygon2D(const core::vector2df& center, f32 radius, core::color color, s32 vertexCount) = 0;
    virtual void drawShadowVolume(const core::vector3df* triangles, u32 count, bool zFail) = 0;
    virtual void
    drawShadowOverlay(core::color upperLeft, core::color upperRight, core::color lowerLeft, core::color lowerRight) = 0;
    virtual void drawMeshBuffer(const IMeshBuffer* buffer) = 0;

    // --- State -----------------------------------------------------------------

    virtual void setFog(core::color color, u8 type, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) = 0;
    virtual const core::size2du& getScreenSize() const = 0;
    virtual u32 getColorBits() const = 0;
    virtual ColorFormat getColorFormat() const = 0;
    virtual const core::size2du& getCurrentRenderTargetSize() const = 0;
    virtual u32 getFPS() const = 0;
    // By DrawnPrimitiveCountMode: the last frame, per second, in total.
    virtual u32 getDrawnPrimitiveCount(u32 mode) const = 0;

    virtual void clearLights() = 0;
    // The light's index.
    virtual s32 addLight(const SLight& light) = 0;
    virtual u32 getMaxLightCount() const = 0;
    virtual u32 getLightCount() const = 0;
    virtual void setLightEnabled(s32 index, bool on) = 0;
    // Null past the end.
    virtual SLight* getLight(u32 index) = 0;

    virtual const wchar_t* getName() const = 0;
    virtual u32 getMaxPrimitiveCount() const = 0;
    virtual void setTextureCreationFlag(TextureCreationFlag flag, bool on) = 0;
    // True when any bit of the argument is set.
    virtual bool getTextureCreationFlag(TextureCreationFlag flag) const = 0;
    // An image over or copied from the caller's memory (CSoftwareImage's
    // constructor of the same arguments); null when refused.
    virtual CSoftwareImage* createImageFromData(
        ColorFormat format, const core::size2du& size, void* data, bool ownForeignMemory, bool deleteMemory) = 0;
    virtual void onResize(const core::size2du& size) = 0;

    // --- Material renderers ----------------------------------------------------

    // Stores the renderer (grabbed) as the one of material type `index`,
    // growing the table with empty entries named "null"; index -1 appends.
    // Without a name a built-in index takes the built-in name, others the
    // empty one. The index used, or -1 for a null renderer.
    virtual s32 addMaterialRenderer(s32 index, IMaterialRenderer* renderer, const c8* name) = 0;
    // Null past the end (and for the empty entries).
    virtual IMaterialRenderer* getMaterialRenderer(u32 index) const = 0;
    virtual u32 getMaterialRendererCount() const = 0;
    virtual const c8* getMaterialRendererName(u32 index) const = 0;
    // Only the names of added types change; built-in names stay.
    virtual void setMaterialRendererName(s32 index, const c8* name) = 0;

    // --- Everything else -------------------------------------------------------

    // A new empty property set for the caller.
    virtual CProperties* createProperties() const = 0;
    virtual const SExposedVideoData& getExposedVideoData() const = 0;
    // VideoDriverType.
    virtual u32 getDriverType() const = 0;
    // Null when the driver makes no shader materials (its shader operations
    // then all fail).
    virtual IShaderServices* getShaderServices() = 0;
    // The driver's batch; no reference for the caller.
    virtual CQuadBatch2D* getQuadBatch() const = 0;
    virtual void clearDepthBuffer() = 0;
    virtual CSoftwareImage* createScreenShot() = 0;
    virtual bool setClipPlane(u32 index, const SClipPlane& plane, bool enable) = 0;
    virtual void enableClipPlane(u32 index, bool enable) = 0;
    // The scissor rectangle, applied while enabled.
    virtual void setClipRect(const core::recti& rect) = 0;
    virtual const core::recti& getClipRect() const = 0;
    virtual void setClipRectEnabled(bool enabled) = 0;
    virtual bool isClipRectEnabled() const = 0;
    virtual void setAmbientLight(const core::colorf& color) = 0;
    virtual core::stringc getVendorInfo() const = 0;
    // Bytes of texture data uploaded and not yet deleted.
    virtual u32 getTextureMemoryUsed() const = 0;
    // The colour format a texture of an image of the given format gets, by
    // the texture creation flags.
    virtual ColorFormat getTextureFormatFor(ColorFormat imageFormat) const = 0;
    // The longest side, in texels, of a texture the driver can make; what
    // sizes itself from outside data (a video frame) checks against it.
    virtual u32 getMaxTextureSize() const = 0;
};

} // namespace qen
