/*
 * Reads object documents into a GObjectsConfiguration and checks which definition wins when a name
 * turns up twice, what is filled in for missing values and what a reload keeps. Building
 * templates, workers and work states keep their first definition, while work texts and a worker's
 * directions take the latest one. Reading adds to what is held; load() instead replaces the
 * templates and actions with those of the documents it finds.
 */
#include "game/app/GObjectsConfiguration.h"

#include "ConfigTestSupport.h"
#include "game/app/GameNameConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

// The target is passed in, not created here, so that a test can read several documents into the
// same object.
void readObjects(GObjectsConfiguration& objects, const std::string& body) {
    core::refptr<IXMLReader> reader = test::xmlReader("<ObjectsConfiguration>" + body + "</ObjectsConfiguration>");
    objects.readXml(*reader);
}

// Copied into a std::vector so that a list can be compared with a literal and printed when the
// test fails.
std::vector<s32> values(const core::array<s32>& list) { return std::vector<s32>(list.begin(), list.end()); }

// Garden1 is defined twice, with levels 1 and 7, so the level found later tells which definition
// was kept.
const char* const Buildings = "<Building><Name Value='Garden1'/><Level Value='1'/></Building>"
                              "<Building><Name Value='Garden2'/><Level Value='2'/></Building>"
                              "<Building><Name Value='Garden1'/><Level Value='7'/></Building>"
                              "<WorkDescriptions><Build Value='Build it'/><Upgrade Value='Upgrade it'/>"
                              "<Repair Value='Mend it'/></WorkDescriptions>";

TEST(ObjectsConfiguration, TheFirstDefinitionOfANameStays) {
    GObjectsConfiguration objects;
    readObjects(objects, Buildings);
    ASSERT_EQ(objects.BuildingTemplates.size(), 2u);
    // The result is a plain pointer that adds no reference, which is why the count below is still
    // 1. It is valid only while the map keeps the template.
    GBuildingConfiguration* garden = objects.findBuildingTemplate(SNameId("Garden1"));
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->Level, 1);
    EXPECT_EQ(garden->getReferenceCount(), 1) << "the map holds the only reference";
    EXPECT_EQ(objects.findBuildingTemplate(SNameId("Nothing")), nullptr);

    // Workers follow the same rule as buildings: the velocity of 150 stays and 999 is dropped.
    // This document has no buildings, and the two read before remain.
    readObjects(objects,
                "<Worker><Name Value='Worker1'/><Velocity Value='150'/></Worker>"
                "<Worker><Name Value='Worker1'/><Velocity Value='999'/></Worker>");
    ASSERT_NE(objects.findWorkerDescription(GameNameConstants::Worker1), nullptr);
    EXPECT_EQ(objects.findWorkerDescription(GameNameConstants::Worker1)->Velocity, 150);
    EXPECT_EQ(objects.BuildingTemplates.size(), 2u) << "a second document adds to the first";
}

TEST(ObjectsConfiguration, WorkerDescriptionsReadSpeedsAndDirections) {
    GObjectsConfiguration objects;
    // Velocity and the maximum are left out to show their defaults, next to a written minimum. The
    // second Chop element has neither children nor a cue, to show what it does to the first.
    readObjects(objects,
                "<Worker><Name Value='Worker1'/><TemplateID Value='Worker1'/><MinimumVelocity Value='110'/>"
                "<AvailableDirections AnimationName='Build' SoundCueName='WorkHammer'><Up Value='false'/>"
                "<Sideways Value='false'/></AvailableDirections>"
                "<AvailableDirections AnimationName='Chop' SoundCueName='WorkChop'>"
                "<Right Value='true'/><RightUp Value='no'/></AvailableDirections>"
                "<AvailableDirections AnimationName='Chop'/>"
                "</Worker>");
    const GWorkerDescription* worker = objects.findWorkerDescription(GameNameConstants::Worker1);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->TemplateID, GameNameConstants::Worker1);
    EXPECT_EQ(worker->Velocity, GWorkerDescription::DefaultVelocity);
    EXPECT_EQ(worker->MinimumVelocity, 110);
    EXPECT_EQ(worker->MaximumVelocity, GWorkerDescription::DefaultMaximumVelocity);

    // Two children are set to false but only direction 2 ends up off, so one of the two names has
    // no effect. Directions that are not mentioned are allowed.
    const GDirectionFlags build = worker->AvailableDirections.findOrEmpty(SNameId("Build"));
    for (u32 direction = 0; direction < DirectionCount; ++direction)
        EXPECT_EQ(build[direction], direction != 2) << DirectionNames[direction];
    // Written again without children: every direction, and no cue.
    const GDirectionFlags chop = worker->AvailableDirections.findOrEmpty(SNameId("Chop"));
    // The repeated element replaces the earlier one as a whole instead of merging with it, so the
    // cue WorkChop is gone too.
    EXPECT_TRUE(chop[1]);
    EXPECT_EQ(worker->AnimationSoundCues.findOrEmpty(SNameId("Build")), SNameId("WorkHammer"));
    EXPECT_TRUE(worker->AnimationSoundCues.findOrEmpty(SNameId("Chop")).isEmpty());
}

