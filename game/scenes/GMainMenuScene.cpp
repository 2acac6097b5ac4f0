/*
 * Takes the menu from loading to a button click. Loading keeps pointers to the child nodes; a
 * navigation towards the scene then sets up the background, cursor, music and greeting, and once
 * that navigation has ended the scene decides what goes on top of it: the credits, the player
 * selection or the warning about damaged profiles. The ShowFinalCredits setting links the two
 * navigation handlers. Button clicks end in navigateToFile or goToLoader.
 */
#include "game/scenes/GMainMenuScene.h"

#include "audio/CSoundManager.h"
#include "content/CContentManager.h"
#include "content/CDictionary.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/DeviceServices.h"
#include "device/ICursor.h"
#include "device/events/CEventKeyInput.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "game/app/GSettings.h"
#include "game/app/GameNameConstants.h"
#include "game/nodes/GParallaxLayerNode.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

constexpr u32 KeyF1 = 112;
constexpr u32 DebugStatsSceneTypeId = 2001;

core::array<core::stringw> texts(std::initializer_list<const wchar_t*> list) {
    core::array<core::stringw> result;
    for (const wchar_t* text : list)
        result.push_back(core::stringw(text));
    return result;
}

} // namespace

GMainMenuScene::GMainMenuScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {
    setContentFlags(ECF_NOT_CACHED);
    CQENDevice* device = getDevice();
    // The scheduler is registered with the device as an event receiver, and the destructor has to
    // take the same receiver off again.
    BackgroundScheduler = core::refptr<CScheduler>(device->createScheduler());
    device->addEventReceiver(BackgroundScheduler.get(), GGameApplication::SchedulerPriority);
}

GMainMenuScene::~GMainMenuScene() {
    // Done before the BackgroundScheduler member lets go of its reference, so the device does not
    // keep a receiver this scene has released.
    if (BackgroundScheduler)
        getDevice()->removeEventReceiver(BackgroundScheduler.get());
}

void GMainMenuScene::onLoaded() {
    Buttons = findDirectChild<BaseNode>(this, "Buttons");
    Bubble = findDirectChild<BaseNode>(this, "Scene_bubl");
    WelcomeText = findDirectChild<TextNode>(Bubble, "WelcomeText");
    // Emptied first so that a second load does not list a layer twice and have onUpdate move it
    // twice.
    ParallaxLayers.clear();
    BaseNode* background = findDirectChild<BaseNode>(this, "BgScene");
    if (BaseNode* layers = findDirectChild<BaseNode>(background, "ParallaxLayers")) {
        for (BaseNode* child : layers->getChildren()) {
            if (GParallaxLayerNode* layer = core::reflectCast<GParallaxLayerNode>(child))
                ParallaxLayers.push_back(layer);
        }
    }
}

bool GMainMenuScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    for (GParallaxLayerNode* layer : ParallaxLayers) {
        core::vector2df delta(1.f, 0.f);
        layer->moveBy(delta, ParallaxEdge);
    }
    return true;
}

bool GMainMenuScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    if (event->to != this) {
        if (BackgroundScheduler)
            BackgroundScheduler->setEnabled(false);
        return false;
    }
    SceneNode* background = findDirectChild<SceneNode>(this, "BgScene");
    // On the way back to the menu this hand-over is skipped, and onNavigatedTo switches the
    // scheduler on again.
    if (event->forward && BackgroundScheduler && background) {
        BackgroundScheduler->setEnabled(true);
        background->setScheduler(BackgroundScheduler.get());
        background->setSceneManager(getSceneManager(), background);
    }
    GGameApplication* game = GGameApplication::instance;
    if (game && game->getContentManager())
        game->getContentManager()->removeUnused();
    CQENDevice* device = getDevice();
    if (device->CursorControl)
        device->CursorControl->setVisible(true);
    if (CSoundManager* sounds = device->SoundManager)
        sounds->playCue(GameNameConstants::MenuMusic.getId(), true);
    CProfile* profile = activeProfile();
    if (WelcomeText && getDictionary()) {
        // Without an active player an empty name is formatted in, so a greeting to an earlier
        // player is replaced too.
        const core::stringw name = profile ? profile->getProfileName() : core::stringw();
        WelcomeText->setText(getDictionary()->format("MainMenu_WelcomeTxt", name, {}, {}, {}));
    }
    // The flag is only read here, to play the state; onNavigatedTo needs it still set to open the
    // credits.
    if (profile && getSettingBool(profile, "ShowFinalCredits"))
        setState(SNameId("NavToCredits"), nullptr, 1);
    return true;
}

