/*
 * Fills the node factory with the game's own node classes, so that they can be created by name.
 * Each registerNodeClass call passes the class's static type name and a pointer to a creator
 * function; no node is built here. The factory can later call that creator with a content key and
 * gets the node as a BaseNode.
 */
#include "game/nodes/GameNodeServices.h"

#include "core/properties/Reflection.h"
#include "game/nodes/GDialogNode.h"
#include "game/nodes/GDiscreteSliderNode.h"
#include "game/nodes/GDistortionSpriteNode.h"
#include "game/nodes/GEllipseMovableNode.h"
#include "game/nodes/GEllipseProgressBarNode.h"
#include "game/nodes/GMarkerNode.h"
#include "game/nodes/GMultiTexturedSpriteNode.h"
#include "game/nodes/GNineGridHoleNode.h"
#include "game/nodes/GParallaxLayerNode.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/nodes/GProgressBarWithSignNode.h"
#include "game/nodes/GRectangleNode.h"
#include "game/nodes/GScrollNode.h"
#include "game/nodes/GSelfDestructNode.h"
#include "game/nodes/GSplineMovableNode.h"
#include "game/nodes/GSplineNode.h"
#include "game/nodes/GSpriteBatchingNode.h"
#include "game/nodes/GSpriteProxyNode.h"
#include "game/nodes/GTwoSpritesProgressBarNode.h"
#include "game/nodes/GVideoNode.h"
#include "scene/CNodeFactory.h"

namespace qen {

// A further node class needs its include above and a line in this list. The position matters only
// if two classes share a type name: a name already registered keeps its creator, so the earlier
// line wins.
void registerGameNodeClasses(CNodeFactory& factory) {
    registerNodeClass<GSplineNode>(factory);
    registerNodeClass<GSplineMovableNode>(factory);
    registerNodeClass<GVideoNode>(factory);
    registerNodeClass<GSpriteProxyNode>(factory);
    registerNodeClass<GMarkerNode>(factory);
    registerNodeClass<GSpriteBatchingNode>(factory);
    registerNodeClass<GRectangleNode>(factory);
    registerNodeClass<GMultiTexturedSpriteNode>(factory);
    registerNodeClass<GEllipseMovableNode>(factory);
    registerNodeClass<GDistortionSpriteNode>(factory);
    registerNodeClass<GScrollNode>(factory);
    registerNodeClass<GParallaxLayerNode>(factory);
    registerNodeClass<GDiscreteSliderNode>(factory);
    registerNodeClass<GEllipseProgressBarNode>(factory);
    registerNodeClass<GTwoSpritesProgressBarNode>(factory);
    registerNodeClass<GProgressBarWithSignNode>(factory);
    registerNodeClass<GProgressBarWithCheckpointsNode>(factory);
    registerNodeClass<GDialogNode>(factory);
    registerNodeClass<GNineGridHoleNode>(factory);
    registerNodeClass<GSelfDestructNode>(factory);
}

} // namespace qen
