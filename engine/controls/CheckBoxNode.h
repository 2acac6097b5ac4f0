#pragma once

#include "controls/ButtonNode.h"

namespace qen {

// A button with a checked state: each click toggles it, plays the look of
// the new state and tells the parent (EET_CONTROL_VALUE_CHANGED). Besides the
// control's twelve visual states it plays eight check states, with a
// fallback table of its own in front of the control's. It takes the focus
// when the mouse enters it. Lists mirror their data through setChecked,
// which tells nobody.
class CheckBoxNode : public ButtonNode {
    QEN_REFLECTIVE_CLASS(
        CheckBoxNode, ButtonNode, 12, L"CheckBoxNode", QEN_PROPERTY("IsChecked", setChecked, isChecked))
    QEN_NODE_CLONE(CheckBoxNode)
    QEN_NODE_SAVE_BY_TABLE()

public:
    explicit CheckBoxNode(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr);

    // Stores the check and shows it; posts nothing.
    void setChecked(bool checked);
    bool isChecked() const { return IsChecked; }

    // The button's copy and the check, without entering its visual state:
    // the copy shows it once its template is applied.
    void copyValuesFrom(const BaseNode* source) override;
    // The control's click, then the check toggles and the parent hears of
    // it. False, without a toggle, while the previous click still plays.
    bool click() override;
    // The button's template, then the check's look.
    void applyTemplate() override;
    void enterClickVisualState() override;
    void enterAfterClickVisualState() override;
    void enterPressVisualState() override;
    void enterHoverVisualState() override;
    void enterFocusVisualState() override;
    // The state for the check, enable, focus and hover flags; requested
    // also while pressed or while a click plays.
    virtual void enterCheckVisualState();

    // The check states' fallbacks, then the control's.
    static SNameId checkFallbackState(SNameId stateId);

private:
    void requestCheckState(SNameId stateId) { requestVisualState(stateId, &CheckBoxNode::checkFallbackState); }

    bool IsChecked = false;
};

} // namespace qen
