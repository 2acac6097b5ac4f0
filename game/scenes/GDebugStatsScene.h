#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class TextNode;

// The developer statistics overlay, which the base scene opens above every
// scene in the developer mode: once a second it shows the build line and
// the frames per second in the "fonts/Caption.qfnt" font. The main menu's
// F1 toggles its display flag (the node's debug-data flag), which hides the
// text while it is set.
class GDebugStatsScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GDebugStatsScene, GBaseSceneNode, 2001, L"GDebugStatsScene")
    QEN_NODE_CLONE(GDebugStatsScene)

public:
    static constexpr u32 RefreshIntervalMs = 1000;

    explicit GDebugStatsScene(const SContentKey& key = SContentKey(),
                              BaseNode* parent = nullptr,
                              SceneManager* manager = nullptr);

    bool onUpdate(u32 elapsedMs) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onButtonClick(CEventControlClicked* event) override;

    // The statistics text for a frame rate.
    static core::stringw statisticsText(u32 framesPerSecond);

    TextNode* getText() const { return Text; }

private:
    void createText();

    TextNode* Text = nullptr;
};

} // namespace qen
