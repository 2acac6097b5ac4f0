#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"

namespace qen {

class IMaterialRendererServices;
class IReadFile;
struct SVideoMaterial;

// Supplied by the application with a shader material: told when a material
// of the shader's type is set, and asked for the shader constants before
// each draw. Reference counted; the renderer holds one reference.
class IShaderConstantSetCallback : public virtual CRefCounted {
public:
    virtual void onSetMaterial(const SVideoMaterial& material) { (void)material; }
    virtual void onSetConstants(IMaterialRendererServices* services, s32 userData) = 0;
};

// Where shader materials are made: from program texts, open files or paths.
// Each returns the new material type, or -1 when none could be made. Part of
// every video driver, which offers it through getShaderServices when it can
// make shader materials; not reference counted itself.
class IShaderServices {
public:
    virtual ~IShaderServices() = default;

    virtual s32 addHighLevelShaderMaterial(const c8* vertexProgram,
                                           const c8* vertexEntryName,
                                           u32 vertexTarget,
                                           const c8* pixelProgram,
                                           const c8* pixelEntryName,
                                           u32 pixelTarget,
                                           IShaderConstantSetCallback* callback,
                                           s32 baseMaterial,
                                           s32 userData) = 0;
    virtual s32 addHighLevelShaderMaterialFromPaths(const c8* vertexPath,
                                                    const c8* vertexEntryName,
                                                    u32 vertexTarget,
                                                    const c8* pixelPath,
                                                    const c8* pixelEntryName,
                                                    u32 pixelTarget,
                                                    IShaderConstantSetCallback* callback,
                                                    s32 baseMaterial,
                                                    s32 userData) = 0;
    virtual s32 addHighLevelShaderMaterialFromFiles(IReadFile* vertexProgram,
                                                    const c8* vertexEntryName,
                                                    u32 vertexTarget,
                                                    IReadFile* pixelProgram,
                                                    const c8* pixelEntryName,
                                                    u32 pixelTarget,
                                                    IShaderConstantSetCallback* callback,
                                                    s32 baseMaterial,
                                                    s32 userData) = 0;
    virtual s32 addShaderMaterial(const c8* vertexProgram,
                                  const c8* pixelProgram,
                                  IShaderConstantSetCallback* callback,
                                  s32 baseMaterial,
                                  s32 userData) = 0;
    virtual s32 addShaderMaterialFromFiles(IReadFile* vertexProgram,
                                           IReadFile* pixelProgram,
                                           IShaderConstantSetCallback* callback,
                                           s32 baseMaterial,
                                           s32 userData) = 0;
    virtual s32 addShaderMaterialFromPaths(const c8* vertexPath,
                                           const c8* pixelPath,
                                           IShaderConstantSetCallback* callback,
                                           s32 baseMaterial,
                                           s32 userData) = 0;
};

} // namespace qen
