#pragma once

#include "core/refptr.h"
#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class GGameLevelScene;
class GGamePlayScene;
class SpriteNode;

// The loading scene ("scenes/IntroScene.qscn"): every change between the
// main menu, the map and a level passes through it. It runs a fixed table
// of weighted steps, one per tick, draws a frame after each so that the
// progress bar ("Progress" over "ProgressBg" under "Scene") moves while
// atlases, sound packs, configuration and scenes load, and its last step
// opens the target. It holds what its steps loaded for as long as it stays
// in the stack under the scenes it opened. When the last step could not
// open its target the scene does not stay: it logs the failure and goes
// back to the main menu, or ends the game when the main menu itself is
// what could not be opened.
class GIntroScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GIntroScene, GBaseSceneNode, 2003, L"GIntroScene")
    QEN_NODE_CLONE(GIntroScene)

public:
    // Accumulated update time that lets the next step run.
    static constexpr s32 StepIntervalMs = 10;

    // One row of a step table: the step and its share of the bar.
    struct SLoadingStep {
        void (GIntroScene::*step)();
        f32 weight;
    };
    struct SStepTable {
        const SLoadingStep* steps;
        s32 count;
    };

    explicit GIntroScene(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~GIntroScene() override;

    void setLoadingTarget(s32 mode, const core::stringw& sceneName, bool keepVisible);
    // Binds the bar and the picture and builds the level paths from the
    // active profile.
    void onLoaded() override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onButtonClick(CEventControlClicked* event) override;

    // The tables, by the names of their targets.
    static SStepTable mainMenuFirstTable();
    static SStepTable mainMenuTable();
    static SStepTable mapTable();
    static SStepTable levelTable();
    static SStepTable levelRestartTable();
    static SStepTable namedSceneTable();
    // The next main-menu load counts as the first of the run again.
    static void resetMainMenuLoadedBefore();

    s32 getLoadingMode() const { return LoadingMode; }
    f32 getDoneWeight() const { return DoneWeight; }
    f32 getTotalWeight() const { return TotalWeight; }
    s32 getNextStep() const { return NextStep; }
    s32 getStepCount() const { return Table.count; }
    const core::stringw& getLevelFolder() const { return LevelFolder; }
    const core::stringw& getLevelAtlasPath() const { return LevelAtlasPath; }
    const core::stringw& getLevelTemplatesPath() const { return LevelTemplatesPath; }
    const core::stringw& getLevelSoundPackPath() const { return LevelSoundPackPath; }
    GGameLevelScene* getLevelScene() const { return LevelScene.get(); }
    GGamePlayScene* getGamePlayScene() const { return GamePlayScene.get(); }

    // --- The steps. ---

    void loadCommonSoundPack();
    void loadCommonAtlas();
    void loadMainMenuAtlases();
    void loadMapAtlases();
    void loadCharactersAtlas();
    void loadBuildingsAtlas();
    void loadEnvironmentAtlases();
    void loadGameMenuAtlas();
    void loadLevelAtlas();
    void loadLevelSoundPacks();
    void loadObjectsConfiguration();
    void loadMenuTemplates();
    void loadMapTemplates();
    void loadLevelTemplates();
    void loadGameTemplates();
    void loadLevelScene();
    void loadGamePlayScene();
    void loadFirstLevelVideo();
    void openLevel();
    void openMainMenu();
    void openMap();
    void loadNamedScene();
    void openNamedScene();

private:
    // The content of that type and path (relative), one reference or null.
    IContent* load(u32 type, const core::stringw& path) const;
    void loadAndHold(u32 type, const wchar_t* path);
    void loadAndHold(u32 type, const core::stringw& path);
    // Registers every cue of the sound pack at `path`.
    void registerSoundPack(const core::stringw& path);
    // The particle collection, then the first template collection that
    // loads, as the template collection of `manager`.
    void loadTemplates(SceneManager* manager, const wchar_t* first, const core::stringw& fallback);
    // Opens the scene file over this one; notes whether it opened.
    void openScene(const wchar_t* path);
    // The picture of the level being loaded, when there is a profile.
    void choosePicture();
    void updateProgress();
    // After the last step: a target that did not open sends the player
    // back to the main menu, or ends the game.
    void recoverFromMissingTarget();

    BaseNode* ProgressBackground = nullptr;
    BaseNode* Progress = nullptr;
    SpriteNode* Background = nullptr;
    f32 DoneWeight = 0.f;
    f32 TotalWeight = 0.f;
    SStepTable Table{nullptr, 0};
    s32 NextStep = 0;
    s32 AccumulatedTime = 0;
    s32 LoadingMode = ELM_MAIN_MENU;
    core::stringw SceneFileName;
    bool KeepPreviousVisible = false;
    // Set once a step opened the target.
    bool TargetOpened = false;
    // Set when a step handed the stack to another loading scene.
    bool StackReplaced = false;
    core::refptr<GGameLevelScene> LevelScene;
    core::refptr<GGamePlayScene> GamePlayScene;
    core::refptr<SceneNode> VideoScene;
    core::refptr<SceneNode> NamedScene;
    core::stringw LevelFolder;
    core::stringw LevelAtlasPath;
    core::stringw LevelTemplatesPath;
    core::stringw LevelSoundPackPath;
};

} // namespace qen
