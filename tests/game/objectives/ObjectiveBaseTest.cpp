/*
 * Checks the objective factory and the behaviour that objectives of different types share, with no
 * stage or group around them. Apart from the check of history action names, the tests build an
 * objective from its type name or from a small XML element, then look at the values read or at the
 * events its level receives. The event tests need the level set before activate, show or
 * completion, because that level's log is where they look. State runs one way, from enabled to
 * activated to completed, and repeated calls along that way stay silent.
 */
#include "game/objectives/GObjectiveBase.h"
#include "game/objectives/GStageFlowObjectives.h"
#include "game/objectives/GTypedObjectives.h"

#include "ObjectivesTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using test::ObjectivesLevel;

// The Type attribute picks the class, and the same element then fills the new object. The result
// is null when the factory knows no such type, so a caller that dereferences it must pass a known
// one. A null level is enough for tests that just read attributes.
core::refptr<GObjectiveBase> objectiveFrom(const std::string& element, GGameLevelScene* level = nullptr) {
    core::refptr<IXMLReader> reader = test::readerOnFirstElement(element);
    core::refptr<GObjectiveBase> objective(createObjective(reader->getAttributeValue(L"Type")));
    if (objective) {
        objective->readXml(*reader);
        objective->setLevel(level);
    }
    return objective;
}

TEST(ObjectiveFactoryTest, makesTheClassOfEachTypeNamedByItsKind) {
    struct SCase {
        const wchar_t* type;
        const char* kind;
    } cases[] = {
        {L"Workers", "GWorkersLevelObjective"},
        {L"CraftItem", "GCraftItemObjective"},
        {L"TypedHistoryActionsCount", "GTypedHistoryActionsCountLevelObjective"},
        {L"TypedHistoryActionsCountWithTutorial", "TypedHistoryActionsCountWithTutorial"},
        {L"UserStageCompleteObjective", "UserStageCompleteObjective"},
        {L"FirstPhantomObjective", "FirstPhantomObjective"},
        {L"MajorCompressedObjectiveName", "MajorCompressedObjectiveName"},
        {L"LeaveDilizhansObjectiveName", "LeaveDilizhansObjectiveName"},
    };
    for (const SCase& c : cases) {
        core::refptr<GObjectiveBase> objective(createObjective(c.type));
        ASSERT_TRUE(objective) << c.kind;
        // No XML has been read here, so the name falls back to the kind. The kind can differ from
        // the Type text: Workers gives GWorkersLevelObjective.
        EXPECT_EQ(objective->getKindId(), SNameId(c.kind));
        EXPECT_EQ(objective->getNameId(), SNameId(c.kind));
        EXPECT_TRUE(objective->isEnabled());
    }
    // The type must match to the letter. Another case, a trailing space, an empty string and the
    // class name itself give null instead of some default objective.
    for (const wchar_t* other : {L"workers", L"Workers ", L"", L"GWorkersLevelObjective"})
        EXPECT_EQ(createObjective(other), nullptr);
}

