// The level's search for the obstacle that blocks the road to an object.

#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/GWGridNode.h"

namespace qen {

namespace {

// Paths of this many cells or more do not count as found.
constexpr u32 kMaxObstaclePathCells = 10000;

// Whether a point of the grid's parent space lies strictly inside the cell.
bool isStrictlyInside(const GWGridNode& grid, const SGridCell& cell, const core::vector2df& point) {
    // Rows are shifted sideways by the skew, and each cell is treated as an upright rectangle.
    // With cells of 40 by 30 and a skew of 10, column 2 of row 3 starts at x = 110, y = 90. A
    // point exactly on an edge lies in no cell.
    const core::vector3df& origin = grid.getPosition();
    const core::vector2df& size = grid.getCellSize();
    const f32 x = point.x - origin.x;
    const f32 y = point.y - origin.y;
    const f32 left = static_cast<f32>(cell.column) * size.x + static_cast<f32>(cell.row) * grid.getSkew();
    const f32 top = static_cast<f32>(cell.row) * size.y;
    return left < x && x < left + size.x && top < y && y < top + size.y;
}

} // namespace

// Null for a null object or one that is no walk site, so the result must be tested.
IWalkSite* walkSiteOf(GObjectNode* object) { return dynamic_cast<IWalkSite*>(object); }

const IWalkSite* walkSiteOf(const GObjectNode* object) { return dynamic_cast<const IWalkSite*>(object); }

// Writes the value into the cells under each unfinished, visible and enabled location, except the
// given one. The dropped pickups are refreshed afterwards because the changed cells can alter what
// is reachable.
void GGameLevelScene::setFootprintCost(u8 value, const GObjectNode* except) {
    if (!Grid)
        return;
    for (GObjectNode* location : OnRoadLocations) {
        const IWalkSite* site = walkSiteOf(location);
        if (!site || location == except || site->getWorkState() == IWalkSite::kWorkStateCompleted)
            continue;
        if (location->isVisible() && location->isEnabled())
            setFootprintCells(*Grid, PathFinder, site->getFootprintPoints(), value);
    }
    for (GObjectNode* place : getWorkingPlaces())
        if (IWalkSite* site = walkSiteOf(place))
            site->updateDroppedPickupsReachability();
}

// Finds the way between target and office as if other obstacles were open, then picks the first
// open, reachable one on it, counted from the office. ObstaclePath and ObstacleIndex are kept for
// splitObstaclePath.
GObjectNode* GGameLevelScene::findBlockingObstacle(GObjectNode* target) {
    const IWalkSite* office = walkSiteOf(MainOffice.get());
    const IWalkSite* site = walkSiteOf(target);
    if (!target || !site || !Grid || !office)
        return nullptr;
    const SNameId worker = GameNameConstants::Worker1;
    const SGridCell goal = Grid->cellAt(office->getWorkerArrivalPoint(worker, -1));

    // Every other obstacle is passable while searching.
    setFootprintCost(1, target);
    GCellPath best;
    bool found = false;
    const s32 arrivals = site->getArrivalPointCount(worker);
    // With fewer than two arrival points the loop runs once with index -1; with three it tries 0,
    // 1 and 2.
    for (s32 i = arrivals < 2 ? -1 : 0; i < (arrivals < 2 ? 0 : arrivals); ++i) {
        const SGridCell start = Grid->cellAt(site->getWorkerArrivalPoint(worker, i));
        GCellPath path;
        if (!PathFinder.findPath(start.column, start.row, goal.column, goal.row, path, false))
            continue;
        // Only a strictly shorter path replaces the best, so the earlier arrival point wins a tie.
        if (path.size() >= kMaxObstaclePathCells || (found && path.size() >= best.size()))
            continue;
        best = path;
        found = true;
    }
    // Must come before the return below, or the obstacles would stay passable after a failed
    // search.
    setFootprintCost(GWalkPathFinder::kBlocked, target);
    if (!found)
        return nullptr;

    // The search ran from the target to the office, so the path runs from
    // the office; the kept one runs from the target.
    ObstaclePath.clear();
    for (const SGridCell& cell : best)
        ObstaclePath.push_front(cell);
    GObjectNode* obstacle = nullptr;
    s32 position = 0;
    for (const SGridCell& cell : best) {
        for (GObjectNode* location : OnRoadLocations) {
            const IWalkSite* candidate = walkSiteOf(location);
            if (!candidate || candidate->getWorkState() != IWalkSite::kWorkStateOpen || !candidate->isReachable())
                continue;
            for (const core::vector2df& point : candidate->getFootprintPoints()) {
                if (isStrictlyInside(*Grid, cell, point)) {
                    obstacle = location;
                    break;
                }
            }
            if (obstacle)
                break;
        }
        if (obstacle)
            break;
        ++position;
    }
    const s32 count = static_cast<s32>(best.size());
    // Converts the position counted from the office into an index counted from the target:
    // position 3 of 10 cells becomes 6. Without an obstacle the index is one past the end.
    ObstacleIndex = obstacle ? count - position - 1 : count;
    BlockingObstacle = obstacle;
    return obstacle;
}

bool GGameLevelScene::splitObstaclePath(GPointPath& towardsOffice, GPointPath& towardsTarget) const {
    if (!Grid || ObstaclePath.empty() || ObstacleIndex < 0)
        return false;
    towardsOffice.set_used(0);
    towardsTarget.set_used(0);
    GPathThinner thinner(Grid->getCellSize());
    s32 i = 0;
    // The counter advances for thinned cells too, so it stays in step with ObstacleIndex. With
    // index 6 of 10 cells, 0 to 6 go towards the target and 6 to 9 towards the office; the
    // obstacle's cell, if kept, joins both. With the index past the end, the office part stays
    // empty.
    for (const SGridCell& cell : ObstaclePath) {
        const core::vector2df point = Grid->roadPoint(cell.column, cell.row);
        if (thinner.keep(point)) {
            if (i <= ObstacleIndex)
                towardsTarget.push_back(point);
            if (i >= ObstacleIndex)
                towardsOffice.push_back(point);
        }
        ++i;
    }
    return true;
}

} // namespace qen
