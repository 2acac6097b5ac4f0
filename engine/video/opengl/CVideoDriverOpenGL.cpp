/*
 * Turns the engine's materials, transforms and textures into fixed-function OpenGL state and
 * avoids resending much of what has not changed. Setters mostly record what is wanted;
 * setRenderMode3D and setRenderMode2D then bring OpenGL in line, pass a changed material to its
 * renderer and call that renderer's onRender. LastMaterial, CurrentTexture, TextureMatrices and
 * CurrentRenderMode mirror what OpenGL holds, while ResetRenderStates and TransformChanged force a
 * resend when the mirror can't be relied on. An OpenGL context must be current before
 * construction, since the constructor already queries and sets OpenGL state.
 */
#include "video/opengl/CVideoDriverOpenGL.h"

#include "core/Log.h"
#include "device/IOpenGLContextOwner.h"
#include "device/SQENDeviceParameters.h"
#include "video/MaterialType.h"
#include "video/opengl/CMaterialRendererOpenGL.h"
#include "video/opengl/CTextureOpenGL.h"
#include "video/opengl/OpenGLColours.h"

namespace qen {

namespace {

const wchar_t* const DriverNamePrefix = L"OpenGL ";
constexpr u32 MaxPrimitivesPerDraw = 65535;
// A texture matrix this close to the identity is loaded as the identity.
constexpr f32 IdentityTolerance = 1e-6f;
// The 2D projection's depth scale: z from -20000 to 20000 stays in range.
constexpr f32 DepthScale2D = 0.00005f;
// The versions from which wrap modes need no extension.
constexpr u16 VersionWithEdgeClamp = 102;
// Versions are written as major times 100 plus minor, so 103 stands for OpenGL 1.3.
constexpr u16 VersionWithBorderClamp = 103;
constexpr u16 VersionWithMirroredRepeat = 104;
// Multisampling is asked for from two samples on.
constexpr u8 MinMultisampleCount = 2;

u32 toIndex(TransformState state) { return static_cast<u32>(state); }

void setEnabled(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The engine keeps a texture matrix's 2D translation in elements 8 and 9,
// OpenGL in 12 and 13.
void loadAsTextureMatrix(const core::matrix4& m) {
    // OpenGL reads this column by column. An engine translation of 0.25 in m[8] lands in
    // loaded[12], where OpenGL adds it to s; the third column stays that of the identity.
    const GLfloat loaded[16] = {m[0], m[1], 0.f, 0.f, m[4], m[5], 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, m[8], m[9], 0.f, 1.f};
    glLoadMatrixf(loaded);
}

// OpenGL's projection keeps the engine's x translation with the other sign.
void loadProjection(const core::matrix4& projection) {
    // Works on a copy, so the matrix kept in Transforms retains the engine's sign and can be
    // loaded again later.
    core::matrix4 loaded = projection;
    loaded[12] = -loaded[12];
    // GL_PROJECTION stays the active matrix mode on return; callers switch back to GL_MODELVIEW.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(loaded.pointer());
}

} // namespace

// Keeps the version text up to its first space: "4.6.0 Core" becomes "OpenGL 4.6.0". Text without
// a space is used whole, and a null pointer, which glGetString returns on failure, leaves just the
// prefix.
core::stringw getOpenGLDriverName(const c8* versionText) {
    const core::stringc version(versionText ? versionText : "");
    const s32 space = version.findFirst(' ');
    core::stringw name(DriverNamePrefix);
    name += core::stringw(space < 0 ? version : version.subString(0, space));
    return name;
}

// --- Creation ----------------------------------------------------------------------

CVideoDriverOpenGL*
createVideoDriverOpenGL(const SQENVideoParameters& parameters, IFileSystem* fileSystem, IOpenGLContextOwner* owner) {
    return new CVideoDriverOpenGL(parameters, fileSystem, owner);
}

CVideoDriverOpenGL::CVideoDriverOpenGL(const SQENVideoParameters& parameters,
                                       IFileSystem* fileSystem,
                                       IOpenGLContextOwner* owner)
    : CVideoDriverNull(fileSystem, getScreenSizeOf(parameters), parameters.Bits), ContextOwner(owner),
      AntiAlias(parameters.AntiAlias), RenderTargetFlipMatrix(core::matrix4(), core::matrix4::EMK_NOTHING) {
    // Turns texture coordinate v into 1 - v (translation in elements 8, 9).
    RenderTargetFlipMatrix[0] = 1.f;
    // Render targets hold their rows bottom up, so v = 0.25 has to read at -0.25 + 1 = 0.75.
    RenderTargetFlipMatrix[5] = -1.f;
    RenderTargetFlipMatrix[9] = 1.f;
    // With 1 here, a texture matrix's own translation in elements 8 and 9 survives the product
    // formed in loadTextureMatrix.
    RenderTargetFlipMatrix[10] = 1.f;
    RenderTargetFlipMatrix[15] = 1.f;
    initialize(getScreenSizeOf(parameters), parameters.Stencilbuffer);
}

CVideoDriverOpenGL::~CVideoDriverOpenGL() {
    // The shader renderers delete their programs through this driver's
    // entry points, so they go while those still stand.
    releaseMaterialRenderers();
}

// The order counts: initExtensions comes before the first hasFeature or isPresent question, the
// clip plane slots before setTransform walks them, and the transforms and material renderers
// before prepare3DState uses them.
void CVideoDriverOpenGL::initialize(const core::size2du& windowSize, bool stencilBuffer) {
    Name = getOpenGLDriverName(reinterpret_cast<const c8*>(glGetString(GL_VERSION)));
    logRendererName();

    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* vendor = glGetString(GL_VENDOR);
    // glGetString returns null on failure; then nothing is logged and VendorName keeps its earlier
    // value.
    if (renderer && vendor) {
        core::log(ELL_INFORMATION, "%s%s", reinterpret_cast<const c8*>(renderer), reinterpret_cast<const c8*>(vendor));
        VendorName = reinterpret_cast<const c8*>(vendor);
    }

    Extensions.initExtensions(stencilBuffer, ContextOwner);
    if (hasFeature(EVDF_GLSL)) {
        // A version of 120 is logged as 1.20: 120 / 100 is 1 and 120 % 100 is 20.
        const u16 version = Extensions.getShaderLanguageVersion();
        core::log(ELL_INFORMATION, "GLSL version: %u.%u", version / 100u, version % 100u);
    } else {
        core::log(ELL_INFORMATION, "GLSL not available.");
    }

    // Screenshots read the frame before it is shown: the back buffer.
    glReadBuffer(GL_BACK);
    // Rows read back from OpenGL follow each other without padding. With the default alignment of
    // 4, a row of 5 pixels at 3 bytes would take 16 bytes instead of 15.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, static_cast<GLsizei>(windowSize.Width), static_cast<GLsizei>(windowSize.Height));
    setAmbientLight(core::colorf(0.f, 0.f, 0.f, 0.f));
    if (Extensions.isPresent(KE_EXT_separate_specular_color))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // Highlights are computed from the direction to the eye at each vertex instead of one fixed
    // direction.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDepthFunc(GL_LEQUAL);
    // Clockwise triangles are front faces, against OpenGL's default. The culling switched on in
    // setBasicRenderStates depends on this; with the default, it would drop the visible sides.
    glFrontFace(GL_CW);
    if (AntiAlias >= MinMultisampleCount) {
        if (Extensions.isPresent(KE_ARB_multisample))
            glEnable(GL_MULTISAMPLE_ARB);
        glEnable(GL_LINE_SMOOTH);
    }
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);

