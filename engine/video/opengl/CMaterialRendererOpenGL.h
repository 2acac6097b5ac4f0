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
    // The layers a renderer binds: layer 0 on unit 0, or layers 0 and 1 on
    // units 0 and 1 (bound unit 1 first unless told otherwise); the other
    // units are left without texture.
    enum class TextureLayers { One, Two, TwoFromUnitZero };

    CMaterialRendererOpenGL(CVideoDriverOpenGL* driver, TextureLayers layers) : Driver(driver), Layers(layers) {}

    // Binds the layers, sends the driver's basic states, then the renderer's
    // own (sendState).
    void onSetMaterial(const SVideoMaterial& material,
                       const SVideoMaterial& lastMaterial,
                       bool resetAllRenderStates,
                       IMaterialRendererServices* services) final;

protected:
    // The renderer's own state. `changed`: the type differs from the last
    // material's, or every state is being sent again.
    virtual void sendState(const SVideoMaterial& material, const SVideoMaterial& lastMaterial, bool changed) = 0;
    // Runs between binding and the basic states.
    virtual void beforeBasicStates() {}
    bool hasMultitexture() const;

    CVideoDriverOpenGL* Driver;

private:
    TextureLayers Layers;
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
