/*
 * Runs whole tutorials from script texts against a small scene and a level, then checks what is
 * shown, which clicks are held back, what is played and when hints pass. The fixture builds a
 * controller, loads a script into it and starts it; from then on a test sends clicks and other
 * events through onEvent and moves time on with tick. A click only completes an action, so tests
 * tick before they look for the next hint. Ends of the tutorial that reach the level or its child
 * go into one journal, whose order is part of what is checked. Tests that need to act between
 * loading and starting build the controller themselves.
 */
#include "game/objectives/GTutorialController.h"

#include "audio/events/CEventSoundCue.h"
#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "controls/ButtonNode.h"
#include "controls/events/CEventList.h"
#include "device/events/CEventMouseInput.h"
#include "game/nodes/GDialogNode.h"
#include "game/objectives/GTutorialScript.h"
#include "game/objectives/GTutorialSpotlight.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventControl.h"

#include "game/app/ConfigTestSupport.h"
#include "game/objectives/ObjectivesTestSupport.h"
#include "game/objectives/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;
using core::refptr;

namespace {

// The names of the window templates, used both to find the controller's windows and to tell which
// were shown: a plain and a quest window, each in a large and a small size.
const SNameId kPlain("TutorialWindow");
const SNameId kQuest("TutorialWindowQuest");
const SNameId kPlainSmall("TutorialWindowSmall");
const SNameId kQuestSmall("TutorialWindowQuestSmall");

// A child of the level that notes, in a shared journal, the tutorial ends
// that reach it.
class FinishRecorder : public BaseNode {
public:
    FinishRecorder(BaseNode* parent, std::vector<std::string>* journal)
        : BaseNode(SContentKey(), parent), Journal(journal) {
        // Adds game events to the categories this node takes, since the tutorial's end is one of
        // them.
        addCategories(EEC_GAME);
    }
    // Notes the event and then leaves it to the base class, so that recording does not change how
    // the event is handled.
    bool handleEvent(CEvent* event) override {
        if (event->getTypeId() == GET_TUTORIAL_FINISHED)
            Journal->push_back("child");
        return BaseNode::handleEvent(event);
    }
    std::vector<std::string>* Journal;
};

// Notes the tutorial ends the level itself sees.
class LevelFinishLog : public IEventHandler {
public:
    explicit LevelFinishLog(std::vector<std::string>* journal) : Journal(journal) {}
    bool onEvent(CEvent* event) override {
        if (event->getTypeId() == GET_TUTORIAL_FINISHED)
            Journal->push_back("level");
        return false;
    }
    std::vector<std::string>* Journal;
};

// A scene in a scene manager with the four window templates, the arrow,
// the hole and the guideline, over the objectives' level.
class TutorialControllerTest : public ::testing::Test {
protected:
    // The recorder is made a child of the level and both recorders point into the journal, so
    // level and finishJournal have to stay declared before them. The scene is made in the body,
    // once the manager exists.
    TutorialControllerTest()
        : manager(new SceneManager()), templates(new TemplateCollectionNode()), levelLog(&finishJournal),
          finishRecorder(new FinishRecorder(level.Level.get(), &finishJournal)) {
        scene = refptr<BaseNode>(new BaseNode(SContentKey(), nullptr, manager.get()));
        test::addTutorialTemplates(templates.get());
        level.Level->addPreHandler(&levelLog);
        test::registerJournalledCue("ButtonMissed");
    }
    // The controller goes first, while the scene, the templates and the level it was given are
    // still alive. The log is then taken off the level, because members are destroyed in reverse
    // order and the level would outlive a log it still points to.
    ~TutorialControllerTest() override {
        if (controller)
            controller->stop();
        controller = nullptr;
        level.Level->removePreHandler(&levelLog);
    }

