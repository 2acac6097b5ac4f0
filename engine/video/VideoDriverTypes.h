#pragma once

#include "core/Types.h"
#include "core/math/Color.h"
#include "core/math/Vector3d.h"

namespace qen {

// The matrices a driver keeps: view, world, projection and one per texture
// layer.
enum class TransformState : u32 {
    View = 0,
    World = 1,
    Projection = 2,
    Texture0 = 3,
    Texture1 = 4,
    Texture2 = 5,
    Texture3 = 6,
};

constexpr u32 TransformStateCount = 7;

// Bits of the driver's texture creation flags.
enum TextureCreationFlag : u32 {
    // 32-bit image formats become 16-bit textures.
    ETCF_ALWAYS_16_BIT = 1,
    // 16-bit image formats become A8R8G8B8 textures.
    ETCF_ALWAYS_32_BIT = 2,
    ETCF_CREATE_MIP_MAPS = 4,
    // Texture formats without alpha are chosen.
    ETCF_NO_ALPHA_CHANNEL = 8,
    // A texture releases its software image once uploaded.
    ETCF_DISCARD_IMAGE = 16,
};

// The driver feature switches, by feature id. Ids the engine asks about by
// name are listed; every id below VideoDriverFeatureCount has a switch.
enum VideoDriverFeature : u32 {
    EVDF_MULTITEXTURE = 2,
    EVDF_AUTOMATIC_MIP_MAPS = 5,
    EVDF_STENCIL_BUFFER = 6,
    EVDF_ARB_VERTEX_PROGRAM = 16,
    EVDF_ARB_FRAGMENT_PROGRAM = 17,
    EVDF_GLSL = 18,
    EVDF_NON_SQUARE_TEXTURES = 20,
    EVDF_NON_POWER_OF_TWO_TEXTURES = 21,
    EVDF_FRAME_BUFFER_OBJECT = 22,
    EVDF_VERTEX_BUFFER_OBJECT = 23,
    EVDF_MULTISAMPLING = 24,
};

constexpr u32 VideoDriverFeatureCount = 26;

// Values of getDriverType.
enum VideoDriverType : u32 {
    EVDT_NULL = 0,
    EVDT_OPENGL = 3,
};

// Values of getDrawnPrimitiveCount's mode.
enum DrawnPrimitiveCountMode : u32 {
    EDPC_LAST_FRAME = 0,
    EDPC_PER_SECOND = 1,
    EDPC_TOTAL = 2,
};

// What a light is.
enum LightType : u32 {
    ELT_POINT = 0,
    ELT_SPOT = 1,
    ELT_DIRECTIONAL = 2,
};

// One light as the caller describes it; drivers keep copies.
struct SLight {
    core::colorf ambientColor{0.f, 0.f, 0.f, 1.f};
    core::colorf diffuseColor{1.f, 1.f, 1.f, 1.f};
    core::colorf specularColor{1.f, 1.f, 1.f, 1.f};
    // Constant, linear and quadratic attenuation.
    core::vector3df attenuation{1.f, 0.f, 0.f};
    // Spot lights: the cone's outer angle in degrees and its falloff.
    f32 outerCone = 45.f;
    f32 falloff = 2.f;
    LightType type = ELT_POINT;
    core::vector3df position;
    core::vector3df direction{0.f, 0.f, 1.f};
};

// A user clip plane: the points p with normal . p + distance >= 0 are kept.
struct SClipPlane {
    core::vector3df normal{0.f, 1.f, 0.f};
    f32 distance = 0.f;
};

// The platform's window and context handles, filled by a hardware driver;
// all null for the null driver.
struct SExposedVideoData {
    void* window = nullptr;
    void* view = nullptr;
    void* context = nullptr;
    void* pixelFormat = nullptr;
};

} // namespace qen
