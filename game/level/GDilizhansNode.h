#pragma once

#include "core/math/Vector3d.h"
#include "core/refptr.h"
#include "game/level/GGameLevelScene.h"
#include "scene/BaseNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CSoundCue;
class GEventDilizhansLeave;
class GObjectNode;
class GWorkerNode;

// The stagecoach visit that brings the level's story characters to a
// stage's main office. On the first visit "Player1" appears at the spawn
// point at once, then the wizard and the troll one after another, each
// walking to the office; a later visit hands the characters from the
// previous office to the new one in the same order, the troll only once
// the wizard has left. An invisible controller: the level ticks it, also
// while paused, and the visit ends with the leave event, which announces
// the stage ready, starts the office's expansion or, after the last stage,
// ends the level.
class GDilizhansNode : public BaseNode, public ILevelStagecoach {
    QEN_REFLECTIVE_CLASS(GDilizhansNode, BaseNode, 2061, L"GDilizhansNode")
    QEN_NODE_CLONE(GDilizhansNode)

public:
    static constexpr s32 kRelocationStepMs = 150;
    static constexpr s32 kCrossingFadeOutMs = 1000;

    explicit GDilizhansNode(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
    ~GDilizhansNode() override;

    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // The level the visit belongs to; not held.
    void setLevel(GGameLevelScene* level) { Level = level; }
    GGameLevelScene* getLevel() const { return Level; }

    // The first visit of a level: the characters appear at the spawn point.
    void startArrival(GObjectNode* target, const core::vector3df& spawn);
    // A later visit: the characters move from the source office.
    void startRelocation(GObjectNode* target, GObjectNode* source);
    // The step timer.
    void update(u32 elapsed) override;

    GObjectNode* getTarget() const { return Target.get(); }
    GObjectNode* getSource() const { return Source.get(); }
    bool isTrollAboard() const { return TrollAboard; }
    bool isWizardAboard() const { return WizardAboard; }
    s32 getStepTimer() const { return StepTimer; }
    bool isVisitEnded() const { return VisitEnded; }

protected:
    virtual bool onLeave(GEventDilizhansLeave* event);

private:
    // A character of the kind walking from the spawn point to the target.
    GWorkerNode* spawnCharacter(SNameId kind);
    void playCrossingSound();
    void stepArrival();
    void stepRelocation();
    void announceStageReady();

    GGameLevelScene* Level = nullptr;
    NodeWatchPtr<GObjectNode> Target;
    core::vector3df Spawn;
    NodeWatchPtr<GObjectNode> Source;
    bool TrollAboard = false;
    bool WizardAboard = false;
    bool TrollStepPending = false;
    bool WizardStepPending = false;
    s32 StepTimer = 0;
    core::refptr<CSoundCue> CrossingSound;
    bool VisitEnded = false;
};

} // namespace qen