    // A running controller over the script's text (a Tutorial element).
    GTutorialController& run(const std::string& script, bool withLevel = true) {
        controller = refptr<GTutorialController>(new GTutorialController(
            scene.get(), templates.get(), nullptr, withLevel ? level.Level.get() : nullptr, nullptr));
        refptr<IXMLReader> reader = test::xmlReader(script);
        controller->loadScript(*reader, level.Level.get());
        // Settings go in after the script is loaded and before the start, so they already hold for
        // the first hint.
        prepare(*controller);
        controller->start(0);
        return *controller;
    }
    // Called from run and not from the constructor, so an override in a derived fixture does take
    // effect.
    virtual void prepare(GTutorialController& /*tutorial*/) {}

    GDialogNode* window(const SNameId& name) const { return controller->getWindow(name); }
    // A window the controller no longer has counts as not shown, so this can also be asked after
    // the tutorial has ended.
    bool shown(const SNameId& name) const { return window(name) && window(name)->isVisible(); }

    // The scene keeps the new node as its child, so the reference from new is given back and the
    // returned pointer stays good as long as the scene holds it. Each call adds another child,
    // which matters to tests that count them.
    ControlNode* control(const char* name) {
        auto* node = new ControlNode(SContentKey(), scene.get());
        node->setName(SNameId(name));
        node->releaseRef();
        return node;
    }
    // The result is true when the tutorial held the click back and false when it let the click
    // through to the game.
    bool click(ControlNode* clicked) {
        refptr<CEventControlClicked> event(new CEventControlClicked(clicked));
        return controller->onEvent(event.get());
    }
    // Counts only the level's own entries. One end of the tutorial reaches the level twice, so a
    // single finish gives 2.
    size_t finishes() const {
        size_t count = 0;
        for (const std::string& entry : finishJournal)
            count += entry == "level" ? 1 : 0;
        return count;
    }

    refptr<SceneManager> manager;
    refptr<TemplateCollectionNode> templates;
    refptr<BaseNode> scene;
    test::ObjectivesLevel level;
    std::vector<std::string> finishJournal;
    LevelFinishLog levelLog;
    refptr<FinishRecorder> finishRecorder;
    refptr<GTutorialController> controller;
};

// Two hints that any click ends, for tests about passing from one hint to the next and about the
// end.
const char* const kTwoClicks = R"(<Tutorial>
  <Hint><Text Value="first"/><Actions><Action Type="MouseClick"/></Actions></Hint>
  <Hint><Text Value="second"/><Actions><Action Type="MouseClick"/></Actions></Hint>
</Tutorial>)";

// The attributes go into the Hint tag and the children in front of its Actions. The MouseClick
// action keeps the hint in place until the test clicks, so its windows can be examined without
// haste.
std::string oneHint(const std::string& attributes, const std::string& children) {
    return "<Tutorial><Hint " + attributes + ">" + children +
           "<Actions><Action Type=\"MouseClick\"/></Actions></Hint></Tutorial>";
}

} // namespace

