/*
 * Finds walking routes by an A* search over a grid of cell costs, with a binary heap as the open
 * list. allocate must run before costs are set, and its size should match the grid whose cells are
 * passed in. findPath lists cells from the goal back to the start and can shorten them with
 * smoothPath; findWorldPath turns them into points on the roads. State per cell and state per heap
 * item live in separate arrays, linked by CellItem and ItemPosition. Searches share these arrays,
 * so one finder runs one search at a time.
 */
#include "game/level/GWalkPathFinder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qen {

namespace {

template <class T>
void allocateFilled(core::array<T>& values, u32 count, T value) {
    values.clear();
    values.set_used(count);
    for (u32 i = 0; i < count; ++i)
        values[i] = value;
}

// The cell coordinate of a sample on a traced line: truncated, one lower
// for samples not above 0, and never negative.
s32 sampleCell(f32 s) {
    const s32 cell = s > 0.f ? static_cast<s32>(s) : static_cast<s32>(s - 1.f);
    return cell < 0 ? 0 : cell;
}

} // namespace

void GWalkPathFinder::allocate(s32 columns, s32 rows) {
    // Released first, so a refused size leaves the finder empty instead of at its former size.
    release();
    if (columns <= 0 || rows <= 0)
        return;
    Columns = columns;
    Rows = rows;
    const u32 cells = static_cast<u32>(columns * rows);
    // Heap positions and item numbers start at 1, leaving index 0 unused. A cell is added at most
    // once per search, so the items never outnumber the cells.
    const u32 items = cells + 2;
    allocateFilled<u8>(Cost, cells, 0);
    allocateFilled<u8>(ListState, cells, ELS_NONE);
    allocateFilled<s32>(ParentX, cells, 0);
    allocateFilled<s32>(ParentY, cells, 0);
    allocateFilled<f32>(G, cells, 0.f);
    allocateFilled<u32>(CellItem, cells, 0);
    allocateFilled<u32>(OpenList, items, 0);
    allocateFilled<s32>(OpenX, items, 0);
    allocateFilled<s32>(OpenY, items, 0);
    allocateFilled<f32>(F, items, 0.f);
    allocateFilled<f32>(H, items, 0.f);
    allocateFilled<u32>(ItemPosition, items, 0);
}

void GWalkPathFinder::release() {
    Columns = 0;
    Rows = 0;
    HeapSize = 0;
    LastItem = 0;
    Cost.clear();
    ListState.clear();
    ParentX.clear();
    ParentY.clear();
    G.clear();
    CellItem.clear();
    OpenList.clear();
    OpenX.clear();
    OpenY.clear();
    F.clear();
    H.clear();
    ItemPosition.clear();
}

void GWalkPathFinder::fillCost(u8 value) {
    for (u32 i = 0; i < Cost.size(); ++i)
        Cost[i] = value;
}

void GWalkPathFinder::setCost(s32 x, s32 y, u8 value) {
    // Cells outside the grid are ignored, so a footprint may reach over the edge.
    if (isAllocated() && inside(x, y))
        Cost[cellIndex(x, y)] = value;
}

u8 GWalkPathFinder::getCost(s32 x, s32 y) const {
    // Outside the grid everything reads as blocked, so callers need no range check of their own.
    return isAllocated() && inside(x, y) ? Cost[cellIndex(x, y)] : kBlocked;
}

// --- The open list ---------------------------------------------------------------------

void GWalkPathFinder::swapPositions(u32 a, u32 b) {
    const u32 itemA = OpenList[a];
    OpenList[a] = OpenList[b];
    OpenList[b] = itemA;
    // The back references must follow each swap, as relaxOpen uses them to find an item's place in
    // the heap.
    ItemPosition[OpenList[a]] = a;
    ItemPosition[OpenList[b]] = b;
}

