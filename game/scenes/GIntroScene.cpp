/*
 * Picks a step table when navigation to this scene starts, then runs one step per due update until
 * the last step opens the target. onNavigation chooses the table from LoadingMode and the
 * direction of arrival and resets the counters, onNavigatedTo frees what the previous scenes used,
 * and onUpdate runs the steps and redraws the bar. Steps pass results on through members such as
 * LevelScene, GamePlayScene and VideoScene, so their order in a table matters. TargetOpened and
 * StackReplaced tell onUpdate how the run ended. setLoadingTarget has to come before the
 * navigation.
 */
#include "game/scenes/GIntroScene.h"

#include "audio/CSoundManager.h"
#include "audio/CSoundPack.h"
#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GSettings.h"
#include "game/level/GGameLevelScene.h"
#include "game/scenes/GGamePlayScene.h"
#include "nodes/SpriteNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventScene.h"
#include "video/textures/AtlasTextureResource.h"

#include <cmath>

namespace qen {

namespace {

// The video scene, known here by its type id.
constexpr u32 VideoSceneTypeId = 2022;

constexpr const wchar_t* ParticleCollectionPath = L"scenes/ParticleCollection.xml";
constexpr const wchar_t* GameTemplatesPath = L"scenes/TemplateCollection.qscn";
// Guards the division in updateProgress: with no table chosen yet the total weight is 0.
constexpr f32 WeightEpsilon = 0.000001f;

// Shared by all loading scenes of the process, since a later trip to the main menu may use another
// instance.
bool MainMenuLoadedBefore = false;

using Step = GIntroScene::SLoadingStep;

// Weights are relative, not percentages. These add up to 1062, so the bar stands at 495/1062,
// about 47%, after the first step.
const Step MainMenuFirstSteps[] = {
    {&GIntroScene::loadCommonSoundPack, 495.f},
    {&GIntroScene::loadCommonAtlas, 10.f},
    {&GIntroScene::loadMainMenuAtlases, 384.f},
    {&GIntroScene::loadMenuTemplates, 117.f},
    {&GIntroScene::openMainMenu, 56.f},
};
// Leaves out the common sound pack and the common atlas, which the first load registered with the
// sound manager and handed to the game to keep.
const Step MainMenuSteps[] = {
    {&GIntroScene::loadMainMenuAtlases, 418.f},
    {&GIntroScene::loadMenuTemplates, 137.f},
    {&GIntroScene::openMainMenu, 62.f},
};
const Step MapSteps[] = {
    {&GIntroScene::loadMapAtlases, 217.f},
    {&GIntroScene::loadCharactersAtlas, 70.f},
    {&GIntroScene::loadMapTemplates, 116.f},
    {&GIntroScene::openMap, 138.f},
};
// loadFirstLevelVideo looks at GamePlayScene, and openLevel needs both LevelScene and
// GamePlayScene, so these steps must stay behind the ones that fill them. The weights add up to
// 1495.
const Step LevelSteps[] = {
    {&GIntroScene::loadBuildingsAtlas, 76.f},
    {&GIntroScene::loadEnvironmentAtlases, 148.f},
    {&GIntroScene::loadGameMenuAtlas, 70.f},
    {&GIntroScene::loadCharactersAtlas, 69.f},
    {&GIntroScene::loadLevelAtlas, 20.f},
    {&GIntroScene::loadLevelSoundPacks, 54.f},
    {&GIntroScene::loadObjectsConfiguration, 5.f},
    {&GIntroScene::loadLevelTemplates, 523.f},
    {&GIntroScene::loadGameTemplates, 103.f},
    {&GIntroScene::loadLevelScene, 167.f},
    {&GIntroScene::loadGamePlayScene, 48.f},
    {&GIntroScene::loadFirstLevelVideo, 5.f},
    {&GIntroScene::openLevel, 207.f},
};
// Atlases, sound packs and templates are missing on purpose: a restart comes back to the same
// loading scene, which still holds them. Only the configuration and the two scenes are made anew.
const Step LevelRestartSteps[] = {
    {&GIntroScene::loadObjectsConfiguration, 52.f},
    {&GIntroScene::loadLevelScene, 106.f},
    {&GIntroScene::loadGamePlayScene, 56.f},
    {&GIntroScene::openLevel, 220.f},
};
const Step NamedSceneSteps[] = {
    {&GIntroScene::loadNamedScene, 30.f},
    {&GIntroScene::openNamedScene, 30.f},
};

// Takes the count from the array itself, so a row can be added to a table without touching a
// number elsewhere.
template <size_t N>
GIntroScene::SStepTable tableOf(const Step (&steps)[N]) {
    return {steps, static_cast<s32>(N)};
}

CSoundManager* soundManager() { return getDevice()->SoundManager; }

} // namespace

GIntroScene::SStepTable GIntroScene::mainMenuFirstTable() { return tableOf(MainMenuFirstSteps); }
GIntroScene::SStepTable GIntroScene::mainMenuTable() { return tableOf(MainMenuSteps); }
GIntroScene::SStepTable GIntroScene::mapTable() { return tableOf(MapSteps); }
GIntroScene::SStepTable GIntroScene::levelTable() { return tableOf(LevelSteps); }
GIntroScene::SStepTable GIntroScene::levelRestartTable() { return tableOf(LevelRestartSteps); }
GIntroScene::SStepTable GIntroScene::namedSceneTable() { return tableOf(NamedSceneSteps); }
void GIntroScene::resetMainMenuLoadedBefore() { MainMenuLoadedBefore = false; }

GIntroScene::GIntroScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {
    setContentFlags(ECF_NOT_CACHED);
}

GIntroScene::~GIntroScene() = default;

// Only stores the values. The scene name is used by the named-scene steps alone, and keepVisible
// by openScene and openNamedScene; openLevel ignores it.
void GIntroScene::setLoadingTarget(s32 mode, const core::stringw& sceneName, bool keepVisible) {
    LoadingMode = mode;
    SceneFileName = sceneName;
    KeepPreviousVisible = keepVisible;
}

void GIntroScene::onLoaded() {
    // If "Scene" or one of its children is missing the pointers stay null, and updateProgress and
    // choosePicture then do nothing while the loading itself goes on.
    if (BaseNode* scene = findDirectChild<BaseNode>(this, "Scene")) {
        ProgressBackground = findDirectChild<BaseNode>(scene, "ProgressBg");
        Progress = findDirectChild<BaseNode>(scene, "Progress");
        Background = findDirectChild<SpriteNode>(scene, "Bg");
    }
    CProfile* profile = activeProfile();
    if (!profile)
        return;
    // Files are numbered from 1 while the setting counts from 0: LevelIndex 4 gives
    // "levels/level5/", "atlases/Level5.xml" and "sounds/SoundPackLevel5.xml". Without a profile
    // the paths stay empty, and load answers null for an empty path.
    const core::stringw number(getSettingInt(profile, "LevelIndex") + 1);
    LevelFolder = core::stringw(L"levels/level") + number + L"/";
    LevelAtlasPath = core::stringw(L"atlases/Level") + number + L".xml";
    LevelTemplatesPath = LevelFolder + L"Templates.qscn";
    LevelSoundPackPath = core::stringw(L"sounds/SoundPackLevel") + number + L".xml";
}

bool GIntroScene::onNavigation(CEventSceneNavigationStart* event) {
    if (GBaseSceneNode::onNavigation(event))
        return true;
    if (event->to != this)
        return false;
    if (CSoundManager* sounds = soundManager()) {
        for (s32 group : {GGameApplication::ESC_MUSIC,
                          GGameApplication::ESC_SOUNDS,
                          GGameApplication::ESC_MORE_SOUNDS,
                          GGameApplication::ESC_UNTHROTTLED})
            sounds->stopGroup(group);
    }
    choosePicture();
    switch (LoadingMode) {
    case ELM_MAIN_MENU:
        // The flag is read first and set right after, so it records that a first load was begun,
        // not that it was finished.
        Table = MainMenuLoadedBefore ? mainMenuTable() : mainMenuFirstTable();
        MainMenuLoadedBefore = true;
        break;
    case ELM_MAP:
        Table = mapTable();
        break;
    case ELM_LEVEL:
        // Going forward means a new level. Coming back to this scene from the gameplay scene means
        // a restart, which needs the short table.
        Table = event->forward ? levelTable() : levelRestartTable();
        break;
    default:
        Table = namedSceneTable();
        break;
    }
    // A restart reuses this object, whose NextStep still stands at the end of the last table;
    // without the reset no step would run.
    NextStep = 0;
    DoneWeight = 0.f;
    TotalWeight = 0.f;
    TargetOpened = false;
    StackReplaced = false;
    for (s32 i = 0; i < Table.count; ++i)
        TotalWeight += Table.steps[i].weight;
    updateProgress();
    return true;
}

bool GIntroScene::onNavigatedTo(CEventSceneNavigationEnd* event) {
    if (GBaseSceneNode::onNavigatedTo(event))
        return true;
    // A named scene may open over others that go on living, so neither the level, the templates
    // nor unused content is touched for it.
    if (event->to != this || LoadingMode == ELM_NAMED_SCENE)
        return false;
    AccumulatedTime = 0;
    GGameApplication* game = GGameApplication::instance;
    // Only for a forward arrival: the restart table has no template steps, so after a backward one
    // the templates must survive.
    if (event->forward && game) {
        if (SceneManager* level = game->getLevelSceneManager())
            level->setScene(nullptr);
        if (SceneManager* main = game->getSceneManager())
            main->setTemplateCollection(nullptr);
    }
    // Comes after the scene and the templates were let go, so that content only they used can be
    // removed now.
    if (game && game->getContentManager())
        game->getContentManager()->removeUnused();
    return true;
}

bool GIntroScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    AccumulatedTime += static_cast<s32>(elapsedMs);
    // Strictly greater: 10 ms run nothing, 11 ms run a step. A long update of 50 ms still runs
    // only one step and the rest is dropped, so that a frame is drawn between any two steps.
    if (AccumulatedTime > StepIntervalMs) {
        AccumulatedTime = 0;
        GGameApplication* game = GGameApplication::instance;
        if (LoadingMode != ELM_NAMED_SCENE && game && game->getContentManager())
            game->getContentManager()->removeUnused();
        if (NextStep < Table.count) {
            // A step may replace the stack this scene is in.
            grab();
            const SLoadingStep& step = Table.steps[NextStep];
            (this->*step.step)();
            // The weight is counted after the step returns, so the bar shows finished work only.
            DoneWeight += step.weight;
            ++NextStep;
            if (StackReplaced) {
                // Another loading scene has taken over: nothing of this
                // table may run on the stack it replaced.
                NextStep = Table.count;
                releaseRef();
                return false;
            }
            // True just once, right after the last step. Later updates skip the block above, as
            // NextStep stays at the count.
            if (NextStep == Table.count)
                recoverFromMissingTarget();
            releaseRef();
        }
    }
    updateProgress();
    return true;
}

