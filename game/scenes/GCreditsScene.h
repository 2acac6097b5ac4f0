#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

// The credits ("scenes/CreditsScene.qscn"): "CreditsPages" rolls its pages
// by its own states. "BackButton", Enter and Escape go back; shown over the
// main menu, the credits also close by themselves once "CreditsPages" ends
// its "CreditsEnd" state. The scene never starts a tick of its own.
class GCreditsScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GCreditsScene, GBaseSceneNode, 2008, L"GCreditsScene")
    QEN_NODE_CLONE(GCreditsScene)

public:
    explicit GCreditsScene(const SContentKey& key = SContentKey(),
                           BaseNode* parent = nullptr,
                           SceneManager* manager = nullptr);

    void goBack();

    void onLoaded() override;
    bool onChildStateFinished(CEventNodeChildStateFinished* event) override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
};

} // namespace qen
