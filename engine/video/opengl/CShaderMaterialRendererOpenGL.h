#pragma once

#include "video/opengl/CShaderRendererBaseOpenGL.h"
#include "video/opengl/OpenGLHeaders.h"

namespace qen {

// A material renderer of ARB assembly programs: a vertex program, a fragment
// program or both. Its callback sets the program constants through the
// driver's services, as program local parameters. Deletes its programs.
class CShaderMaterialRendererOpenGL : public CShaderRendererBaseOpenGL {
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

protected:
    bool hasProgram() const override { return VertexProgram || PixelProgram; }
    void startProgram() override;
    void stopProgram() override;

private:
    // False, with the program's error position and text logged, when the
    // program does not compile.
    bool createProgram(GLenum target, const c8* text, GLuint& program, const c8* kind);

    GLuint VertexProgram = 0;
    GLuint PixelProgram = 0;
};

} // namespace qen
