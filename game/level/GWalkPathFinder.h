#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/List.h"
#include "core/math/Vector2d.h"
#include "game/level/GWGridNode.h"

namespace qen {

// A path of grid cells.
using GCellPath = core::list<SGridCell>;
// A path of world points.
using GPointPath = core::array<core::vector2df>;

// The walk-cost map of a level and the search over it: one byte per cell
// (0..254 walkable, 255 blocked), searched by A* over the eight neighbours
// of a cell with straight steps costing cost + 1 and diagonal ones 1.4 times
// that, under the Manhattan estimate. The search stops as soon as the goal
// is put on the open list, and diagonal steps may pass between two blocked
// cells, so a path is found quickly but is not always the shortest. Ties
// between equal estimates go to the item added last.
//
// A plain member of the level scene. Every array is allocated once per
// level (allocate); a search allocates nothing but the output list. A
// freshly allocated map costs 0 everywhere.
class GWalkPathFinder {
public:
    static constexpr u8 kBlocked = 255;
    static constexpr f32 kDiagonalFactor = 1.4f;
    // Smoothing treats cells dearer than this as blocking the line.
    static constexpr u8 kSmoothingLimit = 10;

    GWalkPathFinder() = default;
    GWalkPathFinder(const GWalkPathFinder&) = delete;
    GWalkPathFinder& operator=(const GWalkPathFinder&) = delete;

    // Releases the old arrays and makes zero-filled ones of the new size;
    // a size that is not positive leaves the finder unallocated.
    void allocate(s32 columns, s32 rows);
    void release();
    bool isAllocated() const { return Columns > 0 && Rows > 0; }
    s32 getColumns() const { return Columns; }
    s32 getRows() const { return Rows; }

    void fillCost(u8 value);
    // Ignored outside the map.
    void setCost(s32 x, s32 y, u8 value);
    // 255 outside the map.
    u8 getCost(s32 x, s32 y) const;

    // The cells from the goal back to the start, both included. False (and
    // an empty list) when the finder is unallocated, an end lies outside,
    // start and goal are the same cell, either end is blocked or no path
    // exists.
    bool findPath(s32 startX, s32 startY, s32 goalX, s32 goalY, GCellPath& path, bool smooth);
    // Removes the cells a straight line makes unnecessary.
    void smoothPath(GCellPath& path) const;

private:
    enum EListState : u8 { ELS_NONE = 0, ELS_OPEN = 11, ELS_CLOSED = 12 };

    u32 cellIndex(s32 x, s32 y) const { return static_cast<u32>(x * Rows + y); }
    bool inside(s32 x, s32 y) const { return x >= 0 && y >= 0 && x < Columns && y < Rows; }
    bool isLineClear(const SGridCell& from, const SGridCell& to) const;

    void swapPositions(u32 a, u32 b);
    void siftDown();
    // Moves the item at `position` up while its parent's estimate is not
    // above its own (orEqual) or strictly above it.
    void bubbleUp(u32 position, bool orEqual);
    void addOpen(s32 x, s32 y, s32 parentX, s32 parentY, f32 g, s32 goalX, s32 goalY);
    void relaxOpen(s32 x, s32 y, s32 parentX, s32 parentY, f32 g);

    s32 Columns = 0;
    s32 Rows = 0;
    // By cell index (x * Rows + y).
    core::array<u8> Cost;
    core::array<u8> ListState;
    core::array<s32> ParentX;
    core::array<s32> ParentY;
    core::array<f32> G;
    // The item number of an open cell.
    core::array<u32> CellItem;
    // The heap of item numbers in positions 1..HeapSize.
    core::array<u32> OpenList;
    u32 HeapSize = 0;
    u32 LastItem = 0;
    // By item number.
    core::array<s32> OpenX;
    core::array<s32> OpenY;
    core::array<f32> F;
    core::array<f32> H;
    // The heap position of an item, so that a cheaper way to an open cell
    // finds its item without scanning the heap.
    core::array<u32> ItemPosition;
};

} // namespace qen

namespace qen {

// Keeps the points of a world path no closer to each other than a fifth of
// the squared cell diagonal: a point is kept when its squared distance from
// the last kept point is greater.
class GPathThinner {
public:
    explicit GPathThinner(const core::vector2df& cellSize)
        : Minimum((cellSize.x * cellSize.x + cellSize.y * cellSize.y) / 5.f) {}

    // True (and the point becomes the last) when the point is kept.
    bool keep(const core::vector2df& point);

private:
    f32 Minimum;
    core::vector2df Last{-1000.f, -1000.f};
};

// The world path between two points of the grid's parent space, along the
// road points of the cells A* finds: destination first, its end points
// exactly `to` and `from`, thinned. False with `path` unchanged when there is
// no grid or no cell path; false with one point or none when the thinning
// leaves fewer than two.
bool findWorldPath(const GWGridNode* grid,
                   GWalkPathFinder& finder,
                   const core::vector2df& from,
                   const core::vector2df& to,
                   GPointPath& path,
                   bool smooth);

// The cell count of the unsmoothed path between the cells of two points, or
// -1 without a grid or a path (also when both lie in one cell).
s32 findPathLength(const GWGridNode* grid,
                   GWalkPathFinder& finder,
                   const core::vector2df& from,
                   const core::vector2df& to);

// Sets the cost of the cell under each footprint point. Footprints are in
// the grid's parent space like every walk point, so the grid's Position is
// subtracted as for paths; points outside the grid are passed over.
void setFootprintCells(const GWGridNode& grid,
                       GWalkPathFinder& finder,
                       const core::array<core::vector2df>& footprint,
                       u8 value);

} // namespace qen
