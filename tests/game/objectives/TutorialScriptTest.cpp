/*
 * Feeds small tutorial texts through the XML reader and compares the hints, actions and flags that
 * come out, then drives those hints as the game would. Most tests go through scriptFrom or
 * hintFrom; the rest fill a script in code or add a level, a node map or an event target. The
 * later tests cover behaviour rather than parsing: when isDone holds with and without a level, and
 * which request events actions send to the target of their hint. Each test builds its own objects,
 * so their order does not matter.
 */
#include "game/objectives/GTutorialAction.h"
#include "game/objectives/GTutorialScript.h"
#include "game/objectives/GTutorialWaitActions.h"

#include "core/refptr.h"
#include "game/app/ConfigTestSupport.h"
#include "game/app/events/GEventBuildingRequest.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "scene/BaseNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

// Hands back a script whatever the text holds and makes no check that the reading worked. The
// tests for empty, foreign and cut files depend on that.
core::refptr<GTutorialScript> scriptFrom(const std::string& text) {
    core::refptr<GTutorialScript> script(new GTutorialScript());
    script->readXml(*test::xmlReader(text));
    return script;
}

// The one hint of a tutorial made of that Hint element.
core::refptr<GTutorialHint> hintFrom(const std::string& hint) {
    // The hint is wrapped in its own Tutorial root here, so callers pass just the Hint element.
    // Extra or missing hints in the text are reported with the text itself.
    core::refptr<GTutorialScript> script = scriptFrom("<Tutorial>" + hint + "</Tutorial>");
    if (script->getHints().size() != 1) {
        // A fatal ASSERT needs a function returning void, so this records the failure and returns
        // null. Callers dereference the result directly, which means the text passed in has to
        // yield exactly one hint.
        ADD_FAILURE() << "expected one hint in " << hint;
        return core::refptr<GTutorialHint>();
    }
    core::refptr<GTutorialHint> read;
    // The script is local and goes away on return, so the result needs its own hold on the hint to
    // outlive it.
    read.share(script->getHints()[0]);
    return read;
}

TEST(TutorialScriptTest, aBareHintTakesTheFileDefaults) {
    core::refptr<GTutorialHint> hint = hintFrom("<Hint></Hint>");
    EXPECT_FALSE(hint->Tip);
    EXPECT_FALSE(hint->MessageBox);
    EXPECT_FALSE(hint->Tamsola); // true only in a hint made in code
    EXPECT_FALSE(hint->Quest);
    EXPECT_FALSE(hint->Darkening);
    EXPECT_FALSE(hint->SmallWindow);
    EXPECT_FALSE(hint->ObjectiveComplete);
    EXPECT_FALSE(hint->HidePressMsg);
    EXPECT_FALSE(hint->ShowMapButton);
    EXPECT_FALSE(hint->HoleBorder);
    EXPECT_TRUE(hint->ObjectiveName.isEmpty());
    EXPECT_TRUE(hint->HoleMarker.isEmpty());
    // An empty name carries the id with all bits set, not zero, so zero cannot stand for "no name"
    // where ids are compared.
    EXPECT_EQ(hint->ObjectiveName.getId(), 0xFFFFFFFFu);
    EXPECT_EQ(hint->TextBgType, 0);
    EXPECT_TRUE(hint->Texts.empty());
    EXPECT_TRUE(hint->QuestTexts.empty());
    EXPECT_TRUE(hint->Arrows.empty());
    EXPECT_TRUE(hint->Actions.empty());
    EXPECT_EQ(hint->HolePosition, core::vector2df(0.f, 0.f));
    EXPECT_EQ(hint->HoleSize, core::vector2df(0.f, 0.f));
    // Neither an objective nor an action can end it.
    EXPECT_FALSE(hint->isDone(nullptr));
}

TEST(TutorialScriptTest, booleansAreTrueOnlyForTheExactKeyword) {
    // The comparison is exact: another case, a digit, an empty value or one trailing space all
    // read as false. Tip and Darkening get the same value so that both are held to the same rule.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"True", false}, {"1", false}, {"", false}, {"true ", false}};
    for (const auto& c : cases) {
        core::refptr<GTutorialHint> hint =
            hintFrom(std::string("<Hint Tip='") + c.first + "' Darkening='" + c.first + "'></Hint>");
        EXPECT_EQ(hint->Tip, c.second) << c.first;
        EXPECT_EQ(hint->Darkening, c.second) << c.first;
    }
}

