/*
 * Shows the map of levels and keeps it in step with the player's profile. A forward navigation
 * brings in templates, numbers, voices, button states and scroll position, in that order; when it
 * has ended, the tutorial of the level just passed starts and the profile's note of that level is
 * reset. After that, hovering drives the hint and the scroller, clicks store the chosen level, and
 * onUpdate steps the tutorial and the voice check. A level's index is its button's place in
 * LocationButtons, and the profile's rank and stage lists are read by the same index.
 */
#include "game/scenes/GMapScene.h"

#include "audio/CSoundManager.h"
#include "audio/CSoundPack.h"
#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "controls/ButtonNode.h"
#include "core/events/EventMap.h"
#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "core/io/IReadFile.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfile.h"
#include "game/app/DeviceSoundManager.h"
#include "game/app/GGameApplication.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GSettings.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GScrollNode.h"
#include "game/scenes/GMapLocationButton.h"
#include "game/scenes/ISceneTutorial.h"
#include "nodes/TextNode.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"
#include "scene/events/CEventScene.h"
#include "video/IVideoDriver.h"

#include <algorithm>

namespace qen {

namespace {

const GGlobalConfig* globalConfig() {
    GGameApplication* game = GGameApplication::instance;
    return game ? game->getGlobalConfig() : nullptr;
}

s32 maxLevelIndex() {
    const GGlobalConfig* config = globalConfig();
    return config ? config->MaxLevelIndex : -1;
}

// Ranks missing from a short or empty profile list count as 0, that is neither silver nor gold; a
// longer list is left as it is.
void padTo(core::array<s32>& list, u32 size) {
    while (list.size() < size)
        list.push_back(0);
}

} // namespace

GMapScene::GMapScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {
    setContentFlags(ECF_NOT_CACHED);
}

GMapScene::~GMapScene() {
    // No state is played on parts that are going.
    releaseTutorial();
    LocationButtons.clear();
}

// Reads a number wherever a digit or a minus sign stands and skips other characters as separators,
// so "3, -1;2" gives 3, -1 and 2. Values pass through a float and lose any fraction in the cast.
// Each round moves on by at least one character, which guarantees that the loop ends.
core::array<s32> GMapScene::readNumberList(const core::stringw& text) {
    core::array<s32> numbers;
    const wchar_t* at = text.c_str();
    while (at && *at) {
        if (*at != L'-' && (*at < L'0' || *at > L'9')) {
            ++at;
            continue;
        }
        f32 value = 0.f;
        const wchar_t* next = core::parseFloat(at, value);
        numbers.push_back(static_cast<s32>(value));
        // A lone sign reads nothing: step over it.
        at = next && next > at ? next : at + 1;
    }
    return numbers;
}

// A missing profile or key gives an empty list, so callers pad the result or check the index
// before reading.
core::array<s32> GMapScene::readProfileList(const char* key) {
    CProfile* profile = activeProfile();
    core::refptr<IPropertyData> value = profile ? profile->get(key) : core::refptr<IPropertyData>();
    return value ? readNumberList(value->toStringW()) : core::array<s32>();
}

// --- Binding --------------------------------------------------------------------

void GMapScene::onLoaded() {
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    if (!scene)
        return;
    // The place in this list is the level's index for the rest of the class, so the order of the
    // children decides which button stands for which level.
    LocationButtons.clear();
    if (BaseNode* buttons = scene->findChildByName(SNameId("LocationButtons"), 3)) {
        const s32 last = maxLevelIndex();
        s32 index = 0;
        for (BaseNode* child : buttons->getChildren()) {
            GMapLocationButton* button = core::reflectCast<GMapLocationButton>(child);
            // The limit is inclusive, and index also counts children that are not location
            // buttons: with a MaxLevelIndex of 9, the first ten children are considered.
            if (button && index <= last)
                LocationButtons.push_back(button);
            ++index;
        }
        buttons->setVisible(true);
    }
    HintHolder = scene->findChildByName(SNameId("HintHolder"), 3);
    Hint = findDirectChild<BaseNode>(HintHolder, "Hint1");
    if (Hint)
        Hint->setVisible(false);
    Stars = findDirectChild<BaseNode>(Hint, "Stars");
    const char* starNames[3] = {"Star1", "Star2", "Star3"};
    for (u32 i = 0; i < 3; ++i)
        StarNodes[i] = findDirectChild<BaseNode>(Stars, starNames[i]);
    HintBackground = findDirectChild<BaseNode>(Hint, "Bg");
    HintText = findDirectChild<TextNode>(Hint, "Text");
    Arrow = findDirectChild<BaseNode>(Hint, "Arrow");
    Scroller = findDirectChild<GScrollNode>(scene, "SettingsScroller");
    LeftScrollButton = findDirectChild<ButtonNode>(scene, "LeftScrollButton");
    RightScrollButton = findDirectChild<ButtonNode>(scene, "RightScrollButton");
    if (CProfile* profile = activeProfile()) {
        setSettingBool(profile, "IsLevelLastScene", false);
        profile->save();
    }
}

// --- Events ---------------------------------------------------------------------

const EventMap& GMapScene::getEventMap() {
    // Built once, on the first call, on top of the base class's map. An event type that the base
    // map does not know needs a row here to reach its handler.
    static const EventMap map(GBaseSceneNode::getEventMap(),
                              {
                                  EventMap::row<&GMapScene::onTutorialShowButtons>(),
                              });
    return map;
}

bool GMapScene::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GMapScene::onTutorialShowButtons(GEventTutorialShowButtons* event) {
    setButtonsState(event->Show ? "ShowButtons" : "HideButtons");
    return true;
}

void GMapScene::setButtonsState(const char* state) {
    ButtonsState = SNameId(state);
    setState(ButtonsState);
}

bool GMapScene::onWindowFocus(CEventSystemFlowWindowFocus* event) {
    GBaseSceneNode::onWindowFocus(event);
    if (CSoundManager* sounds = deviceSoundManager())
        sounds->pauseGroup(!event->active, MapVoiceGroup);
    return false;
}

bool GMapScene::onScreenResized(CEventSystemDriverVideoCreated* event) {
    GBaseSceneNode::onScreenResized(event);
    return false;
}

bool GMapScene::onNavigation(CEventSceneNavigationStart* event) {
    if (GBaseSceneNode::onNavigation(event))
        return true;
    CProfile* profile = activeProfile();
    if (!profile)
        return false;
    // Read before the direction is checked, so the member follows the profile on any navigation
    // that gets this far, also when leaving the map.
    FirstPassedLevel = getSettingInt(profile, "FirstPassedLevelNum");
    if (event->to != this || !event->forward)
        return false;
    if (CSoundManager* sounds = deviceSoundManager()) {
        sounds->playCue(SNameId("MapMusic").getId(), true);
        sounds->pauseGroup(false, MapVoiceGroup);
    }
    // The templates again, now that the map's collection is in place.
    core::refptr<CEventNodeAttachedToScene> attached(new CEventNodeAttachedToScene(getSceneManager()));
    RouteEvent(this, ERM_CHILDREN_FIRST, attached.get());
    // Comes after the templates, because setNumberText reaches the marker's own text only once
    // applyTemplate has found it. The button at index 0 shows 1.
    for (u32 i = 0; i < LocationButtons.size(); ++i)
        LocationButtons[i]->setNumberText(core::stringw(static_cast<s32>(i) + 1));
    // Has to come before refreshButtons, which resets FirstPassedLevel; the other way round the
    // number of the passed level would be gone.
    loadMapSoundPack(FirstPassedLevel);
    refreshButtons();
    stopLevelTutorial();
    centreOnSelectedLevel();
    return false;
}

bool GMapScene::onNavigatedTo(CEventSceneNavigationEnd* event) {
    if (GBaseSceneNode::onNavigatedTo(event))
        return true;
    CProfile* profile = activeProfile();
    if (event->to != this || !profile)
        return false;
    const s32 firstPassed = getSettingInt(profile, "FirstPassedLevelNum");
    // The tutorial gets the passed level first and the profile's copy is reset after it, so the
    // next visit does not start the same tutorial again. The member keeps the number for a later
    // refreshButtons.
    startLevelTutorial(firstPassed);
    setSettingBool(profile, "PlayFirstLevel", false);
    FirstPassedLevel = firstPassed;
    setSettingInt(profile, "FirstPassedLevelNum", NoFirstPassedLevel);
    profile->save();
    return false;
}

bool GMapScene::onControlClickStarted(CEventControlClickStarted* event) {
    if (!Tutorial)
        GBaseSceneNode::onControlClickStarted(event);
    return false;
}

bool GMapScene::onControlHoverIn(CEventControlHoverIn* event) {
    if (!Tutorial)
        GBaseSceneNode::onControlHoverIn(event);
    BaseNode* control = event->gained;
    if (GMapLocationButton* button = core::reflectCast<GMapLocationButton>(control)) {
        showLevelHint(button);
        return true;
    }
    if (Scroller && control && control == LeftScrollButton)
        Scroller->startScrollForward();
    else if (Scroller && control && control == RightScrollButton)
        Scroller->startScrollBackward();
    return false;
}

bool GMapScene::onControlHoverOut(CEventControlHoverOut* event) {
    GBaseSceneNode::onControlHoverOut(event);
    BaseNode* control = event->lost;
    if (Scroller && control && (control == LeftScrollButton || control == RightScrollButton))
        Scroller->stopScroll();
    showLevelHint(nullptr);
    return false;
}

bool GMapScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    CProfile* profile = activeProfile();
    ControlNode* control = event->control;
    if (!profile || !control)
        return false;
    const SNameId name = control->getName();
    if (name == SNameId("MenuButton")) {
        profile->save();
        goToLoader(ELM_MAIN_MENU);
        return true;
    }
    if (name == SNameId("PlayButton")) {
        profile->save();
        goToLoader(ELM_LEVEL);
        return true;
    }
    if (name == SNameId("SelectModeButton")) {
        // Three short ticks bring what moves up to date under the new scene.
        for (int i = 0; i < 3; ++i)
            onUpdate(1);
        navigateToFile(L"scenes/SelectModeScene.qscn", true, SNameId("NoSuchState"), SNameId("NavToSlide"));
        return false;
    }
    GMapLocationButton* button = core::reflectCast<GMapLocationButton>(control);
    if (!button || control == LeftScrollButton || control == RightScrollButton)
        return false;
    selectButton(button);
    return true;
}

