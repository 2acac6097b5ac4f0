#pragma once

#include "controls/ProgressBarNode.h"
#include "core/containers/Array.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

// The engine's progress bar with one checkpoint per stage of a level,
// placed along the bar by the stages' weights (the owner fills them in, as
// shares of the bar that normally add up to 1). Each checkpoint is a copy
// of the bar's hidden "Checkpoint" child with a small state machine: with or
// without time, paused, flashed near its end (the sound cue "AlmostEnd"
// plays) and passed, well or not. The copies are part nodes the bar holds
// (one reference each), updates and draws; they are never saved. Rebuilding
// keeps the checkpoints it has and only adds or drops some.
class GProgressBarWithCheckpointsNode : public ProgressBarNode {
    QEN_REFLECTIVE_CLASS(GProgressBarWithCheckpointsNode, ProgressBarNode, 2035, L"GProgressBarWithCheckpointsNode")
    QEN_NODE_CLONE(GProgressBarWithCheckpointsNode)

public:
    enum ECheckpointState : s32 {
        ECS_INITIAL = 0,
        ECS_FLASHED = 2,
        ECS_PASSED_OK = 3,
        ECS_PASSED_FAIL = 4,
    };
    struct SCheckpoint {
        s32 state = ECS_INITIAL;
        BaseNode* node = nullptr;
        bool paused = false;
        bool withoutTime = false;
    };
    // The checkpoints' depth over the bar.
    static constexpr f32 kCheckpointDepth = 0.01f;

    explicit GProgressBarWithCheckpointsNode(const SContentKey& key = SContentKey(),
                                             BaseNode* parent = nullptr,
                                             SceneManager* manager = nullptr);
    ~GProgressBarWithCheckpointsNode() override;

    // Binds the hidden "Checkpoint" template among the direct children.
    void onLoaded() override;
    // The bar's template, then the "Checkpoint" template of the bar or of
    // the template root.
    void applyTemplate() override;
    // Places the knob as the engine's bar does (a filling knob sized for
    // the value); nothing for an empty range or before the weights are given.
    void updateFromValue() override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void setSceneManager(SceneManager* manager, SceneNode* scene) override;

    // --- Checkpoints (an index past the last does nothing or is false) -----

    // The stages' shares of the bar, one per checkpoint.
    core::array<f32>& getWeights() { return Weights; }
    // One checkpoint per weight: new ones copied from the template at the
    // end, surplus ones dropped from the front (the last moving into the
    // first's place); then every one placed and numbered.
    void rebuildCheckpoints();
    u32 getCheckpointCount() const { return Checkpoints.size(); }
    const SCheckpoint* getCheckpoint(u32 index) const;

    bool isCheckpointPassed(u32 index) const;
    bool isCheckpointPaused(u32 index) const;
    void setCheckpointWithoutTime(u32 index, bool withoutTime);
    // Ignored for a passed checkpoint; plays "PauseOn" or "PauseOff" on a
    // change.
    void setCheckpointPaused(u32 index, bool paused);
    // Shows the time in the checkpoint's "Time" text.
    void setCheckpointTime(u32 index, s32 time);
    // Near the stage's end: "Flashed", and the cue "AlmostEnd" plays; once.
    void flashCheckpoint(u32 index);
    // At the stage's end: "PauseOff", then "PassedFail" or "PassedOk", and
    // the cue "AlmostEnd" stops; once per outcome.
    void passCheckpointFail(u32 index);
    void passCheckpointOk(u32 index);

    BaseNode* getCheckpointTemplate() const { return Template.get(); }

protected:
    // The template root, then the checkpoints.
    void collectPartRenderItems(RenderList& list) override;

private:
    SCheckpoint* findCheckpoint(u32 index);
    void bindTemplate(bool fromTemplateRoot);
    void placeCheckpoints();
    void pass(u32 index, ECheckpointState outcome, SNameId stateName);
    static void play(BaseNode* node, SNameId state);

    NodeWatchPtr<BaseNode> Template;
    core::array<SCheckpoint> Checkpoints;
    core::array<f32> Weights;
};

} // namespace qen
