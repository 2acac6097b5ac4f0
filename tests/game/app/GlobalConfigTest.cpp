/*
 * Reads small GlobalConfig documents into a configuration and checks the fields they leave behind.
 * Reading also reaches out to the level configurations, one for each level up to MaxLevelIndex, to
 * count their stages; a file system in memory serves these and records which paths were asked for.
 * Some tests repeat an element, in one document or in a second read of the same object, to show
 * whether the later one adds to the earlier or replaces it.
 */
#include "game/app/GGlobalConfig.h"

#include "ConfigTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

// Folders are numbered from 1 and stage counts from 0: a MaxLevelIndex of 2 covers level1 to
// level3, and getStageCount(2) speaks of level3.
const wchar_t* const Level1 = L"levels/level1/LevelConfiguration.xml";
const wchar_t* const Level2 = L"levels/level2/LevelConfiguration.xml";
const wchar_t* const Level3 = L"levels/level3/LevelConfiguration.xml";

// Reads `body` as the content of a GlobalConfig document.
void readGlobal(GGlobalConfig& config, const std::string& body, test::MemoryFileSystem& files) {
    core::refptr<IXMLReader> reader = test::xmlReader("<GlobalConfig>" + body + "</GlobalConfig>");
    // A failed ASSERT leaves just this helper, which must return void for that; the calling test
    // goes on with its own checks.
    ASSERT_TRUE(config.readXml(reader.get(), &files));
}

// For tests that do not care about stages: no level document exists, so each lookup gives null.
void readGlobal(GGlobalConfig& config, const std::string& body) {
    test::MemoryFileSystem files;
    readGlobal(config, body, files);
}

TEST(GlobalConfig, DefaultsStandWithoutAFile) {
    GGlobalConfig config;
    EXPECT_EQ(config.MaxLevelIndex, 29);
    EXPECT_EQ(config.StageCompleteTime, -1);
    EXPECT_EQ(config.FeedbackFactorForTime, 250);
    EXPECT_FLOAT_EQ(config.DistanceImpendingPointPath, 30.f);
    EXPECT_EQ(config.workerRestTime, 5000);
    EXPECT_TRUE(config.stageCounts.empty());
    // No counts have been read yet, so even index 0 lies outside the list; the answer is 0.
    EXPECT_EQ(config.getStageCount(0), 0);
    // Without a reader the call reports failure and does not touch the missing file system.
    EXPECT_FALSE(config.readXml(nullptr, nullptr));
}

TEST(GlobalConfig, PlainSettingsReadTheirValue) {
    GGlobalConfig config;
    readGlobal(config,
               "<LevelCompletedProgressBarTime Value='2500'/>"
               "<DilizhansVelocity Value='275'/>"
               "<SpeechSoundStopDelay Value='600ms'/>"
               "<DistanceImpendingPointPath Value='24.5'/>"
               "<MicroTutorialMisclickLimit Value='4'/>"
               "<AutoPickUpTime/>" // present without a value: 0, not the default
               "<Unknown Value='1'><CraftTime Value='1234'/></Unknown>"
               "<QuestHint RandomTimeRange='20000;30000' ShowTime='9000'/>");
    EXPECT_EQ(config.LevelCompletedProgressBarTime, 2500);
    EXPECT_EQ(config.DilizhansVelocity, 275);
    // The number is taken from the front of "600ms" and the letters after it are ignored.
    EXPECT_EQ(config.SpeechSoundStopDelay, 600);
    EXPECT_FLOAT_EQ(config.DistanceImpendingPointPath, 24.5f);
    EXPECT_EQ(config.MicroTutorialMisclickLimit, 4);
    EXPECT_EQ(config.AutoPickUpTime, 0);
    EXPECT_EQ(config.CraftTime, 1234) << "children of unknown elements are looked into";
    EXPECT_EQ(config.QuestHintRandomTimeRange, (SIntRange{20000, 30000}));
    EXPECT_EQ(config.QuestHintShowTime, 9000);
    EXPECT_EQ(config.MajorOfficeExpandingTime, 2000) << "an absent element keeps the default";
}

TEST(GlobalConfig, ThrottleValuesStayWithinZeroAndOne) {
    // Values outside the range are moved to its nearer end: 1.5 is stored as 1 and -0.2 as 0,
    // while 0.4 and the end value 1 pass unchanged. Both settings get the same text, so neither
    // can miss the limit.
    const struct {
        const char* value;
        f32 stored;
    } cases[] = {{"1.5", 1.f}, {"-0.2", 0.f}, {"0.4", 0.4f}, {"1", 1.f}};
    for (const auto& row : cases) {
        GGlobalConfig config;
        readGlobal(config,
                   std::string("<QuestDialogueMusicThrottleValue Value='") + row.value +
                       "'/><QuestDialogueSoundsThrottleValue Value='" + row.value + "'/>");
        EXPECT_FLOAT_EQ(config.QuestDialogueMusicThrottleValue, row.stored) << row.value;
        EXPECT_FLOAT_EQ(config.QuestDialogueSoundsThrottleValue, row.stored) << row.value;
    }
}