    // One slot per plane the context offers, so a slot's index is also the plane number that
    // setTransform passes to sendClipPlane.
    ClipPlanes.setCapacity(Extensions.getMaxUserClipPlanes());
    for (u32 i = 0; i < Extensions.getMaxUserClipPlanes(); ++i)
        ClipPlanes.push_back(SClipPlaneSlot());
    // Goes through setTransform instead of writing Transforms directly, so that OpenGL's own
    // matrices are loaded too.
    for (u32 state = 0; state < TransformStateCount; ++state)
        setTransform(static_cast<TransformState>(state), core::matrix4());

    installMaterialRenderers();
    // Makes prepare3DState apply the material even if Material and LastMaterial are still equal,
    // as nothing has been sent for either yet.
    ResetRenderStates = true;
    prepare3DState();
    setFog(FogColor, FogType, FogStart, FogEnd, FogDensity, PixelFog, RangeFog);
}

void CVideoDriverOpenGL::installMaterialRenderers() {
    // Types without an OpenGL renderer are passed over. The others are handed over with their type
    // number, by which getRendererOf looks them up.
    for (s32 type = 0; type < BuiltInMaterialTypeCount; ++type) {
        if (hasOpenGLMaterialRenderer(type))
            addAndDropMaterialRenderer(type, createFixedFunctionMaterialRenderer(type, this));
    }
}

// --- Frames and features -------------------------------------------------------------

bool CVideoDriverOpenGL::beginFrame(bool clearBackBuffer, bool clearZBuffer, core::color color) {
    CVideoDriverNull::beginFrame(clearBackBuffer, clearZBuffer, color);
    // Going through clearTargetBuffers turns depth writes on first; otherwise a last material with
    // depth writes off would keep the depth buffer from being cleared. The stencil buffer is not
    // cleared here.
    clearTargetBuffers(clearBackBuffer, clearZBuffer, false, color);
    return true;
}

bool CVideoDriverOpenGL::endFrame() {
    CVideoDriverNull::endFrame();
    // glFlush only gets the queued commands going. Showing the frame is the context owner's part,
    // and without an owner the call ends here.
    glFlush();
    if (ContextOwner)
        ContextOwner->flushBuffer();
    return true;
}

bool CVideoDriverOpenGL::hasFeature(u32 feature) const {
    // The range check comes first because it guards the index into FeatureEnabled. A feature
    // switched off there is reported as missing even when the context supports it.
    return feature < VideoDriverFeatureCount && FeatureEnabled[feature] && Extensions.queryFeature(feature);
}

u32 CVideoDriverOpenGL::getMaxPrimitiveCount() const { return MaxPrimitivesPerDraw; }

void CVideoDriverOpenGL::onResize(const core::size2du& size) {
    CVideoDriverNull::onResize(size);
    glViewport(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height));
    // The 2D projection is built from the target size, so the next setRenderMode2D has to build it
    // again.
    TransformChanged = true;
}

