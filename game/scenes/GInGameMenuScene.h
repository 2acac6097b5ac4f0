#pragma once

#include "game/scenes/GBaseSceneNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

// The pause menu of a level ("scenes/InGameMenuScene.qscn"), which the
// gameplay scene opens over itself while the level's clock is stopped. It
// resumes the level (its button, Enter or Escape), opens the options and
// the quit confirmation over itself, and restarts the level or leaves for
// the map or the main menu once the player has confirmed it in a message
// box. "Lvl" shows the number of the level being played.
class GInGameMenuScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GInGameMenuScene, GBaseSceneNode, 2018, L"GInGameMenuScene")
    QEN_NODE_CLONE(GInGameMenuScene)

public:
    explicit GInGameMenuScene(const SContentKey& key = SContentKey(),
                              BaseNode* parent = nullptr,
                              SceneManager* manager = nullptr);

    void onLoaded() override;
    bool onMessageBoxResult(CEventSceneMessageBoxResult* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;
    bool onButtonClick(CEventControlClicked* event) override;

    // The button whose confirmation box is open, or null.
    ControlNode* getPendingButton() const { return PendingButton.get(); }

private:
    void askToConfirm(ControlNode* button, const wchar_t* question);
    // The level's world stops being shown and its units run again, so that
    // what comes next starts from a clean level scene manager.
    static void releaseLevel();

    NodeWatchPtr<ControlNode> PendingButton;
};

} // namespace qen
