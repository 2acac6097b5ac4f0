#include "game/scenes/GGamePlayTutorials.h"

#include "game/buildings/GBuildingNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GDialogNode.h"
#include "game/nodes/GNineGridHoleNode.h"
#include "game/objectives/GTutorialController.h"
#include "game/objectives/GTutorialSpotlight.h"
#include "game/scenes/IGamePlayTutorialHost.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventControl.h"

#include "game/app/ConfigTestSupport.h"
#include "game/objectives/ObjectivesTestSupport.h"
#include "game/objectives/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qen;
using core::refptr;

namespace {

// One hint that ends at a mouse click and uses the large window, TutorialWindow.
const char* const kOneClick =
    "<Tutorial><Hint><Text Value=\"a\"/><Actions><Action Type=\"MouseClick\"/></Actions></Hint></Tutorial>";
// The same hint in the small window, for the rules that depend on the window's size.
const char* const kSmallClick = "<Tutorial><Hint SmallWindow=\"true\"><Text Value=\"a\"/>"
                                "<Actions><Action Type=\"MouseClick\"/></Actions></Hint></Tutorial>";

// The gameplay scene as the tutorials see it: a "Scene" node in a scene
// manager, the tutorial templates, the objectives' level with one object,
// a craft window stand-in and a file system of texts.
class TestTutorialHost : public IGamePlayTutorialHost {
public:
    TestTutorialHost() : manager(new SceneManager()), templates(new TemplateCollectionNode()) {
        // The scene node is created with the manager, which therefore has to exist first.
        sceneNode = refptr<BaseNode>(new BaseNode(SContentKey(), nullptr, manager.get()));
        hintLayer = test::addNamed(sceneNode.get(), "HintNode");
        test::addTutorialTemplates(templates.get());
        BaseNode* buildings = test::addNamed(level.Scene, "Buildings");
        // Tutorials find the object by this name; it is in the level's tree before afterLoad runs.
        object = test::addNamed<GBuildingNode>(buildings, "Sawmill");
        level.Level->afterLoad();
        // The reminder's waiting time, which the tests approach as 999 + 1 and as 1000 at once.
        config.StageCompleteTime = 1000;
        level.Level->setGlobalConfig(&config);
    }

    IEventHandler* getTutorialEventNode() override { return &sceneEvents; }
    BaseNode* getTutorialSceneNode() override { return sceneNode.get(); }
    TemplateCollectionNode* getTutorialTemplates() override { return templates.get(); }
    CContentManager* getTutorialContentManager() override { return nullptr; }
    GGameLevelScene* getTutorialLevel() override { return level.Level.get(); }
    BaseNode* getHintLayer() override { return hintLayer; }
    IEventHandler* getCraftWindowHandler() override { return &craftWindow; }
    const core::map<SNameId, BaseNode*>& getTutorialMarkers() override { return markers; }
    // No slash at the end: the tutorials put one in themselves, as the paths the tests expect
    // show.
    core::stringw getLevelFolder() override { return L"levels/Level1"; }
    IFileSystem* getTutorialFileSystem() override { return &files; }
    bool isLevelStarted() override { return started; }
    SNameId getScreenRatioState() override { return SNameId("Ratio_4/3"); }

    // Counts in the level's log since it was last cleared, so clear the log right before the step
    // to be measured.
    size_t pauseRequests() const { return level.Log.count(GET_PAUSE_REQUEST); }

    refptr<SceneManager> manager;
    refptr<TemplateCollectionNode> templates;
    refptr<BaseNode> sceneNode;
    BaseNode* hintLayer = nullptr;
    test::ObjectivesLevel level;
    // Not owned here; it lives in the level's node tree.
    GObjectNode* object = nullptr;
    GGlobalConfig config;
    IEventHandler sceneEvents;
    IEventHandler craftWindow;
    core::map<SNameId, BaseNode*> markers;
    test::MemoryFileSystem files;
    // Set to false by the tests that need a level still waiting for its first click.
    bool started = true;
};

class GamePlayTutorialsTest : public ::testing::Test {
protected:
    // True only if the tutorial is in all four lists: scene, level, object and craft window. Use
    // it to check joining.
    bool listedEverywhere(GTutorialController* tutorial) {
        auto listed = [tutorial](const IEventHandler& handler) {
            const core::array<IEventHandler*>& list = handler.getPreHandlers();
            return std::find(list.begin(), list.end(), tutorial) != list.end();
        };
        return listed(host.sceneEvents) && listed(*host.level.Level) && listed(*host.object) &&
               listed(host.craftWindow);
    }
    // Not the opposite of the check above: a single list that still holds the tutorial makes it
    // true. Use it to check that a tutorial has left completely.
    bool listedAnywhere(GTutorialController* tutorial) {
        // The casts give the handlers one common type, without which the braced list cannot be
        // looped over.
        for (const IEventHandler* handler : {static_cast<IEventHandler*>(&host.sceneEvents),
                                             static_cast<IEventHandler*>(host.level.Level.get()),
                                             static_cast<IEventHandler*>(host.object),
                                             static_cast<IEventHandler*>(&host.craftWindow)}) {
            const core::array<IEventHandler*>& list = handler->getPreHandlers();
            if (std::find(list.begin(), list.end(), tutorial) != list.end())
                return true;
        }
        return false;
    }

