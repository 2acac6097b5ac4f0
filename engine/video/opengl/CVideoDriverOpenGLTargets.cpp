// The OpenGL driver's textures and render targets, viewport, scissor and
// clip planes, screenshots, lights, fog, stencil shadows and shader
// materials.

#include "core/Log.h"
#include "video/CSoftwareImage.h"
#include "video/MaterialType.h"
#include "video/opengl/CHighLevelShaderRendererOpenGL.h"
#include "video/opengl/CShaderMaterialRendererOpenGL.h"
#include "video/opengl/CTextureOpenGL.h"
#include "video/opengl/CVideoDriverOpenGL.h"
#include "video/opengl/OpenGLColours.h"

namespace qen {

namespace {

// The kinds of setRenderTargetKind.
enum RenderTargetKindValue : u32 {
    // The first auxiliary buffer must keep the highest value here, because setRenderTargetKind
    // reads anything from it upwards as an auxiliary buffer number. Value 2 has no entry and is
    // refused there.
    ERTK_FRAME_BUFFER = 0,
    ERTK_RENDER_TEXTURE = 1,
    ERTK_STEREO_RIGHT = 3,
    ERTK_STEREO_BOTH = 4,
    ERTK_AUX_BUFFER_0 = 5,
};

// The state both shadow calls change, saved to be popped afterwards, with
// lighting, fog and depth writes off.
void pushShadowState() {
    // The saved bits have to cover whatever the shadow calls change later: colour mask and
    // blending, enables, stencil, depth function and mask, cull side and polygon offset. Each call
    // needs a matching glPopAttrib, or the attribute stack fills up.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
}

// One pass of a shadow volume: the faces of one side culled, the stencil
// changed where the depth test fails or passes.
void drawVolumePass(GLenum culledFaces, GLenum depthFail, GLenum depthPass, GLsizei vertices) {
    // The vertex pointer, the stencil function and face culling must already be set up by the
    // caller. The first GL_KEEP is for a failed stencil test, which cannot happen under the
    // GL_ALWAYS function drawShadowVolume uses.
    glCullFace(culledFaces);
    glStencilOp(GL_KEEP, depthFail, depthPass);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
}

void setLightColour(GLenum light, GLenum parameter, const core::colorf& colour) {
    const GLfloat rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    glLightfv(light, parameter, rgba);
}

// With w as 1 OpenGL treats a position as a point; with w as 0 it is a direction towards an
// infinitely distant light. GL_SPOT_DIRECTION reads only the first three values.
void setLightVector(GLenum light, GLenum parameter, const core::vector3df& v, f32 w) {
    const GLfloat xyzw[4] = {v.x, v.y, v.z, w};
    glLightfv(light, parameter, xyzw);
}

} // namespace

// --- Textures -------------------------------------------------------------------------

IVideoTexture* CVideoDriverOpenGL::createDeviceTexture(CSoftwareImage* image) {
    return new CTextureOpenGL(image, this);
}

// Returns null for a size out of range or when the target cannot be completed. The early return
// comes before the mip map flag is touched, so only the paths below have to restore it.
IVideoTexture* CVideoDriverOpenGL::addRenderTargetTexture(const core::size2du& size, u32 format) {
    const u32 largest = Extensions.getMaxTextureSize();
    if (size.Width == 0 || size.Height == 0 || size.Width > largest || size.Height > largest) {
        core::log(ELL_ERROR,
                  "Could not make a render target of %u x %u pixels: sides from 1 to %u are possible.",
                  size.Width,
                  size.Height,
                  largest);
        return nullptr;
    }
    // Render targets have no mip levels: the flag is restored afterwards.
    const bool mipMaps = getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
    setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
    IVideoTexture* result = nullptr;
    if (hasFeature(EVDF_FRAME_BUFFER_OBJECT)) {
        CRenderTargetTextureOpenGL* target = new CRenderTargetTextureOpenGL(size, this, format);
        CDepthTextureOpenGL* depth = new CDepthTextureOpenGL(target->getSize(), this, false);
        // If the depth texture cannot be attached, the target is given up and the result stays
        // null. The creation reference to the depth texture is dropped in both cases, since this
        // method does not keep it.
        if (target->attachDepthTexture(depth))
            result = target;
        else
            target->releaseRef();
        depth->releaseRef();
        // Making the target bound its frame buffer: the current target is
        // drawn into again.
        if (RenderTargetTexture)
            RenderTargetTexture->bindRenderTarget();
    } else {
        // Without frame buffer objects a target draws into the frame buffer,
        // so it is no larger than the screen; a power-of-two request stays
        // one.
        core::size2du clipped(size.Width < ScreenSize.Width ? size.Width : ScreenSize.Width,
                              size.Height < ScreenSize.Height ? size.Height : ScreenSize.Height);
        // For example, a 1024 x 512 request on an 800 x 600 screen is first cut to 800 x 512,
        // whose width is no longer a power of two, so it is sized again.
        if (size == textureSizeFor(size, true, false, true, 0))
            clipped = textureSizeFor(clipped, true, false, false, 0);
        result = createTexture(clipped, ColorFormat::A8R8G8B8);
        if (result)
            static_cast<CTextureOpenGL*>(result)->setRenderTargetFlag(true);
    }
    setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
    return result;
}

// --- Render targets ---------------------------------------------------------------------

bool CVideoDriverOpenGL::setRenderTarget(IVideoTexture* texture,
                                         bool clearBackBuffer,
                                         bool clearZBuffer,
                                         core::color color) {
    // A texture from another driver is refused before any state changes, so the current target
    // stays in use.
    if (texture && !isOwnTexture(texture))
        return false;
    // Unit 0 is emptied so that it does not still read from a texture that is about to be drawn
    // into. The flag makes the material states be set again, since this bypasses them.
    bindTextureUnit(0, nullptr);
    ResetRenderStates = true;
    // A frame buffer object lets go of its frame buffer; a plain texture
    // takes what was drawn into the frame buffer for it.
    if (RenderTargetTexture)
        RenderTargetTexture->unbindRenderTarget();
    if (texture) {
        const core::size2du& size = texture->getSize();
        glViewport(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height));
        RenderTargetTexture = texture;
        texture->bindRenderTarget();
        // The size has to be stored before applyClipRect runs below, because the scissor's rows
        // are counted from the current target's height.
        RenderTargetSize = size;
        RenderTargetKind = ERTK_RENDER_TEXTURE;
    } else {
        glViewport(0, 0, static_cast<GLsizei>(ScreenSize.Width), static_cast<GLsizei>(ScreenSize.Height));
        RenderTargetTexture = nullptr;
        RenderTargetSize = core::size2du(0, 0);
        RenderTargetKind = ERTK_FRAME_BUFFER;
    }
    // The 2D projection and the scissor follow the new target's size.
    TransformChanged = true;
    applyClipRect();
    clearTargetBuffers(clearBackBuffer, clearZBuffer, false, color);
    return true;
}

