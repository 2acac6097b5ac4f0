#pragma once

#include "game/objectives/GTutorialAction.h"

namespace qen {

class CEventControlClicked;
class CEventListItemClicked;
class EventMap;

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

} // namespace qen
