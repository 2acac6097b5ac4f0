/*
 * Turns a click into a request for the current scene to navigate back, using an event map that
 * extends the button's own.
 */
#include "controls/BackButtonNode.h"

#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/events/CEventControl.h"

namespace qen {

const EventMap& BackButtonNode::getEventMap() {
    static const EventMap map(ButtonNode::getEventMap(),
                              {
                                  EventMap::row<&BackButtonNode::onClicked>(),
                              });
    return map;
}

bool BackButtonNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool BackButtonNode::onClicked(CEventControlClicked*) {
    // Without a manager or a current scene the click navigates nowhere. Returning false leaves it
    // unhandled either way.
    SceneManager* manager = getSceneManager();
    SceneNode* current = manager ? manager->getCurrentScene() : nullptr;
    if (current)
        current->navigateBack(0, QEN_NAME_ID("NavBackFrom"), QEN_NAME_ID("NavBackTo"));
    return false;
}

} // namespace qen
