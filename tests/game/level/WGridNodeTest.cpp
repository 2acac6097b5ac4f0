#include "game/level/GWGridNode.h"

#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "game/nodes/GSplineNode.h"

#include "game/level/LevelTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace qen {
namespace {

// A "Scene" node with the walk grid and, beside it, "SplineRoads".
struct SGridWorld {
    explicit SGridWorld(f32 width, f32 height, f32 cellSize = 32.f, f32 skew = 0.f) : scene(new BaseNode()) {
        grid = test::addNamed<GWGridNode>(scene.get(), "WGrid");
        roads = test::addNamed<BaseNode>(scene.get(), "SplineRoads");
        grid->setBounds(core::vector3df(width, height, 0.f));
        grid->setCellSize(core::vector2df(cellSize, cellSize));
        CProperties properties;
        properties.setFloat("Skew", skew);
        grid->readProperties(properties);
    }

    GSplineNode* addRoad(std::initializer_list<core::vector2df> points, bool visible = true) {
        GSplineNode* road = test::addNamed<GSplineNode>(roads, "Road");
        for (const core::vector2df& point : points)
            road->getCurve().addPoint(point);
        road->setVisible(visible);
        return road;
    }

    void rasterize() {
        grid->afterLoad();
        grid->rasterizeRoads();
    }

    // The road cells as rows of '#' and '.'.
    std::string map() const {
        std::string text;
        for (s32 r = 0; r < grid->getRows(); ++r) {
            for (s32 c = 0; c < grid->getColumns(); ++c)
                text += grid->isRoadCell(c, r) ? '#' : '.';
            text += '/';
        }
        return text;
    }

