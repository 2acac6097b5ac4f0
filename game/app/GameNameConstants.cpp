/*
 * Tells resource ids from other names and changes a node's width through a local copy of its
 * bounds, leaving the other extents alone.
 */
#include "game/app/GameNameConstants.h"

#include "scene/BaseNode.h"

namespace qen {

bool isResourceName(SNameId id) {
    using namespace GameNameConstants;
    return id == Materials || id == Gold || id == Workers || id == Stone || id == Food;
}

void setNodeBoundsWidth(BaseNode* node, f32 width) {
    if (!node)
        return;
    core::vector3df bounds = node->getBounds();
    bounds.x = width;
    node->setBounds(bounds);
}

} // namespace qen