// Expects an active profile, which onButtonClick has checked. The others are deselected so that
// one button at a time looks chosen, and a button outside the list is stored as level 0, because
// indexOf gives -1 for it.
void GMapScene::selectButton(GMapLocationButton* button) {
    for (GMapLocationButton* other : LocationButtons)
        if (other != button)
            other->setSelected(false);
    button->setSelected(true);
    CProfile* profile = activeProfile();
    setSettingInt(profile, "LevelIndex", std::max(indexOf(button), 0));
    profile->save();
}

bool GMapScene::onKeyUp(CEventKeyInputUp* event) {
    if (GGameApplication::developerMode && event->keyCode == KeyUnlockNext) {
        unlockNextLevel();
        return true;
    }
    if (event->keyCode == KeyEscape) {
        goToLoader(ELM_MAIN_MENU);
        return true;
    }
    return GBaseSceneNode::onKeyUp(event);
}

// Moves the progress one level on. With ten buttons and a stored 3 the setting becomes 4, the
// button at index 5 gets the glow and is chosen, and refreshButtons then marks index 4 as
// "FirstPassed". With a stored 8 the setting becomes 9 and no next button is left to mark. At 9
// the buttons are only refreshed.
void GMapScene::unlockNextLevel() {
    CProfile* profile = activeProfile();
    if (!profile)
        return;
    s32 maxUnlocked = getSettingInt(profile, "MaxUnlockedLevelIndex");
    if (maxUnlocked + 1 < static_cast<s32>(LocationButtons.size())) {
        setSettingInt(profile, "MaxUnlockedLevelIndex", maxUnlocked + 1);
        FirstPassedLevel = maxUnlocked + 1;
        profile->save();
        ++maxUnlocked;
    }
    const s32 next = maxUnlocked + 1;
    if (next < static_cast<s32>(LocationButtons.size())) {
        LocationButtons[static_cast<u32>(next)]->setLastUnlocked();
        setSettingInt(profile, "LevelIndex", next);
        profile->save();
        for (s32 i = 0; i < static_cast<s32>(LocationButtons.size()); ++i)
            if (i != next)
                LocationButtons[static_cast<u32>(i)]->setSelected(false);
    }
    refreshButtons();
}