TEST(ObjectsConfiguration, WorkStateTimesDefaultToTheAnimationTimes) {
    GObjectsConfiguration objects;
    // Missing AnimTime gives a single 300, and missing ActionTime copies the animation times. An
    // ActionTime of ";" holds no number and counts as missing. Fractions are cut off, so 250.9
    // becomes 250, and negative times are taken as they are.
    readObjects(objects,
                "<WorkerAction Name='Worker1'>"
                "<State Postfix='Build'/>"
                "<State Postfix='Chop' AnimTime='400;600'/>"
                "<State Postfix='Dig' AnimTime='400;600' ActionTime='1000'/>"
                "<State Postfix='Odd' AnimTime='250.9;-10' ActionTime=';'/>"
                "<State Postfix='Build' AnimTime='999'/>"
                "</WorkerAction>"
                "<WorkerAction Name='Worker1'><State Postfix='Fill' AnimTime='900'/></WorkerAction>");
    const GWorkStateTimesMap& states = objects.WorkerActions.findOrEmpty(GameNameConstants::Worker1);
    // The second WorkerAction for Worker1 adds Fill to the four states of the first: Build, Chop,
    // Dig, Odd and Fill. The repeated Build does not count again.
    ASSERT_EQ(states.size(), 5u);
    const SWorkStateTimes& build = states.findOrEmpty("Build");
    EXPECT_EQ(values(build.AnimTime), (std::vector<s32>{300})) << "a state defined twice keeps its first times";
    EXPECT_EQ(values(build.ActionTime), (std::vector<s32>{300}));
    EXPECT_EQ(values(states.findOrEmpty("Chop").ActionTime), (std::vector<s32>{400, 600}));
    EXPECT_EQ(values(states.findOrEmpty("Dig").ActionTime), (std::vector<s32>{1000}));
    EXPECT_EQ(values(states.findOrEmpty("Dig").AnimTime), (std::vector<s32>{400, 600}));
    EXPECT_EQ(values(states.findOrEmpty("Odd").AnimTime), (std::vector<s32>{250, -10}));
    EXPECT_EQ(values(states.findOrEmpty("Odd").ActionTime), (std::vector<s32>{250, -10}));
    EXPECT_EQ(values(states.findOrEmpty("Fill").AnimTime), (std::vector<s32>{900}));
}

TEST(ObjectsConfiguration, WorkLabelsNameUpgradesOfBuiltLevels) {
    GObjectsConfiguration objects;
    readObjects(objects, Buildings);
    // Unlike a template, a work text read later replaces the earlier one, so "Mend it" gives way
    // to "Repair it" while the other two texts stay.
    readObjects(objects, "<WorkDescriptions><Repair Value='Repair it'/></WorkDescriptions>");
    GBuildingConfiguration level1;
    level1.Level = 1;
    GBuildingConfiguration level3;
    level3.Level = 3;
    const struct {
        const GBuildingConfiguration* record;
        const wchar_t* action;
        const wchar_t* label;
    } cases[] = {
        {&level1, L"Build", L"Build it"},
        {&level3, L"Build", L"Upgrade it"},
        {&level1, L"Repair", L"Repair it"},
        {&level3, L"Repair", L"Repair it"},
        {&level3, L"Capture", L""},
    };
    // The action Build reads as an upgrade when the record's level is 3 and as building at level
    // 1. Repair ignores the level, and an action without a text gives an empty label.
    for (const auto& row : cases)
        EXPECT_TRUE(WorkActionDisplayName(objects, *row.record, row.action) == row.label)
            << core::stringc(core::stringw(row.action)).c_str() << " on level " << row.record->Level;
}

TEST(ObjectsConfiguration, AReloadReplacesTemplatesAndKeepsWorkTexts) {
    // Only the first and third documents exist. All three paths are asked for, and load still
    // succeeds.
    test::MemoryFileSystem files;
    files.add(GObjectsConfiguration::DocumentPaths[0],
              std::string("<ObjectsConfiguration>") + Buildings + "</ObjectsConfiguration>");
    files.add(GObjectsConfiguration::DocumentPaths[2],
              "<ObjectsConfiguration><WorkerAction Name='Worker1'><State Postfix='Build'/></WorkerAction>"
              "</ObjectsConfiguration>");
    core::refptr<GObjectsConfiguration> objects(new GObjectsConfiguration());
    ASSERT_TRUE(objects->load(&files));
    EXPECT_EQ(files.Requested.size(), 3u) << "the missing workers document is passed over";
    EXPECT_EQ(objects->WorkerActions.size(), 1u);

    // Sharing the template keeps the old object alive through the reload, so its count can be read
    // afterwards and its address cannot be reused by the new Garden1. The plain pointer to Garden2
    // has no such protection and must not be followed after the second load.
    core::refptr<GBuildingConfiguration> kept;
    kept.share(objects->findBuildingTemplate(SNameId("Garden1")));
    GBuildingConfiguration* dropped = objects->findBuildingTemplate(SNameId("Garden2"));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 2);

    // With its document gone, the worker action has to vanish as well, which shows that load
    // empties the old data before reading.
    files.Documents.erase(GObjectsConfiguration::DocumentPaths[2]);
    ASSERT_TRUE(objects->load(&files));
    EXPECT_EQ(kept->getReferenceCount(), 1) << "the reload let go of the old template";
    EXPECT_NE(objects->findBuildingTemplate(SNameId("Garden1")), kept.get());
    EXPECT_TRUE(objects->WorkerActions.empty());

    // Clearing drops the templates but not the work texts. Without a file system load reports
    // false.
    objects->clear();
    EXPECT_TRUE(objects->BuildingTemplates.empty());
    EXPECT_TRUE(objects->findWorkDescription(L"Repair") == L"Mend it") << "work texts survive a clear";
    EXPECT_FALSE(objects->load(nullptr));
}

} // namespace
