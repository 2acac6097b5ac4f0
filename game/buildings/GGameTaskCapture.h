#pragma once

#include "game/buildings/GGameTask.h"

namespace qen {

// Takes over a foreign building: the main office sends the capture
// workers, and the building becomes the player's as soon as one worker of
// the main kind stands at it. No bar is shown and nothing is posted.
class GGameTaskCapture : public GGameTask {
public:
    GGameTaskCapture(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* configuration);

    bool update(u32 elapsed) override;
    f32 progress() const override { return 1.f; }
    s32 requiredWorkers() const override;
    core::stringw className() const override { return L"GGameTaskCapture"; }
    core::stringw describe() const override { return core::stringw(); }

private:
    s32 RequiredWorkers = 1;
};

} // namespace qen
