/*
 * Funnels three kinds of events into one exit: a finished child state, a button click and a
 * released key can each end in goBack(), which passes the move to the base scene. The first two
 * handlers let the base class see the event before judging it themselves.
 */
#include "game/scenes/GCreditsScene.h"

#include "device/events/CEventKeyInput.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"

namespace qen {

namespace {

constexpr u32 MainMenuTypeId = 2004;

} // namespace

GCreditsScene::GCreditsScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

void GCreditsScene::onLoaded() {}

void GCreditsScene::goBack() { navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackToSlide")); }

bool GCreditsScene::onChildStateFinished(CEventNodeChildStateFinished* event) {
    GBaseSceneNode::onChildStateFinished(event);
    SceneNode* below = getBackLink();
    // The node pointer is tested before its name is read. The back link must be the main menu, so
    // credits shown over another scene stay open when their pages end.
    const bool pagesEnded = event->node && event->node->getName() == SNameId("CreditsPages") &&
                            event->stateId == SNameId("CreditsEnd").getId();
    if (!pagesEnded || !below || !below->isOfType(MainMenuTypeId))
        return false;
    goBack();
    return true;
}

bool GCreditsScene::onNavigatedTo(CEventSceneNavigationEnd*) { return false; }

bool GCreditsScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    if (!event->control || event->control->getName() != SNameId("BackButton"))
        return false;
    goBack();
    return true;
}

bool GCreditsScene::onKeyUp(CEventKeyInputUp* event) {
    return leaveOnEnterOrEscape(event, [this] { goBack(); });
}

} // namespace qen
