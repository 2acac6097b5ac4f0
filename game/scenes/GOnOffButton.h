#pragma once

namespace qen {

class ButtonNode;

// The on/off buttons of the options and the mode selection keep their state
// in their template: "Options_OnOffButtonGreen" is on, "Options_OnOffButtonRed"
// is off, with the texts "%Options_On%" and "%Options_Off%".
namespace onoff {

// Shows the value: swaps the template (which re-applies it) and the text.
// A null button is ignored.
void show(ButtonNode* button, bool on);
// True when the button shows on; false for a null button.
bool isOn(const ButtonNode* button);

} // namespace onoff
} // namespace qen