// Swallows the base handling, so clicks do nothing while loading.
bool GIntroScene::onButtonClick(CEventControlClicked*) { return false; }

void GIntroScene::choosePicture() {
    CProfile* profile = activeProfile();
    GGameApplication* game = GGameApplication::instance;
    if (!profile || !Background || !game)
        return;
    const s32 levelIndex = getSettingInt(profile, "LevelIndex");
    core::stringw file(L"Load_BG.jpg");
    // The configuration maps the level number to a picture number: if level 3 maps to 2, the file
    // is "Load_BG2.jpg". A negative index keeps the plain "Load_BG.jpg".
    if (levelIndex >= 0)
        file = core::stringw(L"Load_BG") + core::stringw(game->getGlobalConfig()->getSettingIndex(levelIndex + 1)) +
               L".jpg";
    AtlasTextureResource* picture =
        takeContentAs<AtlasTextureResource>(load(ECT_ATLAS_TEXTURE, core::stringw(L"scenes/Loading/") + file));
    // A picture that does not load leaves the sprite as it was.
    if (picture) {
        Background->setAtlasTexture(picture);
        picture->releaseRef();
    }
}

void GIntroScene::updateProgress() {
    if (std::fabs(TotalWeight) <= WeightEpsilon || !Progress || !ProgressBackground)
        return;
    const core::vector3df& full = ProgressBackground->getBounds();
    // The bar grows in width only. With a background 400 wide and 495 of 1062 done, it becomes
    // about 186 wide.
    Progress->setBounds(core::vector3df(DoneWeight / TotalWeight * full.x, full.y, full.z));
    Progress->updateAbsoluteTransform();
    if (GGameApplication* game = GGameApplication::instance) {
        // The frame is requested from inside the update because the next step may block for long;
        // the new width would otherwise show late.
        CEventSystemFlowRender* render = new CEventSystemFlowRender();
        RouteEvent(game, ERM_DIRECT, render);
        render->releaseRef();
    }
}

