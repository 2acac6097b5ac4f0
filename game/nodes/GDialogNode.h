#pragma once

#include "controls/ButtonNode.h"
#include "nodes/TextNode.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CEventControlClicked;

// The tutorial's dialog window: a darkening overlay, the hero's figure, a
// second character and a hint window with a background, a text and a skip
// button, all children from the scene file or template. The node binds
// them when it is loaded and offers a few switches over them; the tutorial
// drives the rest. A click on the window itself is never reported, and the
// clicks of its child controls (the skip button) pass on to the parents
// unhandled. The links hold no reference (the tree owns the children) and
// turn null when their child is destroyed.
class GDialogNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(GDialogNode, ControlNode, 2069, L"GDialogNode")
    QEN_NODE_CLONE(GDialogNode)

public:
    explicit GDialogNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~GDialogNode() override;

    // Binds "Darkening", "VARNO", "Character" and "HintWindow" among the
    // direct children, then "Bg", "Text" and "SkipTutorialButton" among the
    // hint window's; without a hint window those three keep their links.
    void onLoaded() override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // The dialog's own click is swallowed: nothing is posted.
    bool onClickCompleted(CEventControlClickDone* event) override;
    // Not handled, so a child's click travels on to the scene.
    virtual bool onButtonClick(CEventControlClicked* event);

    // Each does nothing while its link is null.
    void setSkipButtonEnabled(bool enabled);
    void setSkipButtonVisible(bool visible);
    void setDarkeningVisible(bool visible);
    void setSkipButtonText(const core::stringw& text);

    BaseNode* getDarkening() const { return Darkening.get(); }
    BaseNode* getHero() const { return Hero.get(); }
    BaseNode* getCharacter() const { return Character.get(); }
    BaseNode* getHintWindow() const { return HintWindow.get(); }
    BaseNode* getBackground() const { return Background.get(); }
    TextNode* getText() const { return Text.get(); }
    ButtonNode* getSkipButton() const { return SkipButton.get(); }

private:
    NodeWatchPtr<BaseNode> Darkening;
    NodeWatchPtr<BaseNode> Hero;
    NodeWatchPtr<BaseNode> Character;
    NodeWatchPtr<BaseNode> HintWindow;
    NodeWatchPtr<BaseNode> Background;
    NodeWatchPtr<TextNode> Text;
    NodeWatchPtr<ButtonNode> SkipButton;
};

} // namespace qen
