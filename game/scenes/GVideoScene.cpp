/*
 * Plays one of two clips as a scene of its own and leaves when it stops. A clip must be selected
 * before the navigation, as the navigation event starts whatever Video points to. From then on
 * each update polls the video, and both the end of playback and Escape lead to finish(), which
 * chooses the way out.
 */
#include "game/scenes/GVideoScene.h"

#include "audio/CSoundManager.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/events/CEventKeyInput.h"
#include "game/app/GGameApplication.h"
#include "game/nodes/GVideoNode.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

// The type id by which finish() recognises the map of levels beneath this scene.
constexpr u32 MapSceneTypeId = 2009;

void showCursor(bool visible) {
    if (ICursor* cursor = getDevice()->CursorControl.get())
        cursor->setVisible(visible);
}

} // namespace

GVideoScene::GVideoScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {
    setContentFlags(ECF_NOT_CACHED);
}

void GVideoScene::onLoaded() {}

bool GVideoScene::selectClip(const char* name, bool first) {
    // Set even when the clip is not found, because finish() still needs it to choose the way out.
    FirstClip = first;
    Video = findDirectChild<GVideoNode>(findDirectChild<BaseNode>(this, "Scene"), name);
    return Video != nullptr;
}

bool GVideoScene::selectFirstClip() { return selectClip("Clip1", true); }
bool GVideoScene::selectSecondClip() { return selectClip("Clip2", false); }

bool GVideoScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    if (event->to == this) {
        showCursor(false);
        if (CSoundManager* sounds = getDevice()->SoundManager.get())
            sounds->stopGroup(GGameApplication::ESC_MUSIC);
        if (Video) {
            Video->setOwnState(SNameId(FirstClip ? "PlayClip1" : "PlayClip2"));
            Video->setLooped(false);
            Video->setPaused(false);
        }
    } else if (event->from == this) {
        // Undoes the hiding on arrival; the stopped music is not restarted here.
        showCursor(true);
    }
    return true;
}

bool GVideoScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    // A missing clip counts as ended, so the scene leaves at its first update instead of staying
    // empty.
    if (!Video || !Video->isPlaying())
        finish();
    return true;
}

void GVideoScene::finish() {
    SceneNode* below = getBackLink();
    // Only the second clip with no map beneath goes to the main menu; the first clip, or the
    // second over the map, goes back.
    if (!FirstClip && !(below && below->isOfType(MapSceneTypeId))) {
        goToLoader(ELM_MAIN_MENU);
        return;
    }
    navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackTo"));
}

bool GVideoScene::onKeyUp(CEventKeyInputUp* event) {
    if (!GBaseSceneNode::onKeyUp(event) && event->keyCode == KeyEscape)
        finish();
    return true;
}

} // namespace qen
