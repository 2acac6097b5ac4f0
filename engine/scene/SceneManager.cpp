#include "scene/SceneManager.h"

#include "core/events/RouteEvent.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/events/CEventMouseInput.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventScene.h"
#include "video/CQuadBatch2D.h"
#include "video/IVideoDriver.h"

// The manager's construction, queue, schedulers, drawing and input gate; the
// transitions are in SceneManagerTransitions.cpp.

namespace qen {

namespace {

// How many render items ahead of the one drawn the next node is fetched.
constexpr u32 kRenderPrefetchDistance = 8;

} // namespace

SNameId SceneManager::defaultEnterState() { return QEN_NAME_ID("NavTo"); }
SNameId SceneManager::defaultLeaveState() { return QEN_NAME_ID("NavFrom"); }
SNameId SceneManager::defaultBackEnterState() { return QEN_NAME_ID("NavBackTo"); }
SNameId SceneManager::defaultBackLeaveState() { return QEN_NAME_ID("NavBackFrom"); }

SceneManager::SceneManager(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    addCategories(kManagerCategories);
}

SceneManager::~SceneManager() {
    releasePostedEvents();
    // Open scenes forget their schedulers; a scene removed behind the
    // manager's back may be gone already and is not touched.
    for (BaseNode* child : getChildren()) {
        SceneNode* scene = nodeCast<SceneNode>(child);
        if (scene && findSceneScheduler(scene) == scene->getScheduler())
            scene->setScheduler(nullptr);
    }
    if (!SceneSchedulers.empty()) {
        CQENDevice* device = getDevice();
        for (const SSceneScheduler& entry : SceneSchedulers) {
            device->removeEventReceiver(entry.scheduler);
            entry.scheduler->releaseRef();
        }
        SceneSchedulers.clear();
    }
    PendingRemovals.clear();
    Transitions.clear();
    CurrentScene = nullptr;
    removeAllChildren();
    if (Templates)
        Templates->releaseRef();
    Templates = nullptr;
}

const EventMap& SceneManager::getEventMap() {
    static const EventMap map(BaseNode::getEventMap(),
                              {
                                  EventMap::row<&SceneManager::onStateFinished>(),
                              });
    return map;
}

bool SceneManager::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

// --- Scheduler and templates ---------------------------------------------------------

void SceneManager::setScheduler(CScheduler* scheduler) { TimerClient::setScheduler(scheduler); }

void SceneManager::setTemplateCollection(TemplateCollectionNode* collection) {
    if (collection)
        collection->grab();
    if (Templates)
        Templates->releaseRef();
    Templates = collection;
    if (!Templates)
        return;
    CEventNodeTemplatesChanged* changed = new CEventNodeTemplatesChanged(Templates);
    SceneManager::forwardToChildren(ERM_CHILDREN_FIRST, changed);
    changed->releaseRef();
}

// --- Posted events -------------------------------------------------------------------------

void SceneManager::postEvent(IEventHandler* receiver, u32 mode, CEvent* event) {
    if (!receiver || !event)
        return;
    // An event the manager posts to itself (a scene posting to its parent)
    // does not hold the manager: the queue is the manager's own, and a hold
    // would keep it, its scenes and their schedulers alive for good when
    // the event is still waiting as the last other owner lets go.
    const bool held = receiver != static_cast<IEventHandler*>(this);
    if (held)
        receiver->grab();
    event->grab();
    const SPostedEvent entry{receiver, mode, event, held};
    // Delivery takes from the front: what a handler posts comes next.
    if (Delivering)
        PostedEvents.push_front(entry);
    else
        PostedEvents.push_back(entry);
}

bool SceneManager::tick(u32) {
    // A handler may drop the last other reference to the manager.
    grab();
    Delivering = true;
    while (!PostedEvents.empty()) {
        const SPostedEvent entry = PostedEvents.getFirst();
        auto first = PostedEvents.begin();
        PostedEvents.erase(first);
        RouteEvent(entry.receiver, entry.mode, entry.event);
        entry.event->releaseRef();
        if (entry.held)
            entry.receiver->releaseRef();
    }
    Delivering = false;
    processPendingRemovals();
    releaseRef();
    return true;
}

void SceneManager::releasePostedEvents() {
    for (const SPostedEvent& entry : PostedEvents) {
        entry.event->releaseRef();
        if (entry.held)
            entry.receiver->releaseRef();
    }
    PostedEvents.clear();
}

// --- Scene schedulers ------------------------------------------------------------------------

void SceneManager::attachSceneScheduler(SceneNode* scene) {
    if (!scene)
        return;
    CScheduler* scheduler = findSceneScheduler(scene);
    if (!scheduler) {
        CQENDevice* device = getDevice();
        scheduler = device->createScheduler();
        device->addEventReceiver(scheduler, SceneSchedulerPriority);
        SceneSchedulers.push_back({scene, scheduler});
    }
    scene->setScheduler(scheduler);
}

void SceneManager::detachSceneScheduler(SceneNode* scene) {
    for (u32 i = 0; i < SceneSchedulers.size(); ++i) {
        if (SceneSchedulers[i].scene != scene)
            continue;
        CScheduler* scheduler = SceneSchedulers[i].scheduler;
        SceneSchedulers.erase(i);
        getDevice()->removeEventReceiver(scheduler);
        // A scene that outlives its stay here must not point at a freed
        // scheduler.
        if (scene->getScheduler() == scheduler)
            scene->setScheduler(nullptr);
        scheduler->releaseRef();
        return;
    }
}

CScheduler* SceneManager::findSceneScheduler(const SceneNode* scene) const {
    for (const SSceneScheduler& entry : SceneSchedulers) {
        if (entry.scene == scene)
            return entry.scheduler;
    }
    return nullptr;
}

void SceneManager::queueRemoval(BaseNode* node) {
    if (node && PendingRemovals.linearSearch(node) < 0)
        PendingRemovals.push_back(node);
}

void SceneManager::processPendingRemovals() {
    // Taken first: removing a scene may queue more.
    core::array<BaseNode*> pending;
    pending.swap(PendingRemovals);
    for (BaseNode* node : pending) {
        if (SceneNode* scene = nodeCast<SceneNode>(node))
            detachSceneScheduler(scene);
        removeChild(node);
    }
}

// --- Drawing ------------------------------------------------------------------------------------

void SceneManager::collectRenderItems(RenderList& list) {
    if (!isVisible())
        return;
    updateDirty();
    list.push_back({this, nullptr, getAbsoluteTransform()[14]});
}

void SceneManager::render(IVideoDriver* driver) {
    if (!driver)
        return;
    updateDirty();
    for (BaseNode* child : getChildren())
        child->collectRenderItems(Items);
    const RenderList& drawn = DepthSorting && Items.size() > 1 ? Order.sort(Items) : Items;
    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->flushNow();
    batch->begin();
    // Sorted items visit their nodes out of memory order: asking for the
    // nodes a few items ahead hides most of the wait on large lists.
    const u32 count = drawn.size();
    for (u32 i = 0; i < count; ++i) {
        if (i + kRenderPrefetchDistance < count)
            __builtin_prefetch(drawn[i + kRenderPrefetchDistance].node);
        drawn[i].node->render(driver);
    }
    batch->flush();
    // Emptied, not freed: next frame's items fit without allocating.
    Items.set_used(0);
}

// --- Event routing --------------------------------------------------------------------------------

bool SceneManager::forwardToParent(u32 mode, CEvent* event) {
    BaseNode* parent = getParent();
    if (parent && event && parent->wantsEvent(*event))
        return RouteEvent(parent, mode, event);
    return true;
}

bool SceneManager::forwardToChildren(u32 mode, CEvent* event) {
    if (!event)
        return false;
    if (event->isOfType(EET_INPUT)) {
        SceneNode* scene = CurrentScene;
        if (!scene || scene->getParent() != this || isInTransition(scene))
            return false;
        return RouteEvent(scene, ERM_CHILDREN_FIRST, event);
    }
    // Inside another graph the outer manager already sends these to all.
    if (getSceneManager()) {
        const u32 type = event->getTypeId();
        if (type == EET_NODE_ATTACHED_TO_SCENE || type == EET_NODE_TEMPLATES_CHANGED || type == EET_NODE_LOCALE_CHANGED)
            return false;
    }
    // By index, re-reading the size: a handler may open or close scenes.
    for (u32 i = 0; i < getChildren().size(); ++i) {
        if (routeToChild(getChildren()[i], mode, event))
            return true;
    }
    return false;
}

} // namespace qen
