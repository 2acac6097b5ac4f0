/*
 * Runs a tutorial as a sequence of hints, showing for each one dialog windows, a spotlight hole,
 * arrows and a voice line. A script or text hint must be loaded before start, which registers for
 * input and shows the first hint; tick then counts the timers, ends the current hint and moves on
 * to the next. Input events are offered to the current hint's actions, whose state tick reads
 * through the hint. CurrentHint is the shared position: once it reaches the number of hints, the
 * next tick takes the windows and arrows down and returns false.
 */
#include "game/objectives/GTutorialController.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "audio/events/CEventSoundCue.h"
#include "content/CContentManager.h"
#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "controls/events/CEventList.h"
#include "core/CEngineServices.h"
#include "core/events/RouteEvent.h"
#include "core/math/CRandomGenerator.h"
#include "device/CQENDevice.h"
#include "device/events/CEventMouseInput.h"
#include "game/app/GGameApplication.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GDialogNode.h"
#include "game/nodes/GNineGridHoleNode.h"
#include "game/objectives/GTutorialAction.h"
#include "game/objectives/GTutorialScript.h"
#include "game/objectives/GTutorialSpotlight.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"

namespace qen {

namespace names = GameNameConstants;

namespace {

// These names are looked up in the template collection, among child nodes and as node states, so
// they must match the content exactly.
const SNameId kArrowTemplate("TutorialArrowNew");
const SNameId kHoleTemplate("TutorialHole");
const SNameId kGuidelineTemplate("Guideline");
const SNameId kGameMenu("GameMenu");
const SNameId kSkipButton("SkipButton");
const SNameId kMenuButton("MenuButton");
const SNameId kHelpButton("HelpButton");
const SNameId kDefaultState("Default");
const SNameId kHidePressMsg("HidePressMsg");
const SNameId kShowPressMsg("ShowPressMsg");
const SNameId kQuestVarno("QuestVarno");
const SNameId kRightAlign("Right");
const SNameId kLeftAlign("Left");
const SNameId kNavTo("NavTo");
const SNameId kType1("Type1");
const SNameId kType2("Type2");
const SNameId kArrowLeft("ArrowLeft");
const SNameId kArrowUp("ArrowUp");
const SNameId kArrowRight("ArrowRight");
const SNameId kArrowDown("ArrowDown");
const wchar_t* const kSkipTutorialText = L"%GamePlay_SkipTutorialBtn%";

// The two pairs of windows: plain first, then quest.
const SNameId* const kLargePair[] = {&names::TutorialWindowTemplate, &names::TutorialWindowQuest};
// inPair and createWindows rely on both arrays having two entries, and a hint uses either the
// large or the small pair.
const SNameId* const kSmallPair[] = {&names::TutorialWindowSmall, &names::TutorialWindowQuestSmall};

// The settings that time the voice; the defaults without a running game.
const GGlobalConfig& globalConfig() {
    // The fallback is static because the function returns a reference that must outlive the call.
    static const GGlobalConfig defaults;
    GGameApplication* game = GGameApplication::instance;
    const GGlobalConfig* config = game ? game->getGlobalConfig() : nullptr;
    return config ? *config : defaults;
}

CSoundManager* soundManager() {
    CQENDevice* device = getDevice();
    return device ? device->SoundManager.get() : nullptr;
}

void playCue(SNameId cue, bool onlyIfNotPlaying = false) {
    if (CSoundManager* sounds = soundManager())
        sounds->playCue(cue.getId(), onlyIfNotPlaying);
}

bool isPlainWindow(SNameId name) { return name == names::TutorialWindowTemplate || name == names::TutorialWindowSmall; }

// Tells whether a window belongs to the large or small pair, whichever of its two styles it has.
bool inPair(SNameId name, bool small) {
    const SNameId* const* pair = small ? kSmallPair : kLargePair;
    return name == *pair[0] || name == *pair[1];
}

SNameId stateOf(const core::stringw& name) { return SNameId(core::stringc(name)); }

// Accepts three degrees either way, ends included: for a centre of 90, angles from 87 to 93 match.
bool within(f32 angle, f32 centre) { return angle >= centre - 3.f && angle <= centre + 3.f; }

// Does nothing for a null node or one that has already left its parent, so teardown code may call
// it without checking.
void detach(BaseNode* node) {
    if (node && node->getParent())
        node->getParent()->removeChild(node);
}

} // namespace

// --- Construction ---------------------------------------------------------------

GTutorialController::GTutorialController(BaseNode* scene,
                                         TemplateCollectionNode* templates,
                                         CContentManager* contentManager,
                                         GGameLevelScene* level,
                                         BaseNode* buttonsTarget,
                                         BaseNode* hintLayer)
    : Scene(scene), Level(level), ButtonsTarget(buttonsTarget) {
    // Without a scene or templates no layer, window or hole is made. The other methods therefore
    // check for each of these parts before they use it.
    setCategoryMask(kCategoryMask);
    ContentManager.share(contentManager);
    if (scene && templates) {
        ArrowLayer = core::refptr<BaseNode>(new BaseNode(SContentKey(), scene));
        ArrowLayer->setPosition(core::vector3df(0.f, 0.f, kArrowLayerDepth));
        ArrowTemplate.share(templates->findTemplate(kArrowTemplate));
        createWindows(templates);
        // The spotlight's guideline goes to the hint layer only when a level is given as well;
        // otherwise the scene itself serves as the reference node.
        createHole(templates, level && hintLayer ? hintLayer : scene);
    }
    // The script exists only if at least one window could be cloned. Without it, loading adds no
    // hints, start returns early and tick reports the end at once.
    if (!Windows.empty())
        Script = core::refptr<GTutorialScript>(new GTutorialScript());
    playCue(names::Dialogues);
}

// Clones the available window templates into the scene and keeps them under their template names.
// A missing template or one of another node type is skipped, so later code must not expect all
// four.
void GTutorialController::createWindows(TemplateCollectionNode* templates) {
    const SNameId* const all[] = {kLargePair[0], kLargePair[1], kSmallPair[0], kSmallPair[1]};
    for (const SNameId* name : all) {
        const auto* prototype = nodeCast<GDialogNode>(templates->findTemplate(*name));
        if (!prototype)
            continue;
        auto* window = nodeCast<GDialogNode>(prototype->cloneNode(Scene, Scene->getSceneManager()));
        if (!window)
            continue;
        // The map stores raw pointers, so this reference is what keeps a window alive for the
        // controller; removeWindowsAndArrows gives it back.
        window->grab();
        Windows[*name] = window;
    }
    for (auto it = Windows.getIterator(); !it.atEnd(); ++it) {
        GDialogNode* window = it->getValue();
        window->setVisible(false);
        window->setSkipButtonEnabled(SkipButtonEnabled);
        window->setState(kDefaultState, nullptr, 1);
        // Tunnelling the event passes the template collection down through the window's own nodes.
        // The controller drops its reference once the routing is over.
        auto* changed = new CEventNodeTemplatesChanged(templates);
        RouteEvent(window, ERM_TUNNEL, changed);
        changed->releaseRef();
    }
}

void GTutorialController::createHole(TemplateCollectionNode* templates, BaseNode* referenceNode) {
    const auto* prototype = nodeCast<GNineGridHoleNode>(templates->findTemplate(kHoleTemplate));
    if (!prototype)
        return;
    Hole = nodeCast<GNineGridHoleNode>(prototype->cloneNode(Scene, Scene->getSceneManager()));
    if (!Hole)
        return;
    // Hole is a raw pointer as well; the destructor releases this reference after taking the node
    // out of its parent.
    Hole->grab();
    // Places the hole directly after the game menu among the scene's children. Without a menu it
    // stays where cloning put it.
    if (BaseNode* menu = Scene->findChildByName(kGameMenu, 1))
        Scene->insertChildAfter(Hole, menu);
    // The guideline is optional: without its template, the spotlight is created with a null
    // guideline.
    BaseNode* guideline = nullptr;
    if (const BaseNode* guidelinePrototype = templates->findTemplate(kGuidelineTemplate)) {
        guideline = guidelinePrototype->cloneNode(referenceNode, Scene->getSceneManager());
        if (guideline)
            guideline->setVisible(false);
    }
    Spotlight = core::refptr<GTutorialSpotlight>(new GTutorialSpotlight(Hole, guideline, referenceNode));
}

// Unregisters first, so that no input reaches the controller while its parts are taken down. Nodes
// are detached from their parents before their references are dropped, because the scene would
// otherwise go on holding them.
GTutorialController::~GTutorialController() {
    if (Registered)
        if (CQENDevice* device = getDevice())
            device->removeEventReceiver(this);
    if (ArrowLayer)
        detach(ArrowLayer.get());
    ArrowLayer = nullptr;
    if (Hole) {
        detach(Hole);
        Hole->releaseRef();
        Hole = nullptr;
    }
    // Also covers a tutorial destroyed before its last tick; after a normal end the window map is
    // already empty and this does nothing.
    removeWindowsAndArrows();
    ArrowTemplate = nullptr;
    // The guideline was made for this tutorial: it leaves the hint layer
    // with it, or every tutorial of a level would leave one behind.
    if (Spotlight)
        detach(Spotlight->getGuideline());
    Spotlight = nullptr;
    Script = nullptr;
    ContentManager = nullptr;
    stopHintVoice();
}

// --- Loading ---------------------------------------------------------------------

void GTutorialController::loadScript(IXMLReader& reader, IEventHandler* target) {
    if (Script)
        Script->readXml(reader);
    setSkipButtonText(kSkipTutorialText);
    // The target is only stored here; showHint passes it to each hint as that hint appears, so it
    // must be set before start.
    EventTarget = target;
}

void GTutorialController::loadTextHint(const core::stringw& text,
                                       IEventHandler* target,
                                       const core::stringw& characterRight) {
    if (Script)
        Script->addTextHint(text, characterRight);
    setSkipButtonText(kSkipTutorialText);
    EventTarget = target;
}

void GTutorialController::setNodeMap(const core::map<SNameId, BaseNode*>& nodes) {
    if (Script)
        Script->setNodeMap(nodes);
}

void GTutorialController::setWindowsEnabled(bool enabled) {
    for (auto it = Windows.getIterator(); !it.atEnd(); ++it)
        it->getValue()->setEnabled(enabled);
}

void GTutorialController::setSkipButtonText(const core::stringw& text) {
    for (auto it = Windows.getIterator(); !it.atEnd(); ++it)
        it->getValue()->setSkipButtonText(text);
}

GDialogNode* GTutorialController::getWindow(SNameId templateName) const {
    const auto* found = Windows.find(templateName);
    return found ? found->getValue() : nullptr;
}

// --- Running ---------------------------------------------------------------------

void GTutorialController::start(u32 firstHint) {
    // Reset before the early return, so that a start without a script or scene still leaves the
    // index at the beginning.
    CurrentHint = 0;
    if (!Script || !Scene)
        return;
    // Keeps the flag set if an earlier call already registered the controller, even when this call
    // returns false; the destructor depends on it to unregister.
    if (CQENDevice* device = getDevice())
        Registered = device->addEventReceiver(this, kReceiverPriority) || Registered;
    CurrentHint = firstHint;
    Started = true;
    showHint();
}

// Moves the index past the last hint but leaves the windows up; the next tick removes them. The
// actions of the hint being cut off get no onHintFinished, and no finished event is posted from
// here.
void GTutorialController::stop() {
    if (CQENDevice* device = getDevice())
        device->removeEventReceiver(this);
    Registered = false;
    if (Script)
        CurrentHint = Script->getHints().size();
}

bool GTutorialController::tick(s32 elapsedMs) {
    // The end is noticed one tick late: the tick that finishes the last hint still returns true,
    // and the following one cleans up and returns false.
    if (!Script || CurrentHint >= Script->getHints().size()) {
        removeWindowsAndArrows();
        return false;
    }
    if (VoiceDelay > 0)
        VoiceDelay -= elapsedMs;
    // The text is copied and cleared before playing, so that the line starts only once. If no
    // voice can be played, playHintVoice sets the reading timer, which already loses this tick's
    // time below.
    if (VoiceDelay <= 0 && !PendingVoiceText.empty()) {
        const core::stringw text = PendingVoiceText;
        PendingVoiceText = core::stringw();
        playHintVoice(text);
    }
    if (VoiceStopTimer > 0) {
        VoiceStopTimer -= elapsedMs;
        if (VoiceStopTimer <= 0)
            TextRead = true;
    }
    if (ReadingTimer > 0) {
        ReadingTimer -= elapsedMs;
        if (ReadingTimer <= 0)
            TextRead = true;
    }

    GTutorialHint* hint = Script->getHints()[CurrentHint];
    // Actions get their time before the hint is asked whether it is done, so a condition met
    // during this tick ends the hint in the same tick.
    hint->update(elapsedMs);
    // A skip request ends only this hint and is cleared below, whereas SkipAll is not reset here
    // and ends one hint after another.
    bool done = hint->isDone(Level) || SkipAll || SkipRequested;
    // Having heard or read the text is enough only when the controller is set up for it and no
    // action of the hint insists on its own condition.
    if (EndWhenRead && TextRead && canEndWhenRead(*hint))
        done = true;
    // Started by a click that was offered to the actions. If the hint is still open when the time
    // runs out, a cue sounds once, and not at all if it is already playing.
    if (ReminderTimer > 0) {
        ReminderTimer -= elapsedMs;
        if (ReminderTimer <= 0 && !done)
            playCue(names::ButtonMissed, true);
    }
    if (done) {
        SkipRequested = false;
        ReminderTimer = -1;
        // The old hint's actions must finish before showHint gives the next hint its target;
        // otherwise a resume posted by the old hint could undo a pause requested by the new one.
        for (GTutorialAction* action : hint->Actions)
            action->onHintFinished();
        ++CurrentHint;
        showHint();
    }
    return true;
}

// Calling this again is harmless: the layer is null and the map empty after the first call, so no
// reference is released twice.
void GTutorialController::removeWindowsAndArrows() {
    if (ArrowLayer) {
        detach(ArrowLayer.get());
        ArrowLayer = nullptr;
    }
    for (auto it = Windows.getIterator(); !it.atEnd(); ++it) {
        GDialogNode* window = it->getValue();
        detach(window);
        window->releaseRef();
    }
    Windows.clear();
}

void GTutorialController::postFinished() {
    if (!Level)
        return;
    // Sends two separate events, one from the level up through its parents and one through the
    // level's children, so that listeners on either side learn of the end.
    auto* bubbling = new GEventTutorialFinished();
    RouteEvent(Level, ERM_BUBBLE, bubbling);
    bubbling->releaseRef();
    auto* childrenFirst = new GEventTutorialFinished();
    RouteEvent(Level, ERM_CHILDREN_FIRST, childrenFirst);
    childrenFirst->releaseRef();
}

s32 GTutorialController::textReadingTimeMs(u32 length) {
    // The quotient is cut to whole seconds before it is scaled to milliseconds. Short or empty
    // texts get the minimum time.
    const s32 time = static_cast<s32>(length / kReadingSpeed) * 1000;
    return time > kMinReadingMs ? time : kMinReadingMs;
}

// One action with a listed type id keeps the hint open until its own condition or a skip ends it.
// A hint without actions may end when read.
bool GTutorialController::canEndWhenRead(const GTutorialHint& hint) {
    for (const GTutorialAction* action : hint.Actions) {
        switch (action->getTypeId()) {
        case 1:
        case 4:
        case 5:
        case 6:
        case 11:
            return false;
        default:
            break;
        }
    }
    return true;
}

// --- Showing a hint --------------------------------------------------------------

void GTutorialController::showHint() {
    if (!Script)
        return;
    // Clears everything the previous hint left running; a leftover timer would otherwise mark the
    // new text as read too early.
    TextRead = false;
    PendingVoiceText = core::stringw();
    VoiceDelay = -1;
    VoiceStopTimer = -1;
    ReadingTimer = -1;
    stopHintVoice();

    const core::array<GTutorialHint*>& hints = Script->getHints();
    GTutorialHint* hint = nullptr;
    // Passes over hints that need not appear: tips while everything is skipped, and hints whose
    // condition already holds. The button event goes out for passed-over hints too, so the last
    // one examined decides the buttons' state.
    for (; CurrentHint < hints.size(); ++CurrentHint) {
        GTutorialHint* candidate = hints[CurrentHint];
        if (ButtonsTarget) {
            auto* buttons = new GEventTutorialShowButtons();
            buttons->Show = candidate->ShowMapButton;
            RouteEvent(ButtonsTarget, ERM_DIRECT, buttons);
            buttons->releaseRef();
        }
        if ((candidate->Tip && SkipAll) || candidate->isDone(Level))
            continue;
        hint = candidate;
        break;
    }
    // CurrentHint now equals the number of hints, which makes the next tick clean up.
    if (!hint) {
        postFinished();
        return;
    }

    OverlayShown = false;
    if (Spotlight)
        showHole(*hint);
    bool darkeningPending = false;
    // When the window size changes, SmallWindowsShown still names the outgoing pair during this
    // loop. It must be updated only afterwards, or the wrong pair would be hidden.
    if (hint->SmallWindow != SmallWindowsShown) {
        for (auto it = Windows.getIterator(); !it.atEnd(); ++it) {
            if (!inPair(it->getKey(), SmallWindowsShown))
                continue;
            dressPressMessage(*it->getValue(), *hint);
            it->getValue()->setVisible(false);
        }
    }
    SmallWindowsShown = hint->SmallWindow;
    // From here the hint's actions can post requests, such as a pause, to the event target.
    hint->setTarget(EventTarget);
    darkeningPending = hint->Darkening;
    dressWindows(*hint, SmallWindowsShown, darkeningPending);
    showArrows(*hint);
}

void GTutorialController::showHole(const GTutorialHint& hint) {
    BaseNode* holeParent = Hole ? Hole->getParent() : nullptr;
    // A marker takes precedence over the fixed hole position, but it needs the hole's parent to
    // convert the marker into that node's space.
    if (hint.HoleMarker.getId() != SNameId().getId() && holeParent) {
        const core::vector3df marker = toNodeSpace(*holeParent, Script->getMarkerPosition(hint.HoleMarker));
        const core::vector2df centre(marker.x, marker.y);
        // A guideline position of exactly (0, 0) is passed on as a zero vector. Otherwise only its
        // height is used and x follows the hole: a centre at x 300 and a guideline at (50, 400)
        // give (300, 400).
        const bool underHole = hint.GuidelinePosition.x == 0.f && hint.GuidelinePosition.y == 0.f;
        const core::vector2df guideline =
            underHole ? core::vector2df() : core::vector2df(centre.x, hint.GuidelinePosition.y);
        Spotlight->show(centre, hint.HoleSize, hint.HoleBorder, hint.GuidelineText, guideline, true);
        Spotlight->setVisible(true);
        OverlayShown = true;
    } else if (hint.HoleSize.x != 0.f || hint.HoleSize.y != 0.f) {
        Spotlight->show(
            hint.HolePosition, hint.HoleSize, hint.HoleBorder, hint.GuidelineText, hint.GuidelinePosition, true);
        OverlayShown = true;
    } else {
        Spotlight->setVisible(false);
    }
}

void GTutorialController::dressPressMessage(GDialogNode& window, const GTutorialHint& hint) {
    if (BaseNode* skip = window.findChildByName(kSkipButton, 1))
        skip->setVisible(!isSkipLocked());
    window.setState(hint.HidePressMsg ? kHidePressMsg : kShowPressMsg, nullptr, 1);
}

// Dresses the windows of one pair. The darkening flag is passed by reference and cleared by the
// first window that is shown, so at most one window darkens the scene for a hint.
void GTutorialController::dressWindows(const GTutorialHint& hint, bool small, bool& darkeningPending) {
    for (auto it = Windows.getIterator(); !it.atEnd(); ++it) {
        if (!inPair(it->getKey(), small))
            continue;
        GDialogNode& window = *it->getValue();
        dressPressMessage(window, hint);
        // Read before dressing, because the opening cue and state belong only to a window that was
        // hidden until now; a window that stays up between hints does not replay them.
        const bool wasVisible = window.isVisible();
        const bool plain = isPlainWindow(it->getKey());
        if (!(plain ? dressPlainWindow(window, hint) : dressQuestWindow(window, hint)))
            continue;
        const core::array<core::stringw>& texts = plain ? hint.Texts : hint.QuestTexts;
        // A window can pass dressing without any text, for instance when only a character is
        // named. It then gets the Hide state yet remains a visible node.
        window.setState(texts.empty() ? names::Hide : names::Show, nullptr, 1);
        window.setOwnState(ScreenRatioState);
        window.setVisible(true);
        if (!wasVisible) {
            playCue(names::TutorialWindow);
            window.setOwnState(kNavTo);
        }
        window.setDarkeningVisible(darkeningPending);
        darkeningPending = false;
        dressText(window, hint, texts);
    }
}

bool GTutorialController::dressPlainWindow(GDialogNode& window, const GTutorialHint& hint) {
    // The window is dropped only if the hint has no plain text, no Tamsola flag and no right-hand
    // character.
    if (hint.Texts.empty() && !hint.Tamsola && hint.CharacterRight.empty()) {
        window.setVisible(false);
        return false;
    }
    BaseNode* character = window.getCharacter();
    BaseNode* hintWindow = window.getHintWindow();
    // The hero and the other character share the window: naming a right-hand character shows that
    // one and hides the hero. The hint window takes the matching state in both cases.
    const bool hero = hint.CharacterRight.empty();
    if (BaseNode* varno = window.getHero())
        varno->setVisible(hero);
    if (character) {
        character->setVisible(!hero);
        const SNameId state = hero ? kQuestVarno : stateOf(hint.CharacterRight);
        if (!hero)
            character->setState(state, nullptr, 1);
        if (hintWindow)
            hintWindow->setOwnState(state);
    }
    if (!hint.TamsolaState.empty())
        window.setState(stateOf(hint.TamsolaState), nullptr, 1);
    window.setState(hint.TamsolaAlign.empty() ? kRightAlign : stateOf(hint.TamsolaAlign), nullptr, 1);
    return true;
}

bool GTutorialController::dressQuestWindow(GDialogNode& window, const GTutorialHint& hint) {
    if (hint.QuestTexts.empty() && !hint.Quest && hint.CharacterLeft.empty()) {
        window.setVisible(false);
        return false;
    }
    if (BaseNode* character = window.getCharacter()) {
        BaseNode* hintWindow = window.getHintWindow();
        // A named character sets the state here; otherwise the controller's LeftCharacterState
        // applies, so the window still gets a character without one in the hint.
        if (!hint.CharacterLeft.empty()) {
            const SNameId state = stateOf(hint.CharacterLeft);
            character->setState(state, nullptr, 1);
            if (hintWindow)
                hintWindow->setOwnState(state);
        } else {
            character->setOwnState(LeftCharacterState);
            if (hintWindow)
                hintWindow->setOwnState(LeftCharacterState);
        }
    }
    window.setState(hint.WindowAlign.empty() ? kLeftAlign : stateOf(hint.WindowAlign), nullptr, 1);
    return true;
}

void GTutorialController::dressText(GDialogNode& window,
                                    const GTutorialHint& hint,
                                    const core::array<core::stringw>& texts) {
    TextNode* text = window.getText();
    if (!text)
        return;
    if (texts.empty()) {
        text->setVisible(false);
        window.setSkipButtonVisible(false);
        return;
    }
    text->setVisible(true);
    text->setState(hint.TextBgType != 0 ? kType2 : kType1, nullptr, 1);
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    // Picks one of several alternative texts. With three texts, a random value of 7 gives index 1;
    // without a generator the first text is used. The list is known not to be empty here, so the
    // modulo is valid.
    const u32 pick = random ? random->nextUInt32() % texts.size() : 0;
    text->setText(texts[pick]);
    // Must follow setText, since the line count depends on the new text. Long texts have their
    // vertical spacing reduced by 3, and shorter ones reset whatever the previous hint set.
    text->setKerning(text->getLineCount() >= kDenseTextLines ? core::vector2df(0.f, -3.f) : core::vector2df());
    if (VoiceEnabled) {
        // The voice is only queued; tick starts it after the configured delay, and a change of
        // hint before then discards it.
        PendingVoiceText = texts[pick];
        VoiceDelay = globalConfig().SpeechSoundStartDelay;
    }
    window.setSkipButtonVisible(ShowSkipButton);
}

// --- Arrows ------------------------------------------------------------------------

STutorialArrowPlacement GTutorialController::placeArrow(f32 rotation, f32 shift, const core::vector3df& target) {
    STutorialArrowPlacement placed;
    placed.Position = target;
    if (within(rotation, 90.f)) {
        placed.State = kArrowUp;
        placed.Position.y += shift;
    } else if (within(rotation, 180.f)) {
        placed.State = kArrowRight;
        placed.Position.x -= shift;
    } else if (within(rotation, 270.f)) {
        placed.State = kArrowDown;
        placed.Position.y -= shift;
    } else {
        placed.State = kArrowLeft;
        placed.Position.x += shift;
        // Angles from 0 to 3 use the left arrow as it is. Any other angle that reaches this
        // branch, such as 45, turns that arrow by the full angle, while the shift still runs along
        // x.
        placed.Rotated = !(rotation >= 0.f && rotation <= 3.f);
        placed.Rotation = rotation;
    }
    return placed;
}

void GTutorialController::showArrows(const GTutorialHint& hint) {
    if (!ArrowLayer)
        return;
    // Arrows are rebuilt for each hint, so the old ones go even when the new hint has none.
    ArrowLayer->removeAllChildren();
    if (!ArrowTemplate || hint.Arrows.empty())
        return;
    for (const STutorialArrow& arrow : hint.Arrows) {
        BaseNode* node = ArrowTemplate->cloneNode(ArrowLayer.get(), ArrowLayer->getSceneManager());
        if (!node)
            continue;
        node->setVisible(true);
        core::vector3df target = arrow.Position;
        if (arrow.Marker.getId() != SNameId().getId() && Script) {
            // The layer's absolute transform is brought up to date before the marker position is
            // converted into the layer's space.
            ArrowLayer->updateAbsoluteTransform();
            target = toNodeSpace(*ArrowLayer, Script->getMarkerPosition(arrow.Marker));
        }
        const STutorialArrowPlacement placed = placeArrow(arrow.Rotation.z, arrow.Shift, target);
        node->setState(placed.State, nullptr, 1);
        if (placed.Rotated)
            node->setRotation(core::vector3df(0.f, 0.f, placed.Rotation));
        node->setPosition(placed.Position);
    }
}

// --- Voice ---------------------------------------------------------------------------

void GTutorialController::playHintVoice(const core::stringw& text) {
    core::stringw key = text;
    // Text keys are written between percent signs while cues and dictionary entries use the bare
    // key: "%Hint1%" has 7 characters, so 5 are taken from index 1, giving "Hint1".
    if (key.size() >= 3 && key[0] == L'%')
        key = key.subString(1, static_cast<s32>(key.size()) - 2);
    const SNameId cue{core::stringc(key)};
    const bool goesOn = Voice && Voice->getState() == 2 && Voice->getCueId() == cue.getId();
    if (!goesOn) {
        stopHintVoice();
        if (CSoundManager* sounds = soundManager())
            Voice.share(sounds->playCue(cue.getId()));
    }
    // No cue could be played, so the time to read the translated text stands in for the voice.
    // Without a dictionary the length is 0 and the minimum time applies.
    if (!Voice) {
        CDictionary* dictionary = getDictionary();
        const u32 length = dictionary ? dictionary->lookup(core::stringc(key)).size() : 0;
        ReadingTimer = textReadingTimeMs(length);
    }
    TextRead = false;
}

void GTutorialController::stopHintVoice() {
    if (Voice)
        Voice->stop(kVoiceFadeOutMs);
    Voice = nullptr;
}

// --- Events ---------------------------------------------------------------------------

bool GTutorialController::isSkipLocked() const { return Script && Script->isSkipLocked(); }

// The result tells whether the event is consumed. Clicks are also used to restart the reminder,
// mouse moves pass through untouched, and events without a rule of their own go to the current
// hint's actions.
bool GTutorialController::onEvent(CEvent* event) {
    if (!event)
        return false;
    if (auto* clicked = eventCast<CEventControlClicked>(event))
        return onControlClicked(clicked);
    if (eventCast<CEventListItemClicked>(event)) {
        ReminderTimer = kReminderDelayMs;
        return offerToActions(event);
    }
    if (eventCast<CEventMouseInputMove>(event))
        return false;
    if (auto* finished = eventCast<CEventSoundCueFinished>(event)) {
        // Only the end of our own voice is ours; every other cue's end must
        // reach the receivers after us.
        if (!Voice || finished->cue != Voice.get())
            return false;
        if (EndWhenRead) {
            VoiceStopTimer = globalConfig().SpeechSoundStopDelay;
            // A delay of zero must take effect here, because tick only looks at timers above zero.
            if (VoiceStopTimer <= 0)
                TextRead = true;
        }
        return true;
    }
    return offerToActions(event);
}

bool GTutorialController::onControlClicked(CEventControlClicked* event) {
    const SNameId name = event->control ? event->control->getName() : SNameId();
    // The menu and help buttons keep working during a tutorial: their clicks are neither consumed,
    // nor shown to the actions, nor counted for the reminder.
    if (name == kMenuButton || name == kHelpButton)
        return false;
    // Only notes the request; the next tick ends the hint. The click is still offered to the
    // actions, and their answer decides whether it is consumed.
    if (name == kSkipButton && !isSkipLocked())
        SkipRequested = true;
    ReminderTimer = kReminderDelayMs;
    return offerToActions(event);
}

bool GTutorialController::offerToActions(CEvent* event) {
    if (!Started || !Script || CurrentHint >= Script->getHints().size())
        return false;
    bool handled = false;
    // The call stands to the left of the "or" so that each action sees the event even after
    // another has handled it.
    for (GTutorialAction* action : Script->getHints()[CurrentHint]->Actions)
        handled = action->onEvent(event) || handled;
    return handled;
}

} // namespace qen
