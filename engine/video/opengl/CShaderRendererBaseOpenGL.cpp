/*
 * Lays a shader program over the state of an optional base renderer. Setting a material starts the
 * program and the base state on a change of type, then binds the textures and sends the basic
 * states; onRender feeds the constants, and unsetting stops the program before the base. A derived
 * class registers itself once its programs are ready.
 */
#include "video/opengl/CShaderRendererBaseOpenGL.h"

#include "video/IShaderServices.h"
#include "video/SVideoMaterial.h"
#include "video/opengl/CMaterialRendererOpenGL.h"
#include "video/opengl/CVideoDriverOpenGL.h"

namespace qen {

CShaderRendererBaseOpenGL::CShaderRendererBaseOpenGL(CVideoDriverOpenGL* driver,
                                                     IShaderConstantSetCallback* callback,
                                                     IMaterialRenderer* baseRenderer,
                                                     s32 userData)
    : Driver(driver), Callback(callback), BaseRenderer(baseRenderer), UserData(userData) {
    if (Callback)
        Callback->grab();
    if (BaseRenderer)
        BaseRenderer->grab();
}

CShaderRendererBaseOpenGL::~CShaderRendererBaseOpenGL() {
    if (Callback)
        Callback->releaseRef();
    if (BaseRenderer)
        BaseRenderer->releaseRef();
}

void CShaderRendererBaseOpenGL::registerWithDriver() {
    // Until this runs MaterialType stays -1, which is how a failed compilation shows in
    // getMaterialType.
    MaterialType = Driver->addMaterialRenderer(Driver->nextShaderMaterialType(), this, nullptr);
}

void CShaderRendererBaseOpenGL::onSetMaterial(const SVideoMaterial& material,
                                              const SVideoMaterial& lastMaterial,
                                              bool resetAll,
                                              IMaterialRendererServices* services) {
    if (resetAll || material.materialType != lastMaterial.materialType) {
        startProgram();
        // The material is passed as the last one too, so the base sees no change of type and the
        // true is what makes it send its full state. This has to come before the binding loop: a
        // fixed-function base leaves the units past its own layers without texture.
        if (BaseRenderer)
            BaseRenderer->onSetMaterial(material, material, true, getServices(services));
    }
    if (Callback)
        Callback->onSetMaterial(material);
    // Shader materials sample every unit they have.
    for (u32 unit = 0; unit < CVideoDriverOpenGL::MaxTextureUnits; ++unit)
        Driver->bindTextureUnit(unit, getLayerTexture(material, unit));
    Driver->setBasicRenderStates(material, lastMaterial, resetAll);
}

void CShaderRendererBaseOpenGL::onUnsetMaterial() {
    stopProgram();
    if (BaseRenderer)
        BaseRenderer->onUnsetMaterial();
}

bool CShaderRendererBaseOpenGL::onRender(IMaterialRendererServices* services, VertexType) {
    // The constants belong to the program, so without one the callback is not asked for them.
    if (Callback && hasProgram())
        Callback->onSetConstants(getServices(services), UserData);
    return true;
}

bool CShaderRendererBaseOpenGL::isTransparent() const { return BaseRenderer ? BaseRenderer->isTransparent() : false; }

} // namespace qen
