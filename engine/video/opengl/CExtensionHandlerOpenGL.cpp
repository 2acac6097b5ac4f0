/*
 * Finds out what the current OpenGL context can do and keeps the answers for the driver.
 * initExtensions runs its steps in a fixed order: the version and the extension flags come first,
 * because the limits, the GLSL version and the choice of entry points to load depend on them.
 * Feature flags start from what the context names and are then narrowed by the texture unit count
 * and by whether the entry points were loaded. queryFeature only reads the results, so before
 * initExtensions has run it refuses all but the few unconditional features.
 */
#include "video/opengl/CExtensionHandlerOpenGL.h"

#include "core/Log.h"
#include "core/containers/String.h"
#include "video/VideoDriverTypes.h"

#include <cmath>
#include <cstring>

namespace qen {

namespace {

// Expanded from the same list as the KnownExtension enum, so entry i is the name of flag i. Both
// have to keep using that one list, or flags would be set for the wrong extension.
const c8* const KnownExtensionNames[KnownExtensionCount] = {
#define QEN_GL_EXTENSION(name) "GL_" #name,
#include "video/opengl/KnownExtensionList.h"
#undef QEN_GL_EXTENSION
};

// The version from which a feature needs no extension of its own.
constexpr u16 VersionWithoutGLSLExtension = 200;
// Versions are compared in parseVersion's form, so 102 is OpenGL 1.2.
constexpr u16 VersionWithTextureUnitQuery = 102;
// The version glGetError's GL_INVALID_ENUM for the GLSL version query stands for.
constexpr u16 FirstShaderLanguageVersion = 100;

// Keeps the low eight bits only: 16 stays 16, 256 gives 0.
u8 toByte(GLint value) { return static_cast<u8>(value); }

// A query that OpenGL rejects writes nothing, so the result is then 0.
GLint getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// One line for an extension the driver would use but the context lacks.
void logMissingExtension(u32 extension, const c8* lostFeature) {
    core::log(ELL_INFORMATION,
              "OpenGL extension %s is not offered: %s not available.",
              KnownExtensionNames[extension],
              lostFeature);
}

} // namespace

// ExtensionPresent has no default in the class and scanExtensionString only ever sets flags, so
// they have to start false here.
CExtensionHandlerOpenGL::CExtensionHandlerOpenGL() {
    for (bool& present : ExtensionPresent)
        present = false;
}

const c8* CExtensionHandlerOpenGL::getExtensionName(u32 extension) {
    return extension < KnownExtensionCount ? KnownExtensionNames[extension] : nullptr;
}

u16 CExtensionHandlerOpenGL::parseVersion(const c8* text) {
    if (!text)
        return 0;
    f32 value = 0.f;
    core::parseFloat(text, value);
    const f32 major = std::floor(value);
    // The added half makes up for floats that fall just short: 2.1 leaves about 0.0999999 after
    // the point, and ten times that would be cut to 0 instead of 1. It also rounds a second digit
    // in, so 1.29 gives 103.
    const f32 minor = std::floor((value - major) * 10.f + 0.5f);
    return static_cast<u16>(major * 100.f + minor);
}

void CExtensionHandlerOpenGL::initExtensions(bool stencilBuffer, IOpenGLContextOwner* owner) {
    Version = parseVersion(reinterpret_cast<const c8*>(glGetString(GL_VERSION)));
    if (Version >= VersionWithTextureUnitQuery)
        core::log(ELL_INFORMATION, "OpenGL driver version is 1.2 or better.");
    else
        core::log(ELL_WARNING, "OpenGL driver version is not 1.2 or better.");

    scanExtensionString(reinterpret_cast<const c8*>(glGetString(GL_EXTENSIONS)));
    // Only a first answer, which the unit count below and loadEntryPoints can still turn off.
    // readLimits already needs it to decide whether the unit count may be asked for.
    Multitexture = isPresent(KE_ARB_multitexture);
    StencilBuffer = stencilBuffer;
    readLimits();
    readShaderLanguageVersion();
    // Decided before the entry points are loaded, so with a single unit those of multitexturing
    // are not asked for. The default of 1 also ends here when readLimits did not query the count.
    if (MaxTextureUnits < 2) {
        Multitexture = false;
        core::log(ELL_WARNING, "Warning: OpenGL device only has one texture unit. Disabling multitexturing.");
    }
    if (MaxTextureUnits > MaxUsedTextureUnits)
        MaxTextureUnits = MaxUsedTextureUnits;
    loadEntryPoints(owner);
}

void CExtensionHandlerOpenGL::scanExtensionString(const c8* extensions) {
    if (!extensions)
        return;
    // Every name counts, the last one too, whether or not a space follows it.
    const c8* name = extensions;
    // Each pass takes one name up to the next space. Two spaces in a row give a length of 0, which
    // matches nothing and moves on.
    while (*name) {
        const c8* end = name;
        while (*end && *end != ' ')
            ++end;
        const size_t length = static_cast<size_t>(end - name);
        for (u32 i = 0; length && i < KnownExtensionCount; ++i) {
            // Length and characters must both agree, so GL_EXT_texture is not found in
            // GL_EXT_texture3D.
            if (std::strlen(KnownExtensionNames[i]) == length &&
                std::strncmp(KnownExtensionNames[i], name, length) == 0) {
                ExtensionPresent[i] = true;
                break;
            }
        }
        name = *end ? end + 1 : end;
    }
}

void CExtensionHandlerOpenGL::readLimits() {
    // The unit count can be queried only where multitexturing exists, after OpenGL 1.2 or with its
    // extension; otherwise the default of 1 stays.
    if (Version > VersionWithTextureUnitQuery || Multitexture)
        MaxTextureUnits = toByte(getInteger(GL_MAX_TEXTURE_UNITS));
    MaxLights = toByte(getInteger(GL_MAX_LIGHTS));
    if (isPresent(KE_EXT_texture_filter_anisotropic))
        MaxAnisotropy = toByte(getInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT));
    MaxUserClipPlanes = toByte(getInteger(GL_MAX_CLIP_PLANES));
    MaxAuxBuffers = toByte(getInteger(GL_AUX_BUFFERS));
    const GLint maxTextureSize = getInteger(GL_MAX_TEXTURE_SIZE);
    MaxTextureSize = maxTextureSize > 0 ? static_cast<u32>(maxTextureSize) : 0;
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, PointSizeRange);
}