    core::refptr<BaseNode> scene;
    GWGridNode* grid = nullptr;
    BaseNode* roads = nullptr;
};

struct SGoldenOffset {
    s32 column, row, dx, dy;
};

void expectOffsets(const GWGridNode& grid, std::initializer_list<SGoldenOffset> golden) {
    for (const SGoldenOffset& cell : golden) {
        SCOPED_TRACE(testing::Message() << "cell " << cell.column << "," << cell.row);
        const SCellOffset offset = grid.getCellOffset(cell.column, cell.row);
        EXPECT_EQ(offset.dx, cell.dx);
        EXPECT_EQ(offset.dy, cell.dy);
    }
}

TEST(WGridNodeTest, SizesItsCellsByCeilingAndAnswersZeroOffsetsOutside) {
    SGridWorld world(100.f, 100.f);
    world.rasterize();
    EXPECT_EQ(world.grid->getColumns(), 4);
    EXPECT_EQ(world.grid->getRows(), 4);
    // No "SplineRoads" content: no road anywhere.
    EXPECT_EQ(world.map(), "..../..../..../..../");
    expectOffsets(*world.grid, {{-1, 0, 0, 0}, {4, 0, 0, 0}, {0, 4, 0, 0}});
}

TEST(WGridNodeTest, StraightRoadMarksItsRowWithTheOffsetToItsLine) {
    SGridWorld world(128.f, 64.f);
    world.addRoad({{0.f, 20.f}, {128.f, 20.f}});
    world.rasterize();
    EXPECT_EQ(world.map(), "####/..../");
    expectOffsets(*world.grid, {{0, 0, 0, 4}, {1, 0, 0, 4}, {2, 0, 0, 4}, {3, 0, 0, 4}, {0, 1, 0, 0}});
}

TEST(WGridNodeTest, CrossingCellAveragesBothRoadsAndTheLastCellIsOverwritten) {
    SGridWorld world(96.f, 96.f);
    // A vertical road through column 2 six units left of its centres, then a
    // vertical one through column 1, then a horizontal one through row 1
    // four units below its centres, ending in column 2.
    world.addRoad({{74.f, 0.f}, {74.f, 96.f}});
    world.addRoad({{42.f, 0.f}, {42.f, 96.f}});
    world.addRoad({{0.f, 52.f}, {96.f, 52.f}});
    world.rasterize();
    EXPECT_EQ(world.map(), ".##/###/.##/");
    expectOffsets(*world.grid,
                  {
                      {1, 0, -6, 0},
                      {2, 0, -6, 0},
                      {0, 1, 0, 4},
                      // Crossed by the second and the third road: ((-6 + 0) / 2, (0 + 4) / 2).
                      {1, 1, -3, 2},
                      // Crossed by the first road, then the last cell of the third.
                      {2, 1, 0, 4},
                      {2, 2, -6, 0},
                  });
}

TEST(WGridNodeTest, RoadLeavingTheGridMarksOnlyTheCellsInside) {
    SGridWorld world(64.f, 64.f);
    // Ten units above the grid, which still counts as row 0, and on out to
    // the right; then one leaving downwards.
    world.addRoad({{0.f, -10.f}, {96.f, -10.f}});
    world.addRoad({{48.f, 40.f}, {48.f, 100.f}});
    world.rasterize();
    EXPECT_EQ(world.map(), "##/.#/");
    // 26 units above the centres, cut to half a cell.
    expectOffsets(*world.grid, {{0, 0, 0, -16}, {1, 0, 0, -16}, {1, 1, 0, 0}});
}

TEST(WGridNodeTest, InvisibleOrPointlikeSplinesAndOtherChildrenAddNoRoad) {
    SGridWorld world(64.f, 32.f);
    world.addRoad({{0.f, 16.f}, {64.f, 16.f}}, false);
    test::addNamed<BaseNode>(world.roads, "NotASpline");
    world.addRoad({{40.f, 16.f}});
    world.addRoad({});
    world.rasterize();
    EXPECT_EQ(world.map(), "../");
}

TEST(WGridNodeTest, SkewShiftsEveryRowAndTheSetterClampsIt) {
    SGridWorld world(64.f, 64.f, 32.f, 16.f);
    EXPECT_FLOAT_EQ(world.grid->getSkew(), 16.f); // read from the file unchanged
    world.addRoad({{40.f, 0.f}, {40.f, 64.f}});
    world.rasterize();
    // Row 1 starts 16 units further right, so x = 40 lies in its column 0.
    EXPECT_EQ(world.map(), ".#/#./");
    expectOffsets(*world.grid, {{1, 0, -8, 0}, {0, 1, 8, 0}});

    CProperties file;
    file.setFloat("Skew", 25.f);
    world.grid->readProperties(file);
    EXPECT_FLOAT_EQ(world.grid->getSkew(), 25.f);
    world.grid->setSkew(25.f);
    EXPECT_FLOAT_EQ(world.grid->getSkew(), 10.f);
    world.grid->setSkew(-25.f);
    EXPECT_FLOAT_EQ(world.grid->getSkew(), -10.f);
}

TEST(WGridNodeTest, OffsetsOfLargeCellsStayWithinASignedByte) {
    SGridWorld world(300.f, 300.f, 300.f);
    world.addRoad({{0.f, 290.f}, {300.f, 290.f}});
    world.rasterize();
    // 140 units below the centre: within half a cell, but not a byte.
    expectOffsets(*world.grid, {{0, 0, 0, 127}});
}

TEST(WGridNodeTest, CellSizeBelowOneIsRefusedAndLeavesNoGrid) {
    for (f32 size : {0.f, -32.f, 0.5f}) {
        SCOPED_TRACE(size);
        test::LogRecorder log;
        SGridWorld world(64.f, 64.f, size);
        world.addRoad({{0.f, 16.f}, {64.f, 16.f}});
        world.rasterize();
        EXPECT_FALSE(world.grid->isUsable());
        EXPECT_EQ(world.grid->getCells().size(), 0u);
        EXPECT_TRUE(log.has("cell size")) << size;
    }
}

TEST(WGridNodeTest, AbsurdSizesAreRefusedAndEmptyBoundsHaveNoCells) {
    struct SCase {
        f32 width, height, cellSize;
        bool logged;
    };
    const SCase cases[] = {
        {1e9f, 1e9f, 32.f, true},          // far too many cells
        {64.f, 64.f, std::nanf(""), true}, // not a number
        {0.f, 64.f, 32.f, false},          // nothing to cover
        {-64.f, 64.f, 32.f, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.width);
        test::LogRecorder log;
        SGridWorld world(c.width, c.height, c.cellSize);
        world.addRoad({{0.f, 16.f}, {64.f, 16.f}});
        world.rasterize();
        EXPECT_FALSE(world.grid->isUsable());
        EXPECT_EQ(world.grid->getCells().size(), 0u);
        EXPECT_EQ(log.has("Walk grid"), c.logged);
    }
}

TEST(WGridNodeTest, PropertiesAreWrittenOnlyWhenTheyDifferFromTheDefaults) {
    core::refptr<GWGridNode> grid(new GWGridNode());
    CProperties plain;
    grid->writeProperties(plain);
    EXPECT_EQ(plain.get("CellSize"), nullptr);
    EXPECT_EQ(plain.get("Skew"), nullptr);
    EXPECT_EQ(plain.get("ShowGrid"), nullptr);

    grid->setCellSize(core::vector2df(16.f, 24.f));
    grid->setSkew(2.5f);
    grid->setShowGrid(false);
    CProperties changed;
    grid->writeProperties(changed);
    core::refptr<GWGridNode> copy(new GWGridNode());
    copy->readProperties(changed);
    EXPECT_EQ(copy->getCellSize(), core::vector2df(16.f, 24.f));
    EXPECT_FLOAT_EQ(copy->getSkew(), 2.5f);
    EXPECT_FALSE(copy->getShowGrid());
}

TEST(WGridNodeTest, CopyTakesTheCellsButNotTheOffsets) {
    SGridWorld world(64.f, 32.f);
    world.addRoad({{0.f, 20.f}, {64.f, 20.f}});
    world.rasterize();
    core::refptr<GWGridNode> copy(new GWGridNode());
    copy->copyValuesFrom(world.grid);
    EXPECT_EQ(copy->getColumns(), 2);
    EXPECT_TRUE(copy->isRoadCell(1, 0));
    expectOffsets(*copy, {{1, 0, 0, 0}});
}

} // namespace
} // namespace qen
