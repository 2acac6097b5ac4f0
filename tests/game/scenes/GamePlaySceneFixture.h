#pragma once

// The game started on its main menu with a player, over the files of
// GamePlayFixtures.h, and the steps that bring it into level 1 and through
// the level's end.

#include "GamePlayFixtures.h"

#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GSettings.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "game/scenes/GGamePlayScene.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "scene/events/CEventControl.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qen {
namespace test {

class GamePlaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeData();
        GIntroScene::resetMainMenuLoadedBefore();
        std::error_code ignored;
        std::filesystem::remove(core::stringc(world.Device->ProfileService->getUserFilePath()).c_str(), ignored);
    }
    // The files the game starts on.
    virtual void writeData() { writeLevelData(data); }
    // The next test finds no player of this one.
    void TearDown() override {
        world.stop();
        std::error_code ignored;
        std::filesystem::remove(core::stringc(world.Device->ProfileService->getUserFilePath()).c_str(), ignored);
    }

    CProfile* profile() const { return world.Device->ProfileService->getActiveProfile(); }

    // The game on its main menu with a player who has passed no level yet.
    bool startOnMainMenu() {
        if (!world.start(data))
            return false;
        CProfileService* profiles = world.Device->ProfileService;
        profiles->addProfile(L"Ann");
        profiles->setActiveProfile(profiles->getProfileCount() - 1);
        setSettingInt(profile(), "LevelIndex", 0);
        setSettingInt(profile(), "MaxUnlockedLevelIndex", -1);
        return world.advanceUntil([&] { return onMainMenu(); }, 5000);
    }
    bool onMainMenu() const {
        return world.currentScene() && world.currentScene()->isOfType(GMainMenuScene::StaticTypeId);
    }

    // The loading switch to level 1 from the current scene.
    core::refptr<GIntroScene> loadLevel() {
        auto* current = core::reflectCast<GBaseSceneNode>(world.currentScene());
        if (!current || !current->goToLoader(GBaseSceneNode::ELM_LEVEL))
            return nullptr;
        core::refptr<GIntroScene> intro;
        intro.share(core::reflectCast<GIntroScene>(world.currentScene()));
        return intro;
    }

    GGamePlayScene* waitForGamePlay() {
        world.advanceUntil([&] { return core::reflectCast<GGamePlayScene>(world.currentScene()) != nullptr; }, 5000);
        auto* scene = core::reflectCast<GGamePlayScene>(world.currentScene());
        // Until the navigation ends the scene waits; then it waits for a click.
        if (scene)
            world.advanceUntil([&] { return scene->hasArrived(); }, 3000);
        return scene;
    }

    GGamePlayScene* openLevel() {
        if (!loadLevel())
            return nullptr;
        return waitForGamePlay();
    }

    static void click(BaseNode* control) {
        core::refptr<CEventControlClicked> clicked(new CEventControlClicked(core::reflectCast<ControlNode>(control)));
        RouteEvent(control, ERM_BUBBLE, clicked.get());
    }

    // A click on the start button, then the tick that starts the level.
    void startLevel(GGamePlayScene* scene) {
        click(scene->getStartButton());
        world.advanceUntil([&] { return scene->isStarted(); }, 1000);
    }

    // The level's stages end (in time or late), then the level itself.
    void finishLevel(GGamePlayScene* scene, std::initializer_list<bool> inTime) {
        GGameLevelScene* level = scene->getLevel();
        s32 index = 0;
        for (bool late : inTime) {
            core::refptr<GEventStageCompleted> stage(new GEventStageCompleted());
            stage->StageIndex = index++;
            // A limit the stage's clock has already passed, or a full minute.
            stage->TimeLimitMs = late ? 60000 : -1;
            RouteEvent(level, ERM_BUBBLE, stage.get());
        }
        core::refptr<GEventLevelCompleted> completed(new GEventLevelCompleted());
        RouteEvent(level, ERM_BUBBLE, completed.get());
    }

    std::string setting(const char* key) const {
        core::refptr<IPropertyData> value = profile()->get(key);
        return value ? core::stringc(value->toStringW()).c_str() : std::string();
    }

    // The bytes of the players' file.
    std::string profileFile() const {
        std::ifstream file(core::stringc(world.Device->ProfileService->getUserFilePath()).c_str(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    SDataFolder data;
    SGameWorld world;
};

// The level started, with its office as the main office and the mill as a
// building of the first level that can be upgraded to "Mill2".
class GamePlayClickTest : public GamePlaySceneTest {
protected:
    void SetUp() override {
        GamePlaySceneTest::SetUp();
        ASSERT_TRUE(startOnMainMenu());
        scene = openLevel();
        ASSERT_NE(scene, nullptr);
        startLevel(scene);
        level = scene->getLevel();
        for (GObjectNode* place : level->getPlaces()) {
            if (auto* found = core::reflectCast<GMajorOfficeNode>(place))
                office = found;
            else if (auto* building = core::reflectCast<GBuildingNode>(place))
                mill = building;
        }
        ASSERT_NE(office, nullptr);
        ASSERT_NE(mill, nullptr);
        office->setCondition(GBC_NORMAL);
        level->setMainOffice(office);
        // As a stage's start brings the level's workers home; enough for
        // every work the tests start without waiting for any to return.
        office->spawnMainWorkers(12);
        ASSERT_TRUE(world.advanceUntil([&] { return office->getFreeWorkerCount(SNameId("Worker1")) >= 12; }, 3000));
        // As the stagecoach's visit ends: the stage is ready and the level runs.
        level->setStageReady(true);
        level->setPaused(false);
        next->Level = 2;
        world.Game->getObjectsConfiguration()->BuildingTemplates[SNameId("Mill2")] = next;
        millConfiguration->Kind = GBK_PRODUCE;
        millConfiguration->Level = 1;
        millConfiguration->Repair.Costs[SNameId("Stone")] = 1;
        mill->setConfiguration(millConfiguration.get());
        // As the stage's preparation shows the places of its group.
        mill->setVisible(true);
        mill->setEnabled(true);
        level->rebuildWalkCosts();
        ASSERT_TRUE(mill->isReachable());
    }

    // The rock shown on the road, its work costing one worker and 2 stone.
    GOnRoadLocationNode* placeRock() {
        GOnRoadLocationNode* rock = nullptr;
        for (GObjectNode* object : level->getOnRoadLocations())
            rock = rock ? rock : core::reflectCast<GOnRoadLocationNode>(object);
        if (!rock)
            return nullptr;
        rockConfiguration->Kind = GBK_ON_ROAD;
        rockConfiguration->Build.Workers = 1;
        rockConfiguration->Build.Costs[SNameId("Stone")] = 2;
        rock->setConfiguration(rockConfiguration.get());
        rock->setVisible(true);
        rock->setEnabled(true);
        level->rebuildWalkCosts();
        return rock;
    }

    GGamePlayScene* scene = nullptr;
    GGameLevelScene* level = nullptr;
    GMajorOfficeNode* office = nullptr;
    GBuildingNode* mill = nullptr;
    core::refptr<GBuildingConfiguration> millConfiguration{new GBuildingConfiguration()};
    core::refptr<GBuildingConfiguration> next{new GBuildingConfiguration()};
    core::refptr<GBuildingConfiguration> rockConfiguration{new GBuildingConfiguration()};
};

} // namespace test
} // namespace qen
