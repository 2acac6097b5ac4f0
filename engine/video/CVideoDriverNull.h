#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "video/CFPSCounter.h"
#include "video/IShaderServices.h"
#include "video/IVideoDriver.h"
#include "video/SVideoMaterial.h"

namespace qen {

class IFileSystem;
struct SQENVideoParameters;

// One draw the null driver was asked for while recording (see
// CVideoDriverNull::setRecordingDraws): the call's counts and types, the
// material set last, and copies of 2D vertices and of 16-bit indices.
struct SRecordedDraw {
    u32 vertexCount = 0;
    u32 primitiveCount = 0;
    VertexType vertexType = VertexType::Vertex2D;
    IndexWidth indexWidth = IndexWidth::Bits16;
    PrimitiveType primitiveType = PrimitiveType::Triangles;
    SVideoMaterial material;
    // Filled for vertex type Vertex2D only.
    core::array<SVertex2D> vertices;
    // Filled when 16-bit indices were given.
    core::array<u16> indices;
};

// The driver of driver type 0, which draws nothing, and the base of the
// hardware drivers. It keeps the state every driver shares (matrices,
// viewport, screen size, scissor rectangle, fog, feature switches, texture
// creation flags, lights, the material renderer table, frame statistics and
// the 2D quad batch) and does everything that needs no graphics hardware; the
// operations that draw or reach the hardware are empty here and replaced by
// the derived driver. Owns its quad batch and one reference of each renderer
// in its table; grabs the file system it reads shader programs from.
//
// For tests and tools it can record the draws it is asked for, so that what
// the engine draws is visible without a window.
class CVideoDriverNull : public IVideoDriver {
public:
    CVideoDriverNull(IFileSystem* fileSystem, const core::size2du& screenSize, u32 colorBits);
    ~CVideoDriverNull() override;

    CVideoDriverNull(const CVideoDriverNull&) = delete;
    CVideoDriverNull& operator=(const CVideoDriverNull&) = delete;

    // --- IVideoDriver ----------------------------------------------------------

    bool beginFrame(bool clearBackBuffer, bool clearZBuffer, core::color color) override;
    bool endFrame() override;
    bool hasFeature(u32 feature) const override;
    void setFeatureEnabled(u32 feature, bool on) override;
    bool setRenderMode3D() override;
    bool setRenderMode2D() override;
    void setTransform(TransformState state, const core::matrix4& matrix) override;
    const core::matrix4& getTransform(TransformState state) const override;
    void setMaterial(const SVideoMaterial& material) override;

    IVideoTexture* createTexture(const core::size2du& size, ColorFormat format) override;
    IVideoTexture* addTexture(CSoftwareImage* image) override;
    IVideoTexture* addRenderTargetTexture(const core::size2du& size, u32 format) override;
    void applyColorKey(IVideoTexture* texture, core::color key) override;
    void applyColorKeyAt(IVideoTexture* texture, const core::vector2di& pixel) override;
    bool setRenderTarget(IVideoTexture* texture, bool clearBackBuffer, bool clearZBuffer, core::color color) override;
    bool setRenderTargetKind(u32 kind, bool clearBackBuffer, bool clearZBuffer, core::color color) override;
    void setViewPort(const core::recti& area) override;
    const core::recti& getViewPort() const override { return ViewPort; }
    IVideoTexture* createDeviceTexture(CSoftwareImage* image) override;

