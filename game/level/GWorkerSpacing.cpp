#include "game/level/GWorkerSpacing.h"

#include "game/level/GWorkerNode.h"

#include <algorithm>

namespace qen {

namespace {

bool isWalking(const GWorkerNode* worker) {
    const s32 state = worker->getWorkerState();
    return state == EWS_WALKING_TO_WORK || state == EWS_WALKING_HOME;
}

// Strictly overlapping on both axes.
bool overlaps(const core::rectf& a, const core::rectf& b) {
    return a.y2 > b.y1 && b.y2 > a.y1 && a.x2 > b.x1 && b.x2 > a.x1;
}

// Takes every walker that faces the member's way and overlaps it out of
// the walkers into the group, each one's own neighbours before the
// member's next ones.
void gatherGroup(GWorkerNode* member, core::array<GWorkerNode*>& walkers, core::array<GWorkerNode*>& group) {
    const core::rectf bounds = member->getWalkBounds();
    u32 i = 0;
    while (i < walkers.size()) {
        GWorkerNode* other = walkers[i];
        if (other->getCurrentDirection() != member->getCurrentDirection() ||
            !overlaps(bounds, other->getWalkBounds())) {
            ++i;
            continue;
        }
        walkers.erase(i);
        group.push_back(other);
        gatherGroup(other, walkers, group);
        // The new member's scan may have taken walkers before this one; the
        // ones this member already passed over fail again, so start anew.
        i = 0;
    }
}

} // namespace

GWorkerSpacing::~GWorkerSpacing() {
    for (GWorkerNode* worker : Workers)
        worker->releaseRef();
}

void GWorkerSpacing::addWorker(GWorkerNode* worker) {
    if (!worker || std::find(Workers.begin(), Workers.end(), worker) != Workers.end())
        return;
    worker->grab();
    Workers.push_back(worker);
}

void GWorkerSpacing::update(u32 elapsed) {
    if (Countdown >= 0) {
        Countdown -= static_cast<s32>(elapsed);
        return;
    }
    Countdown = Interval;
    runPass();
}

void GWorkerSpacing::runPass() {
    if (Workers.size() < 2)
        return;
    // Shared between passes so that they keep their capacity.
    static core::array<GWorkerNode*> walkers;
    static core::array<GWorkerNode*> group;
    walkers.set_used(0);
    for (GWorkerNode* worker : Workers) {
        if (!isWalking(worker) || !worker->getDescription())
            continue;
        worker->setSpeed(worker->getDescription()->Velocity);
        walkers.push_back(worker);
    }
    if (walkers.size() < 2)
        return;
    const GWorkerDescription* limits = walkers[walkers.size() - 1]->getDescription();
    const s32 minimum = limits->MinimumVelocity;
    const s32 maximum = limits->MaximumVelocity;

    while (walkers.size() > 1) {
        group.set_used(0);
        group.push_back(walkers[walkers.size() - 1]);
        walkers.erase(walkers.size() - 1);
        gatherGroup(group[0], walkers, group);
        if (group.size() < 2)
            continue;
        std::stable_sort(group.begin(), group.end(), [](const GWorkerNode* a, const GWorkerNode* b) {
            return a->getPath().size() < b->getPath().size();
        });
        const u32 step = static_cast<u32>(maximum - minimum) / (group.size() - 1);
        for (u32 k = 0; k < group.size(); ++k)
            group[k]->setSpeed(maximum - static_cast<s32>(k * step));
    }
}

} // namespace qen