// Chooses which buffer of the window is drawn into. Changing kind first goes through
// setRenderTarget with no texture, which releases a bound texture and sets the kind to the frame
// buffer; a refused kind therefore leaves the frame buffer as the recorded one. Clearing waits
// until the new buffer is selected.
bool CVideoDriverOpenGL::setRenderTargetKind(u32 kind, bool clearBackBuffer, bool clearZBuffer, core::color color) {
    if (kind != RenderTargetKind)
        setRenderTarget(nullptr, false, false, core::color(0));
    // Checked after the switch above: asking for this kind while drawing to the window fails but
    // still resets to the frame buffer, while asking with a texture bound leaves that texture in
    // place.
    if (kind == ERTK_RENDER_TEXTURE) {
        core::log(ELL_ERROR,
                  "Fatal Error: For render textures call setRenderTarget with the actual texture as first parameter.");
        return false;
    }
    bool known = true;
    if (StereoBuffer && kind == ERTK_STEREO_RIGHT) {
        glDrawBuffer(DoubleBuffer ? GL_BACK_RIGHT : GL_FRONT_RIGHT);
    } else if (StereoBuffer && kind == ERTK_STEREO_BOTH) {
        // The first comparison keeps the unsigned subtraction from wrapping for small kinds. With
        // four auxiliary buffers, kind 7 gives 7 - 5 = 2 and selects GL_AUX0 + 2, while kind 9
        // gives 4 and is refused.
        glDrawBuffer(DoubleBuffer ? GL_BACK : GL_FRONT);
    } else if (kind >= ERTK_AUX_BUFFER_0 && kind - ERTK_AUX_BUFFER_0 < Extensions.getMaxAuxBuffers()) {
        glDrawBuffer(GL_AUX0 + (kind - ERTK_AUX_BUFFER_0));
    } else {
        // Stereo kinds without a stereo buffer, and unknown kinds, also end here: the normal left
        // buffer is selected so drawing has a valid destination, but the call returns false
        // without clearing.
        glDrawBuffer(DoubleBuffer ? GL_BACK_LEFT : GL_FRONT_LEFT);
        known = kind == ERTK_FRAME_BUFFER;
    }
    if (!known)
        return false;
    RenderTargetKind = kind;
    clearTargetBuffers(clearBackBuffer, clearZBuffer, false, color);
    return true;
}

