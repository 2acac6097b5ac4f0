#pragma once

#include "core/containers/Array.h"
#include "core/refptr.h"
#include "game/scenes/GBaseSceneNode.h"
#include "game/scenes/GLevelResults.h"
#include "game/scenes/ILevelEndScenes.h"

namespace qen {

class ButtonNode;
class GProgressBarWithCheckpointsNode;
class ISceneTutorial;
class TextNode;

// The results of a finished level ("scenes/LevelCompletedScene.qscn"),
// pushed by the gameplay scene over itself. It replays the level's stages
// on a time bar ("TimeProgressBar"): one checkpoint per stage, spaced by the
// stages' time limits, each turning passed or failed as the bar reaches it,
// while "Nomber" counts the passed stages. Then it shows the player's rank
// ("RangText") and enables "OkButton". A result tutorial chosen by the
// share of passed stages may run over the replay. OK, Enter or Escape leave
// for the map, or after the last level for the main menu and the final
// credits. A click anywhere else makes the replay twenty times faster.
class GLevelCompletedScene : public GBaseSceneNode, public ILevelResultScene {
    QEN_REFLECTIVE_CLASS(GLevelCompletedScene, GBaseSceneNode, 2017, L"GLevelCompletedScene")
    QEN_NODE_CLONE(GLevelCompletedScene)

public:
    // The replay's length before the global configuration gives its own.
    static constexpr s32 DefaultTotalTimeMs = 7000;
    // The replay's speed after a click.
    static constexpr s32 FastSpeed = 20;
    // The sound group the result tutorial pauses while it runs.
    static constexpr s32 LevelSoundGroup = 2;

    // What the share of passed stages earns: the result tutorial's file
    // suffix, the state the scene plays with it and the rank text.
    struct SResult {
        const wchar_t* tutorialSuffix;
        const char* sceneState;
        const wchar_t* rankText;
    };
    // All passed: the master's; fewer than half (rounded up): the
    // beginner's; otherwise the expert's.
    static SResult resultFor(s32 passed, s32 stageCount);

    explicit GLevelCompletedScene(const SContentKey& key = SContentKey(),
                                  BaseNode* parent = nullptr,
                                  SceneManager* manager = nullptr);
    ~GLevelCompletedScene() override;

    // The finished level (one reference held; null lets go).
    void setLevel(ILevelResults* level) override;
    ILevelResults* getLevel() const { return Level.get(); }

    void onLoaded() override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onButtonClick(CEventControlClicked* event) override;

    // Leaves for the map, or for the main menu after the last level; only
    // with an active player. False when nothing was done.
    bool finish();

    s32 getSpeed() const { return Speed; }
    s32 getTotalTime() const { return TotalTime; }
    s32 getElapsed() const { return Elapsed; }
    s32 getPassedShown() const { return PassedShown; }
    s32 getPassedTotal() const { return PassedTotal; }
    const core::array<f32>& getThresholds() const { return Thresholds; }
    bool isTutorialRunning() const { return Tutorial != nullptr; }
    // The path of the result tutorial last looked for, relative to the
    // data root, and the state played with it.
    const core::stringw& getTutorialPath() const { return TutorialPath; }
    SNameId getResultState() const { return ResultState; }
    GProgressBarWithCheckpointsNode* getTimeBar() const { return TimeBar; }
    TextNode* getRankText() const { return RankText; }
    TextNode* getNumberText() const { return NumberText; }
    ButtonNode* getOkButton() const { return OkButton; }

private:
    void startReplay();
    void revealNextCheckpoint();
    void showRank();
    void setNumberText(s32 passed);
    void startResultTutorial();
    void stopResultTutorial(bool resumeSounds);

    core::array<f32> Thresholds;
    core::array<bool> StagePassed;
    s32 TotalTime = DefaultTotalTimeMs;
    s32 Elapsed = 0;
    s32 NextCheckpoint = 0;
    s32 PassedShown = 0;
    s32 PassedTotal = 0;
    core::refptr<ILevelResults> Level;
    GProgressBarWithCheckpointsNode* TimeBar = nullptr;
    BaseNode* SceneLayer = nullptr;
    BaseNode* NumbersControl = nullptr;
    TextNode* TitleText = nullptr;
    TextNode* NumberText = nullptr;
    TextNode* RankText = nullptr;
    ButtonNode* OkButton = nullptr;
    s32 Speed = 1;
    ISceneTutorial* Tutorial = nullptr;
    core::stringw TutorialPath;
    SNameId ResultState;
};

} // namespace qen