TEST(GlobalConfig, QuestHintRangesAreReadInOrder) {
    const struct {
        const char* text;
        SIntRange range;
        // True where the ends had to be swapped. "3000;1000" is such a row, and so is a lone
        // positive number, whereas "-500;2.7" is in order once cut to -500..2.
        bool logged;
    } cases[] = {
        {"1000, 3000", {1000, 3000}, false},
        {"1000", {0, 1000}, true}, // one number: 1000..0, reversed, so swapped
        {"-500;2.7", {-500, 2}, false},
        {"3000;1000", {1000, 3000}, true},
    };
    for (const auto& row : cases) {
        test::LogRecorder log;
        GGlobalConfig config;
        readGlobal(config, std::string("<QuestHint RandomTimeRange='") + row.text + "'/>");
        EXPECT_EQ(config.QuestHintRandomTimeRange, row.range) << row.text;
        // The log entry names the element and the attribute, which lets a reader of the log find
        // the faulty text.
        EXPECT_EQ(log.has("QuestHint RandomTimeRange"), row.logged) << row.text << "\n" << log.all();
    }
}

TEST(GlobalConfig, StagesAreCountedForEveryLevelFolder) {
    test::MemoryFileSystem files;
    files.add(Level1, "<Level><Objectives><Stage Name='S1'></Stage><Stage Name='S2'></Stage></Objectives></Level>");
    // Level 2 has no configuration. Level 3: a self-closed stage and one
    // nested in another; a Stage after the end tag does not count.
    files.add(Level3, "<Level><Stage/><Stage><Stage></Stage></Stage></Level><Stage/>");
    GGlobalConfig config;
    readGlobal(config, "<MaxLevelIndex Value='2'/>", files);
    EXPECT_EQ(config.MaxLevelIndex, 2);
    // The paths are asked for in ascending order, level2 included. Its missing document still
    // takes a place in the counts, with 0, so that level3 keeps index 2.
    EXPECT_EQ(files.Requested, (std::vector<std::wstring>{Level1, Level2, Level3}));
    ASSERT_EQ(config.stageCounts.size(), 3u);
    EXPECT_EQ(config.getStageCount(0), 2);
    EXPECT_EQ(config.getStageCount(1), 0);
    // The self-closed stage, the outer one and the one nested in it make 3.
    EXPECT_EQ(config.getStageCount(2), 3);
    // Past the end and below zero the count is 0, so callers need no range check.
    EXPECT_EQ(config.getStageCount(3), 0);
    EXPECT_EQ(config.getStageCount(-1), 0);
}

TEST(GlobalConfig, MaxLevelIndexIsKeptWithinTheLevelLimit) {
    const struct {
        // The allowed range is -1 to 999, where -1 means no levels. Anything beyond is moved to
        // the nearer end: -7 becomes -1 and 5000 becomes 999.
        const char* element;
        s32 stored;
        // Documents asked for, which is also the number of stage counts: the stored index plus
        // one. So -1 opens none, 0 opens one and 999 opens 1000.
        size_t opened;
        // Set where the value had to be changed; -1 and 999 are the ends themselves and pass
        // silently. The text 99999999999 does not fit an s32, yet it also ends at 999 and does not
        // wrap to a negative index.
        bool logged;
    } cases[] = {
        {"<MaxLevelIndex/>", 0, 1, false}, // no value: index 0, only level 1
        {"<MaxLevelIndex Value='-1'/>", -1, 0, false},
        {"<MaxLevelIndex Value='-7'/>", -1, 0, true},
        {"<MaxLevelIndex Value='999'/>", 999, 1000, false},
        {"<MaxLevelIndex Value='5000'/>", 999, 1000, true},
        {"<MaxLevelIndex Value='2147483647'/>", 999, 1000, true},
        {"<MaxLevelIndex Value='99999999999'/>", 999, 1000, true},
    };
    for (const auto& row : cases) {
        test::LogRecorder log;
        test::MemoryFileSystem files;
        GGlobalConfig config;
        readGlobal(config, row.element, files);
        EXPECT_EQ(config.MaxLevelIndex, row.stored) << row.element;
        EXPECT_EQ(files.Requested.size(), row.opened) << row.element;
        EXPECT_EQ(config.stageCounts.size(), row.opened) << row.element;
        EXPECT_EQ(log.has("MaxLevelIndex"), row.logged) << row.element << "\n" << log.all();
    }
}