void GIntroScene::recoverFromMissingTarget() {
    // openNamedScene never sets TargetOpened, so the named mode has to be left out or each of its
    // runs would count as failed.
    if (TargetOpened || LoadingMode == ELM_NAMED_SCENE)
        return;
    // A failed main menu is not tried again, which would only repeat the failure without end; it
    // falls through to closing the device.
    if (LoadingMode != ELM_MAIN_MENU) {
        core::log(ELL_ERROR, "The loading scene could not open its target; back to the main menu");
        if (goToLoader(ELM_MAIN_MENU))
            return;
    }
    core::log(ELL_ERROR, "The loading scene could not open the main menu; the game cannot go on and closes");
    getDevice()->closeDevice();
}

// --- Loading helpers ------------------------------------------------------------------

IContent* GIntroScene::load(u32 type, const core::stringw& path) const {
    GGameApplication* game = GGameApplication::instance;
    CContentManager* contents = game ? game->getContentManager() : nullptr;
    if (!contents || path.empty())
        return nullptr;
    return contents->getContent(type, path, true);
}

void GIntroScene::loadAndHold(u32 type, const wchar_t* path) { loadAndHold(type, core::stringw(path)); }

// The reference from load is given back once holdContent has the content, so the scene's hold is
// what keeps it. Content that fails to load is skipped silently and the step still counts as done.
void GIntroScene::loadAndHold(u32 type, const core::stringw& path) {
    if (IContent* content = load(type, path)) {
        holdContent(content);
        content->releaseRef();
    }
}

