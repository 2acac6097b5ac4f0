// How an on-road location looks and answers the pointer: the children it
// binds from its template (progress bars, markers, footprint, quest hint),
// its hover, press and click looks, and its resource popup.

#include "game/buildings/GOnRoadLocationNode.h"

#include "device/events/CEventMouseInput.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/level/GGameLevelScene.h"
#include "game/nodes/GProgressBarWithSignNode.h"

namespace qen {

namespace {

const SNameId kWorkBar("ProgressBar");
const SNameId kRespawnBar("RewindProgressBar");
const SNameId kCraftBar("CraftProgressBar");
const SNameId kMarkerContainer("MarkerContainer");
const SNameId kUnwalkableRect("UnwalkableRect");
const SNameId kQuestHint("GameQuestHint");
const SNameId kBg("Bg");
const SNameId kShow("Show");
const SNameId kHide("Hide");
const SNameId kPress("Press");
const SNameId kPressed("Pressed");
const SNameId kLock("Lock");
const SNameId kNormalHover("NormalHover");
const SNameId kDeficitHover("DeficitHover");
const SNameId kDisableHover("DisableHover");
const SNameId kNormalKillHover("NormalKillHover");
const SNameId kKillPressed("KillPressed");
const SNameId kFirstOnRoadOff("FirstOnRoadOff");

// The named child among the location's own, else among its visual's.
GProgressBarWithSignNode* findBar(const BaseNode& location, const BaseNode* visual, SNameId name) {
    BaseNode* found = location.findChildByName(name, 1);
    if (!found && visual)
        found = visual->findChildByName(name, 1);
    auto* bar = nodeCast<GProgressBarWithSignNode>(found);
    if (bar) {
        // The range of 0 to 1 matches the fractions that the work, respawn and craft updates set.
        // The bar stays hidden until one of its users shows it.
        bar->setMinValue(0.f);
        bar->setMaxValue(1.f);
        bar->setVisible(false);
    }
    return bar;
}

} // namespace

// --- Template -------------------------------------------------------------------------------

void GOnRoadLocationNode::applyTemplate() {
    // Cleared before anything else, so that an early return leaves no pointer to a bar of an
    // earlier visual.
    WorkProgressBar = nullptr;
    RespawnProgressBar = nullptr;
    CraftProgressBar = nullptr;
    if (!getSceneManager() || WorkState == GORW_DONE)
        return;
    GBuildingNode::applyTemplate();
    ControlNode* visual = getTemplateRoot();
    const bool mirrored = getScale().x == -1.f;
    if (mirrored && visual) {
        // The markers read the same way on a mirrored location; binding the
        // template again leaves them so.
        BaseNode* markers = visual->findChildByName(kMarkerContainer, 1);
        // A scale of -1 marks markers already turned back. Without this check a second binding
        // would move them again.
        if (markers && markers->getScale().x != -1.f) {
            core::vector3df position = markers->getPosition();
            // Reflects the position within the visual's width: at a width of 100, a marker at 30
            // goes to 70.
            position.x = visual->getBounds().x - position.x;
            markers->setPosition(position);
            markers->setScale(core::vector3df(-1.f, 1.f, 1.f));
        }
    }
    // Has to follow the base call, since the bars may be children of the visual.
    bindProgressBars();
    collectUnwalkablePoints();
    if (FirstTutorialFileName.empty()) {
        if (BaseNode* hint = visual ? visual->findChildByName(kQuestHint, 1) : nullptr)
            hint->setVisible(false);
    } else {
        ensureQuestHint();
    }
    FirstOnRoadShown = false;
    setState(kFirstOnRoadOff);
}

void GOnRoadLocationNode::bindProgressBars() {
    const ControlNode* visual = getTemplateRoot();
    WorkProgressBar = findBar(*this, visual, kWorkBar);
    RespawnProgressBar = findBar(*this, visual, kRespawnBar);
    CraftProgressBar = findBar(*this, visual, kCraftBar);
    if (WorkProgressBar && getScale().x == -1.f && WorkProgressBar->getScale().x != -1.f) {
        // Unmirrored, it still fills from the left (once, however often the
        // template is bound).
        const BaseNode* bg = WorkProgressBar->findChildByName(kBg, 1);
        // The background's width is preferred to the bar's own bounds when there is one.
        const f32 width = bg ? bg->getBounds().x : WorkProgressBar->getBounds().x;
        WorkProgressBar->setScale(core::vector3df(-1.f, 1.f, 1.f));
        core::vector3df position = WorkProgressBar->getPosition();
        // Flipping turns the bar about its own origin, so it has to move by its width to cover the
        // same stretch. A bar at 10 with a width of 80 covers 10 to 90; flipped it would cover -70
        // to 10, and placed at 90 it covers 10 to 90 again.
        position.x += width;
        WorkProgressBar->setPosition(position);
    }
}

void GOnRoadLocationNode::collectUnwalkablePoints() {
    // Emptied first, so binding the template again doesn't double the points. They are kept in the
    // location's own coordinates until convertAnchorPoints.
    UnwalkablePoints.clear();
    for (const BaseNode* child : getChildren()) {
        if (child->getName() != kUnwalkableRect)
            continue;
        const core::vector3df& position = child->getPosition();
        UnwalkablePoints.push_back(core::vector2df(position.x, position.y));
    }
}

void GOnRoadLocationNode::convertAnchorPoints(GWGridNode* grid, BaseNode* world) {
    GBuildingNode::convertAnchorPoints(grid, world);
    if (!grid || !world)
        return;
    // Overwrites the points in place. They must be freshly collected when this runs, or points
    // already converted would be converted again.
    for (core::vector2df& point : UnwalkablePoints)
        point = convertPoint2d(point, world);
}

// --- Quest hint -----------------------------------------------------------------------------

void GOnRoadLocationNode::ensureQuestHint() {
    instantiateChildTemplate(QuestHintNode, kQuestHint);
    BaseNode* hint = QuestHintNode.get();
    if (!hint || !getLevel())
        return;
    // Set before the check below, so that a hint which is part of the visual also gets its state;
    // only its placement is left to the template.
    updateQuestHint();
    const ControlNode* visual = getTemplateRoot();
    if (visual && hint->getParent() == visual)
        return;
    hint->setPosition(core::vector3df());
    hint->updateAbsoluteTransform();
    const BaseNode* bg = hint->findChildByName(kBg, 1);
    const core::vector3df& bgSize = (bg ? bg : hint)->getBounds();
    const core::vector3df& size = visual ? visual->getBounds() : getBounds();
    // Centres the hint over the visual: a width of 200 and a background of 60 give 70.
    f32 x = (size.x - bgSize.x) / 2.f;
    if (getScale().x < 0.f) {
        // Mirrored back, so that its text reads; placing it twice keeps it so.
        core::vector3df scale = hint->getScale();
        // Only a positive scale is negated, so a hint that is already flipped stays flipped.
        scale.x = scale.x > 0.f ? -scale.x : scale.x;
        hint->setScale(scale);
        // A flipped hint extends to the left of its position, so it is placed by its other edge:
        // (60 + 200) / 2 = 130, which covers 130 down to 70, the same stretch as unmirrored.
        x = (bgSize.x + size.x) / 2.f;
    }
    // Offsets the hint vertically by its own height. For a visual 100 high and a background 40
    // high, y is -40 and z is 140.
    hint->setPosition(core::vector3df(x, -bgSize.y, size.y + bgSize.y));
}

void GOnRoadLocationNode::showQuestHint() {
    if (QuestHintNode)
        QuestHintNode->setState(kShow);
}

void GOnRoadLocationNode::hideQuestHint() {
    if (QuestHintNode)
        QuestHintNode->setState(kHide);
}

void GOnRoadLocationNode::updateQuestHint() {
    if (WorkState == GORW_AVAILABLE)
        showQuestHint();
    else
        hideQuestHint();
}

// Creates the hint of a location with a tutorial the first time the level can afford its work.
// Once the hint exists the check ends early.
void GOnRoadLocationNode::updateQuestHintNeed() {
    const GGameLevelScene* level = getLevel();
    if (TutorialFileName.empty() || QuestHintNode || !level)
        return;
    if (level->canAfford(currentWorkCosts()))
        ensureQuestHint();
}

// --- Pointer and visual states ------------------------------------------------------------------

SWorkDemand GOnRoadLocationNode::workDemand() const {
    SWorkDemand demand;
    demand.Costs = buildCosts();
    demand.Workers = buildWorkers();
    demand.WorkerKind = workerTemplateId();
    if (const GBuildingConfiguration* record = getConfiguration())
        for (const GPersonageBuildEntry& entry : record->PersonagesBuild)
            demand.Personages.push_back(entry.PersonageName);
    demand.OnlyShowTutorial = OnlyShowTutorial;
    return demand;
}

bool GOnRoadLocationNode::isAvailableForPointer() const {
    // A finished location still answers the pointer unless it is set to be hidden after the build.
    return WorkState == GORW_AVAILABLE || (WorkState == GORW_DONE && !HideUnreachableAfterBuild);
}

void GOnRoadLocationNode::enterHoverVisualState() {
    // Comes before the checks below, because a location awaiting its respawn isn't available for
    // the pointer and would return there without its bar being updated.
    if (WorkState == GORW_AWAITING_RESPAWN && RespawnProgressBar)
        RespawnProgressBar->setVisible(isHovered());
    const GGameLevelScene* level = getLevel();
    if ((level && level->isPaused()) || !isEnabled() || !isAvailableForPointer())
        return;
    const bool reachable = isReachable();
    if (!isHovered()) {
        // The pointer has left: the hover look is undone, and a press still held is undone as
        // well.
        setState(kNormalKillHover);
        if (isPressed() && reachable)
            setState(kKillPressed);
        restartPlateCountdown();
        return;
    }
    // A pickup gets the normal look without being asked about reach or cost, since no work has to
    // be started for it.
    if (PickUp) {
        setState(kNormalHover);
    } else if (reachable) {
        // The craft gnome can work when it has items ready to craft; other locations ask the level
        // about costs and workers. When the answer is no, the deficit look is shown.
        const bool canWork =
            isStageCraftGnome() ? !ReadyCraftItems.empty() : level && level->canStartWork(workDemand());
        setState(canWork ? kNormalHover : kDeficitHover);
    } else {
        setState(kDisableHover);
    }
    // Applied after the hover state, so a held press shows over it.
    if (isPressed() && reachable)
        setState(kPressed);
    if (!PickUp)
        showRandomResourcePopup(true, false);
}

void GOnRoadLocationNode::enterPressVisualState() {
    if (isPressed() && isReachable() && isAvailableForPointer())
        setState(kPressed);
}

void GOnRoadLocationNode::enterClickVisualState() {
    setState(kPress);
    // The lock look is kept for locations that can't be reached. Plain pickups and the craft gnome
    // are left out of it.
    if (isReachable() || isPlainPickup())
        return;
    const GGameLevelScene* level = getLevel();
    if (level && !isStageCraftGnome())
        setState(kLock);
}

bool GOnRoadLocationNode::onMouseUp(CEventMouseInputLeftUp* event) {
    const GGameLevelScene* level = getLevel();
    if (level && level->isPaused())
        return true;
    // Letting go away from the location cancels the press, so coming back later doesn't click it.
    if (!isEnabled() || !isHitBy(event)) {
        setPressed(false);
        return false;
    }
    // Only a press that began on the location leads to a click; a button released here after being
    // pressed elsewhere does nothing.
    if (!isPressed())
        return false;
    if (!isAvailableForPointer())
        return true;
    click();
    return false;
}

void GOnRoadLocationNode::showRandomResourcePopup(bool keepShown, bool bright) {
    const GResourceAmounts& store = getResourceAmounts();
    if (store.empty() || isStageCraftGnome())
        return;
    SNameId last;
    s32 amount = 0;
    // The loop runs to the end, so the popup shows the last entry in the store's order, even when
    // its amount is 0.
    for (auto entry = store.getIterator(); !entry.atEnd(); ++entry) {
        last = entry->getKey();
        amount = entry->getValue();
    }
    showResourcePopup(last, amount, keepShown, bright);
}

} // namespace qen
