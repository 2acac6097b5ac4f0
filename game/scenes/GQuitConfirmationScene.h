#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class TextNode;

// The question before the game ends ("scenes/QuitConfirmationScene.qscn"),
// opened over the main menu, the in-game menu or on the window's close
// request. "YesButton" and Enter close the device; "NoButton" and Escape
// go back, and the scene below neither leaves nor re-enters visibly.
// Over a level the question warns that the level's progress is lost.
class GQuitConfirmationScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GQuitConfirmationScene, GBaseSceneNode, 2019, L"GQuitConfirmationScene")
    QEN_NODE_CLONE(GQuitConfirmationScene)

public:
    explicit GQuitConfirmationScene(const SContentKey& key = SContentKey(),
                                    BaseNode* parent = nullptr,
                                    SceneManager* manager = nullptr);

    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onButtonClick(CEventControlClicked* event) override;

    TextNode* getInfoText() const { return InfoText; }

private:
    void returnBelow();
    // True when a level is open anywhere below this scene.
    bool isOverGame() const;

    TextNode* InfoText = nullptr;
};

// A beta build's notice: its one button ("YesButton") ends the game; keys
// do nothing.
class GBetaMessageScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GBetaMessageScene, GBaseSceneNode, 2020, L"GBetaMessageScene")
    QEN_NODE_CLONE(GBetaMessageScene)

public:
    explicit GBetaMessageScene(const SContentKey& key = SContentKey(),
                               BaseNode* parent = nullptr,
                               SceneManager* manager = nullptr);

    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
};

} // namespace qen