// Having texts, quest texts or a character decides which of the windows open, and SmallWindow
// moves the choice to the small pair. A hint with none of these and no flag opens no window at
// all.
TEST_F(TutorialControllerTest, TheHintChoosesItsWindowsByItsTextsAndSize) {
    struct Case {
        const char* name;
        std::string attributes;
        std::string children;
        bool plain, quest, plainSmall, questSmall;
    };
    const Case cases[] = {
        {"texts", "", "<Text Value=\"a\"/>", true, false, false, false},
        {"texts and quest texts", "", "<Text Value=\"a\"/><TextQuest Value=\"b\"/>", true, true, false, false},
        {"quest texts only", "", "<TextQuest Value=\"b\"/>", false, true, false, false},
        {"small texts", "SmallWindow=\"true\"", "<Text Value=\"a\"/>", false, false, true, false},
        {"tamsola without texts", "Tamsola=\"true\"", "", true, false, false, false},
        {"quest without texts", "Quest=\"true\"", "", false, true, false, false},
        {"a right character without texts", "", "<CharacterRight Value=\"Troll\"/>", true, false, false, false},
        {"nothing to show", "", "", false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new controller, and shown asks that one, so windows opened by the case
        // before cannot be mistaken for this one's.
        run(oneHint(c.attributes, c.children));
        EXPECT_EQ(shown(kPlain), c.plain) << c.name;
        EXPECT_EQ(shown(kQuest), c.quest) << c.name;
        EXPECT_EQ(shown(kPlainSmall), c.plainSmall) << c.name;
        EXPECT_EQ(shown(kQuestSmall), c.questSmall) << c.name;
    }
}

// Hero and character exclude each other in the plain window: naming a character on the right hides
// the hero, and the second run checks both sides of the swap.
TEST_F(TutorialControllerTest, ThePlainWindowShowsTheHeroUnlessTheHintNamesACharacter) {
    run(oneHint("", "<Text Value=\"a\"/>"));
    EXPECT_TRUE(window(kPlain)->getHero()->isVisible());
    EXPECT_FALSE(window(kPlain)->getCharacter()->isVisible());
    EXPECT_EQ(window(kPlain)->getText()->getText(), core::stringw(L"a"));

    run(oneHint("", "<Text Value=\"a\"/><CharacterRight Value=\"Troll\"/>"));
    EXPECT_FALSE(window(kPlain)->getHero()->isVisible());
    EXPECT_TRUE(window(kPlain)->getCharacter()->isVisible());
}

TEST_F(TutorialControllerTest, OnlyTheFirstWindowShownForADarkeningHintIsDarkened) {
    run(oneHint("Darkening=\"true\"", "<Text Value=\"a\"/><TextQuest Value=\"b\"/>"));
    // The windows are opened in the order of their name ids, not in the order of the script. The
    // test therefore works out which comes first instead of assuming it.
    const bool plainFirst = kPlain.getId() < kQuest.getId();
    EXPECT_EQ(window(kPlain)->getDarkening()->isVisible(), plainFirst);
    EXPECT_EQ(window(kQuest)->getDarkening()->isVisible(), !plainFirst);

    // Without the attribute neither window is darkened, which shows that the result above comes
    // from the hint and not from the template.
    run(oneHint("", "<Text Value=\"a\"/><TextQuest Value=\"b\"/>"));
    EXPECT_FALSE(window(kPlain)->getDarkening()->isVisible());
    EXPECT_FALSE(window(kQuest)->getDarkening()->isVisible());
}

// The second hint asks for the other size. Its window must replace the large one rather than open
// next to it, and the controller reports which pair is in use.
TEST_F(TutorialControllerTest, ASwitchToTheSmallPairHidesTheLargeOne) {
    GTutorialController& tutorial = run(R"(<Tutorial>
      <Hint><Text Value="large"/><Actions><Action Type="MouseClick"/></Actions></Hint>
      <Hint SmallWindow="true"><Text Value="small"/><Actions><Action Type="MouseClick"/></Actions></Hint>
    </Tutorial>)");
    EXPECT_TRUE(shown(kPlain));
    EXPECT_FALSE(tutorial.areSmallWindowsShown());
    click(control("Anything"));
    tutorial.tick(10);
    EXPECT_FALSE(shown(kPlain));
    EXPECT_TRUE(shown(kPlainSmall));
    EXPECT_TRUE(tutorial.areSmallWindowsShown());
}

// Within 3 degrees of a quarter turn the arrow snaps to the state drawn for that direction and is
// not rotated: 87 and 93 both give ArrowUp, 40 below the target at y 240. At 94 it falls back to
// ArrowLeft, turned by its angle and shifted along x to 140. The angle is not wrapped, so 360
// counts as a rotated ArrowLeft, unlike 0.
TEST_F(TutorialControllerTest, ArrowsArePlacedAndTurnedByTheirAngle) {
    struct Case {
        f32 rotation;
        const char* state;
        f32 x, y;
        bool rotated;
    };
    // A target at (100, 200), 40 away.
    const Case cases[] = {
        {0.f, "ArrowLeft", 140.f, 200.f, false},
        {3.f, "ArrowLeft", 140.f, 200.f, false},
        {45.f, "ArrowLeft", 140.f, 200.f, true},
        {87.f, "ArrowUp", 100.f, 240.f, false},
        {90.f, "ArrowUp", 100.f, 240.f, false},
        {93.f, "ArrowUp", 100.f, 240.f, false},
        {94.f, "ArrowLeft", 140.f, 200.f, true},
        {180.f, "ArrowRight", 60.f, 200.f, false},
        {270.f, "ArrowDown", 100.f, 160.f, false},
        {360.f, "ArrowLeft", 140.f, 200.f, true},
    };
    for (const Case& c : cases) {
        const STutorialArrowPlacement placed =
            GTutorialController::placeArrow(c.rotation, 40.f, core::vector3df(100.f, 200.f, 5.f));
        EXPECT_EQ(placed.State, SNameId(c.state)) << c.rotation;
        // The depth of 5 must come through unchanged; the shift touches x or y only.
        EXPECT_EQ(placed.Position, core::vector3df(c.x, c.y, 5.f)) << c.rotation;
        EXPECT_EQ(placed.Rotated, c.rotated) << c.rotation;
    }
}

// The first arrow snaps to 90 degrees, so its shift goes down: 200 + 40 = 240. The second, at 45,
// is shifted along x, 10 + 10 = 20, and turned about z. A position with two numbers gets a depth
// of 0.
TEST_F(TutorialControllerTest, EachArrowOfTheHintIsACloneOnTheArrowLayer) {
    GTutorialController& tutorial = run(oneHint("",
                                                "<Text Value=\"a\"/><Arrows>"
                                                "<Arrow Position=\"100 200 3\" Rotation=\"90\" Shift=\"40\"/>"
                                                "<Arrow Position=\"10 20\" Rotation=\"45\" Shift=\"10\"/>"
                                                "</Arrows>"));
    const core::array<BaseNode*>& arrows = tutorial.getArrowLayer()->getChildren();
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0]->getPosition(), core::vector3df(100.f, 240.f, 3.f));
    EXPECT_TRUE(arrows[0]->isVisible());
    EXPECT_EQ(arrows[1]->getPosition(), core::vector3df(20.f, 20.f, 0.f));
    EXPECT_EQ(arrows[1]->getRotation(), core::vector3df(0.f, 0.f, 45.f));
    EXPECT_EQ(tutorial.getArrowLayer()->getPosition().z, GTutorialController::kArrowLayerDepth);
}