void CExtensionHandlerOpenGL::readShaderLanguageVersion() {
    if (!isPresent(KE_ARB_shading_language_100) && Version < VersionWithoutGLSLExtension)
        return;
    // Takes out an error left by earlier calls, which the check below would otherwise blame on the
    // version query.
    glGetError();
    const GLubyte* text = glGetString(GL_SHADING_LANGUAGE_VERSION);
    if (glGetError() == GL_INVALID_ENUM || !text)
        ShaderLanguageVersion = FirstShaderLanguageVersion;
    else
        ShaderLanguageVersion = parseVersion(reinterpret_cast<const c8*>(text));
}

void CExtensionHandlerOpenGL::loadEntryPoints(IOpenGLContextOwner* owner) {
    // Multitexture can already be off for lack of units although the extension is there; then
    // nothing is loaded and nothing is logged here.
    if (!isPresent(KE_ARB_multitexture))
        logMissingExtension(KE_ARB_multitexture, "multitexturing is");
    else if (Multitexture)
        Multitexture = Calls.loadMultitexture(owner);

    PointParameters = isPresent(KE_ARB_point_parameters) && Calls.loadPointParameters(owner);
    if (!isPresent(KE_ARB_point_parameters))
        logMissingExtension(KE_ARB_point_parameters, "point size parameters are");

    FramebufferObjects = isPresent(KE_EXT_framebuffer_object) && Calls.loadFramebuffers(owner);
    if (!isPresent(KE_EXT_framebuffer_object))
        logMissingExtension(KE_EXT_framebuffer_object, "frame buffer objects are");

    // Either extension is enough to load the group. queryFeature asks for the matching one as
    // well, so a context with vertex programs alone does not claim fragment programs.
    const bool programs = isPresent(KE_ARB_vertex_program) || isPresent(KE_ARB_fragment_program);
    AssemblyPrograms = programs && Calls.loadAssemblyPrograms(owner);
    if (!programs)
        logMissingExtension(KE_ARB_vertex_program, "ARB vertex and fragment programs are");

    // GLSL is part of OpenGL from 2.0 on, so version 200 counts even when the extension is not
    // named.
    const bool shaders = isPresent(KE_ARB_shader_objects) || Version >= VersionWithoutGLSLExtension;
    ShaderObjects = shaders && Calls.loadShaderObjects(owner);
    if (!shaders)
        logMissingExtension(KE_ARB_shader_objects, "GLSL shaders are");
}

bool CExtensionHandlerOpenGL::queryFeature(u32 feature) const {
    switch (feature) {
    // The features every OpenGL context offers.
    case 0:
    case 3:
    case 4:
    case 20:
    case 25:
        return true;
    case EVDF_MULTITEXTURE:
        return Multitexture;
    case EVDF_AUTOMATIC_MIP_MAPS:
        return isPresent(KE_SGIS_generate_mipmap);
    case EVDF_STENCIL_BUFFER:
        return StencilBuffer;
    case EVDF_ARB_VERTEX_PROGRAM:
        return AssemblyPrograms && isPresent(KE_ARB_vertex_program);
    case EVDF_ARB_FRAGMENT_PROGRAM:
        return AssemblyPrograms && isPresent(KE_ARB_fragment_program);
    case EVDF_GLSL:
        // Loaded entry points are not enough, the language itself must be offered too: a 1.5
        // context naming only KE_ARB_shader_objects gets false.
        return ShaderObjects && (isPresent(KE_ARB_shading_language_100) || Version >= VersionWithoutGLSLExtension);
    case EVDF_NON_POWER_OF_TWO_TEXTURES:
        return isPresent(KE_ARB_texture_non_power_of_two);
    case EVDF_FRAME_BUFFER_OBJECT:
        return FramebufferObjects;
    case EVDF_VERTEX_BUFFER_OBJECT:
        return isPresent(KE_ARB_vertex_buffer_object);
    case EVDF_MULTISAMPLING:
        return isPresent(KE_ARB_multisample);
    default:
        return false;
    }
}

} // namespace qen
