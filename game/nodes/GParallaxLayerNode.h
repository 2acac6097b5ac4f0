#pragma once

#include "core/containers/Array.h"
#include "core/math/Vector2d.h"
#include "scene/BaseNode.h"

namespace qen {

// A horizontal strip of tiles (the layer's children at load time) that a
// scene scrolls by a delta scaled by the layer's VelocityRatio. The strip
// wraps without end: the tile that left the view at one edge moves to the
// other end, at most one per move. Keeps the tiles as plain pointers in
// strip order; tiles added after loading are not in the strip.
class GParallaxLayerNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GParallaxLayerNode,
                         BaseNode,
                         2071,
                         L"GParallaxLayerNode",
                         QEN_PROPERTY_FIELD("VelocityRatio", VelocityRatio).byDefault(core::vector2df(1.f, 1.f)))
    QEN_NODE_CLONE(GParallaxLayerNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    using BaseNode::BaseNode;

    // Takes the children, in order, as the strip.
    void onLoaded() override;

    // Scales the delta by the ratio (written back into `delta`), moves
    // every tile against it and, with two tiles or more, wraps one tile
    // around `edge`: the first tile, once wholly before the edge, goes
    // after the last; a gap opening before the first is filled by the last.
    void moveBy(core::vector2df& delta, f32 edge);

    const core::vector2df& getVelocityRatio() const { return VelocityRatio; }
    void setVelocityRatio(const core::vector2df& ratio) { VelocityRatio = ratio; }
    // The tiles in strip order.
    const core::array<BaseNode*>& getStrip() const { return Strip; }

private:
    // Compares pointers only: a tile taken out may be gone.
    bool ownsTile(BaseNode* tile) const;

    core::array<BaseNode*> Strip;
    core::vector2df VelocityRatio{1.f, 1.f};
};

} // namespace qen
