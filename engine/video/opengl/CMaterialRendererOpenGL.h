#pragma once

#include "video/IMaterialRenderer.h"
#include "video/opengl/OpenGLHeaders.h"

namespace qen {

class CVideoDriverOpenGL;
class IVideoTexture;

// The base of the fixed-function material renderers: each built-in material
// type the OpenGL driver draws has one, which turns the type's meaning into
// texture environment (combiner), blend, alpha-test, texture-generation and
// depth-write state when a material of its type becomes current, and takes
// it back when another type replaces it. They keep no state of their own;
// the driver owns them through its renderer table and outlives them.
class CMaterialRendererOpenGL : public IMaterialRenderer {
public:
    explicit CMaterialRendererOpenGL(CVideoDriverOpenGL* driver) : Driver(driver) {}

protected:
    // Layer 0 bound on unit 0, every other unit without texture.
    void setUpOneTexture(const SVideoMaterial& material);
    // Layers 1 and 0 bound on units 1 and 0, the others without texture.
    void setUpTwoTextures(const SVideoMaterial& material, bool unitZeroFirst = false);
    bool hasMultitexture() const;

    CVideoDriverOpenGL* Driver;
};

// The texture of the material's layer, or null past the used layers.
const IVideoTexture* getLayerTexture(const SVideoMaterial& material, u32 layer);

// A value of GL_TEXTURE_ENV on the active unit.
inline void setTextureEnv(GLenum parameter, GLint value) { glTexEnvi(GL_TEXTURE_ENV, parameter, value); }

// The fixed-function renderer of a built-in material type
// (hasOpenGLMaterialRenderer), one reference for the caller; null for the
// other types.
CMaterialRendererOpenGL* createFixedFunctionMaterialRenderer(s32 materialType, CVideoDriverOpenGL* driver);

} // namespace qen
