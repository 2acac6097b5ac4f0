// What a building shows for the level's highlights, and the cloud over a
// fight at it.

#include "game/buildings/GBuildingNode.h"

#include "game/app/GameNameConstants.h"
#include "game/level/GWorkerNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include <algorithm>
#include <utility>

namespace qen {

namespace {

const SNameId kFightCloud("FightCloud");
const SNameId kUnder("Under");
// The cloud stands this far in front of the fighters, its shadow this far
// behind them.
constexpr f32 kCloudDepthAhead = 100.f;
constexpr f32 kShadowDepthBehind = 200.f;

} // namespace

bool GBuildingNode::repairSuppliesAny(const GResourceAmounts& missing) const {
    if ((Condition != GBC_BROKEN && Condition != GBC_ON_FIRE) || !Configuration)
        return false;
    const GRandomResourceSpec& random = Configuration->RandomResource;
    // The table points into the configuration's own spec, so it lives only for this call.
    const std::pair<SNameId, const SIntRange*> produced[] = {
        {GameNameConstants::Food, &random.FoodRange},
        {GameNameConstants::Materials, &random.MaterialsRange},
        {GameNameConstants::Stone, &random.StoneRange},
        {GameNameConstants::Gold, &random.GoldRange},
    };
    // Only the presence of an entry in missing counts, not its amount. With missing holding just
    // Stone and a non-zero StoneRange, the third pair answers true.
    for (const auto& resource : produced)
        if (!resource.second->isZero() && missing.find(resource.first))
            return true;
    return false;
}

void GBuildingNode::refreshHoverLooks() {
    static const SNameId kHoverGlow("HoverGlow");
    ControlNode* look = getTemplateRoot();
    // On-road kinds get no glow of their own, yet their drops are still refreshed below.
    BaseNode* glow =
        look && Configuration && Configuration->Kind != GBK_ON_ROAD ? look->findChildByName(kHoverGlow, 1) : nullptr;
    // An empty state also stands for a missing glow, so the check that follows guards the pointer
    // too.
    const SNameId state = glow ? hoverStateId() : SNameId();
    if (!state.isEmpty())
        glow->setOwnState(state);
    for (const core::refptr<GBuildingNode>& drop : DroppedPickups)
        if (drop && drop->isHovered())
            drop->enterHoverVisualState();
}

// Halfway between the worker and the point it looks at, in front of both.
void GBuildingNode::showFightCloud(GWorkerNode* worker) {
    // One cloud serves the whole fight: while it is set, further fighters add none.
    if (FightCloud || !worker)
        return;
    SceneManager* manager = getSceneManager();
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    BaseNode* prototype = templates ? templates->findTemplate(kFightCloud) : nullptr;
    if (!prototype)
        return;
    BaseNode* cloud = prototype->cloneNode(this, manager);
    cloud->setTransient(true);
    const core::vector3df& size = cloud->getBounds();
    const core::vector3df& at = getPosition();
    const core::vector3df& fighter = worker->getPosition();
    // The cloud is a child of the building, so the building's position is taken off each
    // coordinate. With the fighter at x 100, the look point at 140, a cloud 60 wide and the
    // building at 50, x becomes 120 - 30 - 50 = 40. With depths 10 for the building and 30 for the
    // fighter, z becomes 30 + 100 - 10 = 120.
    cloud->setPosition(core::vector3df((fighter.x + WorkerLookPosition.x) / 2.f - size.x / 2.f - at.x,
                                       (fighter.y + WorkerLookPosition.y) / 2.f - size.y / 2.f - at.y,
                                       std::max(at.z, fighter.z) + kCloudDepthAhead - at.z));
    if (BaseNode* under = cloud->findChildByName(kUnder, 1)) {
        // Only the depth is replaced; x and y stay as the template placed them.
        core::vector3df position = under->getPosition();
        position.z = std::min(fighter.z, at.z) - at.z - kShadowDepthBehind;
        under->setPosition(position);
    }
    cloud->setVisible(true);
    cloud->setState(GameNameConstants::Appear);
    FightCloud = cloud;
}

} // namespace qen