// The division drops the remainder: 59 characters give 4 whole seconds, 60 give 5, and 119 still
// give only 9. Short texts, such as 47 characters with 3 whole seconds, are raised to the minimum
// of 4.
TEST_F(TutorialControllerTest, TheReadingTimeIsASecondPerTwelveCharactersAndAtLeastFour) {
    struct Case {
        u32 length;
        s32 ms;
    };
    const Case cases[] = {{0, 4000}, {47, 4000}, {59, 4000}, {60, 5000}, {100, 8000}, {119, 9000}};
    for (const Case& c : cases)
        EXPECT_EQ(GTutorialController::textReadingTimeMs(c.length), c.ms) << c.length;
}

// The same fixture with voices on and hints that end once they have been read, set through the
// prepare hook before the first hint starts.
class ReadingTutorialTest : public TutorialControllerTest {
protected:
    void prepare(GTutorialController& tutorial) override {
        tutorial.setVoiceEnabled(true);
        tutorial.setEndWhenRead(true);
    }
};

TEST_F(ReadingTutorialTest, AHintWithoutAVoiceEndsWhenItsReadingTimeHasPassed) {
    // Sixty characters make a reading time of exactly 5000 ms. The text is given to the hint by
    // its dictionary key, and no cue is registered under that key, so no voice starts.
    getDictionary()->set("TutorialTestReading", core::stringw(std::wstring(60, L'x').c_str()));
    GTutorialController& tutorial = run(oneHint("", "<Text Value=\"%TutorialTestReading%\"/>"));
    // The voice is tried after the start delay; without one, five seconds
    // of reading follow, counted from that same tick.
    tutorial.tick(200);
    EXPECT_EQ(tutorial.getVoice(), nullptr);
    // 4799 ms after the voice was tried the hint must still stand; one more millisecond completes
    // the 5000.
    tutorial.tick(4799);
    EXPECT_EQ(tutorial.getCurrentHint(), 0u);
    // The tick that passes the last hint still returns true. The current hint is then 1, one past
    // the only hint of the script.
    EXPECT_TRUE(tutorial.tick(1));
    EXPECT_EQ(tutorial.getCurrentHint(), 1u);
}

