/*
 * Checks how a finished level becomes a rank and stage bits and how these are merged into a
 * player's profile, with no running game behind it. The first tests cover the pure helpers that
 * read and join the number lists and build an SLevelOutcome. The fixture's finish() then chains
 * levelOutcomeOf() and recordLevelOutcome() on one in-memory profile, and the tests read the
 * settings back. What one finish() stores is still there for the next, so the order of those calls
 * matters within a test.
 */
#include "game/scenes/GLevelProgress.h"

#include "device/profiles/CProfile.h"
#include "game/app/GSettings.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qen {
namespace {

std::vector<s32> valuesOf(const core::array<s32>& list) { return std::vector<s32>(list.begin(), list.end()); }

core::array<bool> results(std::initializer_list<bool> values) {
    core::array<bool> list;
    for (bool value : values)
        list.push_back(value);
    return list;
}

std::string textOf(const CProfile& profile, const char* key) {
    core::refptr<IPropertyData> value = profile.get(key);
    return value ? core::stringc(value->toStringW()).c_str() : std::string();
}

TEST(LevelProgressTest, ListTextsReadEveryNumberAndSkipTheRest) {
    // In " 3 ;; -1;x4.7" the blanks, the empty field and the x are passed over and the fraction is
    // cut, which leaves 3, -1 and 4. A lone minus still counts as a number, 0, and a closing
    // separator adds no entry.
    const struct {
        const wchar_t* text;
        std::vector<s32> values;
    } cases[] = {
        {L"", {}},
        {L"2;1", {2, 1}},
        {L" 3 ;; -1;x4.7", {3, -1, 4}},
        {L"-", {0}},
        {L"7;", {7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valuesOf(parseLevelList(c.text)), c.values) << core::stringc(c.text).c_str();
}

TEST(LevelProgressTest, ListsAreJoinedWithoutATrailingSeparator) {
    core::array<s32> values;
    EXPECT_EQ(joinLevelList(values), core::stringw());
    for (s32 value : {2, 1, 0, -3})
        values.push_back(value);
    EXPECT_EQ(joinLevelList(values), core::stringw(L"2;1;0;-3"));
}

TEST(LevelProgressTest, TheRankIsFullOnlyWhenEveryStageWasInTime) {
    const struct {
        core::array<bool> stages;
        u32 stageCount;
        // One bit per stage, the first stage lowest: true, true, false gives 1 + 2 = 3.
        u32 bits;
        // One missed stage lowers the rank from 2 to 1. A level with no stages has none to miss
        // and so gets 2.
        s32 rank;
    } cases[] = {
        {results({true, true, false}), 3, 3u, 1},
        {results({true, true, true}), 3, 7u, 2},
        {results({false, true}), 2, 2u, 1},
        {results({}), 0, 0u, 2},
    };
    for (const auto& c : cases) {
        const SLevelOutcome outcome = levelOutcomeOf(4, c.stages, c.stageCount, false, true);
        EXPECT_EQ(outcome.StageBits, c.bits);
        EXPECT_EQ(outcome.Rank, c.rank);
        EXPECT_EQ(outcome.LevelIndex, 4);
    }
}

class LevelProgressProfileTest : public ::testing::Test {
protected:
    void finish(s32 levelIndex, std::initializer_list<bool> stages, bool heroic = false, bool clockOn = true) {
        // Puts the choice on the level played, so that a test can tell whether
        // recordLevelOutcome() moved it on.
        setSettingInt(&profile, "LevelIndex", levelIndex);
        recordLevelOutcome(
            profile, levelOutcomeOf(levelIndex, results(stages), static_cast<u32>(stages.size()), heroic, clockOn));
    }

    // No service: saving is a no-op.
    CProfile profile{nullptr, L"Ann"};
};

TEST_F(LevelProgressProfileTest, TheNewestLevelUnlocksTheNextAndAReplayChangesNothing) {
    setSettingInt(&profile, "MaxUnlockedLevelIndex", 2);
    finish(3, {true});
    EXPECT_EQ(getSettingInt(&profile, "MaxUnlockedLevelIndex"), 3);
    EXPECT_EQ(getSettingInt(&profile, "LevelIndex"), 4);
    EXPECT_EQ(getSettingInt(&profile, "FirstPassedLevelNum"), 3);

    // Level 3 is no longer beyond the stored maximum, so the choice stays at the 3 that finish()
    // has just set instead of moving to 4.
    finish(3, {true});
    EXPECT_EQ(getSettingInt(&profile, "MaxUnlockedLevelIndex"), 3);
    EXPECT_EQ(getSettingInt(&profile, "LevelIndex"), 3);
    EXPECT_EQ(getSettingInt(&profile, "FirstPassedLevelNum"), 3);
}

TEST_F(LevelProgressProfileTest, RanksAndStageBitsNeverGoDown) {
    finish(0, {true, true, false});
    EXPECT_EQ(textOf(profile, "LevelsRanksAdventure"), "1");
    EXPECT_EQ(textOf(profile, "LevelsStages"), "3");
    finish(0, {true, true, true});
    EXPECT_EQ(textOf(profile, "LevelsRanksAdventure"), "2");
    EXPECT_EQ(textOf(profile, "LevelsStages"), "7");
    // Alone this result would give bits 2 and rank 1; both are below what is stored.
    finish(0, {false, true, false});
    EXPECT_EQ(textOf(profile, "LevelsRanksAdventure"), "2");
    EXPECT_EQ(textOf(profile, "LevelsStages"), "7");
    EXPECT_EQ(textOf(profile, "LevelsRanksHeroic"), "0");
}

TEST_F(LevelProgressProfileTest, ListsArePaddedUpToTheLevelPlayed) {
    // Level index 4 needs five entries and the list has two, so indexes 2 and 3 are filled with
    // zeros before the new rank goes in at the end.
    profile.setStringW("LevelsRanksAdventure", L"2;1");
    setSettingInt(&profile, "MaxUnlockedLevelIndex", 9);
    finish(4, {true});
    EXPECT_EQ(textOf(profile, "LevelsRanksAdventure"), "2;1;0;0;2");
    EXPECT_EQ(textOf(profile, "LevelsRanksHeroic"), "0;0;0;0;0");
    EXPECT_EQ(textOf(profile, "LevelsStages"), "0;0;0;0;1");
}

TEST_F(LevelProgressProfileTest, TheModeAndTheClockChooseTheListThatTakesTheRank) {
    // With the clock on, one missed stage of two gives rank 1 in the list of the mode played. With
    // it off the rank is 2 and goes to the adventure list, even in heroic mode.
    const struct {
        bool heroic;
        bool clockOn;
        const char* adventure;
        const char* heroicRanks;
    } cases[] = {
        {false, true, "1", "0"},
        {true, true, "0", "1"},
        {false, false, "2", "0"},
        {true, false, "2", "0"},
    };
    for (const auto& c : cases) {
        // Stored ranks do not fall, so a profile shared by the rows would carry the marks of
        // earlier ones.
        CProfile fresh(nullptr, L"Bo");
        recordLevelOutcome(fresh, levelOutcomeOf(0, results({true, false}), 2, c.heroic, c.clockOn));
        EXPECT_EQ(textOf(fresh, "LevelsRanksAdventure"), c.adventure) << c.heroic << c.clockOn;
        EXPECT_EQ(textOf(fresh, "LevelsRanksHeroic"), c.heroicRanks) << c.heroic << c.clockOn;
    }
}

} // namespace
} // namespace qen
