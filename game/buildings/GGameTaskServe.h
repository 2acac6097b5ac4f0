#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "game/app/GResourceAmounts.h"
#include "game/buildings/GGameTask.h"

namespace qen {

// A task that workers serve on the spot: it waits until the workers it sent
// stand at the building, then plays the building's work in seven phases
// (three opening ones, a middle one repeated while the closing three still
// fit, three closing ones) while its bar fills, and finishes 500 ms after
// the work time passed. The level's BuildTimeM scales the elapsed time.
class GGameTaskServe : public GGameTask {
public:
    static constexpr s32 kPhaseCount = 7;
    // The work runs on this long after its time before it finishes.
    static constexpr f32 kFinishDelayMs = 500.f;

    GGameTaskServe(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* configuration);

    bool update(u32 elapsed) override;
    f32 progress() const override;
    core::stringw className() const override { return L"GGameTaskServe"; }
    // The required workers and the elapsed time: "3;1250".
    core::stringw describe() const override;

    virtual void playPhaseAnimation() {}
    virtual void onCreated() {}
    // Stops the building's sound.
    virtual void finish();
    virtual void startWork() {}

    s32 getRequiredWorkerCount() const { return RequiredWorkers; }
    // The kind of the workers the task sent and waits for.
    SNameId getWorkerKind() const { return WorkerKind; }
    f32 getTotalTime() const { return TotalTime; }
    f32 getElapsed() const { return Elapsed; }
    s32 getPhase() const { return Phase; }
    s32 getPhaseTime(s32 index) const { return PhaseTimes[static_cast<u32>(index)]; }
    s32 getStepCount() const { return StepCount; }

protected:
    // Asks the main office for the workers and remembers their kind.
    void dispatchWorkers(s32 count, const GResourceAmounts& demand, bool carry);
    void setTotalTime(f32 ms) { TotalTime = ms; }
    void setRequiredWorkers(s32 count) { RequiredWorkers = count; }

private:
    void runStep(u32 elapsed);
    void advancePhase();
    s32 stepTime(s32 step) const;
    void restartWorkerAnimations();

    s32 RequiredWorkers = 0;
    SNameId WorkerKind;
    f32 TotalTime = 0.f;
    f32 Elapsed = 0.f;
    s32 Phase = -1;
    s32 PhaseThreshold = -1;
    core::array<s32> PhaseTimes;
    s32 TimeInStep = 0;
    bool PhaseChangeArmed = true;
    s32 NextStepBoundary = 0;
    s32 StepCount = 0;
};

// Builds the building's next level (or its first one): switches to the new
// configuration at once and changes the model at the fifth phase.
class GGameTaskBuilding : public GGameTaskServe {
public:
    GGameTaskBuilding(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* nextConfiguration);

    s32 requiredWorkers() const override;
    core::stringw className() const override { return L"GGameTaskBuilding"; }
    void playPhaseAnimation() override;
    void finish() override;
    void startWork() override;

private:
    // The new model: visible, the new template, its anchor points in the
    // level and the walks measured again.
    void changeModel();

    bool MainOffice = false;
};

// Repairs a broken building or puts out a burning one's fire (which
// leaves it broken).
class GGameTaskRepair : public GGameTaskServe {
public:
    GGameTaskRepair(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* configuration);

    s32 requiredWorkers() const override;
    core::stringw className() const override { return L"GGameTaskRepair"; }
    void playPhaseAnimation() override;
    void finish() override;
    void startWork() override;

    bool isFireFight() const;

private:
    s32 StartCondition = 0;
};

} // namespace qen