void GWalkPathFinder::siftDown() {
    // On equal estimates the item moves down.
    u32 v = 1;
    for (;;) {
        const u32 u = v;
        // The children of position u are 2u and 2u + 1. The second comparison is made against v,
        // so the smaller child is chosen: for 7 above 5 and 4, v goes first to the 5 and then to
        // the 4.
        if (2 * u + 1 <= HeapSize) {
            if (F[OpenList[u]] >= F[OpenList[2 * u]])
                v = 2 * u;
            if (F[OpenList[v]] >= F[OpenList[2 * u + 1]])
                v = 2 * u + 1;
        } else if (2 * u <= HeapSize) {
            if (F[OpenList[u]] >= F[OpenList[2 * u]])
                v = 2 * u;
        }
        if (u == v)
            return;
        swapPositions(u, v);
    }
}

// Lifts an item towards the root at position 1; the parent of position 5 is 2. With orEqual it
// also passes parents of the same estimate, which favours newly found cells over older ones.
void GWalkPathFinder::bubbleUp(u32 position, bool orEqual) {
    while (position != 1) {
        const f32 parent = F[OpenList[position / 2]];
        const f32 own = F[OpenList[position]];
        if (!(orEqual ? parent >= own : parent > own))
            return;
        swapPositions(position, position / 2);
        position /= 2;
    }
}

// The cell must not be listed yet in this search, or it would get a second item and the first
// would be orphaned in the heap.
void GWalkPathFinder::addOpen(s32 x, s32 y, s32 parentX, s32 parentY, f32 g, s32 goalX, s32 goalY) {
    ++HeapSize;
    const u32 item = ++LastItem;
    OpenList[HeapSize] = item;
    ItemPosition[item] = HeapSize;
    OpenX[item] = x;
    OpenY[item] = y;
    const u32 cell = cellIndex(x, y);
    CellItem[cell] = item;
    G[cell] = g;
    // The distance in columns plus rows: from (2, 3) to (5, 7) it is 3 + 4 = 7. It is kept apart
    // from F so that relaxOpen can renew F without knowing the goal.
    H[item] = static_cast<f32>(std::abs(x - goalX) + std::abs(y - goalY));
    F[item] = g + H[item];
    ParentX[cell] = parentX;
    ParentY[cell] = parentY;
    // On equal estimates the new item rises.
    bubbleUp(HeapSize, true);
    ListState[cell] = ELS_OPEN;
}

void GWalkPathFinder::relaxOpen(s32 x, s32 y, s32 parentX, s32 parentY, f32 g) {
    const u32 cell = cellIndex(x, y);
    if (!(g < G[cell]))
        return;
    ParentX[cell] = parentX;
    ParentY[cell] = parentY;
    G[cell] = g;
    const u32 item = CellItem[cell];
    // The estimate can only fall here, so moving up is enough to restore the heap: with H 4,
    // lowering G from 5 to 4 takes F from 9 to 8.
    F[item] = g + H[item];
    bubbleUp(ItemPosition[item], false);
}

// --- The search --------------------------------------------------------------------------

