// The produce plate over a building: the resource and amount it offers or
// gives, shown while the building is hovered or for a while after.

#include "game/buildings/GBuildingNode.h"

#include "core/events/RouteEvent.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "nodes/TextNode.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"

#include <cmath>

namespace qen {

namespace {

using namespace GameNameConstants;

const SNameId kProducePlate("ProducePlate");
const SNameId kContainer("Container");
const SNameId kBg("Bg");
const SNameId kIcon("Icon");
const SNameId kText("Text");
const SNameId kSmall("Small");
const SNameId kBig("Big");
const SNameId kFlip("Flip");
const SNameId kAppear("Appear");
const SNameId kBrightAppear("BrightAppear");
const SNameId kHide("Hide");

// An empty name means that the node has no current state.
SNameId currentState(const BaseNode* node) {
    const NodeState* state = node->getCurrentState();
    return state ? state->getNameId() : SNameId();
}

} // namespace

// Both typed handlers forward to the virtual pointer methods, so a subclass changes the hover
// behaviour by overriding those.
bool GBuildingNode::onHoverInEvent(CEventControlHoverIn* event) { return onPointerEntered(event); }

bool GBuildingNode::onHoverOutEvent(CEventControlHoverOut* event) { return onPointerLeft(event); }

s32 GBuildingNode::plateShowTime() const {
    const GGameLevelScene* level = getLevel();
    const GGlobalConfig* global = level ? level->getGlobalConfig() : nullptr;
    // Without a level or its global configuration, the default of a freshly made GGlobalConfig is
    // used, so a countdown can still be started.
    return global ? global->TimeToDisappearProducePlate : GGlobalConfig().TimeToDisappearProducePlate;
}

void GBuildingNode::bindProducePlate() {
    ControlNode* root = getTemplateRoot();
    // The building's own child wins over one in its template root; a clone of the shared template
    // is the last resort.
    BaseNode* plate = findChildByName(kProducePlate, 1);
    if (!plate && root)
        plate = root->findChildByName(kProducePlate, 1);
    // A plate that is a templated control is swapped for its template root, because the later
    // searches for its parts are limited in depth and count from there.
    if (auto* control = nodeCast<ControlNode>(plate))
        if (ControlNode* look = control->getTemplateRoot())
            plate = look;
    SceneManager* manager = getSceneManager();
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    if (!plate && root && templates) {
        if (const BaseNode* prototype = templates->findTemplate(kProducePlate)) {
            plate = prototype->cloneNode(root, nullptr);
            plate->setPartNode(true);
            auto* changed = new CEventNodeTemplatesChanged(templates);
            // Sends the event down through the new clone alone, so that its nodes learn of the
            // template collection. The creation reference is dropped once the routing is done.
            RouteEvent(plate, ERM_TUNNEL, changed);
            changed->releaseRef();
        }
    }
    // Stored even when null, which turns the show and hide methods into no-ops.
    ProducePlate = plate;
    if (plate)
        plate->setVisible(false);
}

void GBuildingNode::showResourcePopup(SNameId resource, s32 amount, bool keepShown, bool bright) {
    BaseNode* plate = ProducePlate.get();
    GGameLevelScene* level = getLevel();
    if (!plate || resource.isEmpty() || !level)
        return;
    BaseNode* container = plate->findChildByName(kContainer, 1);
    BaseNode* bg = plate->findChildByName(kBg, 2);
    auto* icon = nodeCast<ControlNode>(plate->findChildByName(kIcon, 3));
    auto* text = nodeCast<TextNode>(plate->findChildByName(kText, 3));
    const bool basic = GGameLevelScene::isBasicResource(resource);
    plate->setState(basic ? kSmall : kBig);
    // If a part is missing, the filling is skipped, but the plate is still shown and its
    // container, when there is one, still animated.
    if (container && bg && icon && icon->getTemplateRoot() && text) {
        if (getScale().x == -1.f) {
            // A mirrored building mirrors its plate back.
            bg->setOwnState(kFlip);
            plate->setScale(core::vector3df(-1.f, 1.f, 1.f));
            // Flipping turns the plate over its origin, so it is shifted back by the background's
            // width, corrected for pivot and position. With the container at x 10, pivot 5,
            // background position 0 and width 80, x becomes 10 - 5 + 80 = 85.
            plate->setPosition(core::vector3df(container->getPosition().x -
                                                   (bg->getPivotPoint().x - bg->getPosition().x) + bg->getBounds().x,
                                               0.f,
                                               0.f));
        }
        icon->setState(resource, nullptr, 2);
        const GObjectsConfiguration* objects = getObjectsConfiguration();
        const GBuildingConfiguration* item = objects ? objects->findBuildingTemplate(resource) : nullptr;
        // A single item shows no number, whatever the resource. Beyond that only a non-basic
        // resource can hide its amount, through AmountVisible: 20 of a basic one always reads
        // "20".
        const bool hideAmount = (item && !basic && !item->AmountVisible) || amount == 1;
        text->setText(hideAmount ? core::stringw() : core::stringw(amount));
        // The icon centred on its look's background.
        const BaseNode* iconBg = icon->getTemplateRoot()->findChildByName(kBg, 1);
        const core::vector3df& bgBounds = iconBg ? iconBg->getBounds() : icon->getTemplateRoot()->getBounds();
        const core::vector3df& iconBounds = icon->getBounds();
        // Adding 0.5 before floor rounds to whole units. An icon 50 wide on a background 70 wide
        // gives 25 - 35 = -10, so the pivot is 10.
        icon->setPivotPoint(core::vector2df(-std::floor(iconBounds.x / 2.f - bgBounds.x / 2.f + 0.5f),
                                            -std::floor(iconBounds.y / 2.f - bgBounds.y / 2.f + 0.5f)));
    }
    plate->setVisible(true);
    if (keepShown)
        level->addShownPlate(this);
    if (!container)
        return;
    // A repeated request to keep the plate lets an appear animation state stand instead of
    // starting it over. A timed request always restarts both the animation and the countdown.
    if (keepShown) {
        const SNameId playing = currentState(container);
        if (playing == kBrightAppear || playing == kAppear)
            return;
    }
    container->setOwnState(bright ? kBrightAppear : kAppear);
    // -1 means that no countdown runs.
    PlateCountdown = keepShown ? -1 : plateShowTime();
}

void GBuildingNode::showRandomResourcePopup(bool keepShown, bool bright) {
    const GBuildingConfiguration* configuration = getConfiguration();
    if (!configuration)
        return;
    const GRandomResourceSpec& spec = configuration->RandomResource;
    const std::pair<SNameId, const SIntRange*> ranges[] = {
        {Food, &spec.FoodRange}, {Gold, &spec.GoldRange}, {Stone, &spec.StoneRange}, {Materials, &spec.MaterialsRange}};
    // The order of the table decides, not the size of the amounts. With a Food minimum of 0, Gold
    // 5 and Stone 8, the plate shows 5 Gold.
    for (const auto& range : ranges) {
        if (range.second->Min >= 1) {
            showResourcePopup(range.first, range.second->Min, keepShown, bright);
            return;
        }
    }
}

void GBuildingNode::hideProducePlate(bool atOnce) {
    BaseNode* plate = ProducePlate.get();
    GGameLevelScene* level = getLevel();
    if (!plate || !level)
        return;
    PlateCountdown = -1;
    // The plate is not made invisible here; the state it enters is what takes it away.
    plate->setState(atOnce ? kHide : Disappear);
    // Also called for timed plates, which showResourcePopup never added to the level's list.
    level->removeShownPlate(this);
}

bool GBuildingNode::onPointerEntered(CEvent*) {
    PlateCountdown = -1;
    return false;
}

bool GBuildingNode::onPointerLeft(CEvent*) {
    // Leaving grants the full show time again, not what was left when the pointer came in.
    PlateCountdown = plateShowTime();
    return false;
}

} // namespace qen
