/*
 * Checks that the roads of a level work: markers lie on road cells, workers can get between the
 * objects and the camp, and an obstacle cuts off just what the layout says. Objects are first
 * reduced to names and points in one coordinate system, then path searches run over costs that are
 * rebuilt for the clear level and again for each obstacle. Problems are appended to the caller's
 * list as text; only a missing grid or camp ends the checks early.
 */
#include "tools/assetgen/RoadChecks.h"

#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWalkPathFinder.h"
#include "scene/TemplateCollectionNode.h"

#include <algorithm>
#include <set>

namespace qen {
namespace assetgen {

namespace {

const SNameId kWorkerArrival("WorkerArrivalPosition");
const SNameId kUnwalkable("UnwalkableRect");
// Markers that must stand on a road, besides the workers' arrival.
const SNameId kOtherMarkers[] = {SNameId("SourcePoint"), SNameId("SourcePointWS")};
// The camp's character markers, read only from its template.
const SNameId kCharacterMarkers[] = {
    SNameId("PlayerArrivalPosition"), SNameId("TrollArrivalPosition"), SNameId("WizardArrivalPosition")};

std::string nameOf(const BaseNode& node) { return node.getName().isEmpty() ? "?" : node.getName().getName().c_str(); }

// Cuts the fractions off, which is enough for a message: (296.7, 624.2) reads as "(296,624)".
std::string pointText(const core::vector2df& point) {
    return "(" + std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y)) + ")";
}

// The set hands the names over sorted and without repeats, so the same fault reads the same on
// each run.
std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "nothing" : text;
}

struct SMarker {
    std::string What;
    core::vector2df Point;
};

// One object of the level as the checks see it.
struct SCheckedObject {
    std::string Name;
    bool Office = false;
    // The points workers walk to.
    std::vector<core::vector2df> Arrivals;
    // Every marker that must lie on a road, with what it is.
    std::vector<SMarker> RoadMarkers;
    core::array<core::vector2df> Footprint;
};

class CRoadChecker {
public:
    CRoadChecker(const std::string& path,
                 GGameLevelScene& level,
                 const TemplateCollectionNode* templates,
                 const SLevelLayout* layout,
                 std::vector<std::string>& faults)
        : Path(path), Level(level), Templates(templates), Layout(layout), Faults(faults) {}

    void run() {
        Grid = Level.getGrid();
        if (!Grid) {
            fault("the level has no usable walk grid \"WGrid\" under \"Scene\"");
            return;
        }
        // Must come before describe(), which reads the absolute transforms of the objects and
        // their markers.
        Level.updateAbsoluteTransform();
        World = Level.getSceneNode();
        for (GObjectNode* object : Level.getAllObjects())
            Objects.push_back(describe(*object));
        // Runs before the search for the camp, so that markers off the road are reported even in a
        // level without one.
        checkMarkersOnRoads();
        // The first camp with an arrival point is taken. From here on Objects must not grow or
        // shrink, since `office` and ReachableWhenClear hold pointers into it.
        const SCheckedObject* office = nullptr;
        for (const SCheckedObject& object : Objects)
            if (object.Office && !object.Arrivals.empty() && !office)
                office = &object;
        if (!office) {
            fault("no camp (GMajorOfficeNode) with a worker arrival point: nothing can be reached");
            return;
        }
        Home = office->Arrivals.front();
        Finder.allocate(Grid->getColumns(), Grid->getRows());
        // Must come before the loop below: checkCutOff looks only at objects that this call has
        // put into ReachableWhenClear.
        checkEverythingReachable();
        for (const SCheckedObject& obstacle : Objects)
            if (obstacle.Footprint.size() > 0)
                checkCutOff(obstacle);
    }

private:
    void fault(const std::string& text) { Faults.push_back(Path + ": " + text); }

