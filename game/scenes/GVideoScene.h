#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class GVideoNode;

// The story clips ("scenes/VideoScene.qscn"): the first before the first
// level, the second after the last. The caller loads the scene, chooses a
// clip and navigates to it; while it shows, the music stops and the cursor
// hides. Escape, the clip's end or a missing clip finish it: back to the
// scene below, or, for the second clip shown anywhere but over the map of
// levels, the switch to the main menu. Every key is swallowed.
class GVideoScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GVideoScene, GBaseSceneNode, 2022, L"GVideoScene")
    QEN_NODE_CLONE(GVideoScene)

public:
    explicit GVideoScene(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);

    // Binds "Clip1" (or "Clip2") under "Scene" as the clip to play; false
    // when it is missing or no video node.
    bool selectFirstClip();
    bool selectSecondClip();
    // Back to the scene below, or to the main menu after the second clip.
    void finish();

    void onLoaded() override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;

    GVideoNode* getVideoNode() const { return Video; }
    bool isFirstClip() const { return FirstClip; }

private:
    bool selectClip(const char* name, bool first);

    GVideoNode* Video = nullptr;
    bool FirstClip = true;
};

} // namespace qen
