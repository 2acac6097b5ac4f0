/*
 * Drives the end-of-level results from three entry points: navigation to the scene starts the
 * replay, each update advances it, and input speeds it up or leaves. setLevel and onLoaded must
 * both have run before that navigation, or no replay starts. startReplay turns the stage times
 * into ascending Thresholds between 0 and 1. onUpdate compares the elapsed fraction with the first
 * of them, and each one reached is removed as its checkpoint is revealed. When the list runs empty
 * the rank appears, and finish picks the next scene from the profile.
 */
#include "game/scenes/GLevelCompletedScene.h"

#include "audio/CSoundManager.h"
#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "controls/ButtonNode.h"
#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/io/IReadFile.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/events/CEventKeyInput.h"
#include "device/profiles/CProfile.h"
#include "game/app/GGameApplication.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GSettings.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/scenes/ISceneTutorial.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

const GGlobalConfig* globalConfig() {
    GGameApplication* game = GGameApplication::instance;
    return game ? game->getGlobalConfig() : nullptr;
}

} // namespace

// With 5 stages half is 3, so 0 to 2 passed give the first rank, 3 and 4 the middle one and 5 the
// top one. The full count is tested first, so a stage count of 0 also yields the top result.
GLevelCompletedScene::SResult GLevelCompletedScene::resultFor(s32 passed, s32 stageCount) {
    if (passed >= stageCount)
        return {L"Master.xml", "Star", L"%Rang_Master%"};
    const s32 half = (stageCount + 1) / 2;
    if (passed < half)
        return {L"Gamer.xml", "Fail", L"%Rang_Gamer%"};
    return {L"Expert.xml", "Star", L"%Rang%"};
}

GLevelCompletedScene::GLevelCompletedScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

// A tutorial still running holds a reference and keeps the level's sound group paused, so both are
// undone here.
GLevelCompletedScene::~GLevelCompletedScene() { stopResultTutorial(true); }

void GLevelCompletedScene::setLevel(ILevelResults* level) { Level.share(level); }

void GLevelCompletedScene::onLoaded() {
    SceneLayer = findDirectChild<BaseNode>(this, "Scene");
    // Without the layer the node pointers stay null, and a null TimeBar keeps onNavigation from
    // starting a replay.
    if (!SceneLayer)
        return;
    TimeBar = findDirectChild<GProgressBarWithCheckpointsNode>(SceneLayer, "TimeProgressBar");
    TitleText = findDirectChild<TextNode>(SceneLayer, "TitleText");
    OkButton = findDirectChild<ButtonNode>(SceneLayer, "OkButton");
    NumbersControl = findDirectChild<BaseNode>(SceneLayer, "NumbersControl");
    NumberText = findDirectChild<TextNode>(NumbersControl, "Nomber");
    RankText = findDirectChild<TextNode>(findDirectChild<BaseNode>(SceneLayer, "ArrowControl"), "RangText");
}

// --- The replay ---------------------------------------------------------------

bool GLevelCompletedScene::onNavigation(CEventSceneNavigationStart* event) {
    const bool taken = GBaseSceneNode::onNavigation(event);
    // startReplay and startResultTutorial use TimeBar and Level without checking them, and the
    // even spread divides by the stage count, so this condition guards all three.
    if (event->to == this && TimeBar && Level && Level->getStageCount() > 0)
        startReplay();
    return taken;
}

void GLevelCompletedScene::setNumberText(s32 passed) {
    CDictionary* dictionary = getDictionary();
    if (!NumberText || !dictionary || !Level)
        return;
    // Builds a text such as "2/5", which the dictionary entry then wraps in its own wording.
    const core::stringw count = core::stringw(passed) + L"/" + core::stringw(static_cast<s32>(Level->getStageCount()));
    NumberText->setText(dictionary->format("number_etaps", count, {}, {}, {}));
}

