/*
 * Supplies the behaviour game scenes share by mapping events to virtual handlers and tying the
 * timer, the layout state and the button sounds to them. The end of a navigation to this scene
 * zeroes ElapsedTime and attaches the timer; the start of one away from it, or destruction,
 * detaches it. The mapped handlers here return false even when they acted, whereas onKeyUp returns
 * true for a key it used. goToLoader is the way out to the loading scene: it fetches that scene,
 * gives it its target and only then shows it, keeping this scene alive meanwhile.
 */
#include "game/scenes/GBaseSceneNode.h"

#include "audio/CSoundManager.h"
#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "content/IContent.h"
#include "content/events/CEventSystemDriver.h"
#include "controls/ButtonNode.h"
#include "controls/events/CEventList.h"
#include "core/Log.h"
#include "core/events/EventMap.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/SVideoModeList.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfileService.h"
#include "game/app/DeviceSoundManager.h"
#include "game/app/GGameApplication.h"
#include "game/app/GameNameConstants.h"
#include "game/scenes/GIntroScene.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"
#include "scene/events/CEventScene.h"
#include "setup/EngineNodeServices.h"
#include "video/IVideoDriver.h"

#include <cmath>

namespace qen {

namespace {

// The statistics scene is known here only by its type number and registered name, so its header is
// not included; both must agree with that class.
constexpr u32 DebugStatsSceneTypeId = 2001;
constexpr const wchar_t* DebugStatsSceneClass = L"GDebugStatsScene";
constexpr const wchar_t* IntroScenePath = L"scenes/IntroScene.qscn";
// The overlay sorts above every other scene.
constexpr f32 DebugOverlayDepth = 10000000.f;

struct SRatioState {
    f32 ratio;
    SNameId state;
};

// The rows must stay in ascending order of ratio, because screenRatioStateFor takes the first and
// last as the limits. Being local to the function, the table is built on the first call and not
// during static initialisation.
const SRatioState* ratioStates() {
    static const SRatioState states[] = {
        {4.f / 3.f, SNameId("Ratio_4/3")},
        {3.f / 2.f, SNameId("Ratio_3/2")},
        {16.f / 10.f, SNameId("Ratio_16/10")},
        {16.f / 9.f, SNameId("Ratio_16/9")},
    };
    return states;
}
// Must equal the number of rows above: a larger value would read past the table, a smaller one
// would ignore its widest shapes.
constexpr u32 RatioStateCount = 4;

} // namespace

// Sets only the interval. The timer has no scheduler yet; onNavigatedTo attaches it once the scene
// has been entered.
GBaseSceneNode::GBaseSceneNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : SceneNode(key, parent, manager) {
    setInterval(TickIntervalMs);
}

// Gives back one reference for each holdContent call, so content handed in twice is released
// twice. Detaching the timer keeps the scheduler from ticking a scene that is gone.
GBaseSceneNode::~GBaseSceneNode() {
    for (IContent* content : HeldContents)
        content->releaseRef();
    HeldContents.clear();
    TimerClient::setScheduler(nullptr);
}

void GBaseSceneNode::holdContent(IContent* content) {
    if (!content)
        return;
    // The reference is taken on every call, without a check for duplicates, to match the release
    // per entry in the destructor.
    content->grab();
    HeldContents.push_back(content);
}

bool GBaseSceneNode::tick(u32 elapsed) { return onUpdate(elapsed); }

// --- Events ---------------------------------------------------------------------

const EventMap& GBaseSceneNode::getEventMap() {
    // Built once and chained to the map of ControlNode. The close event names its type because its
    // handler takes a plain CEvent; the other rows leave it to the handler's parameter type. The
    // handlers are virtual, so a derived scene can override one without adding a row.
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&GBaseSceneNode::onApplicationClose>(EET_SYSTEM_FLOW_APPLICATION_CLOSE),
                                  EventMap::row<&GBaseSceneNode::onWindowFocus>(),
                                  EventMap::row<&GBaseSceneNode::onMessageBoxResult>(),
                                  EventMap::row<&GBaseSceneNode::onNavigation>(),
                                  EventMap::row<&GBaseSceneNode::onNavigatedTo>(),
                                  EventMap::row<&GBaseSceneNode::onControlClickStarted>(),
                                  EventMap::row<&GBaseSceneNode::onButtonClick>(),
                                  EventMap::row<&GBaseSceneNode::onControlHoverIn>(),
                                  EventMap::row<&GBaseSceneNode::onControlHoverOut>(),
                                  EventMap::row<&GBaseSceneNode::onControlFocusIn>(),
                                  EventMap::row<&GBaseSceneNode::onControlFocusOut>(),
                                  EventMap::row<&GBaseSceneNode::onControlValueChanged>(),
                                  EventMap::row<&GBaseSceneNode::onListItemClicked>(),
                                  EventMap::row<&GBaseSceneNode::onListItemHoverIn>(),
                                  EventMap::row<&GBaseSceneNode::onListItemHoverOut>(),
                                  EventMap::row<&GBaseSceneNode::onScreenResized>(),
                              });
    return map;
}

