#include "video/opengl/CShaderMaterialRendererOpenGL.h"

#include "core/Log.h"
#include "video/IShaderServices.h"
#include "video/opengl/CMaterialRendererOpenGL.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <cstring>

namespace qen {

namespace {

// glGetError reports one error per call; a context that keeps reporting one
// (a lost context) must not hold the driver in a loop.
constexpr u32 MaxPendingErrors = 64;

void clearPendingErrors() {
    for (u32 i = 0; i < MaxPendingErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace

void bindShaderMaterialTextures(CVideoDriverOpenGL* driver, const SVideoMaterial& material) {
    for (u32 unit = 0; unit < CVideoDriverOpenGL::MaxTextureUnits; ++unit)
        driver->bindTextureUnit(unit, getLayerTexture(material, unit));
}

CShaderMaterialRendererOpenGL::CShaderMaterialRendererOpenGL(CVideoDriverOpenGL* driver,
                                                             const c8* vertexProgram,
                                                             const c8* pixelProgram,
                                                             IShaderConstantSetCallback* callback,
                                                             IMaterialRenderer* baseRenderer,
                                                             s32 userData)
    : Driver(driver), Callback(callback), BaseRenderer(baseRenderer), UserData(userData) {
    if (Callback)
        Callback->grab();
    if (BaseRenderer)
        BaseRenderer->grab();
    if (createProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram, VertexProgram, "Vertex") &&
        createProgram(GL_FRAGMENT_PROGRAM_ARB, pixelProgram, PixelProgram, "Pixel"))
        MaterialType = Driver->addMaterialRenderer(Driver->nextShaderMaterialType(), this, nullptr);
}

CShaderMaterialRendererOpenGL::~CShaderMaterialRendererOpenGL() {
    if (Callback)
        Callback->releaseRef();
    const SOpenGLEntryPoints::SAssemblyPrograms& calls = Driver->getExtensions().calls().assemblyPrograms;
    if (VertexProgram)
        calls.deletePrograms(1, &VertexProgram);
    if (PixelProgram)
        calls.deletePrograms(1, &PixelProgram);
    if (BaseRenderer)
        BaseRenderer->releaseRef();
}

bool CShaderMaterialRendererOpenGL::createProgram(GLenum target, const c8* text, GLuint& program, const c8* kind) {
    if (!text)
        return true;
    const SOpenGLEntryPoints::SAssemblyPrograms& calls = Driver->getExtensions().calls().assemblyPrograms;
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
    core::log(ELL_INFORMATION, "%s", message.c_str());
    return false;
}

void CShaderMaterialRendererOpenGL::onSetMaterial(const SVideoMaterial& material,
                                                  const SVideoMaterial& lastMaterial,
                                                  bool resetAll,
                                                  IMaterialRendererServices* services) {
    const SOpenGLEntryPoints::SAssemblyPrograms& calls = Driver->getExtensions().calls().assemblyPrograms;
    if (resetAll || material.materialType != lastMaterial.materialType) {
        if (VertexProgram) {
            calls.bindProgram(GL_VERTEX_PROGRAM_ARB, VertexProgram);
            glEnable(GL_VERTEX_PROGRAM_ARB);
        }
        if (PixelProgram) {
            calls.bindProgram(GL_FRAGMENT_PROGRAM_ARB, PixelProgram);
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
        }
        if (BaseRenderer)
            BaseRenderer->onSetMaterial(material, material, true, services);
    }
    if (Callback)
        Callback->onSetMaterial(material);
    bindShaderMaterialTextures(Driver, material);
    Driver->setBasicRenderStates(material, lastMaterial, resetAll);
}

void CShaderMaterialRendererOpenGL::onUnsetMaterial() {
    if (VertexProgram)
        glDisable(GL_VERTEX_PROGRAM_ARB);
    if (PixelProgram)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (BaseRenderer)
        BaseRenderer->onUnsetMaterial();
}

bool CShaderMaterialRendererOpenGL::onRender(IMaterialRendererServices* services, VertexType) {
    if (Callback && (VertexProgram || PixelProgram))
        Callback->onSetConstants(services, UserData);
    return true;
}

bool CShaderMaterialRendererOpenGL::isTransparent() const {
    return BaseRenderer ? BaseRenderer->isTransparent() : false;
}

} // namespace qen
