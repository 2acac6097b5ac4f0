/*
 * Runs the main office's packing and unpacking as a timed state machine. The first tick starts the
 * look, bar and sound, later ticks add up elapsed time, and reaching the duration removes the bar
 * and calls the derived class's finish. Compressing leaves the office's condition alone there,
 * while expanding sets it to normal. Both tell the level through an event, compressing on creation
 * and expanding at the end.
 */
#include "game/buildings/GGameTaskCamp.h"

#include "game/app/GGlobalConfig.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/GBuildingNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"

namespace qen {

namespace {

const SNameId kCompressing("Compressing");
const SNameId kExpanding("Expanding");

f32 expandingTime(const GGameLevelScene* level) {
    const GGlobalConfig* global = level ? level->getGlobalConfig() : nullptr;
    return static_cast<f32>(global ? global->MajorOfficeExpandingTime : GGlobalConfig().MajorOfficeExpandingTime);
}

} // namespace

GGameTaskCamp::GGameTaskCamp(GGameLevelScene* level,
                             GBuildingNode* office,
                             GBuildingConfiguration* configuration,
                             f32 durationMs)
    : GGameTask(level, office, configuration), Duration(durationMs) {
    addCategories(EEC_NODE);
}

bool GGameTaskCamp::update(u32 elapsed) {
    switch (State) {
    case ES_WAITING:
        playStartState();
        State = ES_RUNNING;
        if (BaseProgressBarNode* bar = ProgressBar.get())
            bar->setVisible(true);
        if (Building)
            Building->playBuildingSound(GameNameConstants::CampSetup);
        return true;
    case ES_RUNNING:
        Elapsed += static_cast<f32>(elapsed);
        // The starting tick isn't counted. With steps of exactly 30 ms, a 2000 ms task ends on the
        // 67th running tick, at 2010 ms.
        if (Elapsed >= Duration) {
            // Finishing may hand the office a new condition, which releases
            // its reference on this task.
            grab();
            Elapsed = 0.f;
            detachProgressBar();
            finish();
            State = ES_DONE;
            releaseRef();
        } else if (BaseProgressBarNode* bar = ProgressBar.get()) {
            bar->setValue(progress());
        }
        return true;
    case ES_DONE:
        return false;
    default:
        return true;
    }
}

void GGameTaskCamp::cancel() {
    if (State == ES_DONE)
        return;
    grab();
    // Marked done before the condition changes, so a cancel that comes back in from setCondition
    // returns at once. The grab keeps the task alive until onCancelled has run.
    State = ES_DONE;
    if (Building)
        Building->setCondition(GBC_NORMAL, nullptr);
    onCancelled();
    releaseRef();
}

// --- Compressing ---------------------------------------------------------------------

GGameTaskCompressing::GGameTaskCompressing(GGameLevelScene* level,
                                           GBuildingNode* office,
                                           GBuildingConfiguration* configuration)
    : GGameTaskCamp(level, office, configuration, kDurationMs) {
    // Called here and not in the base constructor, where the virtual call would still reach the
    // empty base version.
    onCreated();
}

void GGameTaskCompressing::onCreated() { tellLevel(new GEventMajorOfficeCompressed()); }

void GGameTaskCompressing::playStartState() {
    if (Building)
        Building->setState(kCompressing, nullptr, 1);
}

void GGameTaskCompressing::finish() {
    if (Building)
        Building->stopBuildingSound();
}

// --- Expanding -----------------------------------------------------------------------------

GGameTaskExpanding::GGameTaskExpanding(GGameLevelScene* level,
                                       GBuildingNode* office,
                                       GBuildingConfiguration* configuration)
    : GGameTaskCamp(level, office, configuration, expandingTime(level)) {}

bool GGameTaskExpanding::update(u32 elapsed) {
    // A cancelled task is done without having passed through the removal of its bar, so a further
    // tick takes the bar down here.
    if (getState() == ES_DONE) {
        detachProgressBar();
        return false;
    }
    return GGameTaskCamp::update(elapsed);
}

void GGameTaskExpanding::playStartState() {
    if (Building)
        Building->setState(kExpanding, nullptr, 2);
}

void GGameTaskExpanding::finish() {
    if (Building) {
        // The office is normal before the event goes out, so whoever handles the stage as ready
        // finds it no longer busy with this task.
        Building->setCondition(GBC_NORMAL, nullptr);
        Building->stopBuildingSound();
    }
    tellLevel(new GEventStageReady());
}

} // namespace qen