// The text is read after 4 seconds and the loop runs for 10, but the Timed action wants 20. An
// action that waits for time outweighs the end by reading, so the hint stays although its text
// counts as read.
TEST_F(ReadingTutorialTest, AHintWaitingForTimeDoesNotEndWhenRead) {
    GTutorialController& tutorial =
        run("<Tutorial><Hint><Text Value=\"a\"/><Actions><Action Type=\"Timed\" Time=\"20000\"/></Actions></Hint>"
            "</Tutorial>");
    for (int i = 0; i < 100; ++i)
        tutorial.tick(100);
    EXPECT_TRUE(tutorial.isTextRead());
    EXPECT_EQ(tutorial.getCurrentHint(), 0u);
}

TEST_F(ReadingTutorialTest, TheVoiceEndingMakesTheTextReadAndOnlyItsOwnEndIsTaken) {
    // The cue has the name of the dictionary key in the hint's text, which is how the controller
    // finds the voice for that text.
    CSoundCue* voiceCue = test::registerJournalledCue("TutorialTestVoice", true);
    ASSERT_NE(voiceCue, nullptr);
    GTutorialController& tutorial = run(oneHint("", "<Text Value=\"%TutorialTestVoice%\"/>"));
    tutorial.tick(200);
    ASSERT_NE(tutorial.getVoice(), nullptr);
    EXPECT_EQ(test::plays("TutorialTestVoice"), 1u);

    // Another cue's end passes on to the receivers after the tutorial.
    refptr<CSoundCue> other(new CSoundCue(SNameId("SomethingElse").getId()));
    refptr<CEventSoundCueFinished> otherEnd(new CEventSoundCueFinished(other.get()));
    EXPECT_FALSE(tutorial.onEvent(otherEnd.get()));

    // Only the end of the very cue the tutorial plays is taken, and it is not passed on.
    refptr<CEventSoundCueFinished> ownEnd(new CEventSoundCueFinished(tutorial.getVoice()));
    EXPECT_TRUE(tutorial.onEvent(ownEnd.get()));
    // After the voice ends there is a pause of half a second before the text counts as read:
    // nothing at 499 ms, and at 500 the hint passes.
    tutorial.tick(499);
    EXPECT_FALSE(tutorial.isTextRead());
    tutorial.tick(1);
    EXPECT_EQ(tutorial.getCurrentHint(), 1u);
}

TEST_F(TutorialControllerTest, UntilItStartsItsFirstHintHoldsNoInputBack) {
    // As the gameplay scene lists its level tutorial before the level's
    // first click, which must start the level.
    controller = refptr<GTutorialController>(
        new GTutorialController(scene.get(), templates.get(), nullptr, level.Level.get(), nullptr));
    refptr<IXMLReader> reader = test::xmlReader(
        "<Tutorial><Hint><Text Value=\"a\"/><Actions><Action Type=\"ControlPress\" Controls=\"Target\"/>"
        "</Actions></Hint></Tutorial>");
    controller->loadScript(*reader, level.Level.get());
    // The same kind of click is sent before and after the start. The first gets through although
    // the loaded hint waits for another control; the second is held back.
    EXPECT_FALSE(click(control("Other")));
    controller->start(0);
    EXPECT_TRUE(click(control("Other")));
}

