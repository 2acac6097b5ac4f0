#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "video/CVideoDriverNull.h"
#include "video/IMaterialRenderer.h"
#include "video/SVideoMaterial.h"
#include "video/opengl/CExtensionHandlerOpenGL.h"

namespace qen {

class CTextureOpenGL;
class IOpenGLContextOwner;
struct SQENVideoParameters;

// The engine's hardware video driver, on the fixed-function OpenGL of a
// compatibility context with the ARB and EXT extensions the extension handler
// finds. It draws with whatever context is current when it is made and every
// call must come on that context's thread; it never makes, switches or shows
// a context itself, the context owner does (flushBuffer at the end of each
// frame). Materials become OpenGL state through the material renderers in
// its table (the fixed-function ones it installs, shader ones added later),
// sent only when they change. It does not hold the textures it binds or
// renders into: their owners keep them alive while they are current.
class CVideoDriverOpenGL : public CVideoDriverNull, public IMaterialRendererServices {
public:
    // The GL texture units the driver binds textures on.
    static constexpr u32 MaxTextureUnits = CExtensionHandlerOpenGL::MaxUsedTextureUnits;

    CVideoDriverOpenGL(const SQENVideoParameters& parameters, IFileSystem* fileSystem, IOpenGLContextOwner* owner);
    ~CVideoDriverOpenGL() override;

    // --- IVideoDriver ----------------------------------------------------------

    bool beginFrame(bool clearBackBuffer, bool clearZBuffer, core::color color) override;
    bool endFrame() override;
    bool hasFeature(u32 feature) const override;
    bool setRenderMode3D() override;
    bool setRenderMode2D() override;
    void setTransform(TransformState state, const core::matrix4& matrix) override;
    void setMaterial(const SVideoMaterial& material) override;

    IVideoTexture* addRenderTargetTexture(const core::size2du& size, u32 format) override;
    bool setRenderTarget(IVideoTexture* texture, bool clearBackBuffer, bool clearZBuffer, core::color color) override;
    bool setRenderTargetKind(u32 kind, bool clearBackBuffer, bool clearZBuffer, core::color color) override;
    void setViewPort(const core::recti& area) override;
    IVideoTexture* createDeviceTexture(CSoftwareImage* image) override;

    void drawVertexPrimitiveList(const void* vertices,
                                 u32 vertexCount,
                                 const void* indices,
                                 u32 primitiveCount,
                                 VertexType vertexType,
                                 IndexWidth indexWidth,
                                 PrimitiveType primitiveType) override;
    void drawImage2DRect(IVideoTexture* texture,
                         const core::vector2di& position,
                         const core::recti& sourceRect,
                         const core::recti* clipRect,
                         core::color color,
                         bool useAlphaChannel) override;
    void drawImageScaled2D(IVideoTexture* texture,
                           const core::recti& destinationRect,
                           const core::recti& sourceRect,
                           const core::recti* clipRect,
                           const core::color* colors,
                           bool useAlphaChannel) override;
    void drawRectangle2D(core::color color, const core::recti& rect, const core::recti* clipRect) override;
    void drawGradientRectangle2D(const core::recti& rect,
                                 core::color upperLeft,
                                 core::color upperRight,
                                 core::color lowerLeft,
                                 core::color lowerRight,
                                 const core::recti* clipRect) override;
    void drawLine2D(const core::vector2di& start, const core::vector2di& end, core::color color) override;
    void drawPixel(u32 x, u32 y, core::color color) override;
    void drawShadowVolume(const core::vector3df* triangles, u32 count, bool zFail) override;
    void drawShadowOverlay(core::color upperLeft,
                           core::color upperRight,
                           core::color lowerLeft,
                           core::color lowerRight) override;

