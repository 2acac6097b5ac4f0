#pragma once

#include "core/Types.h"
#include "video/opengl/OpenGLEntryPoints.h"

namespace qen {

class IOpenGLContextOwner;

// The extensions the driver knows by name; a flag's index is its place in
// KnownExtensionList.h (KE_ARB_multitexture is the flag of
// "GL_ARB_multitexture").
enum KnownExtension : u16 {
#define QEN_GL_EXTENSION(name) KE_##name,
#include "video/opengl/KnownExtensionList.h"
#undef QEN_GL_EXTENSION
    KnownExtensionCount
};

// What the current OpenGL context offers: its version, the known extensions
// it names, a few limits and the entry points beyond OpenGL 1.1. Embedded in
// the OpenGL driver, filled once by initExtensions at driver start-up and
// read directly by the driver, its textures and its material renderers.
// A feature whose extension is missing, or whose entry points are, is simply
// unavailable: queryFeature says false and no call reaches a null pointer.
class CExtensionHandlerOpenGL {
public:
    // The most texture units the driver uses.
    static constexpr u8 MaxUsedTextureUnits = 4;

    CExtensionHandlerOpenGL();

    // Reads everything from the current context and loads the entry points
    // through the owner (the OpenGL library's resolver when it is null).
    void initExtensions(bool stencilBuffer, IOpenGLContextOwner* owner);

    // The steps of initExtensions, separately for tests: the flags from an
    // extension string (names separated by spaces, compared exactly) ...
    void scanExtensionString(const c8* extensions);
    // ... and the entry points of the extensions found. A group whose
    // extension is missing is not loaded and its feature is lost, with one
    // log line either way.
    void loadEntryPoints(IOpenGLContextOwner* owner);

    // A version text ("2.1 Mesa ...", "1.5.8") as major × 100 + the first
    // digit after the point, rounded: 2.1 gives 201, 1.21 gives 102.
    static u16 parseVersion(const c8* text);

    // Whether the driver feature (VideoDriverFeature id) is offered; the
    // driver's hasFeature also asks its feature switch.
    bool queryFeature(u32 feature) const;

    bool isPresent(KnownExtension extension) const { return ExtensionPresent[extension]; }
    // The name of a known extension ("GL_ARB_multitexture"); null past the end.
    static const c8* getExtensionName(u32 extension);

    // Multitexturing is used: the extension, its entry points and at least
    // two texture units.
    bool hasMultitexture() const { return Multitexture; }
    bool hasPointParameters() const { return PointParameters; }
    bool hasFramebufferObjects() const { return FramebufferObjects; }
    bool hasAssemblyPrograms() const { return AssemblyPrograms; }
    bool hasShaderObjects() const { return ShaderObjects; }
    const SOpenGLEntryPoints& calls() const { return Calls; }

    bool hasStencilBuffer() const { return StencilBuffer; }
    // Texture units the driver uses, 1 to MaxUsedTextureUnits.
    u8 getMaxTextureUnits() const { return MaxTextureUnits; }
    u8 getMaxLights() const { return MaxLights; }
    u8 getMaxAnisotropy() const { return MaxAnisotropy; }
    u8 getMaxUserClipPlanes() const { return MaxUserClipPlanes; }
    // The longest side a texture may have (GL_MAX_TEXTURE_SIZE).
    u32 getMaxTextureSize() const { return MaxTextureSize; }
    u8 getMaxAuxBuffers() const { return MaxAuxBuffers; }
    f32 getMinPointSize() const { return PointSizeRange[0]; }
    f32 getMaxPointSize() const { return PointSizeRange[1]; }
    // OpenGL and GLSL versions as parseVersion gives them; 0 before start-up
    // and, for GLSL, when it is not offered.
    u16 getVersion() const { return Version; }
    u16 getShaderLanguageVersion() const { return ShaderLanguageVersion; }

private:
    void readLimits();
    void readShaderLanguageVersion();

    bool StencilBuffer = false;
    bool Multitexture = false;
    bool PointParameters = false;
    bool FramebufferObjects = false;
    bool AssemblyPrograms = false;
    bool ShaderObjects = false;
    u8 MaxTextureUnits = 1;
    u8 MaxLights = 1;
    u8 MaxAnisotropy = 1;
    u8 MaxUserClipPlanes = 0;
    u8 MaxAuxBuffers = 0;
    u32 MaxTextureSize = 0;
    f32 PointSizeRange[2] = {1.f, 1.f};
    u16 Version = 0;
    u16 ShaderLanguageVersion = 0;
    bool ExtensionPresent[KnownExtensionCount];
    SOpenGLEntryPoints Calls;
};

} // namespace qen
