#pragma once

#include "controls/ListNode.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/math/Vector2d.h"
#include "core/threads/TimerClient.h"
#include "game/app/GLevelConfiguration.h"
#include "game/level/GGameLevelScene.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CEventControlClicked;
class CEventListItemClicked;
class CEventListSelectionChanged;
class GEventObjectiveCompleted;
class GEventObjectiveGroupStarted;
class GEventStageCompleted;
class ICraftGnome;
class SpringBody;
class SpringWalls;

// The level's crafting window. The running objectives name the items that
// may be crafted; the window lists the recipes not crafted yet in this
// stage with their ingredients (the stock against the need), and crafts one
// when its button is clicked and the level can pay. It pauses the level
// while open, closes itself after the global "TimeToHideCraftWindow"
// without the pointer over it, keeps the craft gnome's "Ready"/"Idle" state
// and its craftable items up to date, and carries a spider on a thread
// ("Pauk" under "PaukHolder", hanging from "PaukLinkPoint") that the player
// can pull with the mouse.
//
// The level is watched, not held: the gameplay scene may destroy the level
// and the window in either order.
class GCraftWindowNode : public ControlNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GCraftWindowNode, ControlNode, 2068, L"GCraftWindowNode")
    QEN_NODE_CLONE(GCraftWindowNode)

public:
    static constexpr u32 kTickIntervalMs = 10;
    // The time open that never counts towards hiding, as a start below 0.
    static constexpr s32 kOpenGraceMs = 2500;
    static constexpr s32 kPullCheckIntervalMs = 100;

    explicit GCraftWindowNode(const SContentKey& key = SContentKey(),
                              BaseNode* parent = nullptr,
                              SceneManager* manager = nullptr);
    ~GCraftWindowNode() override;

    // --- BaseNode and ControlNode operations -----------------------------------

    // Binds the lists, the close button and the spider, and builds the
    // spider's body and thread.
    void onLoaded() override;
    // The threads' item at the spider's depth; joins the scene's scheduler
    // the first time it is drawn.
    void collectRenderItems(RenderList& list) override;
    // The threads, white lines from their anchors to the body.
    void render(IVideoDriver* driver) override;
    // Spider dragging, then the control's delivery.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    bool tick(u32 elapsed) override;

    // --- Used by the gameplay scene ----------------------------------------------

    void open(GGameLevelScene* level);
    void close();
    void updateReadyState(GGameLevelScene* level);
    void refreshLists();
    // Plays "SpiderBackward" while the pointer keeps pulling the held
    // spider further from the link point (at the cursor's position, every
    // kPullCheckIntervalMs of the tick).
    void checkPullCue();
    void checkPullAt(const core::vector2di& pointer);

    bool isOpen() const { return Open; }
    GGameLevelScene* getLevel() const { return Level.get(); }
    const core::map<SNameId, GCollectedItemConfig>& getRecipes() const { return Recipes; }
    const core::array<SNameId>& getCollectedItems() const { return CollectedItems; }
    const core::array<SNameId>& getCraftedItems() const { return Crafted; }
    // The recipes' items not crafted yet, in ascending name id.
    core::array<SNameId> getUncraftedItems() const;
    s32 getOpenTime() const { return OpenTime; }
    bool isHideLocked() const { return LockHide; }
    SNameId getHideState() const { return HideState; }
    SpringBody* getBody() const { return Body; }
    bool isGrabbed() const { return Grabbed; }
    f32 getLastPull() const { return LastPull; }
    BaseNode* getSpider() const { return Spider.get(); }
    ListNode* getCollectList() const { return CollectList.get(); }
    ListNode* getButtonsList() const { return ButtonsList.get(); }
    const core::array<NodeWatchPtr<ListNode>>& getRecipeLists() const { return RecipeLists; }

protected:
    bool onClickCompleted(CEventControlClickDone* event) override;
    virtual bool onButtonClick(CEventControlClicked* event);
    virtual bool onListSelectionChanged(CEventListSelectionChanged* event);
    virtual bool onListItemChosen(CEventListItemClicked* event);
    virtual bool onObjectiveGroupStarted(GEventObjectiveGroupStarted* event);
    virtual bool onObjectiveCompleted(GEventObjectiveCompleted* event);
    virtual bool onStageCompleted(GEventStageCompleted* event);

private:
    void bindParts();
    void buildSpider();
    void releaseSpider();
    void fillRecipes();
    // The level's object named after its craft gnome, places first, then
    // every building group; null without one.
    GObjectNode* findCraftGnome() const;
    // The objectives' new items: the recipes start afresh.
    void takeCollectedItems(const core::stringw& text, bool lockHide);
    bool isCrafted(SNameId item) const;
    void fillRecipeRows(s32 index, const GCollectedItemConfig& recipe);
    void markShortages();
    void updateLists();
    // The pointer's offset from the grab point in the spider's parent
    // space, in spring units, plus the grab offset.
    core::vector2df pointerInBodySpace(const core::vector2di& pointer) const;

    NodeWatchPtr<GGameLevelScene> Level;
    core::array<SNameId> CollectedItems;
    core::map<SNameId, GCollectedItemConfig> Recipes;
    core::array<SNameId> Crafted;
    bool Open = false;
    SNameId HideState;
    s32 OpenTime = 0;
    bool LockHide = false;
    s32 PullCheckElapsed = 0;

    SpringBody* Body = nullptr;
    SpringWalls* Walls = nullptr;
    NodeWatchPtr<BaseNode> LinkPoint;
    NodeWatchPtr<BaseNode> Spider;
    bool Grabbed = false;
    core::vector2df GrabOffset;
    core::vector2di GrabPoint;
    f32 LastPull = 0.f;

    NodeWatchPtr<ControlNode> CloseButton;
    NodeWatchPtr<ListNode> CollectList;
    NodeWatchPtr<ListNode> ButtonsList;
    core::array<NodeWatchPtr<ListNode>> RecipeLists;
};

} // namespace qen