void GLevelCompletedScene::startReplay() {
    // OK stays disabled until showRank, or until a click elsewhere enables it early.
    if (OkButton)
        OkButton->setEnabled(false);
    CDictionary* dictionary = getDictionary();
    if (!dictionary)
        return;
    if (TitleText)
        TitleText->setText(dictionary->format("Level_End", core::stringw(Level->getLevelNumber()), {}, {}, {}));
    setNumberText(0);

    TimeBar->setMinValue(0.f);
    TimeBar->setMaxValue(1.f);
    TimeBar->getWeights().clear();
    // Without a global configuration TotalTime keeps its earlier value, at first
    // DefaultTotalTimeMs.
    if (const GGlobalConfig* config = globalConfig())
        TotalTime = config->LevelCompletedProgressBarTime;
    const core::array<s32>& times = Level->getStageTimes();
    const f32 total = static_cast<f32>(Level->getTotalTimeSeconds());
    Thresholds.clear();
    // Thresholds hold running sums, while the bar gets the single weights. Times of 30, 60 and 30
    // with a total of 120 give weights 0.25, 0.5, 0.25 and thresholds 0.25, 0.75, 1.
    f32 sum = 0.f;
    for (u32 i = 0; i < Level->getStageCount(); ++i) {
        // A stage without an entry in the list counts as 0 seconds, so when the level has a total
        // its checkpoint falls on the same spot as the one before.
        const f32 time = i < times.size() ? static_cast<f32>(times[i]) : 0.f;
        // A level without any time spreads its checkpoints evenly.
        const f32 weight = total > 0.f ? time / total : 1.f / static_cast<f32>(Level->getStageCount());
        sum += weight;
        Thresholds.push_back(sum);
        TimeBar->getWeights().push_back(weight);
    }

    NextCheckpoint = 0;
    StagePassed = Level->getStagePassedFlags();
    // Counted ahead of the replay because the tutorial is chosen at its start, when PassedShown is
    // still 0.
    PassedTotal = 0;
    for (bool passed : StagePassed)
        PassedTotal += passed ? 1 : 0;
    PassedShown = 0;
    Elapsed = 0;

    // The weights must be complete before the rebuild, and the loop below takes its count from the
    // rebuilt bar.
    TimeBar->rebuildCheckpoints();
    for (u32 i = 0; i < TimeBar->getCheckpointCount(); ++i)
        TimeBar->setCheckpointWithoutTime(i, Level->isStageWithoutTime(i));
    TimeBar->setValue(0.f);
    startResultTutorial();
}

bool GLevelCompletedScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    // Only the replay clock is multiplied: at speed 20 a 16 ms update counts as 320 ms, while the
    // tutorial below still ticks in real time.
    Elapsed += static_cast<s32>(elapsedMs) * Speed;
    if (Tutorial && !Tutorial->tick(elapsedMs))
        stopResultTutorial(true);
    if (Thresholds.empty())
        return true;
    // Elapsed is not capped, so the fraction goes on growing past 1 and reaches the last threshold
    // even if rounding put that sum slightly above 1. A total time of 0 or less fills the bar at
    // once.
    const f32 fraction = TotalTime > 0 ? static_cast<f32>(Elapsed) / static_cast<f32>(TotalTime) : 1.f;
    if (TimeBar)
        TimeBar->setValue(fraction);
    // At most one checkpoint is revealed per update. If a long or sped-up step passes several
    // thresholds, the others follow in the next updates. showRank runs once, since the early
    // return above takes over when the list is empty.
    if (fraction >= Thresholds[0]) {
        revealNextCheckpoint();
        if (Thresholds.empty())
            showRank();
    }
    return true;
}

void GLevelCompletedScene::revealNextCheckpoint() {
    // There may be fewer flags than stages. A checkpoint without a flag gets no mark, but its
    // threshold is still used up below, so the replay can end.
    if (TimeBar && NextCheckpoint < static_cast<s32>(StagePassed.size())) {
        const u32 index = static_cast<u32>(NextCheckpoint);
        if (StagePassed[index]) {
            ++PassedShown;
            TimeBar->passCheckpointOk(index);
            if (NumbersControl)
                NumbersControl->setState(SNameId("PassedOk"));
            setNumberText(PassedShown);
        } else {
            TimeBar->passCheckpointFail(index);
            if (NumbersControl)
                NumbersControl->setState(SNameId("PassedFail"));
        }
    }
    // The index and the list move together, which keeps Thresholds[0] the threshold of checkpoint
    // NextCheckpoint.
    ++NextCheckpoint;
    Thresholds.erase(0);
}

void GLevelCompletedScene::showRank() {
    const s32 stageCount = Level ? static_cast<s32>(Level->getStageCount()) : 0;
    // PassedShown has reached PassedTotal by now unless there are more flags than stages, so the
    // rank agrees with the tutorial chosen at the start.
    if (RankText)
        RankText->setText(resultFor(PassedShown, stageCount).rankText);
    if (SceneLayer)
        SceneLayer->setState(SNameId("Rank"));
    if (OkButton)
        OkButton->setEnabled(true);
}