// The reminder is not played with the click but by the tick that completes the delay: none at 69
// ms, one at 70.
TEST_F(TutorialControllerTest, AMissedClickIsFollowedByTheReminder70MsLater) {
    GTutorialController& tutorial =
        run("<Tutorial><Hint><Text Value=\"a\"/><Actions><Action Type=\"ControlPress\" Controls=\"Target\"/></Actions>"
            "</Hint></Tutorial>");
    EXPECT_TRUE(click(control("Other")));
    tutorial.tick(69);
    EXPECT_EQ(test::plays("ButtonMissed"), 0u);
    tutorial.tick(1);
    EXPECT_EQ(test::plays("ButtonMissed"), 1u);

    // The click that ends the hint brings no reminder.
    test::cueJournal().clear();
    EXPECT_FALSE(click(control("Target")));
    tutorial.tick(70);
    EXPECT_EQ(tutorial.getCurrentHint(), 1u);
    // The first tick passes the hint; this one gives a reminder still pending from the click
    // enough time to show itself.
    tutorial.tick(70);
    EXPECT_EQ(test::plays("ButtonMissed"), 0u);
}

// These two buttons are let through by name, although the hint waits for Target only. They neither
// complete the hint nor count as missed, so even 100 ms later no reminder has been played.
TEST_F(TutorialControllerTest, MenuAndHelpClicksAndPointerMovesAreNeverHeldBack) {
    GTutorialController& tutorial =
        run("<Tutorial><Hint><Text Value=\"a\"/><Actions><Action Type=\"ControlPress\" Controls=\"Target\"/></Actions>"
            "</Hint></Tutorial>");
    EXPECT_FALSE(click(control("MenuButton")));
    EXPECT_FALSE(click(control("HelpButton")));
    refptr<CEventMouseInputMove> move(new CEventMouseInputMove(10, 10));
    EXPECT_FALSE(tutorial.onEvent(move.get()));
    tutorial.tick(100);
    EXPECT_EQ(test::plays("ButtonMissed"), 0u);
    EXPECT_EQ(tutorial.getCurrentHint(), 0u);
}

// With LockSkip the button is hidden, and a click on it is treated like any other wrong click: the
// hint stays and one reminder follows. The second hint is there so that a successful skip leaves
// the tutorial running at hint 1.
TEST_F(TutorialControllerTest, TheSkipButtonEndsTheHintUnlessSkippingIsLocked) {
    struct Case {
        const char* name;
        const char* lock;
        bool ends;
        size_t reminders;
    };
    const Case cases[] = {
        {"free", "", true, 0},
        {"locked", "<LockSkip/>", false, 1},
    };
    for (const Case& c : cases) {
        // The journal is shared by the cases, so reminders of the case before have to be cleared
        // first.
        test::cueJournal().clear();
        GTutorialController& tutorial =
            run(std::string("<Tutorial>") + c.lock +
                "<Hint><Text Value=\"a\"/><Actions><Action Type=\"ControlPress\" Controls=\"Target\"/></Actions>"
                "</Hint><Hint><Text Value=\"b\"/></Hint></Tutorial>");
        EXPECT_EQ(window(kPlain)->findChildByName(SNameId("SkipButton"), 1)->isVisible(), c.ends) << c.name;
        click(control("SkipButton"));
        tutorial.tick(70);
        EXPECT_EQ(tutorial.getCurrentHint(), c.ends ? 1u : 0u) << c.name;
        // More time passes before the count, so a skip that wrongly set off a reminder, or a
        // locked click that set off two, would be seen.
        tutorial.tick(70);
        EXPECT_EQ(test::plays("ButtonMissed"), c.reminders) << c.name;
    }
}

