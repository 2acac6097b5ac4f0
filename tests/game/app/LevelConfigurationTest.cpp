/*
 * Reads small Level documents and checks the configuration they fill. A shared list of defaults is
 * held against levels with no content and against an empty text. The other tests separate the
 * level's own elements from those of the same name inside a Stage or an ObjectivesGroup, and show
 * what repetition does: resources and recipes merge, while a personage list is replaced.
 */
#include "game/app/GLevelConfiguration.h"

#include "ConfigTestSupport.h"
#include "game/app/GameNameConstants.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;

namespace {

// Takes the whole document, root element included, unlike helpers that wrap a body. That lets a
// test pass an empty text or put elements after the end tag of the level.
core::refptr<GLevelConfiguration> readLevel(const std::string& text) {
    core::refptr<GLevelConfiguration> level(new GLevelConfiguration());
    core::refptr<IXMLReader> reader = test::xmlReader(text);
    level->readXml(*reader);
    return level;
}

// Callers pass a dereferenced temporary; the level lives until the call is over, so nothing here
// may keep a reference to it.
void expectDefaults(const GLevelConfiguration& level) {
    EXPECT_EQ(level.DayLength, 60);
    EXPECT_EQ(level.InitHappiness, 0);
    EXPECT_EQ(level.InitWorkersLimit, 3);
    EXPECT_TRUE(level.IsRatingOn);
    EXPECT_TRUE(level.IsClockOn);
    EXPECT_TRUE(level.IsBuildingLevelOn);
    EXPECT_TRUE(level.AllowDestroy);
    EXPECT_FALSE(level.NoBrokenBuildingsToCompleteLevel);
    EXPECT_FALSE(level.NoDirtyBuildingsToCompleteLevel);
    EXPECT_TRUE(level.WorkersName.isEmpty());
    EXPECT_EQ(level.WorkersCount, 0);
    EXPECT_TRUE(level.Player.isEmpty());
    EXPECT_TRUE(level.InitResources.empty());
    EXPECT_TRUE(level.getInitPersonages().empty());
    // The list exists even when the document has no RandomEvents. ASSERT is used because the next
    // line goes through the pointer.
    ASSERT_TRUE(level.RandomEvents);
    EXPECT_TRUE(level.RandomEvents->Requests.empty());
    EXPECT_FLOAT_EQ(level.ModifierValues.BuildTimeM, 1.f);
}

TEST(LevelConfiguration, AnEmptyLevelGivesEveryDefault) {
    expectDefaults(*readLevel("<Level/>"));
    expectDefaults(*readLevel("<Level></Level>"));
    // Without any root element the level simply keeps its defaults.
    expectDefaults(*readLevel(""));
}

TEST(LevelConfiguration, ADocumentReadsItsLevelWideElements) {
    core::refptr<GLevelConfiguration> level = readLevel(
        "<Level>"
        "<Description Value='The Landing'/><DayLength Value='90'/><InitWorkersLimit Value='5'/>"
        "<Workers Name='Worker1' Value='3'/><Player Name='Player1'/>"
        "<IsClockOn Value='yes'/><AllowDestroy Value='false'/><NoBrokenBuildingsToCompleteLevel Value='true'/>"
        "<ForbiddenBuildings Value='Mill; Bakery;;'/>"
        "<CommonBuildingGroup Value='Common'/>"
        "<InitPersonages><CharacterTroll1 Value='1'/><CharacterWizard1 Value='2'/></InitPersonages>"
        "<InitResources><Gold Value='10'/><Food Value='4'/></InitResources>"
        "<InitResources><Food Value='6'/><Stone Value='1'/></InitResources>"
        "<Objectives>"
        "<Stage Name='S1'><Workers Name='Other' Value='9'/><Stage/><InitResources><Gold Value='99'/>"
        "</InitResources></Stage>"
        "<ObjectivesGroup Name='G'><DayLength Value='1'/></ObjectivesGroup>"
        "</Objectives>"
        "</Level>"
        "<DayLength Value='2'/>");
    EXPECT_TRUE(level->Description == L"The Landing");
    // Two other DayLength elements must not get through: the 1 inside ObjectivesGroup and the 2
    // behind the end tag of the level.
    EXPECT_EQ(level->DayLength, 90);
    EXPECT_EQ(level->InitWorkersLimit, 5);
    EXPECT_EQ(level->WorkersName, GameNameConstants::Worker1) << "Workers inside a Stage are not the level's";
    EXPECT_EQ(level->WorkersCount, 3);
    EXPECT_EQ(level->Player, GameNameConstants::Player1);
    EXPECT_FALSE(level->IsClockOn) << "only \"true\" is true";
    EXPECT_FALSE(level->AllowDestroy);
    EXPECT_TRUE(level->NoBrokenBuildingsToCompleteLevel);
    ASSERT_EQ(level->ForbiddenBuildings.size(), 2u);
    EXPECT_EQ(level->ForbiddenBuildings[0], SNameId("Mill"));
    EXPECT_EQ(level->ForbiddenBuildings[1], SNameId("Bakery"));
    EXPECT_EQ(level->CommonBuildingGroup, SNameId("Common"));

    ASSERT_EQ(level->getInitPersonages().size(), 2u);
    // The tag itself names the template and Value gives the count; the list keeps the order of the
    // document.
    EXPECT_EQ(level->getInitPersonages()[1].Template, GameNameConstants::CharacterWizard1);
    EXPECT_EQ(level->getInitPersonages()[1].Count, 2);
    // Two InitResources merge, the later amount of a resource winning; the
    // stage's own stock is not the level's.
    EXPECT_EQ(level->InitResources.size(), 3u);
    // The stage holds a self-closed Stage ahead of its own stock. If that inner one ended the
    // outer stage too early, the 99 would be taken for the level's Gold.
    EXPECT_EQ(level->InitResources.findOrEmpty(GameNameConstants::Gold), 10);
    // The later amount replaces the earlier one: 6, not 4 + 6 = 10.
    EXPECT_EQ(level->InitResources.findOrEmpty(GameNameConstants::Food), 6);
    EXPECT_EQ(level->InitResources.findOrEmpty(GameNameConstants::Stone), 1);
}

TEST(LevelConfiguration, WorkersWithoutValueAndASecondPersonageListReplace) {
    core::refptr<GLevelConfiguration> level =
        readLevel("<Level><Workers Name='Worker1'/>"
                  "<InitPersonages><CharacterTroll1 Value='1'/></InitPersonages>"
                  "<InitPersonages><CharacterWizard1 Value='1'/></InitPersonages></Level>");
    EXPECT_EQ(level->WorkersName, GameNameConstants::Worker1);
    // A missing Value gives 0 workers, while the name is still taken.
    EXPECT_EQ(level->WorkersCount, 0);
    // Unlike InitResources, a second InitPersonages starts the list afresh, so the troll of the
    // first is gone.
    ASSERT_EQ(level->getInitPersonages().size(), 1u);
    EXPECT_EQ(level->getInitPersonages()[0].Template, GameNameConstants::CharacterWizard1);
}

TEST(LevelConfiguration, CollectedItemRecipesMergeByName) {
    core::refptr<GLevelConfiguration> level =
        readLevel("<Level>"
                  "<CollectedItem Name='Pie'><Item Name='Food' Value='2'/><Item Name='Gold' Value='0'/></CollectedItem>"
                  "<CollectedItem Name='Rope' Time='4000' Value='3'><Item Name='Materials'/></CollectedItem>"
                  "<CollectedItem Name='Pie' Time='1500' Value='-4'><Item Name='Stone' Value='5'/></CollectedItem>"
                  "</Level>");
    // Both Pie elements share one entry, which together with Rope makes two.
    ASSERT_EQ(level->CollectedItems.size(), 2u);
    const GCollectedItemConfig& rope = level->CollectedItems.findOrEmpty(SNameId("Rope"));
    EXPECT_EQ(rope.Time, 4000);
    EXPECT_EQ(rope.Value, 3);
    ASSERT_EQ(rope.Items.size(), 1u);
    EXPECT_EQ(rope.Items[0].Amount, 1) << "an ingredient without amount counts 1";

    const GCollectedItemConfig& pie = level->CollectedItems.findOrEmpty(SNameId("Pie"));
    // The first Pie has no Time, so 1500 comes from the second.
    EXPECT_EQ(pie.Time, 1500);
    // The -4 of the second Pie does not get through; the recipe still makes one.
    EXPECT_EQ(pie.Value, 1);
    // Ingredients are appended, not replaced: Food and Gold from the first element, then Stone
    // from the second.
    ASSERT_EQ(pie.Items.size(), 3u);
    EXPECT_EQ(pie.Items[1].Item, GameNameConstants::Gold);
    // Written as 0 in the document; an ingredient counts at least 1, just as when the amount is
    // absent.
    EXPECT_EQ(pie.Items[1].Amount, 1);
    EXPECT_EQ(pie.Items[2].Amount, 5);

    // A recipe without Time takes 0, without Value makes one.
    core::refptr<GLevelConfiguration> bare = readLevel("<Level><CollectedItem Name='Pie'/></Level>");
    EXPECT_EQ(bare->CollectedItems.findOrEmpty(SNameId("Pie")).Time, 0);
    EXPECT_EQ(bare->CollectedItems.findOrEmpty(SNameId("Pie")).Value, 1);
}

TEST(LevelConfiguration, RandomEventsAreReadIntoTheOwnedList) {
    core::refptr<GLevelConfiguration> level =
        readLevel("<Level><RandomEvents><Event Type='OneTimeBrokenBuildingRequest' TimeRange='12000;14000'/>"
                  "<Event Type='RegularFireBuildingRequest' PeriodRange='1;2'/></RandomEvents></Level>");
    ASSERT_EQ(level->RandomEvents->Requests.size(), 2u);
    // The level is the sole owner of the list. A higher count would mean that reading had left a
    // reference behind, and the list would outlive its level.
    EXPECT_EQ(level->RandomEvents->getReferenceCount(), 1);
}

} // namespace
