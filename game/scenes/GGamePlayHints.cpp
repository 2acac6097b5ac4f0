/*
 * Fills, places and closes the gameplay scene's hint windows, with the nodes fetched from the host
 * at the time of use. For the game hint, the building or location is first turned into costs and
 * texts, the hint node reports whether it shows them, and the hint is then placed and made to
 * appear, or hidden. The personage hint remembers its location in watched pointers, so a repeated
 * request does not reopen it. Windows open and close by states, and the current state is checked
 * first so that a running animation is not started over.
 */
#include "game/scenes/GGamePlayHints.h"

#include "game/app/GBuildingConfiguration.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GHintNode.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/objectives/GGoalsPanel.h"
#include "game/objectives/GTutorialSpotlight.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/ControlNode.h"
#include "scene/NodeState.h"

namespace qen {

namespace names = GameNameConstants;

namespace {

const SNameId kHintOrigin("HintOrigin");
const SNameId kRenderRect("RenderRect");
const SNameId kText("Text");
const SNameId kBackground("Bg");
const SNameId kUp("Up");
const SNameId kDown("Down");
const SNameId kLeft("Left");
const SNameId kRight("Right");
const SNameId kLocked("Locked");
const SNameId kNotLocked("NotLocked");
const SNameId kMarked("Marked");
const SNameId kNotMarked("NotMarked");

bool currentStateIs(const BaseNode& node, SNameId state) {
    const NodeState* current = node.getCurrentState();
    return current && current->getNameId() == state;
}

bool isSet(SNameId name) { return name.getId() != SNameId().getId(); }

core::vector3df boundsOfLook(const GObjectNode& object) {
    const BaseNode* look = object.getRenderRectNode();
    return look ? look->getBounds() : object.getBounds();
}

core::stringw
actionName(const GObjectsConfiguration* objects, const GBuildingConfiguration& record, const core::stringw& action) {
    return objects ? WorkActionDisplayName(*objects, record, action) : action;
}

bool canBuildWith(const GBuildingConfiguration& record, SNameId character) {
    for (const GPersonageBuildEntry& entry : record.PersonagesBuild)
        if (entry.PersonageName == character)
            return true;
    return false;
}

} // namespace

// An unknown button yields the empty id, which showPersonageHint() takes as nobody: that button
// ends up locked, unmarked and disabled.
SNameId GGamePlayHints::characterOfButton(SNameId buttonName) {
    static const SNameId troll("PersonageHintTroll");
    static const SNameId varno("PersonageHintVarno");
    static const SNameId wizard("PersonageHintWizard");
    if (buttonName == troll)
        return names::CharacterTroll1;
    if (buttonName == varno)
        return names::Player1;
    if (buttonName == wizard)
        return names::CharacterWizard1;
    return SNameId();
}

// --- Game hint ------------------------------------------------------------------------

void GGamePlayHints::showGameHint() {
    GHintNode* hint = Host.getGameHint();
    if (hint && !currentStateIs(*hint, names::Appear))
        hint->setOwnState(names::Appear);
}

void GGamePlayHints::hideGameHint() {
    GHintNode* hint = Host.getGameHint();
    if (!hint || currentStateIs(*hint, names::Disappear))
        return;
    // Only a hint that can be seen fades out. With an alpha of 0 there is nothing to fade, so its
    // state is just cleared.
    if (hint->getTintColor().getAlpha() != 0)
        hint->setOwnState(names::Disappear);
    else
        hint->clearCurrentState(false);
}

// Both callers have already checked that the hint exists, since it is used here without a test.
// The placement comes before the Appear state, so the hint does not show up at its old spot.
void GGamePlayHints::placeGameHint(BaseNode* anchor, const core::vector3df& area, bool arrowVisible) {
    GHintNode* hint = Host.getGameHint();
    hint->placeNearTarget(anchor, area, Host.getHintLayer(), Host.getMenuButton(), arrowVisible);
    core::vector3df position = hint->getPosition();
    position.z = 0.f;
    hint->setPosition(position);
    showGameHint();
}

// Picks one kind of work by the building's condition: damage or fire first, then capture, and an
// upgrade only when neither applies. The content is reset before filling, so a reused object
// carries nothing over; on a false return it is left untouched.
bool GGamePlayHints::describeObjectHint(const GBuildingNode& building,
                                        const GObjectsConfiguration* objects,
                                        SObjectHintContent& content) {
    const GBuildingConfiguration* record = building.getConfiguration();
    const GBuildingCondition condition = building.getCondition();
    if (!record || condition == GBC_BUSY)
        return false;
    content = SObjectHintContent();
    const SNameId workerKind = building.workerTemplateId();
    bool upgrade = false;
    if (condition == GBC_BROKEN || condition == GBC_ON_FIRE) {
        const bool fire = condition == GBC_ON_FIRE;
        content.Costs = fire ? building.putOutFireCosts() : building.repairCosts();
        content.Text = actionName(objects, *record, fire ? record->PutOutFire.Name : record->Repair.Name);
        // Workers are listed as one more cost, under their template id: three workers make an
        // entry of 3. Without a worker kind no entry is made.
        if (isSet(workerKind))
            content.Costs[workerKind] = fire ? building.putOutFireWorkers() : building.repairWorkers();
    } else if (condition == GBC_FOREIGN) {
        content.Text = actionName(objects, *record, record->Capture.Name);
        content.Costs = building.currentWorkCosts();
    } else if (building.isUpgradeAllowed()) {
        // The flag is set only once a next level is found, so a building allowed to upgrade but
        // with no further level still falls back to its name alone.
        if (const GBuildingConfiguration* next = building.nextLevelConfiguration()) {
            upgrade = true;
            content.Text = actionName(objects, *next, next->Build.Name);
            content.Costs = building.buildCosts(next);
            if (isSet(workerKind))
                content.Costs[workerKind] = building.buildWorkers(next);
            content.Yield = building.getResourceAmounts();
        }
    }
    content.Items = upgrade || condition != GBC_NORMAL;
    // A reachable building that is broken, foreign or ready for an upgrade gets no arrow. One that
    // is on fire, out of reach, or normal with no upgrade gets it.
    content.Arrow = !building.isReachable() || (condition == GBC_NORMAL && !upgrade) || condition == GBC_ON_FIRE;
    return true;
}

void GGamePlayHints::showObjectHint(GBuildingNode* building, bool onlyMissing) {
    GHintNode* hint = Host.getGameHint();
    const GGameLevelScene* level = Host.getHintLevel();
    SObjectHintContent content;
    if (!hint || !building ||
        !describeObjectHint(*building, level ? level->getObjectsConfiguration() : nullptr, content))
        return;
    const bool shown =
        content.Items
            ? hint->showItemsHint(
                  content.Costs, content.Yield, GResourceAmounts(), building->displayName(), content.Text, onlyMissing)
            : hint->showTextHint(building->displayName());
    // A refused hint is hidden at once, or the text of the previous building would stay on screen.
    if (!shown) {
        hideGameHint();
        return;
    }
    BaseNode* look = building->getRenderRectNode();
    BaseNode* anchor = building->findChildByName(kHintOrigin, 1);
    if (!anchor && look)
        anchor = look->findChildByName(kHintOrigin, 1);
    if (!anchor)
        anchor = look ? look : building;
    placeGameHint(anchor, anchor->getBounds(), content.Arrow);
}

void GGamePlayHints::showLocationHint(GOnRoadLocationNode* location, bool onlyMissing, const GResourceAmounts* demand) {
    GHintNode* hint = Host.getGameHint();
    if (!hint || !location || !location->getConfiguration())
        return;
    bool shown = false;
    if (!location->getHintReplica().empty()) {
        shown = hint->showTwoTextHint(location->displayName(), location->getHintReplica());
    } else {
        // This is a copy, so adding the workers changes neither the caller's demand nor the
        // location's own costs.
        GResourceAmounts costs = demand ? *demand : location->buildCosts();
        const GGameLevelScene* level = Host.getHintLevel();
        const bool craftObject = level && location->getName() == level->getCraftGnomeName();
        const SNameId workerKind = location->workerTemplateId();
        if (!location->isPickUp() && isSet(workerKind) && !craftObject)
            costs[workerKind] = location->buildWorkers();
        shown = hint->showItemsHint(costs,
                                    location->resourcesPerState(),
                                    location->getResourceAmounts(),
                                    location->displayName(),
                                    core::stringw(),
                                    onlyMissing);
    }
    if (shown)
        placeGameHint(location, boundsOfLook(*location), true);
    else
        hideGameHint();
}

// --- Personage hint --------------------------------------------------------------------

void GGamePlayHints::showPersonageHint(GOnRoadLocationNode* location, SNameId markedCharacter) {
    GGameLevelScene* level = Host.getHintLevel();
    auto* office = level ? nodeCast<GMajorOfficeNode>(level->getMainOffice()) : nullptr;
    BaseNode* hint = Host.getPersonageHint();
    BaseNode* layer = Host.getHintLayer();
    if (!location || !location->isReachable() || !office || !hint || !layer)
        return;
    // Asking again for the location already shown changes nothing, while another location moves
    // the open hint. A hint still fading out is left to finish, and the request is dropped.
    if (currentStateIs(*hint, names::Appear) && PersonageTarget.get() == location)
        return;
    if (currentStateIs(*hint, names::Disappear) && hint->getCurrentState()->isRunning())
        return;
    PersonageTarget = location;
    PersonageOwner = location;

    const core::vector3df spot = toNodeSpace(*layer, location->getAbsoluteTransform().getTranslation());
    f32 x = spot.x;
    const f32 y = spot.y;
    const core::vector3df size = boundsOfLook(*location);
    // A location mirrored by a scale of -1 extends to the left of its origin. With x at 300 and a
    // width of 80, its left edge is at 220.
    if (location->getScale().x == -1.f)
        x -= size.x;
    SNameId side = kUp;
    core::vector3df position(x + size.x / 2.f, y, 0.f);
    if (const BaseNode* frame = hint->findChildByName(kRenderRect, 1)) {
        // The frame is measured with the hint in its upward state, so this state is set before the
        // bounds are read.
        hint->setOwnState(kUp);
        const core::vector3df& room = frame->getBounds();
        const f32 middle = x + size.x / 2.f;
        const f32 left = middle - room.x / 2.f;
        const f32 right = middle + room.x / 2.f;
        const f32 layerWidth = layer->getBounds().x;
        // Above is preferred, then the side away from the crossed edge, then below. For x 10,
        // width 40 and a frame 200 wide, the middle is 30 and the left end -70, so the hint opens
        // to the right. The left edge is tested before the right, so it wins when the frame sticks
        // out at both.
        if (y - room.y > 0.f && left > 0.f && right < layerWidth) {
            side = kUp;
        } else if (left < 0.f) {
            side = kRight;
            position = core::vector3df(middle, y + size.y / 2.f, 0.f);
        } else if (right > layerWidth) {
            side = kLeft;
            position = core::vector3df(x, y + size.y / 2.f, 0.f);
        } else {
            side = kDown;
            position = core::vector3df(middle, y + size.y, 0.f);
        }
    }
    hint->setOwnState(side);
    hint->setPosition(position);
    hint->setOwnState(names::Appear);
    hint->setCanBeHit(true);

    const GBuildingConfiguration* record = location->getConfiguration();
    for (BaseNode* child : hint->getChildren()) {
        auto* button = nodeCast<ControlNode>(child);
        if (!button)
            continue;
        button->setCanBeHit(true);
        const SNameId character = characterOfButton(button->getName());
        // Having a resident unlocks the button, but enabling it also takes a free worker and a
        // build entry for this location. A character with a resident but no free worker shows
        // unlocked and still cannot be chosen.
        const bool atHome = isSet(character) && office->residentCount(character) > 0;
        button->setOwnState(atHome ? kNotLocked : kLocked);
        button->setOwnState(isSet(character) && character == markedCharacter ? kMarked : kNotMarked);
        button->setEnabled(atHome && record && canBuildWith(*record, character) && level->hasFreeWorkers(character, 1));
    }
}

void GGamePlayHints::hidePersonageHint(const BaseNode* object) {
    if (object == PersonageOwner.get())
        return;
    // PersonageTarget keeps its value when the hint closes: it blocks a new opening only while the
    // hint is in its Appear state.
    PersonageOwner = nullptr;
    BaseNode* hint = Host.getPersonageHint();
    if (!hint)
        return;
    hint->setCanBeHit(false);
    if (!currentStateIs(*hint, names::Disappear) && !currentStateIs(*hint, names::Hide))
        hint->setOwnState(names::Disappear);
}

// --- Inventory hint --------------------------------------------------------------------

void GGamePlayHints::showInventoryHint(const core::stringw& text,
                                       const core::vector3df& position,
                                       const core::vector3df& size) {
    BaseNode* hint = Host.getInventoryHint();
    if (!hint)
        return;
    BaseNode* layer = Host.getHintLayer();
    const core::vector3df spot = layer ? toNodeSpace(*layer, position) : position;
    // The hint sits at the slot's right edge, a quarter of its height down: a slot at (100, 200)
    // of 40 by 40 gives (140, 210).
    hint->setPosition(core::vector3df(spot.x + size.x, spot.y + size.y * 0.25f, spot.z));
    if (auto* label = nodeCast<TextNode>(hint->findChildByName(kText, 1))) {
        label->setText(text);
        if (auto* background = nodeCast<NineGridSpriteNode>(hint->findChildByName(kBackground, 1))) {
            const f32 width = 2.f * (label->getPosition().x - background->getPosition().x) + label->getWidestLine();
            const core::vector3df& bounds = background->getBounds();
            background->setBounds(core::vector3df(width, bounds.y, bounds.z));
        }
    }
    hint->setOwnState(names::Appear);
}

// --- Misclicks and pause --------------------------------------------------------------

void GGamePlayHints::countMisclick() {
    GGameLevelScene* level = Host.getHintLevel();
    const GGlobalConfig* config = level ? level->getGlobalConfig() : nullptr;
    static const GGlobalConfig defaults;
    const s32 limit = (config ? config : &defaults)->MicroTutorialMisclickLimit;
    // With a limit of 3 the fourth click gets through. The count restarts even when no goals panel
    // or level is there to show anything.
    if (++Misclicks <= limit)
        return;
    Misclicks = 0;
    GGoalsPanel* goals = Host.getGoalsPanel();
    if (goals && level)
        level->showMicroTutorial(SNameId::fromId(goals->getFirstGoalObjectiveId()), 0);
}

void GGamePlayHints::updatePauseIndicators(bool standsStill) {
    const GGameLevelScene* level = Host.getHintLevel();
    GProgressBarWithCheckpointsNode* bar = Host.getTimeBar();
    // The current stage's checkpoint.
    if (bar && level && level->getStageIndex() >= 0) {
        // The stage index was checked as not negative above, since -1 would turn into a huge
        // unsigned checkpoint number.
        const u32 checkpoint = static_cast<u32>(level->getStageIndex());
        const bool paused = bar->isCheckpointPaused(checkpoint);
        if (standsStill != paused)
            bar->setCheckpointPaused(checkpoint, standsStill);
    }
    if (BaseNode* text = Host.getPauseText()) {
        const SNameId state = standsStill ? names::Appear : names::Disappear;
        if (!currentStateIs(*text, state))
            text->setOwnState(state);
    }
}

} // namespace qen