// --- The result tutorial --------------------------------------------------------

void GLevelCompletedScene::startResultTutorial() {
    const s32 stageCount = static_cast<s32>(Level->getStageCount());
    // For level 3 with all stages passed the path becomes "levels/level3/TutorialMaster.xml".
    const SResult result = resultFor(PassedTotal, stageCount);
    // Relative to the data root, where the level folders are mounted.
    TutorialPath =
        core::stringw(L"levels/level") + core::stringw(Level->getLevelNumber()) + L"/Tutorial" + result.tutorialSuffix;
    // The state is set before the file is looked for, so it plays even when the level has no such
    // tutorial.
    ResultState = SNameId(result.sceneState);
    setState(ResultState);

    CQENDevice* device = getDevice();
    IFileSystem* files = device ? device->FileSystem : nullptr;
    core::refptr<IReadFile> file(files ? files->openRead(TutorialPath) : nullptr);
    core::refptr<IXMLReader> reader(file ? files->createXMLReader(file.get()) : nullptr);
    // The tutorial is optional: a missing device, file or reader ends here and the replay runs
    // alone.
    if (!reader)
        return;
    // An earlier tutorial is ended without resuming the sounds, because the new one pauses the
    // same group.
    stopResultTutorial(false);
    SSceneTutorialRequest request;
    request.kind = SSceneTutorialRequest::ESTK_RESULT;
    request.holder = SceneLayer;
    request.script = reader.get();
    request.level = Level->getLevelScene();
    request.eventTarget = this;
    request.skipText = L"%GamePlay_TutorialClickToContinue%";
    Tutorial = makeSceneTutorial(request);
    if (!Tutorial)
        return;
    // Paired with removePreHandler in stopResultTutorial. The device needs no check below, since
    // the reader came from its file system.
    addPreHandler(Tutorial);
    Tutorial->start(0);
    if (CSoundManager* sounds = device->SoundManager)
        sounds->pauseGroup(true, LevelSoundGroup);
}

void GLevelCompletedScene::stopResultTutorial(bool resumeSounds) {
    if (!Tutorial)
        return;
    // The member is cleared first, so a nested call during stop finds nothing left to end. The
    // tutorial is unhooked from event handling before it stops, and its reference is dropped last.
    ISceneTutorial* tutorial = Tutorial;
    Tutorial = nullptr;
    removePreHandler(tutorial);
    tutorial->stop();
    tutorial->releaseRef();
    CQENDevice* device = getDevice();
    if (resumeSounds && device && device->SoundManager)
        device->SoundManager->pauseGroup(false, LevelSoundGroup);
}

// --- Leaving --------------------------------------------------------------------

bool GLevelCompletedScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    // The null test keeps a click without a control from matching a missing OkButton.
    if (event->control && event->control == OkButton)
        return finish();
    // The faster speed also opens the way out: OK can now be pressed before the rank is shown.
    Speed = FastSpeed;
    if (OkButton)
        OkButton->setEnabled(true);
    return true;
}

bool GLevelCompletedScene::onKeyUp(CEventKeyInputUp* event) {
    // The callback does not look at whether OkButton is enabled, and the result of finish is
    // dropped.
    return leaveOnEnterOrEscape(event, [this] { finish(); });
}

bool GLevelCompletedScene::finish() {
    CProfile* profile = activeProfile();
    if (!profile)
        return false;
    const s32 maxUnlocked = getSettingInt(profile, "MaxUnlockedLevelIndex");
    s32 level = getSettingInt(profile, "LevelIndex");
    // recordLevelOutcome moves "LevelIndex" one past the newest level on its first completion.
    // After level index 4 the profile holds 5 with a maximum of 4, and the step back gives 4, the
    // level just played. A replayed level leaves the index alone and needs no step.
    if (level > maxUnlocked)
        --level;
    const GGlobalConfig* config = globalConfig();
    // Without a configuration the last level cannot be recognised, and the map follows.
    if (config && level == config->MaxLevelIndex) {
        // Saved at once: the game may end before the main menu saves.
        setSettingBool(profile, "ShowFinalCredits", true);
        profile->save();
        return goToLoader(ELM_MAIN_MENU);
    }
    profile->save();
    return goToLoader(ELM_MAP);
}

} // namespace qen