void GIntroScene::registerSoundPack(const core::stringw& path) {
    CSoundPack* pack = takeContentAs<CSoundPack>(load(ECT_SOUND_PACK, path));
    if (!pack)
        return;
    if (CSoundManager* sounds = soundManager())
        pack->registerCues(sounds);
    pack->releaseRef();
}

// The fallback is used when `first` is null or does not load. A first file that loads but holds
// something other than a template collection does not bring it in; the manager then keeps what it
// had.
void GIntroScene::loadTemplates(SceneManager* manager, const wchar_t* first, const core::stringw& fallback) {
    loadAndHold(ECT_PARTICLE_COLLECTION, ParticleCollectionPath);
    IContent* content = first ? load(ECT_SCENE_NODE, core::stringw(first)) : nullptr;
    if (!content)
        content = load(ECT_SCENE_NODE, fallback);
    TemplateCollectionNode* templates = takeContentAs<TemplateCollectionNode>(content);
    if (!templates)
        return;
    if (manager)
        manager->setTemplateCollection(templates);
    templates->releaseRef();
}

void GIntroScene::openScene(const wchar_t* path) {
    if (navigateToFile(core::stringw(path),
                       KeepPreviousVisible,
                       SceneManager::defaultLeaveState(),
                       SceneManager::defaultEnterState())) {
        // Read by recoverFromMissingTarget after the last step; a failure is only logged here.
        TargetOpened = true;
        return;
    }
    core::log(ELL_ERROR, L"Unable to open %ls", path);
}

