#pragma once

#include "core/Types.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "video/MaterialType.h"

namespace qen {

class IVideoTexture;

// How a texture layer repeats outside 0..1.
enum TextureWrapMode : u8 {
    ETW_REPEAT = 0,
    ETW_CLAMP = 1,
    ETW_CLAMP_TO_EDGE = 2,
    ETW_CLAMP_TO_BORDER = 3,
    ETW_MIRRORED_REPEAT = 4,
};

// Bits of SVideoMaterial::colorMask: the colour channels that are written.
enum ColorMaskBit : u8 {
    ECM_NONE = 0,
    ECM_ALPHA = 1,
    ECM_RED = 2,
    ECM_GREEN = 4,
    ECM_BLUE = 8,
    ECM_ALL = 15,
};

// Values of SVideoMaterial::colorMaterial: the material colour that follows
// the vertex colour.
enum ColorMaterialMode : u8 {
    ECMM_NONE = 0,
    ECMM_DIFFUSE = 1,
    ECMM_AMBIENT = 2,
    ECMM_EMISSIVE = 3,
    ECMM_SPECULAR = 4,
    ECMM_DIFFUSE_AND_AMBIENT = 5,
};

// Values of SVideoMaterial::zBuffer: the depth compare function.
enum DepthCompareFunction : u8 {
    EDC_OFF = 0,
    EDC_LESS_EQUAL = 1,
    EDC_EQUAL = 2,
    EDC_LESS = 3,
    EDC_NOT_EQUAL = 4,
    EDC_GREATER_EQUAL = 5,
    EDC_GREATER = 6,
    EDC_ALWAYS = 7,
};

// Bits of SVideoMaterial::antiAliasing. Either multisampling bit switches
// multisampling on when the frame buffer has more than one sample.
enum AntiAliasingBit : u8 {
    EAA_OFF = 0,
    EAA_MULTISAMPLE = 1,
    EAA_MULTISAMPLE_QUALITY = 2,
    EAA_LINE_SMOOTH = 4,
    EAA_POINT_SMOOTH = 8,
    EAA_ALPHA_TO_COVERAGE = 16,
};

// The switches SVideoMaterial::setFlag changes. Other values change nothing.
enum class MaterialFlag : u32 {
    Wireframe = 1,
    PointCloud = 2,
    GouraudShading = 4,
    Lighting = 8,
    ZBuffer = 16,
    ZWriteEnable = 32,
    BackfaceCulling = 64,
    FrontfaceCulling = 128,
    BilinearFilter = 256,
    TrilinearFilter = 512,
    AnisotropicFilter = 1024,
    FogEnable = 2048,
    NormalizeNormals = 4096,
    TextureWrap = 8192,
    AntiAliasing = 0x4000,
    ColorMask = 0x8000,
    ColorMaterial = 0x10000,
};

// One texture layer of a material: the texture (not owned), an optional
// texture matrix (owned; null stands for the identity, so the common case
// costs no allocation) and how the texture is sampled.
struct SMaterialLayer {
    SMaterialLayer() = default;
    SMaterialLayer(const SMaterialLayer& other);
    SMaterialLayer& operator=(const SMaterialLayer& other);
    ~SMaterialLayer();

    // The layer's matrix, the identity when it has none.
    const core::matrix4& getTextureMatrix() const;
    // Gives the layer its own matrix (allocated on first use).
    void setTextureMatrix(const core::matrix4& matrix);
    // Back to the identity; frees the matrix.
    void resetTextureMatrix();

    IVideoTexture* texture = nullptr;
    core::matrix4* textureMatrix = nullptr;
    u8 wrapMode = ETW_REPEAT;
    bool bilinearFilter = true;
    bool trilinearFilter = false;
    // 0 off, otherwise the largest anisotropy (the hardware caps it).
    u8 anisotropicFilter = 0;
};

// How something is drawn: the material type selecting the driver's renderer,
// the colours, the texture layers and the fixed-function switches. A value
// record: drawable nodes keep one, the driver's setMaterial takes one and the
// quad batch compares them to decide when to flush, so comparing is cheap
// (fields in order, layers by identity).
struct SVideoMaterial {
    static constexpr u32 MaxTextureLayers = 4;
    // The value anisotropic filtering is set to by setFlag: as much as the
    // hardware allows.
    static constexpr u8 MaxAnisotropy = 0xFF;

    SVideoMaterial() = default;
    SVideoMaterial(const SVideoMaterial& other);
    // Copies the first other.layerCount layers; later layers keep their
    // contents (see the comparison, which ignores them).
    SVideoMaterial& operator=(const SVideoMaterial& other);

    // The value is taken as its low byte; the byte-valued switches (zBuffer,
    // wrapMode) take it as their value, the others as on or off.
    void setFlag(MaterialFlag flag, int value);

    // True as soon as one field or one of the first layerCount layers
    // differs. Textures and texture matrices are compared as pointers.
    bool operator!=(const SVideoMaterial& other) const;
    bool operator==(const SVideoMaterial& other) const { return !(*this != other); }

    // The number of layers that setFlag, copying and comparing touch: layerCount
    // kept within the four layers a material has.
    u32 getUsedLayerCount() const { return layerCount < MaxTextureLayers ? layerCount : MaxTextureLayers; }

    s32 materialType = EMT_SOLID;
    core::color ambientColor{0xFFFFFFFFu};
    core::color diffuseColor{0xFFFFFFFFu};
    core::color emissiveColor{0x00000000u};
    core::color specularColor{0xFFFFFFFFu};
    // A specular highlight is drawn only when this is not 0.
    f32 shininess = 0.0f;
    f32 materialTypeParam = 0.0f;
    f32 materialTypeParam2 = 0.0f;
    // Point size and line width.
    f32 thickness = 1.0f;
    SMaterialLayer textureLayers[MaxTextureLayers];
    u32 layerCount = MaxTextureLayers;
    u8 colorMask = ECM_ALL;
    u8 colorMaterial = ECMM_DIFFUSE;
    bool wireframe = false;
    // Wireframe wins when both are set.
    bool pointCloud = false;
    bool gouraudShading = true;
    bool lighting = true;
    bool zWriteEnable = true;
    bool backfaceCulling = true;
    bool frontfaceCulling = false;
    bool fogEnable = false;
    bool normalizeNormals = false;
    // Sprite material types blend with (source alpha, one) instead of
    // (source alpha, one minus source alpha).
    bool additiveBlending = false;
    u8 zBuffer = EDC_LESS_EQUAL;
    u8 antiAliasing = EAA_MULTISAMPLE | EAA_LINE_SMOOTH;
};

// The material 2D nodes draw their images with: sprite_color_modulate over
// one texture layer, no Gouraud shading, lighting, depth test, depth writes
// or back-face culling, no additive blending; the rest as a new material.
SVideoMaterial makeSpriteMaterial();

// The material 2D outlines are drawn with: trans_vertex_alpha over one
// texture layer without a texture, no lighting, Gouraud shading, depth test
// or depth writes; the rest as a new material.
SVideoMaterial makeOutlineMaterial();

} // namespace qen