bool GMapScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    if (Tutorial && !Tutorial->tick(elapsedMs))
        stopLevelTutorial();
    const s32 scrolling = Scroller ? Scroller->getScrollState() : GScrollNode::ESS_IDLE;
    CQENDevice* device = getDevice();
    // Ends the scroll also when the pointer is outside the screen, so that stopping does not
    // depend on a hover-out event alone.
    if ((scrolling == GScrollNode::ESS_FORWARD || scrolling == GScrollNode::ESS_BACKWARD) && device &&
        device->CursorControl && device->VideoDriver) {
        const core::vector2di pointer = device->CursorControl->getPosition();
        const core::size2du& screen = device->VideoDriver->getScreenSize();
        if (pointer.x < 0 || pointer.y < 0 || pointer.x > static_cast<s32>(screen.Width) ||
            pointer.y > static_cast<s32>(screen.Height))
            Scroller->stopScroll();
    }
    // Runs only from a positive value, and the full interval is set again after each check, so a
    // long frame causes one check and not several.
    if (MusicCheckCountdown > 0) {
        MusicCheckCountdown -= static_cast<s32>(elapsedMs);
        if (MusicCheckCountdown <= 0) {
            checkMapVoices();
            MusicCheckCountdown = VoiceCheckIntervalMs;
        }
    }
    return true;
}

