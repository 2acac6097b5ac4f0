/*
 * Adds a checked flag to a button and picks the visual state that matches it. Clicks, template
 * changes and focus changes all end in enterCheckVisualState, which derives the look from the
 * current flags; hover changes have their own selection because leaving plays a separate state.
 * Every request carries the check box's fallback table, which hands over to the control's for
 * states it does not list.
 */
#include "controls/CheckBoxNode.h"

#include "core/properties/CPropertyData.h"

namespace qen {

CheckBoxNode::CheckBoxNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ButtonNode(key, parent, manager) {
    setFocusOnHover(true);
}

// The state is requested even if the check did not change, so the call also refreshes the look.
void CheckBoxNode::setChecked(bool checked) {
    IsChecked = checked;
    enterCheckVisualState();
}

void CheckBoxNode::copyValuesFrom(const BaseNode* source) {
    ButtonNode::copyValuesFrom(source);
    if (const CheckBoxNode* box = nodeCast<CheckBoxNode>(source))
        IsChecked = box->IsChecked;
}

bool CheckBoxNode::click() {
    // The base click decides whether this click counts; when it refuses, the check stays as it was
    // and nothing is posted.
    if (!ButtonNode::click())
        return false;
    // The flag changes before the state is requested and the event posted, so both the look and
    // any listener see the new check.
    IsChecked = !IsChecked;
    // Supersedes the "Press" request; children that played it count it as
    // finished, so the click still completes.
    enterCheckVisualState();
    postValueChanged();
    return true;
}

void CheckBoxNode::applyTemplate() {
    if (!getSceneManager())
        return;
    // The state is requested again after the template is applied, so that the new template's parts
    // show the current check.
    ButtonNode::applyTemplate();
    enterCheckVisualState();
}

// --- Visual states ---------------------------------------------------------------------------

SNameId CheckBoxNode::checkFallbackState(SNameId stateId) {
    // One lookup gives one step: FocusCheckDisable yields FocusCheck, and looking that up yields
    // NormalCheck. NormalCheck has no row and so goes to the control's table.
    static const SStateFallback table[] = {
        {QEN_NAME_ID("FocusCheck"), QEN_NAME_ID("NormalCheck")},
        {QEN_NAME_ID("NormalCheckDisable"), QEN_NAME_ID("NormalCheck")},
        {QEN_NAME_ID("FocusCheckDisable"), QEN_NAME_ID("FocusCheck")},
        {QEN_NAME_ID("NormalCheckHover"), QEN_NAME_ID("NormalCheck")},
        {QEN_NAME_ID("NormalCheckKillHover"), QEN_NAME_ID("NormalCheck")},
        {QEN_NAME_ID("FocusCheckHover"), QEN_NAME_ID("NormalCheckHover")},
        {QEN_NAME_ID("FocusCheckKillHover"), QEN_NAME_ID("FocusCheck")},
    };
    const SNameId fallback = findFallback(table, stateId);
    return fallback.isEmpty() ? ControlNode::fallbackState(stateId) : fallback;
}

void CheckBoxNode::enterCheckVisualState() {
    // Disabled wins over hover: a disabled box under the mouse gets a Disable state, chosen by
    // check and focus alone. Enabled, checked, focused and hovered together give FocusCheckHover.
    if (!isEnabled()) {
        if (IsChecked)
            requestCheckState(isFocused() ? QEN_NAME_ID("FocusCheckDisable") : QEN_NAME_ID("NormalCheckDisable"));
        else
            requestCheckState(isFocused() ? QEN_NAME_ID("FocusDisable") : QEN_NAME_ID("NormalDisable"));
        return;
    }
    if (IsChecked) {
        if (isFocused())
            requestCheckState(isHovered() ? QEN_NAME_ID("FocusCheckHover") : QEN_NAME_ID("FocusCheck"));
        else
            requestCheckState(isHovered() ? QEN_NAME_ID("NormalCheckHover") : QEN_NAME_ID("NormalCheck"));
    } else {
        if (isFocused())
            requestCheckState(isHovered() ? QEN_NAME_ID("FocusHover") : QEN_NAME_ID("Focus"));
        else
            requestCheckState(isHovered() ? QEN_NAME_ID("NormalHover") : QEN_NAME_ID("Normal"));
    }
}

void CheckBoxNode::enterFocusVisualState() { enterCheckVisualState(); }

void CheckBoxNode::enterHoverVisualState() {
    // A disabled box keeps its disabled look when the mouse enters or leaves.
    if (!isEnabled())
        return;
    const bool focused = isFocused();
    if (isHovered()) {
        if (IsChecked)
            requestCheckState(focused ? QEN_NAME_ID("FocusCheckHover") : QEN_NAME_ID("NormalCheckHover"));
        else
            requestCheckState(focused ? QEN_NAME_ID("FocusHover") : QEN_NAME_ID("NormalHover"));
    } else {
        // Leaving requests a KillHover state where enterCheckVisualState would pick the resting
        // one, so a template can animate the way out.
        if (IsChecked)
            requestCheckState(focused ? QEN_NAME_ID("FocusCheckKillHover") : QEN_NAME_ID("NormalCheckKillHover"));
        else
            requestCheckState(focused ? QEN_NAME_ID("FocusKillHover") : QEN_NAME_ID("NormalKillHover"));
    }
}

// A check box has no pressed look, and its check state is the look after a
// click.
void CheckBoxNode::enterPressVisualState() {}
void CheckBoxNode::enterAfterClickVisualState() {}

// "Press" has no row in the check table, so its fallback is the control's.
void CheckBoxNode::enterClickVisualState() { requestCheckState(QEN_NAME_ID("Press")); }

// --- Copying and saving ----------------------------------------------------------------------

} // namespace qen