// --- Viewport, scissor and clip planes ----------------------------------------------------

void CVideoDriverOpenGL::setViewPort(const core::recti& area) {
    // The area is in pixels from the top left, while OpenGL counts from the bottom. On a target
    // 600 high, rows 100 to 300 become a viewport starting at 600 - 300 = 300 with height 200. An
    // area wholly outside leaves the OpenGL viewport as it was, though ViewPort still records the
    // empty result.
    const core::size2du& target = getCurrentRenderTargetSize();
    core::recti clipped = area;
    clipped.clipTo(core::recti(0, 0, static_cast<s32>(target.Width), static_cast<s32>(target.Height)));
    if (clipped.getWidth() > 0 && clipped.getHeight() > 0)
        glViewport(clipped.x1, static_cast<GLint>(target.Height) - clipped.y2, clipped.getWidth(), clipped.getHeight());
    ViewPort = clipped;
}

void CVideoDriverOpenGL::setClipRect(const core::recti& rect) {
    // The base class call goes first because applyClipRect reads the stored ClipRect.
    CVideoDriverNull::setClipRect(rect);
    applyClipRect();
}

void CVideoDriverOpenGL::applyClipRect() {
    // OpenGL counts rows from the bottom of the target drawn into, which is
    // a render target's own height while one is bound.
    const s32 height = static_cast<s32>(getCurrentRenderTargetSize().Height);
    // Inverted rectangles are reduced to zero size, since glScissor rejects negative sizes and
    // would keep the previous box. A zero-sized scissor lets no pixels through.
    const s32 width = ClipRect.getWidth() > 0 ? ClipRect.getWidth() : 0;
    const s32 rows = ClipRect.getHeight() > 0 ? ClipRect.getHeight() : 0;
    glScissor(ClipRect.x1, height - ClipRect.y2, width, rows);
}

void CVideoDriverOpenGL::setClipRectEnabled(bool enabled) {
    CVideoDriverNull::setClipRectEnabled(enabled);
    if (enabled)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

bool CVideoDriverOpenGL::setClipPlane(u32 index, const SClipPlane& plane, bool enable) {
    if (index >= ClipPlanes.size())
        return false;
    ClipPlanes[index].plane = plane;
    // A plane that stays on takes its new equation at once.
    if (ClipPlanes[index].enabled && enable)
        sendClipPlane(index);
    // A plane being switched on gets its equation sent inside this call, so either way the
    // equation goes out once.
    enableClipPlane(index, enable);
    return true;
}

// The equation is sent only on the change from off to on. While a plane is off, setClipPlane
// merely stores its equation, and this is where OpenGL first learns of it.
void CVideoDriverOpenGL::enableClipPlane(u32 index, bool enable) {
    if (index >= ClipPlanes.size())
        return;
    if (enable && !ClipPlanes[index].enabled) {
        sendClipPlane(index);
        glEnable(GL_CLIP_PLANE0 + index);
    } else if (!enable) {
        glDisable(GL_CLIP_PLANE0 + index);
    }
    ClipPlanes[index].enabled = enable;
}

void CVideoDriverOpenGL::sendClipPlane(u32 index) {
    const SClipPlane& plane = ClipPlanes[index].plane;
    const GLdouble equation[4] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.distance};
    // OpenGL transforms the equation by the inverse of the modelview matrix current at this call
    // and keeps the result. Later matrix changes do not move the plane; it must be sent again for
    // that.
    glClipPlane(GL_CLIP_PLANE0 + index, equation);
}

// --- Screenshots ----------------------------------------------------------------------------

