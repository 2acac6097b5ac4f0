#include "game/buildings/GBuildingNode.h"

#include "game/level/GWGridNode.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;

// A building without arrival markers is reached at its bottom centre; the
// point is converted into the level's space like the markers are, once per
// binding.
TEST(BuildingAnchors, TheBottomCentreConvertsOnceIntoTheLevelsSpace) {
    refptr<BaseNode> world(new BaseNode());
    world->setPosition(core::vector3df(7.f, 3.f, 0.f));
    auto* building = new test::TestBuilding(SContentKey(), world.get());
    building->releaseRef();
    building->setPosition(core::vector3df(100.f, 50.f, 0.f));
    building->setPivotPoint(core::vector2df(10.f, 20.f));
    building->setBounds(core::vector3df(41.f, 30.f, 0.f));
    auto* marked = new test::TestBuilding(SContentKey(), world.get());
    marked->releaseRef();
    marked->setPosition(core::vector3df(100.f, 50.f, 0.f));
    test::addNamed<BaseNode>(marked, "WorkerArrivalPosition")->setPosition(core::vector3df(5.f, 6.f, 0.f));
    refptr<GWGridNode> grid(new GWGridNode());
    world->updateAbsoluteTransform();

    struct SCase {
        test::TestBuilding* building;
        core::vector2df converted;
    };
    // Below the pivot-shifted box: floor(100 - 10 + 41 / 2 + 0.5) and
    // 50 - 20 + 30; a marker moves with the building's position.
    const SCase cases[] = {{building, core::vector2df(111.f, 60.f)}, {marked, core::vector2df(105.f, 56.f)}};
    for (const SCase& row : cases) {
        row.building->bindAnchors();
        ASSERT_EQ(row.building->getArrivalPoints().size(), 1u);
        row.building->convertAnchorPoints(grid.get(), world.get());
        EXPECT_EQ(row.building->getArrivalPoints()[0], row.converted);
        row.building->convertAnchorPoints(grid.get(), world.get());
        EXPECT_EQ(row.building->getArrivalPoints()[0], row.converted) << "a second conversion moves nothing";
        row.building->bindAnchors();
        row.building->convertAnchorPoints(grid.get(), world.get());
        EXPECT_EQ(row.building->getArrivalPoints()[0], row.converted) << "points bound again convert again";
    }
}

} // namespace
} // namespace qen