// Sets nearly all fields at once, so a value that lands in the wrong field shows up. The Unknown
// child has no field and must leave the others as they are.
TEST(TutorialScriptTest, hintAttributesAndChildrenAreRead) {
    core::refptr<GTutorialHint> hint =
        hintFrom("<Hint Tamsola='true' Quest='true' SmallWindow='true' MessageBox='true' ObjectiveName='Build'"
                 " ObjectiveComplete='true' HidePressMsg='true'>"
                 "<Text Value='one'/><Text/><TextQuest Value='q'/><TextBgType Value='2'/>"
                 "<ImageFilename Value='pic.png'/><TamsolaState Value='Talk'/>"
                 "<TamsolaAlign Value='Left'/><TamsolaAlign Value='Right'/><WindowAlign Value='Top'/>"
                 "<CharacterLeft Value='Mayor'/><CharacterRight Value='Smith'/><ShowMapButton/>"
                 "<Hole MarkerNodeName='Mill' Position='x10 y20' Size='110,110' GuidelineText='Here'"
                 " GuidelinePosition='5' IsBorder='true'/><Unknown Value='x'/>"
                 "</Hint>");
    EXPECT_TRUE(hint->Tamsola);
    EXPECT_TRUE(hint->Quest);
    EXPECT_TRUE(hint->SmallWindow);
    EXPECT_TRUE(hint->MessageBox);
    EXPECT_TRUE(hint->ObjectiveComplete);
    EXPECT_TRUE(hint->HidePressMsg);
    EXPECT_EQ(hint->ObjectiveName, SNameId("Build"));
    // An absent Value still adds a text.
    ASSERT_EQ(hint->Texts.size(), 2u);
    EXPECT_EQ(hint->Texts[0], L"one");
    EXPECT_TRUE(hint->Texts[1].empty());
    ASSERT_EQ(hint->QuestTexts.size(), 1u);
    EXPECT_EQ(hint->TextBgType, 2);
    EXPECT_EQ(hint->ImageFilename, "pic.png");
    EXPECT_EQ(hint->TamsolaState, L"Talk");
    EXPECT_EQ(hint->TamsolaAlign, L"Right"); // the later value wins
    EXPECT_EQ(hint->WindowAlign, L"Top");
    EXPECT_EQ(hint->CharacterLeft, L"Mayor");
    EXPECT_EQ(hint->CharacterRight, L"Smith");
    // The element has no Value at all; its presence is what sets the flag.
    EXPECT_TRUE(hint->ShowMapButton);
    EXPECT_EQ(hint->HoleMarker, SNameId("Mill"));
    // The position was written as "x10 y20": letters and blanks merely separate the numbers.
    EXPECT_EQ(hint->HolePosition, core::vector2df(10.f, 20.f));
    EXPECT_EQ(hint->HoleSize, core::vector2df(110.f, 110.f));
    EXPECT_EQ(hint->GuidelineText, L"Here");
    // A single number fills x and leaves y at its default, so '5' becomes (5, 0).
    EXPECT_EQ(hint->GuidelinePosition, core::vector2df(5.f, 0.f));
    EXPECT_TRUE(hint->HoleBorder);
}

