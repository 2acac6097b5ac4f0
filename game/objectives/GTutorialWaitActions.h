#pragma once

#include "game/objectives/GTutorialAction.h"

namespace qen {

class BaseNode;
class CEventControlClicked;
class CEventControlHoverIn;
class CEventListItemClicked;
class CEventListItemHoverIn;
class EventMap;
class GBuildingConfiguration;
class GBuildingNode;
class GEventBuildingCompleted;
class GEventBuildingRepaired;
class GEventFirePutOut;
class GEventObjectiveGroupCompleted;
class GEventOnRoadMaterialsTaken;
class GEventRandomResourceAppeared;
class GEventWorkerArrived;
class GEventWorkerLeft;
class ListNode;

// The waiting actions of a hint. Those that filter input answer a click
// they do not wait for as handled, so it never reaches the game; the click
// that completes them passes on.

// Done once its time has run out while its hint was shown; without a Time
// it is done at once.
class GTimedAction : public GTutorialAction {
public:
    void update(s32 elapsedMs) override;
    bool isDone() const override { return RemainingMs <= 0; }
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 1; }

private:
    s32 RemainingMs = 0;
};

// Done by the first click on a control or a list item; that click is
// swallowed.
class GMouseClickAction : public GTutorialAction {
public:
    bool onEvent(CEvent* event) override;
    bool isDone() const override { return Done; }
    void readXml(IXMLReader& reader) override { (void)reader; }
    s32 getTypeId() const override { return 2; }

    static const EventMap& getEventMap();

private:
    bool onClicked(CEvent* event);

    bool Done = false;
};

// A wait for something that happens to a building: the building matches
// when its configuration's Name is in Buildings and its node name in Places
// (an empty list admits all); a building without a configuration never
// matches.
class GBuildingWaitAction : public GTutorialAction {
public:
    bool isDone() const override { return Done; }
    void readXml(IXMLReader& reader) override;

protected:
    bool matches(const GBuildingNode* building) const;
    bool matches(const GBuildingConfiguration* configuration, const BaseNode* place) const;

    bool Done = false;
    core::array<SNameId> Buildings;
    core::array<SNameId> Places;
};

// Done by a click on a matching building, which passes on; every other
// click is blocked.
class GBuildingPressAction : public GBuildingWaitAction {
public:
    bool onEvent(CEvent* event) override;
    s32 getTypeId() const override { return 3; }

    static const EventMap& getEventMap();

private:
    bool onControlClicked(CEventControlClicked* event);
    bool onListItemClicked(CEventListItemClicked* event);
};

// Done by a click on one of the named controls, or on the goal of the goals
// list at GoalIndex; other clicks are blocked.
class GControlPressAction : public GTutorialAction {
public:
    bool onEvent(CEvent* event) override;
    bool isDone() const override { return Done; }
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 4; }

    static const EventMap& getEventMap();

protected:
    // What a click the action does not wait for answers.
    virtual bool blocksOtherClicks() const { return true; }

private:
    bool onControlClicked(CEventControlClicked* event);
    bool onListItemClicked(CEventListItemClicked* event);

    bool Done = false;
    core::array<SNameId> Controls;
    s32 GoalIndex = -1;
};

// The same wait as GControlPressAction, blocking nothing.
class GFreePressAction : public GControlPressAction {
protected:
    bool blocksOtherClicks() const override { return false; }
};

// Done once HoverCount different controls of Controls were hovered; clicks
// are blocked meanwhile.
class GControlHoverAction : public GTutorialAction {
public:
    bool onEvent(CEvent* event) override;
    bool isDone() const override { return RemainingHovers <= 0; }
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 5; }

    static const EventMap& getEventMap();

private:
    bool onHoverIn(CEventControlHoverIn* event);
    bool onClicked(CEvent* event);

    core::array<SNameId> Controls;
    core::array<const BaseNode*> Hovered; // not held: only compared
    s32 RemainingHovers = 1;
};

