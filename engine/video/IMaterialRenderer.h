#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "video/Vertex.h"

namespace qen {

class IVideoDriver;
struct SVideoMaterial;

// What a driver offers the material renderers it calls: the basic render
// states and the shader constants.
class IMaterialRendererServices {
public:
    virtual ~IMaterialRendererServices() = default;

    virtual void setBasicRenderStates(const SVideoMaterial& material,
                                      const SVideoMaterial& lastMaterial,
                                      bool resetAllRenderStates) = 0;
    virtual bool setVertexShaderConstant(const c8* name, const f32* floats, s32 count) = 0;
    virtual void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) = 0;
    virtual bool setPixelShaderConstant(const c8* name, const f32* floats, s32 count) = 0;
    virtual void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) = 0;
    virtual IVideoDriver* getVideoDriver() = 0;
};

// Turns one material type into render state. The driver keeps one per type
// in its renderer table (one reference each): it calls onUnsetMaterial of the
// old type's renderer when the type changes, onSetMaterial of the new one
// when the material changes and onRender before each draw. This base does
// nothing and draws: it is the null driver's placeholder for every type.
class IMaterialRenderer : public virtual CRefCounted {
public:
    virtual void onSetMaterial(const SVideoMaterial& material,
                               const SVideoMaterial& lastMaterial,
                               bool resetAllRenderStates,
                               IMaterialRendererServices* services) {
        (void)material;
        (void)lastMaterial;
        (void)resetAllRenderStates;
        (void)services;
    }
    virtual void onUnsetMaterial() {}
    // False when the draw must not happen.
    virtual bool onRender(IMaterialRendererServices* services, VertexType vertexType) {
        (void)services;
        (void)vertexType;
        return true;
    }
    virtual bool isTransparent() const { return false; }
};

} // namespace qen