// Pins down where a number starts and stops. A minus counts only directly before a digit, so "-x7"
// gives 7 while "1-2" gives 1 and -2. An exponent needs digits, so "3e" stays 3 but "2.25e1" is
// 22.5. A leading dot does not start a number, so ".5" gives 5.
TEST(TutorialScriptTest, numberTextsSkipEverythingButNumbers) {
    // found is the returned count; first to third are the array afterwards, where slots without a
    // number keep the 0 they had before the call.
    struct SCase {
        const wchar_t* text;
        u32 found;
        f32 first;
        f32 second;
        f32 third;
    } cases[] = {
        {L"100,200", 2, 100.f, 200.f, 0.f},
        {L"100 200", 2, 100.f, 200.f, 0.f},
        {L"x100 y200", 2, 100.f, 200.f, 0.f},
        {L"5", 1, 5.f, 0.f, 0.f},
        {L"1 2 3 4", 3, 1.f, 2.f, 3.f},
        {L"-1.5;2.25e1", 2, -1.5f, 22.5f, 0.f},
        {L"-x7", 1, 7.f, 0.f, 0.f},
        {L"3e", 1, 3.f, 0.f, 0.f},
        {L"1-2", 2, 1.f, -2.f, 0.f},
        {L".5", 1, 5.f, 0.f, 0.f},
        {L"", 0, 0.f, 0.f, 0.f},
        {L"none", 0, 0.f, 0.f, 0.f},
    };
    for (const SCase& c : cases) {
        // Cleared for each case, since the scan leaves unfilled slots alone and older values would
        // otherwise show through. The limit of 3 passed below makes "1 2 3 4" return 3 and drop
        // the 4.
        f32 values[3] = {0.f, 0.f, 0.f};
        EXPECT_EQ(scanTutorialNumbers(c.text, values, 3), c.found) << core::stringc(c.text).c_str();
        EXPECT_FLOAT_EQ(values[0], c.first) << core::stringc(c.text).c_str();
        EXPECT_FLOAT_EQ(values[1], c.second) << core::stringc(c.text).c_str();
        EXPECT_FLOAT_EQ(values[2], c.third) << core::stringc(c.text).c_str();
    }
}

// The same text '1 2 3' goes to both elements: the hole keeps (1, 2) and drops the third number,
// the arrow uses all of them.
TEST(TutorialScriptTest, holesTakeTwoNumbersAndArrowsThree) {
    core::refptr<GTutorialHint> hint =
        hintFrom("<Hint><Hole Position='1 2 3'/><Arrows><Arrow Position='1 2 3' MarkerNodeName='Well'"
                 " Rotation='-90' Shift='40'/><Other/><Arrow/></Arrows></Hint>");
    EXPECT_EQ(hint->HolePosition, core::vector2df(1.f, 2.f));
    // The Other element inside Arrows makes no arrow, while the bare Arrow does and keeps its
    // defaults, hence two.
    ASSERT_EQ(hint->Arrows.size(), 2u);
    const STutorialArrow& arrow = hint->Arrows[0];
    EXPECT_EQ(arrow.Marker, SNameId("Well"));
    EXPECT_EQ(arrow.Position, core::vector3df(1.f, 2.f, 3.f));
    // The single rotation number turns the arrow about z and is normalised on reading: -90 + 360 =
    // 270.
    EXPECT_EQ(arrow.Rotation, core::vector3df(0.f, 0.f, 270.f));
    EXPECT_FLOAT_EQ(arrow.Shift, 40.f);
    EXPECT_TRUE(hint->Arrows[1].Marker.isEmpty());
    EXPECT_EQ(hint->Arrows[1].Position, core::vector3df());
    EXPECT_FLOAT_EQ(hint->Arrows[1].Rotation.z, 0.f);
}

