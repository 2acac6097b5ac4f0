#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class GRectangleNode;
class SpriteNode;

// The first scene: while it is entered it registers the game's node
// classes and loads the dictionary (window title, thousands delimiter);
// then it shows the pictures of the logos configuration one after another
// on two layers that take turns ("Logo1" and "Logo2" under "Scene", each
// with a "Bg" rectangle and a "Logo" sprite), lets the player skip the
// skippable ones with Escape or a click, and finally switches to the
// loading scene for the main menu. When that switch fails the game ends
// with an error line instead of staying on an empty screen.
class GLogosScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GLogosScene, GBaseSceneNode, 2002, L"GLogosScene")
    QEN_NODE_CLONE(GLogosScene)

public:
    // The pause after the last logo before the main menu loads.
    static constexpr s32 FinalPauseMs = 1000;
    // The built-in title when the dictionary's is empty.
    static constexpr const wchar_t* BuiltInTitle = L"Pemrik Of Varno";

    explicit GLogosScene(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);

    void onLoaded() override;
    // A left click skips (when the logo allows it) and goes no further.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;

    // Ends the current logo at the next tick when it is skippable.
    bool skipLogos();
    // Shows the next logo of the list; false when the list had run out.
    bool showNextLogo();
    // Loads "strings/Dictionary.xml" and sets the title and the delimiter.
    static void loadDictionaryAndTitle();

    bool isSkippable() const { return Skippable; }
    bool isFinished() const { return Finished; }
    s32 getTimeLeft() const { return TimeLeft; }
    SpriteNode* getFirstPicture() const { return FirstPicture; }
    SpriteNode* getSecondPicture() const { return SecondPicture; }
    GRectangleNode* getSecondBackground() const { return SecondBackground; }

private:
    // The first layer takes over what the second shows.
    void moveSecondLayerToFirst();

    bool Skippable = false;
    s32 TimeLeft = 0;
    BaseNode* FirstLayer = nullptr;
    BaseNode* SecondLayer = nullptr;
    GRectangleNode* FirstBackground = nullptr;
    GRectangleNode* SecondBackground = nullptr;
    SpriteNode* FirstPicture = nullptr;
    SpriteNode* SecondPicture = nullptr;
    bool Finished = false;
};

} // namespace qen
