#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/refptr.h"

namespace qen {

class GGameLevelScene;

// What the level-completed scene reads of a finished level: its number,
// its stages with their time limits, and which stages were finished in
// time.
class ILevelResults : public virtual CRefCounted {
public:
    // The 1-based level number.
    virtual s32 getLevelNumber() const = 0;
    virtual u32 getStageCount() const = 0;
    // The stages' time limits in whole seconds, and their sum.
    virtual const core::array<s32>& getStageTimes() const = 0;
    virtual s32 getTotalTimeSeconds() const = 0;
    // False for an index out of range.
    virtual bool isStageWithoutTime(u32 index) const = 0;
    // One flag per finished stage: finished in time.
    virtual const core::array<bool>& getStagePassedFlags() const = 0;
    // The level scene the result tutorial's events go to; may be null.
    virtual GGameLevelScene* getLevelScene() const = 0;
};

// The results of a level scene that has run: the number and the stages of
// its objective, and the stage outcomes the gameplay scene collected.
// Holds one reference on the level.
class GLevelSceneResults : public ILevelResults {
public:
    GLevelSceneResults(GGameLevelScene* level, const core::array<bool>& stagePassedFlags);
    ~GLevelSceneResults() override;

    s32 getLevelNumber() const override;
    u32 getStageCount() const override;
    const core::array<s32>& getStageTimes() const override;
    s32 getTotalTimeSeconds() const override;
    bool isStageWithoutTime(u32 index) const override;
    const core::array<bool>& getStagePassedFlags() const override { return PassedFlags; }
    GGameLevelScene* getLevelScene() const override { return Level; }

private:
    GGameLevelScene* Level;
    core::array<bool> PassedFlags;
};

} // namespace qen