    // Must stay ahead of the tutorials, which hold a reference to it: members are destroyed in
    // reverse order, so the host outlives them.
    TestTutorialHost host;
    GGamePlayTutorials tutorials{host};
};

} // namespace

// With the fallback allowed, the first stage tries the level's folder and then the common one, and
// a later stage reads the common file even if the level has its own. Without it only the level's
// folder counts.
TEST_F(GamePlayTutorialsTest, AHintFileIsReadFromTheLevelOrTheCommonFolderByStageAndFallback) {
    struct Case {
        const char* name;
        bool fallback;
        s32 stage;
        bool inLevel;
        bool inCommon;
        // The path read last, or null when no tutorial may come up.
        const wchar_t* read;
    };
    const Case cases[] = {
        {"first stage prefers the level's file", true, 0, true, true, L"levels/Level1/Hint.xml"},
        {"first stage falls back", true, 0, false, true, L"levels/common/Hint.xml"},
        {"later stages read the common file", true, 1, true, true, L"levels/common/Hint.xml"},
        {"no fallback reads the level's file", false, 2, true, true, L"levels/Level1/Hint.xml"},
        {"no fallback, no file", false, 0, false, true, nullptr},
    };
    for (const Case& c : cases) {
        host.files.Documents.clear();
        host.files.Requested.clear();
        if (c.inLevel)
            host.files.add(L"levels/Level1/Hint.xml", kOneClick);
        if (c.inCommon)
            host.files.add(L"levels/common/Hint.xml", kOneClick);
        host.level.Level->setStageIndex(c.stage);
        tutorials.showTutorialFile(L"Hint.xml", c.fallback);
        // The tip of the case before is still open when the next file is asked for, so the last
        // case also shows that a request without a file leaves no old tip behind.
        EXPECT_EQ(tutorials.getTipTutorial() != nullptr, c.read != nullptr) << c.name;
        if (c.read) {
            ASSERT_FALSE(host.files.Requested.empty()) << c.name;
            // Only the last request counts, as the level's folder may have been tried first.
            EXPECT_EQ(host.files.Requested.back(), c.read) << c.name;
        }
    }
}

TEST_F(GamePlayTutorialsTest, ATipTutorialJoinsEveryPreHandlerListAndLeavesThemWhenClosed) {
    host.files.add(L"levels/Level1/Hint.xml", kOneClick);
    tutorials.showTutorialFile(L"Hint.xml", false);
    GTutorialController* tip = tutorials.getTipTutorial();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(listedEverywhere(tip));
    EXPECT_EQ(tip->getCurrentHint(), 0u);
    EXPECT_TRUE(tip->getWindow(SNameId("TutorialWindow"))->isVisible());

    // Keeps the controller alive past its closing, so its address can still be looked for in the
    // lists.
    refptr<GTutorialController> kept;
    kept.share(tip);
    tutorials.closeTipTutorial(true);
    EXPECT_EQ(tutorials.getTipTutorial(), nullptr);
    EXPECT_FALSE(listedAnywhere(kept.get()));
    // Closing silently still marks the tutorial as finished in the level.
    EXPECT_TRUE(host.level.Level->isTutorialFinished());
}

// The tip is made, but its window stays hidden as long as the level has not started.
TEST_F(GamePlayTutorialsTest, ATipMadeBeforeTheLevelStartsWaits) {
    host.started = false;
    host.files.add(L"levels/Level1/Hint.xml", kOneClick);
    tutorials.showTutorialFile(L"Hint.xml", false);
    ASSERT_NE(tutorials.getTipTutorial(), nullptr);
    EXPECT_FALSE(tutorials.getTipTutorial()->getWindow(SNameId("TutorialWindow"))->isVisible());
}

