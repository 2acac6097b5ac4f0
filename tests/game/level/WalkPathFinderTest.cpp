/*
 * Checks the path search at two levels: on bare cost maps addressed by column and row, and on
 * world points that a grid node translates into cells. The finder holds the costs, 0 for open and
 * 255 for blocked, and has to be allocated before costs can be stored or a search can succeed. The
 * world functions take the grid and the finder together, so both must have the same dimensions.
 * Paths run from the goal back to the start at both levels.
 */
#include "game/level/GWalkPathFinder.h"

#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "game/level/GWGridNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

// A cost map drawn as text: '.' costs 0, '#' is blocked, rows top first.
void drawCosts(GWalkPathFinder& finder, const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and all rows should be
    // equally long; cells beyond the allocated width would be ignored by setCost.
    finder.allocate(static_cast<s32>(rows[0].size()), static_cast<s32>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            finder.setCost(static_cast<s32>(x), static_cast<s32>(y), rows[y][x] == '#' ? 255 : 0);
}

// Turns the path into pairs so that whole paths can be compared with one equality check.
std::vector<std::pair<s32, s32>> cellsOf(const GCellPath& path) {
    std::vector<std::pair<s32, s32>> cells;
    for (const SGridCell& cell : path)
        cells.push_back({cell.column, cell.row});
    return cells;
}

using Cells = std::vector<std::pair<s32, s32>>;

struct SSearchCase {
    const char* name;
    std::vector<std::string> map; // empty: a freshly allocated 4 x 3 finder
    SGridCell start, goal;
    bool smooth;
    bool found;
    Cells path; // goal first
};

// Every path below was worked out by hand from the search's steps: the
// neighbour order (rows, then columns), the estimates, and the heap's ties
// (a new item rises over an equal one).
TEST(WalkPathFinderTest, SearchesFollowTheirRulesStepByStep) {
    // In the "equal estimates" case the start (0, 1) meets (1, 0) before (1, 2), and both promise
    // the same length; the later one rises in the heap, so the path runs through the bottom row.
    // In the smoothing case (1, 0) can go, but (2, 1) stays, because a straight line from (0, 0)
    // to (2, 2) would cross the blocked cell (1, 1).
    const SSearchCase cases[] = {
        {"same cell fails", {"...", "..."}, {1, 1}, {1, 1}, false, false, {}},
        {"blocked goal fails beside road", {"...", ".#.", "..."}, {0, 0}, {1, 1}, false, false, {}},
        {"blocked start fails", {"#..", "..."}, {0, 0}, {2, 1}, false, false, {}},
        {"goal outside fails", {"...", "..."}, {0, 0}, {3, 0}, false, false, {}},
        {"walled off fails", {".#.", ".#.", ".#."}, {0, 0}, {2, 2}, false, false, {}},
        {"diagonal between two blocked cells", {".#", "#."}, {0, 0}, {1, 1}, false, true, {{1, 1}, {0, 0}}},
        {"equal estimates: the later item wins",
         {"...", ".#.", "..."},
         {0, 1},
         {2, 1},
         false,
         true,
         {{2, 1}, {1, 2}, {0, 1}}},
        {"corridor unsmoothed", {"....."}, {0, 0}, {4, 0}, false, true, {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {"corridor smooths to its ends", {"....."}, {0, 0}, {4, 0}, true, true, {{4, 0}, {0, 0}}},
        {"corner cut", {"...", "##.", "##."}, {0, 0}, {2, 2}, false, true, {{2, 2}, {2, 1}, {1, 0}, {0, 0}}},
        {"smoothing keeps the cell a wall needs",
         {"...", "##.", "##."},
         {0, 0},
         {2, 2},
         true,
         true,
         {{2, 2}, {2, 1}, {0, 0}}},
        {"a fresh finder crosses everything", {}, {0, 0}, {3, 2}, false, true, {{3, 2}, {2, 2}, {1, 1}, {0, 0}}},
    };
    for (const SSearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        GWalkPathFinder finder;
        if (c.map.empty())
            finder.allocate(4, 3);
        else
            drawCosts(finder, c.map);
        GCellPath path;
        // The stale cell appears in none of the expected paths, so findPath has to empty its
        // output on failure as well as on success.
        path.push_back(SGridCell{9, 9}); // emptied first
        EXPECT_EQ(finder.findPath(c.start.column, c.start.row, c.goal.column, c.goal.row, path, c.smooth), c.found);
        EXPECT_EQ(cellsOf(path), c.path);
    }
}

TEST(WalkPathFinderTest, SearchesAgainOnTheSameArraysWithoutClearingThem) {
    GWalkPathFinder finder;
    drawCosts(finder, {"...", ".#.", "..."});
    GCellPath first;
    GCellPath second;
    ASSERT_TRUE(finder.findPath(0, 1, 2, 1, first, false));
    ASSERT_TRUE(finder.findPath(0, 1, 2, 1, second, false));
    EXPECT_EQ(cellsOf(first), cellsOf(second));
    // Blocking the lower way round leaves (1, 0) as the only connection, so the new cost must take
    // effect although the arrays still carry the marks of two earlier searches.
    finder.setCost(1, 2, 255);
    ASSERT_TRUE(finder.findPath(0, 1, 2, 1, second, false));
    EXPECT_EQ(cellsOf(second), (Cells{{2, 1}, {1, 0}, {0, 1}}));
}

TEST(WalkPathFinderTest, CostsOutsideTheMapOrUnallocatedAreBlocked) {
    GWalkPathFinder finder;
    GCellPath path;
    // Before allocation each cell reads as blocked, so a search fails without a separate check by
    // the caller.
    EXPECT_EQ(finder.getCost(0, 0), 255);
    EXPECT_FALSE(finder.findPath(0, 0, 1, 0, path, false));
    finder.setCost(0, 0, 3); // ignored
    finder.allocate(2, 2);
    EXPECT_EQ(finder.getCost(1, 1), 0);
    // Writes outside the map are dropped, and reads there keep answering 255 instead of the 9 that
    // was offered.
    finder.setCost(-1, 0, 9);
    finder.setCost(2, 0, 9);
    EXPECT_EQ(finder.getCost(-1, 0), 255);
    EXPECT_EQ(finder.getCost(0, 2), 255);
    finder.fillCost(7);
    EXPECT_EQ(finder.getCost(1, 0), 7);
    finder.release();
    finder.release();
    EXPECT_FALSE(finder.isAllocated());
    // A map with no columns counts as not allocated, even though its row count is valid.
    finder.allocate(0, 5);
    EXPECT_FALSE(finder.isAllocated());
}

// A grid away from the origin with a road along its first row, four units
// below the cell centres.
struct SRoadGrid {
    explicit SRoadGrid(core::vector2df cellSize = {32.f, 32.f}, s32 columns = 4, s32 rows = 2)
        : grid(new GWGridNode()) {
        grid->setPosition(core::vector3df(100.f, 50.f, 0.f));
        grid->setCellSize(cellSize);
        grid->setBounds(core::vector3df(cellSize.x * columns, cellSize.y * rows, 0.f));
        // Cell size and bounds have to be set before afterLoad, and the finder takes its
        // dimensions from the grid only afterwards.
        grid->afterLoad();
        finder.allocate(grid->getColumns(), grid->getRows());
        // Everything is blocked first and then the first row opened, so a path has no way round
        // through the other rows. The costs are written directly; no spline is involved.
        finder.fillCost(255);
        for (s32 c = 0; c < columns; ++c)
            finder.setCost(c, 0, 0);
    }

    core::refptr<GWGridNode> grid;
    GWalkPathFinder finder;
};

TEST(WalkPathFinderTest, WorldPathsEndExactlyAtTheirPointsAndRunFromTheDestination) {
    SRoadGrid road;
    GPointPath path;
    const core::vector2df from(103.f, 60.f); // cell (0, 0)
    const core::vector2df to(225.f, 81.f);   // cell (3, 0)
    // Relative to the grid at (100, 50) the destination is (125, 31), which is column 3, row 0 for
    // cells of 32. The two end cells are replaced by the exact points, while column 2 keeps its
    // centre at 100 + 2 * 32 + 16 = 180.
    ASSERT_TRUE(findWorldPath(road.grid.get(), road.finder, from, to, path, false));
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[0], to);
    EXPECT_EQ(path[1], core::vector2df(180.f, 66.f)); // cell centres, no road offsets here
    EXPECT_EQ(path[2], core::vector2df(148.f, 66.f));
    EXPECT_EQ(path[3], from);
    // The length counts cells, both ends included, and not the steps between them.
    EXPECT_EQ(findPathLength(road.grid.get(), road.finder, from, to), 4);
}

TEST(WalkPathFinderTest, WorldPathsFailWithoutTouchingTheOutputOrThinToOnePoint) {
    SRoadGrid road;
    GPointPath path;
    path.push_back(core::vector2df(1.f, 2.f));
    // Same cell: no search, output unchanged.
    EXPECT_FALSE(findWorldPath(road.grid.get(), road.finder, {101.f, 51.f}, {120.f, 70.f}, path, false));
    EXPECT_EQ(path.size(), 1u);
    // A failed search is reported as -1, so a length of 0 does not have to stand for failure.
    EXPECT_EQ(findPathLength(road.grid.get(), road.finder, {101.f, 51.f}, {120.f, 70.f}), -1);
    // Into the blocked second row.
    EXPECT_FALSE(findWorldPath(road.grid.get(), road.finder, {101.f, 51.f}, {101.f, 90.f}, path, false));
    EXPECT_EQ(path.size(), 1u);
    EXPECT_FALSE(findWorldPath(nullptr, road.finder, {101.f, 51.f}, {200.f, 51.f}, path, false));
    EXPECT_EQ(findPathLength(nullptr, road.finder, {101.f, 51.f}, {200.f, 51.f}), -1);

    // Narrow, tall cells: neighbours in a row are closer than the thinning
    // distance, so the second point is dropped.
    SRoadGrid narrow({10.f, 100.f}, 2, 1);
    GPointPath thinned;
    // The points lie in columns 0 and 1, only 14 units apart. Unlike the failures above, this one
    // does change the output: one point is left in it, and a single point is not reported as a
    // path.
    EXPECT_FALSE(findWorldPath(narrow.grid.get(), narrow.finder, {101.f, 60.f}, {115.f, 60.f}, thinned, false));
    EXPECT_EQ(thinned.size(), 1u);
}

TEST(WalkPathFinderTest, FootprintsBlockTheCellsUnderThemOnAGridAwayFromTheOrigin) {
    SRoadGrid road;
    core::array<core::vector2df> footprint;
    footprint.push_back(core::vector2df(170.f, 60.f)); // cell (2, 0) of a grid at (100, 50)
    footprint.push_back(core::vector2df(10.f, 10.f));  // outside: passed over
    setFootprintCells(*road.grid, road.finder, footprint, 255);
    EXPECT_EQ(road.finder.getCost(2, 0), 255);
    EXPECT_EQ(road.finder.getCost(0, 0), 0);
    // With (2, 0) blocked and the second row closed, the road is cut between its ends.
    EXPECT_EQ(findPathLength(road.grid.get(), road.finder, {103.f, 60.f}, {225.f, 60.f}), -1);
}

} // namespace
} // namespace qen