// --- The buttons ------------------------------------------------------------------

s32 GMapScene::indexOf(const GMapLocationButton* button) const {
    for (u32 i = 0; i < LocationButtons.size(); ++i)
        if (LocationButtons[i] == button)
            return static_cast<s32>(i);
    return -1;
}

void GMapScene::refreshButtons() {
    CProfile* profile = activeProfile();
    if (!profile)
        return;
    const s32 maxUnlocked = getSettingInt(profile, "MaxUnlockedLevelIndex");
    s32 selected = getSettingInt(profile, "LevelIndex");
    const s32 last = maxLevelIndex();
    if (selected > last) {
        setSettingInt(profile, "LevelIndex", last);
        profile->save();
        selected = last;
    }
    // Taken and reset at once, so the next refresh does not give the glow and "FirstPassed" again
    // unless the member has been set anew.
    const s32 firstPassed = FirstPassedLevel;
    FirstPassedLevel = NoFirstPassedLevel;
    core::array<s32> adventure = readProfileList("LevelsRanksAdventure");
    core::array<s32> heroic = readProfileList("LevelsRanksHeroic");
    // Covers the buttons as well as the chosen level: ten buttons and level 4 give 10, while a
    // chosen level of -1 counts as 0.
    const u32 size = std::max(static_cast<u32>(std::max(selected + 1, 0)), LocationButtons.size());
    padTo(adventure, size);
    padTo(heroic, size);
    applyButtonStates(adventure, heroic, maxUnlocked, firstPassed, selected);
}

// Levels up to maxUnlocked are passed, the one after is open to play and later ones are hidden.
// With maxUnlocked and firstPassed both 3, levels 0 to 2 become "Passed" and 3 "FirstPassed"; 4 is
// visible with the glow, though its progress state is "Locked", and from 5 on the buttons are
// hidden. A maxUnlocked of -1 leaves only level 0 visible.
void GMapScene::applyButtonStates(
    const core::array<s32>& adventure, const core::array<s32>& heroic, s32 maxUnlocked, s32 firstPassed, s32 selected) {
    for (u32 i = 0; i < LocationButtons.size() && i < adventure.size() && i < heroic.size(); ++i) {
        GMapLocationButton* button = LocationButtons[i];
        const s32 level = static_cast<s32>(i);
        if (level > maxUnlocked + 1) {
            button->setUnlocked(false);
            button->setVisible(false);
            button->enterProgressState(SNameId("Locked"));
            continue;
        }
        button->setVisible(true);
        button->setUnlocked(true);
        if (adventure[i] == 2 || heroic[i] == 2)
            button->setGold(true);
        else if (adventure[i] == 1 || heroic[i] == 1)
            button->setSilver(true);
        button->setHeroicRank(heroic[i]);
        // Follows the rank setters, since they also set states on the marker and would replace the
        // glow. setLastUnlocked selects the button itself, so setSelected is not needed beside it.
        if (level == firstPassed + 1)
            button->setLastUnlocked();
        else if (level == selected)
            button->setSelected(true);
        if (level == firstPassed)
            button->enterProgressState(SNameId("FirstPassed"));
        else if (level == maxUnlocked + 1)
            button->enterProgressState(SNameId("Locked"));
        else
            button->enterProgressState(SNameId("Passed"));
    }
}

// --- The hint and the scrolling -----------------------------------------------------