TEST_F(GamePlayTutorialsTest, AnObjectTutorialNeedsANamedObjectAndStartsAtOnce) {
    host.started = false;
    host.files.add(L"levels/Level1/Sawmill.xml", kOneClick);
    // The file exists, so it is the empty object name that stops this one; in the next call the
    // name is good and the file is missing.
    tutorials.showTutorialAtHint(L"Sawmill.xml", SNameId());
    EXPECT_EQ(tutorials.getObjectTutorial(), nullptr);
    tutorials.showTutorialAtHint(L"Missing.xml", SNameId("Sawmill"));
    EXPECT_EQ(tutorials.getObjectTutorial(), nullptr);

    tutorials.showTutorialAtHint(L"Sawmill.xml", SNameId("Sawmill"));
    ASSERT_NE(tutorials.getObjectTutorial(), nullptr);
    // Visible although the level has not started, where a tip would have waited.
    EXPECT_TRUE(tutorials.getObjectTutorial()->getWindow(SNameId("TutorialWindow"))->isVisible());
    EXPECT_TRUE(listedEverywhere(tutorials.getObjectTutorial()));
}

TEST_F(GamePlayTutorialsTest, AOneLineTipShowsOnlyWhileNoTutorialRuns) {
    tutorials.showTextHint(L"first");
    GTutorialController* tip = tutorials.getTipTutorial();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->getWindow(SNameId("TutorialWindowSmall"))->isVisible());
    tutorials.showTextHint(L"second");
    // The same controller as before: the second text is dropped, not queued or swapped in.
    EXPECT_EQ(tutorials.getTipTutorial(), tip);
}

// Goes through a small window, a large one and a small one with a hole. The last counts as open
// because of the spotlight, not its size.
TEST_F(GamePlayTutorialsTest, OnlyLargeWindowsOrTheSpotlightCountAsAnOpenTutorialWindow) {
    EXPECT_FALSE(tutorials.isTutorialWindowOpen());
    tutorials.showTextHint(L"small");
    EXPECT_FALSE(tutorials.isTutorialWindowOpen());
    host.files.add(L"levels/Level1/Large.xml", kOneClick);
    tutorials.showTutorialFile(L"Large.xml", false);
    EXPECT_TRUE(tutorials.isTutorialWindowOpen());
    host.files.add(L"levels/Level1/Hole.xml",
                   "<Tutorial><Hint SmallWindow=\"true\"><Text Value=\"a\"/><Hole Position=\"10 10\" Size=\"50 50\"/>"
                   "<Actions><Action Type=\"MouseClick\"/></Actions></Hint></Tutorial>");
    tutorials.showTutorialFile(L"Hole.xml", false);
    EXPECT_TRUE(tutorials.isTutorialWindowOpen());
}

// Closing asks for a resume only if the window is large, the level is paused and the closing is
// not silent; the other cases each miss one of these.
TEST_F(GamePlayTutorialsTest, ClosingALargeWindowResumesAPausedLevelAndASmallOneDoesNot) {
    struct Case {
        const char* name;
        const char* script;
        bool paused;
        bool silent;
        size_t resumes;
    };
    const Case cases[] = {
        {"large, paused", kOneClick, true, false, 1},
        {"large, paused, silent", kOneClick, true, true, 0},
        {"large, running", kOneClick, false, false, 0},
        {"small, paused", kSmallClick, true, false, 0},
    };
    for (const Case& c : cases) {
        host.files.add(L"levels/Level1/Hint.xml", c.script);
        tutorials.showTutorialFile(L"Hint.xml", false);
        host.level.Level->setPaused(c.paused);
        // Cleared after the pause is set, so only requests sent by the closing are counted.
        host.level.Log.clear();
        tutorials.closeTipTutorial(c.silent);
        EXPECT_EQ(host.pauseRequests(), c.resumes) << c.name;
        host.level.Level->setPaused(false);
    }
}