CSoftwareImage* CVideoDriverOpenGL::createScreenShot() {
    CSoftwareImage* image = CSoftwareImage::create(SContentKey(), ColorFormat::R8G8B8, ScreenSize);
    if (!image)
        return nullptr;
    // Rows must be written without padding. At a width of 1023 a row of three-byte pixels takes
    // 3069 bytes, which the default alignment of 4 would stretch to 3072, skewing the picture and
    // running past the data.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0,
                 0,
                 static_cast<GLsizei>(ScreenSize.Width),
                 static_cast<GLsizei>(ScreenSize.Height),
                 GL_RGB,
                 GL_UNSIGNED_BYTE,
                 image->getData());
    // OpenGL delivers the bottom row first, while the image stores the top row first.
    flipRows(image->getData(), image->getPitch(), ScreenSize.Height);
    return image;
}

// --- Lights -----------------------------------------------------------------------------------

s32 CVideoDriverOpenGL::addLight(const SLight& light) {
    CVideoDriverNull::addLight(light);
    SDriverLight entry;
    entry.light = light;
    DriverLights.push_back(entry);
    // The returned index is a position in DriverLights, not a GL light number, and setLightEnabled
    // expects it. It is valid even when no GL light was free.
    const u32 index = DriverLights.size() - 1;
    bindHardwareLight(index);
    return static_cast<s32>(index);
}

void CVideoDriverOpenGL::bindHardwareLight(u32 index) {
    // Light positions are given in view space.
    setTransform(TransformState::World, core::matrix4());
    GLenum hardware = 0;
    bool found = false;
    // OpenGL's own enable state serves as the record of which lights are taken. If all are on, the
    // entry is left without a GL light, and setLightEnabled can hand it one when another is
    // switched off.
    for (u32 i = 0; i < Extensions.getMaxLights() && !found; ++i) {
        hardware = GL_LIGHT0 + i;
        found = !glIsEnabled(hardware);
    }
    if (!found)
        return;
    SDriverLight& entry = DriverLights[index];
    // The GL constant itself is stored, not a number from 0, so it can be passed straight to
    // glDisable later.
    entry.hardwareLight = static_cast<s32>(hardware);
    const SLight& light = entry.light;
    switch (light.type) {
    case ELT_SPOT:
        setLightVector(hardware, GL_SPOT_DIRECTION, light.direction, 0.f);
        setLightVector(hardware, GL_POSITION, light.position, 1.f);
        glLightf(hardware, GL_SPOT_EXPONENT, light.falloff);
        glLightf(hardware, GL_SPOT_CUTOFF, light.outerCone);
        break;
    case ELT_DIRECTIONAL:
        // OpenGL wants the direction towards the light, hence the negation: light shining down
        // along (0, -1, 0) is given as (0, 1, 0, 0).
        setLightVector(
            hardware, GL_POSITION, core::vector3df(-light.direction.x, -light.direction.y, -light.direction.z), 0.f);
        // A GL light keeps its old parameters while disabled, so one last used as a spot would
        // still have a cone. A cutoff of 180 degrees makes it shine all round.
        glLightf(hardware, GL_SPOT_EXPONENT, 0.f);
        glLightf(hardware, GL_SPOT_CUTOFF, 180.f);
        break;
    default:
        setLightVector(hardware, GL_POSITION, light.position, 1.f);
        glLightf(hardware, GL_SPOT_EXPONENT, 0.f);
        glLightf(hardware, GL_SPOT_CUTOFF, 180.f);
        break;
    }
    setLightColour(hardware, GL_DIFFUSE, light.diffuseColor);
    setLightColour(hardware, GL_SPECULAR, light.specularColor);
    setLightColour(hardware, GL_AMBIENT, light.ambientColor);
    // The three factors divide the light by constant + linear * d + quadratic * d * d. With (0,
    // 0.01, 0), a point 200 units away gets 1 / 2 of the light.
    glLightf(hardware, GL_CONSTANT_ATTENUATION, light.attenuation.x);
    glLightf(hardware, GL_LINEAR_ATTENUATION, light.attenuation.y);
    glLightf(hardware, GL_QUADRATIC_ATTENUATION, light.attenuation.z);
    glEnable(hardware);
}

void CVideoDriverOpenGL::setLightEnabled(s32 index, bool on) {
    if (index < 0 || static_cast<u32>(index) >= DriverLights.size())
        return;
    SDriverLight& entry = DriverLights[static_cast<u32>(index)];
    // The wish is stored even if no GL light is free, so that the light can take one over when it
    // is released.
    entry.wantedOn = on;
    if (on) {
        if (entry.hardwareLight == -1)
            bindHardwareLight(static_cast<u32>(index));
        return;
    }
    if (entry.hardwareLight == -1)
        return;
    glDisable(static_cast<GLenum>(entry.hardwareLight));
    entry.hardwareLight = -1;
    // The freed GL light goes to the first light still waiting for one.
    for (u32 i = 0; i < DriverLights.size(); ++i) {
        if (DriverLights[i].wantedOn && DriverLights[i].hardwareLight == -1) {
            bindHardwareLight(i);
            break;
        }
    }
}

