#pragma once

#include "core/containers/Array.h"
#include "core/refptr.h"
#include "game/nodes/GQuadMapping.h"
#include "scene/BaseNode.h"
#include "video/SVideoMaterial.h"
#include "video/Vertex.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

class AtlasTextureResource;
class IVideoTexture;

// One atlas frame drawn onto a free quadrilateral, given by four corner
// points in node units: the frame is cut into a regular grid of vertices,
// each carried onto the quadrilateral by a projective or a bilinear map
// solved from the corners. Scenes animate the corners through the property
// table to bend, skew, fold or turn an image.
//
// The grid is one indexed triangle strip in the node's own units, drawn
// directly with the node's absolute transform after a flush of the quad
// batch. Vertices, indices and the map persist; only what a change marked
// dirty is rebuilt at the next draw (a 15 x 15 grid is 225 vertices and 434
// indices). Holds one reference of its frame.
class GDistortionSpriteNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GDistortionSpriteNode,
                         BaseNode,
                         2044,
                         L"GDistortionSpriteNode",
                         QEN_PROPERTY("FlipX", setFlipX, getFlipX),
                         QEN_PROPERTY("FlipY", setFlipY, getFlipY),
                         QEN_PROPERTY("AdditiveBlending", setAdditiveBlending, getAdditiveBlending),
                         QEN_PROPERTY("AtlasTexture", setAtlasTexture, getAtlasTexture),
                         QEN_PROPERTY("GridSize", setGridSize, getGridSize),
                         QEN_PROPERTY("UpperLeftPoint", setUpperLeftPoint, getUpperLeftPoint),
                         QEN_PROPERTY("UpperRightPoint", setUpperRightPoint, getUpperRightPoint),
                         QEN_PROPERTY("LowerLeftPoint", setLowerLeftPoint, getLowerLeftPoint),
                         QEN_PROPERTY("LowerRightPoint", setLowerRightPoint, getLowerRightPoint),
                         QEN_PROPERTY("Perspective", setPerspective, getPerspective),
                         QEN_PROPERTY("RenderBackSide", setRenderBackSide, getRenderBackSide),
                         QEN_PROPERTY_FIELD("ShowGrid", ShowGrid),
                         QEN_PROPERTY("Reset", resetCorners, getReset))
    QEN_NODE_CLONE(GDistortionSpriteNode)

public:
    // Vertex columns and rows of the grid, each kept within these.
    static constexpr f32 kMinGridSide = 3.f;
    static constexpr f32 kMaxGridSide = 15.f;
    static constexpr f32 kDefaultGridSide = 5.f;
    // The quadrilateral of a node without a drawable frame after a reset.
    static constexpr f32 kDefaultSide = 100.f;
    // Tint alpha below which the node is never hit.
    static constexpr u32 kHitAlphaThreshold = 3;

    explicit GDistortionSpriteNode(const SContentKey& key = SContentKey(),
                                   BaseNode* parent = nullptr,
                                   SceneManager* manager = nullptr);

    // --- BaseNode operations ----------------------------------------------

    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    // Inside the straight quadrilateral of the corners (even-odd rule); the
    // frame's pixels play no part.
    bool isHitAt(const core::vector2df& point) const override;
    void updateAbsoluteColor() override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    void copyValuesFrom(const BaseNode* source) override;

    // --- The frame and its grid ---------------------------------------------

    // Holds the frame; a new frame's texture goes into the material and the
    // grid is placed again. Null only drops the old frame.
    void setAtlasTexture(AtlasTextureResource* frame);
    AtlasTextureResource* getAtlasTexture() const { return Frame.get(); }

    // Rounded to whole numbers and kept within kMinGridSide..kMaxGridSide.
    void setGridSize(const core::vector2df& size);
    const core::vector2df& getGridSize() const { return GridSize; }

    // With `reset`, the corners become the frame's full rectangle (and the
    // Bounds its size), or a kDefaultSide square without a drawable frame.
    void resetCorners(bool reset);

    void setUpperLeftPoint(const core::vector2df& point);
    const core::vector2df& getUpperLeftPoint() const { return Corners[ECC_UPPER_LEFT]; }
    void setUpperRightPoint(const core::vector2df& point);
    const core::vector2df& getUpperRightPoint() const { return Corners[ECC_UPPER_RIGHT]; }
    void setLowerRightPoint(const core::vector2df& point);
    const core::vector2df& getLowerRightPoint() const { return Corners[ECC_LOWER_RIGHT]; }
    void setLowerLeftPoint(const core::vector2df& point);
    const core::vector2df& getLowerLeftPoint() const { return Corners[ECC_LOWER_LEFT]; }

    void setFlipX(bool flip);
    bool getFlipX() const { return FlipX; }
    void setFlipY(bool flip);
    bool getFlipY() const { return FlipY; }
    // Projective instead of bilinear mapping.
    void setPerspective(bool perspective);
    bool getPerspective() const { return Perspective; }
    // Without it, a quadrilateral turned face down is culled.
    void setRenderBackSide(bool render);
    bool getRenderBackSide() const { return RenderBackSide; }
    void setAdditiveBlending(bool additive) { Material.additiveBlending = additive; }
    bool getAdditiveBlending() const { return Material.additiveBlending; }
    bool getShowGrid() const { return ShowGrid; }

    // The grid as last built: row-major vertices in node units and the
    // strip's indices.
    const core::array<SVertex2D>& getVertices() const { return Vertices; }
    const core::array<u16>& getIndices() const { return Indices; }
    const SVideoMaterial& getMaterial() const { return Material; }
    const GQuadMapping& getMapping() const { return Mapping; }

    // Brings the grid up to date with what was changed, as a draw does.
    void rebuildDirty();

private:
    // Corners by their place in the quadrilateral, in drawing order.
    enum ECorner : u32 {
        ECC_UPPER_LEFT = 0,
        ECC_UPPER_RIGHT = 1,
        ECC_LOWER_RIGHT = 2,
        ECC_LOWER_LEFT = 3,
    };

    bool getReset() const { return false; }
    void setCorner(ECorner corner, const core::vector2df& point);
    void markAllDirty();
    // The frame's driver texture, or null without one.
    IVideoTexture* getDriverTexture() const;
    u32 getColumns() const { return static_cast<u32>(GridSize.x); }
    u32 getRows() const { return static_cast<u32>(GridSize.y); }
    bool hasFullGrid() const;

    void buildMesh();
    void updateTexCoords();
    void updatePositions();

    core::refptr<AtlasTextureResource> Frame;
    core::vector2df GridSize{kDefaultGridSide, kDefaultGridSide};
    core::vector2df Corners[GQuadMapping::kCorners];
    SVideoMaterial Material;
    core::array<SVertex2D> Vertices;
    core::array<u16> Indices;
    GQuadMapping Mapping;
    bool MeshDirty = true;
    bool PositionsDirty = true;
    bool TexCoordsDirty = true;
    bool ShowGrid = false;
    bool Perspective = false;
    bool RenderBackSide = false;
    bool FlipX = false;
    bool FlipY = false;
};

} // namespace qen