// --- Steps ----------------------------------------------------------------------------

void GIntroScene::loadCommonSoundPack() { registerSoundPack(L"sounds/SoundPack.xml"); }

void GIntroScene::loadCommonAtlas() {
    IContent* atlas = load(ECT_ATLAS_COLLECTION, L"atlases/Common.xml");
    if (!atlas)
        return;
    // Kept by the game rather than held by this scene, so it outlives this scene and later main
    // menu loads can do without the step.
    if (GGameApplication* game = GGameApplication::instance)
        game->keepContent(atlas);
    atlas->releaseRef();
}

void GIntroScene::loadMainMenuAtlases() {
    loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/MainMenu.xml");
    loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/MainMenuFons.xml");
}

void GIntroScene::loadMapAtlases() {
    loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/MapMenu.xml");
    loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/MapMenuSelectors.xml");
}

void GIntroScene::loadCharactersAtlas() { loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/Characters.xml"); }
void GIntroScene::loadBuildingsAtlas() { loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/Buildings.xml"); }

void GIntroScene::loadEnvironmentAtlases() {
    loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/Env1.xml");
    loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/Workers.xml");
}

void GIntroScene::loadGameMenuAtlas() { loadAndHold(ECT_ATLAS_COLLECTION, L"atlases/GameMenu.xml"); }
void GIntroScene::loadLevelAtlas() { loadAndHold(ECT_ATLAS_COLLECTION, LevelAtlasPath); }

void GIntroScene::loadLevelSoundPacks() {
    // Cues of this group are dropped before the packs below register theirs, so those of the
    // previous level do not pile up.
    if (CSoundManager* sounds = soundManager())
        sounds->removeGroupCues(GGameApplication::ESC_UNTHROTTLED);
    registerSoundPack(LevelSoundPackPath);
    registerSoundPack(L"sounds/CommonPhrases.xml");
}

void GIntroScene::loadObjectsConfiguration() {
    if (GGameApplication* game = GGameApplication::instance)
        game->reloadObjectsConfiguration();
}

void GIntroScene::loadMenuTemplates() {
    GGameApplication* game = GGameApplication::instance;
    loadTemplates(game ? game->getSceneManager() : nullptr, L"scenes/TemplateCollection_menu.qscn", GameTemplatesPath);
}

void GIntroScene::loadMapTemplates() {
    GGameApplication* game = GGameApplication::instance;
    loadTemplates(game ? game->getSceneManager() : nullptr, L"scenes/TemplateCollection_map.qscn", GameTemplatesPath);
}

void GIntroScene::loadLevelTemplates() {
    GGameApplication* game = GGameApplication::instance;
    loadAndHold(ECT_PARTICLE_COLLECTION, ParticleCollectionPath);
    IContent* content = load(ECT_SCENE_NODE, LevelTemplatesPath);
    // A level without its own templates uses the common ones. Unlike the menu and map steps, this
    // one fills the level's scene manager, not the main one.
    if (!content)
        content = load(ECT_SCENE_NODE, L"levels/common/TemplateCollection.qscn");
    TemplateCollectionNode* templates = takeContentAs<TemplateCollectionNode>(content);
    if (!templates)
        return;
    if (SceneManager* level = game ? game->getLevelSceneManager() : nullptr)
        level->setTemplateCollection(templates);
    templates->releaseRef();
}

void GIntroScene::loadGameTemplates() {
    GGameApplication* game = GGameApplication::instance;
    // No first choice is passed, so the game templates are loaded directly, into the main scene
    // manager.
    loadTemplates(game ? game->getSceneManager() : nullptr, nullptr, GameTemplatesPath);
}

void GIntroScene::loadLevelScene() {
    // Drops the level of the previous run first, so that after a failed load openLevel cannot find
    // the old one.
    LevelScene = nullptr;
    const core::stringw path = LevelFolder + L"Level.qscn";
    SceneNode* scene = takeContentAs<SceneNode>(load(ECT_SCENE_NODE, path));
    if (GGameLevelScene* level = core::reflectCast<GGameLevelScene>(scene)) {
        // No release on this path: the reference stays with LevelScene, while a scene of another
        // type is released below.
        LevelScene = core::refptr<GGameLevelScene>(level);
        return;
    }
    if (scene)
        scene->releaseRef();
    core::log(ELL_ERROR, L"Unable to load level scene: %ls", path.c_str());
    // The map takes over in a loading scene of its own.
    StackReplaced = goToLoader(ELM_MAP);
    // With the map's loader open, onUpdate stops this table at once. If that failed too, both
    // flags are false, the remaining steps run, openLevel finds no level and
    // recoverFromMissingTarget tries the main menu.
    TargetOpened = StackReplaced;
}

void GIntroScene::loadGamePlayScene() {
    GamePlayScene = nullptr;
    SceneNode* scene = takeContentAs<SceneNode>(load(ECT_SCENE_NODE, L"scenes/GamePlayScene.qscn"));
    // A failure does not end the table. openLevel checks GamePlayScene again before it sets up the
    // level.
    if (!scene) {
        core::log(ELL_ERROR, "Unable to load GamePlayScene.qscn");
        return;
    }
    GGamePlayScene* gamePlay = core::reflectCast<GGamePlayScene>(scene);
    if (!gamePlay) {
        scene->releaseRef();
        core::log(ELL_ERROR, "Unable to identify GamePlayScene.qscn");
        return;
    }
    GamePlayScene = core::refptr<GGamePlayScene>(gamePlay);
}

void GIntroScene::loadFirstLevelVideo() {
    CProfile* profile = activeProfile();
    if (!profile || !getSettingBool(profile, "PlayFirstLevel"))
        return;
    SceneNode* scene = takeContentAs<SceneNode>(load(ECT_SCENE_NODE, L"scenes/VideoScene.qscn"));
    // Checked by type id, since the class itself is not included here; a scene of another type is
    // released.
    if (scene && scene->isOfType(VideoSceneTypeId))
        VideoScene = core::refptr<SceneNode>(scene);
    else if (scene)
        scene->releaseRef();
    // Needs both scenes, which is why this step comes after loadGamePlayScene.
    if (VideoScene && GamePlayScene)
        GamePlayScene->setVideoFirst(true);
}

void GIntroScene::openLevel() {
    // The level is set up before the navigation, and a refused setup means that the gameplay scene
    // is not opened.
    if (GamePlayScene && LevelScene && GamePlayScene->SetupLevel(LevelFolder, LevelScene.get())) {
        if (navigateTo(
                GamePlayScene.get(), false, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState()))
            TargetOpened = true;
    }
    // Opened after the gameplay scene, so that the video is the last scene navigated to and plays
    // first.
    if (VideoScene) {
        if (navigateTo(VideoScene.get(), false, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState()))
            TargetOpened = true;
        VideoScene = nullptr;
    }
}

void GIntroScene::openMainMenu() { openScene(L"scenes/MainMenuScene.qscn"); }
void GIntroScene::openMap() { openScene(L"scenes/MapNewScene.qscn"); }

void GIntroScene::loadNamedScene() {
    // A scene that fails to load leaves NamedScene null, and openNamedScene then does nothing.
    NamedScene = core::refptr<SceneNode>(takeContentAs<SceneNode>(load(ECT_SCENE_NODE, SceneFileName)));
}

void GIntroScene::openNamedScene() {
    if (!NamedScene)
        return;
    navigateTo(
        NamedScene.get(), KeepPreviousVisible, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState());
    // The step's own reference is no longer needed once the navigation has been asked for.
    NamedScene = nullptr;
}

} // namespace qen
