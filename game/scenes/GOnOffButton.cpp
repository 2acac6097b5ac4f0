/*
 * The template name is the only record of a button's value: show() sets it and isOn() reads it
 * back, so look and value can't drift apart.
 */
#include "game/scenes/GOnOffButton.h"

#include "controls/ButtonNode.h"

namespace qen {
namespace onoff {

namespace {

const SNameId& onTemplate() {
    static const SNameId name("Options_OnOffButtonGreen");
    return name;
}

const SNameId& offTemplate() {
    static const SNameId name("Options_OnOffButtonRed");
    return name;
}

} // namespace

void show(ButtonNode* button, bool on) {
    if (!button)
        return;
    button->setTemplateName(on ? onTemplate() : offTemplate());
    button->setText(core::stringw(on ? L"%Options_On%" : L"%Options_Off%"));
}

// A button with any other template reads as off.
bool isOn(const ButtonNode* button) { return button && button->getTemplateName() == onTemplate(); }

} // namespace onoff
} // namespace qen