// getEventMap is static, so this call uses the map of this class; a derived scene with further
// rows has to override handleEvent to dispatch through its own.
bool GBaseSceneNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GBaseSceneNode::onKeyUp(CEventKeyInputUp* event) {
    // The control's own key handling goes first, and a key it takes never leads back.
    if (ControlNode::onKeyUp(event))
        return true;
    if (!KeyBack || !isEnterOrEscape(event))
        return false;
    navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackTo"));
    return true;
}

bool GBaseSceneNode::isEnterOrEscape(const CEventKeyInputUp* event) {
    return event->keyCode == KeyEnter || event->keyCode == KeyEscape;
}

bool GBaseSceneNode::onUpdate(u32 elapsedMs) {
    // Time without the focus is skipped and not made up later: three 30 ms ticks with the focus
    // held during two of them add 60.
    if (isFocused())
        ElapsedTime += static_cast<s32>(elapsedMs);
    return true;
}

bool GBaseSceneNode::onApplicationClose(CEvent*) {
    core::log(ELL_DEBUG, L"Application Close, scene cleanup: %ls", getClassName().c_str());
    return false;
}

bool GBaseSceneNode::onWindowFocus(CEventSystemFlowWindowFocus*) { return false; }

bool GBaseSceneNode::onMessageBoxResult(CEventSceneMessageBoxResult* event) {
    core::log(ELL_DEBUG, "Message box result %d", event->result);
    return false;
}

// The layout state is refreshed for any navigation start that arrives here, whichever scenes are
// involved. The timer stops as soon as this scene begins to leave, before the transition has
// ended.
bool GBaseSceneNode::onNavigation(CEventSceneNavigationStart* event) {
    playScreenRatioState();
    if (event->from == this) {
        TimerClient::setScheduler(nullptr);
    } else if (event->to == this && !isOfType(DebugStatsSceneTypeId)) {
        // The statistics scene is excluded above so that its own arrival does not ask for another
        // overlay.
        showDebugStatsOverlay();
    }
    return false;
}

bool GBaseSceneNode::onNavigatedTo(CEventSceneNavigationEnd* event) {
    if (event->to == this) {
        // Cleared before the timer is attached, so each visit counts from the end of its entering
        // transition.
        ElapsedTime = 0;
        // Both bases have a getScheduler, so the calls are qualified: the scene's scheduler is
        // handed to the timer.
        TimerClient::setScheduler(SceneNode::getScheduler());
    }
    return false;
}

// The sound belongs to the start of the click, so it is heard on the press; onButtonClick, for the
// completed click, stays silent. Controls that are not buttons make no sound.
bool GBaseSceneNode::onControlClickStarted(CEventControlClickStarted* event) {
    if (event->control && event->control->isOfType(ButtonNode::StaticTypeId))
        playSound(GameNameConstants::ButtonClick);
    return false;
}

bool GBaseSceneNode::onButtonClick(CEventControlClicked*) { return false; }

bool GBaseSceneNode::onControlHoverIn(CEventControlHoverIn* event) {
    // gained is checked first because the event may carry no control.
    if (event->gained && event->gained->isOfType(ButtonNode::StaticTypeId))
        playSound(GameNameConstants::ButtonOver);
    return false;
}

bool GBaseSceneNode::onControlHoverOut(CEventControlHoverOut*) { return false; }
bool GBaseSceneNode::onControlFocusIn(CEventControlFocusIn*) { return false; }
bool GBaseSceneNode::onControlFocusOut(CEventControlFocusOut*) { return false; }
bool GBaseSceneNode::onControlValueChanged(CEventControlValueChanged*) { return false; }
bool GBaseSceneNode::onListItemClicked(CEventListItemClicked*) { return false; }
bool GBaseSceneNode::onListItemHoverIn(CEventListItemHoverIn*) { return false; }
bool GBaseSceneNode::onListItemHoverOut(CEventListItemHoverOut*) { return false; }

bool GBaseSceneNode::onScreenResized(CEventSystemDriverVideoCreated*) {
    playScreenRatioState();
    return false;
}

CProfileService* GBaseSceneNode::profileService() {
    CQENDevice* device = getDevice();
    return device ? device->ProfileService.get() : nullptr;
}

CProfile* GBaseSceneNode::activeProfile() {
    CProfileService* profiles = profileService();
    return profiles ? profiles->getActiveProfile() : nullptr;
}

// Without a sound manager the cue is silently dropped.
void GBaseSceneNode::playSound(SNameId cue) {
    if (CSoundManager* sounds = deviceSoundManager())
        sounds->playCue(cue.getId());
}

// --- Screen shape ----------------------------------------------------------------

