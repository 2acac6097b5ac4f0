#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class ButtonNode;
class TextNode;

// The choice between the adventure and the heroic (timed) mode
// ("scenes/SelectModeScene.qscn"), opened over the map of levels. The two
// mode buttons are on/off buttons of which one is on; a click on the other
// stores "HeroicMode" in the active player's profile. The description tells
// the hovered mode, and otherwise the chosen one.
class GSelectModeScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GSelectModeScene, GBaseSceneNode, 2011, L"GSelectModeScene")
    QEN_NODE_CLONE(GSelectModeScene)

public:
    explicit GSelectModeScene(const SContentKey& key = SContentKey(),
                              BaseNode* parent = nullptr,
                              SceneManager* manager = nullptr);

    void onLoaded() override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
    bool onControlHoverIn(CEventControlHoverIn* event) override;
    bool onControlHoverOut(CEventControlHoverOut* event) override;

    // Back to the scene below, which stays as it is.
    void close();

    ButtonNode* getAdventureButton() const { return AdventureButton; }
    ButtonNode* getHeroicButton() const { return HeroicButton; }
    TextNode* getDescription() const { return Description; }

private:
    void showMode(bool heroic);
    void describe(bool heroic);
    void choose(bool heroic);
    static bool storedHeroicMode();

    ButtonNode* AdventureButton = nullptr;
    ButtonNode* HeroicButton = nullptr;
    ControlNode* AdventureLabel = nullptr;
    ControlNode* HeroicLabel = nullptr;
    TextNode* Description = nullptr;
};

} // namespace qen
