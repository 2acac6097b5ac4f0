/*
 * Runs up to three tutorial controllers, one each for the level, a tip and an object, on top of
 * what the host supplies. A controller is created, loaded with a script or a text, hooked in front
 * of the scene's, level's, objects' and craft window's events, and then ticked by update until it
 * ends. Closing takes the same hooks off, drops the controller and may resume a paused level.
 * Showing a file or an object tutorial closes whatever is running, while a plain text hint gives
 * way to it.
 */
#include "game/scenes/GGamePlayTutorials.h"

#include "core/CEngineServices.h"
#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "core/math/CRandomGenerator.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GGlobalConfig.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/events/GameEvents.h"
#include "game/objectives/GTutorialController.h"
#include "game/scenes/IGamePlayTutorialHost.h"

namespace qen {

namespace {

// Adds a slash only where one is missing: "a/b" and "a/b/" with "c.xml" both give "a/b/c.xml". An
// empty folder gives the file name alone, without a leading slash.
core::stringw joinPath(const core::stringw& folder, const core::stringw& file) {
    core::stringw path = folder;
    if (!path.empty() && path[path.size() - 1] != L'/')
        path.append(L'/');
    path.append(file);
    return path;
}

} // namespace

GGamePlayTutorials::GGamePlayTutorials(IGamePlayTutorialHost& host) : Host(host) {}

// Closing silently sends no resume event to the level. The host is still called to take the
// handlers off, so it must outlive this object.
GGamePlayTutorials::~GGamePlayTutorials() {
    closeLevelTutorial(true);
    closeTipTutorial(true);
    closeObjectTutorial(true);
}

// --- Making controllers -------------------------------------------------------------

core::refptr<GTutorialController> GGamePlayTutorials::createController() {
    // Without a scene node there is nothing to attach a controller to, so the result is null and
    // callers have to test it.
    BaseNode* scene = Host.getTutorialSceneNode();
    if (!scene)
        return nullptr;
    return core::refptr<GTutorialController>(new GTutorialController(scene,
                                                                     Host.getTutorialTemplates(),
                                                                     Host.getTutorialContentManager(),
                                                                     Host.getTutorialLevel(),
                                                                     nullptr,
                                                                     Host.getHintLayer()));
}

// Call this after the script or text is loaded. The handlers go on last, so no event reaches the
// controller before its settings are complete.
void GGamePlayTutorials::prepare(GTutorialController& tutorial, bool withMarkers) {
    if (withMarkers)
        tutorial.setNodeMap(Host.getTutorialMarkers());
    tutorial.setShowSkipButton(true);
    tutorial.setWindowsEnabled(false);
    tutorial.setVoiceEnabled(true);
    tutorial.setEndWhenRead(true);
    tutorial.setSkipButtonText(kSkipText);
    tutorial.setScreenRatioState(Host.getScreenRatioState());
    registerHandlers(&tutorial);
}

void GGamePlayTutorials::registerHandlers(GTutorialController* tutorial) {
    if (IEventHandler* scene = Host.getTutorialEventNode())
        scene->addPreHandler(tutorial);
    // Covers the objects the level has at this moment; one added later does not get the handler
    // from here. Keep this method and unregisterHandlers in step, or a closed tutorial would stay
    // in some handler list.
    if (GGameLevelScene* level = Host.getTutorialLevel()) {
        level->addPreHandler(tutorial);
        for (GObjectNode* object : level->getAllObjects())
            object->addPreHandler(tutorial);
    }
    if (IEventHandler* craft = Host.getCraftWindowHandler())
        craft->addPreHandler(tutorial);
}

void GGamePlayTutorials::unregisterHandlers(GTutorialController* tutorial) {
    if (IEventHandler* scene = Host.getTutorialEventNode())
        scene->removePreHandler(tutorial);
    if (GGameLevelScene* level = Host.getTutorialLevel()) {
        level->removePreHandler(tutorial);
        for (GObjectNode* object : level->getAllObjects())
            object->removePreHandler(tutorial);
    }
    if (IEventHandler* craft = Host.getCraftWindowHandler())
        craft->removePreHandler(tutorial);
}

// Gives null when there is no file system. Callers put the result into a refptr at once, so the
// reader is released on every way out.
IXMLReader* GGamePlayTutorials::openFile(const core::stringw& folder, const core::stringw& file) {
    IFileSystem* files = Host.getTutorialFileSystem();
    return files ? files->createXMLReader(joinPath(folder, file)) : nullptr;
}

void GGamePlayTutorials::startIfLevelStarted(GTutorialController& tutorial) {
    // Before the level has started, the tutorial is left loaded and hooked in but not running.
    if (Host.isLevelStarted())
        tutorial.start(0);
}

// --- The level tutorial ---------------------------------------------------------------

void GGamePlayTutorials::loadLevelTutorial(IXMLReader& reader) {
    // The old tutorial is closed silently, so replacing it does not resume the level. The new one
    // waits for startLevelTutorial.
    closeLevelTutorial(true);
    LevelTutorial = createController();
    if (!LevelTutorial)
        return;
    LevelTutorial->loadScript(reader, Host.getTutorialLevel());
    LevelTutorial->setVoiceEnabled(true);
    LevelTutorial->setEndWhenRead(true);
    LevelTutorial->setScreenRatioState(Host.getScreenRatioState());
    LevelTutorialStarted = false;
    registerHandlers(LevelTutorial.get());
}

void GGamePlayTutorials::startLevelTutorial() {
    // The flag lets each loaded script start only once, however often this is called;
    // loadLevelTutorial clears it.
    if (!LevelTutorial || LevelTutorialStarted)
        return;
    LevelTutorialStarted = true;
    LevelTutorial->start(0);
}

// --- Tip and object tutorials ---------------------------------------------------------

bool GGamePlayTutorials::isTutorialWindowOpen() const {
    // A tutorial counts as an open window when it is not in small-window mode or when its overlay
    // is shown.
    for (const GTutorialController* tutorial : {LevelTutorial.get(), TipTutorial.get(), ObjectTutorial.get()})
        if (tutorial && (!tutorial->areSmallWindowsShown() || tutorial->isOverlayShown()))
            return true;
    return false;
}

void GGamePlayTutorials::showTutorialFile(const core::stringw& file, bool commonFallback) {
    // These run before any check, so even an empty name or a missing file ends the tutorials in
    // progress.
    closeObjectTutorial(false);
    closeTipTutorial(false);
    closeLevelTutorial(false);
    if (file.empty() || !Host.getTutorialSceneNode())
        return;
    const GGameLevelScene* level = Host.getTutorialLevel();
    const bool firstStage = !level || level->getStageIndex() == 0;
    core::refptr<IXMLReader> reader;
    // Without the fallback only the level's folder is searched. With it, the first stage tries the
    // level's folder and then the common one, while later stages go straight to the common folder.
    if (!commonFallback || firstStage)
        reader = core::refptr<IXMLReader>(openFile(Host.getLevelFolder(), file));
    if (!reader && commonFallback)
        reader = core::refptr<IXMLReader>(openFile(kCommonFolder, file));
    if (!reader)
        return;
    TipTutorial = createController();
    if (!TipTutorial)
        return;
    TipTutorial->loadScript(*reader, Host.getTutorialLevel());
    prepare(*TipTutorial, true);
    startIfLevelStarted(*TipTutorial);
}

void GGamePlayTutorials::showTutorialAtHint(const core::stringw& file, SNameId objectName) {
    if (file.empty() || objectName.getId() == SNameId().getId() || !Host.getTutorialSceneNode())
        return;
    // The file is opened before anything is closed, so a missing file leaves the running tutorials
    // as they are, unlike in showTutorialFile.
    core::refptr<IXMLReader> reader(openFile(Host.getLevelFolder(), file));
    if (!reader)
        return;
    closeLevelTutorial(false);
    closeTipTutorial(false);
    closeObjectTutorial(false);
    ObjectTutorial = createController();
    if (!ObjectTutorial)
        return;
    ObjectTutorial->loadScript(*reader, Host.getTutorialLevel());
    ObjectTutorial->setLeftCharacterState(objectName);
    prepare(*ObjectTutorial, true);
    // Started at once, without asking whether the level has started.
    ObjectTutorial->start(0);
}

void GGamePlayTutorials::showTextHint(const core::stringw& text) {
    // A text hint never replaces a running tutorial; it is simply dropped.
    if (anyTutorial() || !Host.getTutorialSceneNode())
        return;
    TipTutorial = createController();
    if (!TipTutorial)
        return;
    TipTutorial->loadTextHint(text, Host.getTutorialLevel());
    prepare(*TipTutorial, false);
    startIfLevelStarted(*TipTutorial);
}

// --- Closing -------------------------------------------------------------------------

void GGamePlayTutorials::closeLevelTutorial(bool silent) { close(LevelTutorial, silent); }

void GGamePlayTutorials::closeTipTutorial(bool silent) {
    if (!TipTutorial)
        return;
    // The level is marked finished before the tip goes, and the objectives are updated only after
    // it has gone, so they see both changes.
    if (GGameLevelScene* level = Host.getTutorialLevel())
        level->setTutorialFinished(true);
    close(TipTutorial, silent);
    if (GGameLevelScene* level = Host.getTutorialLevel())
        level->updateObjectives(false);
}

void GGamePlayTutorials::closeObjectTutorial(bool silent) { close(ObjectTutorial, silent); }

void GGamePlayTutorials::close(core::refptr<GTutorialController>& tutorial, bool silent) {
    if (!tutorial)
        return;
    // Held while it goes: the lists and the owner let go of it in turn.
    core::refptr<GTutorialController> closing = tutorial;
    unregisterHandlers(closing.get());
    // Read before stop, since the mode decides below whether the level is to be resumed.
    const bool smallWindows = closing->areSmallWindowsShown();
    closing->stop();
    tutorial = nullptr;
    closing = nullptr;
    GGameLevelScene* level = Host.getTutorialLevel();
    // The level is resumed only if it is paused, the close is not silent and the tutorial was not
    // in small-window mode.
    if (silent || !level || !level->isPaused() || smallWindows)
        return;
    auto* resume = new GEventPauseRequest();
    resume->Pause = false;
    RouteEvent(level, ERM_DIRECT, resume);
    // Gives up the reference held since the event was created with new.
    resume->releaseRef();
}

// --- Update ----------------------------------------------------------------------------

void GGamePlayTutorials::update(s32 elapsedMs, bool stageCompleteWaiting) {
    // The reminder comes first, so a hint it creates gets its first tick in this same update.
    if (stageCompleteWaiting)
        stageCompleteReminder(elapsedMs);
    if (LevelTutorial && !LevelTutorial->tick(elapsedMs))
        closeLevelTutorial(false);
    if (TipTutorial && !TipTutorial->tick(elapsedMs))
        closeTipTutorial(false);
    if (ObjectTutorial && !ObjectTutorial->tick(elapsedMs))
        closeObjectTutorial(false);
}

void GGamePlayTutorials::stageCompleteReminder(s32 elapsedMs) {
    const GGameLevelScene* level = Host.getTutorialLevel();
    const GGlobalConfig* config = level ? level->getGlobalConfig() : nullptr;
    // A negative StageCompleteTime turns the reminder off.
    if (!config || config->StageCompleteTime < 0)
        return;
    ReminderElapsed += elapsedMs;
    if (ReminderElapsed < config->StageCompleteTime)
        return;
    // The surplus is dropped, not carried over: with a period of 30000 and two steps of 16000, the
    // sum of 32000 fires and counting restarts at 0. If a tutorial is running then, showTextHint
    // does nothing and the reminder waits a whole further period.
    ReminderElapsed = 0;
    const core::array<core::stringw>& texts = config->stageCompleteTexts;
    if (texts.empty())
        return;
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    const s32 last = static_cast<s32>(texts.size()) - 1;
    // Without a random generator the first text is used. The list is known not to be empty here,
    // so last is at least 0.
    const s32 pick = random ? random->randomInRange(0, last) : 0;
    showTextHint(texts[pick]);
}

} // namespace qen
