#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class ListNode;

// The player list ("scenes/SelectPlayerScene.qscn"): the profiles of the
// profile service in "PlayersList", with "OkButton" choosing the selected
// player, "NewPlayerButton" opening the name input (at most MaxPlayers
// players) and "DeletePlayerButton" deleting the selected one after a
// two-button confirmation. The bound nodes belong to the scene's tree.
class GSelectPlayerScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GSelectPlayerScene, GBaseSceneNode, 2005, L"GSelectPlayerScene")
    QEN_NODE_CLONE(GSelectPlayerScene)

public:
    static constexpr u32 MaxPlayers = 10;

    explicit GSelectPlayerScene(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);

    void onLoaded() override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onMessageBoxResult(CEventSceneMessageBoxResult* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
    bool onListItemClicked(CEventListItemClicked* event) override;

    // One item per profile; optionally the active one selected.
    void fillPlayersList(bool selectActive);
    // Makes the selected player active, applies its settings and goes back.
    void acceptSelection();

    ListNode* getPlayersList() const { return PlayersList; }
    ControlNode* getOkButton() const { return OkButton; }
    ControlNode* getNewPlayerButton() const { return NewPlayerButton; }
    ControlNode* getDeletePlayerButton() const { return DeletePlayerButton; }

private:
    s32 selectedIndex() const;
    void updateButtons();

    s32 KnownProfileCount = 0;
    ListNode* PlayersList = nullptr;
    ControlNode* OkButton = nullptr;
    ControlNode* NewPlayerButton = nullptr;
    ControlNode* DeletePlayerButton = nullptr;
};

} // namespace qen