const core::size2du& CVideoDriverOpenGL::getCurrentRenderTargetSize() const {
    // A width of 0 means that no render target size is set, and the screen counts as the target.
    // The reference is to a member, so its value follows later changes.
    return RenderTargetSize.Width != 0 ? RenderTargetSize : ScreenSize;
}

void CVideoDriverOpenGL::clearDepthBuffer() { clearTargetBuffers(false, true, false, core::color(0)); }

void CVideoDriverOpenGL::clearTargetBuffers(bool colour, bool depth, bool stencil, core::color clearColour) {
    // The wanted buffers gather in one mask for a single glClear; with all three flags off it
    // stays 0 and the call clears nothing.
    GLbitfield mask = 0;
    if (colour) {
        GLfloat rgba[4];
        toGLColour(clearColour, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // Clearing needs depth writes on; the last material is marked so
        // that the next one that has them off turns them off again.
        glDepthMask(GL_TRUE);
        LastMaterial.zWriteEnable = true;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    glClear(mask);
}

// --- Modes and materials -----------------------------------------------------------------

void CVideoDriverOpenGL::setMaterial(const SVideoMaterial& material) {
    // This driver only remembers the material; the next change or use of a render mode compares it
    // with LastMaterial and applies it. A texture transform set in the meantime already looks at
    // this material's layers.
    Material = material;
    // Recorded draws name the material they were drawn with on this driver too.
    CVideoDriverNull::setMaterial(material);
}

// Null for a negative type or one past the registered renderers. Callers then skip the callback,
// and OpenGL keeps the states it has.
IMaterialRenderer* CVideoDriverOpenGL::getRendererOf(s32 materialType) const {
    if (materialType < 0 || static_cast<u32>(materialType) >= getMaterialRendererCount())
        return nullptr;
    return getMaterialRenderer(static_cast<u32>(materialType));
}

void CVideoDriverOpenGL::switchMaterialRenderer() {
    // The old renderer cleans up before the new one sets its states, so the clean-up can't undo
    // them. A change within the same type skips this and leaves the difference to onSetMaterial.
    if (LastMaterial.materialType != Material.materialType) {
        if (IMaterialRenderer* previous = getRendererOf(LastMaterial.materialType))
            previous->onUnsetMaterial();
    }
    if (IMaterialRenderer* renderer = getRendererOf(Material.materialType))
        renderer->onSetMaterial(Material, LastMaterial, ResetRenderStates, this);
    // Updated only after onSetMaterial, which needs the previous material and the reset flag to
    // work out what to send.
    LastMaterial = Material;
    ResetRenderStates = false;
}

// Called on each use of a render mode, also when the material is unchanged, so that a renderer can
// refresh what varies between draws. The vertex type passed is Vertex3D whatever is drawn.
void CVideoDriverOpenGL::callOnRender() {
    if (IMaterialRenderer* renderer = getRendererOf(Material.materialType))
        renderer->onRender(this, VertexType::Vertex3D);
}

// Gives renderers a known start after a change of mode. The blend function is set although
// blending is off, so it is in place once something enables GL_BLEND.
void CVideoDriverOpenGL::resetBlendStates() {
    if (Extensions.isPresent(KE_ARB_texture_env_combine))
        setTextureEnv(GL_COMBINE_ALPHA, GL_MODULATE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
}

bool CVideoDriverOpenGL::setRenderMode3D() {
    prepare3DState();
    return true;
}

void CVideoDriverOpenGL::prepare3DState() {
    // 2D mode loads its own projection and leaves the view out of the modelview matrix, so both
    // are loaded again from Transforms on the way back.
    if (CurrentRenderMode != RenderMode::Mode3D) {
        resetBlendStates();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(
            (Transforms[toIndex(TransformState::View)] * Transforms[toIndex(TransformState::World)]).pointer());
        loadProjection(Transforms[toIndex(TransformState::Projection)]);
        glMatrixMode(GL_MODELVIEW);
        ResetRenderStates = true;
        // In 3D the texture matrices are no longer tracked. Unknown matches neither state
        // applyTextureMatrices2D can want, so they can't be mistaken for loaded ones.
        for (TextureMatrixState& state : TextureMatrices)
            state = TextureMatrixState::Unknown;
    }
    if (CurrentRenderMode != RenderMode::Mode3D || ResetRenderStates || Material != LastMaterial)
        switchMaterialRenderer();
    callOnRender();
    // Assigned last, because both tests above need to know the mode that was active before the
    // call.
    CurrentRenderMode = RenderMode::Mode3D;
}

bool CVideoDriverOpenGL::setRenderMode2D() {
    if (CurrentRenderMode != RenderMode::Mode2D) {
        resetBlendStates();
        CurrentRenderMode = RenderMode::Mode2D;
        ResetRenderStates = true;
        // The matrices loaded for 3D are of no use here, so a change of mode counts as a change of
        // transform and runs the block below.
        TransformChanged = true;
    }
    if (TransformChanged) {
        load2DProjection();
        glMatrixMode(GL_MODELVIEW);
        // Only the world matrix applies in 2D; the view is left out, just as setTransform does in
        // this mode.
        glLoadMatrixf(Transforms[toIndex(TransformState::World)].pointer());
        for (u32 unit = 0; unit < getTextureUnitCount(); ++unit) {
            selectTextureUnit(unit);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            TextureMatrices[unit] = TextureMatrixState::Identity;
        }
        // Later calls that name no unit act on the active one, so the loop must not leave the last
        // unit selected.
        selectTextureUnit(0);
        glMatrixMode(GL_MODELVIEW);
        TransformChanged = false;
    }
    if (ResetRenderStates || Material != LastMaterial)
        switchMaterialRenderer();
    callOnRender();
    // Runs after the renderer callbacks, because they may bind other textures, and whether a unit
    // needs the flip depends on the texture bound to it.
    applyTextureMatrices2D();
    return true;
}

// A side of 0 counts as 1, which keeps the divisions below defined while a window has no area.
void CVideoDriverOpenGL::load2DProjection() {
    const core::size2du& size = getCurrentRenderTargetSize();
    const f32 width = static_cast<f32>(size.Width > 0 ? size.Width : 1);
    const f32 height = static_cast<f32>(size.Height > 0 ? size.Height : 1);
    // Pixel (0, 0) is the target's top-left corner, y grows downwards.
    core::matrix4 projection(core::matrix4(), core::matrix4::EMK_NOTHING);
    // On an 800 by 600 target, x = 800 gives 800 * 2 / 800 - 1 = 1, the right edge, and y = 600
    // gives -600 * 2 / 600 + 1 = -1, the bottom edge.
    projection[0] = 2.f / width;
    projection[5] = 2.f / -height;
    projection[10] = DepthScale2D;
    projection[12] = -1.f;
    projection[13] = 1.f;
    projection[15] = 1.f;
    // Loaded directly and not with loadProjection, which would turn the -1 in element 12 into 1
    // and shift the picture sideways out of place.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.pointer());
}

// Loads a unit's matrix only where the recorded state differs from the wanted one: flipped for a
// render target, identity for other textures or none. Texture matrices given to setTransform are
// not applied here.
void CVideoDriverOpenGL::applyTextureMatrices2D() {
    bool selected = false;
    for (u32 unit = 0; unit < getTextureUnitCount(); ++unit) {
        const bool flip = CurrentTexture[unit] && CurrentTexture[unit]->isRenderTarget();
        const TextureMatrixState wanted = flip ? TextureMatrixState::Flipped : TextureMatrixState::Identity;
        if (TextureMatrices[unit] == wanted)
            continue;
        selectTextureUnit(unit);
        selected = true;
        glMatrixMode(GL_TEXTURE);
        if (flip)
            loadAsTextureMatrix(RenderTargetFlipMatrix);
        else
            glLoadIdentity();
        TextureMatrices[unit] = wanted;
    }
    // When each unit already matched, neither the active unit nor the matrix mode was touched and
    // there is nothing to restore.
    if (selected) {
        selectTextureUnit(0);
        glMatrixMode(GL_MODELVIEW);
    }
}

void CVideoDriverOpenGL::setTransform(TransformState state, const core::matrix4& matrix) {
    const u32 index = toIndex(state);
    if (index >= TransformStateCount)
        return;
    // Stored before the switch, so the products below already use the new matrix. A texture matrix
    // for a unit the context lacks is stored as well, though never loaded.
    Transforms[index] = matrix;
    TransformChanged = true;
    switch (state) {
    case TransformState::View:
    case TransformState::World: {
        glMatrixMode(GL_MODELVIEW);
        const core::matrix4& world = Transforms[toIndex(TransformState::World)];
        if (CurrentRenderMode == RenderMode::Mode2D)
            glLoadMatrixf(world.pointer());
        else
            glLoadMatrixf((Transforms[toIndex(TransformState::View)] * world).pointer());
        // OpenGL keeps clip planes in eye space.
        for (u32 plane = 0; plane < ClipPlanes.size(); ++plane) {
            // OpenGL transforms a plane by the modelview matrix current when it is specified.
            // Enabled planes therefore go out again, and only after the new matrix is loaded.
            if (ClipPlanes[plane].enabled)
                sendClipPlane(plane);
        }
        break;
    }
    case TransformState::Projection:
        // In 2D mode this does not last: TransformChanged makes the next setRenderMode2D load its
        // own projection over it.
        loadProjection(matrix);
        glMatrixMode(GL_MODELVIEW);
        break;
    default: {
        // The texture states count up from Texture0, so the second one after it gives unit 2.
        const u32 unit = index - toIndex(TransformState::Texture0);
        // The current material's layer decides on the flip, not CurrentTexture, since the layer's
        // texture may not be bound to the unit yet.
        const IVideoTexture* texture = getLayerTexture(Material, unit);
        loadTextureMatrix(unit, matrix, texture && texture->isRenderTarget());
        break;
    }
    }
}

void CVideoDriverOpenGL::loadTextureMatrix(u32 unit, const core::matrix4& matrix, bool renderTarget) {
    if (unit >= getTextureUnitCount())
        return;
    // The unit stays active, as a texture matrix is set for the unit's
    // following state.
    selectTextureUnit(unit);
    glMatrixMode(GL_TEXTURE);
    // A render target never takes the identity shortcut, because it needs the flip even when the
    // engine's matrix changes nothing. In the product the flip acts on the coordinates first, then
    // the matrix.
    if (!renderTarget && matrix.isIdentity(IdentityTolerance))
        glLoadIdentity();
    else
        loadAsTextureMatrix(renderTarget ? matrix * RenderTargetFlipMatrix : matrix);
    glMatrixMode(GL_MODELVIEW);
    // Marked Unknown even after loading the identity, so the next 2D draw loads the matrix it
    // wants instead of relying on this one.
    TextureMatrices[unit] = TextureMatrixState::Unknown;
}

// --- Basic render states -------------------------------------------------------------------

void CVideoDriverOpenGL::setBasicRenderStates(const SVideoMaterial& material,
                                              const SVideoMaterial& lastMaterial,
                                              bool resetAll) {
    // Passed on to the colour blocks below: while OpenGL tracks a colour, vertex colours overwrite
    // that material colour, so when the tracking changes the material's own values must be sent
    // again.
    const bool colorMaterialChanged = resetAll || material.colorMaterial != lastMaterial.colorMaterial;
    if (colorMaterialChanged) {
        // Indexed by the colorMaterial value, so the entries must keep the order of those
        // constants. Entry 0 belongs to ECMM_NONE and is never read, as the test below excludes
        // it.
        static const GLenum Tracked[] = {0, GL_DIFFUSE, GL_AMBIENT, GL_EMISSION, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE};
        if (material.colorMaterial != ECMM_NONE && material.colorMaterial <= ECMM_DIFFUSE_AND_AMBIENT) {
            glEnable(GL_COLOR_MATERIAL);
            glColorMaterial(GL_FRONT_AND_BACK, Tracked[material.colorMaterial]);
        } else {
            glDisable(GL_COLOR_MATERIAL);
        }
    }

    if (colorMaterialChanged || material.ambientColor != lastMaterial.ambientColor ||
        material.diffuseColor != lastMaterial.diffuseColor || material.emissiveColor != lastMaterial.emissiveColor) {
        GLfloat rgba[4];
        // A colour that follows the vertex colour is skipped here and in the next two tests; the
        // vertex colours supply it.
        if (material.colorMaterial != ECMM_AMBIENT && material.colorMaterial != ECMM_DIFFUSE_AND_AMBIENT) {
            toGLColour(material.ambientColor, rgba);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
        }
        if (material.colorMaterial != ECMM_DIFFUSE && material.colorMaterial != ECMM_DIFFUSE_AND_AMBIENT) {
            toGLColour(material.diffuseColor, rgba);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
        }
        if (material.colorMaterial != ECMM_EMISSIVE) {
            toGLColour(material.emissiveColor, rgba);
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba);
        }
    }

    if (colorMaterialChanged || material.specularColor != lastMaterial.specularColor ||
        material.shininess != lastMaterial.shininess) {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess);
        GLfloat specular[4] = {0.f, 0.f, 0.f, 1.f};
        // An exponent of 0 would give the full highlight on any lit surface, since x to the power
        // 0 is 1. Shininess 0 therefore sends black as the specular colour.
        const bool highlight = material.shininess != 0.f && material.colorMaterial != ECMM_SPECULAR;
        if (highlight)
            toGLColour(material.specularColor, specular);
        // With the separate colour the highlight is added after texturing, so a dark texture does
        // not swallow it.
        if (Extensions.isPresent(KE_EXT_separate_specular_color))
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, highlight ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    }

    // Called without comparing materials: filters belong to the texture object, not to the unit,
    // so LastMaterial can't tell what the bound texture holds. The wrap modes below are sent each
    // time for the same reason.
    applyTextureFilters(material);

    // Wireframe wins when both flags are set.
    if (resetAll || material.wireframe != lastMaterial.wireframe || material.pointCloud != lastMaterial.pointCloud)
        glPolygonMode(GL_FRONT_AND_BACK, material.wireframe ? GL_LINE : material.pointCloud ? GL_POINT : GL_FILL);
    if (resetAll || material.gouraudShading != lastMaterial.gouraudShading)
        glShadeModel(material.gouraudShading ? GL_SMOOTH : GL_FLAT);
    if (resetAll || material.lighting != lastMaterial.lighting)
        setEnabled(GL_LIGHTING, material.lighting);
    if (resetAll || material.zBuffer != lastMaterial.zBuffer) {
        static const GLenum DepthFunctions[] = {
            GL_LEQUAL, GL_LEQUAL, GL_EQUAL, GL_LESS, GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_ALWAYS};
        // The range check keeps a value past EDC_ALWAYS from reading beyond the table; such a
        // value turns the test off like EDC_OFF. With the test off OpenGL writes no depth either,
        // whatever zWriteEnable says.
        if (material.zBuffer == EDC_OFF || material.zBuffer > EDC_ALWAYS) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(DepthFunctions[material.zBuffer]);
        }
    }
    if (resetAll || material.zWriteEnable != lastMaterial.zWriteEnable)
        glDepthMask(material.zWriteEnable ? GL_TRUE : GL_FALSE);
    // The front-face culling flag has no effect in this driver.
    if (resetAll || material.backfaceCulling != lastMaterial.backfaceCulling)
        setEnabled(GL_CULL_FACE, material.backfaceCulling);
    if (resetAll || material.fogEnable != lastMaterial.fogEnable)
        setEnabled(GL_FOG, material.fogEnable);
    if (resetAll || material.normalizeNormals != lastMaterial.normalizeNormals)
        setEnabled(GL_NORMALIZE, material.normalizeNormals);
    if (resetAll || material.colorMask != lastMaterial.colorMask) {
        glColorMask((material.colorMask & ECM_RED) ? GL_TRUE : GL_FALSE,
                    (material.colorMask & ECM_GREEN) ? GL_TRUE : GL_FALSE,
                    (material.colorMask & ECM_BLUE) ? GL_TRUE : GL_FALSE,
                    (material.colorMask & ECM_ALPHA) ? GL_TRUE : GL_FALSE);
    }
    if (resetAll || material.thickness != lastMaterial.thickness) {
        glPointSize(material.thickness);
        glLineWidth(material.thickness);
    }
    if (resetAll || material.antiAliasing != lastMaterial.antiAliasing)
        applyAntiAliasing(material, lastMaterial, resetAll);

    applyWrapModes(material);
    // The texture helpers leave the last unit they handled active; code that follows expects unit
    // 0.
    selectTextureUnit(0);
}

