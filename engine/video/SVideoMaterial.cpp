/*
 * Implements copying, comparing and flag setting for materials and their texture layers, and
 * builds two ready-made 2D materials. Each layer owns an optional heap-allocated texture matrix,
 * where null stands for identity, while its texture is a plain pointer that is copied without
 * taking a reference. Both copy constructors go through the assignment operators, so a new field
 * has to be added there and to the comparison, or copies lose it and changes to it go unnoticed.
 */
#include "video/SVideoMaterial.h"

namespace qen {

// The assignment reads textureMatrix before writing it, so the member must already be null from
// its default initialiser when this body runs.
SMaterialLayer::SMaterialLayer(const SMaterialLayer& other) { *this = other; }

SMaterialLayer& SMaterialLayer::operator=(const SMaterialLayer& other) {
    if (this == &other)
        return *this;
    texture = other.texture;
    wrapMode = other.wrapMode;
    bilinearFilter = other.bilinearFilter;
    trilinearFilter = other.trilinearFilter;
    anisotropicFilter = other.anisotropicFilter;
    // Copies the matrix by value into this layer's own allocation, so the two layers never share
    // one and each destructor deletes its own.
    if (other.textureMatrix)
        setTextureMatrix(*other.textureMatrix);
    else
        resetTextureMatrix();
    return *this;
}

SMaterialLayer::~SMaterialLayer() { delete textureMatrix; }

// Without a matrix the result refers to a single identity shared by all layers. Otherwise it
// refers to the layer's own matrix, and the reference dangles once that is reset or the layer is
// destroyed.
const core::matrix4& SMaterialLayer::getTextureMatrix() const {
    static const core::matrix4 identity;
    return textureMatrix ? *textureMatrix : identity;
}

// Reuses an existing allocation, so repeated changes, such as an animated matrix, allocate only
// once.
void SMaterialLayer::setTextureMatrix(const core::matrix4& matrix) {
    if (textureMatrix)
        *textureMatrix = matrix;
    else
        textureMatrix = new core::matrix4(matrix);
}

// Clearing the pointer after the delete matters: the destructor deletes it again, and the getter
// takes null as identity.
void SMaterialLayer::resetTextureMatrix() {
    delete textureMatrix;
    textureMatrix = nullptr;
}

SVideoMaterial::SVideoMaterial(const SVideoMaterial& other) { *this = other; }

SVideoMaterial& SVideoMaterial::operator=(const SVideoMaterial& other) {
    if (this == &other)
        return *this;
    materialType = other.materialType;
    ambientColor = other.ambientColor;
    diffuseColor = other.diffuseColor;
    emissiveColor = other.emissiveColor;
    specularColor = other.specularColor;
    shininess = other.shininess;
    materialTypeParam = other.materialTypeParam;
    materialTypeParam2 = other.materialTypeParam2;
    thickness = other.thickness;
    // Only the layers in use at the source are copied. Layers beyond them keep what this material
    // held before, so raising layerCount afterwards can bring an old texture back into use.
    for (u32 i = 0; i < other.getUsedLayerCount(); ++i)
        textureLayers[i] = other.textureLayers[i];
    layerCount = other.layerCount;
    colorMask = other.colorMask;
    colorMaterial = other.colorMaterial;
    wireframe = other.wireframe;
    pointCloud = other.pointCloud;
    gouraudShading = other.gouraudShading;
    lighting = other.lighting;
    zWriteEnable = other.zWriteEnable;
    backfaceCulling = other.backfaceCulling;
    frontfaceCulling = other.frontfaceCulling;
    fogEnable = other.fogEnable;
    normalizeNormals = other.normalizeNormals;
    additiveBlending = other.additiveBlending;
    zBuffer = other.zBuffer;
    antiAliasing = other.antiAliasing;
    return *this;
}

void SVideoMaterial::setFlag(MaterialFlag flag, int value) {
    // Only the low byte counts: 256 becomes 0 and switches a flag off, while -1 becomes 255 and
    // switches it on. ZBuffer and TextureWrap store the byte itself as a mode; the other flags use
    // only whether it is zero.
    const u8 byte = static_cast<u8>(value & 0xFF);
    const bool on = byte != 0;
    const u32 used = getUsedLayerCount();
    switch (flag) {
    case MaterialFlag::Wireframe:
        wireframe = on;
        break;
    case MaterialFlag::PointCloud:
        pointCloud = on;
        break;
    case MaterialFlag::GouraudShading:
        gouraudShading = on;
        break;
    case MaterialFlag::Lighting:
        lighting = on;
        break;
    case MaterialFlag::ZBuffer:
        zBuffer = byte;
        break;
    case MaterialFlag::ZWriteEnable:
        zWriteEnable = on;
        break;
    case MaterialFlag::BackfaceCulling:
        backfaceCulling = on;
        break;
    case MaterialFlag::FrontfaceCulling:
        frontfaceCulling = on;
        break;
    // Bilinear, trilinear and wrap settings reach only the layers in use now, so set layerCount
    // before these flags; a layer added later keeps its own values.
    case MaterialFlag::BilinearFilter:
        for (u32 i = 0; i < used; ++i)
            textureLayers[i].bilinearFilter = on;
        break;
    case MaterialFlag::TrilinearFilter:
        for (u32 i = 0; i < used; ++i)
            textureLayers[i].trilinearFilter = on;
        break;
    case MaterialFlag::AnisotropicFilter:
        // Anisotropy is a property of the texture units, so every layer gets it.
        for (SMaterialLayer& layer : textureLayers)
            layer.anisotropicFilter = on ? MaxAnisotropy : 0;
        break;
    case MaterialFlag::FogEnable:
        fogEnable = on;
        break;
    case MaterialFlag::NormalizeNormals:
        normalizeNormals = on;
        break;
    case MaterialFlag::TextureWrap:
        for (u32 i = 0; i < used; ++i)
            textureLayers[i].wrapMode = byte;
        break;
    // This flag and the two after it choose between two fixed enum values, so a value of 5 for
    // ColorMask gives ECM_ALL. Any other setting has to be assigned to the field directly.
    case MaterialFlag::AntiAliasing:
        antiAliasing = on ? EAA_MULTISAMPLE : EAA_OFF;
        break;
    case MaterialFlag::ColorMask:
        colorMask = on ? ECM_ALL : ECM_NONE;
        break;
    case MaterialFlag::ColorMaterial:
        colorMaterial = on ? ECMM_DIFFUSE : ECMM_NONE;
        break;
    }
}

namespace {

// Matrices are compared by address, and as every layer owns its own, two distinct layers match
// only while neither has one.
bool layersDiffer(const SMaterialLayer& a, const SMaterialLayer& b) {
    return a.texture != b.texture || a.wrapMode != b.wrapMode || a.bilinearFilter != b.bilinearFilter ||
           a.trilinearFilter != b.trilinearFilter || a.anisotropicFilter != b.anisotropicFilter ||
           a.textureMatrix != b.textureMatrix;
}

} // namespace

// Compares the plain fields first and goes through the layers only when all of those agree.
bool SVideoMaterial::operator!=(const SVideoMaterial& b) const {
    if (materialType != b.materialType || ambientColor != b.ambientColor || diffuseColor != b.diffuseColor ||
        emissiveColor != b.emissiveColor || specularColor != b.specularColor || shininess != b.shininess ||
        materialTypeParam != b.materialTypeParam || materialTypeParam2 != b.materialTypeParam2 ||
        thickness != b.thickness)
        return true;
    if (wireframe != b.wireframe || pointCloud != b.pointCloud || gouraudShading != b.gouraudShading ||
        lighting != b.lighting || zBuffer != b.zBuffer || zWriteEnable != b.zWriteEnable ||
        backfaceCulling != b.backfaceCulling || frontfaceCulling != b.frontfaceCulling || fogEnable != b.fogEnable ||
        normalizeNormals != b.normalizeNormals || additiveBlending != b.additiveBlending ||
        antiAliasing != b.antiAliasing || colorMask != b.colorMask || layerCount != b.layerCount ||
        colorMaterial != b.colorMaterial)
        return true;
    // The layer counts are already known to be equal, so this material's count bounds both arrays.
    // Differences in unused layers are ignored, in line with the assignment, which does not copy
    // them.
    for (u32 i = 0; i < getUsedLayerCount(); ++i)
        if (layersDiffer(textureLayers[i], b.textureLayers[i]))
            return true;
    return false;
}

// Starts from the default material and turns off depth, lighting and culling, so sprites appear in
// the order they are drawn, whichever way their corners wind. The caller still has to set the
// texture of layer 0.
SVideoMaterial makeSpriteMaterial() {
    SVideoMaterial material;
    material.materialType = EMT_SPRITE_COLOR_MODULATE;
    material.layerCount = 1;
    material.gouraudShading = false;
    material.lighting = false;
    material.zBuffer = EDC_OFF;
    material.zWriteEnable = false;
    material.backfaceCulling = false;
    material.additiveBlending = false;
    return material;
}

// Blends by vertex alpha and needs no texture. Unlike the sprite material it leaves backface
// culling and additive blending at their defaults, so a change to those defaults shows here but
// not there.
SVideoMaterial makeOutlineMaterial() {
    SVideoMaterial material;
    material.materialType = EMT_TRANS_VERTEX_ALPHA;
    material.layerCount = 1;
    material.textureLayers[0].texture = nullptr;
    material.textureLayers[0].bilinearFilter = true;
    material.lighting = false;
    material.gouraudShading = false;
    material.zBuffer = EDC_OFF;
    material.zWriteEnable = false;
    return material;
}

} // namespace qen