TEST(ObjectiveFactoryTest, historyActionNamesMapToTheirCodes) {
    // An unknown name gives -1, so a caller must test for it before using the result as a code.
    // Case matters: Build gives 0, build gives -1.
    const std::pair<const char*, s32> cases[] = {
        {"Build", 0}, {"Repair", 1}, {"PutOutFire", 2}, {"TakeOnRoadMaterials", 3}, {"build", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(historyActionFromName(c.first), c.second) << c.first;
}

TEST(ObjectiveBaseTest, commonAttributesAreComparedExactly) {
    core::refptr<GObjectiveBase> plain = objectiveFrom("<Objective Type='Workers'/>");
    EXPECT_EQ(plain->getNameId(), SNameId("GWorkersLevelObjective"));
    EXPECT_FALSE(plain->isHidden());
    EXPECT_TRUE(plain->isEnabled());

    // Each flag leaves its default for one exact spelling: Hidden and CanBeSkipped turn on with
    // true, Enabled turns off with false. So Enabled='0' or 'False' keeps the objective enabled,
    // and Hidden='yes' keeps it visible.
    struct SCase {
        const char* attributes;
        bool hidden;
        bool enabled;
        bool skippable;
    } cases[] = {
        {"Hidden='true' Enabled='false' CanBeSkipped='true'", true, false, true},
        {"Hidden='True' Enabled='False' CanBeSkipped='TRUE'", false, true, false},
        {"Hidden='' Enabled=''", false, true, false},
        {"Hidden='yes' Enabled='0'", false, true, false},
    };
    for (const SCase& c : cases) {
        core::refptr<GObjectiveBase> objective =
            objectiveFrom(std::string("<Objective Type='Workers' ") + c.attributes + "/>");
        EXPECT_EQ(objective->isHidden(), c.hidden) << c.attributes;
        EXPECT_EQ(objective->isEnabled(), c.enabled) << c.attributes;
        EXPECT_EQ(objective->canBeSkipped(), c.skippable) << c.attributes;
    }
}

TEST(ObjectiveBaseTest, readsNamesListsAndTextsHandedOnAtCompletion) {
    // Lists are split at semicolons, blanks around an entry are trimmed and empty entries dropped.
    // The Show text, with its double semicolon and trailing tab, yields just B and C.
    core::refptr<GObjectiveBase> objective =
        objectiveFrom("<Objective Type='CraftItem' Name='Bake' Show=' B ;;C\t' Activate='D;' ObjectsToHide='Rocks' "
                      "AppearGroup='North' CompleteTutorial='T.xml' Hint='hint' CollectedItems='Pie' "
                      "OnRoadsForBuiltState='R1;R2' BuiltToHistory='true' LockHideCraftOnTimer='true'/>");
    // A Name attribute replaces the name but leaves the kind, so the two must not be used for one
    // another.
    EXPECT_EQ(objective->getNameId(), SNameId("Bake"));
    EXPECT_EQ(objective->getKindId(), SNameId("GCraftItemObjective"));
    ASSERT_EQ(objective->getShowList().size(), 2u);
    EXPECT_EQ(objective->getShowList()[0], SNameId("B"));
    EXPECT_EQ(objective->getShowList()[1], SNameId("C"));
    ASSERT_EQ(objective->getActivateList().size(), 1u);
    EXPECT_EQ(objective->getActivateList()[0], SNameId("D"));
    EXPECT_EQ(objective->getObjectsToHide(), L"Rocks");
    EXPECT_EQ(objective->getAppearGroup(), L"North");
    EXPECT_EQ(objective->getCompleteTutorial(), L"T.xml");
    EXPECT_EQ(objective->getHint(), L"hint");
    EXPECT_EQ(objective->getCollectedItems(), L"Pie");
    // Unlike Show and Activate, this text is kept whole, separator included.
    EXPECT_EQ(objective->getOnRoadsForBuiltState(), "R1;R2");
    EXPECT_TRUE(objective->isBuiltToHistory());
    EXPECT_TRUE(objective->isLockHideCraftOnTimer());
}

TEST(ObjectiveBaseTest, activationPostsOnceAndOnlyWhenEnabled) {
    ObjectivesLevel level;
    core::refptr<GObjectiveBase> disabled =
        objectiveFrom("<Objective Type='Workers' Name='Off' Enabled='false'/>", level.Level.get());
    // A disabled objective drops the call, so having called activate is no proof that an objective
    // runs.
    disabled->activate();
    EXPECT_TRUE(level.Log.Events.empty());
    EXPECT_FALSE(disabled->isActivated());

    core::refptr<GObjectiveBase> shown = objectiveFrom("<Objective Type='Workers' Name='On'/>", level.Level.get());
    shown->activate();
    // The second call finds the objective already active and adds nothing. The log holds a single
    // pair, activated before shown.
    shown->activate();
    EXPECT_EQ(level.Log.types(), (std::vector<u32>{GET_OBJECTIVE_ACTIVATED, GET_OBJECTIVE_SHOWN}));
    EXPECT_EQ(level.Log.Events[0].Objective, shown.get());
    EXPECT_EQ(level.Log.Events[0].Name, SNameId("On"));

    level.Log.clear();
    core::refptr<GObjectiveBase> hidden =
        objectiveFrom("<Objective Type='Workers' Name='Quiet' Hidden='true'/>", level.Level.get());
    // Hidden withholds just the shown event; the objective still becomes active. An explicit show
    // posts the event later.
    hidden->activate();
    EXPECT_EQ(level.Log.types(), (std::vector<u32>{GET_OBJECTIVE_ACTIVATED}));
    hidden->show();
    EXPECT_EQ(level.Log.count(GET_OBJECTIVE_SHOWN, "Quiet"), 1u);
}

TEST(ObjectiveBaseTest, completesOnceAndIsNeverActivatedAgain) {
    ObjectivesLevel level;
    core::refptr<GObjectiveBase> objective = objectiveFrom(
        "<Objective Type='Workers' Name='W' ObjectsToHide='Rocks' BuiltToHistory='true'/>", level.Level.get());
    objective->activate();
    objective->setCompleted(true);
    // Repeating the completion posts no second event, so handlers do not act on it twice.
    // Completion also ends the activated state.
    objective->setCompleted(true);
    EXPECT_EQ(level.Log.count(GET_OBJECTIVE_COMPLETED, "W"), 1u);
    EXPECT_FALSE(objective->isActivated());

    // Named in another objective's Activate list after it completed.
    level.Log.clear();
    // Enabling first makes sure that the completed state alone refuses the activation, not a
    // cleared enabled flag.
    objective->setEnabled(true);
    objective->activate();
    EXPECT_TRUE(level.Log.Events.empty());
    EXPECT_FALSE(objective->isActivated());
}

TEST(ObjectiveBaseTest, completionEventCarriesTheObjectivesTexts) {
    ObjectivesLevel level;
    core::refptr<GObjectiveBase> objective = objectiveFrom(
        "<Objective Type='Workers' Name='W' ObjectsToHide='Rocks' AppearGroup='North' CompleteTutorial='T.xml' "
        "CollectedItems='Pie' OnRoadsForBuiltState='R1' BuiltToHistory='true' LockHideCraftOnTimer='true'/>",
        level.Level.get());
    // Takes its own reference to the event, because the fields are read after setCompleted has
    // returned and the sender may have let go of it.
    struct Catcher : IEventHandler {
        bool onEvent(CEvent* event) override {
            if (auto* completed = eventCast<GEventObjectiveCompleted>(event))
                Seen.share(completed);
            return false;
        }
        core::refptr<GEventObjectiveCompleted> Seen;
    } catcher;
    level.Level->addPreHandler(&catcher);
    // The objective was not activated before; completion posts its event all the same.
    objective->setCompleted(true);
    // The handler is a local object known to the level by its address, so it is taken out before
    // the first ASSERT, which could leave the function early.
    level.Level->removePreHandler(&catcher);
    ASSERT_TRUE(catcher.Seen);
    EXPECT_EQ(catcher.Seen->Objective, objective.get());
    EXPECT_EQ(catcher.Seen->ObjectsToHide, L"Rocks");
    EXPECT_EQ(catcher.Seen->AppearGroup, L"North");
    EXPECT_EQ(catcher.Seen->CompleteTutorial, L"T.xml");
    EXPECT_EQ(catcher.Seen->CollectedItems, L"Pie");
    EXPECT_EQ(catcher.Seen->OnRoadsForBuiltState, "R1");
    EXPECT_TRUE(catcher.Seen->BuiltToHistory);
    EXPECT_TRUE(catcher.Seen->LockHideCraftOnTimer);
}

} // namespace
} // namespace qen