TEST_F(TutorialControllerTest, TheLastHintPassingTellsTheLevelBubblingThenChildrenFirst) {
    GTutorialController& tutorial = run(kTwoClicks);
    click(control("Anything"));
    tutorial.tick(10);
    EXPECT_TRUE(finishJournal.empty());
    click(control("Anything"));
    EXPECT_TRUE(tutorial.tick(10));
    // The end is sent twice. The first time it goes to the level alone; the second time it runs
    // through the children before the level, which gives child and then level.
    const std::vector<std::string> expected{"level", "child", "level"};
    EXPECT_EQ(finishJournal, expected);
    // The windows outlast the tick that reports the end. The next tick returns false and takes
    // them down, so callers must go on ticking until they get false.
    EXPECT_TRUE(shown(kPlain));

    EXPECT_FALSE(tutorial.tick(10));
    EXPECT_EQ(tutorial.getWindow(kPlain), nullptr);
    EXPECT_EQ(tutorial.getArrowLayer(), nullptr);
    for (BaseNode* child : scene->getChildren())
        EXPECT_EQ(nodeCast<GDialogNode>(child), nullptr);
    // The hole is not removed with the windows; it stays on the scene while the controller is
    // held.
    EXPECT_EQ(controller->getHole()->getParent(), scene.get());
}

// The objective is marked as completed before the run, because the start already looks for a hint
// that is still needed. With none left the end is sent from start itself, and the first tick
// returns false.
TEST_F(TutorialControllerTest, AScriptWhoseHintsAreAllDoneFinishesAtTheStart) {
    level.Level->addCompletedObjective(SNameId("Built"));
    GTutorialController& tutorial = run(oneHint("ObjectiveName=\"Built\"", "<Text Value=\"a\"/>"));
    EXPECT_EQ(finishes(), 2u);
    EXPECT_FALSE(shown(kPlain));
    EXPECT_FALSE(tutorial.tick(10));
}

// Each of the two ticks passes one hint. With no level to tell, the false from the third tick is
// the only sign that the tutorial is over.
TEST_F(TutorialControllerTest, WithoutALevelNoEndIsSentAndOnlyTheTickTells) {
    GTutorialController& tutorial = run(kTwoClicks, false);
    tutorial.skipAllHints();
    tutorial.tick(10);
    tutorial.tick(10);
    EXPECT_TRUE(finishJournal.empty());
    EXPECT_FALSE(tutorial.tick(10));
}

// One tick ends the first hint and jumps over the tip, so the current hint goes from 0 straight to
// 2. The last hint is still shown and needs a tick of its own before the end is sent.
TEST_F(TutorialControllerTest, AfterSkippingAllEveryHintEndsAndTipsAreNotShown) {
    GTutorialController& tutorial = run(R"(<Tutorial>
      <Hint><Text Value="first"/><Actions><Action Type="MouseClick"/></Actions></Hint>
      <Hint Tip="true"><Text Value="tip"/></Hint>
      <Hint><Text Value="last"/><Actions><Action Type="MouseClick"/></Actions></Hint>
    </Tutorial>)");
    tutorial.skipAllHints();
    tutorial.tick(10);
    EXPECT_EQ(tutorial.getCurrentHint(), 2u);
    EXPECT_EQ(window(kPlain)->getText()->getText(), core::stringw(L"last"));
    tutorial.tick(10);
    EXPECT_EQ(finishes(), 2u);
}

// A stopped tutorial was broken off, not finished, so the journal stays empty although the tick
// returns false as it does after a normal end.
TEST_F(TutorialControllerTest, StoppingEndsTheTutorialAtTheNextTickWithoutTellingTheLevel) {
    GTutorialController& tutorial = run(kTwoClicks);
    tutorial.stop();
    EXPECT_FALSE(tutorial.tick(10));
    EXPECT_TRUE(finishJournal.empty());
}

