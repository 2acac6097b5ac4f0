#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "video/opengl/CShaderRendererBaseOpenGL.h"
#include "video/opengl/OpenGLHeaders.h"

namespace qen {

// A material renderer of one GLSL program (a vertex shader, a fragment shader
// or both). It is also the services its callback and base renderer get:
// named constants set the program's uniforms, converted to the uniform's
// type. Deletes its program.
class CHighLevelShaderRendererOpenGL : public CShaderRendererBaseOpenGL, public IMaterialRendererServices {
public:
    // One active uniform as OpenGL reports it.
    struct SUniformInfo {
        core::stringc name;
        GLenum type = 0;
    };

    // Compiles and links the shaders (a null text: no shader of that kind)
    // when the driver offers GLSL; registers itself with the driver as the
    // next shader material type when they link (getMaterialType). Compile and
    // link errors are logged with the shader's own log.
    CHighLevelShaderRendererOpenGL(CVideoDriverOpenGL* driver,
                                   const c8* vertexProgram,
                                   const c8* pixelProgram,
                                   IShaderConstantSetCallback* callback,
                                   IMaterialRenderer* baseRenderer,
                                   s32 userData);
    ~CHighLevelShaderRendererOpenGL() override;

    void setBasicRenderStates(const SVideoMaterial& material,
                              const SVideoMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    // Sets the uniform of that name from `count` floats: vectors and
    // matrices take as many whole ones as the floats fill, integer, boolean
    // and sampler uniforms take the floats' values as integers. False when
    // the program has no such uniform.
    bool setVertexShaderConstant(const c8* name, const f32* floats, s32 count) override;
    bool setPixelShaderConstant(const c8* name, const f32* floats, s32 count) override;
    // Registers belong to ARB programs: these log an error and set nothing.
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
    IVideoDriver* getVideoDriver() override;

    const core::array<SUniformInfo>& getUniforms() const { return Uniforms; }

protected:
    bool hasProgram() const override { return Program != 0; }
    void startProgram() override;
    void stopProgram() override;
    IMaterialRendererServices* getServices(IMaterialRendererServices*) override { return this; }

private:
    bool createShader(GLenum type, const c8* text);
    bool linkProgram();
    void logInfoLog(GLhandleARB object) const;
    bool setUniform(const c8* name, const f32* floats, s32 count);

    GLhandleARB Program = 0;
    core::array<SUniformInfo> Uniforms;
};

} // namespace qen