// Loading makes the tutorial and joins the lists, but its window appears only with
// startLevelTutorial.
TEST_F(GamePlayTutorialsTest, TheLevelTutorialStartsWithTheLevelOnceAndIsClosedWhenItEnds) {
    refptr<IXMLReader> reader = test::xmlReader(kOneClick);
    tutorials.loadLevelTutorial(*reader);
    GTutorialController* level = tutorials.getLevelTutorial();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(listedEverywhere(level));
    EXPECT_FALSE(level->getWindow(SNameId("TutorialWindow"))->isVisible());
    tutorials.startLevelTutorial();
    EXPECT_TRUE(level->getWindow(SNameId("TutorialWindow"))->isVisible());

    // A control the tutorial knows nothing about, as the hint's action takes a click on anything.
    refptr<ControlNode> anything(new ControlNode());
    refptr<CEventControlClicked> click(new CEventControlClicked(anything.get()));
    level->onEvent(click.get());
    tutorials.update(10, false);
    EXPECT_NE(tutorials.getLevelTutorial(), nullptr) << "ended, its windows go at the next tick";
    // Two ticks are needed: the first ends the tutorial, the second removes it.
    tutorials.update(10, false);
    EXPECT_EQ(tutorials.getLevelTutorial(), nullptr);
    EXPECT_EQ(host.level.Log.count(GET_TUTORIAL_FINISHED), 2u);
}

TEST_F(GamePlayTutorialsTest, TheStageCompleteReminderShowsATipWhenItsTimeHasCome) {
    host.config.stageCompleteTexts.push_back(L"Finish the stage");
    tutorials.update(999, true);
    EXPECT_EQ(tutorials.getTipTutorial(), nullptr);
    // Not counted, since the stage is not waiting. If it were, 999 + 500 would pass the limit of
    // 1000 and the tip would show too early.
    tutorials.update(500, false);
    EXPECT_EQ(tutorials.getTipTutorial(), nullptr) << "counts only while the stage waits";
    tutorials.update(1, true);
    ASSERT_NE(tutorials.getTipTutorial(), nullptr);
    EXPECT_EQ(tutorials.getStageCompleteReminderElapsed(), 0);
    EXPECT_EQ(tutorials.getTipTutorial()->getWindow(SNameId("TutorialWindowSmall"))->getText()->getText(),
              core::stringw(L"Finish the stage"));
}

// Reaching the limit of 1000 sets the count back to 0 even though there is no text to show, and
// counting then goes on from there.
TEST_F(GamePlayTutorialsTest, TheReminderCountRestartsEvenWithoutTexts) {
    tutorials.update(1000, true);
    EXPECT_EQ(tutorials.getTipTutorial(), nullptr);
    EXPECT_EQ(tutorials.getStageCompleteReminderElapsed(), 0);
    tutorials.update(400, true);
    EXPECT_EQ(tutorials.getStageCompleteReminderElapsed(), 400);
    tutorials.resetStageCompleteReminder();
    EXPECT_EQ(tutorials.getStageCompleteReminderElapsed(), 0);
}

TEST_F(GamePlayTutorialsTest, GoingAwayClosesEveryTutorialSilently) {
    // Together with the large window this is the case where a closing that is not silent would ask
    // for a resume.
    host.level.Level->setPaused(true);
    GTutorialController* tip = nullptr;
    {
        // A second set of tutorials on the same host, so that its destruction at the end of the
        // block can be watched while the host lives on.
        GGamePlayTutorials scoped(host);
        host.files.add(L"levels/Level1/Hint.xml", kOneClick);
        scoped.showTutorialFile(L"Hint.xml", false);
        tip = scoped.getTipTutorial();
        ASSERT_NE(tip, nullptr);
        host.level.Log.clear();
    }
    EXPECT_EQ(host.pauseRequests(), 0u);
    // The destroyed tutorials must have left the level's list, or the level would go on calling a
    // controller that is gone.
    EXPECT_TRUE(host.level.Level->getPreHandlers().size() <= 1u) << "only the test's log";
}

TEST_F(GamePlayTutorialsTest, TheGuidelineBubbleGoesIntoTheHintLayer) {
    tutorials.showTextHint(L"tip");
    GTutorialController* tip = tutorials.getTipTutorial();
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->getSpotlight(), nullptr);
    ASSERT_NE(tip->getSpotlight()->getGuideline(), nullptr);
    // The guideline and the hole have different parents: the bubble belongs to the hint layer, the
    // hole to the scene node itself.
    EXPECT_EQ(tip->getSpotlight()->getGuideline()->getParent(), host.hintLayer);
    EXPECT_EQ(tip->getHole()->getParent(), host.sceneNode.get());

    // The guideline was made for this tutorial and leaves with it.
    tutorials.closeTipTutorial(true);
    EXPECT_TRUE(host.hintLayer->getChildren().empty());
}
