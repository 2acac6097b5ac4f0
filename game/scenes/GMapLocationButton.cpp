/*
 * Turns a level's progress flags into the visual states of a map button and its marker. The
 * setters for the unlocked, gold, silver and selected flags store the value and reapply the look
 * through enterFocusVisualState, which leaves the marker alone when its state has not changed. The
 * marker is found on loading and its text in applyTemplate, so loading has to come first.
 */
#include "game/scenes/GMapLocationButton.h"

#include "nodes/TextNode.h"

namespace qen {

GMapLocationButton::GMapLocationButton(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ButtonNode(key, parent, manager) {}

GMapLocationButton::~GMapLocationButton() { MarkerText = nullptr; }

void GMapLocationButton::onLoaded() {
    ButtonNode::onLoaded();
    LevelMarker = core::reflectCast<ControlNode>(findChildByName(SNameId("LevelMarker"), 1));
}

void GMapLocationButton::applyTemplate() {
    MarkerText = nullptr;
    ButtonNode::applyTemplate();
    ControlNode* markerRoot = LevelMarker ? LevelMarker->getTemplateRoot() : nullptr;
    if (TextNode* text =
            markerRoot ? core::reflectCast<TextNode>(markerRoot->findChildByName(SNameId("Text"), 1)) : nullptr) {
        MarkerText.share(text);
        // Counter-rotated: whole-pixel snapping would make it jitter.
        text->setPixelSnapping(false);
    }
    // Cleared so that the comparison in enterFocusVisualState fails and the marker is given its
    // state again after the template change.
    ShownMarkerState = SNameId();
    enterFocusVisualState();
}

void GMapLocationButton::updateAbsoluteTransform() {
    ControlNode::updateAbsoluteTransform();
    if (!MarkerText)
        return;
    f32 turned = 0.f;
    // Sums the turns of the button and its ancestors: a button at 10 under a parent at 5 gives the
    // text -15. The rotation is written only when it differs, which spares the text a needless
    // change on each transform update.
    for (const BaseNode* node = this; node; node = node->getParent())
        turned += node->getRotation().z;
    core::vector3df rotation = MarkerText->getRotation();
    if (rotation.z != -turned) {
        rotation.z = -turned;
        MarkerText->setRotation(rotation);
    }
}

void GMapLocationButton::enterHoverVisualState() { enterFocusVisualState(); }

SNameId GMapLocationButton::markerStateFromFlags() const {
    if (!Unlocked)
        return SNameId("Unavailable");
    // Gold wins over silver, and selection over hovering: a gold, selected button gives
    // "GoldPressed", a plain idle one "Default".
    const char* look = Gold ? "Gold" : Silver ? "Silver" : "Default";
    const char* mode = Selected ? "Pressed" : isHovered() ? "Hover" : "";
    return SNameId((core::stringc(look) + mode).c_str());
}

void GMapLocationButton::enterFocusVisualState() {
    const SNameId markerState = markerStateFromFlags();
    if (markerState != ShownMarkerState) {
        ShownMarkerState = markerState;
        if (LevelMarker)
            LevelMarker->setState(markerState);
    }
    ButtonState = SNameId(Selected ? "Selected" : isHovered() ? "NormalHover" : "Default");
    setState(ButtonState);
}

void GMapLocationButton::setUnlocked(bool unlocked) {
    Unlocked = unlocked;
    enterFocusVisualState();
}

void GMapLocationButton::setGold(bool gold) {
    Gold = gold;
    enterFocusVisualState();
}

void GMapLocationButton::setSilver(bool silver) {
    Silver = silver;
    enterFocusVisualState();
}

void GMapLocationButton::setSelected(bool selected) {
    Selected = selected;
    enterHoverVisualState();
}

void GMapLocationButton::setHeroicRank(s32 rank) {
    if (!LevelMarker)
        return;
    if (rank == 2 || rank == 1) {
        // The marker gets both states in this order, but HeroicState remembers only the first,
        // which tells gold from silver.
        HeroicState = SNameId(rank == 2 ? "HeroicGold" : "HeroicSilver");
        LevelMarker->setState(HeroicState);
        LevelMarker->setState(SNameId("HeroicOn"));
        return;
    }
    HeroicState = SNameId("HeroicOff");
    LevelMarker->setState(HeroicState);
}

void GMapLocationButton::setLastUnlocked() {
    if (!LevelMarker)
        return;
    LastUnlocked = true;
    LevelMarker->setState(SNameId("LastUnlocked"));
    // What the next look computes for a chosen plain button, so that the
    // glow stays in place.
    ShownMarkerState = SNameId("DefaultPressed");
    Unlocked = true;
    Selected = true;
    enterHoverVisualState();
}

void GMapLocationButton::setNumberText(const core::stringw& text) {
    setText(text);
    // Before applyTemplate has found the marker's text, only the button's own caption changes, so
    // the number has to be set again afterwards.
    if (MarkerText)
        MarkerText->setText(text);
}

void GMapLocationButton::enterProgressState(SNameId state) {
    ProgressState = state;
    setState(state);
}

} // namespace qen
