#pragma once

#include "video/IMaterialRenderer.h"

namespace qen {

class CVideoDriverOpenGL;
class IShaderConstantSetCallback;

// What the two shader material renderers share: a program over the
// fixed-function state of an optional base renderer, an application
// callback that sets the program's constants before each draw, and the
// material type the renderer was registered as. Holds the callback and the
// base renderer (one reference each); the driver's renderer table owns the
// renderer once it is registered. The derived renderers say how their
// program is switched on and off.
class CShaderRendererBaseOpenGL : public IMaterialRenderer {
public:
    ~CShaderRendererBaseOpenGL() override;

    CShaderRendererBaseOpenGL(const CShaderRendererBaseOpenGL&) = delete;
    CShaderRendererBaseOpenGL& operator=(const CShaderRendererBaseOpenGL&) = delete;

    // On a change of type the program goes on and the base renderer sends
    // its state; always the callback hears of the material, units 0 to 3
    // get the material's layers and the basic states are sent.
    void onSetMaterial(const SVideoMaterial& material,
                       const SVideoMaterial& lastMaterial,
                       bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void onUnsetMaterial() override;
    // The callback sets the constants, when there is a program.
    bool onRender(IMaterialRendererServices* services, VertexType vertexType) override;
    // The base renderer's answer; false without one.
    bool isTransparent() const override;

    // The material type it was registered as, -1 when it was not.
    s32 getMaterialType() const { return MaterialType; }

protected:
    CShaderRendererBaseOpenGL(CVideoDriverOpenGL* driver,
                              IShaderConstantSetCallback* callback,
                              IMaterialRenderer* baseRenderer,
                              s32 userData);

    virtual bool hasProgram() const = 0;
    virtual void startProgram() = 0;
    virtual void stopProgram() = 0;
    // The services the base renderer and the callback get: the driver's
    // unless the renderer has its own.
    virtual IMaterialRendererServices* getServices(IMaterialRendererServices* driverServices) { return driverServices; }
    // Takes the next shader material type of the driver.
    void registerWithDriver();

    CVideoDriverOpenGL* Driver;

private:
    IShaderConstantSetCallback* Callback;
    IMaterialRenderer* BaseRenderer;
    s32 UserData;
    s32 MaterialType = -1;
};

} // namespace qen
