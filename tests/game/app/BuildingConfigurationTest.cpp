/*
 * Feeds short XML texts to the building configuration reader and checks the record it fills. The
 * helper readBuilding moves a reader to the first Building element, hands it over with a fresh
 * record and returns the result. Values the XML leaves out keep the defaults of the record, so the
 * first test pins those and the later ones check what each element changes. They also cover
 * repeated elements, values out of range, matching of the type text and a document that breaks
 * off.
 */
#include "game/app/GBuildingConfiguration.h"

#include "ConfigTestSupport.h"
#include "game/app/GameNameConstants.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;

namespace {

// Reads the first Building element of `text`; the reader is left after it.
core::refptr<GBuildingConfiguration> readBuilding(const std::string& text, IXMLReader* reader = nullptr) {
    // Keeps a reader made here alive until the record is filled. A reader passed in is only
    // borrowed, and then the text is not used.
    core::refptr<IXMLReader> own;
    if (!reader) {
        own = test::xmlReader(text);
        reader = own.get();
    }
    // Outer elements such as ObjectsConfiguration are stepped over. The loop also ends when read
    // returns false, so a text without a Building element does not hang; the record is then read
    // from a finished reader.
    while (reader->read() && !(reader->getNodeType() == EXNT_ELEMENT && reader->getNodeName() == L"Building")) {
    }
    core::refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    ReadBuildingConfiguration(*record, *reader);
    return record;
}

// A failure is reported at a line in this helper, so the messages carry the action's name to tell
// the calls apart.
void expectAction(const GWorkAction& action, const wchar_t* name, s32 time, s32 workers) {
    EXPECT_TRUE(action.Name == name) << core::stringc(action.Name).c_str();
    EXPECT_EQ(action.Time, time) << core::stringc(name).c_str();
    EXPECT_EQ(action.Workers, workers) << core::stringc(name).c_str();
}

TEST(BuildingConfiguration, ARecordWithOnlyNameAndLevelKeepsTheDefaults) {
    core::refptr<GBuildingConfiguration> record =
        readBuilding("<Building><Name Value='Garden1'/><Level Value='1'/></Building>");
    EXPECT_EQ(record->Name, SNameId("Garden1"));
    EXPECT_EQ(record->Level, 1);
    EXPECT_EQ(record->Kind, GBK_OTHER);
    EXPECT_EQ(record->AllowedFromLevel, 1);
    EXPECT_TRUE(record->HideAfterBuilt);
    EXPECT_TRUE(record->AmountVisible);
    EXPECT_TRUE(record->FightCloud);
    // The action names are there without any XML, and each action starts with 5000 ms and one
    // worker. Produce is the one with an empty name.
    expectAction(record->Build, L"Build", 5000, 1);
    expectAction(record->Repair, L"Repair", 5000, 1);
    expectAction(record->PutOutFire, L"PutOutFire", 5000, 1);
    // The element that fills this action is called CaptureWork, not Capture.
    expectAction(record->Capture, L"Capture", 5000, 1);
    expectAction(record->Produce, L"", 5000, 1);
    EXPECT_TRUE(record->Build.Costs.empty());
    EXPECT_EQ(record->ContainerCount, 1);
    EXPECT_EQ(record->DropCount, 1);
    // Null until a LevelModifiers element is read, so it has to be tested before use.
    EXPECT_FALSE(record->LevelModifiers);
    EXPECT_TRUE(record->NextLevelName.isEmpty());
}

TEST(BuildingConfiguration, AFullRecordReadsEveryElement) {
    // Several elements are repeated, empty or out of range on purpose, so that one text covers
    // both the plain values and the rules for odd ones.
    core::refptr<GBuildingConfiguration> record = readBuilding(
        "<ObjectsConfiguration><Building>"
        "<Name Value='Garden2'/><Type Value='Produce'/><Level Value='2'/><AllowedFromLevel Value='3'/>"
        "<Upgrades><NextLevelName Value='GardenX'/><NextLevelName Value='Garden3'/></Upgrades>"
        "<DisplayName Value='%Bld_Garden%'/><Description Value='d'/><FullDescription Value='fd'/>"
        "<ButtonTemplate Value='Btn'/><OnClickSoundCueName Value='ClickWood'/>"
        "<BuildingSoundCueName Value='BuildSite'/><BuildWorkerName Value='CharacterTroll1'/>"
        "<Build><Time Value='7000'/><Workers Value='2'/><Food Value='2'/><Gold Value='1'/><Gold Value='4'/></Build>"
        "<Repair><Workers Value='3'/><Materials Value='2'/></Repair>"
        "<CaptureWork><Time Value='50'/><Workers Value='0'/></CaptureWork>"
        "<PutOutFire><Time/></PutOutFire>"
        "<Produce ContainerCount='' DropCount='4'><Time Value='6000'/></Produce>"
        "<RandomResource><TimeRange Value='4000'/><GoldRange Value='10.9;20.2'/><FoodRange Value='3;3'/>"
        "<Template Value='OnRoadFood'/></RandomResource>"
        "<WorkerWorkStates Value='Build'/><Workers Value='2'/>"
        "<HideAfterBuilt Value='no'/><AmountVisible Value='yes'/><FightCloud/>"
        "<CustomSounds><Sound State='Fire' SoundName='Burn'/><Sound State='Fire' SoundName='Later'/>"
        "<Sound State='Broken'/></CustomSounds>"
        "<LevelModifiers><Modifier Type='BuildTimeM' Value='0.5'/></LevelModifiers>"
        "</Building></ObjectsConfiguration>");
    EXPECT_EQ(record->Kind, GBK_PRODUCE);
    EXPECT_EQ(record->Type, SNameId("Produce"));
    EXPECT_EQ(record->AllowedFromLevel, 3);
    // The text gives GardenX first and Garden3 after it; the later name replaces the earlier one.
    EXPECT_EQ(record->NextLevelName, SNameId("Garden3"));
    EXPECT_TRUE(record->DisplayName == L"%Bld_Garden%");
    EXPECT_TRUE(record->FullDescription == L"fd");
    EXPECT_EQ(record->BuildingSoundCueName, SNameId("BuildSite"));
    EXPECT_EQ(record->BuildWorkerName, GameNameConstants::CharacterTroll1);

    expectAction(record->Build, L"Build", 7000, 2);
    EXPECT_EQ(record->Build.Costs[GameNameConstants::Food], 2);
    EXPECT_EQ(record->Build.Costs[GameNameConstants::Gold], 4) << "a later cost of a resource wins";
    // Repair has no Time element at all, so the default of 5000 stays. That differs from the empty
    // Time of PutOutFire below, which does replace the default.
    expectAction(record->Repair, L"Repair", 5000, 3);
    // Raised to the minimum: 50 ms and 0 workers, and a Time without Value.
    expectAction(record->Capture, L"Capture", 100, 1);
    expectAction(record->PutOutFire, L"PutOutFire", 100, 1);
    expectAction(record->Produce, L"", 6000, 1);
    EXPECT_EQ(record->ContainerCount, 1) << "an empty count leaves the default";
    EXPECT_EQ(record->DropCount, 4);
    // The text has no element for this one, so it shows the default.
    EXPECT_EQ(record->RewindTime, 0);

    EXPECT_EQ(record->RandomResource.TimeRange, (SIntRange{0, 4000})) << "4000..0 is put in order";
    // Fractions are cut off, not rounded: 10.9 becomes 10 and 20.2 becomes 20.
    EXPECT_EQ(record->RandomResource.GoldRange, (SIntRange{10, 20}));
    EXPECT_EQ(record->RandomResource.FoodRange, (SIntRange{3, 3}));
    EXPECT_EQ(record->RandomResource.Template, SNameId("OnRoadFood"));
    EXPECT_EQ(std::string(record->WorkerWorkStates.c_str()), "Build");
    // This is the building's own count, from the Workers element directly under Building. The ones
    // inside Build, Repair and CaptureWork go to those actions.
    EXPECT_EQ(record->Workers, 2);

    // "no" is not "false", "yes" is not "true", and FightCloud without a
    // value is not "false".
    EXPECT_TRUE(record->HideAfterBuilt);
    // The default is true, so the text "yes" really did turn it off: only a match with "true" sets
    // this flag.
    EXPECT_FALSE(record->AmountVisible);
    EXPECT_TRUE(record->FightCloud);

    ASSERT_EQ(record->CustomSounds.size(), 1u);
    // Here the first entry of a state wins, unlike costs and NextLevelName: Burn stays and Later
    // is ignored. The Broken entry has no SoundName and adds nothing, which leaves a single sound.
    EXPECT_EQ(record->CustomSounds[SNameId("Fire")], SNameId("Burn"));
    ASSERT_TRUE(record->LevelModifiers);
    ASSERT_EQ(record->LevelModifiers->Modifiers.size(), 1u);
    EXPECT_FLOAT_EQ(record->LevelModifiers->Modifiers[0]->getValue(), 0.5f);
}

TEST(BuildingConfiguration, PersonageBuildsKeepDocumentOrder) {
    core::refptr<GBuildingConfiguration> record =
        readBuilding("<Building>"
                     "<PersonagesBuild><PersonageName Value='CharacterTroll1'/><DropCount Value='3' AltValue='6'/>"
                     "<AnimationName Value='Lift' AltValue='LiftAlt'/></PersonagesBuild>"
                     "<PersonagesBuild><PersonageName Value='CharacterWizard1'/></PersonagesBuild>"
                     "</Building>");
    // The entries are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(record->PersonagesBuild.size(), 2u);
    const GPersonageBuildEntry& troll = record->PersonagesBuild[0];
    EXPECT_EQ(troll.PersonageName, GameNameConstants::CharacterTroll1);
    // One DropCount element carries both numbers, the normal one in Value and the other in
    // AltValue; AnimationName works the same way.
    EXPECT_EQ(troll.DropCount, 3);
    EXPECT_EQ(troll.DropCountAlt, 6);
    EXPECT_EQ(std::string(troll.AnimationName.c_str()), "Lift");
    EXPECT_EQ(std::string(troll.AnimationNameAlt.c_str()), "LiftAlt");
    const GPersonageBuildEntry& wizard = record->PersonagesBuild[1];
    EXPECT_EQ(wizard.PersonageName, GameNameConstants::CharacterWizard1);
    // The second entry has no DropCount and gets 5 for both numbers. Each entry starts from the
    // defaults and takes nothing over from the 3 and 6 before it.
    EXPECT_EQ(wizard.DropCount, 5);
    EXPECT_EQ(wizard.DropCountAlt, 5);
}

TEST(BuildingConfiguration, TypeTextsAreReadByTheirPrefix) {
    // A text matches when it begins with the full word, so Producer counts as Produce but Prod is
    // too short. Case matters and leading spaces are not trimmed, so the last rows fall back to
    // GBK_OTHER.
    const struct {
        const wchar_t* text;
        GBuildingKind kind;
    } cases[] = {
        {L"Produce", GBK_PRODUCE},
        {L"Producer", GBK_PRODUCE},
        {L"Prod", GBK_OTHER},
        {L"OnRoad", GBK_ON_ROAD},
        {L"OnRoadPile", GBK_ON_ROAD},
        {L"MajorOffice", GBK_MAJOR_OFFICE},
        {L"MajorOfficeBig", GBK_MAJOR_OFFICE},
        {L"produce", GBK_OTHER},
        {L"", GBK_OTHER},
        {L" Produce", GBK_OTHER},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ParseBuildingType(row.text), row.kind) << core::stringc(core::stringw(row.text)).c_str();
}

TEST(BuildingConfiguration, ADocumentEndingInsideABuildingKeepsWhatWasRead) {
    // The text stops inside Build with neither element closed, so reading has to end with the
    // input and not wait for a closing tag.
    core::refptr<GBuildingConfiguration> record =
        readBuilding("<Building><Name Value='Cut'/><Build><Workers Value='4'/>");
    EXPECT_EQ(record->Name, SNameId("Cut"));
    // The worker count is in the record although the end of Build never came, so values must be
    // stored as they are read.
    EXPECT_EQ(record->Build.Workers, 4);
}

} // namespace
