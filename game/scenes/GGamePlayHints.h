#pragma once

#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "game/app/GResourceAmounts.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class BaseNode;
class ControlNode;
class GBuildingNode;
class GGameLevelScene;
class GGoalsPanel;
class GHintNode;
class GOnRoadLocationNode;
class GObjectsConfiguration;
class GProgressBarWithCheckpointsNode;

// What the game hint shows for a building: its costs and yield with the
// kind of work (Items), or its name alone, and whether the hint's arrow
// points at it.
struct SObjectHintContent {
    bool Items = false;
    GResourceAmounts Costs;
    GResourceAmounts Yield;
    core::stringw Text;
    bool Arrow = false;
};

// The nodes of the gameplay scene that its hint windows use. Each may be
// null while the scene lacks it; the hint that needs it is then left out.
class IGamePlayHintHost {
public:
    virtual ~IGamePlayHintHost() = default;

    // "GameHint", "HintNode", "PersonageHint" and "InventoryHint".
    virtual GHintNode* getGameHint() = 0;
    virtual BaseNode* getHintLayer() = 0;
    virtual BaseNode* getPersonageHint() = 0;
    virtual BaseNode* getInventoryHint() = 0;
    // The control a game hint keeps clear of.
    virtual ControlNode* getMenuButton() = 0;
    virtual GGameLevelScene* getHintLevel() = 0;
    virtual GGoalsPanel* getGoalsPanel() = 0;
    virtual BaseNode* getPauseText() = 0;
    virtual GProgressBarWithCheckpointsNode* getTimeBar() = 0;
};

// The hint windows of the gameplay scene: the game hint with the costs and
// yield of what the pointer rests on, the personage hint offering the story
// characters for a location, the inventory hint naming an item, the pause
// indicators, and the count of fruitless clicks that brings up a micro
// tutorial.
class GGamePlayHints {
public:
    // Story characters by the name of their personage button.
    static SNameId characterOfButton(SNameId buttonName);

    explicit GGamePlayHints(IGamePlayHintHost& host) : Host(host) {}

    // False, describing nothing, for a busy building or one without a
    // configuration. The work names come from the objects configuration
    // when there is one.
    static bool describeObjectHint(const GBuildingNode& building,
                                   const GObjectsConfiguration* objects,
                                   SObjectHintContent& content);

    void showGameHint();
    void hideGameHint();
    // The costs of what the player can do with the building now (build an
    // upgrade, repair, put out a fire, capture), or its name alone.
    void showObjectHint(GBuildingNode* building, bool onlyMissing);
    // The location's replica, or its costs and yield; `demand` replaces the
    // costs when given.
    void showLocationHint(GOnRoadLocationNode* location, bool onlyMissing, const GResourceAmounts* demand = nullptr);

    // Opens the personage hint at the location, towards the side with room.
    void showPersonageHint(GOnRoadLocationNode* location, SNameId markedCharacter);
    // Closes it unless `object` is the location it was opened for.
    void hidePersonageHint(const BaseNode* object);
    BaseNode* getPersonageHintOwner() const { return PersonageOwner.get(); }

    // `position` and `size` are the item slot's, in window coordinates.
    void showInventoryHint(const core::stringw& text, const core::vector3df& position, const core::vector3df& size);

    // A click that did nothing; past the limit the first goal's micro
    // tutorial shows and the count starts again.
    void countMisclick();
    void resetMisclicks() { Misclicks = 0; }
    s32 getMisclicks() const { return Misclicks; }

    // `standsStill`: the level time does not run (the scene decides).
    void updatePauseIndicators(bool standsStill);

private:
    void placeGameHint(BaseNode* anchor, const core::vector3df& area, bool arrowVisible);

    IGamePlayHintHost& Host;
    // Watched: the location may go first.
    NodeWatchPtr<BaseNode> PersonageOwner;
    NodeWatchPtr<BaseNode> PersonageTarget;
    s32 Misclicks = 0;
};

} // namespace qen
