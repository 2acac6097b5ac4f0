/*
 * Gives level objects their shared groundwork: a screen rectangle, a resource store and children
 * cloned from templates. The rectangle is recomputed with each transform update, through the
 * matrix of the node that bindRenderRect found or the object's own. Resource entries stay in the
 * store at 0, so emptiness is judged by amounts and not by the number of entries. addResources
 * depends on setLevel having been called with a level.
 */
#include "game/level/GObjectNode.h"

#include "core/events/RouteEvent.h"
#include "game/level/GGameLevelScene.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventNode.h"

namespace qen {

namespace {

// The render rectangle's names, in the order they are looked for.
const SNameId kRenderRectNames[] = {SNameId("RenderRect"), SNameId("Bg"), SNameId("bg")};
// Children and grandchildren are searched, nothing deeper.
constexpr s32 kRenderRectDepth = 2;

} // namespace

GObjectNode::GObjectNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
}

GObjectNode::~GObjectNode() {
    Resources.clear();
    // Detaches the object from its scheduler, so that it is not ticked after its destruction.
    setScheduler(nullptr);
}

// Only the resource store is added to what the control copies; the level, its configurations and
// the render rectangle have to be bound on the copy itself.
void GObjectNode::copyValuesFrom(const BaseNode* source) {
    ControlNode::copyValuesFrom(source);
    const GObjectNode* object = nodeCast<GObjectNode>(source);
    if (!object || object == this)
        return;
    Resources = object->Resources;
}

bool GObjectNode::tick(u32) { return true; }

bool GObjectNode::update(u32) { return true; }

void GObjectNode::setLevel(GGameLevelScene* level) {
    if (!level)
        return;
    Level = level;
    // The configurations are read once here; if the level gets others later, setLevel has to be
    // called again.
    LevelConfiguration = level->getLevelConfiguration();
    ObjectsConfiguration = level->getObjectsConfiguration();
}

// --- Screen rectangle ------------------------------------------------------------

void GObjectNode::updateAbsoluteTransform() {
    ControlNode::updateAbsoluteTransform();
    // Only the matrix comes from the render rectangle node; width and height are the object's own
    // bounds.
    const BaseNode* rectNode = RenderRectNode ? RenderRectNode : this;
    const core::matrix4& m = rectNode->getAbsoluteTransform();
    const f32 width = getBounds().x;
    const f32 height = getBounds().y;
    // The corners are taken as they come, not re-ordered.
    ScreenRect.x1 = m[12];
    ScreenRect.y1 = m[13];
    // The far corner run through the matrix, with m[12] and m[13] as the translation. With a scale
    // of 2, a translation of (100, 50) and bounds of 40x30, the rectangle runs from (100, 50) to
    // (180, 110).
    ScreenRect.x2 = m[0] * width + m[4] * height + m[12];
    ScreenRect.y2 = m[1] * width + m[5] * height + m[13];
}

void GObjectNode::bindRenderRect() {
    RenderRectNode = nullptr;
    // The order of names outranks the depth: a grandchild "RenderRect" is taken before a direct
    // child "Bg".
    for (SNameId name : kRenderRectNames) {
        RenderRectNode = findChildByName(name, kRenderRectDepth);
        if (RenderRectNode)
            break;
    }
    // Brings ScreenRect in line with the new choice at once instead of at the next transform
    // update.
    updateAbsoluteTransform();
}

// --- Resource store ------------------------------------------------------------------

s32 GObjectNode::getResourceTotal() const {
    s32 total = 0;
    for (auto it = Resources.getIterator(); !it.atEnd(); ++it)
        total += it->getValue();
    return total;
}

s32 GObjectNode::getResourceKindCount() const {
    s32 count = 0;
    for (auto it = Resources.getIterator(); !it.atEnd(); ++it)
        count += it->getValue() > 0 ? 1 : 0;
    return count;
}

// Counts entries above 0, because moveResourcesTo leaves its entries behind at 0.
bool GObjectNode::isResourceStoreEmpty() const { return getResourceKindCount() == 0; }

// One satisfied entry is enough: a store of 1 and 5 meets a demand of 3 and 5 through the second.
// A demanded amount of 0 is met even by an absent entry.
bool GObjectNode::canSupplyAny(const GResourceAmounts& demand) const {
    for (auto it = demand.getIterator(); !it.atEnd(); ++it) {
        const auto* held = Resources.find(it->getKey());
        if ((held ? held->getValue() : 0) >= it->getValue())
            return true;
    }
    return false;
}

// The target must be another store: given the object's own, each amount would be doubled and then
// set to 0.
bool GObjectNode::moveResourcesTo(GResourceAmounts& target) {
    for (auto it = Resources.getIterator(); !it.atEnd(); ++it) {
        target[it->getKey()] += it->getValue();
        it->getValue() = 0;
    }
    return true;
}

void GObjectNode::addResources(const GResourceAmounts& amounts) {
    if (!Level)
        return;
    for (auto it = amounts.getIterator(); !it.atEnd(); ++it) {
        if (!Level->isWorkerKind(it->getKey()))
            Resources[it->getKey()] += it->getValue();
    }
}

// --- Template children -------------------------------------------------------------

void GObjectNode::instantiateChildTemplate(NodeWatchPtr<BaseNode>& slot, SNameId name) {
    SceneManager* manager = getSceneManager();
    BaseNode* root = getTemplateRoot();
    if (!manager || !root)
        return;
    // A slot filled with a node from elsewhere is left untouched; an empty one, or one holding a
    // child of the root, is looked up afresh.
    if (slot && slot->getParent() != root)
        return;
    // Assigned even when nothing is found, so the slot is empty if no template turns up below.
    slot = root->findChildByName(name, 1);
    if (slot)
        return;
    TemplateCollectionNode* templates = manager->getTemplateCollection();
    BaseNode* prototype = templates ? templates->findTemplate(name) : nullptr;
    if (!prototype)
        return;
    BaseNode* clone = prototype->cloneNode(this, nullptr);
    slot = clone;
    // Created at run time: the scene is written without it.
    clone->setPartNode(true);
    auto* changed = new CEventNodeTemplatesChanged(templates);
    RouteEvent(clone, ERM_TUNNEL, changed);
    // Gives up the creator's reference once routing is done.
    changed->releaseRef();
}

} // namespace qen
