#include "game/level/GWorkerSpacing.h"

#include "core/refptr.h"
#include "game/level/GWorkerNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace qen {
namespace {

// A walk of `points` points from (x, y), destination first, along the
// direction given.
core::array<core::vector2df> walk(f32 x, f32 y, u32 points, core::vector2df direction = {1.f, 0.f}) {
    core::array<core::vector2df> path;
    for (u32 i = points; i-- > 0;)
        path.push_back(core::vector2df(x, y) + direction * (100.f * static_cast<f32>(i)));
    return path;
}

class WorkerSpacingTest : public testing::Test {
protected:
    // A worker of width 20 walking the path (default description: Velocity
    // 260 within 100 to 300).
    GWorkerNode* walker(const core::array<core::vector2df>& path) {
        core::refptr<GWorkerNode> worker(new GWorkerNode());
        worker->setBounds(core::vector3df(20.f, 30.f, 0.f));
        worker->startWork(target.get(), path);
        workers.push_back(worker);
        spacing->addWorker(worker.get());
        return worker.get();
    }

    // A fresh spacing runs its pass on the second call.
    void runPass() {
        spacing->update(1);
        spacing->update(1);
    }

    core::refptr<GObjectNode> target{new GObjectNode()};
    core::refptr<GWorkerSpacing> spacing{new GWorkerSpacing()};
    std::vector<core::refptr<GWorkerNode>> workers;
};

TEST_F(WorkerSpacingTest, OverlappingWalkersOfOneDirectionSpreadByPathLength) {
    GWorkerNode* far = walker(walk(0.f, 0.f, 4));
    GWorkerNode* near = walker(walk(5.f, 0.f, 2));
    GWorkerNode* middle = walker(walk(10.f, 0.f, 3));
    runPass();
    EXPECT_EQ(near->getSpeed(), 300);
    EXPECT_EQ(middle->getSpeed(), 200);
    EXPECT_EQ(far->getSpeed(), 100);
}

TEST_F(WorkerSpacingTest, GroupsFollowChainsOfOverlapsOfTheSameDirection) {
    struct SCase {
        const char* name;
        core::vector2df secondDirection;
        f32 secondX, thirdX;
        s32 speeds[3];
    };
    const SCase cases[] = {
        // A overlaps B and B overlaps C, A and C do not: one group.
        {"chain", {1.f, 0.f}, 15.f, 30.f, {300, 200, 100}},
        // B faces down: A and C are too far apart to group.
        {"other direction", {0.f, 1.f}, 15.f, 30.f, {260, 260, 260}},
        // Touching edges do not overlap.
        {"touching", {1.f, 0.f}, 20.f, 40.f, {260, 260, 260}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        spacing = core::refptr<GWorkerSpacing>(new GWorkerSpacing());
        GWorkerNode* a = walker(walk(0.f, 0.f, 2));
        GWorkerNode* b = walker(walk(c.secondX, 0.f, 3, c.secondDirection));
        GWorkerNode* d = walker(walk(c.thirdX, 0.f, 4));
        runPass();
        EXPECT_EQ(a->getSpeed(), c.speeds[0]);
        EXPECT_EQ(b->getSpeed(), c.speeds[1]);
        EXPECT_EQ(d->getSpeed(), c.speeds[2]);
    }
}

TEST_F(WorkerSpacingTest, WorkersNotWalkingKeepTheirSpeed) {
    GWorkerNode* a = walker(walk(0.f, 0.f, 2));
    GWorkerNode* b = walker(walk(5.f, 0.f, 3));
    core::refptr<GWorkerNode> idle(new GWorkerNode());
    idle->setBounds(core::vector3df(20.f, 30.f, 0.f));
    idle->setSpeed(123);
    spacing->addWorker(idle.get());
    spacing->addWorker(idle.get()); // listed once
    spacing->addWorker(nullptr);
    EXPECT_EQ(spacing->getWorkers().size(), 3u);
    runPass();
    EXPECT_EQ(idle->getSpeed(), 123);
    EXPECT_EQ(a->getSpeed(), 300);
    EXPECT_EQ(b->getSpeed(), 100);
}

TEST_F(WorkerSpacingTest, WithA50MsTickAPassRunsEverySixthCall) {
    GWorkerNode* a = walker(walk(0.f, 0.f, 2));
    walker(walk(5.f, 0.f, 3));
    spacing->update(50);
    EXPECT_EQ(spacing->getCountdown(), -50);
    spacing->update(50); // the pass
    EXPECT_EQ(a->getSpeed(), 300);
    a->setSpeed(150);
    const s32 countdowns[] = {200, 150, 100, 50, 0, -50};
    for (s32 expected : countdowns) {
        EXPECT_EQ(spacing->getCountdown(), expected);
        EXPECT_EQ(a->getSpeed(), 150);
        spacing->update(50);
    }
    EXPECT_EQ(spacing->getCountdown(), 200);
    EXPECT_EQ(a->getSpeed(), 300);
}

} // namespace
} // namespace qen