SNameId GBaseSceneNode::screenRatioStateFor(f32 ratio) {
    const SRatioState* states = ratioStates();
    // Anything narrower than 4:3 takes the first state: 1280x1024 (1.25), upright windows and the
    // 0 that getScreenRatioState passes for a zero height.
    if (ratio < states[0].ratio)
        return states[0].state;
    // Likewise, anything wider than 16:9 takes the last state, such as 2560x1080 (about 2.37).
    if (ratio > states[RatioStateCount - 1].ratio)
        return states[RatioStateCount - 1].state;
    u32 nearest = 0;
    // For 1024x600 (about 1.707) the distances are 0.373, 0.207, 0.107 and 0.071, so nearest moves
    // at each step and ends on 16:9.
    for (u32 i = 1; i < RatioStateCount; ++i) {
        // Strictly nearer only: on a tie the narrower ratio stays.
        if (std::fabs(ratio - states[i].ratio) < std::fabs(ratio - states[nearest].ratio))
            nearest = i;
    }
    return states[nearest].state;
}

SNameId GBaseSceneNode::getScreenRatioState() {
    CQENDevice* device = getDevice();
    // The design size stays in use when there is neither a full-screen desktop mode nor a video
    // driver to ask.
    f32 width = DesignWidth;
    f32 height = DesignHeight;
    GGameApplication* game = GGameApplication::instance;
    if (game && game->isFullscreen() && device->VideoModeList) {
        width = static_cast<f32>(device->VideoModeList->DesktopMode.Width);
        height = static_cast<f32>(device->VideoModeList->DesktopMode.Height);
    } else if (IVideoDriver* driver = device->VideoDriver) {
        width = static_cast<f32>(driver->getScreenSize().Width);
        height = static_cast<f32>(driver->getScreenSize().Height);
    }
    // The height test avoids a division by zero. A 1920x1080 screen gives about 1.778 and so
    // Ratio_16/9.
    return screenRatioStateFor(height > 0.f ? width / height : 0.f);
}

// Runs on navigation starts and again when the video is created anew, so the layout follows a
// changed window size.
void GBaseSceneNode::playScreenRatioState() { setState(getScreenRatioState(), nullptr, 1); }

// --- Overlay and loading -----------------------------------------------------------

void GBaseSceneNode::showDebugStatsOverlay() {
    GGameApplication* game = GGameApplication::instance;
    SceneManager* manager = getSceneManager();
    if (!GGameApplication::developerMode || !manager || !game)
        return;
    // An overlay already among the manager's children ends the call, which lets onNavigation and
    // goToLoader both ask for it without stacking a second one.
    for (BaseNode* child : manager->getChildren()) {
        if (child->isOfType(DebugStatsSceneTypeId))
            return;
    }
    CNodeFactory* factory = getNodeFactory();
    // When the statistics class is not registered, the overlay is left out without a log line.
    if (!factory || !factory->isNodeRegistered(DebugStatsSceneClass))
        return;
    SContentKey key;
    key.manager = game->getContentManager();
    BaseNode* node = factory->createNode(DebugStatsSceneClass, key);
    SceneNode* overlay = core::reflectCast<SceneNode>(node);
    if (overlay) {
        overlay->setName(SNameId("GDebugStatsScene"));
        overlay->setPosition(core::vector3df(0.f, 0.f, DebugOverlayDepth));
        if (SceneManager* main = game->getSceneManager())
            main->navigate(nullptr, overlay, SNameId(), SceneManager::defaultEnterState(), false);
    }
    // Releases node and not overlay, so the reference from createNode is given up even when the
    // cast failed.
    if (node)
        node->releaseRef();
}

bool GBaseSceneNode::goToLoader(s32 mode, const core::stringw& sceneName, bool keepVisible) {
    GGameApplication* game = GGameApplication::instance;
    CContentManager* contents = game ? game->getContentManager() : nullptr;
    SceneManager* manager = getSceneManager();
    IContent* content = contents ? contents->getContent(ECT_SCENE_NODE, IntroScenePath, true) : nullptr;
    // Every path below releases loader once: the failure branch at once, the others after the
    // scene has been shown.
    GIntroScene* loader = takeContentAs<GIntroScene>(content);
    if (!loader || !manager) {
        core::log(ELL_ERROR, L"The loading scene %ls could not be loaded", IntroScenePath);
        if (loader)
            loader->releaseRef();
        return false;
    }
    // The target must be set before the scene is shown, since showing it may already start the
    // loading.
    loader->setLoadingTarget(mode, sceneName, keepVisible);
    // A switch replaces the stack this scene belongs to: it must outlive it.
    grab();
    bool shown = false;
    if (mode == ELM_NAMED_SCENE) {
        // Only this mode keeps the present stack and opens the loader over it; keepVisible goes to
        // the navigation as well as to the loader.
        shown = navigateTo(loader, keepVisible, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState());
    } else {
        // game needs no test here: loader can only have come from its content manager, so a null
        // game has already returned above.
        if (SceneManager* level = game->getLevelSceneManager())
            level->setTemplateCollection(nullptr);
        shown = manager->setScene(loader, SNameId("NavToFirst"));
        // setScene replaced the stack, and any overlay in it, so the overlay is asked for again.
        showDebugStatsOverlay();
    }
    loader->releaseRef();
    // This may drop the last reference and destroy the scene, so the lines after it use only the
    // local result and a constant, no members.
    releaseRef();
    if (!shown)
        core::log(ELL_ERROR, L"The loading scene %ls could not be shown", IntroScenePath);
    return shown;
}

} // namespace qen