bool GWalkPathFinder::findPath(s32 startX, s32 startY, s32 goalX, s32 goalY, GCellPath& path, bool smooth) {
    path.clear();
    if (!isAllocated() || !inside(startX, startY) || !inside(goalX, goalY))
        return false;
    // Start and goal in one cell count as no path, and the result stays empty.
    if (startX == goalX && startY == goalY)
        return false;
    if (Cost[cellIndex(goalX, goalY)] == kBlocked || Cost[cellIndex(startX, startY)] == kBlocked)
        return false;

    // Only the list states need a reset: the other values of a cell are written when it is listed,
    // before anything reads them.
    std::memset(ListState.pointer(), ELS_NONE, ListState.size());
    G[cellIndex(startX, startY)] = 0.f;
    OpenList[1] = 1;
    ItemPosition[1] = 1;
    OpenX[1] = startX;
    OpenY[1] = startY;
    HeapSize = 1;
    // The start uses item 1 without counting it, so the first neighbour added takes item 1 again.
    // That works because the start has left the heap by then and its coordinates have been read.
    LastItem = 0;

    const u32 goalCell = cellIndex(goalX, goalY);
    // The search ends as soon as the goal is listed, not when it is taken from the heap, so a
    // cheaper way through cells not yet expanded is not looked for.
    while (ListState[goalCell] != ELS_OPEN) {
        if (HeapSize == 0)
            return false;
        const u32 top = OpenList[1];
        const s32 px = OpenX[top];
        const s32 py = OpenY[top];
        const u32 parentCell = cellIndex(px, py);
        ListState[parentCell] = ELS_CLOSED;
        // The last item takes the root's place and sinks to its level. With one item left it is
        // copied onto itself, and siftDown returns at once on the empty heap.
        OpenList[1] = OpenList[HeapSize];
        ItemPosition[OpenList[1]] = 1;
        --HeapSize;
        siftDown();

        const f32 parentG = G[parentCell];
        for (s32 y = py - 1; y <= py + 1; ++y) {
            for (s32 x = px - 1; x <= px + 1; ++x) {
                if (!inside(x, y))
                    continue;
                const u32 cell = cellIndex(x, y);
                // Closed cells are final, which also skips the parent itself in the middle of the
                // 3 x 3 block.
                if (ListState[cell] == ELS_CLOSED || Cost[cell] == kBlocked)
                    continue;
                // The 1 makes a free cell cost something too: cost 0 gives a step of 1, cost 3 a
                // step of 4. A diagonal step is judged by its target cell alone, not by the two
                // cells it passes between.
                f32 step = static_cast<f32>(Cost[cell]) + 1.f;
                if (x != px && y != py)
                    step *= kDiagonalFactor;
                if (ListState[cell] == ELS_NONE)
                    addOpen(x, y, px, py, parentG + step, goalX, goalY);
                else
                    relaxOpen(x, y, px, py, parentG + step);
            }
        }
    }

    // Every listed cell leads back to the start; the bound only guards the
    // walk against a broken chain.
    s32 x = goalX;
    s32 y = goalY;
    for (u32 guard = 0; guard < ListState.size() && (x != startX || y != startY); ++guard) {
        path.push_back(SGridCell{x, y});
        const u32 cell = cellIndex(x, y);
        x = ParentX[cell];
        y = ParentY[cell];
    }
    // The loop stops at the start, which has no parent of its own, so it is added here as the last
    // cell.
    path.push_back(SGridCell{startX, startY});
    if (smooth)
        smoothPath(path);
    return true;
}

// --- Smoothing -------------------------------------------------------------------------

bool GWalkPathFinder::isLineClear(const SGridCell& from, const SGridCell& to) const {
    const f32 dx = static_cast<f32>(to.column - from.column);
    const f32 dy = static_cast<f32>(to.row - from.row);
    const f32 length = std::sqrt(dx * dx + dy * dy);
    // Both ends in one cell would mean a division by zero below.
    if (!(length > 0.f))
        return getCost(from.column, from.row) <= kSmoothingLimit;
    const f32 ux = dx / length;
    const f32 uy = dy / length;
    // Samples lie one unit apart from the first cell on. From (0, 0) to (3, 4) the length is 5 and
    // the sample at distance 2 is (1.2, 1.6), in cell (1, 1). With a fractional length the last
    // sample falls short of the end.
    for (f32 distance = 0.f; distance <= length; distance += 1.f) {
        const s32 ix = sampleCell(static_cast<f32>(from.column) + ux * distance);
        const s32 iy = sampleCell(static_cast<f32>(from.row) + uy * distance);
        if (getCost(ix, iy) > kSmoothingLimit)
            return false;
    }
    return true;
}

