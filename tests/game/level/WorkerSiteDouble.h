/*
 * Records what workers do at a site so that a test can read it back. A worker enters Incoming
 * through addIncomingWorker, moves to Present through onWorkerArrived and is taken out by
 * onWorkerLeft, with Log keeping the order of these steps. A site that is not an office also gives
 * each new worker a queue slot, counted by DepartureTurn. The office variant skips the slots and
 * adds residents, logged moves and an expansion flag.
 */
#pragma once

// A building's side of the walk site for the worker tests: the incoming and
// present lists, the queue slots and the departure order of the buildings,
// with a departure clock the test sets by hand.

#include "game/level/GWorkerNode.h"
#include "game/level/IResidentOffice.h"
#include "game/level/events/GameEvents.h"

#include "game/level/LevelSceneTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qen {
namespace test {

class TestWorkSite : public TestPlaceNode {
public:
    using TestPlaceNode::TestPlaceNode;

    void addIncomingWorker(GWorkerNode* worker) override {
        if (std::find(Incoming.begin(), Incoming.end(), worker) != Incoming.end())
            return;
        Incoming.push_back(worker);
        log("incoming", worker);
        // An office lists and logs the worker but gives no slot and leaves the turn alone.
        if (IsOffice)
            return;
        ++DepartureTurn;
        // The slot is given before the turn wraps. With ExpectedWorkers at 3 and a turn of 1, the
        // worker gets slot 2 and the turn then becomes 0.
        worker->setQueueSlot(DepartureTurn < 0 ? 0 : DepartureTurn);
        if (DepartureTurn == ExpectedWorkers - 1)
            DepartureTurn = 0;
    }
    void removeIncomingWorker(GWorkerNode* worker) override {
        const auto it = std::find(Incoming.begin(), Incoming.end(), worker);
        if (it == Incoming.end())
            return;
        Incoming.erase(it);
        log("removed", worker);
    }
    // Slots past the points take the last one.
    core::vector2df getWorkerArrivalPoint(SNameId, s32 index) const override {
        if (Arrivals.empty())
            return core::vector2df();
        const u32 last = Arrivals.size() - 1;
        // The sign is tested before the cast, because -1 as u32 would be huge and pick the last
        // point. With three points, index -1 gives the first, 1 the second and 7 the third.
        return index < 0 ? Arrivals[0] : Arrivals[std::min(static_cast<u32>(index), last)];
    }
    void onWorkerArrived(GWorkerNode* worker) override {
        const auto it = std::find(Incoming.begin(), Incoming.end(), worker);
        // A worker that was never announced, or has already arrived, leaves no trace in Present or
        // Log.
        if (it == Incoming.end())
            return;
        Incoming.erase(it);
        Present.push_back(worker);
        log("arrived", worker);
    }
    void onWorkerLeft(GWorkerNode* worker) override {
        // Nothing here advances the clock, so it stays at 0 until the test changes it.
        DepartureClock = 0;
        DepartedVelocity = worker->getDescription()->Velocity;
        DepartedTemplate = worker->getWorkerKind();
        // A worker that is not in Present is still logged as left, and its velocity and kind are
        // still stored.
        Present.erase(std::remove(Present.begin(), Present.end(), worker), Present.end());
        log("left", worker);
    }
    s32 getDepartureTurn() const override { return DepartureTurn; }
    void setDepartureTurn(s32 turn) override { DepartureTurn = turn; }
    s32 getExpectedWorkerCount() const override { return ExpectedWorkers; }
    s32 getDepartureClock() const override { return DepartureClock; }
    s32 getDepartedWorkerVelocity() const override { return DepartedVelocity; }
    SNameId getDepartedWorkerTemplate() const override { return DepartedTemplate; }
    core::vector2df getWorkerLookPosition() const override { return LookPosition; }
    core::stringc getWorkerWorkStates() const override { return WorkStates; }

    void setStageActive(bool active) override { StageActive = active; }
    bool handleEvent(CEvent* event) override {
        if (event->getTypeId() == GET_STAGE_READY)
            ++StageReadyEvents;
        return TestPlaceNode::handleEvent(event);
    }

    void log(const char* what, GWorkerNode* worker) {
        Log += std::string(what) + " " + worker->getName().getName().c_str() + ";";
    }

    bool IsOffice = false;
    // The lists hold plain pointers without a reference, so the test must keep its workers alive.
    std::vector<GWorkerNode*> Incoming;
    std::vector<GWorkerNode*> Present;
    // Starts at -1 because the turn is raised before use, which gives the first worker slot 0.
    s32 DepartureTurn = -1;
    s32 ExpectedWorkers = 0;
    s32 DepartureClock = kDefaultDepartureClock;
    s32 DepartedVelocity = kDefaultDepartedWorkerVelocity;
    SNameId DepartedTemplate;
    core::vector2df LookPosition;
    core::stringc WorkStates;
    std::string Log;
    bool StageActive = false;
    int StageReadyEvents = 0;
};

// A main office: residents by kind, handing them over by the log, and the
// expansion counted.
class TestOffice : public TestWorkSite, public IResidentOffice {
public:
    TestOffice(const SContentKey& key = SContentKey(), BaseNode* parent = nullptr, SceneManager* manager = nullptr)
        : TestWorkSite(key, parent, manager) {
        IsOffice = true;
    }

    bool hasResidentKind(SNameId kind) const override {
        return std::find(ResidentKinds.begin(), ResidentKinds.end(), kind) != ResidentKinds.end();
    }
    void addResident(GWorkerNode* worker) override {
        if (!worker)
            return;
        // Residents and ResidentKinds grow together, so one index fits both. Adding a worker twice
        // lists it twice.
        Residents.push_back(worker);
        ResidentKinds.push_back(worker->getWorkerKind());
        worker->setHome(this);
    }
    // Only the kind is noted, as "kind;". The residents stay in their lists.
    void moveResidentsTo(GObjectNode*, SNameId kind) override { Moves += std::string(kind.getName().c_str()) + ";"; }
    bool isExpanded() const override { return Expanded; }
    void startExpanding() override {
        // Counts every call, so a second start shows up even though Expanded is already true.
        ++ExpandingTasks;
        Expanded = true;
    }

    std::vector<GWorkerNode*> Residents;
    std::vector<SNameId> ResidentKinds;
    std::string Moves;
    bool Expanded = false;
    int ExpandingTasks = 0;
};

} // namespace test
} // namespace qen