BaseNode* GMapScene::hintAnchorOf(GMapLocationButton* button) {
    // The button's own "HintPosition" is tried first, then its marker; if the one found is a
    // control whose template has a "HintPosition", that inner node wins. The result is null only
    // when the button has neither.
    BaseNode* anchor = button->findChildByName(SNameId("HintPosition"), 1);
    if (!anchor)
        anchor = button->getLevelMarker();
    ControlNode* control = core::reflectCast<ControlNode>(anchor);
    if (control && control->getTemplateRoot()) {
        if (BaseNode* inTemplate = control->getTemplateRoot()->findChildByName(SNameId("HintPosition"), 1))
            anchor = inTemplate;
    }
    return anchor;
}

void GMapScene::showLevelHint(GMapLocationButton* button) {
    if (!button) {
        NodeState* state = Hint ? Hint->getCurrentState() : nullptr;
        // Each hover-out asks for this, so a hint that is hidden or already on its way out is left
        // alone and its state is not started again.
        if (Hint && Hint->isVisible() && !(state && state->getNameId() == SNameId("Disappear")))
            Hint->setOwnState(SNameId("Disappear"));
        return;
    }
    // The code below uses these parts unchecked, so with one of them missing no hint is shown.
    if (!HintHolder || !Hint || !Stars || !HintBackground || !HintText || !Arrow || !StarNodes[0] || !StarNodes[1] ||
        !StarNodes[2] || !activeProfile())
        return;
    const s32 index = std::max(indexOf(button), 0);
    const GGlobalConfig* config = globalConfig();
    const s32 stageCount = config ? config->getStageCount(index) : 0;
    StarsState = SNameId(
        stageCount >= 1 && stageCount <= 3 ? (core::stringc("Star") + core::stringc(stageCount)).c_str() : "Star0");
    Stars->setState(StarsState);
    const core::array<s32> stages = readProfileList("LevelsStages");
    if (static_cast<u32>(index) < stages.size()) {
        // A level's number holds one bit per star, lowest first: 5 is binary 101, so the first and
        // third stars turn gold and the second silver.
        for (u32 bit = 0; bit < 3; ++bit)
            StarNodes[bit]->setOwnState(SNameId((stages[static_cast<u32>(index)] >> bit) & 1 ? "Gold" : "Silver"));
    } else {
        StarsState = SNameId("None");
        Stars->setState(StarsState);
    }

    // Index 3 asks for the text "%Level_4%". It has to be set before the widest line is measured
    // for the width.
    HintText->setText(core::stringw(L"%Level_") + core::stringw(index + 1) + L"%");
    const f32 width = std::max(HintText->getWidestLine(), Stars->getBounds().x) + HintMargin;
    core::vector3df bounds = HintText->getBounds();
    bounds.x = width;
    HintText->setBounds(bounds);
    HintText->setWordWrap(HintText->getWordWrap());
    bounds = HintBackground->getBounds();
    bounds.x = width;
    HintBackground->setBounds(bounds);
    // Both are centred in the new width: at 200, an arrow 60 wide starts at x 70.
    for (BaseNode* centred : {Stars, Arrow}) {
        core::vector3df position = centred->getPosition();
        position.x = (width - centred->getBounds().x) / 2.f;
        centred->setPosition(position);
    }

    if (BaseNode* anchor = hintAnchorOf(button)) {
        const core::vector3df absolute = anchor->getAbsoluteTransform().getTranslation();
        const core::vector3df point(
            absolute.x + anchor->getPivotPoint().x, absolute.y + anchor->getPivotPoint().y, absolute.z);
        // The hint is placed in its holder's space, so the anchor's point goes back through the
        // holder's transform; at local x 300 and width 200 the hint is put at 200. A transform
        // without an inverse leaves the hint where it was.
        core::matrix4 inverse;
        if (HintHolder->getAbsoluteTransform().getInverse(inverse)) {
            const core::vector3df local = inverse.transformVect(point);
            Hint->setPosition(core::vector3df(local.x - width / 2.f, local.y, HintDepth));
        }
    }
    Hint->setVisible(true);
    Hint->setOwnState(SNameId("Appear"));
    HintHolder->setOwnState(SNameId("Appear"));
    core::vector3df holderPosition = HintHolder->getPosition();
    holderPosition.z = HintDepth;
    HintHolder->setPosition(holderPosition);
}

