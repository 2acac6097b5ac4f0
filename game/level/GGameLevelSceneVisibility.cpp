/*
 * Decides which on-road objects are shown and which can be hit. Hiding and revealing both change
 * the visible and enabled flags and the OnRoadLocations list, then end in updateHittability, which
 * works out the hit flags again from that state. That pass first collects the smoke polygons of
 * shown, unfinished locations and then tests the centre of each shown, active object against them.
 * The cast helpers let the code ask a node for an optional role and get null when it lacks it.
 */
#include "audio/CSoundManager.h"
#include "device/CQENDevice.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/ILevelPlace.h"
#include "game/level/IWalkSite.h"
#include "nodes/PolygonNode.h"

// Which on-road objects the player sees and can hit: hiding them, revealing
// their groups, and the smoke that covers what lies behind an unfinished
// object.

namespace qen {

namespace {

const SNameId kDisappear("Disappear");
const SNameId kAppear("Appear");
const SNameId kSmoke("Smoke");
const SNameId kNewResourcesCue("NewResources");

bool isShown(const ControlNode* node) { return node->isVisible() && node->isEnabled(); }

// The object's centre in its parent's space: its position, plus half the
// size of its look (or its own without one), less its pivot.
core::vector2df centreOf(const GObjectNode* object) {
    const BaseNode* sized =
        object->getTemplateRoot() ? static_cast<const BaseNode*>(object->getTemplateRoot()) : object;
    const core::vector3df size = sized->getSize();
    const core::vector3df& position = object->getPosition();
    const core::vector2df& pivot = object->getPivotPoint();
    // With position 100, size 40 and pivot 10 in x, the centre is at 100 + 20 - 10 = 110.
    return core::vector2df(position.x + size.x * 0.5f - pivot.x, position.y + size.y * 0.5f - pivot.y);
}

// Holds plain pointers without references, so it must not outlive the updateHittability call that
// fills it.
struct SSmoke {
    GObjectNode* Owner = nullptr;
    PolygonNode* Polygon = nullptr;
};

// Objects and smokes may have different parents, so the centre goes to absolute space first and
// then into each polygon's own space. An object without a parent counts as uncovered.
bool isUnderSmoke(const GObjectNode* object, const core::array<SSmoke>& smokes) {
    const BaseNode* parent = object->getParent();
    if (!parent)
        return false;
    const core::vector2df centre = centreOf(object);
    const core::vector3df absolute =
        parent->getAbsoluteTransform().transformVect(core::vector3df(centre.x, centre.y, 0.f));
    for (const SSmoke& smoke : smokes) {
        // An object's own smoke must not make that object unhittable.
        if (smoke.Owner == object)
            continue;
        core::vector2df local;
        if (smoke.Polygon->absoluteToLocal(core::vector2df(absolute.x, absolute.y), local) &&
            smoke.Polygon->containsPoint(local))
            return true;
    }
    return false;
}

} // namespace

ILevelPlace* levelPlaceOf(GObjectNode* object) { return dynamic_cast<ILevelPlace*>(object); }

const ILevelPlace* levelPlaceOf(const GObjectNode* object) { return dynamic_cast<const ILevelPlace*>(object); }

IStageOffice* stageOfficeOf(GObjectNode* object) { return dynamic_cast<IStageOffice*>(object); }

IOnRoadSite* onRoadSiteOf(GObjectNode* object) { return dynamic_cast<IOnRoadSite*>(object); }

// An object that is no level place is not inactive, so ordinary on-road objects pass the test in
// updateHittability.
bool isInactivePlace(const GObjectNode* object) {
    const ILevelPlace* place = levelPlaceOf(object);
    return place && place->isInactive();
}

void GGameLevelScene::hideObjects(const core::stringc& names) {
    if (names.empty())
        return;
    for (SNameId name : parseNameIdList(names, true)) {
        for (GObjectNode* location : OnRoadLocations) {
            if (location->getName() != name)
                continue;
            const ControlNode* look = location->getTemplateRoot();
            // The state may belong to the location or to its template root, but it is set through
            // the location in both cases. With such a state the node is not made invisible here;
            // disabling it is enough for isShown to reject it.
            if (location->findState(kDisappear) || (look && look->findState(kDisappear))) {
                location->setState(kDisappear);
            } else {
                location->setVisible(false);
            }
            location->setEnabled(false);
            // One location is hidden per listed name, even if several share it.
            break;
        }
    }
    // The smoke of a hidden location no longer counts, so what lay behind it may become hittable.
    updateHittability();
}

void GGameLevelScene::revealGroups(const core::stringc& groups) {
    if (groups.empty())
        return;
    bool pickupAppeared = false;
    for (SNameId name : parseNameIdList(groups, true)) {
        if (auto* hidden = HiddenOnRoadByGroup.find(name)) {
            core::array<GObjectNode*>& locations = hidden->getValue();
            for (GObjectNode* location : locations) {
                location->setEnabled(true);
                location->setVisible(true);
                if (IWalkSite* site = walkSiteOf(location))
                    site->updateReachability();
                IOnRoadSite* site = onRoadSiteOf(location);
                if (site)
                    site->appear();
                // Pickups go to ResourcePickups instead of OnRoadLocations, so the passes over
                // OnRoadLocations below do not visit them through that list.
                if (site && site->isResourcePickup()) {
                    addOnRoadResource(location);
                    pickupAppeared = true;
                } else {
                    OnRoadLocations.push_back(location);
                }
            }
            // A group appears once.
            locations.clear();
        }
        if (auto* others = HiddenOthersByGroup.find(name)) {
            for (BaseNode* node : others->getValue()) {
                node->setVisible(true);
                // These nodes become visible but stay out of hit testing, and updateHittability
                // does not turn it on for them.
                node->setCanBeHit(false);
                node->setState(kAppear);
            }
            others->getValue().clear();
        }
    }
    // The flag gives one cue per call, however many pickups appeared.
    if (pickupAppeared && getSceneManager())
        if (CSoundManager* sounds = getDevice()->SoundManager.get())
            sounds->playCue(kNewResourcesCue.getId());
    // Runs once all the groups are in the list, so locations that were already there are also
    // checked again beside the new ones.
    for (GObjectNode* location : OnRoadLocations) {
        IWalkSite* walk = walkSiteOf(location);
        if (!walk)
            continue;
        walk->updateReachability();
        if (IOnRoadSite* site = onRoadSiteOf(location))
            site->setFirstOnRoad(walk->isReachable());
    }
    updateHittability();
}

// All smokes must be collected before the first object is tested, because a location late in the
// list can cover an earlier one.
void GGameLevelScene::updateHittability() {
    core::array<SSmoke> smokes;
    for (GObjectNode* location : OnRoadLocations) {
        const IWalkSite* site = walkSiteOf(location);
        // A location that is hidden, disabled or completed casts no smoke.
        if (!isShown(location) || (site && site->getWorkState() == IWalkSite::kWorkStateCompleted))
            continue;
        if (auto* polygon = nodeCast<PolygonNode>(location->findChildByName(kSmoke, 1)))
            smokes.push_back(SSmoke{location, polygon});
    }
    auto update = [&smokes](GObjectNode* object) {
        // Objects that are hidden, disabled or inactive keep the hit flag they had.
        if (isShown(object) && !isInactivePlace(object))
            object->setCanBeHit(!isUnderSmoke(object, smokes));
    };
    for (GObjectNode* location : OnRoadLocations)
        update(location);
    for (GObjectNode* place : getWorkingPlaces())
        update(place);
}

} // namespace qen