void CVideoDriverOpenGL::applyTextureFilters(const SVideoMaterial& material) {
    const u32 layers =
        material.getUsedLayerCount() < getTextureUnitCount() ? material.getUsedLayerCount() : getTextureUnitCount();
    // Stops at the smaller of the material's used layers and the context's units. Parameters go to
    // whatever texture is bound to the unit, so the layers' textures have to be bound beforehand.
    for (u32 i = 0; i < layers; ++i) {
        const SMaterialLayer& layer = material.textureLayers[i];
        if (!layer.texture)
            continue;
        selectTextureUnit(i);
        const bool linear = layer.bilinearFilter || layer.trilinearFilter;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        GLint minification = linear ? GL_LINEAR : GL_NEAREST;
        // Mip filters are chosen only for textures that have levels; with missing levels OpenGL
        // treats the texture as incomplete and does not sample it. Trilinear wins over bilinear,
        // and magnification never uses mip levels.
        if (layer.texture->hasMipMaps()) {
            minification = layer.trilinearFilter  ? GL_LINEAR_MIPMAP_LINEAR
                           : layer.bilinearFilter ? GL_LINEAR_MIPMAP_NEAREST
                                                  : GL_NEAREST_MIPMAP_NEAREST;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
        if (Extensions.isPresent(KE_EXT_texture_filter_anisotropic)) {
            const u8 wanted = layer.anisotropicFilter;
            // Kept between 1, the lowest value OpenGL accepts, and the context's limit. With a
            // limit of 16, a wish of 0 gives 1, 8 stays 8 and 32 gives 16.
            const u8 anisotropy = wanted == 0                              ? 1
                                  : wanted < Extensions.getMaxAnisotropy() ? wanted
                                                                           : Extensions.getMaxAnisotropy();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        }
    }
}

void CVideoDriverOpenGL::applyAntiAliasing(const SVideoMaterial& material,
                                           const SVideoMaterial& lastMaterial,
                                           bool resetAll) {
    const u8 bits = material.antiAliasing;
    // On a full reset all bits count as having been on, so each feature the material does not want
    // is switched off explicitly.
    const u8 lastBits = resetAll ? 0xFF : lastMaterial.antiAliasing;
    if (Extensions.isPresent(KE_ARB_multisample)) {
        if (bits & EAA_ALPHA_TO_COVERAGE)
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
        else if (lastBits & EAA_ALPHA_TO_COVERAGE)
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
        // The material's bits take effect only if the driver was created with at least two
        // samples; otherwise multisampling is turned off here.
        if (AntiAlias >= MinMultisampleCount && (bits & (EAA_MULTISAMPLE | EAA_MULTISAMPLE_QUALITY))) {
            glEnable(GL_MULTISAMPLE_ARB);
            if (Extensions.isPresent(KE_NV_multisample_filter_hint))
                glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
        } else {
            glDisable(GL_MULTISAMPLE_ARB);
        }
    }
    // Below two samples smoothing is left alone, in line with initialize, which enables line
    // smoothing under the same condition.
    if (AntiAlias < MinMultisampleCount)
        return;
    if (bits & EAA_LINE_SMOOTH)
        glEnable(GL_LINE_SMOOTH);
    else if (lastBits & EAA_LINE_SMOOTH)
        glDisable(GL_LINE_SMOOTH);
    if (bits & EAA_POINT_SMOOTH)
        glEnable(GL_POINT_SMOOTH);
    else if (lastBits & EAA_POINT_SMOOTH)
        glDisable(GL_POINT_SMOOTH);
}

void CVideoDriverOpenGL::applyWrapModes(const SVideoMaterial& material) {
    const u16 version = Extensions.getVersion();
    for (u32 unit = 0; unit < getTextureUnitCount(); ++unit) {
        // Repeat also serves wrap modes the switch does not list.
        GLint mode = GL_REPEAT;
        switch (material.textureLayers[unit].wrapMode) {
        case ETW_CLAMP:
            mode = GL_CLAMP;
            break;
        case ETW_CLAMP_TO_EDGE:
            // Falls back to the nearest mode older contexts know: version 101 without the
            // extension gets GL_CLAMP. Mirrored repeat falls back to plain repeat further down.
            mode = version >= VersionWithEdgeClamp || Extensions.isPresent(KE_SGIS_texture_edge_clamp)
                       ? GL_CLAMP_TO_EDGE
                       : GL_CLAMP;
            break;
        case ETW_CLAMP_TO_BORDER:
            mode = version >= VersionWithBorderClamp || Extensions.isPresent(KE_ARB_texture_border_clamp)
                       ? GL_CLAMP_TO_BORDER
                       : GL_CLAMP;
            break;
        case ETW_MIRRORED_REPEAT:
            mode = version >= VersionWithMirroredRepeat || Extensions.isPresent(KE_ARB_texture_mirrored_repeat)
                       ? GL_MIRRORED_REPEAT
                       : GL_REPEAT;
            break;
        default:
            break;
        }
        selectTextureUnit(unit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
    }
}

// --- Texture units --------------------------------------------------------------------------

u32 CVideoDriverOpenGL::getTextureUnitCount() const {
    // Without multitexturing there is just unit 0. Loops over the units then run once, and
    // selectTextureUnit does nothing, as the entry point is not to be called.
    return Extensions.hasMultitexture() ? Extensions.getMaxTextureUnits() : 1;
}

void CVideoDriverOpenGL::selectTextureUnit(u32 unit) {
    if (Extensions.hasMultitexture())
        Extensions.calls().multitexture.activeTexture(GL_TEXTURE0_ARB + unit);
}

bool CVideoDriverOpenGL::isOwnTexture(const IVideoTexture* texture) const {
    if (texture->getDriverType() == EVDT_OPENGL)
        return true;
    core::log(ELL_ERROR, "Fatal Error: Tried to set a texture not owned by this driver.");
    return false;
}

bool CVideoDriverOpenGL::bindTextureUnit(u32 unit, const IVideoTexture* texture) {
    if (unit >= getTextureUnitCount())
        return false;
    // Comparing addresses works only because onTextureDestroyed clears these entries; otherwise a
    // new texture at a freed address would pass for the bound one. This path selects no unit,
    // while the paths below leave the unit active.
    if (CurrentTexture[unit] == texture)
        return true;
    selectTextureUnit(unit);
    if (!texture) {
        CurrentTexture[unit] = nullptr;
        glDisable(GL_TEXTURE_2D);
        return true;
    }
    if (!isOwnTexture(texture)) {
        // The unit is left without texture, and names none.
        CurrentTexture[unit] = nullptr;
        glDisable(GL_TEXTURE_2D);
        return false;
    }
    // The driver type checked by isOwnTexture is what makes this cast valid.
    const CTextureOpenGL* glTexture = static_cast<const CTextureOpenGL*>(texture);
    CurrentTexture[unit] = glTexture;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTexture->getTextureName());
    return true;
}

bool CVideoDriverOpenGL::unbindTextureUnitsFrom(u32 unit) {
    bool all = true;
    // The call stands left of the && so that the remaining units are still unbound after one has
    // failed.
    for (u32 u = unit; u < getTextureUnitCount(); ++u)
        all = bindTextureUnit(u, nullptr) && all;
    return all;
}

const IVideoTexture* CVideoDriverOpenGL::getCurrentTexture(u32 unit) const {
    return unit < MaxTextureUnits ? CurrentTexture[unit] : nullptr;
}

// Must run before the texture's memory goes. It clears the pointers in the texture units, the
// render target and both materials without touching the texture or making OpenGL calls.
void CVideoDriverOpenGL::onTextureDestroyed(const IVideoTexture* texture) {
    for (const CTextureOpenGL*& current : CurrentTexture) {
        if (current == texture)
            current = nullptr;
    }
    if (RenderTargetTexture == texture)
        RenderTargetTexture = nullptr;
    // The current material is applied again at the next change of mode:
    // it must not name a texture that is gone.
    for (SVideoMaterial* material : {&Material, &LastMaterial}) {
        for (SMaterialLayer& layer : material->textureLayers) {
            if (layer.texture == texture)
                layer.texture = nullptr;
        }
    }
    // Both materials may have lost the same layer and now compare equal, so the flag is needed to
    // have the states sent again.
    ResetRenderStates = true;
}

// --- Shader constants --------------------------------------------------------------------------

bool CVideoDriverOpenGL::setVertexShaderConstant(const c8* name, const f32* floats, s32 count) {
    return setPixelShaderConstant(name, floats, count);
}

// Sets nothing: constants by name go through the material renderer services, so this logs a hint
// and returns false. The vertex variant ends here as well.
bool CVideoDriverOpenGL::setPixelShaderConstant(const c8*, const f32*, s32) {
    core::log(ELL_INFORMATION,
              "Error: Please call services->setPixelShaderConstant(), not VideoDriver->setPixelShaderConstant().");
    return false;
}

void CVideoDriverOpenGL::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
    setProgramLocalParameters(GL_VERTEX_PROGRAM_ARB, data, startRegister, constantCount);
}

void CVideoDriverOpenGL::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) {
    setProgramLocalParameters(GL_FRAGMENT_PROGRAM_ARB, data, startRegister, constantCount);
}

void CVideoDriverOpenGL::setProgramLocalParameters(GLenum target,
                                                   const f32* data,
                                                   s32 startRegister,
                                                   s32 constantCount) {
    // Without assembly programs, without data or with a negative register the call is ignored; a
    // count of 0 or less sends nothing.
    if (!Extensions.hasAssemblyPrograms() || !data || startRegister < 0)
        return;
    const SOpenGLEntryPoints::SAssemblyPrograms& calls = Extensions.calls().assemblyPrograms;
    // Each register takes four floats, so data must hold 4 * constantCount of them. Start 4 and
    // count 2 fill register 4 from data[0] to data[3] and register 5 from data[4] to data[7].
    // Local parameters belong to the program bound to the target, so it must be bound first.
    for (s32 i = 0; i < constantCount; ++i)
        calls.programLocalParameter4fv(target, static_cast<GLuint>(startRegister + i), data + 4 * i);
}

} // namespace qen
