#pragma once

#include "controls/BaseProgressBarNode.h"
#include "core/CRefCounted.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"
#include "core/threads/TimerClient.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class GBuildingConfiguration;
class GBuildingNode;
class GGameLevelScene;

// A timed job on one building: building or upgrading it, repairing it,
// putting out its fire, capturing it, the main office's compressing and
// expanding. Whoever makes it hands it to the building with setCondition
// (busy), which holds it, and drops its own reference. The task then ticks
// every 30 ms on the level scene's own scheduler, shows a progress bar over
// the building while it runs and at its end restores the building's
// condition and tells the level.
class GGameTask : public IEventHandler, public TimerClient {
public:
    static constexpr u32 kTickIntervalMs = 30;
    // The template (or the building's own child) of the bar.
    static const wchar_t* const kProgressBarName;

    enum EState : s32 {
        ES_WAITING = 1, // for enough workers at the building
        ES_STARTING = 2,
        ES_RUNNING = 3,
        ES_DONE = 4,
    };

    GGameTask(GGameLevelScene* level, GBuildingNode* building, GBuildingConfiguration* configuration);
    ~GGameTask() override;

    bool tick(u32 elapsed) override { return update(elapsed); }
    // True while the task wants further ticks.
    virtual bool update(u32 elapsed) {
        (void)elapsed;
        return false;
    }
    virtual f32 progress() const = 0;
    // The raw worker count of the task's action in the configuration.
    virtual s32 requiredWorkers() const = 0;
    virtual core::stringw className() const = 0;
    virtual core::stringw describe() const = 0;

    s32 getState() const { return State; }
    GGameLevelScene* getLevel() const { return Level; }
    GBuildingNode* getBuilding() const { return Building; }
    GBuildingConfiguration* getConfiguration() const { return Configuration; }
    BaseProgressBarNode* getProgressBar() const { return ProgressBar.get(); }
    bool isBarBorrowed() const { return BarBorrowed; }

protected:
    // The building's own bar, else a clone of the template; hidden, empty.
    void attachProgressBar();
    void detachProgressBar();
    // Delivers a result event to the level at once (handled there or
    // bubbled) and drops the reference it was made with.
    void tellLevel(CEvent* event) const;

    NodeWatchPtr<BaseProgressBarNode> ProgressBar;
    bool BarBorrowed = false;
    GGameLevelScene* Level = nullptr;
    GBuildingNode* Building = nullptr;
    GBuildingConfiguration* Configuration = nullptr;
    s32 State = ES_WAITING;
};

} // namespace qen
