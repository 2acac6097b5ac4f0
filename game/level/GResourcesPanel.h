#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/events/IEventHandler.h"
#include "core/refptr.h"
#include "game/level/GGameLevelScene.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class BaseNode;
class NineGridSpriteNode;
class TextNode;

// The level's stock of the main resources in the gameplay screen's upper
// panel: one entry per child of "ResourcesPanel", named by its resource,
// with a background "Bg", an optional "BgHighlight" and the number "Text".
// A number that grew plays the entry's "Highlight"; the entries are laid
// out left to right, each as wide as its number but never narrower than
// "000". Not a node: the gameplay screen owns it and calls update whenever
// the stock may have changed.
class GResourcesPanel : public IEventHandler {
public:
    struct SEntry {
        SNameId Resource;
        NineGridSpriteNode* Background = nullptr;
        NineGridSpriteNode* HighlightBackground = nullptr;
        TextNode* Text = nullptr;
        s32 ShownAmount = 0;
        f32 MinimumTextWidth = 0.f;
    };

    // Binds the "ResourcesPanel" child of the parent (the upper panel).
    void setup(BaseNode* parent);
    void setLevel(GGameLevelScene* level) { Level = level; }
    // Shows the level's amounts, highlights those that grew and lays the
    // entries out; the total width.
    f32 update();

    const core::array<SEntry>& getEntries() const { return Entries; }
    f32 getTotalWidth() const { return TotalWidth; }

private:
    void layOut();

    NodeWatchPtr<GGameLevelScene> Level;
    core::refptr<BaseNode> Panel;
    core::array<SEntry> Entries;
    f32 TotalWidth = 0.f;
};

// The grouping character of long numbers: the dictionary's
// "%ThousandsDelimiter%", ',' without one.
wchar_t gameThousandsDelimiter();

} // namespace qen
