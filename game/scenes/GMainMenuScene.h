#pragma once

#include "core/containers/Array.h"
#include "core/refptr.h"
#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class CScheduler;
class GParallaxLayerNode;
class TextNode;

// The main menu ("scenes/MainMenuScene.qscn"): greets the active player,
// plays the menu music, scrolls the parallax background ("ParallaxLayers"
// under the "BgScene" scene, whose states run on a scheduler of the menu's
// own) and offers new game, options, change player and quit. Without an
// active player it opens the player list and the name input over itself,
// after warning when the stored profiles were damaged. Every other menu is
// pushed over it, so going back returns here.
class GMainMenuScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GMainMenuScene, GBaseSceneNode, 2004, L"GMainMenuScene")
    QEN_NODE_CLONE(GMainMenuScene)

public:
    // Where the parallax strips wrap: the left edge of the widest view.
    static constexpr f32 ParallaxEdge = -104.f;

    explicit GMainMenuScene(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
    ~GMainMenuScene() override;

    void onLoaded() override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onMessageBoxResult(CEventSceneMessageBoxResult* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;
    bool onButtonClick(CEventControlClicked* event) override;

    // The player list, then the name input over it.
    void openPlayerSelection();
    // A level (the player's first) or the map of levels.
    void startNewGame();

    CScheduler* getBackgroundScheduler() const { return BackgroundScheduler.get(); }
    TextNode* getWelcomeText() const { return WelcomeText; }
    const core::array<GParallaxLayerNode*>& getParallaxLayers() const { return ParallaxLayers; }

private:
    void openQuitConfirmation();

    core::array<GParallaxLayerNode*> ParallaxLayers;
    BaseNode* Bubble = nullptr;
    TextNode* WelcomeText = nullptr;
    BaseNode* Buttons = nullptr;
    core::refptr<CScheduler> BackgroundScheduler;
};

} // namespace qen