void CVideoDriverOpenGL::clearLights() {
    // Goes over the hardware lights rather than the entries, so that bindHardwareLight finds them
    // all free afterwards. Indices handed out by addLight earlier no longer refer to those lights.
    for (u32 i = 0; i < Extensions.getMaxLights(); ++i)
        glDisable(GL_LIGHT0 + i);
    DriverLights.clear();
    CVideoDriverNull::clearLights();
}

void CVideoDriverOpenGL::setAmbientLight(const core::colorf& color) {
    const GLfloat rgba[4] = {color.r, color.g, color.b, color.a};
    // This is the scene-wide ambient term, separate from the ambient colour of each light, and it
    // applies even with no light enabled.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
}

// --- Fog -----------------------------------------------------------------------------------------

void CVideoDriverOpenGL::setFog(
    core::color color, u8 type, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) {
    CVideoDriverNull::setFog(color, type, start, end, density, pixelFog, rangeFog);
    // Type 0 is exponential fog and uses only the density; other values are linear and use only
    // start and end. With start 50 and end 100, a fragment at depth 75 keeps (100 - 75) / (100 -
    // 50) = half its own colour.
    const bool linear = type != 0;
    glFogf(GL_FOG_MODE, linear ? GL_LINEAR : GL_EXP);
    // Fog could otherwise be taken from a per-vertex fog coordinate; this selects the fragment's
    // depth.
    if (Extensions.isPresent(KE_EXT_fog_coord))
        glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
    if (linear) {
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
    } else {
        glFogf(GL_FOG_DENSITY, density);
    }
    glHint(GL_FOG_HINT, pixelFog ? GL_NICEST : GL_FASTEST);
    GLfloat rgba[4];
    toGLColour(color, rgba);
    glFogfv(GL_FOG_COLOR, rgba);
}

// --- Stencil shadows -----------------------------------------------------------------------------

void CVideoDriverOpenGL::drawShadowVolume(const core::vector3df* triangles, u32 count, bool zFail) {
    // The count is in vertices, three for each triangle, so a closed box of 12 triangles passes
    // 36. Only the stencil buffer is altered, and drawShadowOverlay later darkens the pixels left
    // with a value other than zero.
    if (!Extensions.hasStencilBuffer() || !triangles || count == 0)
        return;
    // A material renderer may have its own shaders or texture states active, which would disturb
    // the volume passes. The flag makes the material be set up again for the next normal drawing.
    if (CurrentRenderMode == RenderMode::Mode3D) {
        if (IMaterialRenderer* renderer = getRendererOf(Material.materialType)) {
            renderer->onUnsetMaterial();
            ResetRenderStates = true;
        }
    }
    pushShadowState();
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Moves the volume's faces one smallest depth step back, so that faces lying on a surface do
    // not flicker against it.
    glPolygonOffset(0.f, 1.f);
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL reads the vertices from this memory during the draw calls, so the array must stay
    // valid until both passes are done.
    glVertexPointer(3, GL_FLOAT, sizeof(core::vector3df), triangles);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glEnable(GL_CULL_FACE);
    // Wrapping keeps overlapping volumes balanced. In an 8-bit stencil, 0 decremented wraps to 255
    // and a later increment brings it back to 0; the clamping operations would stay at 0 and then
    // end at 1, a false shadow.
    const bool wrap = Extensions.isPresent(KE_EXT_stencil_wrap);
    const GLenum increment = wrap ? GL_INCR_WRAP_EXT : GL_INCR;
    const GLenum decrement = wrap ? GL_DECR_WRAP_EXT : GL_DECR;
    const GLsizei vertices = static_cast<GLsizei>(count);
    // With zFail, back faces hidden behind the surface add one and hidden front faces subtract
    // one, which still counts correctly when the camera is inside the volume. Otherwise visible
    // front faces add and visible back faces subtract. Either way a surface inside one volume ends
    // at 1. Incrementing first avoids clamping at zero within a volume.
    if (zFail) {
        drawVolumePass(GL_FRONT, increment, GL_KEEP, vertices);
        drawVolumePass(GL_BACK, decrement, GL_KEEP, vertices);
    } else {
        drawVolumePass(GL_BACK, GL_KEEP, increment, vertices);
        drawVolumePass(GL_FRONT, GL_KEEP, decrement, vertices);
    }
    // Client state is not part of what glPushAttrib saves, so it is switched off by hand.
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}

