#include "game/objectives/GTutorialWaitActions.h"

#include "controls/events/CEventList.h"
#include "core/events/EventMap.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"
#include "scene/events/CEventControl.h"

namespace qen {

void GTimedAction::update(s32 elapsedMs) {
    if (RemainingMs > 0)
        RemainingMs -= elapsedMs;
}

void GTimedAction::readXml(IXMLReader& reader) { RemainingMs = attributeInt(reader, L"Time"); }

bool GMouseClickAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GMouseClickAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GMouseClickAction::onClicked>(EET_CONTROL_CLICKED),
                                  EventMap::row<&GMouseClickAction::onClicked>(EET_LIST_ITEM_CLICKED),
                              });
    return map;
}

bool GMouseClickAction::onClicked(CEvent* event) {
    (void)event;
    Done = true;
    return true;
}

} // namespace qen
