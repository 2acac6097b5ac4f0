/*
 * Sets up and tears down what the timed jobs on a building share: their place on the scheduler and
 * their progress bar. The constructor arranges both and the destructor undoes them. BarBorrowed
 * carries the origin of the bar from attachProgressBar to detachProgressBar, which only hides a
 * borrowed bar but removes a cloned one.
 */
#include "game/buildings/GGameTask.h"

#include "controls/BaseProgressBarNode.h"
#include "core/events/CEvent.h"
#include "core/events/RouteEvent.h"
#include "core/threads/CScheduler.h"
#include "game/buildings/GBuildingNode.h"
#include "game/level/GGameLevelScene.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventNode.h"

namespace qen {

const wchar_t* const GGameTask::kProgressBarName = L"ProgressBarOverBuilding";

GGameTask::GGameTask(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* configuration)
    : Level(level), Building(building), Configuration(configuration) {
    setCategoryMask(EEC_GAME);
    setInterval(kTickIntervalMs);
    TimerClient::setScheduler(level ? level->SceneNode::getScheduler() : nullptr);
    attachProgressBar();
}

GGameTask::~GGameTask() {
    detachProgressBar();
    TimerClient::setScheduler(nullptr);
}

void GGameTask::attachProgressBar() {
    // A bar from an earlier call goes first, so a second call can't leave two clones on the
    // building.
    detachProgressBar();
    if (!Building)
        return;
    const SNameId name(kProgressBarName);
    BaseNode* holder = Building->getTemplateRoot();
    if (!holder)
        holder = Building;
    if (auto* own = nodeCast<BaseProgressBarNode>(holder->findChildByName(name, 1))) {
        ProgressBar = own;
        BarBorrowed = true;
    } else {
        SceneManager* manager = Level ? Level->getSceneManager() : nullptr;
        TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
        const BaseNode* prototype = templates ? templates->findTemplate(name) : nullptr;
        if (prototype && nodeCast<BaseProgressBarNode>(prototype)) {
            BaseNode* clone = prototype->cloneNode(Building, nullptr);
            ProgressBar = nodeCast<BaseProgressBarNode>(clone);
            auto* changed = new CEventNodeTemplatesChanged(templates);
            RouteEvent(clone, ERM_TUNNEL, changed);
            changed->releaseRef();
            clone->setPartNode(true);
            BarBorrowed = false;
        }
    }
    if (BaseProgressBarNode* bar = ProgressBar.get()) {
        bar->setVisible(false);
        bar->setMinValue(0.f);
        bar->setMaxValue(1.f);
        bar->setValue(0.f);
    }
}

void GGameTask::tellLevel(CEvent* event) const {
    if (Level)
        RouteEvent(Level, ERM_BUBBLE, event);
    // Released even without a level, so a caller can pass a fresh event and must not touch it
    // afterwards.
    event->releaseRef();
}

void GGameTask::detachProgressBar() {
    BaseProgressBarNode* bar = ProgressBar.get();
    if (!bar)
        return;
    // The building owns this bar, so it stays in the tree and ProgressBar keeps watching it.
    if (BarBorrowed) {
        bar->setVisible(false);
        return;
    }
    // Cleared before the removal, which may destroy the clone.
    ProgressBar = nullptr;
    if (BaseNode* parent = bar->getParent())
        parent->removeChild(bar);
}

} // namespace qen