    // Takes a point from a node's local space to absolute space and from there into the space of
    // the scene node. If that node stands at (100, 0), an absolute (300, 456) becomes (200, 456).
    // Without a scene node or an inverse the absolute point is kept.
    core::vector2df toWorld(const core::matrix4& transform, const core::vector3df& local) const {
        core::vector3df point = transform.transformVect(local);
        core::matrix4 inverse;
        if (World && World->getAbsoluteTransform().getInverse(inverse))
            point = inverse.transformVect(point);
        return core::vector2df(point.x, point.y);
    }

    core::vector2df markerPoint(const BaseNode& marker) const {
        return toWorld(marker.getAbsoluteTransform(), core::vector3df(0.f, 0.f, 0.f));
    }

    // Gathers the points of an object from its own children first and from its template second. An
    // arrival point goes into two lists: Arrivals serves the path searches, RoadMarkers the check
    // that it lies on a road. As Home is the front of the camp's Arrivals, a marker of the camp's
    // own goes before one from its template.
    SCheckedObject describe(GObjectNode& object) {
        SCheckedObject checked;
        checked.Name = nameOf(object);
        checked.Office = object.isOfType(ELT_MAJOR_OFFICE);
        for (const BaseNode* child : object.getChildren()) {
            if (child->getName() == kWorkerArrival) {
                checked.Arrivals.push_back(markerPoint(*child));
                checked.RoadMarkers.push_back({"arrival point", checked.Arrivals.back()});
            }
            if (child->getName() == kUnwalkable)
                checked.Footprint.push_back(markerPoint(*child));
            for (SNameId other : kOtherMarkers)
                if (child->getName() == other)
                    checked.RoadMarkers.push_back({nameOf(*child), markerPoint(*child)});
        }
        // The template is applied only inside a scene manager: its markers
        // are read from the collection, placed as the object places them.
        const BaseNode* look = Templates ? Templates->findTemplate(object.getTemplateName()) : nullptr;
        if (look) {
            for (const BaseNode* child : look->getChildren()) {
                // The template's children are not part of the level's tree, so their own absolute
                // transforms would not include the object; their local position is put through the
                // object's transform instead.
                const core::vector2df point = toWorld(object.getAbsoluteTransform(), child->getPosition());
                if (child->getName() == kWorkerArrival) {
                    checked.Arrivals.push_back(point);
                    checked.RoadMarkers.push_back({"template arrival point", point});
                }
                if (checked.Office)
                    for (SNameId character : kCharacterMarkers)
                        if (child->getName() == character)
                            checked.RoadMarkers.push_back({nameOf(*child), point});
            }
        }
        return checked;
    }

    void checkMarkersOnRoads() {
        for (const SCheckedObject& object : Objects) {
            for (const SMarker& marker : object.RoadMarkers) {
                // The marker is judged by the cell it falls in, not by its distance from the
                // road's line.
                const SGridCell cell = Grid->cellAt(marker.Point);
                if (!Grid->isRoadCell(cell.column, cell.row))
                    fault(object.Name + ": its " + marker.What + " " + pointText(marker.Point) +
                          " is off the road (cell " + std::to_string(cell.column) + "," + std::to_string(cell.row) +
                          " is no road cell)");
            }
        }
    }

    // Road cells open, and the footprint of `blocking` (if any) blocked.
    void buildCosts(const SCheckedObject* blocking) {
        // The order matters: everything is blocked, then road cells are opened, then the footprint
        // is blocked on top. Filling the whole grid anew also removes the footprint of the
        // obstacle checked before.
        Finder.fillCost(GWalkPathFinder::kBlocked);
        for (s32 row = 0; row < Grid->getRows(); ++row)
            for (s32 column = 0; column < Grid->getColumns(); ++column)
                if (Grid->isRoadCell(column, row))
                    Finder.setCost(column, row, 0);
        if (blocking)
            setFootprintCells(*Grid, Finder, blocking->Footprint, GWalkPathFinder::kBlocked);
    }

