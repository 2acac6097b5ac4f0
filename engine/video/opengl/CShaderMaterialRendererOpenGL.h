#pragma once

#include "core/containers/String.h"
#include "video/IMaterialRenderer.h"
#include "video/opengl/OpenGLHeaders.h"

namespace qen {

class CVideoDriverOpenGL;
class IShaderConstantSetCallback;

// A material renderer of ARB assembly programs: a vertex program, a fragment
// program or both, over the fixed-function state of an optional base
// renderer. The application's callback sets the program constants (through
// the driver's services, as program local parameters) before each draw.
// Holds the callback and the base renderer (one reference each) and deletes
// its programs; the driver's renderer table owns it once it is registered.
class CShaderMaterialRendererOpenGL : public IMaterialRenderer {
public:
    // Compiles the programs (a null text: no program of that kind). When
    // both compile the renderer registers itself with the driver as the next
    // shader material type (getMaterialType); otherwise the errors are
    // logged and it stays unregistered.
    CShaderMaterialRendererOpenGL(CVideoDriverOpenGL* driver,
                                  const c8* vertexProgram,
                                  const c8* pixelProgram,
                                  IShaderConstantSetCallback* callback,
                                  IMaterialRenderer* baseRenderer,
                                  s32 userData);
    ~CShaderMaterialRendererOpenGL() override;

    CShaderMaterialRendererOpenGL(const CShaderMaterialRendererOpenGL&) = delete;
    CShaderMaterialRendererOpenGL& operator=(const CShaderMaterialRendererOpenGL&) = delete;

    void onSetMaterial(const SVideoMaterial& material,
                       const SVideoMaterial& lastMaterial,
                       bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void onUnsetMaterial() override;
    bool onRender(IMaterialRendererServices* services, VertexType vertexType) override;
    bool isTransparent() const override;

    // The material type it was registered as, -1 when it was not.
    s32 getMaterialType() const { return MaterialType; }

private:
    // False, with the program's error position and text logged, when the
    // program does not compile.
    bool createProgram(GLenum target, const c8* text, GLuint& program, const c8* kind);

    CVideoDriverOpenGL* Driver;
    IShaderConstantSetCallback* Callback;
    IMaterialRenderer* BaseRenderer;
    GLuint VertexProgram = 0;
    GLuint PixelProgram = 0;
    s32 UserData;
    s32 MaterialType = -1;
};

// Binds the textures of the material's first layers on units 0 to 3 (none
// past the used layers): shader materials sample every unit they have.
void bindShaderMaterialTextures(CVideoDriverOpenGL* driver, const SVideoMaterial& material);

} // namespace qen