TEST_F(TutorialControllerTest, AHoleGoesOverItsMarkerOrItsPositionAndOtherwiseCloses) {
    BaseNode* marker = test::addNamed(scene.get(), "Marker");
    marker->setPosition(core::vector3df(300.f, 200.f, 0.f));
    // Brings the marker's absolute place up to date after the move, before a hole is put over it.
    marker->updateAbsoluteTransform();
    struct Case {
        const char* name;
        std::string hole;
        bool overlay;
        core::vector2df topLeft;
    };
    // The hole is centred on its point, so the corner lies half its size up and to the left: 300 -
    // 50 = 250 and 200 - 50 = 150 for the marker, 350 and 250 for the position.
    const Case cases[] = {
        {"marker", "<Hole MarkerNodeName=\"Marker\" Size=\"100 100\"/>", true, {250.f, 150.f}},
        {"position", "<Hole Position=\"400 300\" Size=\"100 100\"/>", true, {350.f, 250.f}},
        {"none", "", false, {0.f, 0.f}},
    };
    for (const Case& c : cases) {
        controller = refptr<GTutorialController>(
            new GTutorialController(scene.get(), templates.get(), nullptr, level.Level.get(), nullptr));
        refptr<IXMLReader> reader = test::xmlReader(oneHint("", "<Text Value=\"a\"/>" + c.hole));
        controller->loadScript(*reader, level.Level.get());
        core::map<SNameId, BaseNode*> markers;
        markers[SNameId("Marker")] = marker;
        // The markers have to be known before the start, since the first hint already looks for
        // its own. The run helper leaves no room for that, so the controller is set up by hand.
        controller->setNodeMap(markers);
        controller->start(0);
        EXPECT_EQ(controller->isOverlayShown(), c.overlay) << c.name;
        GNineGridHoleNode* hole = controller->getHole();
        ASSERT_NE(hole, nullptr);
        EXPECT_EQ(hole->isVisible(), c.overlay) << c.name;
        if (c.overlay) {
            // Gives the spotlight a full second to bring the hole to its place, so that the corner
            // compared is the final one.
            controller->getSpotlight()->tick(1000);
            EXPECT_EQ(hole->getHoleTopLeft(), c.topLeft) << c.name;
        }
    }
}

// No controls are added in this test, so everything on the scene belongs to the tutorial. Once the
// controller is stopped and released, not one child may be left, the hole included.
TEST_F(TutorialControllerTest, ReleasingTheControllerTakesItsWindowsOffTheScene) {
    run(kTwoClicks);
    const u32 withTutorial = scene->getChildren().size();
    EXPECT_GE(withTutorial, 6u);
    controller->stop();
    controller = nullptr;
    EXPECT_EQ(scene->getChildren().size(), 0u);
}

// The opening cue is tied to a window becoming visible, not to a new hint. The second hint only
// changes the text of the open window and plays nothing; the third opens the small window, which
// was hidden, and the same cue plays again.
TEST_F(TutorialControllerTest, OnlyAWindowThatWasHiddenPlaysItsOpening) {
    test::registerJournalledCue("TutorialWindow");
    GTutorialController& tutorial = run(R"(<Tutorial>
      <Hint><Text Value="one"/><Actions><Action Type="MouseClick"/></Actions></Hint>
      <Hint><Text Value="two"/><Actions><Action Type="MouseClick"/></Actions></Hint>
      <Hint SmallWindow="true"><Text Value="three"/><Actions><Action Type="MouseClick"/></Actions></Hint>
    </Tutorial>)");
    EXPECT_EQ(test::plays("TutorialWindow"), 1u);
    click(control("Anything"));
    tutorial.tick(10);
    EXPECT_EQ(window(kPlain)->getText()->getText(), core::stringw(L"two"));
    EXPECT_EQ(test::plays("TutorialWindow"), 1u) << "the window stayed open";
    click(control("Anything"));
    tutorial.tick(10);
    EXPECT_EQ(test::plays("TutorialWindow"), 2u) << "the small window opened";
}

// A hint made by loadTextHint uses the small plain window without being asked to, and opens it
// whether or not there is text. A script hint with nothing to show would have opened no window.
TEST_F(TutorialControllerTest, AOneLineTipShowsTheSmallPlainWindowEvenWithoutText) {
    controller = refptr<GTutorialController>(
        new GTutorialController(scene.get(), templates.get(), nullptr, level.Level.get(), nullptr));
    controller->loadTextHint(core::stringw(), level.Level.get());
    controller->start(0);
    EXPECT_TRUE(shown(kPlainSmall));
    EXPECT_FALSE(shown(kPlain));
    EXPECT_EQ(window(kPlainSmall)->getText()->getText(), core::stringw());
}
