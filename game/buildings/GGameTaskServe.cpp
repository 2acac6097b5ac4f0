/*
 * Runs the timed work that workers do at a building: construction, upgrade, repair and fire
 * fighting. The constructors read the work times and ask the main office for workers; update()
 * then waits for them, starts the work, and lets runStep() count scaled time until the work is
 * over. Two clocks run side by side: Elapsed covers the whole work and drives the bar, the step
 * boundaries and the end, while TimeInStep restarts with each step and decides when the next phase
 * plays. The subclasses supply the animations, the start and the result through virtual methods.
 */
#include "game/buildings/GGameTaskServe.h"

#include "controls/BaseProgressBarNode.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GLevelConfiguration.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWorkerNode.h"
#include "game/level/events/GameEvents.h"

#include <algorithm>

namespace qen {

namespace {

constexpr u32 kMajorOfficeTypeId = 2064;

// Indexed by the phase number, 0 to 6. Entry 3 is the one that may repeat and entry 4 goes with
// the change of model, so the order must match advancePhase().
const SNameId kBuildPhases[GGameTaskServe::kPhaseCount] = {
    SNameId("UpgradeFirst1"),
    SNameId("UpgradeFirst2"),
    SNameId("UpgradeFirst3"),
    SNameId("RepairJump"),
    SNameId("UpgradeLast1"),
    SNameId("UpgradeLast2"),
    SNameId("UpgradeLast3"),
};
const SNameId kRepairPhases[GGameTaskServe::kPhaseCount] = {
    SNameId("RepairFirst1"),
    SNameId("RepairFirst2"),
    SNameId("RepairFirst3"),
    SNameId("RepairJump"),
    SNameId("RepairLast1"),
    SNameId("RepairLast2"),
    SNameId("RepairLast3"),
};
const SNameId kPutOutFire("PutOutFire");
const SNameId kRepair("Repair");

} // namespace

// --- Served tasks ----------------------------------------------------------------

GGameTaskServe::GGameTaskServe(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* configuration)
    : GGameTask(level, building, configuration) {
    addCategories(EEC_NODE);
    if (building) {
        building->setSelected(true);
        WorkerKind = building->workerTemplateId();
    }
    // The work's action times, the last one repeated up to seven phases.
    if (building) {
        for (s32 i = 0; i < building->workStepCount(); ++i)
            PhaseTimes.push_back(building->workStepTime(i));
    }
    // Steps of 400, 600 and 500 ms become 400, 600, 500, 500, 500, 500, 500; without steps all
    // seven are 0. advancePhase() reads up to index 6 unchecked, so seven entries must exist.
    const s32 padding = PhaseTimes.empty() ? 0 : PhaseTimes[PhaseTimes.size() - 1];
    while (PhaseTimes.size() < static_cast<u32>(kPhaseCount))
        PhaseTimes.push_back(padding);
    TotalTime = building ? static_cast<f32>(building->totalWorkTime(kPhaseCount)) : 0.f;
    // Phase starts at -1, so phase 0 plays once this much of the first step has passed.
    PhaseThreshold = PhaseTimes[0];
}

// Goes past 1 during the closing delay: 10200 of 10000 ms gives 1.02. A total of 0 counts as
// complete instead of being divided by.
f32 GGameTaskServe::progress() const { return TotalTime > 0.f ? Elapsed / TotalTime : 1.f; }

core::stringw GGameTaskServe::describe() const {
    core::stringw text(RequiredWorkers);
    text += L";";
    text += core::stringw(static_cast<double>(Elapsed));
    return text;
}

void GGameTaskServe::dispatchWorkers(s32 count, const GResourceAmounts& demand, bool carry) {
    RequiredWorkers = count;
    if (!Level || !Building)
        return;
    // The workers this task waits for are of the kind it asks for.
    WorkerKind = Building->workerTemplateId();
    // The false is the office's basicOnly, so loadWorker() leaves no resource of the demand out.
    if (auto* office = dynamic_cast<IWorkerDispatcher*>(Level->getMainOffice()))
        office->dispatchWorkers(Building, demand, count, false, carry);
}

s32 GGameTaskServe::stepTime(s32 step) const { return Building ? Building->workAnimTime(step) : 0; }

void GGameTaskServe::restartWorkerAnimations() {
    if (!Building)
        return;
    const GBuildingNode::WorkerLists& present = Building->getPresentWorkers();
    for (auto list = present.getIterator(); !list.atEnd(); ++list)
        for (GWorkerNode* worker : list->getValue())
            worker->playWorkAnimation();
}

bool GGameTaskServe::update(u32 elapsed) {
    switch (State) {
    case ES_WAITING:
        // Workers of another kind do not count. With RequiredWorkers at 0 the work starts at once;
        // without a building the task stays in this state.
        if (Building && Building->presentWorkerCount(WorkerKind) >= RequiredWorkers) {
            State = ES_STARTING;
            Building->startWorkerAnimations(false);
            if (Configuration)
                Building->playBuildingSound(Configuration->BuildingSoundCueName);
        }
        return true;
    case ES_STARTING:
        // The time of this call is not counted; runStep() begins with the next one.
        startWork();
        State = ES_RUNNING;
        if (Building)
            Building->setSelected(false);
        if (BaseProgressBarNode* bar = ProgressBar.get())
            bar->setVisible(true);
        StepCount = 0;
        NextStepBoundary = stepTime(0);
        restartWorkerAnimations();
        return true;
    case ES_RUNNING:
        runStep(elapsed);
        return true;
    default:
        return false;
    }
}

void GGameTaskServe::runStep(u32 elapsed) {
    const GLevelConfiguration* configuration = Level ? Level->getLevelConfiguration() : nullptr;
    const f32 factor = configuration ? configuration->ModifierValues.BuildTimeM : 1.f;
    const f32 scaled = static_cast<f32>(elapsed) * factor;
    // With BuildTimeM at 0.5 a frame of 40 ms adds 20 ms, so the work takes twice as long.
    Elapsed += scaled;
    TimeInStep += static_cast<s32>(scaled);

    // At most one phase starts per step: advancePhase() disarms this check and the next boundary
    // arms it again. With thresholds of 400 and steps of 1000 ms, phases start at about 400, 1400
    // and 2400. The threshold of -1 set with the last phase turns the check off.
    if (PhaseThreshold >= 0 && TimeInStep >= PhaseThreshold && PhaseChangeArmed)
        advancePhase();

    // Boundaries add up on Elapsed: steps of 1000 and 800 ms end at 1000 and 1800. One call passes
    // at most one of them.
    if (Elapsed >= static_cast<f32>(NextStepBoundary)) {
        ++StepCount;
        NextStepBoundary += stepTime(StepCount);
        restartWorkerAnimations();
        TimeInStep = 0;
        PhaseChangeArmed = true;
    }

    if (Elapsed > TotalTime + kFinishDelayMs) {
        // Finishing hands the building a new condition, which releases the
        // building's reference on this task.
        grab();
        Elapsed = 0.f;
        detachProgressBar();
        finish();
        // This call of update() still returns true; the next one returns false.
        State = ES_DONE;
        // This may be the last reference, so no member may be touched afterwards.
        releaseRef();
        return;
    }
    if (BaseProgressBarNode* bar = ProgressBar.get())
        bar->setValue(progress());
}

void GGameTaskServe::advancePhase() {
    PhaseChangeArmed = false;
    if (Phase == 6)
        return;
    // The middle phase repeats while it and the closing three still fit. With seven times of 500
    // ms the sum is 2000: in a work of 10000 ms, phase 3 plays again at 7500, but at 8500 the sum
    // reaches 10500 and phase 4 follows. Short work goes from phase 2 straight to 4.
    if (Phase == 2 || Phase == 3) {
        const f32 closing = static_cast<f32>(PhaseTimes[3] + PhaseTimes[4] + PhaseTimes[5] + PhaseTimes[6]);
        if (Elapsed + closing > TotalTime) {
            Phase = 4;
            PhaseThreshold = PhaseTimes[4];
        } else {
            Phase = 3;
            PhaseThreshold = PhaseTimes[3];
        }
    } else {
        ++Phase;
        PhaseThreshold = Phase == 6 ? -1 : PhaseTimes[static_cast<u32>(Phase + 1)];
    }
    playPhaseAnimation();
}

void GGameTaskServe::finish() {
    if (Building)
        Building->stopBuildingSound();
}

// --- Build and upgrade -------------------------------------------------------------

GGameTaskBuilding::GGameTaskBuilding(GGameLevelScene* level,
                                     GBuildingNode* building,
                                     GBuildingConfiguration* nextConfiguration)
    : GGameTaskServe(level, building, nextConfiguration) {
    if (!building)
        return;
    // The base constructor has read the work times before this switch; the workers and costs below
    // are read after it.
    building->setConfiguration(nextConfiguration);
    MainOffice = building->isOfType(kMajorOfficeTypeId);
    // The main office builds with its own residents: nothing is carried.
    dispatchWorkers(building->buildWorkers(), building->buildCosts(), !MainOffice);
    // Since nobody carries the costs, they are taken from the stock here. This follows the
    // dispatch, which checks the stock against the same demand and could refuse if it were already
    // spent.
    if (MainOffice && level && nextConfiguration)
        level->spendStock(nextConfiguration->Build.Costs);
}

// The configured number, while getRequiredWorkerCount() gives the number this task asked for and
// waits for.
s32 GGameTaskBuilding::requiredWorkers() const { return Configuration ? Configuration->Build.Workers : 0; }

void GGameTaskBuilding::playPhaseAnimation() {
    if (!Building)
        return;
    const s32 phase = getPhase();
    if (phase < 0 || phase >= kPhaseCount)
        return;
    // The model changes before the state is set, so that the phase's animation is requested from
    // the new template.
    if (phase == 4)
        changeModel();
    Building->setState(kBuildPhases[phase]);
}

void GGameTaskBuilding::changeModel() {
    Building->setVisible(true);
    if (Configuration)
        Building->setTemplateName(Configuration->Name);
    if (Level) {
        Building->convertAnchorPoints(Level->getGrid(), Level->getSceneNode());
        Level->rebuildWalkCosts();
    }
    // update() showed the bar when the work began; the one attached for the new model has to be
    // made visible too.
    attachProgressBar();
    if (BaseProgressBarNode* bar = ProgressBar.get())
        bar->setVisible(true);
}

// Reserved workers leave the office's present list, so they cannot be dispatched elsewhere until
// finish() gives them back.
void GGameTaskBuilding::startWork() {
    // The office's own workers stay at it while it is rebuilt.
    if (auto* office = MainOffice ? dynamic_cast<GMajorOfficeNode*>(Building) : nullptr)
        office->reserveWorkers(getRequiredWorkerCount());
}

void GGameTaskBuilding::finish() {
    GBuildingNode* building = Building;
    if (!building)
        return;
    building->stopBuildingSound();
    // This drops the building's reference on the task. The members read below stay valid because
    // runStep() holds one of its own around this call.
    building->setCondition(GBC_NORMAL, nullptr);
    if (auto* office = MainOffice ? dynamic_cast<GMajorOfficeNode*>(building) : nullptr) {
        // The new level of the office houses more workers.
        office->spawnMainWorkers(Configuration ? std::max(0, Configuration->Workers) : 0);
        office->updateWorkerCounter();
        office->releaseReservedWorkers();
        if (GGameLevelScene* level = getLevel())
            level->setOfficeUpgrading(false);
    } else if (!MainOffice) {
        building->updateStars(Configuration ? Configuration->Level : -1, true);
        building->releaseWorkers(true);
    }
    auto* completed = new GEventBuildingCompleted();
    completed->Building = building;
    completed->Place = building;
    completed->Configuration = Configuration;
    tellLevel(completed);
}

// --- Repair and fire fighting ------------------------------------------------------------

GGameTaskRepair::GGameTaskRepair(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* configuration)
    : GGameTaskServe(level, building, configuration) {
    if (!building)
        return;
    // Has to be read in the constructor: startRepair() sets the building to GBC_BUSY right after
    // it, and the fire or the damage could no longer be told apart.
    StartCondition = building->getCondition();
    if (StartCondition == GBC_ON_FIRE) {
        dispatchWorkers(building->putOutFireWorkers(), building->putOutFireCosts(), true);
        // A fire has its own duration, which replaces the total read by the base constructor.
        if (configuration)
            setTotalTime(static_cast<f32>(configuration->PutOutFire.Time));
    } else if (StartCondition == GBC_BROKEN) {
        dispatchWorkers(building->repairWorkers(), building->repairCosts(), true);
    }
}

bool GGameTaskRepair::isFireFight() const { return StartCondition == GBC_ON_FIRE; }

s32 GGameTaskRepair::requiredWorkers() const { return Configuration ? Configuration->Repair.Workers : 0; }

void GGameTaskRepair::playPhaseAnimation() {
    const s32 phase = getPhase();
    // During a fire the phases still advance, but the building keeps the state that startWork()
    // gave it.
    if (!Building || isFireFight() || phase < 0 || phase >= kPhaseCount)
        return;
    Building->setState(kRepairPhases[phase]);
}

void GGameTaskRepair::startWork() {
    if (Building)
        Building->setState(isFireFight() ? kPutOutFire : kRepair);
}

void GGameTaskRepair::finish() {
    GBuildingNode* building = Building;
    if (!building)
        return;
    building->releaseWorkers(true);
    building->stopBuildingSound();
    // The building's condition is GBC_BUSY by now, so the result follows from StartCondition. A
    // fire put out leaves GBC_BROKEN, and a second task is needed to repair it.
    building->setCondition(isFireFight() ? GBC_BROKEN : GBC_NORMAL, nullptr);
    if (isFireFight()) {
        auto* out = new GEventFirePutOut();
        out->Building = building;
        out->Place = building;
        tellLevel(out);
    } else {
        auto* repaired = new GEventBuildingRepaired();
        repaired->Building = building;
        repaired->Place = building;
        tellLevel(repaired);
    }
}

} // namespace qen