void GMapScene::centreOnSelectedLevel() {
    CProfile* profile = activeProfile();
    if (!Scroller || !profile)
        return;
    const s32 selected = getSettingInt(profile, "LevelIndex");
    if (selected < 0 || selected >= static_cast<s32>(LocationButtons.size()))
        return;
    GMapLocationButton* button = LocationButtons[static_cast<u32>(selected)];
    BaseNode* anchor = button->findChildByName(SNameId("HintPosition"), 1);
    if (!anchor)
        anchor = button->getLevelMarker();
    CQENDevice* device = getDevice();
    if (!anchor || !device || !device->VideoDriver)
        return;
    // Brings the transforms up to date first, as the anchor's position is read from them. On a
    // screen 1024 wide, an anchor at x 700 asks for a scroll of -188.
    updateAbsoluteTransform();
    const f32 screenWidth = static_cast<f32>(device->VideoDriver->getScreenSize().Width);
    Scroller->scrollBy(screenWidth * 0.5f - anchor->getAbsoluteTransform().getTranslation().x);
}

// --- Tutorial and voices ------------------------------------------------------------

void GMapScene::startLevelTutorial(s32 level) {
    stopLevelTutorial();
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    if (level < 0 || !scene)
        return;
    BaseNode* holder = findDirectChild<BaseNode>(scene, "TutorialHolder");
    // The holder is made on first need and found by name afterwards. It is still used after
    // releaseRef, so the code relies on the scene it was created under to keep it alive.
    if (!holder) {
        ControlNode* made = new ControlNode(SContentKey(), scene, getSceneManager());
        made->setName(SNameId("TutorialHolder"));
        made->setPosition(core::vector3df(0.f, 0.f, HintDepth));
        made->releaseRef();
        holder = made;
    }
    CQENDevice* device = getDevice();
    IFileSystem* files = device ? device->FileSystem : nullptr;
    const core::stringw path = core::stringw(L"scenes/MapNew/Tutorial/Level") + core::stringw(level + 1) + L".xml";
    core::refptr<IReadFile> file(files ? files->openRead(path) : nullptr);
    core::refptr<IXMLReader> reader(file ? files->createXMLReader(file.get()) : nullptr);
    // Without a readable script for the level no tutorial starts, and the buttons stay as they
    // are.
    if (!reader)
        return;
    SSceneTutorialRequest request;
    request.kind = SSceneTutorialRequest::ESTK_MAP;
    request.holder = holder;
    request.script = reader.get();
    request.eventTarget = this;
    Tutorial = makeSceneTutorial(request);
    if (!Tutorial)
        return;
    Tutorial->start(0);
    addPreHandler(Tutorial);
    setButtonsState("HideButtons");
}

bool GMapScene::releaseTutorial() {
    if (!Tutorial)
        return false;
    ISceneTutorial* tutorial = Tutorial;
    // The member is emptied before the rest, so that a call coming back in from stop finds no
    // tutorial and does not release it twice. The reference held since makeSceneTutorial is given
    // up last.
    Tutorial = nullptr;
    removePreHandler(tutorial);
    tutorial->stop();
    tutorial->releaseRef();
    return true;
}

void GMapScene::stopLevelTutorial() {
    // A running tutorial is what hid the buttons, so they are brought back only if there was one
    // to release.
    if (releaseTutorial())
        setButtonsState("ShowButtons");
}

void GMapScene::loadMapSoundPack(s32 level) {
    CSoundManager* sounds = deviceSoundManager();
    if (!sounds)
        return;
    // The previous level's cues go in any case, also when no pack follows. Index 0 then asks for
    // "SoundPackMapLevel1.xml".
    sounds->removeGroupCues(MapVoiceGroup);
    GGameApplication* game = GGameApplication::instance;
    CContentManager* contents = game ? game->getContentManager() : nullptr;
    if (level < 0 || !contents)
        return;
    const core::stringw path = core::stringw(L"sounds/SoundPackMapLevel") + core::stringw(level + 1) + L".xml";
    if (CSoundPack* pack = takeContentAs<CSoundPack>(contents->getContent(ECT_SOUND_PACK, path, true))) {
        pack->registerCues(sounds);
        pack->releaseRef();
    }
}

void GMapScene::checkMapVoices() {
    CSoundManager* sounds = deviceSoundManager();
    const bool playing = sounds && sounds->isGroupPlaying(MapVoiceGroup);
    // The settings are applied only when the voices have started or stopped since the last check,
    // not at every check.
    if (playing == VoicesPlaying)
        return;
    VoicesPlaying = playing;
    if (GGameApplication* game = GGameApplication::instance)
        game->applySoundSettings(playing);
}

} // namespace qen