// Pulls the path straight from an anchor cell. In A, B, C, D a clear line from A to C removes B;
// if A to D is then blocked, C becomes the next anchor. The first and last cells are never
// removed.
void GWalkPathFinder::smoothPath(GCellPath& path) const {
    GCellPath::Iterator anchor = path.begin();
    for (;;) {
        GCellPath::Iterator between = anchor;
        if (between == path.end() || ++between == path.end())
            return;
        GCellPath::Iterator candidate = between;
        if (++candidate == path.end())
            return;
        bool blocked = false;
        while (candidate != path.end()) {
            if (!isLineClear(*anchor, *candidate)) {
                blocked = true;
                break;
            }
            // The line makes the cell after the anchor unnecessary.
            GCellPath::Iterator unnecessary = anchor;
            ++unnecessary;
            // The erased cell always lies before the candidate, so the candidate itself stays in
            // the path.
            path.erase(unnecessary);
            ++candidate;
        }
        // The line reached the end of the path, so nothing is left to shorten.
        if (!blocked)
            return;
        ++anchor;
    }
}

} // namespace qen

namespace qen {

bool GPathThinner::keep(const core::vector2df& point) {
    const f32 dx = point.x - Last.x;
    const f32 dy = point.y - Last.y;
    // Minimum is compared with a squared distance: with 100, a point 10 units away is dropped and
    // one 11 away is kept. Distance counts from the last kept point, so several short moves can
    // add up.
    if (!(dx * dx + dy * dy > Minimum))
        return false;
    Last = point;
    return true;
}

bool findWorldPath(const GWGridNode* grid,
                   GWalkPathFinder& finder,
                   const core::vector2df& from,
                   const core::vector2df& to,
                   GPointPath& path,
                   bool smooth) {
    if (!grid)
        return false;
    const core::vector2df& cellSize = grid->getCellSize();
    // The points added here are the direct line, goal first, yet the answer is false; callers must
    // go by the result and not by whether the path has points.
    if (cellSize.x < 1.f || cellSize.y < 1.f) {
        path.push_back(to);
        path.push_back(from);
        return false;
    }
    const SGridCell start = grid->cellAt(from);
    const SGridCell goal = grid->cellAt(to);
    GCellPath cells;
    if (!finder.findPath(start.column, start.row, goal.column, goal.row, cells, smooth))
        return false;
    // Emptied only once cells were found, so a failed search leaves the caller's earlier points in
    // place.
    path.set_used(0);
    GPathThinner thinner(cellSize);
    for (const SGridCell& cell : cells) {
        const core::vector2df point = grid->roadPoint(cell.column, cell.row);
        if (thinner.keep(point))
            path.push_back(point);
    }
    // Both ends need a point of their own to be written into below.
    if (path.size() <= 1)
        return false;
    // The path runs from goal to start. Its outer points are replaced by the exact positions, so a
    // walk begins and ends there and not at a cell's road point.
    path[0] = to;
    path.getLast() = from;
    return true;
}

s32 findPathLength(const GWGridNode* grid,
                   GWalkPathFinder& finder,
                   const core::vector2df& from,
                   const core::vector2df& to) {
    if (!grid)
        return -1;
    const SGridCell start = grid->cellAt(from);
    const SGridCell goal = grid->cellAt(to);
    GCellPath cells;
    if (!finder.findPath(start.column, start.row, goal.column, goal.row, cells, false))
        return -1;
    // Counts cells with both ends included, so neighbouring cells give 2. Two points in the same
    // cell give -1, as findPath refuses them.
    return static_cast<s32>(cells.size());
}

void setFootprintCells(const GWGridNode& grid,
                       GWalkPathFinder& finder,
                       const core::array<core::vector2df>& footprint,
                       u8 value) {
    // Only the cells under the points themselves are set; the area between them is not filled.
    // Earlier costs are overwritten, not remembered, so undoing a footprint takes a second call
    // with the value wanted.
    for (const core::vector2df& point : footprint) {
        const SGridCell cell = grid.cellAt(point);
        finder.setCost(cell.column, cell.row, value);
    }
}

} // namespace qen
