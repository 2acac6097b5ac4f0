/*
 * Compiles up to two ARB assembly programs in the constructor and switches them on and off as the
 * base class asks. Each text goes through createProgram, and the renderer joins the driver's table
 * when neither fails. From then on a change of material type leads to startProgram or stopProgram.
 * A program name of 0 means there is no program of that kind, and the methods pass over it.
 */
#include "video/opengl/CShaderMaterialRendererOpenGL.h"

#include "core/Log.h"
#include "core/containers/String.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <cstring>

namespace qen {

namespace {

// glGetError reports one error per call; a context that keeps reporting one
// (a lost context) must not hold the driver in a loop.
constexpr u32 MaxPendingErrors = 64;

// Empties the error flags left by earlier calls, so that the glGetError after programString in
// createProgram speaks of that call alone.
void clearPendingErrors() {
    for (u32 i = 0; i < MaxPendingErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
}

const SOpenGLEntryPoints::SAssemblyPrograms& programCalls(const CVideoDriverOpenGL* driver) {
    return driver->getExtensions().calls().assemblyPrograms;
}

} // namespace

CShaderMaterialRendererOpenGL::CShaderMaterialRendererOpenGL(CVideoDriverOpenGL* driver,
                                                             const c8* vertexProgram,
                                                             const c8* pixelProgram,
                                                             IShaderConstantSetCallback* callback,
                                                             IMaterialRenderer* baseRenderer,
                                                             s32 userData)
    : CShaderRendererBaseOpenGL(driver, callback, baseRenderer, userData) {
    // The && stops at the first failure, so a bad vertex program leaves the pixel program
    // uncompiled. Two null texts pass as well: the renderer is then registered without a program.
    if (createProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram, VertexProgram, "Vertex") &&
        createProgram(GL_FRAGMENT_PROGRAM_ARB, pixelProgram, PixelProgram, "Pixel"))
        registerWithDriver();
}

CShaderMaterialRendererOpenGL::~CShaderMaterialRendererOpenGL() {
    // The name can be set even after a failed compilation, because createProgram generates it
    // before it sends the text.
    if (VertexProgram)
        programCalls(Driver).deletePrograms(1, &VertexProgram);
    if (PixelProgram)
        programCalls(Driver).deletePrograms(1, &PixelProgram);
}

bool CShaderMaterialRendererOpenGL::createProgram(GLenum target, const c8* text, GLuint& program, const c8* kind) {
    if (!text)
        return true;
    const SOpenGLEntryPoints::SAssemblyPrograms& calls = programCalls(Driver);
    calls.genPrograms(1, &program);
    calls.bindProgram(target, program);
    clearPendingErrors();
    calls.programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(text)), text);
    if (glGetError() == GL_NO_ERROR)
        return true;
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    // The error text can be long: formatted into a string of its own size.
    core::stringc message(kind);
    message += " shader compilation failed at position ";
    message += core::stringc(position);
    message += ":\n";
    message += error ? reinterpret_cast<const c8*>(error) : "";
    // Passed through %s because the text may itself hold percent signs.
    core::log(ELL_INFORMATION, "%s", message.c_str());
    return false;
}

// Binds on each start, since another renderer may have bound its own program to the same target
// meanwhile.
void CShaderMaterialRendererOpenGL::startProgram() {
    if (VertexProgram) {
        programCalls(Driver).bindProgram(GL_VERTEX_PROGRAM_ARB, VertexProgram);
        glEnable(GL_VERTEX_PROGRAM_ARB);
    }
    if (PixelProgram) {
        programCalls(Driver).bindProgram(GL_FRAGMENT_PROGRAM_ARB, PixelProgram);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

void CShaderMaterialRendererOpenGL::stopProgram() {
    if (VertexProgram)
        glDisable(GL_VERTEX_PROGRAM_ARB);
    if (PixelProgram)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

} // namespace qen