    // Searches with the costs last set by buildCosts, which must therefore run first. One arrival
    // point with a path is enough; a negative length counts as no path. An object without arrival
    // points is not reachable.
    bool reachable(const SCheckedObject& object) {
        for (const core::vector2df& arrival : object.Arrivals)
            if (findPathLength(Grid, Finder, arrival, Home) >= 0)
                return true;
        return false;
    }

    void checkEverythingReachable() {
        buildCosts(nullptr);
        const SGridCell home = Grid->cellAt(Home);
        for (const SCheckedObject& object : Objects) {
            // Camps and objects without arrival points have nothing to search for. They stay out
            // of ReachableWhenClear, so checkCutOff passes over them too.
            if (object.Office || object.Arrivals.empty())
                continue;
            // Looks at each arrival point by itself, since reachable() would hide a bad one behind
            // another that works.
            for (const core::vector2df& arrival : object.Arrivals)
                if (Grid->cellAt(arrival) == home)
                    fault(object.Name + ": its arrival point " + pointText(arrival) +
                          " shares the camp's cell, where a path search fails");
            if (reachable(object))
                ReachableWhenClear.insert(&object);
            else
                fault(object.Name + ": no road leads there from the camp, even with every obstacle cleared");
        }
    }

    void checkCutOff(const SCheckedObject& obstacle) {
        // Only this obstacle is blocked and all others count as cleared, so the result shows what
        // it cuts off by itself.
        buildCosts(&obstacle);
        std::set<std::string> cut;
        for (const SCheckedObject& object : Objects) {
            // What no road reaches anyway is reported once, above.
            if (!ReachableWhenClear.count(&object) || reachable(object))
                continue;
            // An obstacle whose own arrival points are cut off is reported apart and kept out of
            // `cut`, so it need not be named in its own CutsOff.
            if (&object == &obstacle)
                fault(obstacle.Name + ": its own arrival point lies behind its blocked cells");
            else
                cut.insert(object.Name);
        }
        // An object the layout does not know, or a check without a layout, has no plan to compare
        // with; only the check of its own arrival points applies.
        const SLayoutObject* planned = Layout ? Layout->find(obstacle.Name) : nullptr;
        if (!planned)
            return;
        // Compared as sets, so the order and repeats in CutsOff do not matter. If the layout names
        // GardenA and the search finds GardenA and GardenB, that is a fault, as is finding
        // neither.
        const std::set<std::string> expected(planned->CutsOff.begin(), planned->CutsOff.end());
        if (cut == expected)
            return;
        // The two sets differ here, so when nothing is cut off the layout must have named
        // something.
        if (cut.empty())
            fault(obstacle.Name + ": its blocked cells cut off nothing from the camp; the layout means " +
                  joined(expected));
        else
            fault(obstacle.Name + ": its blocked cells cut off " + joined(cut) + " from the camp; the layout means " +
                  joined(expected));
    }

    // The path and the fault list are references to the caller's objects and must outlive the
    // checker.
    const std::string& Path;
    GGameLevelScene& Level;
    const TemplateCollectionNode* Templates;
    const SLevelLayout* Layout;
    std::vector<std::string>& Faults;
    GWGridNode* Grid = nullptr;
    const BaseNode* World = nullptr;
    std::vector<SCheckedObject> Objects;
    std::set<const SCheckedObject*> ReachableWhenClear;
    core::vector2df Home;
    GWalkPathFinder Finder;
};

} // namespace

// `templates` and `layout` may be null, which leaves out the template markers or the comparison
// with the plan. Faults are added to the list without clearing it, so one list can serve several
// levels.
void checkLevelRoads(const std::string& path,
                     GGameLevelScene& level,
                     const TemplateCollectionNode* templates,
                     const SLevelLayout* layout,
                     std::vector<std::string>& faults) {
    CRoadChecker checker(path, level, templates, layout, faults);
    checker.run();
}

} // namespace assetgen
} // namespace qen
