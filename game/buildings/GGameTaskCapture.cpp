/*
 * Captures a building once enough workers have arrived. The constructor asks the level's main
 * office to send them, and update waits until the building counts enough free ones. Starting and
 * running then take one tick each, so no duration is measured, and the end releases the workers
 * and sets the building to normal.
 */
#include "game/buildings/GGameTaskCapture.h"

#include "game/app/GBuildingConfiguration.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/GGameLevelScene.h"

namespace qen {

GGameTaskCapture::GGameTaskCapture(GGameLevelScene* level,
                                   GBuildingNode* building,
                                   GBuildingConfiguration* configuration)
    : GGameTask(level, building, configuration) {
    addCategories(EEC_NODE);
    if (!building || !level)
        return;
    // The cast gives null when there is no main office or it can't dispatch; nobody is sent then,
    // and the task just waits.
    if (auto* office = dynamic_cast<IWorkerDispatcher*>(level->getMainOffice()))
        office->dispatchWorkers(building, building->captureCosts(), building->captureWorkers(), false, true);
}

s32 GGameTaskCapture::requiredWorkers() const { return Configuration ? Configuration->Capture.Workers : 0; }

bool GGameTaskCapture::update(u32) {
    switch (State) {
    case ES_WAITING:
        if (Building && Building->freeMainWorkerCount() >= RequiredWorkers)
            State = ES_STARTING;
        return true;
    case ES_STARTING:
        State = ES_RUNNING;
        return true;
    case ES_RUNNING: {
        // The new condition releases the building's reference on the task.
        grab();
        State = ES_DONE;
        if (Building) {
            Building->releaseWorkers(true);
            Building->setCondition(GBC_NORMAL, nullptr);
        }
        releaseRef();
        return true;
    }
    default:
        return false;
    }
}

} // namespace qen