// A wait for one of the items at Indices of the list named List.
class GListItemWaitAction : public GTutorialAction {
public:
    bool isDone() const override { return Done; }
    void readXml(IXMLReader& reader) override;

protected:
    bool matches(const ListNode* list, s32 item) const;

    bool Done = false;
    SNameId List;
    core::array<s32> Indices;
};

// Done by a click on a waited item, which passes on; other clicks are
// blocked.
class GListItemPressAction : public GListItemWaitAction {
public:
    bool onEvent(CEvent* event) override;
    s32 getTypeId() const override { return 6; }

    static const EventMap& getEventMap();

private:
    bool onListItemClicked(CEventListItemClicked* event);
    bool onControlClicked(CEventControlClicked* event);
};

// Done when the pointer enters a waited item; blocks nothing.
class GListItemHoveredAction : public GListItemWaitAction {
public:
    bool onEvent(CEvent* event) override;
    s32 getTypeId() const override { return 7; }

    static const EventMap& getEventMap();

private:
    bool onListItemHoverIn(CEventListItemHoverIn* event);
};

// Waits for a production report that the level does not send: its hint
// ends through another action, its objective or a skip.
class GResourcesProducedAction : public GBuildingWaitAction {
public:
    s32 getTypeId() const override { return 8; }
};

class GWorkerArrivedAction : public GBuildingWaitAction {
public:
    bool onEvent(CEvent* event) override;
    s32 getTypeId() const override { return 9; }

    static const EventMap& getEventMap();

private:
    bool onWorkerArrived(GEventWorkerArrived* event);
};

class GWorkerLeavedAction : public GBuildingWaitAction {
public:
    bool onEvent(CEvent* event) override;
    s32 getTypeId() const override { return 10; }

    static const EventMap& getEventMap();

private:
    bool onWorkerLeft(GEventWorkerLeft* event);
};

// Done when a matching building is completed, repaired or put out, or a
// matching on-road object is finished. With WaitBuilt every click is
// blocked until then.
class GBuildingCompletedAction : public GBuildingWaitAction {
public:
    bool onEvent(CEvent* event) override;
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 11; }

    static const EventMap& getEventMap();

private:
    bool onBuildingCompleted(GEventBuildingCompleted* event);
    bool onOnRoadMaterialsTaken(GEventOnRoadMaterialsTaken* event);
    bool onBuildingRepaired(GEventBuildingRepaired* event);
    bool onFirePutOut(GEventFirePutOut* event);
    bool onControlClicked(CEventControlClicked* event);
    bool complete(bool matched);

    bool WaitBuilt = false;
};

// Done when a matching building is completed or, asked on every tick, one
// exists already.
class GBuildingCompletedOrExistAction : public GBuildingWaitAction {
public:
    bool onEvent(CEvent* event) override;
    void setTarget(IEventHandler* target) override { Target = target; }
    void update(s32 elapsedMs) override;
    s32 getTypeId() const override { return 12; }

    static const EventMap& getEventMap();

private:
    bool onBuildingCompleted(GEventBuildingCompleted* event);

    IEventHandler* Target = nullptr;
};

// Done when the objectives group named Name completes.
class GObjectiveGroupCompletedAction : public GTutorialAction {
public:
    bool onEvent(CEvent* event) override;
    bool isDone() const override { return Done; }
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 17; }

    static const EventMap& getEventMap();

private:
    bool onGroupCompleted(GEventObjectiveGroupCompleted* event);

    bool Done = false;
    SNameId Group;
};

// Done when a building of Buildings spawns a random resource named in
// Resources (any, when empty).
class GRandomResourceAppearAction : public GTutorialAction {
public:
    bool onEvent(CEvent* event) override;
    bool isDone() const override { return Done; }
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 18; }

    static const EventMap& getEventMap();

private:
    bool onResourceAppeared(GEventRandomResourceAppeared* event);

    bool Done = false;
    core::array<SNameId> Buildings;
    core::array<SNameId> Resources;
};

} // namespace qen
