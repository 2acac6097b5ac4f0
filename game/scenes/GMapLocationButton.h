#pragma once

#include "controls/ButtonNode.h"
#include "core/refptr.h"

namespace qen {

class TextNode;

// One level's button on the map. Its own child "LevelMarker" shows how far
// the active player got in the level: unavailable, plain, silver or gold
// (each plain, hovered or pressed when chosen), the heroic rank, and the
// glow of the level just unlocked. The marker's "Text" carries the level
// number and stays upright however the button and its parents turn.
class GMapLocationButton : public ButtonNode {
    QEN_REFLECTIVE_CLASS(GMapLocationButton, ButtonNode, 2010, L"GMapLocationButton")
    QEN_NODE_CLONE(GMapLocationButton)

public:
    explicit GMapLocationButton(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);
    ~GMapLocationButton() override;

    void onLoaded() override;
    // The button's template, then the marker's "Text", the marker's look
    // shown anew.
    void applyTemplate() override;
    void updateAbsoluteTransform() override;
    void enterHoverVisualState() override;
    // The marker's state from the flags, then the button's own.
    void enterFocusVisualState() override;

    void setUnlocked(bool unlocked);
    // The rank shows at once, not only at the next hover.
    void setGold(bool gold);
    void setSilver(bool silver);
    void setSelected(bool selected);
    // 2 gold, 1 silver, anything else none.
    void setHeroicRank(s32 rank);
    // The glow of the newest level open to the player; chosen and open.
    void setLastUnlocked();
    // The caption of the button and of its marker.
    void setNumberText(const core::stringw& text);
    // How far the player got: "Passed", "FirstPassed" or "Locked".
    void enterProgressState(SNameId state);

    bool isUnlocked() const { return Unlocked; }
    bool isGold() const { return Gold; }
    bool isSilver() const { return Silver; }
    bool isSelected() const { return Selected; }
    ControlNode* getLevelMarker() const { return LevelMarker; }
    TextNode* getMarkerText() const { return MarkerText.get(); }
    // The states last given to the marker, to the button itself, for the
    // player's progress and for the heroic rank.
    SNameId getShownMarkerState() const { return ShownMarkerState; }
    SNameId getButtonState() const { return ButtonState; }
    SNameId getProgressState() const { return ProgressState; }
    SNameId getHeroicState() const { return HeroicState; }
    bool isMarkedLastUnlocked() const { return LastUnlocked; }

private:
    SNameId markerStateFromFlags() const;

    bool Unlocked = false;
    bool Gold = false;
    bool Silver = false;
    bool Selected = false;
    SNameId ShownMarkerState;
    ControlNode* LevelMarker = nullptr;
    core::refptr<TextNode> MarkerText;
    SNameId ButtonState;
    SNameId ProgressState;
    SNameId HeroicState;
    bool LastUnlocked = false;
};

} // namespace qen
