#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class EditNode;

// The name input of a new player ("scenes/SelectPlayerInputNameScene.qscn"):
// "NameEdit" proposes a name, "OkButton" creates the profile (an empty or
// taken name plays the scene's "Error" state instead) and saves the
// players' file. The first player becomes active and the scene returns
// past the player list beneath it; later players return to the list.
class GSelectPlayerInputNameScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GSelectPlayerInputNameScene, GBaseSceneNode, 2006, L"GSelectPlayerInputNameScene")
    QEN_NODE_CLONE(GSelectPlayerInputNameScene)

public:
    explicit GSelectPlayerInputNameScene(const SContentKey& key = SContentKey(),
                                         BaseNode* parent = nullptr,
                                         SceneManager* manager = nullptr);

    void onLoaded() override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
    bool onControlValueChanged(CEventControlValueChanged* event) override;

    // Creates the player named in the field; false when the name is refused.
    bool acceptName();

    EditNode* getNameEdit() const { return NameEdit; }
    ControlNode* getOkButton() const { return OkButton; }

private:
    EditNode* NameEdit = nullptr;
    ControlNode* OkButton = nullptr;
};

} // namespace qen