bool GMainMenuScene::onNavigatedTo(CEventSceneNavigationEnd* event) {
    GBaseSceneNode::onNavigatedTo(event);
    if (event->to != this)
        return false;
    if (BackgroundScheduler)
        BackgroundScheduler->setEnabled(true);
    CProfileService* profiles = profileService();
    if (CProfile* profile = activeProfile()) {
        if (getSettingBool(profile, "ShowFinalCredits")) {
            if (BackgroundScheduler)
                BackgroundScheduler->setEnabled(false);
            navigateToFile(L"scenes/CreditsScene.qscn", true, SNameId("NavFromSlide"), SNameId("NavTo"));
            // Cleared and saved once the credits are requested, so the next arrival does not show
            // them again.
            setSettingBool(profile, "ShowFinalCredits", false);
            profile->save();
        }
        return true;
    }
    // The warning needs three things at once: a forward arrival, a profile service and a failed
    // checksum. Coming back still without a player therefore opens the selection directly and does
    // not repeat the message.
    if (!event->forward || !profiles || profiles->isChecksumValid()) {
        openPlayerSelection();
        return true;
    }
    showMessageBox(SNameId("MessageBox1Button"), texts({L"%OkBtn%"}), L"%Warning%", L"%ProfilesDamaged%");
    return true;
}

bool GMainMenuScene::onMessageBoxResult(CEventSceneMessageBoxResult* event) {
    GBaseSceneNode::onMessageBoxResult(event);
    if (event->result == 0)
        openPlayerSelection();
    return true;
}

void GMainMenuScene::openPlayerSelection() {
    // The list goes first so that the name input ends up over it; if the list cannot be opened,
    // the name input is not tried.
    if (navigateToFile(L"scenes/SelectPlayerScene.qscn", true, SNameId("NavFrom"), SNameId("NavTo")))
        navigateToFile(L"scenes/SelectPlayerInputNameScene.qscn", true, SNameId("NavFrom"), SNameId("NavTo"));
}

void GMainMenuScene::openQuitConfirmation() {
    navigateToFile(L"scenes/QuitConfirmationScene.qscn", true, SNameId("NoTransTo"), SNameId("NavTo"));
}

// PlayFirstLevel sends the player straight into a level; GMapScene::onNavigatedTo clears it, so a
// new game after that opens the map.
void GMainMenuScene::startNewGame() {
    CProfile* profile = activeProfile();
    if (profile && getSettingBool(profile, "PlayFirstLevel")) {
        // A value of -1 means that no level has been passed, so play starts at level 0; otherwise
        // the stored LevelIndex is kept.
        if (getSettingInt(profile, "MaxUnlockedLevelIndex") == -1)
            setSettingInt(profile, "LevelIndex", 0);
        profile->save();
        goToLoader(ELM_LEVEL);
        return;
    }
    goToLoader(ELM_MAP);
}

bool GMainMenuScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    const SNameId name = event->control ? event->control->getName() : SNameId();
    if (name == SNameId("QuitButton")) {
        openQuitConfirmation();
    } else if (name == SNameId("ChangePlayerButton")) {
        navigateToFile(L"scenes/SelectPlayerScene.qscn", true, SNameId("NavFromSlide"), SNameId("NavTo"));
    } else if (name == SNameId("NewGameButton")) {
        startNewGame();
    } else if (name == SNameId("OptionsButton")) {
        navigateToFile(L"scenes/OptionsScene.qscn", true, SNameId("NavFromSlide"), SNameId("NavToSlide"));
    } else {
        return false;
    }
    return true;
}

bool GMainMenuScene::onKeyUp(CEventKeyInputUp* event) {
    if (event->keyCode == KeyEscape) {
        openQuitConfirmation();
        return true;
    }
    // In developer mode F1 is used up even when no overlay is found. The search goes by name
    // alone, so the type is checked before the toggle.
    if (GGameApplication::developerMode && event->keyCode == KeyF1) {
        SceneManager* manager = getSceneManager();
        BaseNode* overlay = manager ? manager->findChildByName(SNameId("GDebugStatsScene"), 1) : nullptr;
        if (overlay && overlay->isOfType(DebugStatsSceneTypeId))
            overlay->setDebugDataVisible(!overlay->isDebugDataVisible());
        return true;
    }
    return false;
}

} // namespace qen