    void setFog(core::color color, u8 type, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
    ColorFormat getColorFormat() const override { return ColorFormat::R8G8B8; }
    const core::size2du& getCurrentRenderTargetSize() const override;

    void clearLights() override;
    s32 addLight(const SLight& light) override;
    u32 getMaxLightCount() const override { return Extensions.getMaxLights(); }
    u32 getMaxTextureSize() const override { return Extensions.getMaxTextureSize(); }
    void setLightEnabled(s32 index, bool on) override;

    const wchar_t* getName() const override { return Name.c_str(); }
    u32 getMaxPrimitiveCount() const override;
    void onResize(const core::size2du& size) override;

    u32 getDriverType() const override { return EVDT_OPENGL; }
    IShaderServices* getShaderServices() override { return this; }
    void clearDepthBuffer() override;
    CSoftwareImage* createScreenShot() override;
    bool setClipPlane(u32 index, const SClipPlane& plane, bool enable) override;
    void enableClipPlane(u32 index, bool enable) override;
    void setClipRect(const core::recti& rect) override;
    void setClipRectEnabled(bool enabled) override;
    void setAmbientLight(const core::colorf& color) override;
    core::stringc getVendorInfo() const override { return VendorName; }

    s32 addShaderMaterial(const c8* vertexProgram,
                          const c8* pixelProgram,
                          IShaderConstantSetCallback* callback,
                          s32 baseMaterial,
                          s32 userData) override;
    s32 addHighLevelShaderMaterial(const c8* vertexProgram,
                                   const c8* vertexEntryName,
                                   u32 vertexTarget,
                                   const c8* pixelProgram,
                                   const c8* pixelEntryName,
                                   u32 pixelTarget,
                                   IShaderConstantSetCallback* callback,
                                   s32 baseMaterial,
                                   s32 userData) override;

    // --- Operations of this driver ----------------------------------------------

    // The source rectangles named by the indices side by side from the
    // position, without gaps and without clipping against the target.
    void drawImageBatch2D(IVideoTexture* texture,
                          const core::vector2di& position,
                          const core::array<core::recti>& sourceRects,
                          const core::array<s32>& indices,
                          const core::recti* clipRect,
                          core::color color,
                          bool useAlphaChannel);

    // --- IMaterialRendererServices ----------------------------------------------

    // Sends the fixed-function state of the material; without resetAll only
    // the groups whose fields differ from lastMaterial. Leaves unit 0 active.
    void setBasicRenderStates(const SVideoMaterial& material,
                              const SVideoMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    // Named constants belong to GLSL materials, whose renderer has services
    // of its own: these log the error and set nothing.
    bool setVertexShaderConstant(const c8* name, const f32* floats, s32 count) override;
    bool setPixelShaderConstant(const c8* name, const f32* floats, s32 count) override;
    // ARB program local parameters, four floats each, from startRegister on.
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    IVideoDriver* getVideoDriver() override { return this; }
    IMaterialRendererServices* getRendererServices() { return this; }

    // --- For the textures and material renderers of this driver ----------------

    const CExtensionHandlerOpenGL& getExtensions() const { return Extensions; }
    // Binds the texture (null: texturing off) on the unit when it is not bound
    // there already. False for a unit past the used ones and, with a log line,
    // for a texture of another driver (the unit is left without texture).
    bool bindTextureUnit(u32 unit, const IVideoTexture* texture);
    // bindTextureUnit(u, null) for every unit from `unit` on.
    bool unbindTextureUnitsFrom(u32 unit);
    // Makes the unit the active (server-side) texture unit, with multitexturing.
    void selectTextureUnit(u32 unit);
    // Texture memory accounting of the textures' uploads.
    void countTextureMemory(u32 bytes) { TextureMemoryUsed += bytes; }
    void uncountTextureMemory(u32 bytes) { TextureMemoryUsed -= bytes < TextureMemoryUsed ? bytes : TextureMemoryUsed; }
    // Told by a texture that it is being destroyed, so that no unit, render
    // target or current material still names it (a new texture at the same
    // address would pass for bound, and the material is applied again at
    // the next change of mode).
    void onTextureDestroyed(const IVideoTexture* texture);
    // The texture currently bound on the unit, or null.
    const IVideoTexture* getCurrentTexture(u32 unit) const;
    // The material type a new shader renderer is registered as: past the
    // built-in types and every type added so far.
    s32 nextShaderMaterialType() const;

private:
    // Image2D is the state of the driver's own image calls, which send their
    // blend and combiner state directly: leaving it for the quad batch's 2D
    // mode sends the material again, as a change of mode does.
    enum class RenderMode : s32 { None = 0, Mode2D = 1, Mode3D = 2, Image2D = 3 };

    // What the 2D path last loaded into a unit's texture matrix.
    enum class TextureMatrixState : u8 { Unknown, Identity, Flipped };

    struct SClipPlaneSlot {
        SClipPlane plane{core::vector3df(0.f, 1.f, 0.f), -0.0f};
        bool enabled = false;
    };

    struct SDriverLight {
        SLight light;
        // The GL light enumerant that holds it, -1 while it has none.
        s32 hardwareLight = -1;
        bool wantedOn = true;
    };

    void initialize(const core::size2du& windowSize, bool stencilBuffer);
    void installMaterialRenderers();
    // The units textures are bound on: all used ones with multitexturing,
    // else unit 0 alone.
    u32 getTextureUnitCount() const;
    IMaterialRenderer* getRendererOf(s32 materialType) const;
    // True for a texture of an OpenGL driver; otherwise false with a log line.
    bool isOwnTexture(const IVideoTexture* texture) const;
    // onUnsetMaterial of the last material's renderer when the type changes,
    // onSetMaterial of the current one; the material becomes the last one.
    void switchMaterialRenderer();
    void callOnRender();
    // Back to the plain combiner, no alpha test, no blending.
    void resetBlendStates();
    void prepare3DState();
    void prepare2DState();
    // The image calls' state: the texture (or none) bound on unit 0 alone,
    // sampled nearest and repeated. False when the texture cannot be bound.
    bool prepare2DImageState(bool alpha, const IVideoTexture* texture, bool alphaChannel);
    // The 2D primitives' state: the material's 2D mode with no texture on
    // any unit.
    void prepareUntextured2DState();
    void load2DProjection();
    // 2D drawing samples render targets, which hold their rows bottom up,
    // through a flipped texture matrix and every other texture through the
    // identity.
    void applyTextureMatrices2D();
    void loadTextureMatrix(u32 unit, const core::matrix4& matrix, bool renderTarget);
    void applyWrapModes(const SVideoMaterial& material);
    void applyTextureFilters(const SVideoMaterial& material);
    void applyAntiAliasing(const SVideoMaterial& material, const SVideoMaterial& lastMaterial, bool resetAll);
    void clearTargetBuffers(bool colour, bool depth, bool stencil, core::color clearColour);
    void convertVertexColours(const void* vertices, u32 vertexCount, VertexType vertexType);
    void setVertexArrays(const void* vertices, VertexType vertexType, PrimitiveType primitiveType);
    void resetVertexArrays(VertexType vertexType);
    void drawPoints(u32 count, PrimitiveType primitiveType);
    void sendClipPlane(u32 index);
    void bindHardwareLight(u32 index);
    // The scissor rectangle in the current target's pixels (bottom-up rows).
    void applyClipRect();
    void setProgramLocalParameters(GLenum target, const f32* data, s32 startRegister, s32 constantCount);
    // A clip rectangle drawn through the scissor for one image call; the
    // driver's own clip rectangle state is restored afterwards.
    bool beginImageScissor(const core::recti* clipRect);
    void endImageScissor(const core::recti* clipRect);

    CExtensionHandlerOpenGL Extensions;
    IOpenGLContextOwner* ContextOwner;
    core::stringw Name;
    core::stringc VendorName;
    core::array<u8> ColourBuffer;
    RenderMode CurrentRenderMode = RenderMode::None;
    bool ResetRenderStates = true;
    u8 AntiAlias = 0;
    SVideoMaterial Material;
    SVideoMaterial LastMaterial;
    IVideoTexture* RenderTargetTexture = nullptr;
    const CTextureOpenGL* CurrentTexture[MaxTextureUnits] = {};
    TextureMatrixState TextureMatrices[MaxTextureUnits] = {};
    core::array<SClipPlaneSlot> ClipPlanes;
    core::size2du RenderTargetSize;
    core::matrix4 RenderTargetFlipMatrix;
    u32 RenderTargetKind = 0;
    bool DoubleBuffer = true;
    bool StereoBuffer = false;
    core::array<SDriverLight> DriverLights;
};

// The driver's name for a GL_VERSION text: "OpenGL " and the text up to its
// first space ("2.1 ATI-1.6.36" gives "OpenGL 2.1").
core::stringw getOpenGLDriverName(const c8* versionText);

// The OpenGL driver on the current context, made as the video parameters say
// (window size, stencil buffer, anti-aliasing); one reference for the caller.
// The owner gives entry points and ends frames; when it is null the OpenGL
// library resolves entry points and frames end with glFlush alone.
CVideoDriverOpenGL*
createVideoDriverOpenGL(const SQENVideoParameters& parameters, IFileSystem* fileSystem, IOpenGLContextOwner* owner);

} // namespace qen
