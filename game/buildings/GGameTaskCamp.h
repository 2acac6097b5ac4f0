#pragma once

#include "game/buildings/GGameTask.h"

namespace qen {

// The main office packing up (compressing) or unpacking (expanding) its
// camp: an animation on the office with a bar and the camp sound over a
// fixed time that no level modifier scales.
class GGameTaskCamp : public GGameTask {
public:
    GGameTaskCamp(GGameLevelScene* level, GBuildingNode* office, GBuildingConfiguration* configuration, f32 durationMs);

    bool update(u32 elapsed) override;
    f32 progress() const override { return Duration > 0.f ? Elapsed / Duration : 1.f; }
    s32 requiredWorkers() const override { return 0; }
    core::stringw describe() const override { return core::stringw(static_cast<double>(Elapsed)); }

    // Ends a running task at once: the office is normal again.
    virtual void cancel();
    virtual void onCreated() {}
    virtual void finish() = 0;

    f32 getDuration() const { return Duration; }
    f32 getElapsed() const { return Elapsed; }

protected:
    // Plays the task's look on the office.
    virtual void playStartState() = 0;
    virtual void onCancelled() {}

private:
    f32 Duration;
    f32 Elapsed = 0.f;
};

// Packs up the office at the end of a stage; the level hears of it at once.
// A compressed office stays busy with its finished task.
class GGameTaskCompressing : public GGameTaskCamp {
public:
    static constexpr f32 kDurationMs = 2000.f;

    GGameTaskCompressing(GGameLevelScene* level, GBuildingNode* office, GBuildingConfiguration* configuration);

    core::stringw className() const override { return L"GGameTaskCompressing"; }
    void onCreated() override;
    void finish() override;

protected:
    void playStartState() override;
};

// Unpacks the new office after the stagecoach came, for the global
// MajorOfficeExpandingTime, and then announces the stage as ready.
class GGameTaskExpanding : public GGameTaskCamp {
public:
    GGameTaskExpanding(GGameLevelScene* level, GBuildingNode* office, GBuildingConfiguration* configuration);

    bool update(u32 elapsed) override;
    core::stringw className() const override { return L"GGameTaskExpanding"; }
    void finish() override;

protected:
    void playStartState() override;
};

} // namespace qen