    void drawVertexPrimitiveList(const void* vertices,
                                 u32 vertexCount,
                                 const void* indices,
                                 u32 primitiveCount,
                                 VertexType vertexType,
                                 IndexWidth indexWidth,
                                 PrimitiveType primitiveType) override;
    void
    drawIndexedTriangleList(const SVertex3D* vertices, u32 vertexCount, const u16* indices, u32 triangleCount) override;
    void drawIndexedTriangleList(const SVertex3DTwoCoords* vertices,
                                 u32 vertexCount,
                                 const u16* indices,
                                 u32 triangleCount) override;
    void drawIndexedTriangleList(const SVertex3DTangents* vertices,
                                 u32 vertexCount,
                                 const u16* indices,
                                 u32 triangleCount) override;
    void
    drawIndexedTriangleFan(const SVertex3D* vertices, u32 vertexCount, const u16* indices, u32 triangleCount) override;
    void drawIndexedTriangleFan(const SVertex3DTwoCoords* vertices,
                                u32 vertexCount,
                                const u16* indices,
                                u32 triangleCount) override;
    void drawImage2D(IVideoTexture* texture, const core::vector2di& position) override;
    void drawImage2DRect(IVideoTexture* texture,
                         const core::vector2di& position,
                         const core::recti& sourceRect,
                         const core::recti* clipRect,
                         core::color color,
                         bool useAlphaChannel) override;
    void drawImageRow2D(IVideoTexture* texture,
                        const core::vector2di& position,
                        const core::array<core::recti>& sourceRects,
                        const core::array<s32>& indices,
                        s32 spacing,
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
    void drawPolygon2D(const core::vector2df& center, f32 radius, core::color color, s32 vertexCount) override;
    void drawShadowVolume(const core::vector3df* triangles, u32 count, bool zFail) override;
    void drawShadowOverlay(core::color upperLeft,
                           core::color upperRight,
                           core::color lowerLeft,
                           core::color lowerRight) override;
    void drawMeshBuffer(const IMeshBuffer* buffer) override;

    void setFog(core::color color, u8 type, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
    const core::size2du& getScreenSize() const override { return ScreenSize; }
    u32 getColorBits() const override { return ColorBits; }
    ColorFormat getColorFormat() const override;
    const core::size2du& getCurrentRenderTargetSize() const override { return ScreenSize; }
    u32 getFPS() const override { return FpsCounter.getFPS(); }
    u32 getDrawnPrimitiveCount(u32 mode) const override;

    void clearLights() override;
    s32 addLight(const SLight& light) override;
    u32 getMaxLightCount() const override { return 0; }
    u32 getLightCount() const override { return Lights.size(); }
    void setLightEnabled(s32 index, bool on) override;
    SLight* getLight(u32 index) override;

    const wchar_t* getName() const override;
    u32 getMaxPrimitiveCount() const override;
    void setTextureCreationFlag(TextureCreationFlag flag, bool on) override;
    bool getTextureCreationFlag(TextureCreationFlag flag) const override;
    CSoftwareImage* createImageFromData(
        ColorFormat format, const core::size2du& size, void* data, bool ownForeignMemory, bool deleteMemory) override;
    void onResize(const core::size2du& size) override;

    s32 addMaterialRenderer(s32 index, IMaterialRenderer* renderer, const c8* name) override;
    IMaterialRenderer* getMaterialRenderer(u32 index) const override;
    u32 getMaterialRendererCount() const override { return MaterialRenderers.size(); }
    const c8* getMaterialRendererName(u32 index) const override;
    void setMaterialRendererName(s32 index, const c8* name) override;

    CProperties* createProperties() const override;
    const SExposedVideoData& getExposedVideoData() const override { return ExposedVideoData; }
    u32 getDriverType() const override { return EVDT_NULL; }
    IShaderServices* getShaderServices() override { return nullptr; }
    CQuadBatch2D* getQuadBatch() const override { return QuadBatch; }
    void clearDepthBuffer() override;
    CSoftwareImage* createScreenShot() override { return nullptr; }
    bool setClipPlane(u32 index, const SClipPlane& plane, bool enable) override;
    void enableClipPlane(u32 index, bool enable) override;
    void setClipRect(const core::recti& rect) override { ClipRect = rect; }
    const core::recti& getClipRect() const override { return ClipRect; }
    void setClipRectEnabled(bool enabled) override { ClipEnabled = enabled; }
    bool isClipRectEnabled() const override { return ClipEnabled; }
    void setAmbientLight(const core::colorf& color) override;
    core::stringc getVendorInfo() const override;
    u32 getTextureMemoryUsed() const override { return TextureMemoryUsed; }
    ColorFormat getTextureFormatFor(ColorFormat imageFormat) const override;
    // The side of the largest software image (CSoftwareImage::MaxSideLength);
    // hardware drivers report their own limit.
    u32 getMaxTextureSize() const override;

    // Shader materials: the files and paths are read here and the texts
    // handed to addShaderMaterial and addHighLevelShaderMaterial, which the
    // null driver refuses.
    s32 addShaderMaterial(const c8* vertexProgram,
                          const c8* pixelProgram,
                          IShaderConstantSetCallback* callback,
                          s32 baseMaterial,
                          s32 userData) override;
    s32 addShaderMaterialFromFiles(IReadFile* vertexProgram,
                                   IReadFile* pixelProgram,
                                   IShaderConstantSetCallback* callback,
                                   s32 baseMaterial,
                                   s32 userData) override;
    s32 addShaderMaterialFromPaths(const c8* vertexPath,
                                   const c8* pixelPath,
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
    s32 addHighLevelShaderMaterialFromPaths(const c8* vertexPath,
                                            const c8* vertexEntryName,
                                            u32 vertexTarget,
                                            const c8* pixelPath,
                                            const c8* pixelEntryName,
                                            u32 pixelTarget,
                                            IShaderConstantSetCallback* callback,
                                            s32 baseMaterial,
                                            s32 userData) override;
    s32 addHighLevelShaderMaterialFromFiles(IReadFile* vertexProgram,
                                            const c8* vertexEntryName,
                                            u32 vertexTarget,
                                            IReadFile* pixelProgram,
                                            const c8* pixelEntryName,
                                            u32 pixelTarget,
                                            IShaderConstantSetCallback* callback,
                                            s32 baseMaterial,
                                            s32 userData) override;

    // --- Draw recording ----------------------------------------------------------

    // While on, every accepted drawVertexPrimitiveList of this driver is
    // appended to the recorded draws. Off at construction; turning it off
    // keeps what was recorded.
    void setRecordingDraws(bool on) { RecordingDraws = on; }
    bool isRecordingDraws() const { return RecordingDraws; }
    const core::array<SRecordedDraw>& getRecordedDraws() const { return RecordedDraws; }
    void clearRecordedDraws() { RecordedDraws.clear(); }

    // The primitives drawn since beginFrame.
    u32 getFramePrimitiveCount() const { return FramePrimitives; }

protected:
    // False, with a log line, when a draw of this many primitives exceeds
    // getMaxPrimitiveCount.
    bool checkPrimitiveCount(u32 primitiveCount) const;
    // False, with a log line, for a draw without vertices: no vertex buffer
    // is ever bound, so a null pointer cannot stand for offsets into one.
    bool checkVertices(const void* vertices, u32 vertexCount) const;
    // addMaterialRenderer, then the caller's reference of the renderer is
    // released; the index used.
    s32 addAndDropMaterialRenderer(s32 index, IMaterialRenderer* renderer);
    // Logs "Using renderer: " with getName.
    void logRendererName() const;
    // Releases every renderer of the table and empties it. For derived
    // drivers whose renderers need the driver's own members (its graphics
    // calls) while they go, before those members are destroyed.
    void releaseMaterialRenderers();

    // Set by derived drivers when a matrix or the screen size changed,
    // cleared when they applied the matrices again.
    bool TransformChanged = true;
    // Bytes uploaded by textures of the derived driver, not yet deleted.
    u32 TextureMemoryUsed = 0;
    SExposedVideoData ExposedVideoData;

    // The fog as last given to setFog, applied by derived drivers.
    u8 FogType = 1;
    f32 FogStart = 50.f;
    f32 FogEnd = 100.f;
    f32 FogDensity = 0.01f;
    bool PixelFog = false;
    bool RangeFog = false;
    core::color FogColor{0x00FFFFFFu};

    IFileSystem* FileSystem = nullptr;

    // The state the shared operations keep; derived drivers read and write
    // it where they apply it to the hardware.
    core::array<SLight> Lights;
    core::matrix4 Transforms[TransformStateCount];
    core::recti ViewPort;
    core::size2du ScreenSize;
    u32 ColorBits = 0;
    core::recti ClipRect{1, 1, 0, 0};
    bool ClipEnabled = false;
    u32 FramePrimitives = 0;
    u32 TextureCreationFlags = ETCF_CREATE_MIP_MAPS;
    bool FeatureEnabled[VideoDriverFeatureCount];

private:
    friend CVideoDriverNull* createVideoDriverNull(const SQENVideoParameters& parameters, IFileSystem* fileSystem);

    struct SMaterialRendererEntry {
        core::stringc name;
        IMaterialRenderer* renderer = nullptr;
    };

    // The texts of the files (each may be null), then `add` with them.
    template <class AddTexts>
    s32 addShaderFromFiles(IReadFile* vertexProgram, IReadFile* pixelProgram, AddTexts add);
    // Opens the paths (each may be null) and hands the files to `add`.
    template <class AddFiles>
    s32 addShaderFromPaths(const c8* vertexPath, const c8* pixelPath, AddFiles add);
    void drawIndexed(const void* vertices,
                     u32 vertexCount,
                     const u16* indices,
                     u32 primitiveCount,
                     VertexType vertexType,
                     PrimitiveType primitiveType);
    void recordDraw(const void* vertices,
                    u32 vertexCount,
                    const void* indices,
                    u32 primitiveCount,
                    VertexType vertexType,
                    IndexWidth indexWidth,
                    PrimitiveType primitiveType);

    core::array<SMaterialRendererEntry> MaterialRenderers;
    CQuadBatch2D* QuadBatch = nullptr;
    CFPSCounter FpsCounter;

    bool RecordingDraws = false;
    SVideoMaterial RecordedMaterial;
    core::array<SRecordedDraw> RecordedDraws;
    core::array<SVertex2D> PolygonVertices;
};

// The video parameters' window size as a driver's screen size, a negative
// side taken as 0.
core::size2du getScreenSizeOf(const SQENVideoParameters& parameters);

// The null driver for the video parameters' window size and colour depth,
// with a placeholder renderer for every built-in material type; one reference
// for the caller. The file system may be null.
CVideoDriverNull* createVideoDriverNull(const SQENVideoParameters& parameters, IFileSystem* fileSystem);

} // namespace qen
