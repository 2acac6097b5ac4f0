/*
 * Turns GLSL source into a linked program object and lets callers set its uniforms by name. The
 * constructor does all the building: it compiles and attaches the shaders, links, lists the active
 * uniforms and only then registers the renderer, so a failed compile or link leaves it
 * unregistered. For drawing, startProgram puts the program in use, the named setters look the
 * uniform up in the stored list and convert the floats to its type, and stopProgram takes the
 * program out of use again.
 */
#include "video/opengl/CHighLevelShaderRendererOpenGL.h"

#include "core/Log.h"
#include "video/IShaderServices.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <cmath>
#include <vector>

namespace qen {

namespace {

// The entry points can be null when GLSL is not offered, so callers check Program or
// hasShaderObjects before they call through this.
const SOpenGLEntryPoints::SShaderObjects& shaderCalls(const CVideoDriverOpenGL* driver) {
    return driver->getExtensions().calls().shaderObjects;
}

} // namespace

CHighLevelShaderRendererOpenGL::CHighLevelShaderRendererOpenGL(CVideoDriverOpenGL* driver,
                                                               const c8* vertexProgram,
                                                               const c8* pixelProgram,
                                                               IShaderConstantSetCallback* callback,
                                                               IMaterialRenderer* baseRenderer,
                                                               s32 userData)
    : CShaderRendererBaseOpenGL(driver, callback, baseRenderer, userData) {
    // Program stays 0 without GLSL, and that 0 keeps the destructor, startProgram and setUniform
    // away from the entry points.
    if (!Driver->hasFeature(EVDF_GLSL))
        return;
    // Created before the shaders because createShader attaches to it. The early returns below
    // leave it set, and the destructor deletes it.
    Program = shaderCalls(Driver).createProgramObject();
    if (vertexProgram && !createShader(GL_VERTEX_SHADER_ARB, vertexProgram))
        return;
    if (pixelProgram && !createShader(GL_FRAGMENT_SHADER_ARB, pixelProgram))
        return;
    if (!linkProgram())
        return;
    registerWithDriver();
}

// Reaches the entry points through the driver, so the driver and its context must still exist.
CHighLevelShaderRendererOpenGL::~CHighLevelShaderRendererOpenGL() {
    if (Program)
        shaderCalls(Driver).deleteObject(Program);
}

bool CHighLevelShaderRendererOpenGL::createShader(GLenum type, const c8* text) {
    const SOpenGLEntryPoints::SShaderObjects& gl = shaderCalls(Driver);
    GLhandleARB shader = gl.createShaderObject(type);
    // With a null length array OpenGL reads the text up to its closing zero.
    gl.shaderSource(shader, 1, &text, nullptr);
    gl.compileShader(shader);
    GLint compiled = 0;
    gl.getObjectParameteriv(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (!compiled) {
        core::log(ELL_INFORMATION, "GLSL shader failed to compile");
        logInfoLog(shader);
        // The shader was never attached, so this frees it at once.
        gl.deleteObject(shader);
        return false;
    }
    // Attached, the shader lives as long as the program; deleting it now
    // leaves nothing behind when the program goes.
    gl.attachObject(Program, shader);
    gl.deleteObject(shader);
    return true;
}

// Links the program and records its active uniforms, from which setUniform later takes names and
// types. It also fails when the name length cannot be read, since the uniforms could then not be
// listed.
bool CHighLevelShaderRendererOpenGL::linkProgram() {
    const SOpenGLEntryPoints::SShaderObjects& gl = shaderCalls(Driver);
    gl.linkProgram(Program);
    GLint linked = 0;
    gl.getObjectParameteriv(Program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked) {
        core::log(ELL_INFORMATION, "GLSL shader program failed to link");
        logInfoLog(Program);
        return false;
    }
    GLint count = 0;
    gl.getObjectParameteriv(Program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    // A program without uniforms is complete: the list stays empty and setUniform returns false
    // for whatever name it is given.
    if (count <= 0)
        return true;
    GLint maxLength = 0;
    gl.getObjectParameteriv(Program, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &maxLength);
    if (maxLength <= 0) {
        core::log(ELL_INFORMATION, "GLSL: failed to retrieve uniform information");
        return false;
    }
    Uniforms.clear();
    Uniforms.setCapacity(static_cast<u32>(count));
    // The maximum length counts the closing zero, so the longest name fits whole.
    std::vector<GLcharARB> name(static_cast<size_t>(maxLength));
    for (GLint i = 0; i < count; ++i) {
        // If the query below writes nothing, the name reads as empty and not as the previous
        // uniform's.
        std::fill(name.begin(), name.end(), '\0');
        GLint size = 0;
        GLenum type = 0;
        gl.getActiveUniform(Program, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name.data());
        SUniformInfo uniform;
        uniform.name = name.data();
        uniform.type = type;
        Uniforms.push_back(uniform);
    }
    return true;
}

void CHighLevelShaderRendererOpenGL::logInfoLog(GLhandleARB object) const {
    const SOpenGLEntryPoints::SShaderObjects& gl = shaderCalls(Driver);
    GLint length = 0;
    gl.getObjectParameteriv(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length <= 0)
        return;
    // One zero byte more than OpenGL is told about, so the text is terminated whatever is written
    // into it.
    std::vector<GLcharARB> text(static_cast<size_t>(length) + 1, '\0');
    gl.getInfoLog(object, length, nullptr, text.data());
    // Passed as an argument and not as the format, because compiler messages may contain percent
    // signs.
    core::log(ELL_INFORMATION, "%s", text.data());
}

void CHighLevelShaderRendererOpenGL::startProgram() {
    if (Program)
        shaderCalls(Driver).useProgramObject(Program);
}

// Program 0 means no program to OpenGL, which brings the fixed pipeline back. The test is on the
// entry points being loaded, as this renderer's own Program plays no part in the call.
void CHighLevelShaderRendererOpenGL::stopProgram() {
    if (Driver->getExtensions().hasShaderObjects())
        shaderCalls(Driver).useProgramObject(0);
}

void CHighLevelShaderRendererOpenGL::setBasicRenderStates(const SVideoMaterial& material,
                                                          const SVideoMaterial& lastMaterial,
                                                          bool resetAll) {
    Driver->setBasicRenderStates(material, lastMaterial, resetAll);
}

// Both shaders of a linked program share one set of uniforms, so the vertex and the pixel setter
// do the same.
bool CHighLevelShaderRendererOpenGL::setVertexShaderConstant(const c8* name, const f32* floats, s32 count) {
    return setUniform(name, floats, count);
}

bool CHighLevelShaderRendererOpenGL::setPixelShaderConstant(const c8* name, const f32* floats, s32 count) {
    return setUniform(name, floats, count);
}

void CHighLevelShaderRendererOpenGL::setVertexShaderConstant(const f32*, s32, s32) {
    core::log(ELL_INFORMATION, "Cannot set constant, please use high level shader call instead.");
}

void CHighLevelShaderRendererOpenGL::setPixelShaderConstant(const f32*, s32, s32) {
    core::log(ELL_INFORMATION, "Cannot set constant, use high level shader call.");
}

IVideoDriver* CHighLevelShaderRendererOpenGL::getVideoDriver() { return Driver; }

// The uniform calls write to the program in use, so startProgram must have run before. True means
// that the name is in the list, not that a value was stored.
bool CHighLevelShaderRendererOpenGL::setUniform(const c8* name, const f32* floats, s32 count) {
    if (!name || !Program)
        return false;
    const SUniformInfo* uniform = nullptr;
    for (const SUniformInfo& candidate : Uniforms) {
        if (candidate.name == name) {
            uniform = &candidate;
            break;
        }
    }
    if (!uniform)
        return false;
    // A negative count or missing data becomes 0 elements: nothing is set, yet the result is true
    // because the uniform exists.
    if (count < 0 || (count > 0 && !floats))
        count = 0;
    const SOpenGLEntryPoints::SShaderObjects& gl = shaderCalls(Driver);
    const GLint location = gl.getUniformLocation(Program, name);
    // The count comes in floats, but OpenGL wants whole vectors or matrices. Ten floats for a
    // GL_FLOAT_VEC4 give 10 / 4 = 2 vectors and the last two floats are dropped; three floats give
    // 0 and set nothing.
    switch (uniform->type) {
    case GL_FLOAT:
        gl.uniform1fv(location, count, floats);
        break;
    case GL_FLOAT_VEC2:
        gl.uniform2fv(location, count / 2, floats);
        break;
    case GL_FLOAT_VEC3:
        gl.uniform3fv(location, count / 3, floats);
        break;
    case GL_FLOAT_VEC4:
        gl.uniform4fv(location, count / 4, floats);
        break;
    // GL_FALSE means no transposing: the floats must already lie column after column.
    case GL_FLOAT_MAT2:
        gl.uniformMatrix2fv(location, count / 4, GL_FALSE, floats);
        break;
    case GL_FLOAT_MAT3:
        gl.uniformMatrix3fv(location, count / 9, GL_FALSE, floats);
        break;
    case GL_FLOAT_MAT4:
        gl.uniformMatrix4fv(location, count / 16, GL_FALSE, floats);
        break;
    default: {
        // Integers, booleans and samplers take the values, not the floats'
        // bit patterns (a sampler set to 1 means texture unit 1).
        std::vector<GLint> values(static_cast<size_t>(count));
        // Rounded to the nearest integer and not cut off, so 0.9999 selects texture unit 1 where a
        // plain cast would give 0.
        for (s32 i = 0; i < count; ++i)
            values[static_cast<size_t>(i)] = static_cast<GLint>(std::lround(floats[i]));
        gl.uniform1iv(location, count, values.data());
        break;
    }
    }
    return true;
}

} // namespace qen