TEST(TutorialScriptTest, arrowRotationsAreBroughtIntoOneTurn) {
    // Both ends of the range stay possible: 360 and 720 give 360, while 0 and -360 give 0. 450
    // loses one turn and becomes 90. At 1e30 neighbouring floats lie much further apart than 360,
    // so taking off single turns would change nothing and a loop doing so would not end; such a
    // value gives 0.
    const std::pair<f32, f32> cases[] = {
        {-90.f, 270.f}, {720.f, 360.f}, {360.f, 360.f}, {0.f, 0.f}, {-360.f, 0.f}, {450.f, 90.f}, {1e30f, 0.f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(normalizeArrowRotation(c.first), c.second) << c.first;
}

// Of the six children two survive, in file order. A kind that is unknown, absent or written in
// another case makes no action, and an element not called Action is passed over even with a valid
// Type.
TEST(TutorialScriptTest, actionsOfEveryKindAreMadeAndUnknownOnesDropped) {
    core::refptr<GTutorialHint> hint =
        hintFrom("<Hint><Actions><Action Type='Timed' Time='50'/><Action Type='NoSuchKind'/><Action/>"
                 "<Action Type='timed'/><Other Type='Timed'/><Action Type='MouseClick'/></Actions></Hint>");
    ASSERT_EQ(hint->Actions.size(), 2u);
    EXPECT_EQ(hint->Actions[0]->getTypeId(), 1);
    EXPECT_EQ(hint->Actions[1]->getTypeId(), 2);

    // Both building kinds report type id 0, so the id alone cannot tell them apart.
    const std::pair<const wchar_t*, s32> kinds[] = {
        {L"Timed", 1},
        {L"MouseClick", 2},
        {L"GeneratePauseRequest", 14},
        {L"GenerateTimeStopRequest", 15},
        {L"LevelModifierRequest", 16},
        {L"GenerateBrokenBuildingRequest", 0},
        {L"GenerateFireBuildingRequest", 0},
    };
    for (const auto& kind : kinds) {
        core::refptr<GTutorialAction> action(createTutorialAction(kind.first));
        // Stops the test on a null action, which the call below would dereference.
        ASSERT_TRUE(action) << core::stringc(kind.first).c_str();
        EXPECT_EQ(action->getTypeId(), kind.second) << core::stringc(kind.first).c_str();
    }
}

// LockSkip works as a direct child of Tutorial. Inside a hint it is ignored, and the hint around
// it still counts.
TEST(TutorialScriptTest, lockSkipCountsOnlyAtTheTopLevel) {
    EXPECT_TRUE(scriptFrom("<Tutorial><LockSkip/><Hint/></Tutorial>")->isSkipLocked());
    core::refptr<GTutorialScript> inside = scriptFrom("<Tutorial><Hint><LockSkip/></Hint></Tutorial>");
    EXPECT_FALSE(inside->isSkipLocked());
    EXPECT_EQ(inside->getHints().size(), 1u);

    // Reading again replaces the hints and clears the lock.
    core::refptr<GTutorialScript> script = scriptFrom("<Tutorial><LockSkip/><Hint/><Hint/></Tutorial>");
    // This text also starts with an XML declaration, which has to be passed over before the root.
    script->readXml(*test::xmlReader("<?xml version='1.0'?><Tutorial><Hint/></Tutorial>"));
    EXPECT_FALSE(script->isSkipLocked());
    EXPECT_EQ(script->getHints().size(), 1u);
}

TEST(TutorialScriptTest, filesWithoutHintsGiveNoHints) {
    // Covers an empty root in both spellings, a Hint under a foreign root, no text at all and a
    // root tag cut off before its end.
    for (const char* text : {"<Tutorial></Tutorial>", "<Tutorial/>", "<Other><Hint/></Other>", "", "<Tutorial"}) {
        core::refptr<GTutorialScript> script = scriptFrom(text);
        EXPECT_TRUE(script->getHints().empty()) << text;
        EXPECT_FALSE(script->isSkipLocked()) << text;
    }
    // A file cut inside a hint keeps what was read.
    core::refptr<GTutorialScript> cut = scriptFrom("<Tutorial><Hint Tip='true'><Text Value='a'/><Actions><Action");
    // The closing tag of the hint never comes, yet the hint is in the list with the attributes of
    // its start tag. Code that adds hints only on the end tag would lose it.
    ASSERT_EQ(cut->getHints().size(), 1u);
    EXPECT_TRUE(cut->getHints()[0]->Tip);
}

// Hints made in code start from other values than those read from a file: Tip, SmallWindow and
// Tamsola are true without being asked for. The optional second argument goes to CharacterRight,
// which stays empty when it is left out.
TEST(TutorialScriptTest, textHintsAreTipsInTheSmallWindow) {
    core::refptr<GTutorialScript> script(new GTutorialScript());
    script->addTextHint(L"Build a mill");
    script->addTextHint(L"Again", L"Smith");
    ASSERT_EQ(script->getHints().size(), 2u);
    const GTutorialHint* first = script->getHints()[0];
    EXPECT_TRUE(first->Tip);
    EXPECT_TRUE(first->SmallWindow);
    EXPECT_TRUE(first->Tamsola);
    ASSERT_EQ(first->Texts.size(), 1u);
    EXPECT_EQ(first->Texts[0], L"Build a mill");
    EXPECT_TRUE(first->CharacterRight.empty());
    EXPECT_EQ(script->getHints()[1]->CharacterRight, L"Smith");
}

TEST(TutorialScriptTest, markerPositionsComeFromTheNodeMap) {
    core::refptr<BaseNode> marker(new BaseNode());
    marker->setPosition(core::vector3df(100.f, 200.f, 3.f));
    marker->setPivotPoint(core::vector2df(10.f, 20.f));
    // The node has no scene around it to refresh its transform, so that is done by hand after
    // position and pivot are set. The transform then holds (100 - 10, 200 - 20) = (90, 180), and
    // adding the pivot leads back to (100, 200).
    marker->updateAbsoluteTransform();
    core::refptr<GTutorialScript> script(new GTutorialScript());
    core::map<SNameId, BaseNode*> nodes;
    nodes[SNameId("Mill")] = marker.get();
    script->setNodeMap(nodes);
    // The transform places the pivot at the position; adding the pivot back
    // gives the point the marker stands for.
    EXPECT_EQ(script->getMarkerPosition(SNameId("Mill")), core::vector3df(100.f, 200.f, 3.f));
    // A name missing from the map gives the origin rather than an error, so a caller cannot tell
    // it from a marker standing there.
    EXPECT_EQ(script->getMarkerPosition(SNameId("Well")), core::vector3df());

    // The script keeps one reference on the mapped node and gives it back in releaseNodes. The
    // marker variable still holds the node, so its count can be read afterwards; the script has
    // forgotten the name by then and answers with the origin.
    const s32 held = marker->getReferenceCount();
    script->releaseNodes();
    EXPECT_EQ(marker->getReferenceCount(), held - 1);
    EXPECT_EQ(script->getMarkerPosition(SNameId("Mill")), core::vector3df());
}

// ObjectiveComplete turns the condition round: without it a hint is done once the objective is
// completed, with it the hint is done as long as the objective is not. Completing "Build"
// therefore flips both answers.
TEST(TutorialScriptTest, anObjectiveConditionAppliesOnlyWithALevel) {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    core::refptr<GTutorialHint> before = hintFrom("<Hint ObjectiveName='Build'></Hint>");
    core::refptr<GTutorialHint> after = hintFrom("<Hint ObjectiveName='Build' ObjectiveComplete='true'></Hint>");
    core::refptr<GTutorialHint> timed =
        hintFrom("<Hint ObjectiveName='Build'><Actions><Action Type='Timed' Time='10'/></Actions></Hint>");

    EXPECT_FALSE(before->isDone(level.get()));
    EXPECT_TRUE(after->isDone(level.get())); // passed over until the objective is completed
    EXPECT_FALSE(after->isDone(nullptr));
    level->addCompletedObjective(SNameId("Build"));
    EXPECT_TRUE(before->isDone(level.get()));
    EXPECT_FALSE(after->isDone(level.get()));

    // Without a level only the actions judge.
    EXPECT_FALSE(timed->isDone(nullptr));
    // Reaching the time exactly is enough: 10 elapsed of Time='10' ends the hint.
    timed->update(10);
    EXPECT_TRUE(timed->isDone(nullptr));
}

// Keeps the game events routed to it.
class RequestLog : public IEventHandler {
public:
    // Types gets an entry for each event, Values just for the four request kinds below, so the two
    // lists run in parallel only while no other event arrives. Flags are stored as 1 or 0, a
    // building request as the number of its type and place names together.
    bool onEvent(CEvent* event) override {
        Types.push_back(event->getTypeId());
        if (auto* pause = eventCast<GEventPauseRequest>(event))
            Values.push_back(pause->Pause ? 1.f : 0.f);
        else if (auto* stop = eventCast<GEventTimeStopRequest>(event))
            Values.push_back(stop->Stop ? 1.f : 0.f);
        else if (auto* modifier = eventCast<GEventLevelModifierRequest>(event))
            Values.push_back(modifier->Value);
        else if (auto* request = eventCast<GEventBuildingRequest>(event))
            Values.push_back(static_cast<f32>(request->BuildingTypes.size() + request->PlaceNames.size()));
        return true;
    }
    std::vector<u32> Types;
    std::vector<f32> Values;
};

// Shows and ends the hint of that one action with the target, as the
// controller does.
RequestLog runAction(const std::string& action, bool withTarget) {
    // Declared before the hint and so destroyed after it, since the hint is given this object's
    // address as its target.
    RequestLog log;
    core::refptr<GTutorialHint> hint = hintFrom("<Hint><Actions>" + action + "</Actions></Hint>");
    // The target has to be in place before the first update, as actions may post during it.
    hint->setTarget(withTarget ? &log : nullptr);
    hint->update(16);
    // Finishing is signalled to the actions directly; this is where a request tied to the end of
    // the hint is posted.
    for (GTutorialAction* each : hint->Actions)
        each->onHintFinished();
    return log;
}

// A pause request without a Value posts twice, 1 when the hint is shown and 0 when it ends; with a
// Value it posts that one alone. Without a Value a time stop posts 0 and a level modifier 1.
// 'Mill;;Well' with 'P1' counts 3, because the empty part between the semicolons is dropped.
TEST(TutorialScriptTest, requestActionsPostWhenTheirHintIsShownOrEnds) {
    struct SCase {
        const char* action;
        std::vector<u32> types;
        std::vector<f32> values;
    } cases[] = {
        {"<Action Type='GeneratePauseRequest'/>", {GET_PAUSE_REQUEST, GET_PAUSE_REQUEST}, {1.f, 0.f}},
        {"<Action Type='GeneratePauseRequest' Value='false'/>", {GET_PAUSE_REQUEST}, {0.f}},
        {"<Action Type='GeneratePauseRequest' Value='true'/>", {GET_PAUSE_REQUEST}, {1.f}},
        {"<Action Type='GenerateTimeStopRequest' Value='true'/>", {GET_TIME_STOP_REQUEST}, {1.f}},
        {"<Action Type='GenerateTimeStopRequest'/>", {GET_TIME_STOP_REQUEST}, {0.f}},
        {"<Action Type='LevelModifierRequest' Modifier='Speed'/>", {GET_LEVEL_MODIFIER_REQUEST}, {1.f}},
        {"<Action Type='LevelModifierRequest' Value='2.5'/>", {GET_LEVEL_MODIFIER_REQUEST}, {2.5f}},
        {"<Action Type='GenerateBrokenBuildingRequest' BuildingTypes='Mill;;Well' PlaceNames='P1'/>",
         {GET_BREAK_BUILDING_REQUEST},
         {3.f}},
        {"<Action Type='GenerateFireBuildingRequest'/>", {GET_FIRE_BUILDING_REQUEST}, {0.f}},
    };
    for (const SCase& c : cases) {
        RequestLog log = runAction(c.action, true);
        EXPECT_EQ(log.Types, c.types) << c.action;
        EXPECT_EQ(log.Values, c.values) << c.action;
        // No handler is connected in this run, so its main worth is that update and onHintFinished
        // get through with a null target.
        EXPECT_TRUE(runAction(c.action, false).Types.empty()) << c.action;
    }
}

TEST(TutorialScriptTest, buildingRequestsAreDoneAtOnceTheOthersNever) {
    // Asked straight after creation, with no update and no target, so being done does not depend
    // on the request having been posted.
    for (const char* type : {"GenerateBrokenBuildingRequest", "GenerateFireBuildingRequest"})
        EXPECT_TRUE(core::refptr<GTutorialAction>(createTutorialAction(core::stringw(type)))->isDone()) << type;
    for (const char* type : {"GeneratePauseRequest", "GenerateTimeStopRequest", "LevelModifierRequest"})
        EXPECT_FALSE(core::refptr<GTutorialAction>(createTutorialAction(core::stringw(type)))->isDone()) << type;
}

} // namespace
} // namespace qen