TEST(GlobalConfig, LevelRangeSettingsChooseTheFirstMatchingEntry) {
    GGlobalConfig config;
    readGlobal(config,
               "<Settings>"
               "<Setting Index='3' Name='Dusk'><Levels Start='1' End='2'/><Levels Start='5' End='5'/></Setting>"
               "<Setting Index='4' Name='Dawn'><Levels Start='2' End='4'/></Setting>"
               "<Setting Index='9'/>"
               "</Settings>"
               "<MusicSettings><Setting Index='1'><Levels Start='3' End='3'/></Setting></MusicSettings>");
    // The entry with index 9 is kept although it has no Levels; it matches no level.
    ASSERT_EQ(config.Settings.size(), 3u);
    EXPECT_EQ(config.Settings[0].NameId, SNameId("Dusk"));
    EXPECT_EQ(config.getSettingIndex(2), 3) << "level 2 lies in both: the first entry wins";
    EXPECT_EQ(std::string(config.getSettingName(2).c_str()), "Dusk");
    EXPECT_EQ(config.getSettingIndex(3), 4);
    // Level 5 is reached through the second Levels of Dusk: one entry may cover several separate
    // ranges, here 1 to 2 and 5 to 5.
    EXPECT_EQ(config.getSettingIndex(5), 3);
    // No range covers level 6, so the index falls back to 0 and the name to an empty string.
    EXPECT_EQ(config.getSettingIndex(6), 0);
    EXPECT_TRUE(config.getSettingName(6).empty());
    // Music settings form a list of their own: level 3 gives 1 here but 4 in the list above.
    EXPECT_EQ(config.getMusicSettingIndex(3), 1);
    EXPECT_EQ(config.getMusicSettingIndex(1), 0);

    // Read into the same object as before, so the entries of the first read are present when this
    // Settings arrives.
    readGlobal(config, "<Settings><Setting Index='7'><Levels Start='1' End='9'/></Setting></Settings>");
    ASSERT_EQ(config.Settings.size(), 1u) << "a second Settings replaces the first";
    EXPECT_EQ(config.getSettingIndex(2), 7);
}

TEST(GlobalConfig, HintsAddUpAndEndStageModifiersAreReplaced) {
    test::LogRecorder log;
    GGlobalConfig config;
    readGlobal(config,
               "<Hints><StageComplete Time='20000'><Text Value='%A%'/><Text Value='%B%'/></StageComplete>"
               "<NeedPersonage Name='Troll' Value='first'/><NeedPersonage Name='Troll' Value='second'/>"
               "<NeedPersonage Value='nameless'/></Hints>"
               "<Hints><Text Value='%C%'/></Hints>"
               "<EndStageComplete><Action Type='LevelModifierRequest' Modifier='GoldM' Value='3'/></EndStageComplete>"
               "<EndStageComplete>"
               "<Action Type='LevelModifierRequest' Modifier='WorkerDeliveryTimeM' Value='2.0'/>"
               "<Action Type='LevelModifierRequest' Modifier='BuildTimeM'/>"
               "<Action Type='LevelModifierRequest' Modifier='NoSuchModifier' Value='2'/>"
               "<Action Type='PauseRequest' Modifier='GoldM' Value='5'/>"
               "</EndStageComplete>"
               "<NoPlaySoundWithTutorial Value=' Chop ;; Hammer\t'/>");
    EXPECT_EQ(config.StageCompleteTime, 20000);
    // Two texts come from the first Hints and one from the second, where Text stands directly
    // under Hints without a StageComplete around it.
    ASSERT_EQ(config.stageCompleteTexts.size(), 3u);
    EXPECT_TRUE(config.stageCompleteTexts[2] == L"%C%");
    // The texts are keyed by personage, so the second Troll text overwrites the first; the one
    // without a Name is left out.
    ASSERT_EQ(config.needPersonageTexts.size(), 1u);
    EXPECT_TRUE(config.needPersonageTexts[SNameId("Troll")] == L"second");

    // Two of the five actions remain. GoldM goes when the second EndStageComplete replaces the
    // first, the unknown modifier is logged and skipped, and the PauseRequest action is no
    // modifier request.
    ASSERT_EQ(config.endStageModifiers.size(), 2u);
    EXPECT_STREQ(config.endStageModifiers[0]->getTypeName(), "WorkerDeliveryTimeM");
    EXPECT_FLOAT_EQ(config.endStageModifiers[0]->getValue(), 2.f);
    EXPECT_FLOAT_EQ(config.endStageModifiers[1]->getValue(), 1.f) << "an action's value defaults to 1";
    EXPECT_TRUE(log.has("NoSuchModifier")) << log.all();

    ASSERT_EQ(config.NoPlaySoundWithTutorial.size(), 2u);
    EXPECT_EQ(config.NoPlaySoundWithTutorial[0], SNameId("Chop"));
    EXPECT_EQ(config.NoPlaySoundWithTutorial[1], SNameId("Hammer"));
}

// The second CraftTime lies behind the end tag in the same text; if reading ran on to the end of
// the text, 2 would overwrite 1.
TEST(GlobalConfig, ReadingStopsAtTheEndTag) {
    test::MemoryFileSystem files;
    core::refptr<IXMLReader> reader =
        test::xmlReader("<GlobalConfig><CraftTime Value='1'/></GlobalConfig><CraftTime Value='2'/>");
    GGlobalConfig config;
    ASSERT_TRUE(config.readXml(reader.get(), &files));
    EXPECT_EQ(config.CraftTime, 1);
}

} // namespace