void CVideoDriverOpenGL::drawShadowOverlay(core::color upperLeft,
                                           core::color upperRight,
                                           core::color lowerLeft,
                                           core::color lowerRight) {
    if (!Extensions.hasStencilBuffer())
        return;
    // A bound texture would be mixed into the shadow colours. Texture bindings are outside the
    // saved attributes, so the flag has them set again later.
    unbindTextureUnitsFrom(0);
    ResetRenderStates = true;
    pushShadowState();
    glShadeModel(GL_FLAT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    // Drawing is limited to pixels whose volume count is not zero, and the stencil is left
    // unchanged while the quad is blended over them.
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    constexpr f32 Edge = 1.1f;
    constexpr f32 Depth = 0.9f;
    glBegin(GL_QUADS);
    sendGLColour(lowerLeft);
    glVertex3f(-Edge, -Edge, Depth);
    sendGLColour(upperLeft);
    glVertex3f(-Edge, Edge, Depth);
    sendGLColour(upperRight);
    glVertex3f(Edge, Edge, Depth);
    sendGLColour(lowerRight);
    glVertex3f(Edge, -Edge, Depth);
    glEnd();
    // Empties the stencil so that the next shadow volumes start counting from zero and these
    // shadows are not drawn twice.
    clearTargetBuffers(false, false, true, core::color(0));
    glPopMatrix();
    glPopAttrib();
}

// --- Shader materials -------------------------------------------------------------------------

s32 CVideoDriverOpenGL::nextShaderMaterialType() const {
    const s32 count = static_cast<s32>(getMaterialRendererCount());
    // The larger of the two is used, so a shader material never takes a built-in type's number,
    // even while fewer renderers than built-in types are registered.
    return count > BuiltInMaterialTypeCount ? count : BuiltInMaterialTypeCount;
}

s32 CVideoDriverOpenGL::addShaderMaterial(const c8* vertexProgram,
                                          const c8* pixelProgram,
                                          IShaderConstantSetCallback* callback,
                                          s32 baseMaterial,
                                          s32 userData) {
    // A null program needs no extension, so a material with only one of the two programs needs
    // support for that one alone.
    if ((vertexProgram && !hasFeature(EVDF_ARB_VERTEX_PROGRAM)) ||
        (pixelProgram && !hasFeature(EVDF_ARB_FRAGMENT_PROGRAM))) {
        core::log(ELL_INFORMATION, "ARB vertex and fragment programs are not available on this driver.");
        return -1;
    }
    // A negative base material means there is none, and the renderer is given null.
    IMaterialRenderer* base = baseMaterial >= 0 ? getMaterialRenderer(static_cast<u32>(baseMaterial)) : nullptr;
    CShaderMaterialRendererOpenGL* renderer =
        new CShaderMaterialRendererOpenGL(this, vertexProgram, pixelProgram, callback, base, userData);
    // The type is read before the creation reference is released, since that could be the last one
    // and destroy the renderer.
    const s32 type = renderer->getMaterialType();
    renderer->releaseRef();
    return type;
}

// The unnamed parameters are accepted but ignored. Unlike addShaderMaterial there is no feature
// check here, so the result is whatever material type the renderer reports after its construction.
s32 CVideoDriverOpenGL::addHighLevelShaderMaterial(const c8* vertexProgram,
                                                   const c8*,
                                                   u32,
                                                   const c8* pixelProgram,
                                                   const c8*,
                                                   u32,
                                                   IShaderConstantSetCallback* callback,
                                                   s32 baseMaterial,
                                                   s32 userData) {
    IMaterialRenderer* base = baseMaterial >= 0 ? getMaterialRenderer(static_cast<u32>(baseMaterial)) : nullptr;
    CHighLevelShaderRendererOpenGL* renderer =
        new CHighLevelShaderRendererOpenGL(this, vertexProgram, pixelProgram, callback, base, userData);
    const s32 type = renderer->getMaterialType();
    renderer->releaseRef();
    return type;
}

} // namespace qen
